#pragma once

#include "db/Driver.h"

#include <QRegularExpression>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

// What the recording driver answers to one statement.
struct CannedResult {
    std::vector<TFieldDesc> fields;       // none: the statement returns no rows
    std::vector<QVariantList> rows;
    qint64 affected = 0;
    std::optional<DbError> error;         // thrown when the statement runs (also as a query)
    std::optional<DbError> prepareError;  // thrown when it is prepared

    static CannedResult rowsOf(std::vector<TFieldDesc> fields, std::vector<QVariantList> rows);
    static CannedResult affectedRows(qint64 count);
    static CannedResult failure(const QString &message, int nativeCode = 0);
    static CannedResult prepareFailure(const QString &message, int nativeCode = 0);
    // A text column description.
    static TFieldDesc textColumn(const QString &name);
};

// A backend for tests: every call is written to a log of readable lines, and
// statements are answered from canned results.
//
// Log lines:
//   "connect <library name>"     "disconnect"
//   "option <code>=<value>"
//   "direct: <text>"              executeDirect
//   "open: <text>"                openDirect
//   "prepare: <text with ?>"
//   "execute: <values>"           a prepared statement run with execute()
//   "query: <values>"             a prepared statement run with executeQuery()
//   "close"                       a cursor released with close()
//   "tables" / "system tables"
//   "start transaction <id> isolation <level>"   "commit"   "rollback"
// Values are listed in marker order: NULL, 'text', numbers as they are,
// bytes as 0x<hex>, dates and times in ISO form.
class RecordingDriver : public DriverBackend
{
public:
    RecordingDriver();

    // Statements whose whole text equals `statement` (prepared ones with "?")
    // get `result`. The first matching answer wins; unmatched statements
    // return no rows and 0 affected rows.
    void answer(const QString &statement, CannedResult result);
    // The same for statements that `pattern` matches anywhere.
    void answerMatching(const QRegularExpression &pattern, CannedResult result);

    // The next execute of a prepared statement whose bound values read
    // `values` (as in the log line, without "execute: ") throws `error`,
    // once; later executes with the same values succeed.
    void failExecuteOnce(const QString &values, DbError error);
    // The next commit throws `error`, once, and keeps the transaction open.
    void failCommitOnce(DbError error);
    void setTables(QStringList tables, QStringList systemTables = {});
    void failTables(const QString &message, int nativeCode = 0);
    void failConnect(const QString &message, int nativeCode = 0);

    const QStringList &log() const;
    void clearLog();
    // The settings handed to the last connect().
    const TConnectionSettings &lastSettings() const;
    // Backend connections currently alive.
    int liveConnections() const;

    std::unique_ptr<DriverConnection> connect(const TConnectionSettings &settings) override;

    struct State;

private:
    std::shared_ptr<State> m_state;
};
