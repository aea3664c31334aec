/*
 * Reads the result of an executed prepared statement through a MariaDbResultBinding, one row per
 * fetchRow call. The constructor skips leading results without columns, describes the first result
 * with columns, binds the row buffers and then calls startStreaming. If any step fails, dropResult
 * frees the result before the error is rethrown. releaseResult discards this result and any later
 * ones, while dropResult frees only the current one and never throws.
 */
#include "db/mariadb/MariaDbStatementCursor.h"

#include "db/mariadb/MariaDbSession.h"

#include <mysql.h>

MariaDbStatementCursor::MariaDbStatementCursor(std::shared_ptr<MariaDbSession> session,
                                               std::shared_ptr<MariaDbStatementHandle> statement)
    : MariaDbCursor(std::move(session)), m_statement(std::move(statement))
{
    const MariaDbClient &api = m_statement->client();
    MYSQL_STMT *stmt = m_statement->get();
    // Marked open before anything can fail, so that releaseResult and dropResult below actually
    // act.
    m_resultOpen = true;
    try {
        // A procedure call may send results without rows before its first rows.
        while (api.stmt_field_count(stmt) == 0 && api.stmt_more_results(stmt)) {
            const int status = api.stmt_next_result(stmt);
            if (status > 0)
                throw m_statement->lastError();
            if (status < 0)
                break;
        }
        // No result with columns remains: the result is released at once, and the cursor has no
        // columns and no rows.
        if (api.stmt_field_count(stmt) == 0) {
            releaseResult();
            return;
        }
        MYSQL_RES *metadata = api.stmt_result_metadata(stmt);
        if (!metadata)
            throw m_statement->lastError();
        std::vector<MariaDbColumn> described;
        try {
            described = this->session().columnsOf(metadata);
        } catch (...) {
            // The metadata is freed on both paths, whether describing throws or not.
            api.free_result(metadata);
            throw;
        }
        api.free_result(metadata);
        setColumns(std::move(described));
        m_binding = std::make_unique<MariaDbResultBinding>(columns());
        if (api.stmt_bind_result(stmt, m_binding->binds()) != 0)
            throw m_statement->lastError();
    } catch (...) {
        dropResult();
        throw;
    }
    startStreaming();
}

MariaDbStatementCursor::~MariaDbStatementCursor()
{
    closeQuietly();
}

bool MariaDbStatementCursor::fetchRow(std::vector<QVariant> &row)
{
    const MariaDbClient &api = m_statement->client();
    MYSQL_STMT *stmt = m_statement->get();
    const int status = api.stmt_fetch(stmt);
    if (status == MYSQL_NO_DATA)
        return false;
    // MYSQL_DATA_TRUNCATED is accepted because readRow fetches long text and byte values again in
    // full.
    if (status != 0 && status != MYSQL_DATA_TRUNCATED)
        throw m_statement->lastError();
    m_binding->readRow(api, stmt, row);
    return true;
}

void MariaDbStatementCursor::releaseResult()
{
    if (!m_resultOpen)
        return;
    m_resultOpen = false;
    m_statement->skipResults();
}

void MariaDbStatementCursor::dropResult() noexcept
{
    if (!m_resultOpen)
        return;
    m_resultOpen = false;
    try {
        if (MYSQL_STMT *stmt = m_statement->get())
            m_statement->client().stmt_free_result(stmt);
    } catch (...) {
        // The statement was closed with the session: nothing left to free.
    }
}
