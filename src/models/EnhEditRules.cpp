/*
 * Implements the edit box's checks as pure functions of the properties, the text, a locale and a
 * reference date. TestKeystroke filters single typed characters. CheckText checks the whole text:
 * it dispatches by check mode to a reader that parses the text and a normaliser that rewrites it
 * into display form, then applies the error-action flags. AsInteger and StringValue run CheckText
 * and take its result. The date-shift and current-value helpers write dates in the same
 * four-digit-year format that the date check produces, so their output passes the check again.
 */
#include "models/EnhEditRules.h"

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// Codes compared with QChar::unicode() of the typed character, so that TestKeystroke can sort
// these keys out before any mode rule.
constexpr char16_t kCtrlC = 3;
constexpr char16_t kCtrlV = 22;
constexpr char16_t kCtrlX = 24;
constexpr char16_t kBackspace = 8;
constexpr char16_t kLineFeed = 10;
constexpr char16_t kEnter = 13;
constexpr char16_t kEscape = 27;

// Returned as failureText only by the hh:mm modes; translate lets a translation replace the German
// text.
QString invalidTimeText()
{
    return QCoreApplication::translate("EnhEditRules", "Die eingegebene Zeit ist ungültig.");
}

// Only U+0030..U+0039. QChar::isDigit would also let through digits of other scripts, and the
// parsers below count those by width and pass them to toInt.
bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// An empty view passes, so callers that need a digit test emptiness themselves: splitDigitDate
// rejects length 0, and normaliseHhmm checks isEmpty first.
bool allAsciiDigits(QStringView text)
{
    for (QChar c : text) {
        if (!isAsciiDigit(c))
            return false;
    }
    return true;
}

// A locale text that is one character (separators); a longer one (never seen
// for the separators used here) counts by its first character.
QChar firstChar(const QString &text, QChar fallback)
{
    return text.isEmpty() ? fallback : text.front();
}

// The first character of a date or time format that is neither a field letter
// nor quoted nor blank: "dd.MM.yy" gives ".", "M/d/yy" gives "/".
QChar formatSeparator(const QString &format, QChar fallback)
{
    // An apostrophe toggles quoting as in Qt format strings, so a quoted literal is skipped; a
    // doubled apostrophe toggles twice and is skipped as well.
    bool quoted = false;
    for (QChar c : format) {
        if (c == u'\'') {
            quoted = !quoted;
            continue;
        }
        if (!quoted && !c.isLetter() && !c.isSpace())
            return c;
    }
    return fallback;
}

QChar dateSeparator(const QLocale &locale)
{
    return formatSeparator(locale.dateFormat(QLocale::ShortFormat), u'.');
}

QChar timeSeparator(const QLocale &locale)
{
    return formatSeparator(locale.timeFormat(QLocale::ShortFormat), u':');
}

// --- numbers ---------------------------------------------------------------

// Decimal digits with an optional leading sign, within 32 bits.
std::optional<int> readInt32(QStringView text)
{
    // The digits are parsed by hand, so only ASCII digits and one sign count; locale parsing would
    // also take group separators.
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    // A lone sign or an empty text is no number.
    if (i == text.size())
        return std::nullopt;
    // A 64-bit accumulator, so that the bound check below runs before any 32-bit overflow.
    std::int64_t value = 0;
    for (; i < text.size(); ++i) {
        if (!isAsciiDigit(text[i]))
            return std::nullopt;
        value = value * 10 + (text[i].unicode() - u'0');
        // Stops once the magnitude passes 2147483648, the magnitude of INT_MIN. "-2147483648"
        // still gets through, and long digit runs end early.
        if (value > std::int64_t(std::numeric_limits<int>::max()) + 1)
            return std::nullopt;
    }
    if (negative)
        value = -value;
    // The sign is applied first, so "+2147483648" is rejected here while "-2147483648" passes.
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(value);
}

