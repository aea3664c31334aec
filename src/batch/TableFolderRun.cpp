#include "batch/TableFolderRun.h"

#include "batch/BatchArguments.h"
#include "batch/BatchCommands.h"
#include "batch/BatchConnection.h"
#include "batch/BatchInterrupt.h"
#include "batch/BatchTables.h"
#include "common/Error.h"
#include "exchange/CustomDataAccess.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

int TransferTablesOfFolder(SqlConnection &connection, const BatchArguments &arguments, BatchIo &io,
                           const QString &dirOption,
                           const std::function<bool(TCustomDataAccess &access, const QString &folderWithSeparator,
                                                    const QString &name)> &transfer)
{
    const QString folder = arguments.value(dirOption);
    if (!QFileInfo(folder).isDir())
        throw QuendraError(QCoreApplication::translate("TableFolderRun", "Das Verzeichnis %1 gibt es nicht.").arg(folder));
    const QString folderWithSeparator = QDir(folder).path() + QLatin1Char('/');
    const BatchTables tables(connection);
    TCustomDataAccess access(&connection);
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
            } else if (!transfer(access, folderWithSeparator, name)) {
                rc = beFailed;
            }
        } catch (const QuendraError &error) {
            // The server's text as it stands, behind the table it concerns.
            PrintError(io, QStringLiteral("%1: %2").arg(name, error.message()));
            rc = beFailed;
        }
    }
    return rc;
}
