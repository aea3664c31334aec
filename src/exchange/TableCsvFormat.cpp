#include "exchange/TableCsvFormat.h"

#include "common/Error.h"
#include "common/LocaleNumber.h"
#include "common/Windows1252.h"
#include "db/DbValue.h"
#include "exchange/CsvField.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <charconv>
#include <cmath>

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

// ---- The ASCII fast path -------------------------------------------------------
// Each writer returns the end of what it wrote, or nullptr when the value
// needs the general path.

char *twoDigits(char *out, int number)
{
    out[0] = char('0' + number / 10);
    out[1] = char('0' + number % 10);
    return out + 2;
}

// "dd.mm.yyyy" for the years 1 to 9999, the years QDate::toString writes
// with four digits and no sign.
char *asciiDate(char *out, const QDate &date)
{
    int year = 0;
    int month = 0;
    int day = 0;
    date.getDate(&year, &month, &day);
    if (!date.isValid() || year < 1 || year > 9999)
        return nullptr;
    out = twoDigits(out, day);
    *out++ = '.';
    out = twoDigits(out, month);
    *out++ = '.';
    out = twoDigits(out, year / 100);
    return twoDigits(out, year % 100);
}

// The date and, when the time of day is not midnight, " hh:mm:ss" and
// ":zzz" when the milliseconds are not 0, as DateTimeText writes them.
char *asciiDateTime(char *out, const QDate &date, const QTime &time)
{
    out = asciiDate(out, date);
    if (!out || !time.isValid() || time.msecsSinceStartOfDay() == 0)
        return out;
    *out++ = ' ';
    out = twoDigits(out, time.hour());
    *out++ = ':';
    out = twoDigits(out, time.minute());
    *out++ = ':';
    out = twoDigits(out, time.second());
    if (const int msec = time.msec(); msec != 0) {
        *out++ = ':';
        *out++ = char('0' + msec / 100);
        out = twoDigits(out, msec % 100);
    }
    return out;
}

char *asciiDateTimeField(char *out, const QVariant &value, TFieldType type)
{
    switch (value.typeId()) {
    case QMetaType::QDate:
        return asciiDateTime(out, *static_cast<const QDate *>(value.constData()), QTime(0, 0));
    case QMetaType::QTime:
        return asciiDateTime(out, dayZero(), *static_cast<const QTime *>(value.constData()));
    case QMetaType::QDateTime: {
        const QDateTime &moment = *static_cast<const QDateTime *>(value.constData());
        if (type == ftTime)
            return asciiDateTime(out, dayZero(), moment.time());
        if (type == ftDate)
            return asciiDateTime(out, moment.date(), QTime(0, 0));
        return asciiDateTime(out, moment.date(), moment.time());
    }
    default:
        return nullptr;
    }
}

// The shortest text that reads back as the same double, in plain digits
// (the decimal comma for the decimal types); only the range the text form writes without an
// exponent (see DbValue), the rest takes the general path.
char *asciiDouble(char *out, char *end, double value, bool decimalComma)
{
    if (value == 0.0) {
        *out++ = '0';
        return out;
    }
    const double magnitude = std::fabs(value);
    if (!(magnitude >= 1e-5 && magnitude < 1e15))
        return nullptr;
    const auto [last, error] = std::to_chars(out, end, value, std::chars_format::fixed);
    if (error != std::errc())
        return nullptr;
    for (char *c = out; decimalComma && c != last; ++c) {
        if (*c == '.')
            *c = ',';
    }
    return last;
}

template<typename Integer>
char *asciiInteger(char *out, char *end, Integer value)
{
    const auto [last, error] = std::to_chars(out, end, value);
    return error == std::errc() ? last : nullptr;
}

// A decimal in its exact C text ("-1234.5600") with the decimal comma. Only
// signs, digits, the point and an exponent pass; a text that the quoting
// rules might enclose (empty, a leading zero before more digits) takes the
// general path.
char *asciiDecimalText(char *out, qsizetype capacity, const QString &text)
{
    const qsizetype size = text.size();
    if (size == 0 || size > capacity)
        return nullptr;
    const char16_t *in = reinterpret_cast<const char16_t *>(text.constData());
    bool hasPoint = false;
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = in[i];
        if (c == u'.') {
            hasPoint = true;
            out[i] = ',';
        } else if ((c >= u'0' && c <= u'9') || c == u'-' || c == u'+' || c == u'e' || c == u'E') {
            out[i] = char(c);
        } else {
            return nullptr;
        }
    }
    if (in[0] == u'0' && size > 1 && !hasPoint)
        return nullptr;
    return out + size;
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

