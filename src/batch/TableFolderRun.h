#pragma once

#include <QString>

#include <functional>

struct BatchArguments;
class SqlConnection;
class TCustomDataAccess;
struct BatchIo;

// The loop `export` and `import` share: every table argument against the
// folder of --dir. The argument names a table of the catalogue (exactly, or
// the one table that matches without regard to letter case); its file is
// named as the table overview names it (a to z in capitals, other letters
// as they are: "straße" -> STRAßE.csv), and its statements get the
// catalogue spelling, quoted for the kind where needed. A name that is no table of the database, a
// table whose work fails and a server error are reported behind the table's
// name and make the exit status 1, and the next table follows; Ctrl+C or
// SIGTERM ends the current table at its next record and skips the rest.
// `transfer` does one table and returns false when it failed (it reports
// why itself). Throws when the folder does not exist.
//
// Importing passes over the server's own tables (SystemTables: MON$..., the
// tables of the mysql schema) as the table overview does, with its line
// "NAME: Systemtabelle, nicht importiert" on standard output and exit status
// 1; exporting one is a fair request.
enum class FolderTransfer { Export, Import };
int TransferTablesOfFolder(SqlConnection &connection, const BatchArguments &arguments, BatchIo &io,
                           const QString &dirOption, FolderTransfer direction,
                           const std::function<bool(TCustomDataAccess &access, const QString &folderWithSeparator,
                                                    const QString &fileTable, const QString &sqlTable)> &transfer);
