/*
 * Wraps one client connection handle and keeps commands from cutting into a result that is still
 * streaming on it. beginCommand detaches a streaming result and closes the statements queued while
 * it streamed before a new command goes out; closeStatementWhenIdle queues instead of closing
 * while a result streams. The session holds raw pointers to its registered statement handles and
 * to the streaming result, and close() releases them before closing the connection. After that,
 * handle() throws and lastError() returns the closed error.
 */
#include "db/mariadb/MariaDbSession.h"

#include "db/StreamingResult.h"
#include "db/mariadb/MariaDbStatementHandle.h"

#include <QCoreApplication>
#include <algorithm>
#include <mysql.h>

MariaDbSession::MariaDbSession(const MariaDbClient &client, st_mysql *mysql) : m_client(client), m_mysql(mysql)
{
    // Paired with connectionClosed in close(), which runs at most once because close() returns
    // early once the handle is cleared.
    m_client.connectionOpened();
}

MariaDbSession::~MariaDbSession()
{
    close();
}

st_mysql *MariaDbSession::handle() const
{
    if (!m_mysql)
        throw closedError();
    return m_mysql;
}

st_mysql *MariaDbSession::beginCommand()
{
    st_mysql *mysql = handle();
    // The pointer is cleared before detaching, so a streamingResultEnded call made during it
    // matches nothing. Queued statements are closed only afterwards, once the result no longer
    // occupies the connection.
    if (StreamingResult *streaming = m_streaming) {
        m_streaming = nullptr;
        streaming->detachFromConnection();
    }
    closeQueuedStatements();
    return mysql;
}

void MariaDbSession::sendQuery(const QByteArray &statement)
{
    st_mysql *mysql = beginCommand();
    if (m_client.real_query(mysql, statement.constData(), static_cast<unsigned long>(statement.size())) != 0)
        throw lastError();
}

void MariaDbSession::skipRemainingResults()
{
    st_mysql *mysql = handle();
    // next_result returns 0 when another result follows, a positive value on error and a negative
    // one when there are no more.
    while (m_client.more_results(mysql)) {
        const int status = m_client.next_result(mysql);
        if (status > 0)
            throw lastError();
        if (status < 0)
            break;
        // Only results with columns carry rows; use_result followed by free_result reads and
        // discards them.
        if (m_client.field_count(mysql) > 0) {
            MYSQL_RES *result = m_client.use_result(mysql);
            if (!result)
                throw lastError();
            m_client.free_result(result);
        }
    }
}

void MariaDbSession::setStreamingResult(StreamingResult *result)
{
    m_streaming = result;
}

void MariaDbSession::streamingResultEnded(const StreamingResult *result)
{
    if (m_streaming == result) {
        m_streaming = nullptr;
        closeQueuedStatements();
    }
}

void MariaDbSession::addStatement(MariaDbStatementHandle *statement)
{
    m_statements.push_back(statement);
}

void MariaDbSession::removeStatement(const MariaDbStatementHandle *statement)
{
    std::erase(m_statements, statement);
}

void MariaDbSession::closeStatementWhenIdle(st_mysql_stmt *statement)
{
    // Closing sends a command, which must not cut into a streaming result.
    if (m_mysql && m_streaming)
        m_statementsToClose.push_back(statement);
    else
        m_client.stmt_close(statement);
}

void MariaDbSession::closeQueuedStatements() noexcept
{
    // Swapping into a local empties the queue before closing, so a later call finds it empty and
    // each statement is closed once.
    std::vector<st_mysql_stmt *> queued;
    queued.swap(m_statementsToClose);
    for (st_mysql_stmt *statement : queued)
        m_client.stmt_close(statement);
}

// Copies each field's metadata into MariaDbFieldInfo, adds its character set's maximum bytes per
// character, and lets MariaDbColumn::describe classify it.
std::vector<MariaDbColumn> MariaDbSession::columnsOf(st_mysql_res *result) const
{
    std::vector<MariaDbColumn> columns;
    const unsigned int count = m_client.num_fields(result);
    const MYSQL_FIELD *fields = m_client.fetch_fields(result);
    columns.reserve(count);
    for (unsigned int i = 0; i < count; ++i) {
        const MYSQL_FIELD &field = fields[i];
        MariaDbFieldInfo info;
        info.name = QString::fromUtf8(field.name, qsizetype(field.name_length));
        info.type = int(field.type);
        info.flags = field.flags;
        info.length = field.length;
        info.decimals = field.decimals;
        info.charsetNumber = field.charsetnr;
        info.bytesPerChar = bytesPerChar(field.charsetnr);
        columns.push_back(MariaDbColumn::describe(info));
    }
    return columns;
}

unsigned int MariaDbSession::bytesPerChar(unsigned int charsetNumber) const
{
    // A known set gives its char_maxlen, raised to at least 1; a utf8mb4 field gives 4.
    if (const MARIADB_CHARSET_INFO *charset = m_client.get_charset_by_nr(charsetNumber))
        return std::max(1u, charset->char_maxlen);
    // An unknown number: the connection's character set (utf8mb4) is the one results arrive in.
    if (m_mysql) {
        MY_CHARSET_INFO info{};
        m_client.get_character_set_info(m_mysql, &info);
        return std::max(1u, info.mbmaxlen);
    }
    // With an unknown set and no connection, one byte per character is assumed.
    return 1;
}

bool MariaDbSession::inTransaction() const
{
    // Reads the status flag of the last server reply, so it reflects the state after the latest
    // command; always false once closed.
    return m_mysql && (m_mysql->server_status & SERVER_STATUS_IN_TRANS) != 0;
}

DbError MariaDbSession::lastError() const
{
    if (!m_mysql)
        return closedError();
    const unsigned int code = m_client.errno_(m_mysql);
    QString message = QString::fromUtf8(m_client.error(m_mysql));
    if (message.isEmpty())
        message = QCoreApplication::translate("MariaDbSession", "Unbekannter Fehler der MariaDB-Verbindung.");
    return DbError(message, int(code), QString::fromLatin1(m_client.sqlstate(m_mysql)));
}

DbError MariaDbSession::closedError()
{
    return DbError(QCoreApplication::translate("MariaDbSession", "Die Verbindung zur Datenbank ist geschlossen."));
}

void MariaDbSession::abort() noexcept
{
    if (m_mysql)
        m_client.cancel(m_mysql);
}

void MariaDbSession::close() noexcept
{
    if (!m_mysql)
        return;
    if (StreamingResult *streaming = m_streaming) {
        // Cut the connection first, so that releasing the result does not
        // read the rest of a large result from the server.
        m_streaming = nullptr;
        m_client.cancel(m_mysql);
        streaming->abandon();
    }
    // The list is swapped out first, so it is not modified while being walked. A released handle
    // no longer holds a statement, so its destructor does not call back into removeStatement.
    std::vector<MariaDbStatementHandle *> statements;
    statements.swap(m_statements);
    for (MariaDbStatementHandle *statement : statements)
        statement->release();
    closeQueuedStatements();
    m_client.close(m_mysql);
    // Clearing the handle makes later calls throw the closed error and a second close() return at
    // once.
    m_mysql = nullptr;
    m_client.connectionClosed();
}
