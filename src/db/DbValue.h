#pragma once

#include "db/FieldType.h"

#include <QLocale>
#include <QVariant>

// Values travel through the driver layer as QVariant, exact for every type:
//   NULL                         -> an invalid QVariant (QVariant())
//   ftString, ftFixedChar, ftWideString, ftMemo, ftOraClob, ftFmtMemo -> QString
//   ftSmallint, ftInteger, ftWord, ftAutoInc -> int
//   ftLargeint                   -> qlonglong
//   ftBoolean                    -> bool
//   ftFloat                      -> double
//   ftBCD, ftFMTBcd, ftCurrency  -> QString: the exact decimal text with "." as
//                                   separator and the column's scale of decimals
//                                   ("-1234.5600"); never a double on its way
//   ftDate                       -> QDate
//   ftTime                       -> QTime (milliseconds kept)
//   ftDateTime, ftTimeStamp      -> QDateTime in Qt::UTC used as a plain wall
//                                   clock (no time zone, no daylight-saving gaps)
//   ftBytes, ftVarBytes, ftBlob, ftOraBlob, ftGraphic, ftTypedBinary -> QByteArray
namespace DbValue {

inline bool isNull(const QVariant &v) { return !v.isValid(); }

// The value's text form in textLocale(): decimals and floating point with its decimal separator and no
// thousands separators ("1234,5" in German), dates in its short form, bytes raw (Latin-1). Dates carry
// a four-digit year; times show seconds (no milliseconds); a date
// and time at exactly midnight shows the date alone; NULL gives "".
QString toText(const QVariant &v, TFieldType type);
// The same in an explicit locale; QLocale::c() gives numbers in the C form ("1234.5").
QString toText(const QVariant &v, TFieldType type, const QLocale &locale);

// A single-precision value as double with the float's shortest digits
// (0.1f gives 0.1, not 0.100000001490116): what the server shows for a
// FLOAT or REAL column.
double floatToDouble(float value);

// The locale of numbers and dates: QLocale() (the system's unless set), German for the C locale.
QLocale textLocale();
// The locale's short date form with the year always in four digits.
QString dateFormat(const QLocale &locale);
// The locale's short time form with seconds.
QString timeFormat(const QLocale &locale);

} // namespace DbValue
