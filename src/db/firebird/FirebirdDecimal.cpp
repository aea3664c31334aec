/*
 * Converts between decimal text or parameter values and the scaled 64-bit integers of NUMERIC and
 * DECIMAL columns. toText splits the magnitude's digits at the scale. fromText parses the sign,
 * digits, separator and exponent, rescales the significant digits by powers of ten in a 128-bit
 * integer, rounds on the first dropped digit and checks the caller's bounds. fromVariant turns
 * each supported variant into text and passes it to fromText, so every path shares one scaling,
 * rounding and range check.
 */
#include "db/firebird/FirebirdDecimal.h"

#include "db/DbError.h"

#include <QCoreApplication>
#include <QLocale>

#include <cmath>

namespace {

using Wide = __int128;

DbError notANumber(QStringView text)
{
    return DbError(QCoreApplication::translate("FirebirdDecimal", "„%1“ ist keine gültige Zahl.").arg(text.toString()));
}

DbError outOfRange(QStringView text)
{
    return DbError(QCoreApplication::translate("FirebirdDecimal",
                                               "Der Wert „%1“ liegt außerhalb des Wertebereichs der Spalte.")
                       .arg(text.toString()));
}

// Beyond this many significant digits every value overflows a 64-bit
// column anyway; the limit keeps the 128-bit accumulator exact.
constexpr int MaxSignificantDigits = 36;

} // namespace

namespace FirebirdDecimal {

// Worked example: (5, 3) gives digits "5", which are padded to "0005" so that one digit stays
// before the separator, and then become "0.005". A scale of zero or less returns the plain integer
// text, with no separator and no added zeros.
QString toText(qint64 value, int scale)
{
    const bool negative = value < 0;
    // The magnitude as unsigned: -2^63 has no positive counterpart in qint64.
    const quint64 magnitude = negative ? quint64(0) - quint64(value) : quint64(value);
    QString digits = QString::number(magnitude);
    if (scale <= 0)
        return negative ? QLatin1Char('-') + digits : digits;
    if (digits.size() <= scale)
        digits = QString(scale - digits.size() + 1, QLatin1Char('0')) + digits;
    digits.insert(digits.size() - scale, QLatin1Char('.'));
    return negative ? QLatin1Char('-') + digits : digits;
}

qint64 fromText(QStringView original, int scale, qint64 minimum, qint64 maximum)
{
    const QStringView text = original.trimmed();
    qsizetype pos = 0;
    bool negative = false;
    if (pos < text.size() && (text[pos] == QLatin1Char('+') || text[pos] == QLatin1Char('-'))) {
        negative = text[pos] == QLatin1Char('-');
        ++pos;
    }

    // Collect the significant digits and where the separator stood.
    QByteArray digits;
    // decimals counts every digit after the separator, including zeros skipped as leading, so
    // "0.05" gives digits "5" and decimals 2; skipped zeros never count against
    // MaxSignificantDigits.
    int decimals = 0;
    bool sawDigit = false;
    bool sawSeparator = false;
    for (; pos < text.size(); ++pos) {
        const QChar c = text[pos];
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            sawDigit = true;
            if (digits.isEmpty() && c == QLatin1Char('0')) {
                if (sawSeparator)
                    ++decimals;
                continue; // leading zeros carry no value
            }
            digits.append(char(c.unicode()));
            if (sawSeparator)
                ++decimals;
        } else if (c == QLatin1Char('.') && !sawSeparator) {
            sawSeparator = true;
        } else {
            break;
        }
    }
    // A lone sign, a lone "." or empty text has no digit and is rejected.
    if (!sawDigit)
        throw notANumber(original);

    int exponent = 0;
    if (pos < text.size() && (text[pos] == QLatin1Char('e') || text[pos] == QLatin1Char('E'))) {
        bool ok = false;
        exponent = text.mid(pos + 1).toInt(&ok);
        // The ±1000 limit keeps shift within int range before any arithmetic.
        if (!ok || exponent > 1000 || exponent < -1000)
            throw notANumber(original);
        pos = text.size();
    }
    if (pos != text.size())
        throw notANumber(original);

    // All-zero inputs such as "-0.00" or "000" return 0 here.
    if (digits.isEmpty())
        return 0;

    // value = digits * 10^(exponent - decimals); wanted: value * 10^scale.
    int shift = exponent - decimals + scale;
    // A positive shift appends zeros; checking the total digit count first keeps the multiply loop
    // short and the 128-bit value exact.
    if (shift > 0 && digits.size() + shift > MaxSignificantDigits)
        throw outOfRange(original);

    // Dropped digits decide the rounding: half away from zero.
    bool roundUp = false;
    // Example "12.345" at scale 2: digits "12345", decimals 3, shift -1, keep 4; the dropped '5'
    // sets roundUp, and 1234 becomes 1235. The sign is applied afterwards, so rounding moves away
    // from zero. A negative keep means the value is under a tenth of the last kept place and
    // becomes 0.
    if (shift < 0) {
        const qsizetype keep = digits.size() + shift;
        if (keep < 0) {
            digits.clear();
        } else {
            roundUp = digits.at(keep) >= '5';
            digits.truncate(keep);
        }
        shift = 0;
    }
    // More than 36 digits left after rounding cannot fit any 64-bit column.
    if (digits.size() > MaxSignificantDigits)
        throw outOfRange(original);

    Wide magnitude = 0;
    for (const char d : std::as_const(digits))
        magnitude = magnitude * 10 + (d - '0');
    for (int i = 0; i < shift; ++i)
        magnitude *= 10;
    if (roundUp)
        magnitude += 1;

    const Wide value = negative ? -magnitude : magnitude;
    // The comparison is made in 128 bits, so values just past the qint64 limits are caught before
    // narrowing.
    if (value < Wide(minimum) || value > Wide(maximum))
        throw outOfRange(original);
    return qint64(value);
}

// Integers and Booleans become decimal text so that they get the same scaling and range check as
// typed text; for example, int 7 at scale 2 yields 700.
qint64 fromVariant(const QVariant &value, int scale, qint64 minimum, qint64 maximum)
{
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return fromText(value.toBool() ? u"1" : u"0", scale, minimum, maximum);
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return fromText(QString::number(value.toLongLong()), scale, minimum, maximum);
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return fromText(QString::number(value.toULongLong()), scale, minimum, maximum);
    case QMetaType::Double:
    case QMetaType::Float: {
        const double number = value.toDouble();
        // Infinity and NaN have no decimal form and are rejected.
        if (!std::isfinite(number))
            throw notANumber(QString::number(number));
        // The shortest text that reads back as the same double: 0.1 stays
        // 0.1 instead of 0.1000000000000000055511151231257827.
        return fromText(QString::number(number, 'g', QLocale::FloatingPointShortest), scale, minimum, maximum);
    }
    case QMetaType::QString:
        return fromText(value.toString(), scale, minimum, maximum);
    case QMetaType::QByteArray:
        return fromText(QString::fromLatin1(value.toByteArray()), scale, minimum, maximum);
    default:
        break;
    }
    throw DbError(QCoreApplication::translate("FirebirdDecimal", "Ein Wert vom Typ „%1“ ist keine Zahl.")
                      .arg(QString::fromLatin1(value.metaType().name())));
}

} // namespace FirebirdDecimal
