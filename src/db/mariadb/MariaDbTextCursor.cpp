/*
 * Wraps a result whose rows the server streams as they are read. The constructor takes the column
 * list and starts streaming. fetchRow turns each row into QVariants through MariaDbValueDecoder.
 * releaseResult frees the result and skips any further results of the statement, while dropResult
 * only frees it.
 */
#include "db/mariadb/MariaDbTextCursor.h"

#include "db/mariadb/MariaDbValueDecoder.h"

#include <mysql.h>

MariaDbTextCursor::MariaDbTextCursor(std::shared_ptr<MariaDbSession> session, st_mysql_res *result)
    : MariaDbCursor(std::move(session)), m_result(result)
{
    if (!m_result)
        return;
    try {
        setColumns(this->session().columnsOf(m_result));
    } catch (...) {
        // A constructor that throws gets no destructor call, so the result must be freed here
        // before the exception passes on.
        dropResult();
        throw;
    }
    startStreaming();
}

MariaDbTextCursor::~MariaDbTextCursor()
{
    closeQuietly();
}

bool MariaDbTextCursor::fetchRow(std::vector<QVariant> &row)
{
    const MariaDbClient &api = session().client();
    MYSQL_ROW data = api.fetch_row(m_result);
    if (!data) {
        // The end of the rows, or a failure (a lost connection) that must not look like one.
        st_mysql *mysql = session().handle();
        if (api.errno_(mysql) != 0)
            throw session().lastError();
        return false;
    }
    const unsigned long *lengths = api.fetch_lengths(m_result);
    const std::vector<MariaDbColumn> &cols = columns();
    row.resize(cols.size());
    for (size_t i = 0; i < cols.size(); ++i)
        row[i] = data[i] ? MariaDbValueDecoder::fromText(cols[i], data[i], lengths[i]) : QVariant();
    return true;
}

void MariaDbTextCursor::releaseResult()
{
    if (!m_result)
        return;
    // Freeing a streaming result reads what the server still sends.
    st_mysql_res *result = m_result;
    // Cleared first, so if skipRemainingResults throws, a later call finds nothing left to free a
    // second time.
    m_result = nullptr;
    session().client().free_result(result);
    session().skipRemainingResults();
}

void MariaDbTextCursor::dropResult() noexcept
{
    if (!m_result)
        return;
    st_mysql_res *result = m_result;
    m_result = nullptr;
    session().client().free_result(result);
}
