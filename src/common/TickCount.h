#pragma once

#include <QtGlobal>

// A steady millisecond counter read as unsigned 32 bits. It wraps after
// about 49.7 days; the time between two readings is their unsigned 32-bit
// difference, which stays right across the wrap.
quint32 TickCount();
