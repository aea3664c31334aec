#include "batch/BatchInterrupt.h"

#include "db/DriverCancel.h"
#include "db/SqlConnection.h"

#include <ctime>
#include <pthread.h>

namespace {

sigset_t stopSignals()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}

// How often the watcher looks whether the command has ended, and how often
// it stops statements again once a signal came (a script or an export runs
// one statement after the other).
constexpr long PollNanoseconds = 100'000'000;
constexpr int PollsBetweenStops = 3;

} // namespace

BatchInterrupt::BatchInterrupt()
{
    const sigset_t set = stopSignals();
    pthread_sigmask(SIG_BLOCK, &set, &m_previousMask);
    m_watcher = std::thread([this] { watchSignals(); });
}

BatchInterrupt::~BatchInterrupt()
{
    m_stop = true;
    m_watcher.join();
    // A second Ctrl+C still pending must not end the process by the signal
    // once the mask is restored: the command's exit status tells already.
    const sigset_t set = stopSignals();
    const timespec now{0, 0};
    while (sigtimedwait(&set, nullptr, &now) > 0) {
    }
    pthread_sigmask(SIG_SETMASK, &m_previousMask, nullptr);
}

void BatchInterrupt::watch(SqlConnection *connection)
{
    std::lock_guard lock(m_connectionMutex);
    m_connection = connection;
}

bool BatchInterrupt::stopNoticed() const
{
    if (!interrupted())
        return false;
    if (m_cancelling.exchange(false)) {
        // Waits for a stop the watcher is sending right now.
        std::lock_guard lock(m_connectionMutex);
    }
    return true;
}

void BatchInterrupt::watchSignals()
{
    const sigset_t set = stopSignals();
    const timespec poll{0, PollNanoseconds};
    int polls = 0;
    while (!m_stop) {
        if (m_signal == 0) {
            const int received = sigtimedwait(&set, nullptr, &poll);
            if (received <= 0)
                continue;
            m_signal = received;
        } else {
            nanosleep(&poll, nullptr);
            if (++polls % PollsBetweenStops != 0)
                continue;
        }
        std::lock_guard lock(m_connectionMutex);
        if (m_connection && m_cancelling)
            CancelRunningStatement(*m_connection);
    }
}
