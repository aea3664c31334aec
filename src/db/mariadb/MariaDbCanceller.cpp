#include "db/mariadb/MariaDbCanceller.h"

#include "db/mariadb/MariaDbClient.h"

#include <mysql.h>

namespace {

// The second login must not keep the user waiting long when the server is gone.
constexpr unsigned int CancelConnectTimeoutSeconds = 3;

const char *orNull(const QByteArray &text)
{
    return text.isEmpty() ? nullptr : text.constData();
}

} // namespace

MariaDbCanceller::MariaDbCanceller(const MariaDbClient &client, MariaDbConnectParams params, unsigned long threadId)
    : m_client(client), m_params(std::move(params)), m_threadId(threadId)
{
}

void MariaDbCanceller::cancel() const noexcept
{
    MYSQL *mysql = m_client.init(nullptr);
    if (!mysql)
        return;
    const unsigned int timeout = CancelConnectTimeoutSeconds;
    const unsigned int localInfile = 0;
    m_client.setOption(mysql, MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
    m_client.setOption(mysql, MYSQL_OPT_LOCAL_INFILE, &localInfile);
    const QByteArray host = m_params.host.toUtf8();
    const QByteArray user = m_params.user.toUtf8();
    const QByteArray password = m_params.password.toUtf8();
    if (m_client.real_connect(mysql, orNull(host), orNull(user), orNull(password), nullptr, m_params.port, nullptr,
                              0)) {
        m_client.connectionOpened();
        // The thread id is our own number, not user input.
        const QByteArray kill = "KILL QUERY " + QByteArray::number(qulonglong(m_threadId));
        m_client.real_query(mysql, kill.constData(), static_cast<unsigned long>(kill.size()));
        m_client.close(mysql);
        m_client.connectionClosed();
        return;
    }
    m_client.close(mysql);
}
