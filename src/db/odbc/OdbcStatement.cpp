/*
 * Prepares one statement text on its own handle and runs it with fresh parameter bindings for each
 * execution. The constructor requires the driver's marker count to equal the parsed marker list,
 * because the binding maps markers to parameters by position. It also records whether the prepared
 * statement has result columns. run() builds the binding, binds, executes under a RunningCall so
 * the call can be cancelled, and unbinds on every path before the binding's buffers go. execute()
 * and executeQuery() then pass the return code to OdbcResult.
 */
#include "db/odbc/OdbcStatement.h"

#include "db/odbc/OdbcApi.h"
#include "db/odbc/OdbcDiagnostics.h"
#include "db/odbc/OdbcParamBinding.h"
#include "db/odbc/OdbcResult.h"
#include "db/odbc/OdbcSession.h"
#include "db/odbc/OdbcStatementHandle.h"
#include "db/odbc/OdbcText.h"

#include <QCoreApplication>
#include <algorithm>

OdbcStatement::OdbcStatement(std::shared_ptr<OdbcSession> session, const ParsedStatement &statement)
    : m_session(std::move(session)), m_markerParams(statement.markerParams)
{
    // Throws when the session is closed and detaches a streaming result before a new handle is
    // allocated.
    m_session->beginCommand();
    m_handle = std::make_shared<OdbcStatementHandle>(m_session);
    const OdbcApi &api = m_handle->api();
    m_handle->check(api.prepare(m_handle->get(), OdbcText::wide(statement.text), SQL_NTS));

    SQLSMALLINT markers = 0;
    m_handle->check(api.numParams(m_handle->get(), &markers));
    if (size_t(std::max<SQLSMALLINT>(markers, 0)) != m_markerParams.size())
        throw DbError(QCoreApplication::translate("OdbcStatement",
                                                  "Die Anweisung hat %1 Parameterstellen, angegeben sind %2.")
                          .arg(markers)
                          .arg(m_markerParams.size()));
    SQLSMALLINT columns = 0;
    m_handle->check(api.numResultCols(m_handle->get(), &columns));
    // Decided once at prepare time, so returnsRows() needs no driver call.
    m_returnsRows = columns > 0;
}

SQLRETURN OdbcStatement::run(const SqlParams &params)
{
    // Built before the handle is touched, so a marker without a parameter throws with the handle
    // unchanged.
    OdbcParamBinding binding(params, m_markerParams);
    m_session->beginCommand();
    // A result of an earlier execution that nobody read to its end.
    m_handle->closeCursor();
    try {
        binding.bind(*m_handle);
        SQLRETURN rc = SQL_ERROR;
        {
            // The mark covers only the execute call, so a cancel cannot reach the handle while it
            // is being bound or unbound.
            const OdbcSession::RunningCall running(*m_session, m_handle->get());
            rc = m_handle->api().execute(m_handle->get());
        }
        // Any further call clears the handle's diagnostics: the error first.
        if (rc != SQL_NO_DATA && !OdbcDiagnostics::succeeded(rc)) {
            const DbError error = m_handle->error(rc);
            OdbcParamBinding::unbind(*m_handle);
            throw error;
        }
        // The values have been sent; the buffers go with the binding.
        OdbcParamBinding::unbind(*m_handle);
        return rc;
    } catch (...) {
        OdbcParamBinding::unbind(*m_handle);
        throw;
    }
}

qint64 OdbcStatement::execute(const SqlParams &params)
{
    const SQLRETURN rc = run(params);
    return OdbcResult::affectedRows(*m_handle, rc);
}

std::unique_ptr<DriverCursor> OdbcStatement::executeQuery(const SqlParams &params)
{
    const SQLRETURN rc = run(params);
    return OdbcResult::cursor(m_session, m_handle, rc);
}
