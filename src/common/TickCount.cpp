#include "common/TickCount.h"

#include <chrono>

quint32 TickCount()
{
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    // Keeping the low 32 bits is the wrap-around.
    return static_cast<quint32>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}
