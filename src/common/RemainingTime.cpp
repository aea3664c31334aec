#include "common/RemainingTime.h"

#include <QCoreApplication>
#include <cmath>
#include <cstdint>

QString RemainingTimeText(int elapsedSeconds, int position, int max)
{
    const QString prefix = QStringLiteral("Verbleibende Zeit: ");

    // Nothing counted yet, or less than a second gone: no estimate. The two
    // factors are tested one by one, since their 32-bit product can wrap to
    // zero (65536 seconds at position 65536) and would hide a real estimate.
    if (elapsedSeconds == 0 || position == 0)
        return prefix + u'?';

    // The rest scales the time spent so far by the share still to do; the
    // quotient is deliberately not rounded.
    const double elapsed = elapsedSeconds;
    const double remaining = static_cast<double>(max) / position * elapsed - elapsed;
    if (remaining < 0)
        return prefix + u'?';

    // At most 2^31 * 2^31 seconds, so the whole seconds fit in 64 bits.
    const auto seconds = static_cast<std::int64_t>(std::trunc(remaining));
    if (seconds <= 60)
        return prefix + QString::number(seconds) + QCoreApplication::translate("RemainingTime", " Sekunden");
    return prefix + QString::number(seconds / 60) + QCoreApplication::translate("RemainingTime", " Minuten und ")
        + QString::number(seconds % 60) + QCoreApplication::translate("RemainingTime", " Sekunden");
}
