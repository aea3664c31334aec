/*
 * Implements a fake database backend. Its connections, prepared statements and cursors share one
 * State object through shared_ptr, so the driver sees every log line and setting, whichever object
 * produced it. Configuration calls on RecordingDriver fill State with answer rules, table lists
 * and one-shot failures. connect creates a RecordingConnection, which looks each statement text up
 * in the rules and hands back a RecordingStatement or RecordingCursor holding a copy of the
 * matched CannedResult. The connection count and transaction flag follow connection lifetime,
 * commit and rollback.
 */
#include "support/RecordingDriver.h"

#include <optional>
#include <QDate>
#include <QDateTime>
#include <QTime>

// Held through shared_ptr by the driver and by every connection, statement and cursor, so it lives
// as long as any one of them does.
struct RecordingDriver::State {
    struct Rule {
        std::optional<QString> exact;
        QRegularExpression pattern;
        CannedResult result;
    };

    // Kept in the order they were added; answerFor takes the first rule that matches.
    std::vector<Rule> rules;
    QStringList log;
    QStringList tables;
    QStringList systemTables;
    std::optional<DbError> tablesError;
    std::optional<DbError> connectError;
    TConnectionSettings lastSettings;
    // Raised by each RecordingConnection constructor and lowered by its destructor.
    int liveConnections = 0;
    bool inTransaction = false;
    // One-shot failures of a prepared statement's execute, by bound values.
    std::vector<std::pair<QString, DbError>> executeFailures;
    // Thrown by the next commit only, then reset.
    std::optional<DbError> commitFailure;

    CannedResult answerFor(const QString &statement) const
    {
        for (const Rule &rule : rules) {
            // An exact rule compares the whole text; a pattern rule needs a match anywhere, so the
            // pattern "^select" matches "select 1 from t".
            const bool matches = rule.exact ? *rule.exact == statement : rule.pattern.match(statement).hasMatch();
            if (matches)
                return rule.result;
        }
        // With no matching rule the answer is empty: no fields, no rows, 0 affected rows and no
        // errors.
        return CannedResult();
    }
};

namespace {

using State = RecordingDriver::State;

// Formats a bound value for the log. An invalid value gives NULL. The string ab gives 'ab', with
// inner quotes not doubled. Bytes 01 ff give 0x01ff. Numbers and all other types go through
// toString, so 42 gives 42.
QString valueText(const QVariant &value)
{
    if (!value.isValid())
        return QStringLiteral("NULL");
    switch (value.typeId()) {
    case QMetaType::QString:
        return u'\'' + value.toString() + u'\'';
    case QMetaType::QByteArray:
        return QStringLiteral("0x") + QString::fromLatin1(value.toByteArray().toHex());
    case QMetaType::QDate:
        return value.toDate().toString(Qt::ISODate);
    case QMetaType::QTime:
        return value.toTime().toString(Qt::ISODateWithMs);
    case QMetaType::QDateTime:
        return value.toDateTime().toString(Qt::ISODateWithMs);
    default:
        return value.toString();
    }
}

class RecordingCursor : public DriverCursor
{
public:
    RecordingCursor(std::shared_ptr<State> state, CannedResult result)
        : m_state(std::move(state)), m_result(std::move(result))
    {
    }

    const std::vector<TFieldDesc> &fields() const override { return m_result.fields; }

    // The row index starts at -1, so the first next() moves to row 0. With two rows, next()
    // returns true, true, then false; from then on it stays parked one past the end, so value()
    // throws. After close, next() likewise parks and returns false.
    bool next() override
    {
        if (m_closed || m_row + 1 >= qsizetype(m_result.rows.size())) {
            m_row = qsizetype(m_result.rows.size());
            return false;
        }
        ++m_row;
        return true;
    }

    QVariant value(int column) const override
    {
        // Throws before the first next(), after the last row and after close.
        if (m_closed || m_row < 0 || m_row >= qsizetype(m_result.rows.size()))
            throw DbError(QStringLiteral("recording driver: no current row"));
        const QVariantList &row = m_result.rows[std::size_t(m_row)];
        if (column < 0 || column >= row.size())
            throw DbError(QStringLiteral("recording driver: no column %1").arg(column));
        return row.at(column);
    }

