#pragma once

#include "db/DbError.h"
#include "db/odbc/OdbcConnectionString.h"
#include "db/odbc/OdbcDiagnostics.h"

#include <sql.h>
#include <vector>

class OdbcApi;

// Explains a failed connect in the user's terms when the driver manager
// could not reach the driver: a driver that is not installed, one that
// does not load, a data source that is not set up. Anything else is the
// driver's or server's own error.
class OdbcDriverCheck
{
public:
    OdbcDriverCheck(const OdbcApi &api, SQLHENV environment);

    DbError connectError(const OdbcConnectionText &connection, const std::vector<OdbcDiagRecord> &records,
                         SQLRETURN rc) const;

    // Whether the manager knows a driver of that name (odbcinst.ini), or
    // the name is the path of an existing driver file.
    bool isInstalled(const QString &driverName) const;

private:
    const OdbcApi &m_api;
    SQLHENV m_environment;
};
