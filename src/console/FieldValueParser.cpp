/*
 * Turns what the user enters in a result cell into a value for a field of a given driver type, or
 * refuses it. parse returns an empty optional for a refusal, a null QVariant to clear the field,
 * and the value otherwise. Values already in the field's form pass straight through, with
 * date-times carried over as UTC. Everything else goes through text to parseText, which hands each
 * type to its own parser. Numbers are read in the user's locale first through cForm; dates and
 * times try the locale's formats before the ISO forms. refusalText supplies the message that
 * matches a refusal of that field.
 */
#include "console/FieldValueParser.h"

#include "common/LocaleNumber.h"
#include "db/DbValue.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QTime>
#include <cmath>
#include <limits>

// Chooses the message only by the field's type and size. A text field, large text objects
// included, gets the length message only when its size is positive.
QString FieldValueParser::refusalText(const TFieldDesc &field)
{
    const auto tr = [](const char *text) { return QCoreApplication::translate("FieldValueParser", text); };
    switch (field.type) {
    case ftDate:
    case ftDateTime:
    case ftTimeStamp:
        return tr("Ungültiges Datum");
    case ftTime:
        return tr("Ungültige Uhrzeit");
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftLargeint:
    case ftAutoInc:
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd:
        return tr("Ungültige Zahl");
    case ftBoolean:
        return tr("Ungültiger Wahrheitswert");
    default:
        break;
    }
    if (holdsText(field.type) && field.size > 0)
        return tr("Der Text ist zu lang (höchstens %1 Zeichen)").arg(field.size);
    return tr("Ungültiger Wert");
}

bool FieldValueParser::holdsText(TFieldType type)
{
    return type == ftString || type == ftFixedChar || type == ftWideString || IsTextLargeObject(type);
}

bool FieldValueParser::holdsBytes(TFieldType type)
{
    return IsByteString(type) || IsBinaryLargeObject(type);
}

bool FieldValueParser::holdsDecimal(TFieldType type)
{
    return IsDecimal(type);
}

std::optional<QVariant> FieldValueParser::parse(const QVariant &input, const TFieldDesc &field) const
{
    // Missing or null input clears the field; it is never refused.
    if (!input.isValid() || input.isNull())
        return QVariant();
    // A value already in the field's form needs no text round trip (and a
    // double keeps all its digits).
    const int id = input.typeId();
    switch (field.type) {
    case ftFloat:
        // Integers headed for a float field become doubles.
        if (id == QMetaType::Double || id == QMetaType::Int || id == QMetaType::LongLong)
            return QVariant(input.toDouble());
        break;
    case ftDate:
        if (id == QMetaType::QDate)
            return input;
        break;
    case ftTime:
        if (id == QMetaType::QTime)
            return input;
        break;
    case ftDateTime:
    case ftTimeStamp:
        if (id == QMetaType::QDateTime) {
            const QDateTime value = input.toDateTime();
            // The date and time of day are kept as they are and marked UTC, with no conversion
            // between time zones.
            return QVariant(QDateTime(value.date(), value.time(), Qt::UTC));
        }
        if (id == QMetaType::QDate)
            return QVariant(QDateTime(input.toDate(), QTime(0, 0), Qt::UTC));
        break;
    case ftBoolean:
        if (id == QMetaType::Bool)
            return input;
        break;
    default:
        if (holdsBytes(field.type) && id == QMetaType::QByteArray)
            return input;
        break;
    }
    // A double for a decimal field is written with exactly the field's scale in digits, then read
    // exactly. Example: 12.5 with scale 2 becomes "12.50".
    if (id == QMetaType::Double && holdsDecimal(field.type))
        return parseText(QString::number(input.toDouble(), 'f', field.scale), field);
    return parseText(input.toString(), field);
}

