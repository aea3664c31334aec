/*
 * Owns one server-side prepared statement and registers it with its session, so the session can
 * close it when the connection closes. Once the session has released it, get() throws the closed
 * error and lastError() returns that error. The destructor unregisters the statement and leaves
 * its closing to the session, which defers it while a result streams.
 */
#include "db/mariadb/MariaDbStatementHandle.h"

#include "db/mariadb/MariaDbSession.h"

#include <QCoreApplication>
#include <mysql.h>

MariaDbStatementHandle::MariaDbStatementHandle(std::shared_ptr<MariaDbSession> session, const QByteArray &statement)
    : m_session(std::move(session))
{
    // beginCommand comes first because preparing sends a command, which must not interleave with a
    // streaming result.
    st_mysql *mysql = m_session->beginCommand();
    const MariaDbClient &api = client();
    m_statement = api.stmt_init(mysql);
    if (!m_statement)
        throw m_session->lastError();
    if (api.stmt_prepare(m_statement, statement.constData(), static_cast<unsigned long>(statement.size())) != 0) {
        // The error is taken before stmt_close, since the handle and its error text are gone
        // afterwards.
        const DbError error = lastError();
        api.stmt_close(m_statement);
        m_statement = nullptr;
        throw error;
    }
    m_parameterCount = api.stmt_param_count(m_statement);
    // Registered only after a successful prepare, so a failed constructor leaves nothing for the
    // session to release.
    m_session->addStatement(this);
}

MariaDbStatementHandle::~MariaDbStatementHandle()
{
    // A statement the session has already released is neither unregistered nor closed again.
    if (m_statement) {
        m_session->removeStatement(this);
        m_session->closeStatementWhenIdle(m_statement);
    }
}

const MariaDbClient &MariaDbStatementHandle::client() const
{
    return m_session->client();
}

st_mysql_stmt *MariaDbStatementHandle::get() const
{
    if (!m_statement)
        throw MariaDbSession::closedError();
    return m_statement;
}

unsigned int MariaDbStatementHandle::fieldCount() const
{
    return m_statement ? client().stmt_field_count(m_statement) : 0;
}

DbError MariaDbStatementHandle::lastError() const
{
    if (!m_statement)
        return MariaDbSession::closedError();
    const MariaDbClient &api = client();
    // A failure of the network while rows stream is recorded on the connection, not on the statement.
    if (api.stmt_errno(m_statement) == 0)
        return m_session->lastError();
    QString message = QString::fromUtf8(api.stmt_error(m_statement));
    if (message.isEmpty())
        message = QCoreApplication::translate("MariaDbSession", "Unbekannter Fehler der MariaDB-Verbindung.");
    return DbError(message, int(api.stmt_errno(m_statement)), QString::fromLatin1(api.stmt_sqlstate(m_statement)));
}

void MariaDbStatementHandle::skipResults()
{
    const MariaDbClient &api = client();
    MYSQL_STMT *statement = get();
    // The current result's unread rows are discarded before the next result is requested; the loop
    // frees each further result the same way.
    api.stmt_free_result(statement);
    while (api.stmt_more_results(statement)) {
        // A positive status is an error, a negative one means no more results.
        const int status = api.stmt_next_result(statement);
        if (status > 0)
            throw lastError();
        if (status < 0)
            break;
        api.stmt_free_result(statement);
    }
}

void MariaDbStatementHandle::release() noexcept
{
    if (m_statement) {
        client().stmt_close(m_statement);
        m_statement = nullptr;
    }
}
