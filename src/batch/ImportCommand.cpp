#include "batch/BatchCommands.h"
#include "batch/BatchConnection.h"
#include "batch/TableFolderRun.h"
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
// import writes them; what else the user must know (header columns the table
// lacks, a quote left open) goes to standard error. Refused records, a
// missing or unreadable file and any error make the exit status 1; an error
// of one table is reported with its name and the next table is imported.
// Ctrl+C or SIGTERM stops the import before its next record (or the record
// whose insert the server stopped): every record is committed by itself, so
// the table keeps exactly the records before that line, and standard error
// names the line. The server's own tables are never imported into: each is
// reported as "NAME: Systemtabelle, nicht importiert" and makes the exit
// status 1.

namespace {

const QString DirOption = QStringLiteral("--dir");

qint32 refusedRecords(const TImportResult &result)
{
    return result.OtherErrors + result.DuplicateKeyErrors + result.ForeignKeyErrors;
}

// The outcome of one table; true when it went through without a fault.
bool importTable(TCustomDataAccess &access, const QString &folderWithSeparator, const QString &name,
                 const QString &sqlTable, BatchIo &io)
{
    const QString path = folderWithSeparator + name + QStringLiteral(".csv");
    if (!QFileInfo::exists(path)) {
        io.out << ImportLogLineFileMissing(name) << '\n';
        io.out.flush();
        return false;
    }
    QElapsedTimer timer;
    timer.start();
    TImportResult result;
    try {
        access.ImportTableFromCSV(folderWithSeparator, name, sqlTable, true, result);
    } catch (const QuendraError &) {
        // Records inserted before the error stay: their count is told first.
        if (result.Imported > 0 || refusedRecords(result) > 0) {
            io.out << ImportLogLine(name, result, timer.elapsed() / 1000) << '\n';
            io.out.flush();
        }
        throw;
    }
    if (result.FileUnreadable) {
        io.out << ImportLogLineFileUnreadable(name) << '\n';
        io.out.flush();
        PrintError(io, QStringLiteral("%1: Die Datei %2 konnte nicht gelesen werden.").arg(name, QDir::toNativeSeparators(path)));
        return false;
    }
    io.out << ImportLogLine(name, result, timer.elapsed() / 1000) << '\n';
    io.out.flush();
    for (const QString &note : std::as_const(result.Notes))
        PrintError(io, QStringLiteral("%1: %2").arg(name, note));
    if (refusedRecords(result) > 0) {
        PrintError(io, QStringLiteral("%1: %2 Sätze wurden abgewiesen (siehe %1_Error.csv und %1.Log).")
                           .arg(name)
                           .arg(refusedRecords(result)));
        return false;
    }
    return true;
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
            return TransferTablesOfFolder(
                connection, arguments, io, DirOption, FolderTransfer::Import,
                [&io](TCustomDataAccess &access, const QString &folder, const QString &name, const QString &sqlTable) {
                    return importTable(access, folder, name, sqlTable, io);
                });
        });
}
