#pragma once

#include "batch/BatchArguments.h"
#include "batch/BatchCommands.h"

#include <QString>
#include <QStringList>
#include <functional>

class SqlConnection;

// The work of a data command on one open database; `io` is that database's
// own (each of its lines is printed with the profile's name in front).
using DatabaseBody = std::function<int(SqlConnection &, const BatchArguments &, BatchIo &)>;

// What a command is about when it runs on many databases.
struct DatabaseRunTraits {
    // What the summary counts: "1 Anweisung", "12 Anweisungen".
    QString one;
    QString many;
    // Options naming a folder (export --dir): each database writes into a
    // folder of its own below it, named after its profile.
    QStringList folderOptions = {};
    // Options naming a file (query --csv): each database writes the file
    // into a folder of its own beside it, named after its profile.
    QStringList fileOptions = {};
};

// The usage lines of --all, --parallel and --log-dir.
QString MultiDatabaseUsageText();

// A profile's name as a file or folder name: path separators, characters
// no file system takes and ".." become "_", a leading "." too.
QString ProfileFileName(const QString &profileName);

// Runs a data command as RunOnConnection does, or with "--all --profile
// INIDATEI [--name MUSTER] [--parallel N] [--log-dir VERZEICHNIS]" on every profile of the file
// (or those whose name matches MUSTER, with * and ?): each database on its
// own connection and worker thread, N at a time (4 unless given), a failing
// or unreachable one not stopping the others. Every output line of a
// database is prefixed with its profile's name ("Kunde_Meier: ..."), and a
// line is printed whole as soon as it is complete. At the end one summary line per profile:
// "ok (12 Anweisungen, 3,2 s)", its first failure, "nicht erreichbar (...)",
// "abgebrochen (...)" or "nicht gestartet"; with --log-dir each database's
// lines and its summary line also go to VERZEICHNIS/PROFIL.log. Exit 0 when every database
// succeeded, 1 otherwise, 130/143 after Ctrl+C or SIGTERM.
int RunOnDatabases(const QStringList &args, BatchIo &io, const QString &usage, const QStringList &flagNames,
                   const QStringList &valueOptionNames,
                   const std::function<QString(const BatchArguments &)> &checkArguments,
                   const DatabaseRunTraits &traits, const DatabaseBody &body);
