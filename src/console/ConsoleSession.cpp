#include "console/ConsoleSession.h"

#include "common/TextUtils.h"
#include "common/TickCount.h"
#include "console/ExecutionCancelled.h"
#include "console/ResultSetModel.h"
#include "console/ScriptSplitter.h"
#include "console/StatementExecution.h"
#include "db/DbValue.h"
#include "exchange/CustomDataAccess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

ConsoleSession::ConsoleSession(SqlConnection &connection, TCustomDataAccess &tableAccess, QObject *parent)
    : QObject(parent), m_connection(connection), m_tableAccess(tableAccess), m_result(new ResultSetModel(this))
{
}

ConsoleSession::~ConsoleSession() = default;

bool ConsoleSession::hasResultRows() const
{
    return m_result->isOpen() && m_result->rowCount() > 0;
}

void ConsoleSession::closeResult()
{
    m_lastQueryText.clear();
    m_result->close();
}

// ---------------------------------------------------------------- running

void ConsoleSession::Run(const QString &editorText, ConsoleFrontend &frontend)
{
    const QStringList statements = SplitScript(editorText);
    if (statements.isEmpty()) {
        // Closes the result and removes the grid's columns; nothing to report.
        ExecuteStatement(QString());
        return;
    }
    if (statements.size() > 1) {
        runScript(statements, editorText, frontend);
        return;
    }
    if (!ExecuteStatement(statements.constFirst())) {
        frontend.showMessage(m_message, ConsoleFrontend::MessageKind::Error);
        return;
    }
    AddToHistory(statements.constFirst(), frontend);
    frontend.setStatusText(m_message);
    if (!m_isQuery)
        frontend.showMessage(m_message, ConsoleFrontend::MessageKind::Information);
}

void ConsoleSession::runScript(const QStringList &statements, const QString &editorText, ConsoleFrontend &frontend)
{
    int succeeded = 0;
    QString summary;
    for (qsizetype i = 0; i < statements.size(); ++i) {
        if (ExecuteStatement(statements.at(i))) {
            ++succeeded;
            frontend.setStatusText(QString::number(succeeded) + QStringLiteral(": ") + m_message);
            if (succeeded <= SummaryLines)
                summary += u'\r' + m_message;
            continue;
        }
        // The user stopped it: nothing to ask.
        if (m_cancelled)
            break;
        const QString question = tr("Im Sql Nr. ") + QString::number(i + 1)
            + tr(" ist ein folgender Fehler aufgetreten:") + QStringLiteral("\r\r") + m_message
            + QStringLiteral("\r\r") + tr("Möchten Sie die Ausführung trotzdem fortsetzen?");
        if (!frontend.confirm(question))
            break;
        if (succeeded <= SummaryLines)
            summary += u'\r' + tr("Fehler bei der Ausführung");
    }
    if (succeeded > SummaryLines)
        summary += QStringLiteral("\r...");
    AddToHistory(TrimControlChars(editorText), frontend);
    frontend.showMessage(tr("Es wurden ") + QString::number(succeeded) + tr(" Sql's ausgeführt:") + summary,
                         ConsoleFrontend::MessageKind::Information);
}

bool ConsoleSession::ExecuteStatement(const QString &statement)
{
    m_message.clear();
    m_lastQueryText.clear();
    m_cancelled = false;
    const quint32 start = TickCount();
    const QString text = TrimControlChars(statement);
    // No cursor of an earlier export stays open beside the new statement.
    m_tableAccess.CloseQuery();
    m_isQuery = IsSelectStatement(text);
    emit statementStarting();
    m_result->close();
    if (text.isEmpty())
        return false;

    if (m_isQuery) {
        const bool opened = runReportingFailure([&] {
            StatementExecution::requireNoParameterMarkers(text);
            // The query reaches the server exactly as typed, without the dialect rewrite.
            m_result->open(m_connection, text, *m_work);
        });
        if (!opened)
            return false;
        m_lastQueryText = text;
        emit queryOpened();
        return true;
    }

    const bool definition = IsDdlStatement(text);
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
    const bool withHeader = csv && frontend.confirm(tr("Soll die Exportdateien als erste Zeile die Feldnamen enthalten?"));
    const QString fullPath = QFileInfo(fileName).absoluteFilePath();
    if (QFileInfo::exists(fullPath)) {
        if (!frontend.confirm(tr("Die Datei ") + QDir::toNativeSeparators(fullPath)
                              + tr(" existiert bereits. Soll sie überschrieben werden?")))
            return;
        if (!QFile::remove(fullPath)) {
            frontend.showMessage(tr("Die Datei %1 kann nicht gelöscht werden.").arg(QDir::toNativeSeparators(fullPath)),
                                 ConsoleFrontend::MessageKind::Error);
            return;
        }
    }
    if (m_lastQueryText.isEmpty())
        return;

    bool opened = false;
    QString errorText;
    try {
        m_work->run(m_connection, [&] {
            opened = m_tableAccess.Open(m_lastQueryText);
            if (opened && csv)
                m_tableAccess.ExportQueryToCSV(fullPath, -1, QStringLiteral(";"), withHeader, errorText);
            else if (opened)
                m_tableAccess.ExportQueryToXML(fullPath, -1, errorText);
        });
    } catch (const QuendraError &error) {
        errorText = error.message();
        if (!opened)
            m_tableAccess.LastError = errorText;
    }
    if (m_work->cancelled()) {
        m_tableAccess.CloseQuery();
        frontend.showMessage(ExecutionCancelled::messageText(), ConsoleFrontend::MessageKind::Error);
        return;
    }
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
    m_tableAccess.CloseQuery();
}
