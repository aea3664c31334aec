#pragma once

#include "db/ConnectionParams.h"

#include <QString>

// Where and as whom a MariaDB connection logs in, read from the connection's
// parameter list: "HostName" ("host", "host:port", "[IPv6]:port"), "Port",
// "Database", "User_Name" and "Password".
struct MariaDbConnectParams {
    static constexpr unsigned int DefaultPort = 3306;

    QString host;   // empty: the local server through its socket
    unsigned int port = DefaultPort;
    QString database;
    QString user;
    QString password;

    // Throws DbError with a German message for a port that is no number
    // from 1 to 65535. A port given in "HostName" takes precedence over a
    // "Port" entry.
    static MariaDbConnectParams fromParams(const ConnectionParams &params);
};
