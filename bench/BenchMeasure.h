#pragma once

// What the benchmarks measure besides the wall clock: CPU time, memory and
// page faults of this process or thread (Linux).
#include <sys/resource.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>

namespace BenchMeasure {

// A "kB" line of /proc/self/status ("VmRSS:", "VmHWM:"), -1 when missing.
inline long statusKb(const char *key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::size_t keyLength = std::strlen(key);
    while (std::getline(status, line)) {
        if (line.compare(0, keyLength, key) == 0)
            return std::strtol(line.c_str() + keyLength + 1, nullptr, 10);
    }
    return -1;
}

inline long rssKb()
{
    return statusKb("VmRSS:");
}

inline double cpuMs(clockid_t clock)
{
    timespec now {};
    clock_gettime(clock, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// CPU time of this thread: on a busy machine the wall clock also counts the
// time the work waited for a core.
inline double threadCpuMs()
{
    return cpuMs(CLOCK_THREAD_CPUTIME_ID);
}

inline double processCpuMs()
{
    return cpuMs(CLOCK_PROCESS_CPUTIME_ID);
}

// Minor page faults of this thread so far (a huge page counts as one).
inline long minorFaults()
{
    rusage usage {};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

} // namespace BenchMeasure
