#pragma once

#include "db/mariadb/MariaDbConnectParams.h"

class MariaDbClient;
struct st_mysql;

// Stops the statement a MariaDB connection runs: the server ends a query
// only on request from another connection, so this logs in a second time
// with the same parameters and sends KILL QUERY for the first connection's
// thread. The first connection stays open and usable.
class MariaDbCanceller
{
public:
    // `timeoutSeconds`: the connect timeout of the connection.
    MariaDbCanceller(const MariaDbClient &client, MariaDbConnectParams params, unsigned long threadId,
                     int timeoutSeconds);

    // Does its best: a failure to log in or to kill leaves the statement
    // running, which the caller sees by its not ending. A server that does
    // not answer keeps it at most a second.
    void cancel() const noexcept;

    // Whether a second login gets an answer from the server within the
    // connect timeout (a refused login is an answer too).
    bool serverAnswers() const noexcept;
    // The same within `timeoutSeconds`.
    bool serverAnswers(int timeoutSeconds) const noexcept;

private:
    // A second connection, logged in, or nullptr; `answered` says whether
    // the server answered at all.
    st_mysql *login(unsigned int timeoutSeconds, bool &answered) const noexcept;

    const MariaDbClient &m_client;
    MariaDbConnectParams m_params;
    unsigned long m_threadId;
    int m_timeoutSeconds;
};
