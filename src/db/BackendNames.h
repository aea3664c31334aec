#pragma once

#include <QString>

// The driver library names that select our backends, and the client
// libraries those backends load at open (with dlopen, so that a missing
// library is a German error message, not a failed program start).
namespace BackendNames {

inline const QString FirebirdLibrary = QStringLiteral("quendra-firebird");
inline const QString MariaDbLibrary = QStringLiteral("quendra-mariadb");
inline const QString OdbcMssqlLibrary = QStringLiteral("quendra-odbc-mssql");
inline const QString OdbcOracleLibrary = QStringLiteral("quendra-odbc-oracle");

inline const QString FirebirdClient = QStringLiteral("libfbclient.so.2");
inline const QString MariaDbClient = QStringLiteral("libmariadb.so.3");
inline const QString OdbcClient = QStringLiteral("libodbc.so.2");

} // namespace BackendNames
