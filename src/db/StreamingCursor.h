#pragma once

#include "db/BufferedRows.h"
#include "db/Driver.h"
#include "db/StreamingResult.h"

#include <vector>

// The forward-only cursor of a connection that serves one result at a time
// (MariaDB, ODBC): rows come from the server as next() asks. When another
// command needs the connection before the last row was read, the remaining
// rows move into memory, so the cursor still delivers all of them (and a
// failure while moving them is raised in their place).
//
// Its states: Finished until the backend starts streaming; Streaming until
// the last row, a failure or close() (-> Finished), or until the connection
// is needed or closes (-> Buffered); Buffered until the buffered rows and
// the stored failure are delivered or close() (-> Finished).
//
// The backend supplies the reading and releasing of its result and tells
// its session; the session calls the StreamingResult side.
class StreamingCursor : public DriverCursor, protected StreamingResult
{
public:
    const std::vector<TFieldDesc> &fields() const override { return m_fields; }
    bool next() override;
    QVariant value(int column) const override;
    // Releases the result (reading and dropping what the server still sends);
    // a failure is left for the connection's next command to report.
    void close() override;

protected:
    StreamingCursor() = default;

    void setFields(std::vector<TFieldDesc> fields) { m_fields = std::move(fields); }
    // The result is open on the connection: rows are read from now on. The
    // backend registers the cursor with its session.
    void startStreaming() { m_state = State::Streaming; }
    // close() for the destructors of the backends, while their result handles still exist.
    void closeQuietly() noexcept;

    // The next row from the server into `row`; false after the last one.
    virtual bool fetchRow(std::vector<QVariant> &row) = 0;
    // Releases the server's result, reading and dropping what is left of it
    // and of any further results; throws the server's error.
    virtual void releaseResult() = 0;
    // Releases the result without reading further.
    virtual void dropResult() noexcept = 0;
    // After reading the rest failed: release what the protocol still needs
    // released. Drops the result unless the backend knows better.
    virtual void releaseAfterFailedRead() noexcept { dropResult(); }
    // The connection closes: let go of the result without using the connection.
    virtual void abandonResult() noexcept = 0;
    // The result no longer streams: the session may give the connection to
    // other commands.
    virtual void streamingEnded() noexcept = 0;
    // The error in place of the rows a closed connection cut off.
    virtual DbError closedError() const = 0;

    void detachFromConnection() noexcept override;
    void abandon() noexcept override;

private:
    void releaseQuietly() noexcept;

    enum class State { Streaming, Buffered, Finished };

    std::vector<TFieldDesc> m_fields;
    std::vector<QVariant> m_row;
    BufferedRows m_buffered;
    State m_state = State::Finished;
};
