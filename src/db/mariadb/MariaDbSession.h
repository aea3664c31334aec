#pragma once

#include "db/DbError.h"
#include "db/mariadb/MariaDbClient.h"
#include "db/mariadb/MariaDbColumn.h"

#include <QByteArray>
#include <vector>

class MariaDbStatementHandle;
class StreamingResult;

// One open connection to the server: the client handle, the one result that
// may be streaming on it, and the prepared statements that must be closed
// with it. Cursors and statements share the session, so that it outlives
// the connection object; after close() every use raises a German DbError.
class MariaDbSession
{
public:
    MariaDbSession(const MariaDbClient &client, st_mysql *mysql);
    ~MariaDbSession();
    MariaDbSession(const MariaDbSession &) = delete;
    MariaDbSession &operator=(const MariaDbSession &) = delete;

    const MariaDbClient &client() const { return m_client; }
    bool isOpen() const { return m_mysql != nullptr; }
    // Shuts the socket down from another thread: the call that waits for
    // the server fails with a lost connection, and so does every later one.
    void abort() noexcept;

    // The handle for a new command: throws when closed, and lets a
    // streaming result read its remaining rows into memory first.
    st_mysql *beginCommand();
    // The handle while a result of ours is read; throws when closed.
    st_mysql *handle() const;

    // Sends a statement on the text protocol; throws the server's error.
    void sendQuery(const QByteArray &statement);
    // Reads and drops the further results of a statement (a procedure call
    // sends a closing status after its result sets); throws a server error.
    void skipRemainingResults();

    void setStreamingResult(StreamingResult *result);
    void streamingResultEnded(const StreamingResult *result);

    // Statement handles to be closed with the session. A handle given up
    // while a result streams is closed once the connection is free.
    void addStatement(MariaDbStatementHandle *statement);
    void removeStatement(const MariaDbStatementHandle *statement);
    void closeStatementWhenIdle(st_mysql_stmt *statement);

    // The columns of a result, described for the program.
    std::vector<MariaDbColumn> columnsOf(st_mysql_res *result) const;

    // Whether the server reports an open transaction (a definition statement
    // or a COMMIT typed by the user ends it as well).
    bool inTransaction() const;

    // The server's (or client library's) last error on this connection.
    DbError lastError() const;
    static DbError closedError();

    // Cuts a streaming result short, closes the statements and the connection.
    void close() noexcept;

private:
    void closeQueuedStatements() noexcept;
    unsigned int bytesPerChar(unsigned int charsetNumber) const;

    const MariaDbClient &m_client;
    st_mysql *m_mysql;
    StreamingResult *m_streaming = nullptr;
    std::vector<MariaDbStatementHandle *> m_statements;
    std::vector<st_mysql_stmt *> m_statementsToClose;
};
