/*
 * Holds what the cursors of both protocols share. setColumns keeps each column's read kind and
 * passes the descriptions, in the same order, to the streaming base. startStreaming registers this
 * cursor with the session as the open result, and streamingEnded unregisters it.
 */
#include "db/mariadb/MariaDbCursor.h"

#include "db/mariadb/MariaDbSession.h"

MariaDbCursor::MariaDbCursor(std::shared_ptr<MariaDbSession> session) : m_session(std::move(session)) {}

MariaDbCursor::~MariaDbCursor() = default;

void MariaDbCursor::setColumns(std::vector<MariaDbColumn> columns)
{
    m_columns = std::move(columns);
    std::vector<TFieldDesc> fields;
    fields.reserve(m_columns.size());
    for (const MariaDbColumn &column : m_columns)
        fields.push_back(column.desc);
    setFields(std::move(fields));
}

void MariaDbCursor::startStreaming()
{
    StreamingCursor::startStreaming();
    m_session->setStreamingResult(this);
}

void MariaDbCursor::releaseAfterFailedRead() noexcept
{
    // If reading the rest fails as well, the cursor falls back to dropping the result.
    try {
        releaseResult();
    } catch (...) {
        dropResult();
    }
}

void MariaDbCursor::streamingEnded() noexcept
{
    m_session->streamingResultEnded(this);
}

DbError MariaDbCursor::closedError() const
{
    return MariaDbSession::closedError();
}
