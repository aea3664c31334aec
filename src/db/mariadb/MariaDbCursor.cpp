#include "db/mariadb/MariaDbCursor.h"

#include "db/mariadb/MariaDbSession.h"

#include <QCoreApplication>

MariaDbCursor::MariaDbCursor(std::shared_ptr<MariaDbSession> session) : m_session(std::move(session)) {}

MariaDbCursor::~MariaDbCursor() = default;

void MariaDbCursor::setColumns(std::vector<MariaDbColumn> columns)
{
    m_columns = std::move(columns);
    m_fields.clear();
    m_fields.reserve(m_columns.size());
    for (const MariaDbColumn &column : m_columns)
        m_fields.push_back(column.desc);
}

void MariaDbCursor::startStreaming()
{
    m_state = State::Streaming;
    m_session->setStreamingResult(this);
}

bool MariaDbCursor::next()
{
    switch (m_state) {
    case State::Streaming:
        try {
            if (fetchRow(m_row))
                return true;
        } catch (...) {
            m_row.clear();
            m_state = State::Finished;
            releaseQuietly();
            throw;
        }
        m_row.clear();
        m_state = State::Finished;
        try {
            releaseResult();
        } catch (...) {
            m_session->streamingResultEnded(this);
            throw;
        }
        m_session->streamingResultEnded(this);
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

QVariant MariaDbCursor::value(int column) const
{
    return ValueOfRow(m_row, column, int(m_columns.size()));
}

void MariaDbCursor::close()
{
    closeQuietly();
}

void MariaDbCursor::closeQuietly() noexcept
{
    if (m_state == State::Streaming) {
        m_state = State::Finished;
        releaseQuietly();
    }
    m_state = State::Finished;
    m_row.clear();
    m_buffered.clear();
}

void MariaDbCursor::releaseQuietly() noexcept
{
    try {
        releaseResult();
    } catch (...) {
        // The connection reports its state to the next command.
        dropResult();
    }
    m_session->streamingResultEnded(this);
}

void MariaDbCursor::detachFromConnection() noexcept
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
        try {
            releaseResult();
        } catch (...) {
            dropResult();
        }
    } catch (const std::exception &error) {
        m_buffered.setError(DbError(
            QCoreApplication::translate("MariaDbCursor", "Die restlichen Zeilen konnten nicht gelesen werden: %1")
                .arg(QString::fromLocal8Bit(error.what()))));
        dropResult();
    }
    m_state = State::Buffered;
}

void MariaDbCursor::abandon() noexcept
{
    if (m_state != State::Streaming)
        return;
    dropResult();
    m_buffered.setError(MariaDbSession::closedError());
    m_state = State::Buffered;
}
