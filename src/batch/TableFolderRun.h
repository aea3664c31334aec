#pragma once

#include <QString>

#include <functional>

struct BatchArguments;
class SqlConnection;
class TCustomDataAccess;
struct BatchIo;

// The loop `export` and `import` share: every table argument, upper-cased,
// against the folder of --dir. A name that is no table of the database, a
// table whose work fails and a server error are reported behind the table's
// name and make the exit status 1, and the next table follows; Ctrl+C or
// SIGTERM ends the current table at its next record and skips the rest.
// `transfer` does one table and returns false when it failed (it reports
// why itself). Throws when the folder does not exist.
int TransferTablesOfFolder(SqlConnection &connection, const BatchArguments &arguments, BatchIo &io,
                           const QString &dirOption,
                           const std::function<bool(TCustomDataAccess &access, const QString &folderWithSeparator,
                                                    const QString &name)> &transfer);