    void close() override
    {
        if (m_closed)
            return;
        // Only the first close writes "close" to the log.
        m_closed = true;
        m_state->log.append(QStringLiteral("close"));
    }

private:
    std::shared_ptr<State> m_state;
    CannedResult m_result;
    qsizetype m_row = -1;
    bool m_closed = false;
};

// A canned error is thrown when the query opens, before any cursor exists, so no "close" line
// follows it.
std::unique_ptr<DriverCursor> runQuery(const std::shared_ptr<State> &state, const CannedResult &result)
{
    if (result.error)
        throw *result.error;
    return std::make_unique<RecordingCursor>(state, result);
}

class RecordingStatement : public DriverStatement
{
public:
    RecordingStatement(std::shared_ptr<State> state, ParsedStatement statement, CannedResult result)
        : m_state(std::move(state)), m_statement(std::move(statement)), m_result(std::move(result))
    {
    }

    qint64 execute(const SqlParams &params) override
    {
        // The values are logged before any failure is thrown, so a failed execute still leaves its
        // log line.
        const QString values = boundValues(params);
        m_state->log.append(QStringLiteral("execute: ") + values);
        auto &failures = m_state->executeFailures;
        // Only the first entry with exactly these values fires and is removed; registering the
        // same values twice fails two successive executes.
        for (auto it = failures.begin(); it != failures.end(); ++it) {
            if (it->first == values) {
                const DbError error = it->second;
                failures.erase(it);
                throw error;
            }
        }
        // Unlike the one-shot failures, a canned error fires on every execute.
        if (m_result.error)
            throw *m_result.error;
        return m_result.affected;
    }

    std::unique_ptr<DriverCursor> executeQuery(const SqlParams &params) override
    {
        m_state->log.append(QStringLiteral("query: ") + boundValues(params));
        // executeQuery ignores the one-shot execute failures; only the canned error applies.
        return runQuery(m_state, m_result);
    }

    // A statement answered with an error may be a query: let it run and fail.
    bool returnsRows() const override { return !m_result.fields.empty() || m_result.error.has_value(); }

private:
    QString boundValues(const SqlParams &params) const
    {
        QStringList values;
        // Lists values in the order of the statement's markerParams, each index picking its
        // parameter.
        for (int index : m_statement.markerParams)
            values.append(valueText(params[index].value));
        return values.join(QStringLiteral(", "));
    }

    std::shared_ptr<State> m_state;
    ParsedStatement m_statement;
    CannedResult m_result;
};

class RecordingConnection : public DriverConnection
{
public:
    explicit RecordingConnection(std::shared_ptr<State> state) : m_state(std::move(state))
    {
        ++m_state->liveConnections;
    }

    ~RecordingConnection() override
    {
        --m_state->liveConnections;
        // Destroying a connection ends any open transaction without logging a rollback.
        m_state->inTransaction = false;
        m_state->log.append(QStringLiteral("disconnect"));
    }

    void setOption(int code, int value) override
    {
        m_state->log.append(QStringLiteral("option %1=%2").arg(code).arg(value));
    }

    qint64 executeDirect(const QString &statement) override
    {
        m_state->log.append(QStringLiteral("direct: ") + statement);
        const CannedResult result = m_state->answerFor(statement);
        if (result.error)
            throw *result.error;
        return result.affected;
    }

    std::unique_ptr<DriverCursor> openDirect(const QString &statement) override
    {
        m_state->log.append(QStringLiteral("open: ") + statement);
        return runQuery(m_state, m_state->answerFor(statement));
    }

    std::unique_ptr<DriverStatement> prepare(const ParsedStatement &statement) override
    {
        m_state->log.append(QStringLiteral("prepare: ") + statement.text);
        CannedResult result = m_state->answerFor(statement.text);
        if (result.prepareError)
            throw *result.prepareError;
        // The statement keeps a copy of the result matched now, so rules added afterwards do not
        // change it.
        return std::make_unique<RecordingStatement>(m_state, statement, std::move(result));
    }

    void startTransaction(const TTransactionDesc &desc) override
    {
        m_state->log.append(
            QStringLiteral("start transaction %1 isolation %2").arg(desc.TransactionID).arg(int(desc.IsolationLevel)));
        // A second start while a transaction is open is only logged; the flag simply stays set.
        m_state->inTransaction = true;
    }

