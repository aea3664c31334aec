/*
 * Builds the text the editor receives for a table name, a list of field names, or an equality
 * condition taken from a result cell. condition renders the cell value through valueText in a form
 * that does not depend on the locale, then writes it bare or in single quotes, as quotesValue
 * decides for the field type.
 */
#include "console/PanelInsertText.h"

#include "common/TextUtils.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTime>

QString PanelInsertText::table(const QString &tableValue, const QString &editorText, const QString &prefix)
{
    if (tableValue.isEmpty())
        return QString();
    // The prefix is added only when nothing is left of the editor text after TrimControlCharsView;
    // otherwise the bare table name is inserted.
    return TrimControlCharsView(editorText).isEmpty() ? prefix + tableValue : tableValue;
}

QString PanelInsertText::fields(const QStringList &fieldValues, const QString &tableValue, const QString &editorText)
{
    QStringList parts;
    parts.reserve(fieldValues.size());
    for (const QString &field : fieldValues) {
        // Empty names are skipped; when every entry is empty the result is empty rather than a
        // lone "Select ".
        if (field.isEmpty())
            continue;
        parts.append(tableValue.isEmpty() ? field : tableValue + u'.' + field);
    }
    if (parts.isEmpty())
        return QString();
    const QString text = parts.join(QStringLiteral(", "));
    // Unlike table(), this tests for a strictly empty editor, so even a single blank leaves out
    // "Select ".
    return editorText.isEmpty() ? QStringLiteral("Select ") + text : text;
}

bool PanelInsertText::quotesValue(TFieldType type)
{
    switch (type) {
    // Only these; a fixed-length character field is written bare.
    case ftString:
    case ftMemo:
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftTimeStamp:
        return true;
    default:
        return false;
    }
}

namespace {

QString valueText(const QVariant &value)
{
    // A NULL becomes an empty text, so condition writes MENGE= or KZ=''.
    if (!value.isValid() || value.isNull())
        return QString();
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate().toString(Qt::ISODate);
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case QMetaType::Double:
    case QMetaType::Float:
        // The C locale with the shortest round-trip digits writes 1234.5, never 1234,5.
        return QLocale::c().toString(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QMetaType::QByteArray:
        // Bytes become lower-case hex digits with no prefix.
        return QString::fromLatin1(value.toByteArray().toHex());
    default:
        return value.toString();
    }
}

} // namespace

QString PanelInsertText::condition(const QString &fieldName, TFieldType type, const QVariant &value)
{
    if (fieldName.isEmpty())
        return QString();
    QString text = valueText(value);
    if (!quotesValue(type))
        return fieldName + u'=' + text;
    // A quote inside the text is doubled: O'Neil becomes KZ='O''Neil'.
    text.replace(QLatin1Char('\''), QLatin1String("''"));
    return fieldName + QStringLiteral("='") + text + u'\'';
}
