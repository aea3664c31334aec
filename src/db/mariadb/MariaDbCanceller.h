#pragma once

#include "db/mariadb/MariaDbConnectParams.h"

class MariaDbClient;

// Stops the statement a MariaDB connection runs: the server ends a query
// only on request from another connection, so this logs in a second time
// with the same parameters and sends KILL QUERY for the first connection's
// thread. The first connection stays open and usable.
class MariaDbCanceller
{
public:
    MariaDbCanceller(const MariaDbClient &client, MariaDbConnectParams params, unsigned long threadId);

    // Does its best: a failure to log in or to kill leaves the statement
    // running, which the caller sees by its not ending.
    void cancel() const noexcept;

private:
    const MariaDbClient &m_client;
    MariaDbConnectParams m_params;
    unsigned long m_threadId;
};
