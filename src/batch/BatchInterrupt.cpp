#include "batch/BatchInterrupt.h"

#include "db/DriverCancel.h"
#include "db/SqlConnection.h"

#include <algorithm>
#include <chrono>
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
// How long after the signal the command may take to end before its
// connection is cut; it then ends within a few tenths of a second more.
constexpr auto GraceAfterSignal = std::chrono::milliseconds(1500);
// A stop's second login waits up to a second for a server that no longer
// answers; none is started that could still wait when the cut is due.
constexpr auto StopLoginWait = std::chrono::milliseconds(1000);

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
    // Wakes the watcher from its wait at once: every command would otherwise
    // end up to one poll interval late (a tenth of a second per call).
    pthread_kill(m_watcher.native_handle(), SIGINT);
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
    m_connections.clear();
    if (connection)
        m_connections.push_back(connection);
}

void BatchInterrupt::watchToo(SqlConnection *connection)
{
    std::lock_guard lock(m_connectionMutex);
    m_connections.push_back(connection);
}

void BatchInterrupt::unwatch(SqlConnection *connection)
{
    std::lock_guard lock(m_connectionMutex);
    std::erase(m_connections, connection);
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
    std::chrono::steady_clock::time_point signalled;
    bool cutDue = false;
    // The connections cut at the end of the grace time; they get no more stops.
    std::vector<SqlConnection *> cut;
    while (!m_stop) {
        if (m_signal == 0) {
            const int received = sigtimedwait(&set, nullptr, &poll);
            if (received <= 0 || m_stop)
                continue;
            m_signal = received;
            signalled = std::chrono::steady_clock::now();
        } else {
            nanosleep(&poll, nullptr);
            if (!cutDue && std::chrono::steady_clock::now() - signalled >= GraceAfterSignal) {
                cutDue = true;
                std::lock_guard lock(m_connectionMutex);
                // A backend that cannot cut its connection (the embedded
                // engine, which never freezes apart from the process) goes
                // on getting its statements stopped.
                for (SqlConnection *connection : m_connections) {
                    if (AbortConnection(*connection))
                        cut.push_back(connection);
                }
                continue;
            }
            if (++polls % PollsBetweenStops != 0)
                continue;
        }
        const bool cutSoon = !cutDue && polls > 0
            && std::chrono::steady_clock::now() - signalled > GraceAfterSignal - StopLoginWait;
        if (cutSoon)
            continue;
        std::lock_guard lock(m_connectionMutex);
        if (!m_cancelling)
            continue;
        for (SqlConnection *connection : m_connections) {
            if (std::find(cut.begin(), cut.end(), connection) == cut.end())
                CancelRunningStatement(*connection);
        }
    }
}
