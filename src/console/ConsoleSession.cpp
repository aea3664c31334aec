/*
 * Runs the console editor's text as one statement or as a script, and keeps the open result, the
 * history and the last message, and counts or exports the last query. Run splits the text; each
 * statement goes through runStatement, which carries out client commands itself and hands anything
 * else to ExecuteStatement. Every call that may wait goes through m_work, and runReportingFailure
 * turns a stop or a QuendraError into m_message, which Run and runScript then show through the
 * frontend. Export reruns m_lastQueryText, which only a query that opened sets, through the table
 * access.
 */
#include "console/ConsoleSession.h"

#include "common/TextUtils.h"
#include "common/TickCount.h"
#include "console/ExecutionCancelled.h"
#include "console/ResultSetModel.h"
#include "console/ScriptCommands.h"
#include "console/ScriptSplitter.h"
#include "console/StatementExecution.h"
#include "db/DbValue.h"
#include "exchange/CustomDataAccess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

// The result model gets the session as its QObject parent, so it is deleted with the session.
ConsoleSession::ConsoleSession(SqlConnection &connection, TCustomDataAccess &tableAccess, QObject *parent)
    : QObject(parent), m_connection(connection), m_tableAccess(tableAccess), m_result(new ResultSetModel(this))
{
}

ConsoleSession::~ConsoleSession() = default;

bool ConsoleSession::hasResultRows() const
{
    // Needs both an open result and a row; an open but empty result answers false.
    return m_result->isOpen() && m_result->rowCount() > 0;
}

void ConsoleSession::closeResult()
{
    // Forgetting the query text as well keeps Export from rerunning a query whose result was
    // closed.
    m_lastQueryText.clear();
    m_result->close();
}

// ---------------------------------------------------------------- running

void ConsoleSession::Run(const QString &editorText, ConsoleFrontend &frontend)
{
    // The connection's dialect decides how the text is split into statements.
    const QList<ScriptStatement> statements = ReadScript(editorText, ScriptDialectFor(m_connection));
    if (statements.isEmpty()) {
        // Closes the result and removes the grid's columns; nothing to report.
        ExecuteStatement(QString());
        return;
    }
    // More than one statement goes the script way, with a summary and a question after each
    // failure.
    if (statements.size() > 1) {
        runScript(statements, editorText, frontend);
        return;
    }
    const ScriptStatement &statement = statements.constFirst();
    // A single statement still gets a client command runner, so a client command typed alone is
    // carried out too.
    ClientCommandRunner commands(m_connection);
    // A failure selects the failing text in the editor and keeps it out of the history; Skipped
    // takes the success path below.
    if (runStatement(statement, commands) == Outcome::Failed) {
        frontend.selectStatement(statement.start, statement.length);
        frontend.showMessage(m_message, ConsoleFrontend::MessageKind::Error);
        return;
    }
    // The statement's text as split, not the editor's whole text, goes into the history.
    AddToHistory(statement.text, frontend);
    frontend.setStatusText(m_message);
    // A query's rows show in the grid, so only other statements get an information box.
    if (!m_isQuery)
        frontend.showMessage(m_message, ConsoleFrontend::MessageKind::Information);
}

void ConsoleSession::runScript(const QList<ScriptStatement> &statements, const QString &editorText,
                               ConsoleFrontend &frontend)
{
    int succeeded = 0;
    QString summary;
    ClientCommandRunner commands(m_connection);
    for (qsizetype i = 0; i < statements.size(); ++i) {
        const ScriptStatement &statement = statements.at(i);
        // "Sql Nr. 12 (Zeile 240)": the statement's number and its line in the editor.
        const QString where = tr("Sql Nr. %1 (Zeile %2)").arg(i + 1).arg(statement.line);
        const Outcome outcome = runStatement(statement, commands);
        if (outcome == Outcome::Skipped) {
            // A client command the connection already satisfies: noted, not counted.
            frontend.setStatusText(where + QStringLiteral(": ") + m_message);
            // Skipped and failed lines join the summary only while the success count has not
            // passed SummaryLines.
            if (succeeded <= SummaryLines)
                summary += u'\r' + where + QStringLiteral(": ") + m_message;
            continue;
        }
        if (outcome == Outcome::Succeeded) {
            ++succeeded;
            frontend.setStatusText(QString::number(succeeded) + QStringLiteral(": ") + m_message);
            // Successes 1 through SummaryLines each add a line; after that only the count rises,
            // and the closing "..." marks the cut.
            if (succeeded <= SummaryLines)
                summary += u'\r' + m_message;
            continue;
        }
        // The user stopped it: nothing to ask.
        if (m_cancelled)
            break;
        frontend.selectStatement(statement.start, statement.length);
        const QString question = tr("Im Sql Nr. ") + QString::number(i + 1) + tr(" (Zeile %1)").arg(statement.line)
            + tr(" ist ein folgender Fehler aufgetreten:") + QStringLiteral("\r\r") + m_message
            + QStringLiteral("\r\r") + tr("Möchten Sie die Ausführung trotzdem fortsetzen?");
        // No ends the script with what has run so far; Yes notes the failure in the summary and
        // goes on.
        if (!frontend.confirm(question))
            break;
        if (succeeded <= SummaryLines)
            summary += u'\r' + where + QStringLiteral(": ") + tr("Fehler bei der Ausführung");
    }
    if (succeeded > SummaryLines)
        summary += QStringLiteral("\r...");
    // The whole trimmed script goes into the history, also when the run ended early.
    AddToHistory(TrimControlChars(editorText), frontend);
    frontend.showMessage(tr("Es wurden ") + QString::number(succeeded) + tr(" Sql's ausgeführt:") + summary,
                         ConsoleFrontend::MessageKind::Information);
}

