/*
 * Reads the rows of an ODBC result on behalf of StreamingCursor. The constructor passes the column
 * descriptions to the base, starts streaming and registers the cursor with the session as its
 * streaming result; streamingEnded removes that registration again. fetchRow fetches one row and
 * reads every column through the value reader. releaseResult and dropResult close the result on
 * the shared statement handle, the first raising errors of later results, the second noexcept.
 */
#include "db/odbc/OdbcCursor.h"

#include "db/odbc/OdbcApi.h"
#include "db/odbc/OdbcDiagnostics.h"
#include "db/odbc/OdbcSession.h"
#include "db/odbc/OdbcStatementHandle.h"

#include <sqlext.h>

OdbcCursor::OdbcCursor() = default;

OdbcCursor::OdbcCursor(std::shared_ptr<OdbcSession> session, std::shared_ptr<OdbcStatementHandle> statement,
                       std::vector<OdbcColumn> columns)
    : m_session(std::move(session)), m_statement(std::move(statement)), m_columns(std::move(columns))
{
    std::vector<TFieldDesc> fields;
    fields.reserve(m_columns.size());
    for (const OdbcColumn &column : m_columns)
        fields.push_back(column.desc);
    setFields(std::move(fields));
    startStreaming();
    m_session->setStreamingResult(this);
}

OdbcCursor::~OdbcCursor()
{
    closeQuietly();
}

bool OdbcCursor::fetchRow(std::vector<QVariant> &row)
{
    // Reading the rest of a long result can be stopped as well.
    const OdbcSession::RunningCall running(*m_session, m_statement->get());
    const SQLRETURN rc = m_statement->api().fetch(m_statement->get());
    if (rc == SQL_NO_DATA)
        return false;
    m_statement->check(rc);
    row.assign(m_columns.size(), QVariant());
    for (size_t index = 0; index < m_columns.size(); ++index)
        row[index] = m_reader.read(*m_statement, SQLUSMALLINT(index + 1), m_columns[index]);
    return true;
}

void OdbcCursor::releaseResult()
{
    const OdbcApi &api = m_statement->api();
    SQLHSTMT handle = m_statement->get();
    for (;;) {
        // Walks through the remaining results until SQL_NO_DATA. On a failure the cursor is closed
        // before the error is thrown.
        const SQLRETURN rc = api.moreResults(handle);
        if (rc == SQL_NO_DATA)
            break;
        if (!OdbcDiagnostics::succeeded(rc)) {
            const DbError error = m_statement->error(rc);
            m_statement->closeCursor();
            throw error;
        }
    }
    m_statement->closeCursor();
}

void OdbcCursor::dropResult() noexcept
{
    // The statement is closed all the same; the connection reports its
    // state to the next command.
    m_statement->closeCursor();
}

void OdbcCursor::streamingEnded() noexcept
{
    m_session->streamingResultEnded(this);
}

DbError OdbcCursor::closedError() const
{
    return OdbcSession::closedError();
}