qsizetype AsciiFieldText(const QVariant &value, TFieldType type, char *buffer)
{
    char *const end = buffer + AsciiFieldCapacity;
    char *last = nullptr;
    if (isDateTimeType(type)) {
        last = asciiDateTimeField(buffer, value, type);
    } else {
        switch (value.typeId()) {
        case QMetaType::Int:
            last = asciiInteger(buffer, end, *static_cast<const int *>(value.constData()));
            break;
        case QMetaType::LongLong:
            last = asciiInteger(buffer, end, *static_cast<const qlonglong *>(value.constData()));
            break;
        case QMetaType::Double:
            last = asciiDouble(buffer, end, *static_cast<const double *>(value.constData()), isDecimalType(type));
            break;
        case QMetaType::QString:
            if (isDecimalType(type))
                last = asciiDecimalText(buffer, AsciiFieldCapacity, *static_cast<const QString *>(value.constData()));
            break;
        default:
            break;
        }
    }
    return last ? last - buffer : -1;
}

QString FormatValue(const QVariant &value, TFieldType type)
{
    if (!value.isValid())
        return QString();
    char ascii[AsciiFieldCapacity];
    if (const qsizetype length = AsciiFieldText(value, type, ascii); length >= 0)
        return QString::fromLatin1(ascii, length);
    // A text needs no locale: the same text DbValue gives, without making one.
    if (value.typeId() == QMetaType::QString && !isDecimalType(type) && !isDateTimeType(type))
        return QuoteCsvField(*static_cast<const QString *>(value.constData()));
    if (isDecimalType(type))
        return QuoteCsvField(germanDecimal(value, type));
    if (isDateTimeType(type))
        return QuoteCsvField(dateTimeField(value, type));
    return QuoteCsvField(FieldText(value, type));
}

bool GermanNumberToC(const QString &text, QString &cForm)
{
    // The file form is German whatever the user's locale is.
    static const QLocale german(QLocale::German, QLocale::Germany);
    const std::optional<QString> number = LocaleNumberToC(text, german);
    if (!number)
        return false;
    cForm = *number;
    return true;
}

bool HasMisshapenYear(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^\\s*\\d{1,2}\\.\\d{1,2}\\.(\\d{1,3}|\\d{5,})(\\s|$)"));
    return pattern.match(text).hasMatch();
}

namespace {

// "5.3.2004 08:00:00" -> "05.03.2004 08:00:00"; other texts stay as they are.
QString withTwoDigitDayAndMonth(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^(\\d{1,2})\\.(\\d{1,2})\\.(?=\\d{4}( |$))"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch() || match.capturedLength(0) == 6)
        return text;
    return match.captured(1).rightJustified(2, u'0') + u'.' + match.captured(2).rightJustified(2, u'0') + u'.'
        + text.mid(match.capturedLength(0));
}

} // namespace

QDateTime ParseImportDate(const QString &original)
{
    const QString text = withTwoDigitDayAndMonth(original);
    if (text.size() >= 6 && text.at(2) == u'.' && text.at(5) == u'.') {
        const QDate date(numberAt(text, 7, 4), numberAt(text, 4, 2), numberAt(text, 1, 2));
        QTime time(0, 0);
        if (text.size() >= 11 && text.at(10) == u' ') {
            const int milliseconds = text.size() >= 20 && text.at(19) == u':' ? numberAt(text, 21, 3) : 0;
            time = QTime(numberAt(text, 12, 2), numberAt(text, 15, 2), numberAt(text, 18, 2), milliseconds);
        }
        if (!date.isValid() || !time.isValid())
            throw QuendraError(tr("„%1“ ist kein gültiges Datum.").arg(original));
        return QDateTime(date, time, Qt::UTC);
    }
    return localeDateTime(text);
}

} // namespace TableCsvFormat
