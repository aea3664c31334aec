#pragma once

#include <QString>
#include <cstdint>

// The server kinds with their fixed codes; other parts compare with and pass
// around these numbers. dkCurrent is an argument value only: it stands for
// CurrentDatabaseKind() and is never stored.
enum DatabaseKind : std::uint8_t {
    dkInterbase = 0,
    dkOracle = 1,
    dkMSSQL = 2,
    dkMySQL = 3,
    dkCurrent = 4,
};

// The kind of the connection profile that was prepared last (starts as dkInterbase).
DatabaseKind CurrentDatabaseKind();
void SetCurrentDatabaseKind(DatabaseKind kind);

// dkCurrent replaced by CurrentDatabaseKind(); every other value unchanged.
DatabaseKind ResolveDatabaseKind(DatabaseKind kind);

// The Oracle server's version text of the open session; empty when no Oracle
// session was prepared. The join rewrite for Oracle runs only when it starts with "8.".
QString OracleServerVersion();
void SetOracleServerVersion(const QString &version);
