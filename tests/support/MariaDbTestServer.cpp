/*
 * Reads the QUENDRA_TEST_MYSQL_* environment variables and turns them into connection text and
 * driver settings for the test server. ScratchDatabase creates and drops its database through
 * runOnServer. runOnServer opens a fresh admin connection on the server's own database for every
 * single statement. Nothing is cached: each call reads the environment again.
 */
#include "support/MariaDbTestServer.h"

#include "db/BackendNames.h"
#include "db/DbError.h"
#include "db/SqlConnection.h"

#include <QCoreApplication>

namespace MariaDbTestServer {

QString variable(const char *name)
{
    // Appends the suffix to the common prefix, so variable("HOST") reads QUENDRA_TEST_MYSQL_HOST;
    // an unset variable gives an empty string.
    return qEnvironmentVariable(QByteArray("QUENDRA_TEST_MYSQL_").append(name).constData());
}

bool configured()
{
    return !variable("HOST").isEmpty() && !variable("PORT").isEmpty();
}

bool startedByTestCommand()
{
    return qEnvironmentVariable("QUENDRA_TEST_SERVER_STARTED") == QLatin1String("1");
}

const char *notConfiguredMessage()
{
    return "Kein MariaDB-Testserver: QUENDRA_TEST_MYSQL_HOST und QUENDRA_TEST_MYSQL_PORT sind nicht gesetzt "
           "(scripts/mariadb-test-server.sh start DIR; source DIR/env).";
}

QString connectionText(const QString &database)
{
    return variable("HOST") + u':' + variable("PORT") + u';' + (database.isEmpty() ? variable("DATABASE") : database)
        + u';' + variable("USER") + u';' + variable("PASSWORD");
}

TConnectionSettings settings(const QString &database)
{
    TConnectionSettings settings;
    settings.driverName = QStringLiteral("OpenMySQL50");
    settings.libraryName = BackendNames::MariaDbLibrary;
    settings.vendorLib = BackendNames::MariaDbClient;
    settings.params.setValue(QStringLiteral("DriverName"), QStringLiteral("OpenMySQL50"));
    // The driver takes host and port together in one HostName value, joined by a colon.
    settings.params.setValue(QStringLiteral("HostName"), variable("HOST") + u':' + variable("PORT"));
    settings.params.setValue(QStringLiteral("Database"), database);
    settings.params.setValue(QStringLiteral("User_Name"), variable("USER"));
    settings.params.setValue(QStringLiteral("Password"), variable("PASSWORD"));
    return settings;
}

namespace {

void runOnServer(const QString &statement)
{
    SqlConnection admin;
    // Connects to the server's own database rather than the scratch one, which may not exist yet
    // or is the one being dropped.
    admin.settings() = settings(variable("DATABASE"));
    admin.open();
    admin.executeDirect(statement);
    admin.close();
}

} // namespace

ScratchDatabase::ScratchDatabase(const QString &prefix, int number)
    : m_name(QStringLiteral("quendra_%1_%2").arg(prefix).arg(QCoreApplication::applicationPid()))
{
    // A negative number adds nothing; prefix "load", process 4242 and number 2 give
    // quendra_load_4242_2.
    if (number >= 0)
        m_name += QStringLiteral("_%1").arg(number);
    // Dropping first clears a database left behind by an earlier process with the same id, so
    // CREATE always starts from an empty database.
    runOnServer(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(m_name));
    runOnServer(QStringLiteral("CREATE DATABASE %1 CHARACTER SET utf8mb4").arg(m_name));
}

ScratchDatabase::~ScratchDatabase()
{
    // Only DbError is caught, so a failed drop does not escape the destructor.
    try {
        runOnServer(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(m_name));
    } catch (const DbError &) {
        // A database left behind on the private test server does no harm.
    }
}

} // namespace MariaDbTestServer
