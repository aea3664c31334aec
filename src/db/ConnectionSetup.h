#pragma once

#include "db/ConnectionDefaults.h"
#include "db/DatabaseKind.h"

#include <QString>

class SqlConnection;

// The kind of a configured connection, read from its driver library name
// (letter case ignored): dkOracle or dkMSSQL for their libraries, dkInterbase
// for every other name, so a MySQL connection counts as dkInterbase here.
DatabaseKind DetectDatabaseKind(const SqlConnection &connection);

// Fills the settings of `connection` for `kind` (codes 0 to 3) without
// opening it: names, libraries, entry function and the parameter list with
// the kind's defaults for an empty user name or password. Any other code
// only clears the parameter list. The default passwords come from the
// installed defaults file, or from `defaults` in the second form.
void SetupConnection(SqlConnection &connection, DatabaseKind kind, const QString &database, const QString &userName,
                     const QString &password, const QString &hostName);
void SetupConnection(SqlConnection &connection, DatabaseKind kind, const QString &database, const QString &userName,
                     const QString &password, const QString &hostName, const ConnectionDefaults &defaults);

// Prepares the session of an open connection for its detected kind (driver
// options, the Oracle session statements) and sets OracleServerVersion.
void SetupSession(SqlConnection &connection);