// A client command (SET NAMES, COMMIT, ...) is carried out here; anything
// else is executed as SQL.
ConsoleSession::Outcome ConsoleSession::runStatement(const ScriptStatement &statement, ClientCommandRunner &commands)
{
    const ClientCommand command = RecogniseClientCommand(statement.code(), ScriptDialectFor(m_connection));
    if (command.type == ClientCommand::Type::None)
        return ExecuteStatement(statement.text) ? Outcome::Succeeded : Outcome::Failed;

    // These resets mirror ExecuteStatement's, so a client command never leaves the previous
    // statement's message, query text or stop flag behind.
    m_message.clear();
    m_lastQueryText.clear();
    m_cancelled = false;
    m_isQuery = false;
    ClientCommandRunner::Outcome outcome = ClientCommandRunner::Outcome::Failed;
    const bool ran = runReportingFailure([&] {
        m_work->run(m_connection, [&] { outcome = commands.run(command); });
        // The runner's message is taken only when run returns; a stop or error leaves
        // runReportingFailure's text instead.
        m_message = commands.message();
    });
    if (!ran || outcome == ClientCommandRunner::Outcome::Failed)
        return Outcome::Failed;
    return outcome == ClientCommandRunner::Outcome::Skipped ? Outcome::Skipped : Outcome::Succeeded;
}

bool ConsoleSession::ExecuteStatement(const QString &statement)
{
    m_message.clear();
    m_lastQueryText.clear();
    m_cancelled = false;
    // The time reported for a command counts from here, so closing the previous cursor and result
    // is included.
    const quint32 start = TickCount();
    const QString text = TrimControlChars(statement);
    // Comments in front of the statement do not decide what it is.
    const QString code = SkipLeadingComments(text, ScriptDialectFor(m_connection)).toString();
    // No cursor of an earlier export stays open beside the new statement.
    m_tableAccess.CloseQuery();
    m_isQuery = IsSelectStatement(code);
    // Emitted also for an empty text, before the old result is closed.
    emit statementStarting();
    m_result->close();
    // An empty text ends here with an empty message after closing the result; Run relies on this
    // to clear the grid.
    if (text.isEmpty())
        return false;

    if (m_isQuery) {
        const bool opened = runReportingFailure([&] {
            StatementExecution::requireNoParameterMarkers(code);
            // The query reaches the server exactly as typed, without the dialect rewrite.
            m_result->open(m_connection, code, *m_work);
        });
        if (!opened)
            return false;
        // Only a query that opened is remembered, as the comment-free code that Export reruns.
        m_lastQueryText = code;
        emit queryOpened();
        return true;
    }

    // DDL gets a fixed message; other commands report the affected rows and the elapsed time.
    const bool definition = IsDdlStatement(code);
    return runReportingFailure([&] {
        qint64 rows = 0;
        m_work->run(m_connection,
                    [&] { rows = StatementExecution::executeCommand(m_connection, text, definition); });
        m_message = definition ? StatementExecution::definitionMessage()
                               : StatementExecution::commandMessage(rows, TickCount() - start, DbValue::textLocale());
    });
}

