#include "batch/BatchCommands.h"
#include "batch/BatchConnection.h"
#include "batch/BatchTables.h"
#include "batch/InterruptibleWork.h"
#include "exchange/CustomDataAccess.h"
#include "tables/IndexStatistics.h"

#include <QCoreApplication>

// quendra-batch statistics TABLE... CONNECTION
//
// Recomputes the index statistics of the named tables as "ID&X Statistics"
// does (Firebird: SET STATISTICS INDEX for every index; Oracle: ANALYZE
// TABLE; SQL Server and MySQL: nothing) and prints one line per index
// treated: "Tabelle;Index" (Oracle treats every index of a table at once:
// "Tabelle;*"). An error of SET STATISTICS ends the command with exit 1.
// Ctrl+C or SIGTERM ends it before the next table.

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("StatisticsCommand", text);
}

} // namespace

int RunStatisticsCommand(const QStringList &args, BatchIo &io)
{
    const QString usage = tr("Aufruf: quendra-batch statistics TABELLE... VERBINDUNG\n"
                             "  Berechnet die Statistik der Indizes der Tabellen neu und gibt je\n"
                             "  behandeltem Index \"Tabelle;Index\" aus.\n");
    const auto check = [](const BatchArguments &arguments) {
        return BatchTables::missingTableProblem(arguments.positional);
    };
    return RunOnConnection(
        args, io, usage, {}, {}, check, [&io](SqlConnection &connection, const BatchArguments &arguments) {
            const BatchTables known(connection);
            const BatchTables::Resolved resolved = known.resolveAll(arguments.positional);
            if (!resolved.problem.isEmpty()) {
                PrintError(io, resolved.problem);
                return int(beFailed);
            }
            TCustomDataAccess access(&connection);
            IndexStatistics statistics(access);
            InterruptibleWork work(io.interrupt);
            IndexStatistics::Result result;
            try {
                result = statistics.Run(resolved.tables, work);
            } catch (const QuendraError &error) {
                io.out.flush();
                PrintError(io, tr("Die Statistik der Indizes konnte nicht neu berechnet werden: %1").arg(error.message()));
                return int(beFailed);
            }
            for (const TreatedIndex &index : result.treated)
                io.out << index.table << ';' << (index.index.isEmpty() ? QStringLiteral("*") : index.index) << '\n';
            if (result.stopped) {
                io.out.flush();
                PrintError(io, IndexStatistics::stoppedText(result.done, result.total));
                return int(beFailed);
            }
            return int(beOk);
        });
}
