#pragma once

#include "db/Driver.h"

#include <QString>
#include <memory>

// The backend of the Interbase kind: Firebird's client library (loaded at
// the first connect), a local database file through the embedded engine or
// "host:path" through a server.
class FirebirdBackend : public DriverBackend
{
public:
    // Reads "Database", "User_Name", "Password", "ServerCharSet" (default
    // NONE), "Interbase TransIsolation" and "WaitOnLocks" from the settings;
    // "BlobSize" is accepted, blobs are always read in full.
    std::unique_ptr<DriverConnection> connect(const TConnectionSettings &settings) override;
};

std::shared_ptr<DriverBackend> CreateFirebirdBackend();

// Creates a new database file (for tests, the demo database and the
// benchmarks). `path` may be "host:path" for a server; `charset` is the
// database's default character set (empty: none given, i.e. NONE). Throws
// DbError.
void CreateFirebirdDatabase(const QString &path, const QString &charset, const QString &user = "SYSDBA",
                            int dialect = 3, const QString &clientLibrary = QString());
