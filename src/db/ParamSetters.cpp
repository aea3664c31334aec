/*
 * Fills TParam type and value pairs from program values and converts between QDateTime and a day
 * count from 30.12.1899, whose whole part counts days and whose fraction is the time of day. The
 * timestamp setters leave no value after clear() when the date is missing, falls at or before day
 * zero, or lies outside years 1 to 9999.
 */
#include "db/ParamSetters.h"

#include "common/Windows1252.h"

#include <cmath>
#include <limits>

namespace {

constexpr qint64 MsecsPerDay = 86400000;
// The calendar the day count covers: 01.01.0001 to 31.12.9999.
constexpr double FirstDayCount = -693593.0;
constexpr double LastDayCount = 2958466.0;   // exclusive: 01.01.10000

// A null QString would read as "no text" in some backends; keep it an empty text.
QString nonNullText(const QString &value)
{
    return value.isNull() ? QStringLiteral("") : value;
}

QDate dayZero()
{
    return QDate(1899, 12, 30);
}

} // namespace

QDateTime DateTimeFromDayCount(double dayCount)
{
    if (!std::isfinite(dayCount) || dayCount < FirstDayCount || dayCount >= LastDayCount)
        return QDateTime();
    // The whole part counts days, the fraction is the time of day on either
    // side of day zero (-1.25 is 29.12.1899 06:00).
    double whole = std::trunc(dayCount);
    qint64 msecs = std::llround(std::fabs(dayCount - whole) * double(MsecsPerDay));
    // Rounding to whole milliseconds can reach a full day: 0.9999999999 days rounds to 86400000
    // ms. The time then wraps to 0, and the day moves one further from zero.
    if (msecs >= MsecsPerDay) {
        msecs -= MsecsPerDay;
        whole += dayCount < 0 ? -1.0 : 1.0;
    }
    const QDate date = dayZero().addDays(qint64(whole));
    // The carry can push the last allowed day count past 31.12.9999, so the year is checked again.
    if (!date.isValid() || date.year() > 9999)
        return QDateTime();
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(int(msecs)), Qt::UTC);
}

double DayCountFromDateTime(const QDateTime &value)
{
    const qint64 days = dayZero().daysTo(value.date());
    const double fraction = double(value.time().msecsSinceStartOfDay()) / double(MsecsPerDay);
    // For days before day zero the fraction is subtracted, which mirrors DateTimeFromDayCount:
    // 29.12.1899 06:00 gives -1 - 0.25 = -1.25.
    return days >= 0 ? double(days) + fraction : double(days) - fraction;
}

void SetIntegerParam(TParam &param, qint64 value)
{
    // Values outside int range, such as 2147483648, are bound as ftLargeint.
    if (value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max()) {
        param.type = ftInteger;
        param.value = int(value);
    } else {
        param.type = ftLargeint;
        param.value = qlonglong(value);
    }
}

void SetFloatParam(TParam &param, double value)
{
    param.type = ftFloat;
    param.value = value;
}

void SetTimestampParam(TParam &param, double dayCount)
{
    param.clear();
    param.type = ftTimeStamp;
    // 0 is the program's "no date".
    if (!(dayCount > 0))
        return;
    const QDateTime value = DateTimeFromDayCount(dayCount);
    if (value.isValid())
        param.value = value;
}

void SetTimestampParam(TParam &param, const QDateTime &value)
{
    param.clear();
    param.type = ftTimeStamp;
    if (!value.isValid())
        return;
    // Only the date and the time are kept, in Qt::UTC as a wall clock, so the value's own offset
    // is dropped rather than converted.
    const QDateTime wallClock(value.date(), value.time(), Qt::UTC);
    // Day zero itself and anything earlier count as no date, the same as a day count of 0 or less.
    if (wallClock <= QDateTime(dayZero(), QTime(0, 0), Qt::UTC))
        return;
    param.value = wallClock;
}

void SetStringParam(TParam &param, const QString &value)
{
    param.type = ftString;
    param.value = nonNullText(value);
}

void SetLobParam(TParam &param, const QString &value, DatabaseKind kind)
{
    switch (ResolveDatabaseKind(kind)) {
    case dkOracle:
        param.type = ftOraClob;
        param.value = nonNullText(value);
        break;
    case dkMSSQL:
        param.type = ftMemo;
        param.value = nonNullText(value);
        break;
    // All other kinds, Interbase and MySQL included, get the text as Windows-1252 bytes in an
    // ftBlob.
    default:
        param.type = ftBlob;
        param.value = Windows1252::encodeOrThrow(value);
        break;
    }
}
