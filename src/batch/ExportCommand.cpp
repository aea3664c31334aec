#include "batch/BatchCommands.h"
#include "batch/BatchConnection.h"
#include "batch/BatchInterrupt.h"
#include "batch/BatchTables.h"
#include "exchange/CustomDataAccess.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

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
    return RunOnConnection(
        args, io, usage, {HeaderFlag}, {DirOption},
        [](const BatchArguments &arguments) { return CheckFolderAndTables(arguments, DirOption); },
        [&io](SqlConnection &connection, const BatchArguments &arguments) {
            const QString folder = arguments.value(DirOption);
            if (!QFileInfo(folder).isDir())
                throw QuendraError(
                    QCoreApplication::translate("ExportCommand", "Das Verzeichnis %1 gibt es nicht.").arg(folder));
            const QString folderWithSeparator = QDir(folder).path() + QLatin1Char('/');
            const BatchTables tables(connection);
            TCustomDataAccess access(&connection);
            // Ctrl+C or SIGTERM ends the table at its next record and skips the tables after it.
            const auto stopped = [&io] { return io.interrupt && io.interrupt->interrupted(); };
            access.setStopCheck(stopped);
            int rc = beOk;
            for (const QString &table : arguments.positional) {
                if (stopped())
                    break;
                const QString name = table.toUpper();
                try {
                    if (!tables.contains(name)) {
                        PrintError(io, BatchTables::unknownTableText(table));
                        rc = beFailed;
                    } else if (!access.ExportTableToCSV(folderWithSeparator, name, QString(), arguments.has(HeaderFlag))) {
                        PrintError(io, QCoreApplication::translate("ExportCommand", "Die Datei %1.csv konnte nicht exportiert werden.").arg(name));
                        rc = beFailed;
                    }
                } catch (const QuendraError &error) {
                    // The server's text as it stands, behind the table it concerns.
                    PrintError(io, QStringLiteral("%1: %2").arg(name, error.message()));
                    rc = beFailed;
                }
            }
            return rc;
        });
}
