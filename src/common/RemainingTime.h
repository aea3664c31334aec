#pragma once

#include <QString>

// The progress window's remaining-time text, e.g. "Verbleibende Zeit: 23 Sekunden".
QString RemainingTimeText(int elapsedSeconds, int position, int max);
