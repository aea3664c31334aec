/*
 * Decides whether a listed table belongs to the server itself. forConnection settles once which
 * server rule applies: by the client library for MariaDB/MySQL, otherwise by the detected database
 * kind. It also fixes the schema that unqualified names live in. isSystem trusts the catalogue's
 * own flag first, then judges the name: on Firebird by its prefix, on the others by comparing its
 * schema without regard to case against a fixed list.
 */
#include "tables/SystemTables.h"

#include "db/BackendNames.h"
#include "db/ConnectionSetup.h"
#include "db/Driver.h"
#include "db/SqlConnection.h"

#include <QCoreApplication>
#include <QStringList>

#include <memory>

namespace {

// Case-insensitive, so "SYS", "sys" and "Sys" all match the same list entry.
bool isOneOf(const QString &name, const QStringList &names)
{
    return names.contains(name, Qt::CaseInsensitive);
}

const QStringList &mySqlSchemas()
{
    static const QStringList schemas = {QStringLiteral("mysql"), QStringLiteral("sys"),
                                        QStringLiteral("information_schema"), QStringLiteral("performance_schema")};
    return schemas;
}

// The schemas an Oracle installation creates for itself.
const QStringList &oracleSchemas()
{
    static const QStringList schemas = {
        QStringLiteral("SYS"),     QStringLiteral("SYSTEM"),    QStringLiteral("OUTLN"),   QStringLiteral("DBSNMP"),
        QStringLiteral("XDB"),     QStringLiteral("MDSYS"),     QStringLiteral("CTXSYS"),  QStringLiteral("ORDSYS"),
        QStringLiteral("ORDDATA"), QStringLiteral("WMSYS"),     QStringLiteral("EXFSYS"),  QStringLiteral("OLAPSYS"),
        QStringLiteral("DVSYS"),   QStringLiteral("LBACSYS"),   QStringLiteral("AUDSYS"),  QStringLiteral("APPQOSSYS"),
        QStringLiteral("OJVMSYS"), QStringLiteral("GSMADMIN_INTERNAL"), QStringLiteral("DBSFWUSER"),
        QStringLiteral("REMOTE_SCHEDULER_AGENT"), QStringLiteral("SYSBACKUP"), QStringLiteral("SYSDG"),
        QStringLiteral("SYSKM"),   QStringLiteral("SYSRAC"),    QStringLiteral("XS$NULL")};
    return schemas;
}

const QStringList &sqlServerSchemas()
{
    static const QStringList schemas = {QStringLiteral("sys"), QStringLiteral("INFORMATION_SCHEMA")};
    return schemas;
}

// The text before the first dot, e.g. "sys.objects" gives "sys". No dot, or a dot in first place
// (".x"), gives an empty schema.
QString schemaOf(const QString &qualifiedName)
{
    const qsizetype dot = qualifiedName.indexOf(u'.');
    return dot > 0 ? qualifiedName.left(dot) : QString();
}

} // namespace

SystemTables SystemTables::forConnection(SqlConnection &connection)
{
    const QString &library = connection.settings().libraryName;
    // The library name is checked before DetectDatabaseKind, which reports a MySQL connection as
    // Interbase and would otherwise apply the Firebird prefixes to it.
    if (library.compare(BackendNames::MariaDbLibrary, Qt::CaseInsensitive) == 0) {
        QString database;
        // A closed connection, or a query that returns no row, leaves the schema empty, so then
        // only names qualified with a schema can be judged.
        if (connection.isOpen()) {
            const std::unique_ptr<DriverCursor> cursor = connection.openDirect(QStringLiteral("select database()"));
            if (cursor->next())
                database = cursor->value(0).toString();
        }
        return SystemTables(Server::MySql, database);
    }
    switch (DetectDatabaseKind(connection)) {
    case dkOracle:
        // The user name as given in the connection parameters; the comparison ignores case, so its
        // spelling there does not matter.
        return SystemTables(Server::Oracle, connection.settings().params.value(QStringLiteral("User_Name")));
    case dkMSSQL:
        return SystemTables(Server::SqlServer, QString());
    default:
        // Interbase and every other kind not named above use the Firebird prefixes.
        return SystemTables(Server::Firebird, QString());
    }
}

bool SystemTables::isSystem(const ListedTable &table) const
{
    // The catalogue's flag wins. Otherwise the catalogue spelling is judged, or the shown name
    // when no catalogue spelling is stored.
    return table.system || isSystemName(table.catalogueName.isEmpty() ? table.name : table.catalogueName);
}

bool SystemTables::isSystemName(const QString &catalogueName) const
{
    const QString schema = schemaOf(catalogueName);
    switch (m_server) {
    case Server::Firebird:
        for (const char *prefix : {"RDB$", "MON$", "SEC$"}) {
            if (catalogueName.startsWith(QLatin1String(prefix), Qt::CaseInsensitive))
                return true;
        }
        return false;
    case Server::MySql:
        // An unqualified name takes the current database as its schema. With database "mysql",
        // "user" counts as system but "shop.user" does not; with no known database, unqualified
        // names never match.
        return isOneOf(schema.isEmpty() ? m_schema : schema, mySqlSchemas());
    case Server::Oracle:
        return isOneOf(schema.isEmpty() ? m_schema : schema, oracleSchemas());
    case Server::SqlServer:
        // SQL Server has no remembered schema: only a name qualified with sys or
        // INFORMATION_SCHEMA counts as system.
        return isOneOf(schema, sqlServerSchemas());
    }
    return false;
}

QString SystemTables::notEmptiedText(const QString &fileTableName)
{
    return QCoreApplication::translate("SystemTables", "%1: Systemtabelle, nicht geleert").arg(fileTableName);
}

QString SystemTables::notImportedText(const QString &fileTableName)
{
    return QCoreApplication::translate("SystemTables", "%1: Systemtabelle, nicht importiert").arg(fileTableName);
}
