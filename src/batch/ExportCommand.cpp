#include "batch/BatchCommands.h"
#include "batch/BatchConnection.h"
#include "batch/MultiDatabaseRun.h"
#include "batch/TableFolderRun.h"
#include "exchange/CustomDataAccess.h"

#include <QCoreApplication>

// quendra-batch export --dir DIR [--header] TABLE... CONNECTION
//
// Writes each table to DIR/NAME.csv (NAME in capitals) in the table file
// format; an empty table writes no file and removes an older one. Prints
// nothing on success. An error of one table is reported with its name and
// the others are still exported; any error makes the exit status 1. Every
// file is written under a temporary name and renamed when complete: Ctrl+C
// or SIGTERM leaves the files of the tables finished before and no other.

namespace {

const QString DirOption = QStringLiteral("--dir");
const QString HeaderFlag = QStringLiteral("--header");

} // namespace

int RunExportCommand(const QStringList &args, BatchIo &io)
{
    const QString usage = QCoreApplication::translate(
        "ExportCommand",
        "Aufruf: quendra-batch export --dir VERZEICHNIS [--header] TABELLE... VERBINDUNG\n"
        "  Exportiert jede Tabelle nach VERZEICHNIS/TABELLE.csv (Name in Großbuchstaben).\n"
        "  --header   erste Zeile mit den Feldnamen\n");
    // With --all each database exports into a folder of its own below --dir.
    const DatabaseRunTraits traits{QCoreApplication::translate("ExportCommand", "Tabelle"),
                                   QCoreApplication::translate("ExportCommand", "Tabellen"),
                                   {DirOption},
                                   {}};
    return RunOnDatabases(
        args, io, usage, {HeaderFlag}, {DirOption},
        [](const BatchArguments &arguments) { return CheckFolderAndTables(arguments, DirOption); }, traits,
        [](SqlConnection &connection, const BatchArguments &arguments, BatchIo &io) {
            return TransferTablesOfFolder(
                connection, arguments, io, DirOption, FolderTransfer::Export,
                [&io, &arguments](TCustomDataAccess &access, const QString &folder, const QString &name,
                                  const QString &sqlTable) {
                    if (access.ExportTableToCSV(folder, name, sqlTable, QString(), arguments.has(HeaderFlag))) {
                        if (io.outcome)
                            ++io.outcome->done;
                        return true;
                    }
                    PrintError(io, QCoreApplication::translate("ExportCommand", "Die Datei %1.csv konnte nicht exportiert werden.").arg(name));
                    return false;
                });
        });
}
