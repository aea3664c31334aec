/*
 * Implements the driver connection over a shared OdbcSession. Statements run through
 * SQLExecDirectW or OdbcStatement, and transactions switch the session between autocommit and
 * manual commit. Direct commands, transaction changes and the table list first call the session's
 * beginCommand. Each execDirect runs inside an OdbcSession::RunningCall scope for its handle, on
 * the same session that cancel() asks to cancelRunning.
 */
#include "db/odbc/OdbcConnection.h"

#include "db/odbc/OdbcApi.h"
#include "db/odbc/OdbcDiagnostics.h"
#include "db/odbc/OdbcResult.h"
#include "db/odbc/OdbcSession.h"
#include "db/odbc/OdbcStatement.h"
#include "db/odbc/OdbcStatementHandle.h"
#include "db/odbc/OdbcTableList.h"
#include "db/odbc/OdbcText.h"

#include <QCoreApplication>
#include <sqlext.h>

namespace {

SQLUINTEGER isolationFor(TransactionIsolation isolation)
{
    switch (isolation) {
    case tiDirtyRead:
        return SQL_TXN_READ_UNCOMMITTED;
    case tiRepeatableRead:
        return SQL_TXN_REPEATABLE_READ;
    case tiReadCommitted:
        break;
    }
    // tiReadCommitted, and any level not listed above, map to READ COMMITTED.
    return SQL_TXN_READ_COMMITTED;
}

// The requested level, or the next stricter one the driver offers (Oracle's
// driver knows only READ COMMITTED and SERIALIZABLE); 0 when it offers none.
SQLUINTEGER supportedIsolation(SQLUINTEGER requested, SQLUINTEGER offered)
{
    static constexpr SQLUINTEGER ascending[] = {SQL_TXN_READ_UNCOMMITTED, SQL_TXN_READ_COMMITTED,
                                                SQL_TXN_REPEATABLE_READ, SQL_TXN_SERIALIZABLE};
    bool reached = false;
    for (const SQLUINTEGER level : ascending) {
        // Example: REPEATABLE READ requested from a driver offering READ COMMITTED and
        // SERIALIZABLE skips REPEATABLE READ, which is not offered, and returns SERIALIZABLE. A
        // requested value not in the list is never reached, giving 0.
        reached = reached || level == requested;
        if (reached && (offered & level) != 0)
            return level;
    }
    return 0;
}

} // namespace

OdbcConnection::OdbcConnection(std::shared_ptr<OdbcSession> session, QString tableSchema)
    : m_session(std::move(session)), m_tableSchema(std::move(tableSchema))
{
}

OdbcConnection::~OdbcConnection()
{
    // The session is also handed to statements and cursors, so it may outlive this object; it is
    // closed here explicitly.
    m_session->close();
}

// Both arguments are accepted and ignored.
void OdbcConnection::setOption(int, int) {}

void OdbcConnection::cancel() noexcept
{
    m_session->cancelRunning();
}

qint64 OdbcConnection::executeDirect(const QString &statement)
{
    m_session->beginCommand();
    OdbcStatementHandle handle(m_session);
    SQLRETURN rc = SQL_ERROR;
    {
        const OdbcSession::RunningCall running(*m_session, handle.get());
        rc = handle.api().execDirect(handle.get(), OdbcText::wide(statement), SQL_NTS);
    }
    return OdbcResult::affectedRows(handle, rc);
}

std::unique_ptr<DriverCursor> OdbcConnection::openDirect(const QString &statement)
{
    m_session->beginCommand();
    // Shared because OdbcResult::cursor receives it, and the cursor may need it after this method
    // returns.
    auto handle = std::make_shared<OdbcStatementHandle>(m_session);
    SQLRETURN rc = SQL_ERROR;
    {
        const OdbcSession::RunningCall running(*m_session, handle->get());
        rc = handle->api().execDirect(handle->get(), OdbcText::wide(statement), SQL_NTS);
    }
    return OdbcResult::cursor(m_session, handle, rc);
}

std::unique_ptr<DriverStatement> OdbcConnection::prepare(const ParsedStatement &statement)
{
    return std::make_unique<OdbcStatement>(m_session, statement);
}

void OdbcConnection::startTransaction(const TTransactionDesc &desc)
{
    SQLHDBC connection = m_session->beginCommand();
    if (m_session->inTransaction())
        throw DbError(QCoreApplication::translate("OdbcConnection", "Es ist bereits eine Transaktion aktiv."));
    const OdbcApi &api = m_session->api();

    SQLUINTEGER offered = 0;
    // A failed query counts as no levels offered, so no isolation is set and the driver's current
    // level stays.
    if (!OdbcDiagnostics::succeeded(api.getInfo(connection, SQL_TXN_ISOLATION_OPTION, &offered, sizeof offered, nullptr)))
        offered = 0;
    if (const SQLUINTEGER level = supportedIsolation(isolationFor(desc.IsolationLevel), offered); level != 0) {
        // Set while autocommit is still on, before the transaction begins.
        const SQLRETURN rc = api.setConnectAttr(connection, SQL_ATTR_TXN_ISOLATION,
                                                reinterpret_cast<SQLPOINTER>(SQLULEN(level)), 0);
        if (!OdbcDiagnostics::succeeded(rc))
            throw m_session->connectionError(rc);
    }
    const SQLRETURN rc = api.setConnectAttr(connection, SQL_ATTR_AUTOCOMMIT,
                                            reinterpret_cast<SQLPOINTER>(SQLULEN(SQL_AUTOCOMMIT_OFF)), 0);
    if (!OdbcDiagnostics::succeeded(rc))
        throw m_session->connectionError(rc);
    // Marked only after both attributes are set. A failure before this leaves the session outside
    // a transaction.
    m_session->setInTransaction(true);
}

void OdbcConnection::endTransaction(SQLSMALLINT completion)
{
    SQLHDBC connection = m_session->beginCommand();
    const OdbcApi &api = m_session->api();
    // SQLEndTran runs even when no transaction is marked; in that case the autocommit switch below
    // is skipped.
    SQLRETURN rc = api.endTran(SQL_HANDLE_DBC, connection, completion);
    if (!OdbcDiagnostics::succeeded(rc))
        throw m_session->connectionError(rc);
    if (!m_session->inTransaction())
        return;
    // Switching autocommit on would commit what is still open, so only now.
    // Should it fail, the transaction counts as open: the next commit or
    // rollback tries again.
    rc = api.setConnectAttr(connection, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQLULEN(SQL_AUTOCOMMIT_ON)), 0);
    if (!OdbcDiagnostics::succeeded(rc))
        throw m_session->connectionError(rc);
    m_session->setInTransaction(false);
}

void OdbcConnection::commit()
{
    endTransaction(SQL_COMMIT);
}

void OdbcConnection::rollback()
{
    endTransaction(SQL_ROLLBACK);
}

bool OdbcConnection::inTransaction() const
{
    return m_session->inTransaction();
}

QStringList OdbcConnection::tableNames(bool systemTables)
{
    m_session->beginCommand();
    // The schema comes from the connection text built at connect.
    return OdbcTableList(m_session, m_tableSchema).names(systemTables);
}
