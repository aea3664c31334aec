/*
 * Builds the data module's connection with fixed Interbase driver settings and parameters, taking
 * only the password from the connection defaults. The connection is registered as the default
 * connection until the module is destroyed.
 */
#include "app/TdmDaten.h"

#include "db/BackendNames.h"
#include "db/DefaultConnection.h"

// Delegates so that both constructors fill the settings the same way; only the source of the
// defaults differs.
TdmDaten::TdmDaten() : TdmDaten(InstalledConnectionDefaults())
{
}

TdmDaten::TdmDaten(const ConnectionDefaults &defaults)
{
    TConnectionSettings &settings = m_connection.settings();
    settings.driverName = QStringLiteral("Interbase");
    settings.getDriverFunc = QStringLiteral("getSQLDriverINTERBASE");
    settings.libraryName = BackendNames::FirebirdLibrary;
    settings.vendorLib = BackendNames::FirebirdClient;
    // There is no login dialog; the user name and password come from the parameters below.
    settings.loginPrompt = false;

    // Entries with an empty value ("ErrorResourceFile=", "ServerCharSet=")
    // are absent in a parameter list; the driver's own default applies.
    ConnectionParams &params = settings.params;
    params.setValue(QStringLiteral("BlobSize"), QStringLiteral("-1"));
    params.setValue(QStringLiteral("CommitRetain"), QStringLiteral("False"));
    params.setValue(QStringLiteral("Database"), QStringLiteral("database.gdb"));
    params.setValue(QStringLiteral("ErrorResourceFile"), QString());
    params.setValue(QStringLiteral("LocaleCode"), QStringLiteral("0000"));
    params.setValue(QStringLiteral("Password"), defaults.interbasePassword);
    params.setValue(QStringLiteral("RoleName"), QStringLiteral("RoleName"));
    params.setValue(QStringLiteral("ServerCharSet"), QString());
    params.setValue(QStringLiteral("SQLDialect"), QStringLiteral("1"));
    params.setValue(QStringLiteral("Interbase TransIsolation"), QStringLiteral("ReadCommited"));
    params.setValue(QStringLiteral("User_Name"), QStringLiteral("sysdba"));
    params.setValue(QStringLiteral("WaitOnLocks"), QStringLiteral("True"));

    // The registered pointer refers to the member connection, so it is valid only while this
    // module lives; the destructor withdraws it.
    SetDefaultConnection(&m_connection);
}

TdmDaten::~TdmDaten()
{
    // Another module may have taken the slot meanwhile; only our own entry goes.
    if (DefaultConnection() == &m_connection)
        SetDefaultConnection(nullptr);
}
