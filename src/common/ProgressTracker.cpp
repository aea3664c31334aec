/*
 * Counts progress steps and decides when the remaining-time text is recomputed, keeping the
 * position within 0..max.
 */
#include "common/ProgressTracker.h"

#include "common/RemainingTime.h"

#include <algorithm>

// A negative max becomes 0, and the position is clamped into the range, so max 100 with position
// 150 starts at 100.
ProgressTracker::ProgressTracker(int max, int position, quint32 startTicks)
    : m_max(std::max(max, 0)), m_position(std::clamp(position, 0, m_max)), m_startTicks(startTicks)
{
}

int ProgressTracker::elapsedSeconds(quint32 startTicks, quint32 nowTicks)
{
    // Unsigned subtraction is modulo 2^32; at most 4294967 seconds fit an int.
    return static_cast<int>(static_cast<quint32>(nowTicks - startTicks) / 1000u);
}

std::optional<QString> ProgressTracker::step(int delta, quint32 nowTicks)
{
    const qint64 moved = static_cast<qint64>(m_position) + delta;
    m_position = static_cast<int>(std::clamp<qint64>(moved, 0, m_max));
    m_stepsSinceRefresh += delta;

    const int elapsed = elapsedSeconds(m_startTicks, nowTicks);
    // With max 120 the text refreshes every 2 steps; below max 50 the quotient is 0, so every step
    // refreshes.
    if (m_stepsSinceRefresh < m_max / 50)
        return std::nullopt;
    m_stepsSinceRefresh = 0;
    return RemainingTimeText(elapsed, m_position, m_max);
}
