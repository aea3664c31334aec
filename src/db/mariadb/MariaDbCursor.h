#pragma once

#include "db/BufferedRows.h"
#include "db/Driver.h"
#include "db/mariadb/MariaDbColumn.h"
#include "db/mariadb/MariaDbStreamingResult.h"

#include <memory>
#include <vector>

class MariaDbSession;

// The forward-only cursor both protocols share: rows come from the server
// as next() asks. When another command needs the connection before the last
// row was read, the remaining rows move into memory, so the cursor still
// delivers all of them (and a failure while moving them is raised in its place).
class MariaDbCursor : public DriverCursor, private MariaDbStreamingResult
{
public:
    ~MariaDbCursor() override;

    const std::vector<TFieldDesc> &fields() const override { return m_fields; }
    bool next() override;
    QVariant value(int column) const override;
    // Reads and drops what the server still sends, then releases the result.
    void close() override;

protected:
    explicit MariaDbCursor(std::shared_ptr<MariaDbSession> session);

    MariaDbSession &session() const { return *m_session; }
    const std::vector<MariaDbColumn> &columns() const { return m_columns; }
    void setColumns(std::vector<MariaDbColumn> columns);
    // The result is open on the connection: rows are read from now on.
    void startStreaming();

    // The next row from the server into `row`; false after the last one.
    virtual bool fetchRow(std::vector<QVariant> &row) = 0;
    // Releases the server's result, reading and dropping what is left of it
    // and of any further results; throws the server's error.
    virtual void releaseResult() = 0;
    // Releases the result without reading (the connection has been cut).
    virtual void dropResult() noexcept = 0;

    // For the destructors of the subclasses, while their result handles still exist.
    void closeQuietly() noexcept;

private:
    void detachFromConnection() noexcept override;
    void abandon() noexcept override;
    void releaseQuietly() noexcept;

    enum class State { Streaming, Buffered, Finished };

    std::shared_ptr<MariaDbSession> m_session;
    std::vector<MariaDbColumn> m_columns;
    std::vector<TFieldDesc> m_fields;
    std::vector<QVariant> m_row;
    BufferedRows m_buffered;
    State m_state = State::Finished;
};
