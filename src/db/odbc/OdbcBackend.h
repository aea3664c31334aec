#pragma once

#include "db/Driver.h"

#include <memory>

// The backend of the SQL Server and Oracle kinds: ODBC through unixODBC's
// driver manager, loaded at the first connect (the settings' client library
// when it names a driver manager, else libodbc.so.2). The driver library
// name of the settings selects the kind's connection text (FreeTDS for SQL
// Server, Oracle's ODBC driver for Oracle; see OdbcConnectionString.h).
std::shared_ptr<DriverBackend> CreateOdbcBackend();
