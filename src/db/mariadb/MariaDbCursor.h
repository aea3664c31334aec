#pragma once

#include "db/StreamingCursor.h"
#include "db/mariadb/MariaDbColumn.h"

#include <memory>
#include <vector>

class MariaDbSession;

// The forward-only cursor both protocols share: rows come from the server
// as next() asks, and move into memory when another command needs the
// connection first (see StreamingCursor).
class MariaDbCursor : public StreamingCursor
{
public:
    ~MariaDbCursor() override;

protected:
    explicit MariaDbCursor(std::shared_ptr<MariaDbSession> session);

    MariaDbSession &session() const { return *m_session; }
    const std::vector<MariaDbColumn> &columns() const { return m_columns; }
    void setColumns(std::vector<MariaDbColumn> columns);
    // The result is open on the connection: rows are read from now on.
    void startStreaming();

private:
    // The protocol must read what is left of a result before the next
    // command, even after a failed read.
    void releaseAfterFailedRead() noexcept override;
    // The session has cut the connection: nothing is left to read.
    void abandonResult() noexcept override { dropResult(); }
    void streamingEnded() noexcept override;
    DbError closedError() const override;

    std::shared_ptr<MariaDbSession> m_session;
    std::vector<MariaDbColumn> m_columns;
};