// A stop by the user and a failure end the statement with their message.
bool ConsoleSession::runReportingFailure(const std::function<void()> &work)
{
    // Returns true only when work ran through; ExecutionCancelled is caught first so a stop sets
    // m_cancelled and keeps its text without the failure prefix.
    try {
        work();
        return true;
    } catch (const ExecutionCancelled &error) {
        m_cancelled = true;
        m_message = error.message();
    } catch (const QuendraError &error) {
        m_message = StatementExecution::failurePrefix() + error.message();
    }
    return false;
}

void ConsoleSession::AddToHistory(const QString &fullText, ConsoleFrontend &frontend)
{
    frontend.clearEditor();
    m_history.add(fullText);
    emit historyChanged();
}

// ---------------------------------------------------------------- count and export

void ConsoleSession::Count(ConsoleFrontend &frontend)
{
    if (!m_result->isOpen())
        return;
    // Counting goes through m_work, since it may wait on the server.
    const int rows = m_result->totalRowCount(*m_work);
    // Stopped or failed: the result model reported why; a partial count would mislead.
    if (!m_result->fetchError().isEmpty())
        return;
    frontend.showMessage(tr("Die Ergebnismenge umfasst ") + DbValue::textLocale().toString(rows) + tr(" Records"),
                         ConsoleFrontend::MessageKind::Information);
}

void ConsoleSession::Export(ConsoleFrontend::ExportFormat format, ConsoleFrontend &frontend)
{
    const bool csv = format == ConsoleFrontend::ExportFormat::Csv;
    const QString fileName = frontend.chooseExportFile(format);
    if (fileName.isEmpty())
        return;
    // The header question is asked only for CSV; XML never asks.
    const bool withHeader = csv && frontend.confirm(tr("Soll die Exportdateien als erste Zeile die Feldnamen enthalten?"));
    // The absolute path keeps the overwrite question, the removal and the export on the same file.
    const QString fullPath = QFileInfo(fileName).absoluteFilePath();
    if (QFileInfo::exists(fullPath)) {
        if (!frontend.confirmDestructive(tr("Die Datei ") + QDir::toNativeSeparators(fullPath)
                              + tr(" existiert bereits. Soll sie überschrieben werden?")))
            return;
        // A file that cannot be removed stops the export before the query is run again.
        if (!QFile::remove(fullPath)) {
            frontend.showMessage(tr("Die Datei %1 kann nicht gelöscht werden.").arg(QDir::toNativeSeparators(fullPath)),
                                 ConsoleFrontend::MessageKind::Error);
            return;
        }
    }
    // Without a remembered query there is nothing to export, and the method returns without a
    // message.
    if (m_lastQueryText.isEmpty())
        return;

    bool opened = false;
    QString errorText;
    try {
        // The query runs again on the table access, not on the grid's result, and the file is
        // written in the same work.
        m_work->run(m_connection, [&] {
            opened = m_tableAccess.Open(m_lastQueryText);
            if (opened && csv)
                m_tableAccess.ExportQueryToCSV(fullPath, -1, QStringLiteral(";"), withHeader, errorText);
            else if (opened)
                m_tableAccess.ExportQueryToXML(fullPath, -1, errorText);
        });
    } catch (const QuendraError &error) {
        // An error before the query opened is stored in LastError, so the message below can name
        // it.
        errorText = error.message();
        if (!opened)
            m_tableAccess.LastError = errorText;
    }
    // A stop outranks every other outcome: the cursor is closed and only the stop message is
    // shown.
    if (m_work->cancelled()) {
        m_tableAccess.CloseQuery();
        frontend.showMessage(ExecutionCancelled::messageText(), ConsoleFrontend::MessageKind::Error);
        return;
    }
    // Once the query opened, errorText alone tells success from failure; its detail is not shown.
    if (opened) {
        if (errorText.isEmpty())
            frontend.showMessage(tr("Das Exportieren ist abgeschlossen."), ConsoleFrontend::MessageKind::Information);
        else
            frontend.showMessage(tr("Der Export konnte nicht durchgeführt werden."),
                                 ConsoleFrontend::MessageKind::Error);
    } else if (!m_tableAccess.LastError.isEmpty()) {
        // Running the query again failed: the user learns why no file was written.
        frontend.showMessage(tr("Der Export konnte nicht durchgeführt werden.") + u'\r' + m_tableAccess.LastError,
                             ConsoleFrontend::MessageKind::Error);
    } else {
        frontend.showMessage(tr("Die Abfrage liefert keine Datensätze mehr; es wurde keine Datei geschrieben."),
                             ConsoleFrontend::MessageKind::Information);
    }
    // The export cursor is closed after every path that reached the query; ExecuteStatement closes
    // it again before the next statement.
    m_tableAccess.CloseQuery();
}
