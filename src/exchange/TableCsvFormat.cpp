#include "exchange/TableCsvFormat.h"

#include "common/Error.h"
#include "common/Windows1252.h"
#include "db/DbValue.h"
#include "exchange/CsvField.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace TableCsvFormat {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("TableCsvFormat", text);
}

bool isDecimalType(TFieldType type)
{
    return type == ftFloat || type == ftBCD || type == ftFMTBcd || type == ftCurrency;
}

bool isDateTimeType(TFieldType type)
{
    return type == ftDate || type == ftTime || type == ftDateTime || type == ftTimeStamp;
}

// The day a time of day alone is written on.
QDate dayZero()
{
    return QDate(1899, 12, 30);
}

// A number from the C form to the file form: the decimal point becomes a
// comma. The C form has no thousands separators, so nothing else changes.
QString germanDecimal(const QVariant &value, TFieldType type)
{
    QString text = DbValue::toText(value, type, QLocale::c());
    text.replace(u'.', u',');
    return text;
}

QString dateTimeField(const QVariant &value, TFieldType type)
{
    switch (value.typeId()) {
    case QMetaType::QDate:
        return DateTimeText(value.toDate(), QTime(0, 0));
    case QMetaType::QTime:
        return DateTimeText(dayZero(), value.toTime());
    case QMetaType::QDateTime: {
        const QDateTime moment = value.toDateTime();
        if (type == ftTime)
            return DateTimeText(dayZero(), moment.time());
        if (type == ftDate)
            return DateTimeText(moment.date(), QTime(0, 0));
        return DateTimeText(moment.date(), moment.time());
    }
    default:
        // A backend that hands a date over as text: read it as the import would.
        const QDateTime moment = ParseImportDate(FieldText(value, type));
        return moment.isValid() ? DateTimeText(moment.date(), moment.time()) : DateTimeText(dayZero(), QTime(0, 0));
    }
}

// Positions in the fixed date form are counted from 1 as in the file format
// description; a part that is no number reads as 0.
int numberAt(const QString &text, qsizetype firstPosition, qsizetype length)
{
    bool ok = false;
    const int number = text.mid(firstPosition - 1, length).toInt(&ok, 10);
    return ok ? number : 0;
}

QDateTime localeDateTime(const QString &text)
{
    const QLocale locale = DbValue::textLocale();
    const QString dateFormat = DbValue::dateFormat(locale);
    const QString timeFormat = DbValue::timeFormat(locale);
    QDateTime moment = locale.toDateTime(text, dateFormat + u' ' + timeFormat);
    if (moment.isValid())
        return QDateTime(moment.date(), moment.time(), Qt::UTC);
    const QDate date = locale.toDate(text, dateFormat);
    if (date.isValid())
        return QDateTime(date, QTime(0, 0), Qt::UTC);
    // The ISO forms, with or without the time.
    moment = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (moment.isValid())
        return QDateTime(moment.date(), moment.time(), Qt::UTC);
    return QDateTime();
}

} // namespace

QString FieldText(const QVariant &value, TFieldType type)
{
    if (value.typeId() == QMetaType::QByteArray)
        return Windows1252::decode(value.toByteArray());
    return DbValue::toText(value, type);
}

QString DateTimeText(const QDate &date, const QTime &time)
{
    QString text = date.toString(QStringLiteral("dd.MM.yyyy"));
    const int msecs = time.isValid() ? time.msecsSinceStartOfDay() : 0;
    if (msecs == 0)
        return text;
    text += time.toString(QStringLiteral(" HH:mm:ss"));
    if (time.msec() != 0)
        text += time.toString(QStringLiteral(":zzz"));
    return text;
}

QString FormatValue(const QVariant &value, TFieldType type)
{
    if (!value.isValid())
        return QString();
    if (isDecimalType(type))
        return QuoteCsvField(germanDecimal(value, type));
    if (isDateTimeType(type))
        return QuoteCsvField(dateTimeField(value, type));
    return QuoteCsvField(FieldText(value, type));
}

bool GermanNumberToC(const QString &text, QString &cForm)
{
    // Digits with "." between groups of three, or plain digits; then the
    // decimal comma and its digits; then an exponent.
    static const QRegularExpression pattern(
        QStringLiteral("^([+-]?)(\\d{1,3}(?:\\.\\d{3})+|\\d*)(?:,(\\d*))?([eE][+-]?\\d+)?$"));
    const QRegularExpressionMatch match = pattern.match(text.trimmed());
    if (!match.hasMatch())
        return false;
    QString whole = match.captured(2);
    const QString fraction = match.captured(3);
    if (whole.isEmpty() && fraction.isEmpty())
        return false;
    whole.remove(u'.');
    cForm = match.captured(1) + (whole.isEmpty() ? QStringLiteral("0") : whole);
    if (!fraction.isEmpty())
        cForm += u'.' + fraction;
    cForm += match.captured(4);
    return true;
}

QDateTime ParseImportDate(const QString &text)
{
    if (text.size() >= 6 && text.at(2) == u'.' && text.at(5) == u'.') {
        const QDate date(numberAt(text, 7, 4), numberAt(text, 4, 2), numberAt(text, 1, 2));
        QTime time(0, 0);
        if (text.size() >= 11 && text.at(10) == u' ') {
            const int milliseconds = text.size() >= 20 && text.at(19) == u':' ? numberAt(text, 21, 3) : 0;
            time = QTime(numberAt(text, 12, 2), numberAt(text, 15, 2), numberAt(text, 18, 2), milliseconds);
        }
        if (!date.isValid() || !time.isValid())
            throw QuendraError(tr("„%1“ ist kein gültiges Datum.").arg(text));
        return QDateTime(date, time, Qt::UTC);
    }
    return localeDateTime(text);
}

} // namespace TableCsvFormat
