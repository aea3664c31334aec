/*
 * Wraps one statement handle allocated on its session's connection and registers it with the
 * session. The session may free the handle in close() before this object goes. release() nulls the
 * handle after freeing it, so get() then throws the closed error and a second release() does
 * nothing. The shared session pointer keeps the session alive while this object exists.
 */
#include "db/odbc/OdbcStatementHandle.h"

#include "db/odbc/OdbcApi.h"
#include "db/odbc/OdbcDiagnostics.h"
#include "db/odbc/OdbcSession.h"

OdbcStatementHandle::OdbcStatementHandle(std::shared_ptr<OdbcSession> session)
    : m_session(std::move(session)), m_api(m_session->api())
{
    SQLHDBC connection = m_session->handle();
    SQLHSTMT handle = SQL_NULL_HSTMT;
    const SQLRETURN rc = m_api.allocHandle(SQL_HANDLE_STMT, connection, &handle);
    if (!OdbcDiagnostics::succeeded(rc))
        throw m_session->connectionError(rc);
    m_handle = handle;
    // Registered only once allocation has succeeded, so the session's list never holds a handle
    // that was not allocated.
    m_session->addStatement(this);
    // "{fn …}", "{d …}" and their kind are the server's text, not the
    // driver's escapes. A driver without the switch simply keeps scanning.
    m_api.setStmtAttr(m_handle, SQL_ATTR_NOSCAN, reinterpret_cast<SQLPOINTER>(SQL_NOSCAN_ON), 0);
}

OdbcStatementHandle::~OdbcStatementHandle()
{
    release();
    // Unregistered after the handle is freed, so the session's list never points at a destroyed
    // object.
    m_session->removeStatement(this);
}

SQLHSTMT OdbcStatementHandle::get() const
{
    if (m_handle == SQL_NULL_HSTMT)
        throw OdbcSession::closedError();
    return m_handle;
}

DbError OdbcStatementHandle::error(SQLRETURN rc) const
{
    return OdbcDiagnostics::error(m_api, SQL_HANDLE_STMT, m_handle, rc);
}

void OdbcStatementHandle::check(SQLRETURN rc) const
{
    if (!OdbcDiagnostics::succeeded(rc))
        throw error(rc);
}

void OdbcStatementHandle::closeCursor() noexcept
{
    if (m_handle != SQL_NULL_HSTMT)
        m_api.freeStmt(m_handle, SQL_CLOSE);
}

// Safe to call twice, from close() and from the destructor, because the handle is nulled after
// freeing.
void OdbcStatementHandle::release() noexcept
{
    if (m_handle == SQL_NULL_HSTMT)
        return;
    m_api.freeHandle(SQL_HANDLE_STMT, m_handle);
    m_handle = SQL_NULL_HSTMT;
}
