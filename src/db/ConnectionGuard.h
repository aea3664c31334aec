#pragma once

#include "db/ConnectionWatchdog.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

class SqlConnection;

// Watches the connection while one piece of long work runs on it and a
// window waits for that work. A server that stops answering has the
// connection cut by the watchdog (within twice the connect timeout); a stop
// the user asks for is sent to the server from a thread of its own (the
// stop's second login may itself wait for a server that no longer answers,
// and the window must not), and when the work has not ended `grace` after
// the stop and the server does not take a login within AnswerWait either,
// the connection is cut (a server that is merely busy, rolling back a large
// delete say, keeps it). Either way the call that waits for the
// server fails with a lost-connection error and the work ends.
class ConnectionGuard
{
public:
    static constexpr std::chrono::milliseconds DefaultGrace{1500};
    // How long the server may take to answer a login once the grace is over.
    static constexpr std::chrono::seconds AnswerWait{2};

    // The connection must stay open until the guard is destroyed.
    explicit ConnectionGuard(SqlConnection &connection, std::chrono::milliseconds grace = DefaultGrace);
    ~ConnectionGuard();
    ConnectionGuard(const ConnectionGuard &) = delete;
    ConnectionGuard &operator=(const ConnectionGuard &) = delete;

    // Asks the server to stop the running statement; returns at once. Only
    // the first request counts; after workEnded() none does.
    void requestStop();
    // The work has ended: nothing is stopped or cut any more. Waits for the
    // guard's threads (a watchdog login under way ends within the connect
    // timeout), so call it where waiting does not block a window.
    void workEnded();
    // Whether the connection was cut, by a stop that did not get through or
    // by the watchdog.
    bool cut() const;

    // "Die Verbindung zur Datenbank ist abgebrochen." with why.
    static QString cutText();

private:
    void stop();

    SqlConnection &m_connection;
    const std::chrono::milliseconds m_grace;
    std::unique_ptr<ConnectionWatchdog> m_watchdog;
    mutable std::mutex m_mutex;
    std::condition_variable m_ended;
    bool m_workEnded = false;
    bool m_stopRequested = false;
    bool m_cutByStop = false;
    bool m_cutByWatchdog = false;
    std::thread m_stopper;
};
