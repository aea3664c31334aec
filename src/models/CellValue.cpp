/*
 * Reads model cell values the way a user sees them: empty or not, as numbers, and in a sort order.
 * CellToNumber takes numeric variants directly, and accepts text only in a plain decimal form with
 * '.' or with the display locale's decimal comma. TypedTextToNumber reads what a user typed,
 * trying the display locale's form before the C form. CellSortKey::of sorts a value into Empty,
 * Number, Time or Text once; compare orders by that category, then by number or case-folded text,
 * then by exact text. CompareCellValues builds both keys anew on every call.
 */
#include "models/CellValue.h"

#include "common/LocaleNumber.h"
#include "models/DisplayLocale.h"

#include <QDateTime>

namespace {

bool isNumericType(const QVariant &value)
{
    // Bool and character types are not listed, so a boolean cell is neither a number nor a time
    // and sorts as the text "true" or "false".
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

bool isTimeType(const QVariant &value)
{
    const int id = value.typeId();
    return id == QMetaType::QDate || id == QMetaType::QDateTime || id == QMetaType::QTime;
}

// Only plain decimal forms count as numbers: "1e5", "inf" or hex stay text.
bool looksNumeric(const QString &text)
{
    if (text.isEmpty())
        return false;
    int i = 0;
    if (text[0] == u'-' || text[0] == u'+')
        ++i;
    bool digit = false;
    bool point = false;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isDigit() && c.unicode() < 128) {
            digit = true;
        } else if ((c == u'.' || c == u',') && !point) {
            point = true;
        } else {
            return false;
        }
    }
    return digit;
}

} // namespace

bool IsEmptyCell(const QVariant &value)
{
    // A string of spaces is not empty; only a string of length zero is.
    if (!value.isValid() || value.isNull())
        return true;
    if (value.typeId() == QMetaType::QString)
        return value.toString().isEmpty();
    return false;
}

bool CellToNumber(const QVariant &value, double *number, int *scale)
{
    if (IsEmptyCell(value))
        return false;
    if (isNumericType(value)) {
        *number = value.toDouble();
        if (scale)
            *scale = (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) ? -1 : 0;
        return true;
    }
    // Dates, booleans and other variant types never count as numbers.
    if (value.typeId() != QMetaType::QString && value.typeId() != QMetaType::QByteArray)
        return false;
    QString text = value.toString().trimmed();
    if (!looksNumeric(text))
        return false;
    // Models show numbers in the display locale's form ("1234,5"); a comma
    // is a number's only where it is that locale's decimal separator.
    if (text.contains(u',')) {
        // "1234,5" gives 1234.5 with scale 1 when the display locale uses a decimal comma;
        // otherwise it stays text.
        if (DisplayLocale().decimalPoint() != QLatin1String(","))
            return false;
        text.replace(u',', u'.');
    }
    bool ok = false;
    const double d = text.toDouble(&ok); // the C form, as QLocale::c() reads it
    if (!ok)
        return false;
    *number = d;
    if (scale) {
        // The scale is counted on the trimmed, normalised text: " +12.50 " gives 2, and "007"
        // gives 0.
        const qsizetype point = text.indexOf(u'.');
        *scale = point < 0 ? 0 : int(text.size() - point - 1);
    }
    return true;
}

bool TypedTextToNumber(const QString &text, double *number)
{
    // The display locale's form first ("1,5", "1.234,5" in German), the C
    // form only where that locale does not read the text ("0.125").
    const std::optional<QString> cForm = LocaleNumberToC(text, DisplayLocale());
    const QString trimmed = text.trimmed();
    // When the locale cannot read the text, it must at least look like a plain decimal. A comma
    // left in it then makes the conversion fail, because group separators are rejected.
    if (!cForm && !looksNumeric(trimmed))
        return false;
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double d = c.toDouble(cForm.value_or(trimmed), &ok);
    if (ok)
        *number = d;
    return ok;
}

CellSortKey CellSortKey::of(const QVariant &value)
{
    CellSortKey key;
    if (IsEmptyCell(value))
        return key;
    key.text = value.toString();
    // The number test runs first, so numeric text such as "42" sorts among the numbers and not
    // among the texts.
    if (CellToNumber(value, &key.number)) {
        key.category = Number;
    } else if (isTimeType(value)) {
        key.category = Time;
        // A QTime gives milliseconds since midnight, and a date or date-time gives milliseconds
        // since the epoch; all of them share the Time category.
        key.number = value.typeId() == QMetaType::QTime ? value.toTime().msecsSinceStartOfDay()
                                                        : double(value.toDateTime().toMSecsSinceEpoch());
    } else {
        key.category = Text;
        key.folded = key.text.toCaseFolded();
        if (key.folded == key.text)
            key.folded = key.text; // share the text instead of a second copy
    }
    return key;
}

int CellSortKey::compare(const CellSortKey &other) const
{
    // The categories order by their enum values: Empty, then Number, then Time, then Text.
    if (category != other.category)
        return category < other.category ? -1 : 1;
    if (category == Empty)
        return 0;
    if (category == Text) {
        // The folded texts are compared by UTF-16 code unit, not by locale collation.
        const int c = folded.compare(other.folded, Qt::CaseSensitive);
        if (c != 0)
            return c < 0 ? -1 : 1;
    } else if (number != other.number) {
        return number < other.number ? -1 : 1;
    }
    // Equal values in different forms ("7" and "007", "abc" and "ABC") still get a fixed order.
    const int c = text.compare(other.text, Qt::CaseSensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

int CompareCellValues(const QVariant &left, const QVariant &right)
{
    // Both keys, including case folding, are rebuilt on every call.
    return CellSortKey::of(left).compare(CellSortKey::of(right));
}
