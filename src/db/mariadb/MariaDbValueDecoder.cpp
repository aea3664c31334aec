/*
 * Parses the text protocol's values into QVariants by the column's kind, and holds the checks for
 * dates, times and BIT values. fromText picks the parser. Integers and doubles must use the whole
 * text. Dates and times go through TemporalText, a small cursor over the text, and then through
 * date, time and dateTime, which also take parts given directly. Text that does not parse raises
 * DbError naming the value and the column.
 */
#include "db/mariadb/MariaDbValueDecoder.h"

#include "db/DbError.h"

#include <QCoreApplication>
#include <QDateTime>
#include <charconv>

namespace {

// Builds the German error from the raw value, read as UTF-8 within its length, and the column
// name.
DbError invalidValue(const MariaDbColumn &column, const char *data, unsigned long length)
{
    return DbError(QCoreApplication::translate("MariaDbValueDecoder",
                                               "Der Wert „%1“ der Spalte „%2“ kann nicht gelesen werden.")
                       .arg(QString::fromUtf8(data, qsizetype(length)), column.desc.name));
}

// Reads the parts of the server's date and time texts ("2024-01-31",
// "-838:59:59.123456", "2024-01-31 12:00:00.5").
class TemporalText
{
public:
    TemporalText(const char *data, unsigned long length) : m_pos(data), m_end(data + length) {}

    // Reads an unsigned run of digits. A sign, an empty run or a value beyond unsigned long fails.
    bool number(unsigned long &value)
    {
        const auto [next, error] = std::from_chars(m_pos, m_end, value);
        if (error != std::errc() || next == m_pos)
            return false;
        m_pos = next;
        return true;
    }
    bool skip(char c)
    {
        if (m_pos == m_end || *m_pos != c)
            return false;
        ++m_pos;
        return true;
    }
    // The optional fraction ".f..." as microseconds.
    bool fraction(unsigned long &microseconds)
    {
        microseconds = 0;
        // No dot means no fraction: 0 microseconds and success.
        if (!skip('.'))
            return true;
        int digits = 0;
        while (m_pos != m_end && *m_pos >= '0' && *m_pos <= '9') {
            if (digits < 6) {
                microseconds = microseconds * 10 + unsigned(*m_pos - '0');
                ++digits;
            }
            ++m_pos;
        }
        if (digits == 0)
            return false;
        // Example: ".5" keeps 5 after one digit and is padded to 500000. ".1234567" keeps 123456
        // and skips the seventh digit. A lone "." fails.
        for (; digits < 6; ++digits)
            microseconds *= 10;
        return true;
    }
    bool atEnd() const { return m_pos == m_end; }

private:
    const char *m_pos;
    const char *m_end;
};

struct DateParts {
    unsigned long year = 0, month = 0, day = 0;
};
struct TimeParts {
    unsigned long hours = 0, minutes = 0, seconds = 0, microseconds = 0;
};

// Year, month and day in that order, each joined by '-'. Ranges are checked later, in date().
bool readDate(TemporalText &text, DateParts &date)
{
    return text.number(date.year) && text.skip('-') && text.number(date.month) && text.skip('-')
        && text.number(date.day);
}

bool readTime(TemporalText &text, TimeParts &time)
{
    return text.number(time.hours) && text.skip(':') && text.number(time.minutes) && text.skip(':')
        && text.number(time.seconds) && text.fraction(time.microseconds);
}

template<typename Integer>
Integer parseInteger(const MariaDbColumn &column, const char *data, unsigned long length)
{
    Integer value = 0;
    const auto [next, error] = std::from_chars(data, data + length, value);
    // A syntax or range failure throws, and so does trailing text. For an int column, "12a" and
    // "99999999999" are both rejected, not cut.
    if (error != std::errc() || next != data + length)
        throw invalidValue(column, data, length);
    return value;
}

double parseDouble(const MariaDbColumn &column, const char *data, unsigned long length)
{
    double value = 0;
    const auto [next, error] = std::from_chars(data, data + length, value);
    if (error != std::errc() || next != data + length)
        throw invalidValue(column, data, length);
    return value;
}

// Renders the rejected time for the error. For example, a negative value with 839 hours gives
// "-839:00:00", and microseconds of 500 add ".000500", only when non-zero.
QString timeText(bool negative, unsigned long hours, unsigned int minutes, unsigned int seconds,
                 unsigned long microseconds)
{
    QString text = QStringLiteral("%1%2:%3:%4")
                       .arg(negative ? QStringLiteral("-") : QString())
                       .arg(hours, 2, 10, QLatin1Char('0'))
                       .arg(minutes, 2, 10, QLatin1Char('0'))
                       .arg(seconds, 2, 10, QLatin1Char('0'));
    if (microseconds != 0)
        text += QStringLiteral(".%1").arg(microseconds, 6, 10, QLatin1Char('0'));
    return text;
}

} // namespace

