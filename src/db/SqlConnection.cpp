/*
 * Picks a backend from the driver library name, holds the backend connection while open, and
 * forwards the connection's work to it. open() takes the override backend or the one
 * BackendForLibrary finds, connects, and stores the connection only once the connect succeeds.
 * Queries register themselves here, so close() can release their results and prepared statements
 * before the backend connection is dropped. Every forwarding method goes through driver(), which
 * throws while closed. The destructor closes, then tells each registered query that the connection
 * is gone.
 */
#include "db/SqlConnection.h"

#include "db/BackendNames.h"
#include "db/SqlQuery.h"
#include "db/firebird/FirebirdBackend.h"
#include "db/mariadb/MariaDbBackend.h"
#include "db/odbc/OdbcBackend.h"

#include <QCoreApplication>
#include <vector>

namespace {

// Library names compare ignoring letter case.
bool sameLibrary(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

// The names are checked in this order. A name that matches none yields nullptr, which open() turns
// into a DbError.
std::shared_ptr<DriverBackend> BackendForLibrary(const QString &libraryName)
{
    if (sameLibrary(libraryName, BackendNames::FirebirdLibrary))
        return CreateFirebirdBackend();
    if (sameLibrary(libraryName, BackendNames::MariaDbLibrary))
        return CreateMariaDbBackend();
    // One ODBC backend serves both kinds; it reads the library name from the settings.
    if (sameLibrary(libraryName, BackendNames::OdbcMssqlLibrary) || sameLibrary(libraryName, BackendNames::OdbcOracleLibrary))
        return CreateOdbcBackend();
    return nullptr;
}

SqlConnection::SqlConnection() = default;

SqlConnection::~SqlConnection()
{
    close();
    // Each query marks itself as cut off, so its own destructor later skips detachQuery on this
    // destroyed object.
    for (SqlQuery *query : m_queries)
        query->connectionGone();
}

void SqlConnection::open()
{
    // Closing first releases whatever the queries hold from a previous connection. If the connect
    // below throws, the connection is left closed.
    close();
    // An override set through setBackendOverride wins over the library name.
    std::shared_ptr<DriverBackend> backend = m_backendOverride ? m_backendOverride : BackendForLibrary(m_settings.libraryName);
    if (!backend) {
        throw DbError(QCoreApplication::translate("SqlConnection",
                                                  "Für die Treiberbibliothek „%1“ gibt es keinen Datenbanktreiber.")
                          .arg(m_settings.libraryName));
    }
    std::unique_ptr<DriverConnection> connection = backend->connect(m_settings);
    if (!connection) {
        throw DbError(QCoreApplication::translate("SqlConnection", "Die Datenbankverbindung konnte nicht hergestellt werden."));
    }
    // m_driver is only set after a successful connect, so isOpen() stays false whenever open()
    // throws.
    m_driver = std::move(connection);
}

void SqlConnection::close()
{
    // The queries go first because their cursors and prepared statements belong to the backend
    // connection. They stay registered, and a second close() only repeats releases that are then
    // empty.
    for (SqlQuery *query : m_queries) {
        query->close();
        query->unprepare();
    }
    m_driver.reset();
}

void SqlConnection::attachQuery(SqlQuery *query)
{
    m_queries.push_back(query);
}

void SqlConnection::detachQuery(SqlQuery *query)
{
    // std::erase removes every occurrence of the pointer.
    std::erase(m_queries, query);
}

void SqlConnection::setBackendOverride(std::shared_ptr<DriverBackend> backend)
{
    m_backendOverride = std::move(backend);
}

DriverConnection &SqlConnection::driver()
{
    // Each forwarding method below goes through this check, so each of them throws DbError while
    // the connection is closed.
    if (!m_driver)
        throw DbError(QCoreApplication::translate("SqlConnection", "Die Datenbank ist nicht geöffnet."));
    return *m_driver;
}

void SqlConnection::setOption(int code, int value)
{
    driver().setOption(code, value);
}

qint64 SqlConnection::executeDirect(const QString &statement)
{
    return driver().executeDirect(statement);
}

std::unique_ptr<DriverCursor> SqlConnection::openDirect(const QString &statement)
{
    return driver().openDirect(statement);
}

void SqlConnection::startTransaction(const TTransactionDesc &desc)
{
    driver().startTransaction(desc);
}

void SqlConnection::commit()
{
    driver().commit();
}

void SqlConnection::rollback()
{
    driver().rollback();
}

bool SqlConnection::inTransaction() const
{
    // Unlike the forwarding methods, this one does not throw when closed; it returns false.
    return m_driver && m_driver->inTransaction();
}

QStringList SqlConnection::tableNames(bool systemTables)
{
    return driver().tableNames(systemTables);
}
