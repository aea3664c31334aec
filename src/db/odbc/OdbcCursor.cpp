#include "db/odbc/OdbcCursor.h"

#include "db/odbc/OdbcApi.h"
#include "db/odbc/OdbcDiagnostics.h"
#include "db/odbc/OdbcSession.h"
#include "db/odbc/OdbcStatementHandle.h"

#include <QCoreApplication>
#include <sqlext.h>

OdbcCursor::OdbcCursor() = default;

OdbcCursor::OdbcCursor(std::shared_ptr<OdbcSession> session, std::shared_ptr<OdbcStatementHandle> statement,
                       std::vector<OdbcColumn> columns)
    : m_session(std::move(session)), m_statement(std::move(statement)), m_columns(std::move(columns))
{
    m_fields.reserve(m_columns.size());
    for (const OdbcColumn &column : m_columns)
        m_fields.push_back(column.desc);
    m_state = State::Streaming;
    m_session->setStreamingResult(this);
}

OdbcCursor::~OdbcCursor()
{
    close();
}

bool OdbcCursor::fetchRow(std::vector<QVariant> &row)
{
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

void OdbcCursor::releaseQuietly() noexcept
{
    try {
        releaseResult();
    } catch (...) {
        // The statement is closed all the same; the connection reports its
        // state to the next command.
        m_statement->closeCursor();
    }
}

void OdbcCursor::finishStreaming() noexcept
{
    m_state = State::Finished;
    m_session->streamingResultEnded(this);
}

bool OdbcCursor::next()
{
    switch (m_state) {
    case State::Streaming:
        try {
            if (fetchRow(m_row))
                return true;
        } catch (...) {
            m_row.clear();
            finishStreaming();
            releaseQuietly();
            throw;
        }
        m_row.clear();
        finishStreaming();
        releaseResult();
        return false;
    case State::Buffered:
        if (m_buffered.takeNext(m_row))
            return true;
        m_row.clear();
        m_state = State::Finished;
        m_buffered.raiseStoredError();
        return false;
    case State::Finished:
        break;
    }
    m_row.clear();
    return false;
}

QVariant OdbcCursor::value(int column) const
{
    return ValueOfRow(m_row, column, int(m_columns.size()));
}

void OdbcCursor::close()
{
    if (m_state == State::Streaming) {
        finishStreaming();
        releaseQuietly();
    }
    m_state = State::Finished;
    m_row.clear();
    m_buffered.clear();
}

void OdbcCursor::detachFromConnection() noexcept
{
    if (m_state != State::Streaming)
        return;
    try {
        std::vector<QVariant> row;
        while (fetchRow(row))
            m_buffered.append(std::move(row));
        releaseResult();
    } catch (const DbError &error) {
        m_buffered.setError(error);
        m_statement->closeCursor();
    } catch (const std::exception &error) {
        m_buffered.setError(DbError(
            QCoreApplication::translate("OdbcCursor", "Die restlichen Zeilen konnten nicht gelesen werden: %1")
                .arg(QString::fromLocal8Bit(error.what()))));
        m_statement->closeCursor();
    }
    m_state = State::Buffered;
}

void OdbcCursor::abandon() noexcept
{
    if (m_state != State::Streaming)
        return;
    m_buffered.setError(OdbcSession::closedError());
    m_state = State::Buffered;
}
