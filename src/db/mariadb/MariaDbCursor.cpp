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
        if (!m_pending.empty()) {
            m_row = std::move(m_pending.front());
            m_pending.pop_front();
            return true;
        }
        m_row.clear();
        m_state = State::Finished;
        if (m_deferredError) {
            const DbError error = *m_deferredError;
            m_deferredError.reset();
            throw error;
        }
        return false;
    case State::Finished:
        break;
    }
    m_row.clear();
    return false;
}

QVariant MariaDbCursor::value(int column) const
{
    if (column < 0 || column >= int(m_columns.size()))
        throw DbError(QCoreApplication::translate("MariaDbCursor", "Die Spalte Nr. %1 gibt es im Ergebnis nicht.")
                          .arg(column + 1));
    if (m_row.empty())
        return QVariant();
    return m_row[size_t(column)];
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
    m_pending.clear();
    m_deferredError.reset();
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
            m_pending.push_back(std::move(row));
        releaseResult();
    } catch (const DbError &error) {
        m_deferredError = error;
        try {
            releaseResult();
        } catch (...) {
            dropResult();
        }
    } catch (const std::exception &error) {
        m_deferredError = DbError(
            QCoreApplication::translate("MariaDbCursor", "Die restlichen Zeilen konnten nicht gelesen werden: %1")
                .arg(QString::fromLocal8Bit(error.what())));
        dropResult();
    }
    m_state = State::Buffered;
}

void MariaDbCursor::abandon() noexcept
{
    if (m_state != State::Streaming)
        return;
    dropResult();
    m_deferredError = MariaDbSession::closedError();
    m_state = State::Buffered;
}
