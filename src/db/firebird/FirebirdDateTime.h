#pragma once

#include <ibase.h>

#include <QDate>
#include <QDateTime>
#include <QTime>

// Firebird keeps dates as days since 17 November 1858 and times as units of
// 1/10000 second since midnight. Milliseconds are kept; the last digit of the
// server's precision is cut off on reading (a time never rounds to midnight).
namespace FirebirdDateTime {

QDate toDate(ISC_DATE date);
QTime toTime(ISC_TIME time);
// A wall-clock value: QDateTime in Qt::UTC, no time zone applied.
QDateTime toDateTime(const ISC_TIMESTAMP &stamp);

// The inputs must be valid (callers check and report).
ISC_DATE fromDate(QDate date);
ISC_TIME fromTime(QTime time);
ISC_TIMESTAMP fromDateTime(const QDateTime &dateTime);

} // namespace FirebirdDateTime
