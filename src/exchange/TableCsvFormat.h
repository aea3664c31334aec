#pragma once

#include "db/FieldType.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

// The text forms of values in the table files of the export and import:
// German decimals ("1234,5", no thousands separators), dates as dd.mm.yyyy
// with " hh:mm:ss" only when the time of day is not midnight and ":zzz" only
// when the milliseconds are not 0. A time of day alone is written on the day
// 30.12.1899, the program's day zero.
namespace TableCsvFormat {

// The text form of a value as FieldAsString gives it: the driver layer's
// text form (numbers and dates in the user's locale, see DbValue), except that
// bytes are read as Windows-1252, the program's character set, so that every
// byte comes back from a file as the same byte.
QString FieldText(const QVariant &value, TFieldType type);

// The field text of a value in a table file (quotes added where needed),
// chosen by the field's unsimplified type. NULL gives the empty field.
QString FormatValue(const QVariant &value, TFieldType type);

// The capacity AsciiFieldText needs in its buffer.
constexpr qsizetype AsciiFieldCapacity = 64;

// The fast form of FormatValue for the values whose field text is plain
// ASCII that never needs quotes: integers, floating-point numbers in the
// range written without exponent, decimal texts, dates and times in the
// years 1 to 9999. Writes the same text FormatValue gives to `buffer` (at
// least AsciiFieldCapacity bytes) and returns its length, or -1 when the
// value is none of these (then FormatValue is the way).
qsizetype AsciiFieldText(const QVariant &value, TFieldType type, char *buffer);

// The date-and-time text of the file form ("05.03.2004", "05.03.2004 14:05:09",
// "30.12.1899 08:00:00:250").
QString DateTimeText(const QDate &date, const QTime &time);

// Reads a number written with "," as decimal separator and "." only between groups of three ("-1234,5",
// "1.234,5", "1e-7") into its C form ("-1234.5"); false for any other text ("0.125", "1.5", "12.34").
bool GermanNumberToC(const QString &text, QString &cForm);

// Whether a date text gives its year with fewer or more digits than four
// ("05.03.04", "5.3.04"): such a date would be stored in another century, so
// the import refuses it.
bool HasMisshapenYear(const QString &text);

// The date rule of the import: "dd.mm.yyyy", optionally followed by
// " hh:mm:ss" and ":zzz", read by position (a day or month of one digit,
// "5.3.2004", is read as "05.03.2004"); a text of another form is read in
// the user's locale or as an ISO date, and gives an invalid value when it is
// none of these. A text of the fixed form whose numbers make no valid date or
// time throws QuendraError (the import stops there).
QDateTime ParseImportDate(const QString &text);

} // namespace TableCsvFormat
