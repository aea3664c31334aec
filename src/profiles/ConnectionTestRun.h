#pragma once

#include "db/ConnectionParams.h"

#include <QString>
#include <atomic>
#include <thread>

class SqlConnection;

// The profile editor's connection test: opens the connection and closes it
// again at once. Errors of the open reach the caller.
void OpenTestConnection(SqlConnection &connection);

// One connection test on a worker thread, so that the window keeps
// answering while a server is slow to reply. The worker has a connection of
// its own with the given settings; the connect timeout ends it in time.
// A test the user gave up on runs to its end unseen; the destructor waits
// for it (at most the connect timeout).
class ConnectionTestRun
{
public:
    explicit ConnectionTestRun(TConnectionSettings settings);
    ~ConnectionTestRun();
    ConnectionTestRun(const ConnectionTestRun &) = delete;
    ConnectionTestRun &operator=(const ConnectionTestRun &) = delete;

    void start();
    // Safe to ask from any thread.
    bool isFinished() const { return m_finished.load(std::memory_order_acquire); }
    // After isFinished(): whether the connection opened, and else why not.
    bool succeeded() const { return m_succeeded; }
    QString errorText() const { return m_errorText; }

private:
    void run();

    TConnectionSettings m_settings;
    QString m_errorText;
    bool m_succeeded = false;
    std::atomic<bool> m_finished{false};
    std::thread m_thread;
};