std::optional<QVariant> FieldValueParser::parseText(const QString &text, const TFieldDesc &field) const
{
    if (holdsText(field.type)) {
        // Only the bounded string types have a length the server enforces.
        const bool bounded = field.type == ftString || field.type == ftFixedChar || field.type == ftWideString;
        // Example: with size 10, an 11-character text is refused. Text large objects and types
        // without a size take any length.
        if (bounded && field.size > 0 && text.size() > field.size)
            return std::nullopt;
        return QVariant(text);
    }
    // Each character must fit in one Latin-1 byte. "é" (0xE9) passes, while any character above
    // 0xFF refuses the whole value.
    if (holdsBytes(field.type)) {
        // The grid shows bytes as Latin-1, so that is how they come back.
        for (const QChar c : text) {
            if (c.unicode() > 0xff)
                return std::nullopt;
        }
        QByteArray bytes = text.toLatin1();
        // Only ftBytes and ftVarBytes have their size checked.
        if ((field.type == ftBytes || field.type == ftVarBytes) && field.size > 0 && bytes.size() > field.size)
            return std::nullopt;
        return QVariant(bytes);
    }
    const QString trimmed = text.trimmed();
    // In number, date and boolean fields, a blank or whitespace-only entry clears the field. Text
    // fields keep spaces as typed, because they return above.
    if (trimmed.isEmpty())
        return QVariant();
    switch (field.type) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint:
        return parseInteger(trimmed, field.type);
    case ftFloat:
        return parseFloat(trimmed);
    case ftBCD:
    case ftFMTBcd:
    case ftCurrency:
        return parseDecimal(trimmed, field);
    case ftBoolean:
        return parseBoolean(trimmed);
    case ftDate:
        if (const std::optional<QDate> date = parseDate(trimmed))
            return QVariant(*date);
        return std::nullopt;
    case ftTime:
        if (const std::optional<QTime> time = parseTime(trimmed))
            return QVariant(*time);
        return std::nullopt;
    case ftDateTime:
    case ftTimeStamp:
        return parseDateTime(trimmed);
    default:
        // A type we know no form for goes to the server as the text typed.
        return QVariant(text);
    }
}

std::optional<QVariant> FieldValueParser::parseInteger(const QString &text, TFieldType type) const
{
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok);
    // A text that is not an integer, or that exceeds 64 bits, is refused.
    if (!ok)
        return std::nullopt;
    // The ranges are checked per type. Example: "70000" is refused for Smallint (max 32767) and
    // Word (max 65535), but accepted for Integer and AutoInc.
    switch (type) {
    case ftSmallint:
        if (value < std::numeric_limits<qint16>::min() || value > std::numeric_limits<qint16>::max())
            return std::nullopt;
        return QVariant(int(value));
    case ftWord:
        if (value < 0 || value > std::numeric_limits<quint16>::max())
            return std::nullopt;
        return QVariant(int(value));
    case ftLargeint:
        return QVariant(value);
    default:
        if (value < std::numeric_limits<qint32>::min() || value > std::numeric_limits<qint32>::max())
            return std::nullopt;
        return QVariant(int(value));
    }
}

std::optional<QString> FieldValueParser::cForm(const QString &text) const
{
    // The user's form first: in German "1,234" is one point two three four,
    // never one thousand two hundred thirty-four. The C form only where the
    // locale does not read the text ("1234.5", "0.125").
    return LocaleNumberToC(text, m_locale);
}

std::optional<QVariant> FieldValueParser::parseFloat(const QString &text) const
{
    QLocale c = QLocale::c();
    // The C locale with RejectGroupSeparator refuses thousands separators. When cForm gives no
    // result, the raw text is read in C form.
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double value = c.toDouble(cForm(text).value_or(text), &ok);
    // Overflow to infinity, and NaN, are refused.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return QVariant(value);
}