std::optional<double> readReal(const QString &text, const QLocale &locale)
{
    bool ok = false;
    const double value = locale.toDouble(text, &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// The display format "0,.######": thousands separators, at least one whole
// digit, up to six decimals without trailing zeros.
QString formatNumber(double value, const QLocale &locale)
{
    // The 'f' format always writes "." whatever the locale, so the split at "." is reliable.
    // Rounding to six places happens here: 2.0000004 gives "2.000000", then "2".
    QString plain = QString::number(value, 'f', 6);
    bool negative = plain.startsWith(u'-');
    if (negative)
        plain.remove(0, 1);
    const qsizetype point = plain.indexOf(u'.');
    QString whole = point < 0 ? plain : plain.left(point);
    QString fraction = point < 0 ? QString() : plain.mid(point + 1);
    while (fraction.endsWith(u'0'))
        fraction.chop(1);
    if (negative && fraction.isEmpty() && whole == QLatin1String("0"))
        negative = false; // -0.0000001 shows as 0, not as -0

    const QString group = locale.groupSeparator();
    QString grouped;
    // Groups count from the right. For "1234567" a separator goes before index 1 (7-1=6) and index
    // 4 (7-4=3), giving "1.234.567" in German; 1234567.5 becomes "1.234.567,5".
    for (qsizetype i = 0; i < whole.size(); ++i) {
        if (i > 0 && (whole.size() - i) % 3 == 0)
            grouped += group;
        grouped += whole[i];
    }
    QString result = negative ? QStringLiteral("-") + grouped : grouped;
    if (!fraction.isEmpty())
        result += locale.decimalPoint() + fraction;
    return result;
}

// The number a cInteger or cReal text stands for, separators removed.
std::optional<double> readNumber(const QString &text, tCheckMode mode, const QLocale &locale)
{
    // Group separators are removed first, so "1.234" reads as 1234 in a German locale.
    const QString plain = RemoveThousandsSeparators(text, locale);
    // cInteger goes through readInt32, so a decimal point or a value beyond 32 bits fails even
    // though the result is a double.
    if (mode == cInteger) {
        const std::optional<int> value = readInt32(plain);
        return value ? std::optional<double>(*value) : std::nullopt;
    }
    return readReal(plain, locale);
}

// --- dates -----------------------------------------------------------------

enum class DatePart { Day, Month, Year };

// The order of day, month and year in the locale's short date format.
std::array<DatePart, 3> dateOrder(const QLocale &locale)
{
    const QString format = locale.dateFormat(QLocale::ShortFormat);
    const qsizetype d = format.indexOf(u'd');
    const qsizetype m = format.indexOf(u'M');
    const qsizetype y = format.indexOf(u'y');
    // A format that lacks any of d, M and y falls back to day, month, year.
    if (d < 0 || m < 0 || y < 0)
        return {DatePart::Day, DatePart::Month, DatePart::Year};
    std::array<std::pair<qsizetype, DatePart>, 3> parts = {
        {{d, DatePart::Day}, {m, DatePart::Month}, {y, DatePart::Year}}};
    // Sorting by first position gives the typing order: "M/d/yy" yields Month, Day, Year.
    std::sort(parts.begin(), parts.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    return {parts[0].second, parts[1].second, parts[2].second};
}

// The locale's short date format with a four-digit year: a two-digit year
// would be read back in another century by the next check (1950 -> 2050).
QString dateDisplayFormat(const QLocale &locale)
{
    QString format = locale.dateFormat(QLocale::ShortFormat);
    const qsizetype start = format.indexOf(u'y');
    if (start < 0)
        return format;
    qsizetype end = start;
    while (end < format.size() && format[end] == u'y')
        ++end;
    // Only a run of exactly two y is widened; "yyyy" and a single "y" stay as they are.
    if (end - start == 2)
        format.replace(start, 2, QStringLiteral("yyyy"));
    return format;
}

struct DateReading {
    // TooEarly is kept apart from Invalid because checkDate empties the box for it instead of
    // keeping the text.
    enum Kind { Invalid, TooEarly, Valid } kind = Invalid;
    QDate date;
};

// A year written with one or two digits: below 80 in the 2000s, the others
// in the 1900s.
int fullYear(int year)
{
    // "49" gives 2049, "80" gives 1980 and "85" gives 1985.
    return year < 80 ? 2000 + year : 1900 + year;
}

// Splits a run of digits typed without separators into day, month and year
// texts by its length (1-2: day; 4: day and month; 6 or 8: all three), in the
// locale's order. Empty parts are taken from today later.
std::optional<std::array<QString, 3>> splitDigitDate(const QString &digits, const std::array<DatePart, 3> &order)
{
    // Parts are stored at their DatePart index, not in typing order, so readDate reads day, month
    // and year at fixed places.
    std::array<QString, 3> byPart; // indexed by DatePart
    const qsizetype length = digits.size();
    if (length == 1 || length == 2) {
        byPart[int(DatePart::Day)] = digits;
        return byPart;
    }
    if (length != 4 && length != 6 && length != 8)
        return std::nullopt;
    qsizetype pos = 0;
    for (DatePart part : order) {
        // With four digits the year is skipped wherever the locale puts it: "1503" in
        // day-month-year order gives day "15" and month "03".
        if (length == 4 && part == DatePart::Year)
            continue;
        // Eight digits carry a four-digit year: "15032024" gives "15", "03", "2024". Six digits
        // give two digits to each part.
        const qsizetype width = (part == DatePart::Year && length == 8) ? 4 : 2;
        byPart[int(part)] = digits.mid(pos, width);
        pos += width;
    }
    return byPart;
}

DateReading readDate(const QString &text, const QLocale &locale, QDate today)
{
    const QString trimmed = text.trimmed();
    const std::array<DatePart, 3> order = dateOrder(locale);
    std::array<QString, 3> byPart;

    const QChar separator = dateSeparator(locale);
    if (!trimmed.contains(separator)) {
        // Without the locale's separator the text must be a pure digit run. A blank text reaches
        // splitDigitDate with length 0 and is rejected.
        if (!allAsciiDigits(trimmed))
            return {};
        const auto split = splitDigitDate(trimmed, order);
        if (!split)
            return {};
        byPart = *split;
    } else {
        // The pieces fill the parts in locale order. Fewer than three leave the rest empty: "15.3"
        // gives day 15, month 3 and today's year; "15..2024" takes the month from today.
        const QStringList pieces = trimmed.split(separator);
        if (pieces.size() > 3)
            return {};
        for (qsizetype i = 0; i < pieces.size(); ++i)
            byPart[int(order[i])] = pieces[i];
    }

    // Day and month have at most two digits, the year at most four; a part
    // that is missing or empty is taken from today.
    std::array<int, 3> value = {today.day(), today.month(), today.year()};
    for (int part = 0; part < 3; ++part) {
        const QString &piece = byPart[part];
        if (piece.isEmpty())
            continue;
        const qsizetype maxDigits = part == int(DatePart::Year) ? 4 : 2;
        if (piece.size() > maxDigits || !allAsciiDigits(piece))
            return {};
        // Reached only with one to four ASCII digits, so toInt cannot fail here.
        value[part] = piece.toInt();
    }
    const QString &yearPiece = byPart[int(DatePart::Year)];
    int day = value[int(DatePart::Day)];
    int month = value[int(DatePart::Month)];
    int year = value[int(DatePart::Year)];
    // Only a year typed with one or two digits is widened. "0085" stays 85 and is then reported as
    // TooEarly.
    if (!yearPiece.isEmpty() && yearPiece.size() <= 2)
        year = fullYear(year);
    if (year < 1900)
        return {DateReading::TooEarly, QDate()};
    // Out-of-range parts are clamped, not rejected: month 15 becomes 12, day 0 becomes 1, and
    // "31.02.2023" becomes 28.02.2023.
    month = std::clamp(month, 1, 12);
    day = std::clamp(day, 1, QDate(year, month, 1).daysInMonth());
    return {DateReading::Valid, QDate(year, month, day)};
}

// --- times -----------------------------------------------------------------

// cTime: completes what the user left out so that the text reads h:mm:ss.
QString normaliseTime(const QString &text, QChar separator)
{
    const QString trimmed = text.trimmed();
    const QString sep(separator);
    const qsizetype count = trimmed.count(separator);
    // A digit run is split by length: "9" gives "9:00:00", "0930" gives "09:30:00", "093015" gives
    // "09:30:15". Other lengths stay as typed and fail readsAsTimeOfDay.
    if (count == 0 && allAsciiDigits(trimmed)) {
        switch (trimmed.size()) {
        case 1:
        case 2:
            return trimmed + sep + QStringLiteral("00") + sep + QStringLiteral("00");
        case 4:
            return trimmed.left(2) + sep + trimmed.mid(2, 2) + sep + QStringLiteral("00");
        case 6:
            return trimmed.left(2) + sep + trimmed.mid(2, 2) + sep + trimmed.mid(4, 2);
        default:
            return trimmed;
        }
    }
    if (count == 1) {
        const qsizetype at = trimmed.indexOf(separator);
        QString minutes = trimmed.mid(at + 1);
        // The hour part before the single separator must have one or two characters; otherwise the
        // text is returned unchanged for the later check to reject.
        if (at < 1 || at > 2)
            return trimmed;
        // A one-digit minute is padded: "9:5" gives "9:05:00".
        if (minutes.size() == 1)
            minutes.prepend(u'0');
        return trimmed.left(at) + sep + minutes + sep + QStringLiteral("00");
    }
    return trimmed;
}

// h:mm or h:mm:ss, each part one or two digits, within a day.
bool readsAsTimeOfDay(const QString &text, QChar separator)
{
    const QStringList parts = text.split(separator);
    if (parts.size() < 2 || parts.size() > 3)
        return false;
    // Limits by position: hours below 24, minutes and seconds below 60. "24:00:00" fails, and
    // "7:05" passes with two parts.
    const std::array<int, 3> limits = {24, 60, 60};
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString &part = parts[i];
        if (part.isEmpty() || part.size() > 2 || !allAsciiDigits(part) || part.toInt() >= limits[i])
            return false;
    }
    return true;
}

struct HhmmResult {
    bool ok = false;
    QString text;
};

// cHHMM and cHHMMDuration: hours and minutes, each padded to two digits.
// A clock time lies within 00:00..24:00; a duration has any number of hours
// and may be negative.
HhmmResult normaliseHhmm(const QString &text, QChar separator, bool duration)
{
    QString rest = text.trimmed();
    // The minus is taken off before parsing. Only durations keep it; a clock time with a minus is
    // rejected below.
    const bool negative = rest.startsWith(u'-');
    if (negative)
        rest.remove(0, 1);

    QString hours;
    QString minutes;
    const qsizetype count = rest.count(separator);
    if (count == 0) {
        if (rest.isEmpty() || !allAsciiDigits(rest))
            return {};
        // The digit run is split by length: "7" gives 07:00, "12" gives 12:00, "123" gives 12:03,
        // and "0930" gives 09:30. Longer runs keep the last two digits as minutes, so "12345"
        // gives 123:45.
        switch (rest.size()) {
        case 1:
            hours = QStringLiteral("0") + rest;
            minutes = QStringLiteral("00");
            break;
        case 2:
            hours = rest;
            minutes = QStringLiteral("00");
            break;
        case 3:
            hours = rest.left(2);
            minutes = QStringLiteral("0") + rest.mid(2);
            break;
        default:
            hours = rest.left(rest.size() - 2);
            minutes = rest.right(2);
            break;
        }
    } else if (count == 1) {
        const qsizetype at = rest.indexOf(separator);
        hours = rest.left(at);
        minutes = rest.mid(at + 1);
        if (hours.isEmpty() || minutes.isEmpty() || !allAsciiDigits(hours) || !allAsciiDigits(minutes))
            return {};
    } else {
        return {};
    }
    while (hours.size() < 2)
        hours.prepend(u'0');
    while (minutes.size() < 2)
        minutes.prepend(u'0');
    // Catches minutes written with three or more digits, as in "9:123", and values such as "9:75".
    if (minutes.size() != 2 || minutes.toInt() >= 60)
        return {};

    if (!duration) {
        // After padding, a clock time must have exactly two hour digits, so "123:00" is valid only
        // as a duration.
        if (negative || hours.size() != 2)
            return {};
        const int h = hours.toInt();
        // 24:00 is allowed as the end of a day; 24:01 is not.
        if (!(h < 24 || (h == 24 && minutes == QLatin1String("00"))))
            return {};
    }
    return {true, (negative ? QStringLiteral("-") : QString()) + hours + separator + minutes};
}

// --- the check per mode ----------------------------------------------------

struct ModeResult {
    bool passed = false;
    QString text;
    QString failureText;
};

ModeResult checkNumber(const tEnhEditPropertiers &props, const QString &text, const QLocale &locale)
{
    const std::optional<double> value = readNumber(text, props.CheckMode, locale);
    if (!value)
        return {false, text, {}};
    // Whole numbers are not normalised; only the display with separators
    // rewrites the text.
    return {true, props.Separator ? formatNumber(*value, locale) : text, {}};
}

ModeResult checkDate(const QString &text, const QLocale &locale, QDate today)
{
    const DateReading reading = readDate(text, locale, today);
    switch (reading.kind) {
    case DateReading::Valid:
        // The date is written back in locale order with a four-digit year: "1503" in German
        // becomes "15.03." plus today's year.
        return {true, locale.toString(reading.date, dateDisplayFormat(locale)), {}};
    case DateReading::TooEarly:
        // A date on or before 31.12.1899 is no date for the box: it is emptied.
        return {false, QString(), {}};
    case DateReading::Invalid:
        break;
    }
    return {false, text, {}};
}

ModeResult checkTime(const QString &text, const QLocale &locale)
{
    const QChar separator = timeSeparator(locale);
    const QString normalised = normaliseTime(text, separator);
    if (!readsAsTimeOfDay(normalised, separator))
        return {false, text, {}};
    return {true, normalised, {}};
}

ModeResult checkHhmm(const QString &text, const QLocale &locale, bool duration)
{
    const HhmmResult result = normaliseHhmm(text, timeSeparator(locale), duration);
    if (!result.ok)
        return {false, text, invalidTimeText()};
    return {true, result.text, {}};
}

ModeResult checkNonEmpty(const tEnhEditPropertiers &props, const QString &text, const QLocale &locale, QDate today)
{
    switch (props.CheckMode) {
    case cNone:
        return {true, text, {}};
    case cInteger:
    case cReal:
        return checkNumber(props, text, locale);
    case cDate:
        return checkDate(text, locale, today);
    case cTime:
        return checkTime(text, locale);
    case cHHMM:
        return checkHhmm(text, locale, false);
    case cHHMMDuration:
        return checkHhmm(text, locale, true);
    }
    // Reached only for a CheckMode value outside the enumerators.
    return {false, text, {}};
}

// A character is allowed while the text holds fewer than `limit` copies of it. The count covers
// the whole text, a selected part included.
bool countBelow(const QString &text, QChar c, qsizetype limit)
{
    return text.count(c) < limit;
}

} // namespace

KeystrokeVerdict TestKeystroke(const tEnhEditPropertiers &props, QChar ch, const QString &currentText,
                               const QLocale &locale)
{
    const char16_t code = ch.unicode();
    // Clipboard keys bypass every mode rule.
    if (code == kCtrlC || code == kCtrlV || code == kCtrlX)
        return KeystrokeVerdict::PassThrough;
    if (code == kEnter || code == kLineFeed || code == kEscape)
        return KeystrokeVerdict::SpecialKey;
    // Digits and Backspace are accepted in every mode before the mode switch, so the cases below
    // only decide about other characters.
    if (props.CheckMode == cNone || code == kBackspace || isAsciiDigit(ch))
        return KeystrokeVerdict::Accept;

    const auto acceptIf = [](bool ok) { return ok ? KeystrokeVerdict::Accept : KeystrokeVerdict::Reject; };
    switch (props.CheckMode) {
    case cNone:
        return KeystrokeVerdict::Accept;
    case cInteger:
        // Besides digits, an integer box takes one minus, and only while the text has none.
        return acceptIf(ch == u'-' && countBelow(currentText, u'-', 1));
    case cReal: {
        // The decimal key is the locale's decimal point, with "," when the locale gives none. It
        // is allowed once.
        const QChar point = firstChar(locale.decimalPoint(), u',');
        if (ch == u'-')
            return acceptIf(countBelow(currentText, u'-', 1));
        return acceptIf(ch == point && countBelow(currentText, point, 1));
    }
    case cDate: {
        const QChar separator = dateSeparator(locale);
        // A locale that separates dates by "-" needs the key for typing.
        if (ch == separator)
            return acceptIf(countBelow(currentText, separator, 2));
        // Reached only when "+" and "-" are not the date separator.
        if (ch == u'+')
            return KeystrokeVerdict::DateForward;
        if (ch == u'-')
            return KeystrokeVerdict::DateBack;
        return KeystrokeVerdict::Reject;
    }
    case cTime: {
        const QChar separator = timeSeparator(locale);
        // h:mm:ss needs two separators.
        return acceptIf(ch == separator && countBelow(currentText, separator, 2));
    }
    case cHHMM: {
        const QChar separator = timeSeparator(locale);
        // hh:mm needs one separator and no minus.
        return acceptIf(ch == separator && countBelow(currentText, separator, 1));
    }
    case cHHMMDuration: {
        const QChar separator = timeSeparator(locale);
        // A duration may start with one minus; normaliseHhmm accepts it only at the front.
        if (ch == u'-')
            return acceptIf(countBelow(currentText, u'-', 1));
        return acceptIf(ch == separator && countBelow(currentText, separator, 1));
    }
    }
    return KeystrokeVerdict::Reject;
}

CheckOutcome CheckText(const tEnhEditPropertiers &props, const QString &text, const QLocale &locale, QDate today)
{
    CheckOutcome outcome;
    // An empty text skips the mode rules. eDoNotExit makes it valid through effectiveEmptyIsValid.
    if (text.isEmpty()) {
        outcome.passed = props.effectiveEmptyIsValid();
        outcome.text = text;
    } else {
        const ModeResult result = checkNonEmpty(props, text, locale, today);
        outcome.passed = result.passed;
        outcome.text = result.text;
        outcome.failureText = result.failureText;
    }
    // The reactions apply only on failure. A TooEarly date is already empty, whether or not
    // eClearField is set.
    if (!outcome.passed) {
        if (props.ErrorAction & eClearField)
            outcome.text.clear();
        outcome.beep = (props.ErrorAction & eBeep) != 0;
    }
    return outcome;
}

int AsInteger(const tEnhEditPropertiers &props, const QString &text, const QLocale &locale)
{
    if (props.CheckMode != cInteger)
        return 0;
    const CheckOutcome outcome = CheckText(props, text, locale);
    if (!outcome.passed || outcome.text.isEmpty())
        return 0;
    // With Separator set, the passed text carries group separators, so they are removed before
    // readInt32: "1.234" gives 1234.
    return readInt32(RemoveThousandsSeparators(outcome.text, locale)).value_or(0);
}

QString StringValue(const tEnhEditPropertiers &props, const QString &text, const QLocale &locale, QDate today)
{
    const CheckOutcome outcome = CheckText(props, text, locale, today);
    // A text that fails gives an empty string even when eClearField is not set.
    return outcome.passed ? outcome.text : QString();
}

QString RemoveThousandsSeparators(const QString &text, const QLocale &locale)
{
    const QString group = locale.groupSeparator();
    // A locale without a group separator leaves the text as it is. Otherwise every occurrence is
    // removed wherever it stands.
    if (group.isEmpty())
        return text;
    QString result = text;
    result.remove(group);
    return result;
}

QString ApplySeparatorSetting(const QString &text, tCheckMode mode, bool separator, const QLocale &locale)
{
    if (text.isEmpty() || (mode != cInteger && mode != cReal))
        return text;
    // Turning separators off only strips them; the number is not otherwise rewritten.
    if (!separator)
        return RemoveThousandsSeparators(text, locale);
    const std::optional<double> value = readNumber(text, mode, locale);
    // Formatting goes through readNumber, so "1234,5" in a German cReal box becomes "1.234,5".
    return value ? formatNumber(*value, locale) : text;
}

std::optional<QString> ShiftDateText(const QString &text, int days, const QLocale &locale, QDate today)
{
    QDate date = today;
    // A text of only blanks counts as empty and starts from today.
    if (!text.trimmed().isEmpty()) {
        const DateReading reading = readDate(text, locale, today);
        // Invalid and too-early texts give nothing, so the caller can leave the box unchanged.
        if (reading.kind != DateReading::Valid)
            return std::nullopt;
        date = reading.date;
    }
    const QDate moved = date.addDays(days);
    // The result must stay within the years 1900 to 9999: "-" on 01.01.1900 gives nothing.
    if (!moved.isValid() || moved.year() < 1900 || moved.year() > 9999)
        return std::nullopt;
    return locale.toString(moved, dateDisplayFormat(locale));
}

QString CurrentValueText(tCheckMode mode, const QLocale &locale, const QDateTime &now)
{
    const QString sep(timeSeparator(locale));
    switch (mode) {
    case cDate:
        return locale.toString(now.date(), dateDisplayFormat(locale));
    case cTime:
        // Two-digit hours with the locale separator, the form that readsAsTimeOfDay accepts.
        return now.time().toString(QStringLiteral("HH") + sep + QStringLiteral("mm") + sep + QStringLiteral("ss"));
    case cHHMM:
    case cHHMMDuration:
        // "HH:mm" passes normaliseHhmm for both clock times and durations.
        return now.time().toString(QStringLiteral("HH") + sep + QStringLiteral("mm"));
    case cNone:
    case cInteger:
    case cReal:
        break;
    }
    return QString();
}
