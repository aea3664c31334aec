#pragma once

#include "db/DbError.h"
#include "db/mariadb/MariaDbClient.h"

#include <QByteArray>
#include <memory>

class MariaDbSession;

// A statement prepared on the server. Shared by the statement object and its
// cursor, so that a cursor never outlives the server statement it reads;
// closed at the latest with the session.
class MariaDbStatementHandle
{
public:
    // Prepares the text (with "?" markers); throws the server's error.
    MariaDbStatementHandle(std::shared_ptr<MariaDbSession> session, const QByteArray &statement);
    ~MariaDbStatementHandle();
    MariaDbStatementHandle(const MariaDbStatementHandle &) = delete;
    MariaDbStatementHandle &operator=(const MariaDbStatementHandle &) = delete;

    MariaDbSession &session() const { return *m_session; }
    const MariaDbClient &client() const;
    // The server statement; throws when the session has closed it.
    st_mysql_stmt *get() const;

    unsigned long parameterCount() const { return m_parameterCount; }
    // The columns the statement returns (0 for statements without rows).
    unsigned int fieldCount() const;

    DbError lastError() const;

    // Frees the current result and any further ones (a procedure call ends
    // with a status result); throws a server error among them.
    void skipResults();

    // Called by the session when it closes.
    void release() noexcept;

private:
    std::shared_ptr<MariaDbSession> m_session;
    st_mysql_stmt *m_statement = nullptr;
    unsigned long m_parameterCount = 0;
};