QVariant MariaDbValueDecoder::fromText(const MariaDbColumn &column, const char *data, unsigned long length)
{
    switch (column.kind) {
    case MariaDbValueKind::Null:
        return QVariant();
    case MariaDbValueKind::Int:
        return parseInteger<int>(column, data, length);
    case MariaDbValueKind::Int64:
        return qlonglong(parseInteger<long long>(column, data, length));
    case MariaDbValueKind::UInt64Text:
        // Returned as text, because unsigned 64-bit values above the largest qlonglong would not
        // fit.
        return QString::number(qulonglong(parseInteger<unsigned long long>(column, data, length)));
    case MariaDbValueKind::Bits:
    case MariaDbValueKind::BitsText:
        return bits(column, data, length);
    case MariaDbValueKind::Float:
    case MariaDbValueKind::Double:
        return parseDouble(column, data, length);
    case MariaDbValueKind::Decimal:
        // The exact text, padded to the column's scale, never a double.
        return decimalText(data, length, column.desc.scale);
    case MariaDbValueKind::Date: {
        TemporalText text(data, length);
        DateParts parts;
        // Any text after the day, such as a time, makes the value invalid.
        if (!readDate(text, parts) || !text.atEnd())
            throw invalidValue(column, data, length);
        return date(int(parts.year), int(parts.month), int(parts.day));
    }
    case MariaDbValueKind::Time: {
        TemporalText text(data, length);
        // The minus is taken before the digits, because number() reads only unsigned values.
        // "-838:59:59" gives negative and 838 hours.
        const bool negative = text.skip('-');
        TimeParts parts;
        // Minutes and seconds are checked before the cast to unsigned, so a huge number cannot
        // wrap into range. Hours are checked in time().
        if (!readTime(text, parts) || !text.atEnd() || parts.minutes > 59 || parts.seconds > 59)
            throw invalidValue(column, data, length);
        return time(column, negative, parts.hours, unsigned(parts.minutes), unsigned(parts.seconds),
                    parts.microseconds);
    }
    case MariaDbValueKind::DateTime: {
        TemporalText text(data, length);
        DateParts day;
        TimeParts clock;
        // Date and time must be joined by exactly one space and must fill the whole text.
        if (!readDate(text, day) || !text.skip(' ') || !readTime(text, clock) || !text.atEnd())
            throw invalidValue(column, data, length);
        return dateTime(int(day.year), int(day.month), int(day.day), unsigned(clock.hours), unsigned(clock.minutes),
                        unsigned(clock.seconds), clock.microseconds);
    }
    case MariaDbValueKind::Text:
        return QString::fromUtf8(data, qsizetype(length));
    case MariaDbValueKind::Bytes:
        return QByteArray(data, qsizetype(length));
    }
    // Reached only for a kind value the switch does not list.
    return QVariant();
}

QVariant MariaDbValueDecoder::date(int year, int month, int day)
{
    // Zero parts give NULL before QDate sees them. A date such as 2023-02-30 is NULL too, by
    // QDate's validity check.
    if (year == 0 || month == 0 || day == 0)
        return QVariant();
    const QDate value(year, month, day);
    return value.isValid() ? QVariant(value) : QVariant();
}

QVariant MariaDbValueDecoder::time(const MariaDbColumn &column, bool negative, unsigned long hours,
                                   unsigned int minutes, unsigned int seconds, unsigned long microseconds)
{
    // A negative zero ("-00:00:00") counts as midnight. Any other negative time is a duration with
    // no clock form.
    const bool zero = hours == 0 && minutes == 0 && seconds == 0 && microseconds == 0;
    if ((negative && !zero) || hours > 23 || minutes > 59 || seconds > 59) {
        throw DbError(QCoreApplication::translate(
                          "MariaDbValueDecoder",
                          "Der Zeitwert „%1“ der Spalte „%2“ liegt nicht zwischen 00:00:00 und 23:59:59 und kann "
                          "nicht als Uhrzeit gelesen werden; CAST(… AS CHAR) liefert ihn als Text.")
                          .arg(timeText(negative, hours, minutes, seconds, microseconds), column.desc.name));
    }
    // Microseconds become milliseconds by cutting: 123456 gives 123.
    return QTime(int(hours), int(minutes), int(seconds), int(microseconds / 1000));
}

QVariant MariaDbValueDecoder::dateTime(int year, int month, int day, unsigned int hours, unsigned int minutes,
                                       unsigned int seconds, unsigned long microseconds)
{
    const QVariant calendarDay = date(year, month, day);
    if (!calendarDay.isValid())
        return QVariant();
    // Unlike time(), a clock outside one day, such as 24:00:00, makes the whole value NULL rather
    // than an error.
    const QTime clock(int(hours), int(minutes), int(seconds), int(microseconds / 1000));
    if (!clock.isValid())
        return QVariant();
    // Qt::UTC keeps the wall-clock parts as they are, with no local-zone shift.
    return QDateTime(calendarDay.toDate(), clock, Qt::UTC);
}

QVariant MariaDbValueDecoder::bits(const MariaDbColumn &column, const char *data, unsigned long length)
{
    // More than eight bytes cannot fit 64 bits.
    if (length > 8)
        throw invalidValue(column, data, length);
    quint64 value = 0;
    for (unsigned long i = 0; i < length; ++i)
        value = (value << 8) | quint64(static_cast<unsigned char>(data[i]));
    if (column.kind == MariaDbValueKind::BitsText)
        return QString::number(value);
    return qlonglong(value);
}

QString MariaDbValueDecoder::decimalText(const char *data, unsigned long length, int scale)
{
    QString text = QString::fromLatin1(data, qsizetype(length));
    // A scale of zero or less leaves the text unchanged, even when it has no point.
    if (scale <= 0)
        return text;
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    const qsizetype decimals = point < 0 ? 0 : text.size() - point - 1;
    if (point < 0)
        text += QLatin1Char('.');
    // Example with scale 3: "12.5" has 1 decimal and gains "00" to become "12.500". "7" first
    // gains a point, then "000", giving "7.000". Text with more decimals than the scale stays as
    // it is.
    if (decimals < scale)
        text += QString(scale - decimals, QLatin1Char('0'));
    return text;
}
