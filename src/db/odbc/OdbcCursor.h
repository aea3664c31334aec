#pragma once

#include "db/StreamingCursor.h"
#include "db/odbc/OdbcColumn.h"
#include "db/odbc/OdbcValueReader.h"

#include <memory>
#include <vector>

class OdbcSession;
class OdbcStatementHandle;

// A forward-only cursor: SQLFetch per next(), the values of the row read
// with SQLGetData. When another command needs the connection before the last
// row was read, the remaining rows move into memory (see StreamingCursor).
class OdbcCursor : public StreamingCursor
{
public:
    // A cursor without columns and rows (a statement that returned none).
    OdbcCursor();
    // A cursor on the open result of the handle, which it reads from now on.
    OdbcCursor(std::shared_ptr<OdbcSession> session, std::shared_ptr<OdbcStatementHandle> statement,
               std::vector<OdbcColumn> columns);
    ~OdbcCursor() override;

private:
    bool fetchRow(std::vector<QVariant> &row) override;
    // Reads and drops further results (raising their errors), closes the result.
    void releaseResult() override;
    // Closes the result on the statement handle.
    void dropResult() noexcept override;
    // The session frees the statement handle with the connection.
    void abandonResult() noexcept override {}
    void streamingEnded() noexcept override;
    DbError closedError() const override;

    std::shared_ptr<OdbcSession> m_session;
    std::shared_ptr<OdbcStatementHandle> m_statement;
    std::vector<OdbcColumn> m_columns;
    OdbcValueReader m_reader;
};
