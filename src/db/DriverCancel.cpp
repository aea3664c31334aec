#include "db/DriverCancel.h"

#include "db/SqlConnection.h"

void CancelRunningStatement(SqlConnection &connection) noexcept
{
    if (!connection.isOpen())
        return;
    if (auto *backend = dynamic_cast<DriverCancel *>(&connection.driver()))
        backend->cancel();
}
