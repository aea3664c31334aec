#pragma once

#include <QString>

// The embedded engine keeps its lock files in $FIREBIRD_LOCK, by default
// /tmp/firebird, which the first process to use it creates for its own user
// and group only: every other user's engine then fails with "operating
// system directive access failed". So when FIREBIRD_LOCK is unset and the
// default folder exists but this process may not use it, the engine gets a
// folder of the user's own. Two engines cannot share a database file anyway
// (the engine opens it exclusively), so a folder per user is safe.
struct FirebirdLockChoice {
    bool lockVariableSet = false;     // FIREBIRD_LOCK given by the caller: left alone
    bool defaultFolderExists = false;
    bool defaultFolderUsable = false; // readable, writable and searchable
    QString runtimeFolder;            // $XDG_RUNTIME_DIR, may be empty
    QString cacheFolder;              // $XDG_CACHE_HOME or ~/.cache
};

// The folder to put into FIREBIRD_LOCK, or empty to leave the engine's
// default: $XDG_RUNTIME_DIR/quendra-firebird, else <cache>/quendra/firebird-lock.
QString FirebirdLockFolderFor(const FirebirdLockChoice &choice);

// Looks at this process and sets FIREBIRD_LOCK (creating the folder, for
// the user only) when needed. Called before the client library is loaded.
void UseUsableFirebirdLockFolder();
