#pragma once

#include <QLocale>
#include <QString>
#include <optional>

// Reads a number written in `locale`'s form into its C form ("-1234.5"),
// digit for digit, never through a double: the locale's decimal separator,
// its thousands separator only where it makes correct groups of three
// ("1.234" and "1.234,5" in German, never "0.125" or "12.34"), an optional
// sign and exponent. Nothing when the text is no number of that form.
std::optional<QString> LocaleNumberToC(const QString &text, const QLocale &locale);
