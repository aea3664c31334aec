#pragma once

#include <QString>
#include <QStringView>
#include <QVariant>

// Exact conversion between Firebird's scaled integers (NUMERIC, DECIMAL) and
// decimal text. No value ever passes through a double here.
namespace FirebirdDecimal {

// The text of `value` * 10^-scale with exactly `scale` decimals and "." as
// separator: (-12345600, 4) -> "-1234.5600"; scale 0 gives no separator.
QString toText(qint64 value, int scale);

// The scaled integer of a decimal text ("-1234.56", "+7", "1.5e3", ".5") at
// `scale` decimals. Digits beyond the scale are rounded half away from zero,
// as the server does. Throws DbError (German) when the text is no number or
// the result lies outside [minimum, maximum].
qint64 fromText(QStringView text, int scale, qint64 minimum, qint64 maximum);

// The same for a parameter value: decimal text, any integer, a double (taken
// at its shortest exact decimal form) or a Boolean (0/1).
qint64 fromVariant(const QVariant &value, int scale, qint64 minimum, qint64 maximum);

} // namespace FirebirdDecimal
