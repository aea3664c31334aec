/*
 * Owns one connection's environment and connection handles, and tracks what hangs on them: the one
 * streaming result, the registered statement handles and whether a transaction is open.
 * beginCommand() and handle() throw once close() has nulled the connection handle. beginCommand()
 * also detaches a streaming result before the connection serves another command. RunningCall and
 * cancelRunning() share a mutex, so a cancel only reaches a handle whose call has not yet ended.
 * close() tears down in order: streaming result, statements, rollback, disconnect, then the
 * handles themselves.
 */
#include "db/odbc/OdbcSession.h"

#include "db/StreamingResult.h"
#include "db/odbc/OdbcApi.h"
#include "db/odbc/OdbcDiagnostics.h"
#include "db/odbc/OdbcStatementHandle.h"

#include <QCoreApplication>
#include <algorithm>

OdbcSession::OdbcSession(const OdbcApi &api, SQLHENV environment, SQLHDBC connection)
    : m_api(api), m_environment(environment), m_connection(connection)
{
}

OdbcSession::~OdbcSession()
{
    close();
}

SQLHDBC OdbcSession::beginCommand()
{
    if (!isOpen())
        throw closedError();
    // The pointer is cleared first, so a later streamingResultEnded() from that result leaves the
    // session unchanged.
    if (StreamingResult *streaming = m_streaming) {
        m_streaming = nullptr;
        streaming->detachFromConnection();
    }
    return m_connection;
}

SQLHDBC OdbcSession::handle() const
{
    if (!isOpen())
        throw closedError();
    return m_connection;
}

void OdbcSession::setStreamingResult(StreamingResult *result)
{
    m_streaming = result;
}

// Only the currently registered result clears the pointer; any other result changes nothing.
void OdbcSession::streamingResultEnded(const StreamingResult *result)
{
    if (m_streaming == result)
        m_streaming = nullptr;
}

void OdbcSession::addStatement(OdbcStatementHandle *statement)
{
    m_statements.push_back(statement);
}

void OdbcSession::removeStatement(const OdbcStatementHandle *statement)
{
    // Removes every occurrence of the pointer; an unlisted pointer changes nothing.
    std::erase(m_statements, statement);
}

OdbcSession::RunningCall::RunningCall(OdbcSession &session, SQLHSTMT statement) noexcept : m_session(session)
{
    const std::lock_guard lock(m_session.m_runningMutex);
    m_session.m_running = statement;
}

OdbcSession::RunningCall::~RunningCall()
{
    // Waits for a cancel that is calling into the driver with this handle.
    const std::lock_guard lock(m_session.m_runningMutex);
    m_session.m_running = SQL_NULL_HSTMT;
}

void OdbcSession::cancelRunning() noexcept
{
    const std::lock_guard lock(m_runningMutex);
    if (m_running != SQL_NULL_HSTMT)
        m_api.cancel(m_running);
}

DbError OdbcSession::connectionError(SQLRETURN rc) const
{
    return OdbcDiagnostics::error(m_api, SQL_HANDLE_DBC, m_connection, rc);
}

DbError OdbcSession::closedError()
{
    return DbError(QCoreApplication::translate("OdbcSession", "Die Verbindung zur Datenbank ist geschlossen."));
}

void OdbcSession::close() noexcept
{
    // A second call, such as the destructor's after an explicit close(), returns here.
    if (!isOpen())
        return;
    if (StreamingResult *streaming = m_streaming) {
        m_streaming = nullptr;
        streaming->abandon();
    }
    // Each handle unregisters itself only when destroyed; released here, it stays listed.
    const std::vector<OdbcStatementHandle *> statements = m_statements;
    for (OdbcStatementHandle *statement : statements)
        statement->release();
    // Emptied so that the destructors of those handles later find nothing to remove.
    m_statements.clear();

    // A connection with an open transaction cannot be disconnected; its
    // changes are undone, as when the server loses the connection.
    if (m_inTransaction)
        m_api.endTran(SQL_HANDLE_DBC, m_connection, SQL_ROLLBACK);
    m_inTransaction = false;
    // If the first disconnect fails, a rollback and a second disconnect are tried. The result of
    // the second is not checked, and the handles are freed either way.
    if (!OdbcDiagnostics::succeeded(m_api.disconnect(m_connection))) {
        m_api.endTran(SQL_HANDLE_DBC, m_connection, SQL_ROLLBACK);
        m_api.disconnect(m_connection);
    }
    m_api.freeHandle(SQL_HANDLE_DBC, m_connection);
    // The environment goes after the connection that was allocated from it.
    m_api.freeHandle(SQL_HANDLE_ENV, m_environment);
    m_connection = SQL_NULL_HDBC;
    m_environment = SQL_NULL_HENV;
}
