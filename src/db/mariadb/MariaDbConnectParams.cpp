/*
 * Reads host, port, database, user and password from the connection's parameter list. A port
 * written inside the host text is split out first, and any port is checked before use. A port that
 * does not parse raises DbError, and its text is shown only when it is short and plain.
 */
#include "db/mariadb/MariaDbConnectParams.h"

#include "db/DbError.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace {

unsigned int parsePort(const QString &text)
{
    bool ok = false;
    // Surrounding spaces are allowed, so "3307 " passes, while "0", "65536", "-1" and "33a" fail.
    const uint port = text.trimmed().toUInt(&ok);
    if (!ok || port < 1 || port > 65535) {
        // Only a short plain text is shown: a longer one may hold the rest
        // of the connection text, its password too.
        static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9 .+-]{0,12}$"));
        if (!plain.match(text).hasMatch())
            throw DbError(QCoreApplication::translate("MariaDbConnectParams",
                                                      "Ungültige Portnummer in der Verbindung (erlaubt: 1 bis 65535)."));
        throw DbError(QCoreApplication::translate("MariaDbConnectParams", "Ungültige Portnummer „%1“ in der Verbindung.")
                          .arg(text));
    }
    return port;
}

struct HostAndPort {
    QString host;
    QString port;
};

// "[::1]:3307" and "db:3307" carry a port; a bare IPv6 address ("::1",
// several colons, no brackets) does not.
HostAndPort splitHost(const QString &hostName)
{
    // "[::1]:3307" gives host "::1" and port "3307"; "[::1]" has no port; "[::1" without a closing
    // bracket is kept whole as the host.
    const QString text = hostName.trimmed();
    if (text.startsWith(QLatin1Char('['))) {
        const qsizetype close = text.indexOf(QLatin1Char(']'));
        if (close > 0) {
            const QString rest = text.mid(close + 1);
            return {text.mid(1, close - 1), rest.startsWith(QLatin1Char(':')) ? rest.mid(1) : QString()};
        }
        return {text, QString()};
    }
    // With exactly one colon, "db:3307" gives "db" and "3307"; two or more colons, as in "::1",
    // mean an IPv6 address without a port.
    if (text.count(QLatin1Char(':')) == 1) {
        const qsizetype colon = text.indexOf(QLatin1Char(':'));
        return {text.left(colon).trimmed(), text.mid(colon + 1)};
    }
    return {text, QString()};
}

} // namespace

MariaDbConnectParams MariaDbConnectParams::fromParams(const ConnectionParams &params)
{
    MariaDbConnectParams result;
    const HostAndPort hostAndPort = splitHost(params.value(QStringLiteral("HostName")));
    result.host = hostAndPort.host;
    // "db:" leaves the port text empty, so the Port entry is used; when neither gives a port, the
    // default 3306 stays.
    if (!hostAndPort.port.trimmed().isEmpty())
        result.port = parsePort(hostAndPort.port);
    else if (const QString port = params.value(QStringLiteral("Port")); !port.trimmed().isEmpty())
        result.port = parsePort(port);
    result.database = params.value(QStringLiteral("Database"));
    result.user = params.value(QStringLiteral("User_Name"));
    result.password = params.value(QStringLiteral("Password"));
    return result;
}
