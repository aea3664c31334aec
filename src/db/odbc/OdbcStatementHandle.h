#pragma once

#include "db/DbError.h"

#include <memory>
#include <sql.h>

class OdbcApi;
class OdbcSession;

// An ODBC statement handle of a session, freed when this object goes or
// when the session closes (whichever comes first). Escape sequences are
// switched off: statement texts reach the server as they are written.
class OdbcStatementHandle
{
public:
    // Allocates the handle; throws the driver's error or, when the session
    // is closed, a German DbError.
    explicit OdbcStatementHandle(std::shared_ptr<OdbcSession> session);
    ~OdbcStatementHandle();
    OdbcStatementHandle(const OdbcStatementHandle &) = delete;
    OdbcStatementHandle &operator=(const OdbcStatementHandle &) = delete;

    // The handle; throws when the session has been closed.
    SQLHSTMT get() const;
    const OdbcApi &api() const { return m_api; }
    OdbcSession &session() const { return *m_session; }

    // The error the handle reports for a failed call.
    DbError error(SQLRETURN rc) const;
    // Throws the handle's error unless `rc` reports success.
    void check(SQLRETURN rc) const;

    // Closes an open result of the handle, ignoring errors.
    void closeCursor() noexcept;
    // Frees the handle; later calls of get() throw.
    void release() noexcept;

private:
    std::shared_ptr<OdbcSession> m_session;
    const OdbcApi &m_api;
    SQLHSTMT m_handle = SQL_NULL_HSTMT;
};
