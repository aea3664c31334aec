/*
 * Swaps a caption's first accelerator marker for the other one by replacing a single character.
 */
#include "app/AcceleratorExchange.h"

QString CaptionForTab(const QString &caption, bool tabIsActive)
{
    const QChar from = tabIsActive ? QLatin1Char('#') : QLatin1Char('&');
    const QChar to = tabIsActive ? QLatin1Char('&') : QLatin1Char('#');
    QString result = caption;
    const qsizetype at = result.indexOf(from);
    // Without a marker, the caption comes back unchanged.
    if (at >= 0)
        result[at] = to;
    return result;
}
