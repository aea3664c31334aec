/*
 * Turns drivers' decimal and time texts into exact values without going through floating point.
 * Both parsers first trim the input. decimal() splits the text into a sign, integer digits,
 * fraction digits and an optional exponent. It then applies the exponent by moving digits between
 * the two digit strings. Finally it strips leading zeros and pads the fraction to the scale.
 * time() reads "[-]h:mm:ss[.f]" with from_chars and keeps at most three fraction digits.
 */
#include "db/odbc/OdbcValueText.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

namespace {

// Decimal columns reach at most a few dozen digits; an exponent far beyond
// that is no decimal value and would only make a huge text.
constexpr long MaxExponent = 1000;

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Only trailing NULs are cut, along with spaces and tabs at either end, because a driver's fixed
// buffer may pad its text with NULs.
QByteArrayView trimmed(QByteArrayView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && (text[begin] == ' ' || text[begin] == '\t'))
        ++begin;
    while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t' || text[end - 1] == '\0'))
        --end;
    return text.sliced(begin, end - begin);
}

} // namespace

std::optional<QString> OdbcValueText::decimal(QByteArrayView input, int scale)
{
    const QByteArrayView text = trimmed(input);
    qsizetype pos = 0;
    const qsizetype end = text.size();
    bool negative = false;
    if (pos < end && (text[pos] == '-' || text[pos] == '+')) {
        negative = text[pos] == '-';
        ++pos;
    }
    QString integerDigits;
    QString fractionDigits;
    while (pos < end && isDigit(text[pos]))
        integerDigits += QLatin1Char(text[pos++]);
    // A comma is accepted as the decimal separator, as well as a point.
    if (pos < end && (text[pos] == '.' || text[pos] == ',')) {
        ++pos;
        while (pos < end && isDigit(text[pos]))
            fractionDigits += QLatin1Char(text[pos++]);
    }
    // At least one digit is needed on either side: ".5" parses, while "." or "-" alone fails.
    if (integerDigits.isEmpty() && fractionDigits.isEmpty())
        return std::nullopt;
    long exponent = 0;
    if (pos < end && (text[pos] == 'e' || text[pos] == 'E')) {
        ++pos;
        const char *first = text.data() + pos;
        // from_chars accepts "-" but not "+", so a "+" after the E is stepped over.
        if (pos < end && text[pos] == '+')
            ++first;
        const auto [next, error] = std::from_chars(first, text.data() + end, exponent);
        // No digits after the E, as in "1E", fails, and so does an exponent that overflows.
        if (error != std::errc() || next == first || std::labs(exponent) > MaxExponent)
            return std::nullopt;
        pos = next - text.data();
    }
    // Anything left over, as in "12abc", rejects the text.
    if (pos != end)
        return std::nullopt;

    // The exponent moves the separator; digits are only moved, never changed.
    if (exponent > 0) {
        // For "1.5E+3" the fraction "5" is padded to "500" and moved into the integer part, giving
        // "1500" with an empty fraction.
        if (fractionDigits.size() < exponent)
            fractionDigits += QString(exponent - fractionDigits.size(), QLatin1Char('0'));
        integerDigits += fractionDigits.left(exponent);
        fractionDigits.remove(0, exponent);
    } else if (exponent < 0) {
        // For "12.5E-3" the integer part is padded to "012" and moved in front of the fraction,
        // giving "0125". The empty integer part later becomes "0", so the result is "0.0125".
        const qsizetype shift = -exponent;
        if (integerDigits.size() < shift)
            integerDigits.prepend(QString(shift - integerDigits.size(), QLatin1Char('0')));
        fractionDigits.prepend(integerDigits.right(shift));
        integerDigits.chop(shift);
    }

    qsizetype leadingZeros = 0;
    // At least one digit is kept: "007" becomes "7", and "000" becomes "0".
    while (leadingZeros < integerDigits.size() - 1 && integerDigits[leadingZeros] == QLatin1Char('0'))
        ++leadingZeros;
    integerDigits.remove(0, leadingZeros);
    if (integerDigits.isEmpty())
        integerDigits = QStringLiteral("0");
    // The scale only pads and never cuts: "1.23456" with scale 2 stays "1.23456".
    if (fractionDigits.size() < scale)
        fractionDigits += QString(scale - fractionDigits.size(), QLatin1Char('0'));

    auto isZeroDigit = [](QChar c) { return c == QLatin1Char('0'); };
    // A value that is all zeros loses its sign, so "-0.00" gives "0.00".
    const bool zero = std::all_of(integerDigits.cbegin(), integerDigits.cend(), isZeroDigit)
        && std::all_of(fractionDigits.cbegin(), fractionDigits.cend(), isZeroDigit);
    QString result;
    if (negative && !zero)
        result += QLatin1Char('-');
    result += integerDigits;
    // With no fraction digits and scale 0, no point is written.
    if (!fractionDigits.isEmpty())
        result += QLatin1Char('.') + fractionDigits;
    return result;
}

std::optional<OdbcValueText::TimeParts> OdbcValueText::time(QByteArrayView input)
{
    const QByteArrayView text = trimmed(input);
    const char *pos = text.data();
    const char *end = text.data() + text.size();
    TimeParts parts;
    // Only hours may carry a sign, and it is a leading "-".
    if (pos != end && *pos == '-') {
        parts.negative = true;
        ++pos;
    }
    // A maxDigits of 0 leaves the hours without a digit limit. Minutes and seconds allow one or
    // two digits, so "1:5:3" parses but "1:234:00" fails.
    auto number = [&](unsigned long &value, int maxDigits) {
        const char *first = pos;
        const auto [next, error] = std::from_chars(pos, end, value);
        if (error != std::errc() || next == first || (maxDigits > 0 && next - first > maxDigits))
            return false;
        pos = next;
        return true;
    };
    auto skip = [&](char c) {
        if (pos == end || *pos != c)
            return false;
        ++pos;
        return true;
    };
    unsigned long minutes = 0;
    unsigned long seconds = 0;
    if (!number(parts.hours, 0) || !skip(':') || !number(minutes, 2) || !skip(':') || !number(seconds, 2))
        return std::nullopt;
    if (minutes > 59 || seconds > 59)
        return std::nullopt;
    parts.minutes = unsigned(minutes);
    parts.seconds = unsigned(seconds);
    if (skip('.')) {
        int digits = 0;
        unsigned int milliseconds = 0;
        // Only the first three fraction digits count; later ones are skipped but must still be
        // digits.
        while (pos != end && isDigit(*pos)) {
            if (digits < 3) {
                milliseconds = milliseconds * 10 + unsigned(*pos - '0');
                ++digits;
            }
            ++pos;
        }
        if (digits == 0)
            return std::nullopt;
        // Shorter fractions are scaled to milliseconds: ".5" gives 500.
        for (; digits < 3; ++digits)
            milliseconds *= 10;
        parts.milliseconds = milliseconds;
    }
    if (pos != end)
        return std::nullopt;
    return parts;
}
