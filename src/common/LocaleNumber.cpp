#include "common/LocaleNumber.h"

#include <QRegularExpression>

namespace {

// The pattern of numbers in a locale's form, built from its decimal point,
// group separator and minus sign.
QRegularExpression numberPattern(const QString &decimal, const QString &group, const QString &negative)
{
    const QString sign = QStringLiteral("([+-]|") + QRegularExpression::escape(negative) + QStringLiteral(")?");
    // A group never starts with 0: "0.125" is no grouped number.
    const QString grouped = group.isEmpty() || group == decimal
        ? QString()
        : QStringLiteral("[1-9]\\d{0,2}(?:") + QRegularExpression::escape(group) + QStringLiteral("\\d{3})+|");
    QRegularExpression pattern(QStringLiteral("^") + sign + QStringLiteral("(") + grouped
                               + QStringLiteral("\\d*)(?:") + QRegularExpression::escape(decimal)
                               + QStringLiteral("(\\d*))?([eE][+-]?\\d+)?$"));
    pattern.optimize();
    return pattern;
}

// An import reads every number field through here: compiling the pattern
// cost several times the insert itself, so each thread keeps the one of the
// separators it saw last.
const QRegularExpression &cachedNumberPattern(const QString &decimal, const QString &group, const QString &negative)
{
    struct Cached {
        bool built = false;
        QString decimal;
        QString group;
        QString negative;
        QRegularExpression pattern;
    };
    thread_local Cached cached;
    if (!cached.built || cached.decimal != decimal || cached.group != group || cached.negative != negative) {
        cached.pattern = numberPattern(decimal, group, negative);
        cached.decimal = decimal;
        cached.group = group;
        cached.negative = negative;
        cached.built = true;
    }
    return cached.pattern;
}

} // namespace

std::optional<QString> LocaleNumberToC(const QString &text, const QLocale &locale)
{
    const QString decimal = locale.decimalPoint();
    const QString group = locale.groupSeparator();
    const QRegularExpression &pattern = cachedNumberPattern(decimal, group, locale.negativeSign());
    const QRegularExpressionMatch match = pattern.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    QString whole = match.captured(2);
    const QString fraction = match.captured(3);
    if (whole.isEmpty() && fraction.isEmpty())
        return std::nullopt;
    if (!group.isEmpty())
        whole.remove(group);
    const QString signText = match.captured(1);
    // A plus sign stays; the locale's minus sign becomes "-".
    QString cForm = signText.isEmpty() || signText == QLatin1String("+") ? signText : QStringLiteral("-");
    cForm += whole.isEmpty() ? QStringLiteral("0") : whole;
    if (!fraction.isEmpty())
        cForm += u'.' + fraction;
    cForm += match.captured(4);
    return cForm;
}
