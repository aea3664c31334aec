#pragma once

#include <QString>

#include <functional>

class SqlConnection;

// Runs a call that may wait long for the server or the disk (opening a query,
// executing a statement, fetching every row, a loop over generators or
// files). A window runs it on a worker thread and keeps answering, with a way
// to stop it; a test or a tool runs it directly.
class BlockingWork
{
public:
    virtual ~BlockingWork() = default;

    // Runs `work`, which uses `connection` and nothing the caller's thread
    // touches meanwhile, to its end and rethrows what it threw; work the user
    // stopped throws ExecutionCancelled.
    virtual void run(SqlConnection &connection, const std::function<void()> &work) = 0;
    // The same for work that waits on no server (files): a stop reaches it
    // only through its own checks of cancelled(), and its error is rethrown
    // as it is.
    virtual void runWithoutConnection(const std::function<void()> &work) { work(); }

    // Whether the user stopped the last run (also when the work caught the
    // server's error itself). The work's own thread may ask too: loops over
    // items ask before each item and end there.
    virtual bool cancelled() const { return false; }
    // Where the work stands ("Generator 3 von 10: GEN_KUNDE"), told from the
    // work's own thread; a window shows it.
    virtual void showProgress(const QString &text) { (void)text; }
    // How much work there is in all, in records or in tables, and how much
    // more is done; a window shows a bar and the remaining time. Advancing is
    // cheap enough to be told once per record, from the work's own thread.
    virtual void setProgressRange(qint64 total) { (void)total; }
    virtual void advanceProgress(qint64 done) { (void)done; }

    // Runs the work on the caller's thread.
    static BlockingWork &direct();
};
