#pragma once

#include "db/BufferedRows.h"
#include "db/Driver.h"
#include "db/odbc/OdbcColumn.h"
#include "db/odbc/OdbcStreamingResult.h"
#include "db/odbc/OdbcValueReader.h"

#include <memory>
#include <vector>

class OdbcSession;
class OdbcStatementHandle;

// A forward-only cursor: SQLFetch per next(), the values of the row read
// with SQLGetData. When another command needs the connection before the last
// row was read, the remaining rows move into memory, so the cursor still
// delivers all of them (and a failure while moving them is raised in its place).
class OdbcCursor : public DriverCursor, private OdbcStreamingResult
{
public:
    // A cursor without columns and rows (a statement that returned none).
    OdbcCursor();
    // A cursor on the open result of the handle, which it reads from now on.
    OdbcCursor(std::shared_ptr<OdbcSession> session, std::shared_ptr<OdbcStatementHandle> statement,
               std::vector<OdbcColumn> columns);
    ~OdbcCursor() override;

    const std::vector<TFieldDesc> &fields() const override { return m_fields; }
    bool next() override;
    QVariant value(int column) const override;
    // Closes the result on the server; further next() calls return false.
    void close() override;

private:
    void detachFromConnection() noexcept override;
    void abandon() noexcept override;

    // The next row into `row`; false after the last one.
    bool fetchRow(std::vector<QVariant> &row);
    // Reads and drops further results (raising their errors), closes the result.
    void releaseResult();
    void releaseQuietly() noexcept;
    void finishStreaming() noexcept;

    enum class State { Streaming, Buffered, Finished };

    std::shared_ptr<OdbcSession> m_session;
    std::shared_ptr<OdbcStatementHandle> m_statement;
    std::vector<OdbcColumn> m_columns;
    std::vector<TFieldDesc> m_fields;
    OdbcValueReader m_reader;
    std::vector<QVariant> m_row;
    BufferedRows m_buffered;
    State m_state = State::Finished;
};
