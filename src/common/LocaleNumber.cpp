#include "common/LocaleNumber.h"

#include <QRegularExpression>

std::optional<QString> LocaleNumberToC(const QString &text, const QLocale &locale)
{
    const QString decimal = locale.decimalPoint();
    const QString group = locale.groupSeparator();
    const QString negative = locale.negativeSign();
    const QString sign = QStringLiteral("([+-]|") + QRegularExpression::escape(negative) + QStringLiteral(")?");
    // A group never starts with 0: "0.125" is no grouped number.
    const QString grouped = group.isEmpty() || group == decimal
        ? QString()
        : QStringLiteral("[1-9]\\d{0,2}(?:") + QRegularExpression::escape(group) + QStringLiteral("\\d{3})+|");
    const QRegularExpression pattern(QStringLiteral("^") + sign + QStringLiteral("(") + grouped
                                     + QStringLiteral("\\d*)(?:") + QRegularExpression::escape(decimal)
                                     + QStringLiteral("(\\d*))?([eE][+-]?\\d+)?$"));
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