std::optional<QVariant> FieldValueParser::parseDecimal(const QString &text, const TFieldDesc &field) const
{
    // Exact: the digits are taken as typed, never through a double.
    static const QRegularExpression pattern(QStringLiteral("^([+-]?)(\\d*)(?:[.,](\\d*))?$"));
    const QRegularExpressionMatch match = pattern.match(cForm(text).value_or(text));
    if (!match.hasMatch())
        return std::nullopt;
    QString whole = match.captured(2);
    QString fraction = match.captured(3);
    // A lone sign or point such as "+" or "." is refused.
    if (whole.isEmpty() && fraction.isEmpty())
        return std::nullopt;
    // Leading zeros are dropped, but the last digit always stays.
    while (whole.size() > 1 && whole.front() == u'0')
        whole.remove(0, 1);
    if (whole.isEmpty())
        whole = QStringLiteral("0");
    // A negative scale counts as 0.
    const int scale = std::max(0, field.scale);
    // Trailing zeros beyond the scale lose nothing; other digits would be cut off.
    while (fraction.size() > scale && fraction.back() == u'0')
        fraction.chop(1);
    if (fraction.size() > scale)
        return std::nullopt;
    // A whole part of "0" skips the precision check, so "0.xx" still fits when precision equals
    // scale.
    if (field.precision > 0 && whole != QStringLiteral("0") && whole.size() > field.precision - scale)
        return std::nullopt;
    fraction = fraction.leftJustified(scale, u'0');
    // A zero value loses its minus sign: "-0.00" yields "0.00".
    const bool zero = whole == QStringLiteral("0") && !fraction.contains(QRegularExpression(QStringLiteral("[1-9]")));
    QString result = (match.captured(1) == QStringLiteral("-") && !zero) ? QStringLiteral("-") : QString();
    result += whole;
    // With scale 0 there is no point. The value is a string of digits, not a number.
    if (scale > 0)
        result += u'.' + fraction;
    return QVariant(result);
}

std::optional<QVariant> FieldValueParser::parseBoolean(const QString &text) const
{
    // The words are matched in any letter case, together with 1 and 0; anything else is refused.
    const QString lower = text.toLower();
    if (lower == QStringLiteral("true") || lower == QStringLiteral("wahr") || lower == QStringLiteral("ja")
        || lower == QStringLiteral("1"))
        return QVariant(true);
    if (lower == QStringLiteral("false") || lower == QStringLiteral("falsch") || lower == QStringLiteral("nein")
        || lower == QStringLiteral("0"))
        return QVariant(false);
    return std::nullopt;
}

std::optional<QDate> FieldValueParser::parseDate(const QString &text) const
{
    // The formats are tried in order and the first valid date wins. The ISO form is the last
    // fallback.
    const QString formats[] = {DbValue::dateFormat(m_locale), m_locale.dateFormat(QLocale::ShortFormat),
                               QStringLiteral("yyyy-MM-dd")};
    for (const QString &format : formats) {
        const QDate date = m_locale.toDate(text, format);
        if (date.isValid())
            return date;
    }
    return std::nullopt;
}

std::optional<QTime> FieldValueParser::parseTime(const QString &text) const
{
    // The same order holds for times: the locale's forms first, then ISO with milliseconds,
    // seconds, and minutes only.
    const QString formats[] = {DbValue::timeFormat(m_locale), m_locale.timeFormat(QLocale::ShortFormat),
                               QStringLiteral("HH:mm:ss.zzz"), QStringLiteral("HH:mm:ss"), QStringLiteral("HH:mm")};
    for (const QString &format : formats) {
        const QTime time = m_locale.toTime(text, format);
        if (time.isValid())
            return time;
    }
    return std::nullopt;
}

std::optional<QVariant> FieldValueParser::parseDateTime(const QString &text) const
{
    // "date time" as shown, a date alone for midnight, or the ISO form with a T.
    QString normalized = text;
    const qsizetype isoSeparator = normalized.indexOf(u'T');
    // The T is replaced only right after a ten-character date, as in the ISO form; a T anywhere
    // else stays and the date will not parse.
    if (isoSeparator == 10)
        normalized[isoSeparator] = u' ';
    // The text is split at the first blank: the date comes before it, and the trimmed rest is the
    // time.
    const qsizetype blank = normalized.indexOf(u' ');
    const QString datePart = blank < 0 ? normalized : normalized.left(blank);
    const QString timePart = blank < 0 ? QString() : normalized.mid(blank + 1).trimmed();
    const std::optional<QDate> date = parseDate(datePart);
    if (!date)
        return std::nullopt;
    // Without a time part the value is midnight; a time that does not parse refuses the whole
    // entry.
    QTime time(0, 0);
    if (!timePart.isEmpty()) {
        const std::optional<QTime> parsed = parseTime(timePart);
        if (!parsed)
            return std::nullopt;
        time = *parsed;
    }
    // The result is marked UTC, the same way parse carries over date-times it passes through.
    return QVariant(QDateTime(*date, time, Qt::UTC));
}
