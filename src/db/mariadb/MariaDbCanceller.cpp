#include "db/mariadb/MariaDbCanceller.h"

#include "db/mariadb/MariaDbClient.h"

#include <mysql.h>

#include <algorithm>

namespace {

// The second login of a stop must not keep the user waiting long when the
// server no longer answers: the stop then cuts the connection instead.
constexpr unsigned int CancelTimeoutSeconds = 1;

// Codes from 2000 on are the client's own: no answer from the server.
constexpr unsigned int FirstClientError = 2000;

const char *orNull(const QByteArray &text)
{
    return text.isEmpty() ? nullptr : text.constData();
}

} // namespace

MariaDbCanceller::MariaDbCanceller(const MariaDbClient &client, MariaDbConnectParams params, unsigned long threadId,
                                   int timeoutSeconds)
    : m_client(client), m_params(std::move(params)), m_threadId(threadId), m_timeoutSeconds(std::max(1, timeoutSeconds))
{
}

MYSQL *MariaDbCanceller::login(unsigned int timeoutSeconds, bool &answered) const noexcept
{
    answered = false;
    MYSQL *mysql = m_client.init(nullptr);
    if (!mysql)
        return nullptr;
    const unsigned int localInfile = 0;
    m_client.setOption(mysql, MYSQL_OPT_CONNECT_TIMEOUT, &timeoutSeconds);
    m_client.setOption(mysql, MYSQL_OPT_READ_TIMEOUT, &timeoutSeconds);
    m_client.setOption(mysql, MYSQL_OPT_WRITE_TIMEOUT, &timeoutSeconds);
    m_client.setOption(mysql, MYSQL_OPT_LOCAL_INFILE, &localInfile);
    const QByteArray host = m_params.host.toUtf8();
    const QByteArray user = m_params.user.toUtf8();
    const QByteArray password = m_params.password.toUtf8();
    if (m_client.real_connect(mysql, orNull(host), orNull(user), orNull(password), nullptr, m_params.port, nullptr,
                              0)) {
        answered = true;
        m_client.connectionOpened();
        return mysql;
    }
    answered = m_client.errno_(mysql) < FirstClientError;
    m_client.close(mysql);
    return nullptr;
}

void MariaDbCanceller::cancel() const noexcept
{
    bool answered = false;
    MYSQL *mysql = login(CancelTimeoutSeconds, answered);
    if (!mysql)
        return;
    // The thread id is our own number, not user input.
    const QByteArray kill = "KILL QUERY " + QByteArray::number(qulonglong(m_threadId));
    m_client.real_query(mysql, kill.constData(), static_cast<unsigned long>(kill.size()));
    m_client.close(mysql);
    m_client.connectionClosed();
}

bool MariaDbCanceller::serverAnswers() const noexcept
{
    return serverAnswers(m_timeoutSeconds);
}

bool MariaDbCanceller::serverAnswers(int timeoutSeconds) const noexcept
{
    bool answered = false;
    if (MYSQL *mysql = login(unsigned(std::max(1, timeoutSeconds)), answered)) {
        m_client.close(mysql);
        m_client.connectionClosed();
    }
    return answered;
}
