#include "db/mariadb/MariaDbBackend.h"

#include "db/ConnectTimeout.h"
#include "db/mariadb/MariaDbCanceller.h"
#include "db/mariadb/MariaDbClient.h"
#include "db/mariadb/MariaDbConnectParams.h"
#include "db/mariadb/MariaDbConnection.h"
#include "db/mariadb/MariaDbSession.h"

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <mysql.h>

namespace {

class MariaDbBackend : public DriverBackend
{
public:
    std::unique_ptr<DriverConnection> connect(const TConnectionSettings &settings) override;
};

// Empty texts reach the client library as NULL (its defaults: local socket, no database, no password).
const char *orNull(const QByteArray &text)
{
    return text.isEmpty() ? nullptr : text.constData();
}

// The server's number of the connection, which KILL QUERY names.
unsigned long connectionId(const MariaDbClient &api, MariaDbSession &session)
{
    static const QByteArray query = QByteArrayLiteral("SELECT CONNECTION_ID()");
    MYSQL *mysql = session.beginCommand();
    if (api.real_query(mysql, query.constData(), static_cast<unsigned long>(query.size())) != 0)
        throw session.lastError();
    MYSQL_RES *result = api.use_result(mysql);
    if (!result)
        throw session.lastError();
    unsigned long id = 0;
    if (char **row = api.fetch_row(result); row && row[0])
        id = QByteArray(row[0]).toULong();
    while (api.fetch_row(result)) {
    }
    api.free_result(result);
    return id;
}

std::unique_ptr<DriverConnection> MariaDbBackend::connect(const TConnectionSettings &settings)
{
    const MariaDbClient &api = MariaDbClient::load(settings.vendorLib);
    const MariaDbConnectParams params = MariaDbConnectParams::fromParams(settings.params);

    MYSQL *mysql = api.init(nullptr);
    if (!mysql)
        throw DbError(QCoreApplication::translate("MariaDbBackend",
                                                  "Die Verbindung konnte nicht angelegt werden: zu wenig Speicher."));
    // An unreachable or silent server fails after the connect timeout
    // (the TCP connect and the server's greeting) instead of the system's minutes.
    const int timeoutSeconds = settings.connectTimeoutSeconds;
    const unsigned int timeout = unsigned(std::max(1, timeoutSeconds));
    const unsigned int localInfile = 0;
    const my_bool reconnect = 0;
    api.setOption(mysql, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    api.setOption(mysql, MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
    // LOAD DATA LOCAL would let a server read the client's files.
    api.setOption(mysql, MYSQL_OPT_LOCAL_INFILE, &localInfile);
    // A silent reconnect would lose the session's transaction and settings.
    api.setOption(mysql, MYSQL_OPT_RECONNECT, &reconnect);

    const QByteArray host = params.host.toUtf8();
    const QByteArray user = params.user.toUtf8();
    const QByteArray password = params.password.toUtf8();
    const QByteArray database = params.database.toUtf8();
    // FOUND_ROWS: an UPDATE that matches a row counts it even when no value
    // changes, which the write-back's "exactly one row" check relies on.
    const unsigned long flags = CLIENT_FOUND_ROWS | CLIENT_MULTI_RESULTS;
    const auto started = std::chrono::steady_clock::now();
    if (!api.real_connect(mysql, orNull(host), orNull(user), orNull(password), orNull(database), params.port,
                          nullptr, flags)) {
        QString message = QString::fromUtf8(api.error(mysql));
        const int code = int(api.errno_(mysql));
        const QString state = QString::fromLatin1(api.sqlstate(mysql));
        api.close(mysql);
        if (message.isEmpty())
            message = QCoreApplication::translate("MariaDbBackend", "Die Verbindung zum Server ist fehlgeschlagen.");
        throw DbError(ConnectTimeout::FailureText(message, started, int(timeout)), code, state);
    }
    auto session = std::make_shared<MariaDbSession>(api, mysql);
    // Every statement commits by itself unless a transaction is started.
    if (api.autocommit(mysql, 1) != 0)
        throw session->lastError();
    auto connection = std::make_unique<MariaDbConnection>(session);
    connection->setCanceller(std::make_shared<MariaDbCanceller>(api, params, connectionId(api, *session),
                                                                     timeoutSeconds));
    return connection;
}

} // namespace

std::shared_ptr<DriverBackend> CreateMariaDbBackend()
{
    return std::make_shared<MariaDbBackend>();
}
