#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// The counting behind the progress window: the bar's position within
// 0..max, the steps since the time text was last refreshed, and the refresh
// points. The time text is refreshed once at least max/50 steps (integer
// division) have gathered, so about fifty times per run for large maxima
// and at every step below a maximum of 50.
class ProgressTracker
{
public:
    ProgressTracker(int max, int position, quint32 startTicks);

    // Moves the bar by `delta` (never past 0 or the maximum) and counts the
    // step. At a refresh point it returns the new remaining-time text and
    // starts counting anew; between refresh points it returns nothing.
    std::optional<QString> step(int delta, quint32 nowTicks);

    int max() const { return m_max; }
    int position() const { return m_position; }

    // Whole seconds between two tick readings, also across the wrap.
    static int elapsedSeconds(quint32 startTicks, quint32 nowTicks);

private:
    int m_max;
    int m_position;
    qint64 m_stepsSinceRefresh = 0;   // 64 bits: callers' deltas add up without overflow
    quint32 m_startTicks;
};
