/*
 * Tests a connection by opening it and closing it at once, either directly or on a worker thread
 * whose results are read after isFinished().
 */
#include "profiles/ConnectionTestRun.h"

#include "common/Error.h"
#include "db/SqlConnection.h"

void OpenTestConnection(SqlConnection &connection)
{
    // Closed again in every case: the test only asks whether it opens.
    try {
        connection.open();
    } catch (...) {
        // Closed before the error is rethrown, so a partly opened connection does not stay open.
        connection.close();
        throw;
    }
    connection.close();
}

ConnectionTestRun::ConnectionTestRun(TConnectionSettings settings)
    : m_settings(std::move(settings))
{
}

ConnectionTestRun::~ConnectionTestRun()
{
    if (m_thread.joinable())
        m_thread.join();
}

void ConnectionTestRun::start()
{
    // Called once per object; the destructor joins this thread.
    m_thread = std::thread([this] { run(); });
}

void ConnectionTestRun::run()
{
    try {
        SqlConnection connection;
        connection.settings() = m_settings;
        OpenTestConnection(connection);
        m_succeeded = true;
    } catch (const QuendraError &error) {
        m_errorText = error.message();
    } catch (const std::exception &error) {
        m_errorText = QString::fromLocal8Bit(error.what());
    }
    // The release store comes after the result fields are written, so a reader that sees
    // isFinished() true also sees them.
    m_finished.store(true, std::memory_order_release);
}
