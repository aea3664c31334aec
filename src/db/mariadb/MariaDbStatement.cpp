/*
 * Prepares a parsed statement through a shared MariaDbStatementHandle and executes it with the
 * parameter values bound in marker order. run() builds the binding, starts a command on the
 * session and executes. execute() then discards every result and returns the affected count, while
 * executeQuery() hands the still-open result to a cursor that shares the handle.
 */
#include "db/mariadb/MariaDbStatement.h"

#include "db/mariadb/MariaDbParamBinding.h"
#include "db/mariadb/MariaDbSession.h"
#include "db/mariadb/MariaDbStatementCursor.h"

#include <QCoreApplication>
#include <mysql.h>

MariaDbStatement::MariaDbStatement(std::shared_ptr<MariaDbSession> session, const ParsedStatement &statement)
    : m_session(std::move(session)),
      m_handle(std::make_shared<MariaDbStatementHandle>(m_session, statement.text.toUtf8())),
      m_markerParams(statement.markerParams)
{
    // Each marker is bound from one entry of the marker list, so both counts must agree.
    if (m_handle->parameterCount() != m_markerParams.size())
        throw DbError(QCoreApplication::translate("MariaDbStatement",
                                                  "Die Anweisung hat %1 Parameterstellen, angegeben sind %2.")
                          .arg(m_handle->parameterCount())
                          .arg(m_markerParams.size()));
    m_returnsRows = m_handle->fieldCount() > 0;
}

void MariaDbStatement::run(const SqlParams &params)
{
    // The binding is built before beginCommand, so a missing parameter throws without touching the
    // connection. It lives until run returns, past stmt_execute, which reads its buffers.
    MariaDbParamBinding binding(params, m_markerParams);
    m_session->beginCommand();
    const MariaDbClient &api = m_handle->client();
    MYSQL_STMT *statement = m_handle->get();
    // Without markers, binds() is nullptr and no parameters are bound.
    if (binding.binds() && api.stmt_bind_param(statement, binding.binds()) != 0)
        throw m_handle->lastError();
    if (api.stmt_execute(statement) != 0)
        throw m_handle->lastError();
}

qint64 MariaDbStatement::execute(const SqlParams &params)
{
    run(params);
    const MariaDbClient &api = m_handle->client();
    MYSQL_STMT *statement = m_handle->get();
    // A statement that returns rows is read to its end; it changed no rows.
    const qint64 affected =
        api.stmt_field_count(statement) > 0 ? 0 : qint64(api.stmt_affected_rows(statement));
    m_handle->skipResults();
    return affected;
}

std::unique_ptr<DriverCursor> MariaDbStatement::executeQuery(const SqlParams &params)
{
    run(params);
    return std::make_unique<MariaDbStatementCursor>(m_session, m_handle);
}
