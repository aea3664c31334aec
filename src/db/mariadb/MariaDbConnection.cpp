/*
 * Runs commands on a session it shares with its cursors and statements. Plain statements go over
 * the text protocol and either drop or stream their rows, while parameterised ones become prepared
 * statements. Transactions are plain SQL commands. The session is closed when this connection is
 * destroyed. Cancelling and liveness checks go through an optional canceller; without one, cancel
 * does nothing and the server counts as answering.
 */
#include "db/mariadb/MariaDbConnection.h"

#include "db/mariadb/MariaDbCanceller.h"
#include "db/mariadb/MariaDbSession.h"
#include "db/mariadb/MariaDbStatement.h"
#include "db/mariadb/MariaDbTextCursor.h"

#include <QCoreApplication>
#include <mysql.h>

namespace {

QString isolationClause(TransactionIsolation isolation)
{
    // Any level other than the two named ones, read committed included, maps to READ COMMITTED.
    switch (isolation) {
    case tiDirtyRead:
        return QStringLiteral("READ UNCOMMITTED");
    case tiRepeatableRead:
        return QStringLiteral("REPEATABLE READ");
    case tiReadCommitted:
        break;
    }
    return QStringLiteral("READ COMMITTED");
}

} // namespace

MariaDbConnection::MariaDbConnection(std::shared_ptr<MariaDbSession> session) : m_session(std::move(session)) {}

MariaDbConnection::~MariaDbConnection()
{
    m_session->close();
}

void MariaDbConnection::setOption(int, int) {}

qint64 MariaDbConnection::executeDirect(const QString &statement)
{
    m_session->sendQuery(statement.toUtf8());
    const MariaDbClient &api = m_session->client();
    st_mysql *mysql = m_session->handle();
    qint64 affected = 0;
    // A field count above 0 means a result set, whose rows must be read off before the connection
    // takes another command; otherwise affected_rows gives the count the server reports.
    if (api.field_count(mysql) > 0) {
        // Rows nobody asked for: read and dropped, so the connection is free again.
        MYSQL_RES *result = api.use_result(mysql);
        if (!result)
            throw m_session->lastError();
        api.free_result(result);
    } else {
        affected = qint64(api.affected_rows(mysql));
    }
    // Further results of a multi-statement text or procedure call are consumed as well; only the
    // first result's count is returned.
    m_session->skipRemainingResults();
    return affected;
}

std::unique_ptr<DriverCursor> MariaDbConnection::openDirect(const QString &statement)
{
    m_session->sendQuery(statement.toUtf8());
    const MariaDbClient &api = m_session->client();
    st_mysql *mysql = m_session->handle();
    // A procedure call may send results without rows before its first rows.
    while (api.field_count(mysql) == 0 && api.more_results(mysql)) {
        // next_result returns 0 when another result follows, a positive value on error, and a
        // negative value when none is left.
        const int status = api.next_result(mysql);
        if (status > 0)
            throw m_session->lastError();
        if (status < 0)
            break;
    }
    // Still no columns after the loop means the statement returned no rows at all.
    if (api.field_count(mysql) == 0)
        return std::make_unique<MariaDbTextCursor>(m_session, nullptr);
    MYSQL_RES *result = api.use_result(mysql);
    if (!result)
        throw m_session->lastError();
    return std::make_unique<MariaDbTextCursor>(m_session, result);
}

std::unique_ptr<DriverStatement> MariaDbConnection::prepare(const ParsedStatement &statement)
{
    return std::make_unique<MariaDbStatement>(m_session, statement);
}

void MariaDbConnection::startTransaction(const TTransactionDesc &desc)
{
    // The session is prepared for a new command before its transaction state is checked.
    m_session->beginCommand();
    if (m_session->inTransaction())
        throw DbError(QCoreApplication::translate("MariaDbConnection", "Es ist bereits eine Transaktion aktiv."));
    // Without GLOBAL or SESSION, SET TRANSACTION applies only to the next transaction, so it must
    // come right before START TRANSACTION.
    executeDirect(QStringLiteral("SET TRANSACTION ISOLATION LEVEL %1").arg(isolationClause(desc.IsolationLevel)));
    executeDirect(QStringLiteral("START TRANSACTION"));
}

void MariaDbConnection::commit()
{
    executeDirect(QStringLiteral("COMMIT"));
}

void MariaDbConnection::rollback()
{
    executeDirect(QStringLiteral("ROLLBACK"));
}

bool MariaDbConnection::inTransaction() const
{
    return m_session->inTransaction();
}

QStringList MariaDbConnection::tableNames(bool systemTables)
{
    QStringList names;
    if (systemTables)
        return names;
    // DATABASE() is NULL without a current database: then the list is empty.
    std::unique_ptr<DriverCursor> cursor = openDirect(QStringLiteral(
        "SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() "
        "AND TABLE_TYPE IN ('BASE TABLE', 'VIEW', 'SYSTEM VERSIONED') ORDER BY TABLE_NAME"));
    // The cursor reads the rows as next() asks.
    while (cursor->next())
        names.append(cursor->value(0).toString());
    return names;
}

void MariaDbConnection::cancel() noexcept
{
    if (m_canceller)
        m_canceller->cancel();
}

bool MariaDbConnection::serverAnswers() noexcept
{
    // Without a canceller there is no second connection to ask, so the server counts as answering.
    return !m_canceller || m_canceller->serverAnswers();
}

bool MariaDbConnection::serverAnswersWithin(int timeoutSeconds) noexcept
{
    return !m_canceller || m_canceller->serverAnswers(timeoutSeconds);
}

bool MariaDbConnection::abortConnection() noexcept
{
    // Returns true whatever the abort achieved.
    m_session->abort();
    return true;
}
