/*
 * Runs a transfer callback for each named table against one folder, for either import or export.
 * The folder is checked first, and a missing one throws before any table is touched. Each name is
 * resolved through BatchTables. Unknown or ambiguous names are reported and skipped, and on import
 * so are system tables. Each skip marks the run as failed but does not end it. One
 * TCustomDataAccess serves every table, and a noticed stop ends the loop before the next table.
 */
#include "batch/TableFolderRun.h"

#include "batch/BatchArguments.h"
#include "batch/BatchCommands.h"
#include "batch/BatchConnection.h"
#include "batch/BatchInterrupt.h"
#include "batch/BatchTables.h"
#include "common/Error.h"
#include "console/IdentifierQuoting.h"
#include "exchange/CustomDataAccess.h"
#include "tables/SystemTables.h"
#include "tables/TableOverview.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

int TransferTablesOfFolder(SqlConnection &connection, const BatchArguments &arguments, BatchIo &io,
                           const QString &dirOption, FolderTransfer direction,
                           const std::function<bool(TCustomDataAccess &access, const QString &folderWithSeparator,
                                                    const QString &fileTable, const QString &sqlTable)> &transfer)
{
    const QString folder = arguments.value(dirOption);
    if (!QFileInfo(folder).isDir())
        throw QuendraError(QCoreApplication::translate("TableFolderRun", "Das Verzeichnis %1 gibt es nicht.").arg(folder));
    // The trailing "/" lets the callback put a file name directly after the folder.
    const QString folderWithSeparator = QDir(folder).path() + QLatin1Char('/');
    const BatchTables tables(connection);
    const IdentifierQuoting quoting = IdentifierQuoting::forConnection(connection);
    // Only imports load the system table list; on export it stays empty, so no table is skipped as
    // a system table.
    std::optional<SystemTables> system;
    if (direction == FolderTransfer::Import)
        system = SystemTables::forConnection(connection);
    TCustomDataAccess access(&connection);
    const auto stopped = [&io] { return io.interrupt && io.interrupt->stopNoticed(); };
    // The same stop check serves both the data access and the loop, so a stop can end work inside
    // a table as well as between tables.
    access.setStopCheck(stopped);
    int rc = beOk;
    for (const QString &table : arguments.positional) {
        if (stopped())
            break;
        const std::optional<ListedTable> listed = tables.resolve(table);
        if (!listed) {
            // A name that is present but does not resolve to a single table is reported as
            // ambiguous rather than unknown.
            PrintError(io, tables.contains(table) ? BatchTables::ambiguousTableText(table)
                                                  : BatchTables::unknownTableText(table));
            rc = beFailed;
            continue;
        }
        const QString name = TableOverview::FileTableName(*listed);
        if (system && system->isSystem(*listed)) {
            // This note goes to standard output, not standard error, yet it still makes the exit
            // status a failure.
            io.out << SystemTables::notImportedText(name) << '\n';
            io.out.flush();
            rc = beFailed;
            continue;
        }
        try {
            // The callback receives the table name used for the file and the catalogue name quoted
            // for SQL. A false return marks failure without a message here.
            if (!transfer(access, folderWithSeparator, name, quoting.quote(listed->catalogueName)))
                rc = beFailed;
        } catch (const QuendraError &error) {
            // The server's text as it stands, behind the table it concerns.
            PrintError(io, QStringLiteral("%1: %2").arg(name, error.message()));
            rc = beFailed;
        }
    }
    return rc;
}