    void commit() override
    {
        m_state->log.append(QStringLiteral("commit"));
        if (m_state->commitFailure) {
            // A failed commit keeps the transaction, as the servers do.
            const DbError error = *m_state->commitFailure;
            m_state->commitFailure.reset();
            throw error;
        }
        // Reached only when no failure was pending, so the flag is cleared only on success.
        m_state->inTransaction = false;
    }

    void rollback() override
    {
        m_state->log.append(QStringLiteral("rollback"));
        m_state->inTransaction = false;
    }

    bool inTransaction() const override { return m_state->inTransaction; }

    QStringList tableNames(bool systemTables) override
    {
        m_state->log.append(systemTables ? QStringLiteral("system tables") : QStringLiteral("tables"));
        if (m_state->tablesError)
            throw *m_state->tablesError;
        // tablesError is never reset, so after failTables every later listing fails too.
        return systemTables ? m_state->systemTables : m_state->tables;
    }

private:
    std::shared_ptr<State> m_state;
};

} // namespace

CannedResult CannedResult::rowsOf(std::vector<TFieldDesc> fields, std::vector<QVariantList> rows)
{
    CannedResult result;
    result.fields = std::move(fields);
    result.rows = std::move(rows);
    return result;
}

CannedResult CannedResult::affectedRows(qint64 count)
{
    CannedResult result;
    result.affected = count;
    return result;
}

CannedResult CannedResult::failure(const QString &message, int nativeCode)
{
    CannedResult result;
    // error fires when the statement runs or opens as a query; prepareFailure below fires at
    // prepare instead.
    result.error = DbError(message, nativeCode);
    return result;
}

CannedResult CannedResult::prepareFailure(const QString &message, int nativeCode)
{
    CannedResult result;
    result.prepareError = DbError(message, nativeCode);
    return result;
}

TFieldDesc CannedResult::textColumn(const QString &name)
{
    TFieldDesc field;
    field.name = name;
    field.type = ftString;
    field.size = 64;
    return field;
}

RecordingDriver::RecordingDriver() : m_state(std::make_shared<State>())
{
}

void RecordingDriver::answer(const QString &statement, CannedResult result)
{
    // An empty pattern goes with an exact rule; answerFor uses the pattern only when exact is
    // empty.
    m_state->rules.push_back({statement, QRegularExpression(), std::move(result)});
}

void RecordingDriver::failExecuteOnce(const QString &values, DbError error)
{
    // Several entries may be queued, even with the same values; each fires once.
    m_state->executeFailures.emplace_back(values, std::move(error));
}

void RecordingDriver::failCommitOnce(DbError error)
{
    // A second call replaces a failure that has not fired yet.
    m_state->commitFailure = std::move(error);
}

void RecordingDriver::answerMatching(const QRegularExpression &pattern, CannedResult result)
{
    m_state->rules.push_back({std::nullopt, pattern, std::move(result)});
}

void RecordingDriver::setTables(QStringList tables, QStringList systemTables)
{
    m_state->tables = std::move(tables);
    m_state->systemTables = std::move(systemTables);
}

void RecordingDriver::failTables(const QString &message, int nativeCode)
{
    m_state->tablesError = DbError(message, nativeCode);
}

void RecordingDriver::failConnect(const QString &message, int nativeCode)
{
    // Never reset, so every later connect fails.
    m_state->connectError = DbError(message, nativeCode);
}

const QStringList &RecordingDriver::log() const
{
    return m_state->log;
}

void RecordingDriver::clearLog()
{
    m_state->log.clear();
}

const TConnectionSettings &RecordingDriver::lastSettings() const
{
    return m_state->lastSettings;
}

int RecordingDriver::liveConnections() const
{
    return m_state->liveConnections;
}

std::unique_ptr<DriverConnection> RecordingDriver::connect(const TConnectionSettings &settings)
{
    m_state->log.append(QStringLiteral("connect ") + settings.libraryName);
    // The settings are stored and the line logged before the failure check, so a failed connect
    // still shows in log() and lastSettings().
    m_state->lastSettings = settings;
    if (m_state->connectError)
        throw *m_state->connectError;
    return std::make_unique<RecordingConnection>(m_state);
}
