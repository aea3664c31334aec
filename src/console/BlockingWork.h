#pragma once

#include <functional>

class SqlConnection;

// Runs a call that may wait long for the server (opening a query, executing a
// statement, fetching every row). A window runs it on a worker thread and
// keeps answering, with a way to stop it; a test or a tool runs it directly.
class BlockingWork
{
public:
    virtual ~BlockingWork() = default;

    // Runs `work`, which uses `connection` and nothing the caller's thread
    // touches meanwhile, to its end and rethrows what it threw; work the user
    // stopped throws ExecutionCancelled.
    virtual void run(SqlConnection &connection, const std::function<void()> &work) = 0;
    // Whether the user stopped the last run (also when the work caught the
    // server's error itself).
    virtual bool cancelled() const { return false; }

    // Runs the work on the caller's thread.
    static BlockingWork &direct();
};
