/*
 * Runs two watchers over one connection: the watchdog, started with the connection's connect
 * timeout, and, after requestStop, a stopper thread. The stopper cancels the statement and cuts
 * the connection when the work neither ends within the grace nor gets a login answered. workEnded,
 * which the destructor also calls, sets the flag that both check under m_mutex, joins the stopper
 * and destroys the watchdog, keeping its verdict.
 */
#include "db/ConnectionGuard.h"

#include "db/DriverCancel.h"
#include "db/SqlConnection.h"

#include <QCoreApplication>

ConnectionGuard::ConnectionGuard(SqlConnection &connection, std::chrono::milliseconds grace)
    : m_connection(connection), m_grace(grace),
      m_watchdog(std::make_unique<ConnectionWatchdog>(connection, connection.settings().connectTimeoutSeconds))
{
}

ConnectionGuard::~ConnectionGuard()
{
    workEnded();
}

void ConnectionGuard::requestStop()
{
    std::lock_guard lock(m_mutex);
    if (m_workEnded || m_stopRequested)
        return;
    m_stopRequested = true;
    // The thread captures this; the destructor's workEnded joins it, so it never outlives the
    // guard.
    m_stopper = std::thread([this] { stop(); });
}

void ConnectionGuard::stop()
{
    // The deadline is taken before the cancel, so a cancel that blocks eats into the grace instead
    // of extending it.
    const auto due = std::chrono::steady_clock::now() + m_grace;
    CancelRunningStatement(m_connection);
    std::unique_lock lock(m_mutex);
    if (m_ended.wait_until(lock, due, [this] { return m_workEnded; }))
        return;
    // A server that is only busy (rolling back a large delete, say) still
    // takes a login: its connection is kept, and the watchdog goes on
    // watching it. One that does not is cut.
    lock.unlock();
    const bool answers = ServerAnswersWithin(m_connection, int(AnswerWait.count()));
    lock.lock();
    if (!answers && !m_workEnded)
        m_cutByStop = AbortConnection(m_connection);
}

void ConnectionGuard::workEnded()
{
    // Moved out under the lock but joined outside it, because stop() takes m_mutex itself and a
    // join held under the lock would deadlock.
    std::thread stopper;
    std::unique_ptr<ConnectionWatchdog> watchdog;
    {
        std::lock_guard lock(m_mutex);
        m_workEnded = true;
        stopper = std::move(m_stopper);
        watchdog = std::move(m_watchdog);
    }
    m_ended.notify_all();
    if (stopper.joinable())
        stopper.join();
    if (watchdog) {
        // Read before reset, because destroying the watchdog joins its thread and ends its state.
        const bool cut = watchdog->cut();
        watchdog.reset();
        std::lock_guard lock(m_mutex);
        m_cutByWatchdog = cut;
    }
}

bool ConnectionGuard::cut() const
{
    std::lock_guard lock(m_mutex);
    return m_cutByStop || m_cutByWatchdog || (m_watchdog && m_watchdog->cut());
}

QString ConnectionGuard::cutText()
{
    return QCoreApplication::translate("ConnectionGuard",
                                       "Die Verbindung zur Datenbank ist abgebrochen: der Server hat nicht mehr "
                                       "geantwortet.");
}
