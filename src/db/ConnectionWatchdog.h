#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

class SqlConnection;

// Keeps a command from waiting for ever on a server that died or froze after
// the connection was opened: every `seconds` (the connect timeout) it asks
// whether the server still takes a login within that time, and when it does
// not, it cuts the connection, so that the call waiting for the server fails
// with a lost-connection error. A statement that merely runs long is left
// alone: its server answers the login. Backends that cannot tell (the
// embedded Firebird engine, which runs in the process) are never cut.
class ConnectionWatchdog
{
public:
    // The connection must stay open until the watchdog is destroyed.
    ConnectionWatchdog(SqlConnection &connection, int seconds);
    ~ConnectionWatchdog();
    ConnectionWatchdog(const ConnectionWatchdog &) = delete;
    ConnectionWatchdog &operator=(const ConnectionWatchdog &) = delete;

    // Whether it cut the connection.
    bool cut() const { return m_cut; }

private:
    void watch();

    SqlConnection &m_connection;
    std::chrono::seconds m_interval;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::atomic<bool> m_cut = false;
    std::thread m_thread;
};
