#pragma once

#include "db/DbError.h"

#include <mutex>
#include <sql.h>
#include <vector>

class OdbcApi;
class OdbcStatementHandle;
class StreamingResult;

// One open ODBC connection: the environment and connection handles, the one
// result that may be streaming on it, the statement handles that must be
// freed with it, and whether a transaction is open. Cursors and statements
// share the session, so that it outlives the connection object; after
// close() every use raises a German DbError.
class OdbcSession
{
public:
    // Marks the statement handle whose call waits for the server, for the
    // time of that call, so that cancelRunning() from another thread reaches
    // it. The mark is taken away before the handle can be freed.
    class RunningCall
    {
    public:
        RunningCall(OdbcSession &session, SQLHSTMT statement) noexcept;
        ~RunningCall();
        RunningCall(const RunningCall &) = delete;
        RunningCall &operator=(const RunningCall &) = delete;

    private:
        OdbcSession &m_session;
    };

    // Takes over both handles; the connection handle is connected.
    OdbcSession(const OdbcApi &api, SQLHENV environment, SQLHDBC connection);
    ~OdbcSession();
    OdbcSession(const OdbcSession &) = delete;
    OdbcSession &operator=(const OdbcSession &) = delete;

    const OdbcApi &api() const { return m_api; }
    bool isOpen() const { return m_connection != SQL_NULL_HDBC; }

    // The handle for a new command: throws when closed, and lets a
    // streaming result read its remaining rows into memory first.
    SQLHDBC beginCommand();
    // The handle while a result of ours is read; throws when closed.
    SQLHDBC handle() const;

    void setStreamingResult(StreamingResult *result);
    void streamingResultEnded(const StreamingResult *result);

    void addStatement(OdbcStatementHandle *statement);
    void removeStatement(const OdbcStatementHandle *statement);

    bool inTransaction() const { return m_inTransaction; }
    void setInTransaction(bool open) { m_inTransaction = open; }

    // SQLCancel on the statement handle whose call is running now (from
    // another thread); the call then fails with the driver's error and the
    // connection stays usable. Does nothing while no call runs.
    void cancelRunning() noexcept;

    // The error the connection handle reports for a failed call.
    DbError connectionError(SQLRETURN rc) const;
    static DbError closedError();

    // Cuts a streaming result short, frees the statements, rolls back an
    // open transaction, disconnects and frees the handles.
    void close() noexcept;

private:
    const OdbcApi &m_api;
    SQLHENV m_environment;
    SQLHDBC m_connection;
    StreamingResult *m_streaming = nullptr;
    std::vector<OdbcStatementHandle *> m_statements;
    bool m_inTransaction = false;
    std::mutex m_runningMutex; // held while the mark changes and while SQLCancel runs
    SQLHSTMT m_running = SQL_NULL_HSTMT;
};
