/*
 * Turns a database kind and login data into connection settings, and prepares a freshly opened
 * session. SetupConnection clears the parameter list and lets the kind's setup function fill in
 * the names through applyNames and the parameters, supplying default user names and, for Interbase
 * and Oracle, default passwords. DetectDatabaseKind later reads the kind back from the library
 * name alone. SetupSession uses that kind to set driver options and, for Oracle, to run the
 * session statements and record the server version.
 */
#include "db/ConnectionSetup.h"

#include "db/BackendNames.h"
#include "db/DbValue.h"
#include "db/SqlConnection.h"

#include <array>

namespace {

// Case-insensitive membership test; an empty list gives false.
bool isOneOf(const QString &name, std::initializer_list<QString> candidates)
{
    for (const QString &candidate : candidates) {
        if (name.compare(candidate, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// The kind-specific names of the settings.
struct KindSettings {
    QString connectionName;   // empty: left as it is
    QString driverName;
    QString libraryName;
    QString vendorLib;
    QString getDriverFunc;
};

// The connection name changes only when the kind supplies one, which only MySQL does; the other
// four names are always overwritten.
void applyNames(TConnectionSettings &settings, const KindSettings &names)
{
    if (!names.connectionName.isEmpty())
        settings.connectionName = names.connectionName;
    settings.driverName = names.driverName;
    settings.getDriverFunc = names.getDriverFunc;
    settings.libraryName = names.libraryName;
    settings.vendorLib = names.vendorLib;
}

void setupInterbase(TConnectionSettings &settings, const QString &database, QString userName, QString password,
                    const ConnectionDefaults &defaults)
{
    // userName and password are taken by value so that the defaults can be filled in locally; only
    // empty arguments are replaced.
    if (userName.isEmpty())
        userName = QStringLiteral("sysdba");
    if (password.isEmpty())
        password = defaults.interbasePassword;
    applyNames(settings, {QString(), QStringLiteral("Interbase"), BackendNames::FirebirdLibrary,
                          BackendNames::FirebirdClient, QStringLiteral("getSQLDriverINTERBASE")});
    ConnectionParams &params = settings.params;
    params.setValue(QStringLiteral("Database"), database);
    params.setValue(QStringLiteral("User_Name"), userName);
    params.setValue(QStringLiteral("Password"), password);
    // An empty value keeps RowsetSize out of the list.
    params.setValue(QStringLiteral("RowsetSize"), QString());
    params.setValue(QStringLiteral("BlobSize"), QStringLiteral("-1"));
    params.setValue(QStringLiteral("ServerCharSet"), QStringLiteral("WIN1252"));
    params.setValue(QStringLiteral("Interbase TransIsolation"), QStringLiteral("readcommited"));
}

void setupOracle(TConnectionSettings &settings, const QString &database, QString userName, QString password,
                 const ConnectionDefaults &defaults)
{
    // The Oracle user defaults to the database name, so an empty user for database "PROD" logs in
    // as "PROD".
    if (userName.isEmpty())
        userName = database;
    if (password.isEmpty())
        password = defaults.oraclePassword;
    // "server:port:SID" is the direct network mode, in which the driver
    // library is its own client library; otherwise a service name.
    const bool direct = database.contains(u':');
    applyNames(settings, {QString(), QStringLiteral("Oracle"), BackendNames::OdbcOracleLibrary,
                          direct ? BackendNames::OdbcOracleLibrary : BackendNames::OdbcClient,
                          direct ? QStringLiteral("getSQLDriverORANET") : QStringLiteral("getSQLDriverORA")});
    ConnectionParams &params = settings.params;
    params.setValue(QStringLiteral("Database"), database);
    params.setValue(QStringLiteral("User_Name"), userName);
    params.setValue(QStringLiteral("Password"), password);
    params.setValue(QStringLiteral("RowsetSize"), QStringLiteral("350"));
}

// SQL Server gets no default password, so an empty password simply leaves the Password entry out
// of the list.
void setupMssql(TConnectionSettings &settings, const QString &database, QString userName, const QString &password,
                const QString &hostName)
{
    if (userName.isEmpty())
        userName = QStringLiteral("sa");
    applyNames(settings, {QString(), QStringLiteral("SQLServer"), BackendNames::OdbcMssqlLibrary, BackendNames::OdbcClient,
                          QStringLiteral("getSQLDriverSQLServer")});
    ConnectionParams &params = settings.params;
    // An empty host name is left out the same way.
    params.setValue(QStringLiteral("HostName"), hostName);
    // Spelled "DataBase" here, but lookups ignore case, so value("Database") still finds it.
    params.setValue(QStringLiteral("DataBase"), database);
    params.setValue(QStringLiteral("User_Name"), userName);
    params.setValue(QStringLiteral("Password"), password);
}

void setupMySql(TConnectionSettings &settings, const QString &database, QString userName, const QString &password,
                const QString &hostName)
{
    if (userName.isEmpty())
        userName = QStringLiteral("root");
    // MySQL is the only kind that also sets the connection name, and it repeats the driver name as
    // a parameter.
    applyNames(settings, {QStringLiteral("OpenMySQL50"), QStringLiteral("OpenMySQL50"), BackendNames::MariaDbLibrary,
                          BackendNames::MariaDbClient, QStringLiteral("getSQLDriverMYSQL50")});
    ConnectionParams &params = settings.params;
    params.setValue(QStringLiteral("DriverName"), QStringLiteral("OpenMySQL50"));
    params.setValue(QStringLiteral("HostName"), hostName);
    params.setValue(QStringLiteral("Database"), database);
    params.setValue(QStringLiteral("User_Name"), userName);
    params.setValue(QStringLiteral("Password"), password);
    params.setValue(QStringLiteral("BlobSize"), QStringLiteral("-1"));
}

void setupOracleSession(SqlConnection &connection)
{
    connection.setOption(102, 0);
    connection.setOption(205, 10);

    // The role is named ROLE followed directly by the user name; a user
    // without such a role simply goes on without it.
    try {
        // The user name comes from the parameter list that SetupConnection filled; for user "ABC"
        // this runs "set role ROLEABC".
        connection.executeDirect(QStringLiteral("set role ROLE") + connection.settings().params.value(QStringLiteral("User_Name")));
    } catch (const QuendraError &) {
    }

    // These statements have no catch, so a failure in any of them leaves SetupSession with the
    // error.
    static const std::array<QString, 3> sessionStatements = {
        QStringLiteral("alter session set nls_date_format = \"DD-MM-YYYY HH24:MI:SS\""),
        QStringLiteral("alter session set nls_language = german"),
        QStringLiteral("ALTER SESSION  set NLS_NUMERIC_CHARACTERS = \".,\""),
    };
    for (const QString &statement : sessionStatements)
        connection.executeDirect(statement);

    // A server that does not let the user read v$instance is taken for an
    // Oracle 8, so the join rewrite stays on.
    QString version = QStringLiteral("8.0.0.0");
    try {
        // A null cursor leaves the assumed version in place.
        std::unique_ptr<DriverCursor> cursor = connection.openDirect(QStringLiteral("select version from v$instance"));
        if (cursor) {
            const std::vector<TFieldDesc> &fields = cursor->fields();
            int column = -1;
            // The column is found by name, ignoring case, rather than by position.
            for (std::size_t i = 0; i < fields.size(); ++i) {
                if (fields[i].name.compare(QStringLiteral("Version"), Qt::CaseInsensitive) == 0) {
                    column = int(i);
                    break;
                }
            }
            if (column >= 0 && cursor->next()) {
                // An empty answer would read as "no Oracle session"; it counts as unknown.
                const QString text = DbValue::toText(cursor->value(column), fields[std::size_t(column)].type);
                if (!text.isEmpty())
                    version = text;
            }
            cursor->close();
        }
    } catch (const QuendraError &) {
        // Any driver error during the query or the read resets to the assumed version, even after
        // a value was partly taken.
        version = QStringLiteral("8.0.0.0");
    }
    // Set in every case, so after an Oracle session setup the version is never empty.
    SetOracleServerVersion(version);
}

} // namespace

DatabaseKind DetectDatabaseKind(const SqlConnection &connection)
{
    // Only the driver library name is compared; the vendor library and the entry function play no
    // part.
    const QString &library = connection.settings().libraryName;
    if (isOneOf(library, {BackendNames::OdbcOracleLibrary, QStringLiteral("dbexpoda.dll"), QStringLiteral("dbexpora.dll")}))
        return dkOracle;
    if (isOneOf(library, {BackendNames::OdbcMssqlLibrary, QStringLiteral("dbexpmss.dll"), QStringLiteral("dbexpsda.dll")}))
        return dkMSSQL;
    return dkInterbase;
}

void SetupConnection(SqlConnection &connection, DatabaseKind kind, const QString &database, const QString &userName,
                     const QString &password, const QString &hostName)
{
    // The defaults file is read only where a default password can apply.
    ConnectionDefaults defaults;
    // Example: an Oracle login with a given password, or any SQL Server or MySQL login, never
    // reads the defaults file.
    if (password.isEmpty() && (kind == dkInterbase || kind == dkOracle))
        defaults = InstalledConnectionDefaults();
    SetupConnection(connection, kind, database, userName, password, hostName, defaults);
}

void SetupConnection(SqlConnection &connection, DatabaseKind kind, const QString &database, const QString &userName,
                     const QString &password, const QString &hostName, const ConnectionDefaults &defaults)
{
    TConnectionSettings &settings = connection.settings();
    // Cleared first so that no parameter of an earlier kind survives; for a code outside the four
    // kinds the names stay as they were.
    settings.params.clear();
    switch (kind) {
    case dkInterbase:
        setupInterbase(settings, database, userName, password, defaults);
        break;
    case dkOracle:
        setupOracle(settings, database, userName, password, defaults);
        break;
    case dkMSSQL:
        setupMssql(settings, database, userName, password, hostName);
        break;
    case dkMySQL:
        setupMySql(settings, database, userName, password, hostName);
        break;
    default:
        break;
    }
}

void SetupSession(SqlConnection &connection)
{
    // Cleared first so that a session that is not Oracle leaves no version from an earlier Oracle
    // connection.
    SetOracleServerVersion(QString());
    switch (DetectDatabaseKind(connection)) {
    case dkOracle:
        setupOracleSession(connection);
        break;
    case dkMSSQL:
        connection.setOption(301, 1);
        connection.setOption(102, 0);
        break;
    default:
        break;
    }
}
