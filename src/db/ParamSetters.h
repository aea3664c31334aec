#pragma once

#include "db/DatabaseKind.h"
#include "db/SqlParams.h"

#include <QDateTime>
#include <QString>

// Bind one value of one record to a statement parameter, by column type and
// server kind (the table import uses them).

// A 32-bit integer parameter; a value beyond 32 bits becomes a 64-bit
// integer parameter instead of being cut off.
void SetIntegerParam(TParam &param, qint64 value);

// A floating-point parameter.
void SetFloatParam(TParam &param, double value);

// A date-and-time parameter from the program's day count: days since
// 30.12.1899 00:00, the fraction giving the time of day (0.5 = noon),
// rounded to the millisecond. Only a value above 0 is set; 0, negative
// values and values that are no finite number or lie beyond the calendar
// leave the parameter NULL.
void SetTimestampParam(TParam &param, double dayCount);
// The same from a date and time taken as a wall clock: an invalid value, and
// any value not after 30.12.1899 00:00 (day count 0 and earlier), leaves the
// parameter NULL.
void SetTimestampParam(TParam &param, const QDateTime &value);

// A text parameter; an empty text stays an empty text (not NULL).
void SetStringParam(TParam &param, const QString &value);

// A large object from its text, by server kind (dkCurrent stands for the
// current kind): Oracle a character large object, SQL Server a memo, every
// other kind the text's Windows-1252 bytes as a binary value. A character
// that Windows-1252 cannot hold throws QuendraError (German message) rather
// than being replaced.
void SetLobParam(TParam &param, const QString &value, DatabaseKind kind);

// The day count of a wall-clock date and time (the inverse of the mapping above).
double DayCountFromDateTime(const QDateTime &value);
// The wall-clock date and time of a day count; invalid when the count is no
// finite number or lies beyond the calendar.
QDateTime DateTimeFromDayCount(double dayCount);
