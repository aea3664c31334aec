#include "batch/BatchCommands.h"
#include "batch/BatchConnection.h"
#include "batch/BatchInterrupt.h"
#include "batch/ScriptFile.h"
#include "batch/StatementRunner.h"
#include "console/ScriptSplitter.h"

#include <QCoreApplication>

// quendra-batch run [--continue] FILE CONNECTION
//
// Splits the script as the console does and runs it statement by statement.
// Each statement's message goes to standard output ("DDL-SQL erfolgreich",
// "SQL erfolgreich: 1.234 Records in 350 Ticks"), a query's rows as ";"
// separated CSV lines; a failing statement's message goes to standard error.
// The run stops at the first failure unless --continue; any failure makes
// the exit status 1.

namespace {

const QString ContinueFlag = QStringLiteral("--continue");

QString checkArguments(const BatchArguments &arguments)
{
    if (arguments.positional.isEmpty())
        return QCoreApplication::translate("RunCommand", "Keine Datei angegeben.");
    if (arguments.positional.size() > 1)
        return QCoreApplication::translate("RunCommand", "Nur eine Datei angeben, nicht %1 und %2.")
            .arg(arguments.positional.at(0), arguments.positional.at(1));
    if (arguments.positional.first().isEmpty())
        return QCoreApplication::translate("RunCommand", "Der Dateiname ist leer.");
    return QString();
}

} // namespace

int RunRunCommand(const QStringList &args, BatchIo &io)
{
    const QString usage = QCoreApplication::translate(
        "RunCommand",
        "Aufruf: quendra-batch run [--continue] DATEI VERBINDUNG\n"
        "  Führt das Skript DATEI (UTF-8 oder Windows-1252) Anweisung für Anweisung aus.\n"
        "  --continue   nach einem Fehler mit der nächsten Anweisung weitermachen\n");
    return RunOnConnection(
        args, io, usage, {ContinueFlag}, {}, checkArguments,
        [&io](SqlConnection &connection, const BatchArguments &arguments) {
            // The file is read before anything runs, so a missing file changes nothing.
            const QStringList statements = SplitScript(ReadScriptFile(arguments.positional.first()));
            StatementRunner runner(connection, io.out);
            int rc = beOk;
            for (qsizetype i = 0; i < statements.size(); ++i) {
                if (io.interrupt && io.interrupt->interrupted())
                    break;
                if (runner.execute(statements.at(i))) {
                    if (!runner.message().isEmpty())
                        io.out << runner.message() << '\n';
                    io.out.flush();
                    continue;
                }
                io.out.flush();
                rc = beFailed;
                // A stopped statement ends the run whatever --continue says.
                if (io.interrupt && io.interrupt->interrupted())
                    break;
                PrintError(io, runner.message().isEmpty() ? QCoreApplication::translate("RunCommand", "Sql Nr. %1 ist leer.").arg(i + 1)
                                                          : runner.message());
                if (!arguments.has(ContinueFlag))
                    break;
            }
            return rc;
        });
}
