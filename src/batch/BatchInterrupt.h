#pragma once

#include <atomic>
#include <csignal>
#include <mutex>
#include <thread>
#include <vector>

class SqlConnection;

// Ctrl+C (SIGINT) and SIGTERM during a data command: the signals are taken
// by a watcher thread instead of ending the process on the spot, the
// statement running on the watched connection is stopped on the server
// (and any statement started after it, until the command ends), and the
// command then ends with 128 + the signal's number, after its files were
// cleaned up like after any other failure. A command still running 1.5 s
// after the signal (its server no longer answers, so the stop cannot get
// through) has its connection cut: the call waiting for the server fails
// and the command ends with what it did so far.
class BatchInterrupt
{
public:
    // Blocks both signals for the calling thread and the threads it starts
    // afterwards (the client libraries' own ones too), and starts watching.
    BatchInterrupt();
    ~BatchInterrupt();
    BatchInterrupt(const BatchInterrupt &) = delete;
    BatchInterrupt &operator=(const BatchInterrupt &) = delete;

    // The connection whose statements a signal stops; nullptr for none. Set
    // to nullptr before the connection is closed: the watcher's stop and the
    // close never overlap.
    void watch(SqlConnection *connection);
    // For a command that works on several databases at once: adds or
    // removes one connection of those a signal stops. Remove it before it
    // is closed.
    void watchToo(SqlConnection *connection);
    void unwatch(SqlConnection *connection);
    // The signal that arrived, 0 while none did.
    int signalNumber() const { return m_signal; }
    bool interrupted() const { return m_signal != 0; }
    // interrupted() for a command that winds down by itself once it has seen
    // the stop (the transfers, between their records): from the first true
    // on, statements are no longer stopped, so that the commit of the
    // records before the stop, and a group run again without the record the
    // stop cut off, are not cancelled in their turn.
    bool stopNoticed() const;
    // 130 for SIGINT, 143 for SIGTERM.
    int exitStatus() const { return 128 + m_signal; }

private:
    void watchSignals();

    sigset_t m_previousMask;
    mutable std::mutex m_connectionMutex;
    std::vector<SqlConnection *> m_connections;
    std::atomic<int> m_signal = 0;
    std::atomic<bool> m_stop = false;
    mutable std::atomic<bool> m_cancelling = true;
    std::thread m_watcher;
};
