/*
 * Reads rows and ends the result for a StreamingCursor. next() dispatches on the state: it reads
 * from the backend while Streaming and from the memory buffer once Buffered, and each path into
 * Finished clears the current row. close() ends the cursor for its owner, while
 * detachFromConnection() and abandon() end it for the session. The session learns that the
 * connection is free only through streamingEnded(), after the result has been released.
 */
#include "db/StreamingCursor.h"

#include <QCoreApplication>

bool StreamingCursor::next()
{
    switch (m_state) {
    case State::Streaming:
        try {
            // When a read fails, the cursor ends and releases its result quietly before it
            // rethrows, so the error never leaves the connection busy with an unreleased result.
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
        // The session hears of the end only after the release: until then
        // the connection is still busy with the result.
        try {
            releaseResult();
        } catch (...) {
            // The session is told even when the release throws, so the connection is not kept back
            // for a result that no longer streams.
            streamingEnded();
            throw;
        }
        streamingEnded();
        return false;
    case State::Buffered:
        if (m_buffered.takeNext(m_row))
            return true;
        m_row.clear();
        m_state = State::Finished;
        // Once the buffered rows are used up, a failure stored while moving them is raised here.
        // The state is already Finished, so a later next() returns false without raising it again.
        m_buffered.raiseStoredError();
        return false;
    case State::Finished:
        break;
    }
    m_row.clear();
    return false;
}

QVariant StreamingCursor::value(int column) const
{
    return ValueOfRow(m_row, column, int(m_fields.size()));
}

void StreamingCursor::close()
{
    closeQuietly();
}

void StreamingCursor::closeQuietly() noexcept
{
    // Only a streaming result still holds the connection. In the Buffered state the buffer is
    // simply dropped.
    if (m_state == State::Streaming) {
        m_state = State::Finished;
        releaseQuietly();
    }
    m_state = State::Finished;
    m_row.clear();
    m_buffered.clear();
}

void StreamingCursor::releaseQuietly() noexcept
{
    try {
        releaseResult();
    } catch (...) {
        // The connection reports its state to the next command.
        dropResult();
    }
    // This runs whether the release succeeded or the result was dropped, so the session frees the
    // connection in both cases.
    streamingEnded();
}

void StreamingCursor::detachFromConnection() noexcept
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
        // A DbError is kept as it is. Any other exception becomes a DbError carrying its text and
        // only drops the result.
        releaseAfterFailedRead();
    } catch (const std::exception &error) {
        m_buffered.setError(DbError(
            QCoreApplication::translate("StreamingCursor", "Die restlichen Zeilen konnten nicht gelesen werden: %1")
                .arg(QString::fromLocal8Bit(error.what()))));
        dropResult();
    }
    // The state becomes Buffered even after a failure, so the reader gets the rows already read
    // and then the stored error.
    m_state = State::Buffered;
}

void StreamingCursor::abandon() noexcept
{
    if (m_state != State::Streaming)
        return;
    abandonResult();
    // No rows are read, so the reader's next() ends with closedError in place of the rows that
    // were cut off.
    m_buffered.setError(closedError());
    m_state = State::Buffered;
}
