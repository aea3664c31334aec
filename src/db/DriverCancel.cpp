/*
 * Hands cancel, server-alive and abort requests of a SqlConnection to its backend when that
 * backend also derives from DriverCancel. A closed connection, or a backend without that base,
 * gets the neutral answer instead: nothing done, true, or false for the abort.
 */
#include "db/DriverCancel.h"

#include "db/SqlConnection.h"

void CancelRunningStatement(SqlConnection &connection) noexcept
{
    if (!connection.isOpen())
        return;
    // driver() is asked for only after the open check; the cast yields null for backends that
    // cannot stop a statement.
    if (auto *backend = dynamic_cast<DriverCancel *>(&connection.driver()))
        backend->cancel();
}

bool ServerAnswers(SqlConnection &connection) noexcept
{
    if (!connection.isOpen())
        return true;
    if (auto *backend = dynamic_cast<DriverCancel *>(&connection.driver()))
        return backend->serverAnswers();
    return true;
}

bool ServerAnswersWithin(SqlConnection &connection, int timeoutSeconds) noexcept
{
    if (!connection.isOpen())
        return true;
    if (auto *backend = dynamic_cast<DriverCancel *>(&connection.driver()))
        return backend->serverAnswersWithin(timeoutSeconds);
    return true;
}

bool AbortConnection(SqlConnection &connection) noexcept
{
    if (!connection.isOpen())
        return false;
    if (auto *backend = dynamic_cast<DriverCancel *>(&connection.driver()))
        return backend->abortConnection();
    return false;
}
