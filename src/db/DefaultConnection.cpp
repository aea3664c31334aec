#include "db/DefaultConnection.h"

namespace {

// One of the few process-wide values of the program; everything runs on the
// user-interface thread, so it needs no lock.
SqlConnection *&defaultConnectionSlot()
{
    static SqlConnection *connection = nullptr;
    return connection;
}

} // namespace

void SetDefaultConnection(SqlConnection *connection)
{
    defaultConnectionSlot() = connection;
}

SqlConnection *DefaultConnection()
{
    return defaultConnectionSlot();
}
