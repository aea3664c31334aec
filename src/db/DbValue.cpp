#include "db/DbValue.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <charconv>
#include <cmath>
#include <vector>

namespace {

// Shortest text that reads back as the same double; plain digits in the
// usual range, the exponent form only for very large or very small numbers.
QString floatText(double value)
{
    if (value == 0.0)
        return QStringLiteral("0");
    const double magnitude = std::fabs(value);
    if (magnitude >= 1e-5 && magnitude < 1e15)
        return QString::number(value, 'f', QLocale::FloatingPointShortest);
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// A number's C text with the locale's decimal separator; no thousands
// separators, so that the text reads back in the same locale exactly.
QString withDecimalSeparator(QString cText, const QLocale &locale)
{
    const QString separator = locale.decimalPoint();
    if (separator != QLatin1String("."))
        cText.replace(u'.', separator);
    return cText;
}

bool isDecimalType(TFieldType type)
{
    return type == ftBCD || type == ftFMTBcd || type == ftCurrency;
}

// Calls `visit(index, runLength)` for each run of `letter` outside quoted
// literal text of a date or time format.
template<typename Visit>
void forEachRun(const QString &format, QChar letter, Visit visit)
{
    bool quoted = false;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format.at(i);
        if (c == u'\'') {
            quoted = !quoted;
            ++i;
            continue;
        }
        if (quoted || c != letter) {
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < format.size() && format.at(end) == letter)
            ++end;
        visit(i, end - i);
        i = end;
    }
}

bool hasUnquoted(const QString &format, QChar letter)
{
    bool found = false;
    forEachRun(format, letter, [&](qsizetype, qsizetype) { found = true; });
    return found;
}

QString dateText(const QDate &date, const QLocale &locale)
{
    return locale.toString(date, DbValue::dateFormat(locale));
}

QString timeText(const QTime &time, const QLocale &locale)
{
    return locale.toString(time, DbValue::timeFormat(locale));
}

QString dateTimeText(const QDateTime &value, TFieldType type, const QLocale &locale)
{
    if (type == ftDate)
        return dateText(value.date(), locale);
    if (type == ftTime)
        return timeText(value.time(), locale);
    if (value.time() == QTime(0, 0))
        return dateText(value.date(), locale);
    return dateText(value.date(), locale) + u' ' + timeText(value.time(), locale);
}

} // namespace

namespace DbValue {

QLocale textLocale()
{
    // The default locale is the system's unless the program set another one.
    const QLocale user;
    if (user.language() == QLocale::C)
        return QLocale(QLocale::German, QLocale::Germany);
    return user;
}

QString dateFormat(const QLocale &locale)
{
    // A two-digit year would lose the century on the way back from a file.
    QString format = locale.dateFormat(QLocale::ShortFormat);
    std::vector<qsizetype> twoDigitYears;
    forEachRun(format, u'y', [&](qsizetype index, qsizetype length) {
        if (length == 2)
            twoDigitYears.push_back(index);
    });
    for (auto it = twoDigitYears.rbegin(); it != twoDigitYears.rend(); ++it)
        format.insert(*it, QStringLiteral("yy"));
    return format;
}

QString timeFormat(const QLocale &locale)
{
    QString format = locale.timeFormat(QLocale::ShortFormat);
    if (hasUnquoted(format, u's'))
        return format;
    qsizetype minutesEnd = -1;
    QChar separator = u':';
    forEachRun(format, u'm', [&](qsizetype index, qsizetype length) {
        if (minutesEnd >= 0)
            return;
        minutesEnd = index + length;
        if (index > 0 && !format.at(index - 1).isLetter() && format.at(index - 1) != u'\'')
            separator = format.at(index - 1);
    });
    if (minutesEnd < 0)
        return QStringLiteral("HH:mm:ss");
    format.insert(minutesEnd, QString(separator) + QStringLiteral("ss"));
    return format;
}

QString toText(const QVariant &v, TFieldType type)
{
    return toText(v, type, textLocale());
}

QString toText(const QVariant &v, TFieldType type, const QLocale &locale)
{
    if (!v.isValid())
        return QString();
    switch (v.typeId()) {
    case QMetaType::QString:
        // Exact decimals travel as their C text.
        return isDecimalType(type) ? withDecimalSeparator(v.toString(), locale) : v.toString();
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::SChar:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return QString::number(v.toLongLong());
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return QString::number(v.toULongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return withDecimalSeparator(floatText(v.toDouble()), locale);
    case QMetaType::QDate:
        return dateText(v.toDate(), locale);
    case QMetaType::QTime:
        return timeText(v.toTime(), locale);
    case QMetaType::QDateTime:
        return dateTimeText(v.toDateTime(), type, locale);
    case QMetaType::QByteArray:
        return QString::fromLatin1(v.toByteArray());
    default:
        return v.toString();
    }
}

double floatToDouble(float value)
{
    char buffer[32];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
    double result = double(value);
    if (written.ec == std::errc())
        (void)std::from_chars(buffer, written.ptr, result);
    return result;
}

} // namespace DbValue
