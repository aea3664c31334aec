#pragma once

#include "console/BlockingWork.h"
#include "console/ConsoleFrontend.h"
#include "console/ConsoleHistory.h"
#include "console/ScriptReader.h"

#include <QObject>
#include <QString>

#include <functional>

class ClientCommandRunner;
class ResultSetModel;
class SqlConnection;
class TCustomDataAccess;

// The SQL console without its window: runs a script statement by statement
// on the one connection, opens a query's rows in the editable result model
// or executes any other statement, keeps the statement history and the last
// query's text, counts the result and exports the last query again through
// the table transfer object. Questions and messages go to a ConsoleFrontend.
class ConsoleSession : public QObject
{
    Q_OBJECT

public:
    // A script lists at most this many success lines in its summary.
    static constexpr int SummaryLines = 19;

    ConsoleSession(SqlConnection &connection, TCustomDataAccess &tableAccess, QObject *parent = nullptr);
    ~ConsoleSession() override;

    ResultSetModel &result() const { return *m_result; }
    // The one connection the console runs on (the side panel probes fields on it).
    SqlConnection &connection() const { return m_connection; }
    const ConsoleHistory &history() const { return m_history; }
    // The text of the last query opened, empty after any other statement.
    const QString &lastQueryText() const { return m_lastQueryText; }
    // The message of the statement executed last (empty after a query).
    const QString &statementMessage() const { return m_message; }
    bool lastWasQuery() const { return m_isQuery; }
    // Whether the user stopped the statement executed last.
    bool lastWasCancelled() const { return m_cancelled; }

    // How the waits for the server are run (a window's wait with "Abbrechen");
    // directly on the caller's thread until set. Not owned.
    void setBlockingWork(BlockingWork *work) { m_work = work ? work : &BlockingWork::direct(); }
    // The result is open and holds at least one row.
    bool hasResultRows() const;

    // Runs the editor's whole text, read by the rules of the connection's
    // kind (ReadScript): one statement reports itself, a script asks on a
    // failure whether to go on (a statement the user stopped ends it without
    // asking) and ends with a summary. A failing statement is selected in
    // the editor. Client commands the connection already satisfies are
    // skipped with a note; COMMIT and ROLLBACK end the open transaction.
    void Run(const QString &editorText, ConsoleFrontend &frontend);
    // Executes one statement; its message is statementMessage().
    bool ExecuteStatement(const QString &statement);
    void AddToHistory(const QString &fullText, ConsoleFrontend &frontend);

    // "Die Ergebnismenge umfasst 1.234 Records" (fetches every row).
    void Count(ConsoleFrontend &frontend);
    // Writes the last query's current rows to a file of the format.
    void Export(ConsoleFrontend::ExportFormat format, ConsoleFrontend &frontend);

    // Closes the result (the database is being closed or replaced).
    void closeResult();

signals:
    // A statement is about to be executed; the result is being closed.
    void statementStarting();
    // A query was opened; the result model has its new columns and first rows.
    void queryOpened();
    void historyChanged();

private:
    enum class Outcome { Succeeded, Skipped, Failed };

    void runScript(const QList<ScriptStatement> &statements, const QString &editorText, ConsoleFrontend &frontend);
    Outcome runStatement(const ScriptStatement &statement, ClientCommandRunner &commands);
    bool runReportingFailure(const std::function<void()> &work);

    SqlConnection &m_connection;
    TCustomDataAccess &m_tableAccess;
    ResultSetModel *m_result;
    ConsoleHistory m_history;
    QString m_lastQueryText;
    QString m_message;
    bool m_isQuery = false;
    bool m_cancelled = false;
    BlockingWork *m_work = &BlockingWork::direct();
};
