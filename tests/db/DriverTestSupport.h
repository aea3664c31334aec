#pragma once

// Helpers the backend tests share: the private test server's variables,
// single values, positional statements, parameter lists, a closed port and
// catching the error a call raises.

#include "db/Driver.h"
#include "support/MariaDbTestServer.h"

#include <QString>
#include <QVariantList>
#include <arpa/inet.h>
#include <functional>
#include <memory>
#include <netinet/in.h>
#include <optional>
#include <sys/socket.h>
#include <unistd.h>

namespace DriverTestSupport {

inline QString serverVariable(const char *name)
{
    return qEnvironmentVariable(name);
}

// Whether the test command started a MariaDB server (QUENDRA_TEST_MYSQL_*).
inline bool serverConfigured()
{
    return MariaDbTestServer::configured();
}

// The first field of the first row, or an invalid QVariant when there is no row.
inline QVariant scalar(DriverConnection &connection, const QString &query)
{
    std::unique_ptr<DriverCursor> cursor = connection.openDirect(query);
    if (!cursor->next())
        return QVariant();
    const QVariant value = cursor->value(0);
    cursor->close();
    return value;
}

// A statement whose "?" markers take the parameters in order.
inline ParsedStatement positional(const QString &text, int markers)
{
    ParsedStatement statement;
    statement.text = text;
    for (int i = 0; i < markers; ++i)
        statement.markerParams.push_back(i);
    return statement;
}

inline SqlParams paramsOf(const QVariantList &values)
{
    SqlParams params;
    for (qsizetype i = 0; i < values.size(); ++i) {
        const int index = params.add(QStringLiteral("p%1").arg(i));
        params[index].value = values[i];
    }
    return params;
}

// A TCP port on 127.0.0.1 on which nothing listens.
inline quint16 closedPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
        || ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &size) != 0)
        qFatal("Kein freier Port gefunden");
    const quint16 port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

// The error a call raises, or none.
inline std::optional<DbError> errorOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const DbError &error) {
        return error;
    }
    return std::nullopt;
}

} // namespace DriverTestSupport
