#include "batch/BatchCommands.h"
#include "batch/BatchConnection.h"
#include "exchange/CustomDataAccess.h"
#include "exchange/ImportLogLine.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

// quendra-batch import --dir DIR TABLE... CONNECTION
//
// Imports each table from DIR/NAME.csv (NAME in capitals) and prints the
// import log line of each table, as the table overview's import log shows it.
// Refused records go to NAME_Error.csv and NAME.Log beside the file, as the
// import writes them; they and a missing file make the exit status 1.

namespace {

const QString DirOption = QStringLiteral("--dir");

qint32 refusedRecords(const TImportResult &result)
{
    return result.OtherErrors + result.DuplicateKeyErrors + result.ForeignKeyErrors;
}

} // namespace

int RunImportCommand(const QStringList &args, BatchIo &io)
{
    const QString usage
        = QCoreApplication::translate("ImportCommand",
                                      "Aufruf: quendra-batch import --dir VERZEICHNIS TABELLE... VERBINDUNG\n"
                                      "  Importiert jede Tabelle aus VERZEICHNIS/TABELLE.csv (Name in Großbuchstaben)\n"
                                      "  und gibt je Tabelle die Zeile des Importprotokolls aus.\n");
    return RunOnConnection(
        args, io, usage, {}, {DirOption},
        [](const BatchArguments &arguments) { return CheckFolderAndTables(arguments, DirOption); },
        [&io](SqlConnection &connection, const BatchArguments &arguments) {
            const QString folder = arguments.value(DirOption);
            if (!QFileInfo(folder).isDir())
                throw QuendraError(
                    QCoreApplication::translate("ImportCommand", "Das Verzeichnis %1 gibt es nicht.").arg(folder));
            const QDir dir(folder);
            const QString folderWithSeparator = dir.path() + QLatin1Char('/');
            TCustomDataAccess access(&connection);
            int rc = beOk;
            for (const QString &table : arguments.positional) {
                const QString name = table.toUpper();
                if (!QFileInfo(dir.filePath(name + QStringLiteral(".csv"))).isFile()) {
                    io.out << name << ": Datei nicht gefunden\n";
                    io.out.flush();
                    rc = beFailed;
                    continue;
                }
                QElapsedTimer timer;
                timer.start();
                TImportResult result;
                access.ImportTableFromCSV(folderWithSeparator, name, true, result);
                io.out << ImportLogLine(name, result, timer.elapsed() / 1000) << '\n';
                io.out.flush();
                if (refusedRecords(result) > 0) {
                    PrintError(io,
                               QCoreApplication::translate(
                                   "ImportCommand", "%1: %2 Sätze wurden abgewiesen (siehe %1_Error.csv und %1.Log).")
                                   .arg(name)
                                   .arg(refusedRecords(result)));
                    rc = beFailed;
                }
            }
            return rc;
        });
}
