#include "batch/BatchCommands.h"
#include "batch/BatchConnection.h"
#include "batch/BatchInterrupt.h"
#include "batch/MultiDatabaseRun.h"
#include "batch/ScriptFile.h"
#include "console/ScriptTransaction.h"
#include "batch/StatementRunner.h"
#include "common/Error.h"
#include "console/ScriptCommands.h"
#include "console/ScriptReader.h"
#include "console/StatementExecution.h"

#include <QCoreApplication>

// quendra-batch run [--continue] FILE CONNECTION
//
// Reads the script by the rules of the connection's kind (ReadScript: its
// comments, SET TERM, DELIMITER, GO and "/" lines) and runs it statement by
// statement. Each statement's message goes to standard output ("DDL-SQL
// erfolgreich", "SQL erfolgreich: 1.234 Records in 350 Ticks", the note of a
// skipped client command), a query's rows as ";" separated CSV lines; a
// failing statement's message goes to standard error, named by its number
// and line ("Sql Nr. 12 (Zeile 240): ..."). The run stops at the first
// failure unless --continue; any failure makes the exit status 1. Data
// changes are committed at COMMIT, before definitions and at the end.

namespace {

const QString ContinueFlag = QStringLiteral("--continue");

QString tr(const char *text)
{
    return QCoreApplication::translate("RunCommand", text);
}

QString checkArguments(const BatchArguments &arguments)
{
    if (arguments.positional.isEmpty())
        return tr("Keine Datei angegeben.");
    if (arguments.positional.size() > 1)
        return tr("Nur eine Datei angeben, nicht %1 und %2.").arg(arguments.positional.at(0), arguments.positional.at(1));
    if (arguments.positional.first().isEmpty())
        return tr("Der Dateiname ist leer.");
    return QString();
}

bool interrupted(const BatchIo &io)
{
    return io.interrupt && io.interrupt->interrupted();
}

// Runs one statement of the script: a client command here, anything else
// through the runner inside the script's transaction. False with `message`
// the error; true with the message to print (may be empty).
bool runStatement(const ScriptStatement &statement, ScriptDialect dialect, StatementRunner &runner,
                  ClientCommandRunner &commands, ScriptTransaction &transaction, QString &message)
{
    const ClientCommand command = RecogniseClientCommand(statement.code(), dialect);
    if (command.type != ClientCommand::Type::None) {
        const bool ok = commands.run(command) != ClientCommandRunner::Outcome::Failed;
        message = commands.message();
        return ok;
    }
    try {
        transaction.beforeStatement(statement.code());
    } catch (const QuendraError &error) {
        message = StatementExecution::failurePrefix() + error.message();
        return false;
    }
    const bool ok = runner.execute(statement.text);
    message = runner.message();
    if (!ok && message.isEmpty())
        message = tr("Die Anweisung ist leer.");
    return ok;
}

} // namespace

int RunRunCommand(const QStringList &args, BatchIo &io)
{
    const QString usage
        = tr("Aufruf: quendra-batch run [--continue] DATEI VERBINDUNG\n"
             "  Führt das Skript DATEI (UTF-8 oder Windows-1252) Anweisung für Anweisung aus.\n"
             "  --continue   nach einem Fehler mit der nächsten Anweisung weitermachen\n");
    return RunOnDatabases(
        args, io, usage, {ContinueFlag}, {}, checkArguments, {tr("Anweisung"), tr("Anweisungen")},
        [](SqlConnection &connection, const BatchArguments &arguments, BatchIo &io) {
            // The file is read before anything runs, so a missing file changes nothing.
            const ScriptDialect dialect = ScriptDialectFor(connection);
            const QList<ScriptStatement> statements
                = ReadScript(ReadScriptFile(arguments.positional.first()), dialect);
            StatementRunner runner(connection, io.out);
            ClientCommandRunner commands(connection);
            ScriptTransaction transaction(connection, dialect);
            int rc = beOk;
            for (qsizetype i = 0; i < statements.size() && !interrupted(io); ++i) {
                const ScriptStatement &statement = statements.at(i);
                QString message;
                if (runStatement(statement, dialect, runner, commands, transaction, message)) {
                    if (!message.isEmpty())
                        io.out << message << '\n';
                    io.out.flush();
                    if (io.outcome)
                        ++io.outcome->done;
                    continue;
                }
                io.out.flush();
                rc = beFailed;
                // A stopped statement ends the run whatever --continue says.
                if (interrupted(io))
                    break;
                const QString failure = tr("Sql Nr. %1 (Zeile %2): ").arg(i + 1).arg(statement.line) + message;
                PrintError(io, failure);
                if (io.outcome && io.outcome->failure.isEmpty())
                    io.outcome->failure = tr("Fehler in ") + failure;
                if (!arguments.has(ContinueFlag))
                    break;
            }
            // What ran is kept, also after a failure: as when every statement committed by itself.
            try {
                transaction.finish();
            } catch (const QuendraError &error) {
                PrintError(io, tr("Das Festschreiben am Ende ist misslungen: ") + error.message());
                if (io.outcome && io.outcome->failure.isEmpty())
                    io.outcome->failure = tr("Das Festschreiben am Ende ist misslungen: ") + error.message();
                rc = beFailed;
            }
            return rc;
        });
}
