#include "db/firebird/FirebirdDateTime.h"

namespace {

// The Julian day number of 17 November 1858, day 0 of the server's count.
constexpr qint64 DayZeroJulian = 2400001;
constexpr ISC_TIME UnitsPerMillisecond = ISC_TIME_SECONDS_PRECISION / 1000;

} // namespace

namespace FirebirdDateTime {

QDate toDate(ISC_DATE date)
{
    return QDate::fromJulianDay(qint64(date) + DayZeroJulian);
}

QTime toTime(ISC_TIME time)
{
    return QTime::fromMSecsSinceStartOfDay(int(time / UnitsPerMillisecond));
}

QDateTime toDateTime(const ISC_TIMESTAMP &stamp)
{
    return QDateTime(toDate(stamp.timestamp_date), toTime(stamp.timestamp_time), Qt::UTC);
}

ISC_DATE fromDate(QDate date)
{
    return ISC_DATE(date.toJulianDay() - DayZeroJulian);
}

ISC_TIME fromTime(QTime time)
{
    return ISC_TIME(time.msecsSinceStartOfDay()) * UnitsPerMillisecond;
}

ISC_TIMESTAMP fromDateTime(const QDateTime &dateTime)
{
    // The date and time as the value shows them, whatever its time zone:
    // the column holds a wall clock, not an instant.
    return ISC_TIMESTAMP{fromDate(dateTime.date()), fromTime(dateTime.time())};
}

} // namespace FirebirdDateTime
