#include "db/ConnectionWatchdog.h"

#include "db/DriverCancel.h"

#include <algorithm>

ConnectionWatchdog::ConnectionWatchdog(SqlConnection &connection, int seconds)
    : m_connection(connection), m_interval(std::max(1, seconds))
{
    m_thread = std::thread([this] { watch(); });
}

ConnectionWatchdog::~ConnectionWatchdog()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void ConnectionWatchdog::watch()
{
    std::unique_lock lock(m_mutex);
    while (!m_stop) {
        if (m_wake.wait_for(lock, m_interval, [this] { return m_stop; }))
            return;
        // The login may take up to the connect timeout; the owner's end
        // waits for it rather than closing the connection under it.
        if (!ServerAnswers(m_connection)) {
            // Told before the cut: the call the cut ends may ask at once.
            m_cut = true;
            m_cut = AbortConnection(m_connection);
            return;
        }
    }
}
