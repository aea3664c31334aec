#pragma once

#include "db/Driver.h"
#include "db/odbc/OdbcColumn.h"

#include <memory>
#include <sql.h>
#include <vector>

class OdbcSession;
class OdbcStatementHandle;

// What follows the execution of a statement on a handle: the count of
// affected rows, or the rows of its first result as a cursor.
class OdbcResult
{
public:
    // The rows the first result changed (0 for a result with rows and for
    // a count the driver does not know); the further results are read and
    // dropped, so that an error in one of them is raised. `rc` is what the
    // execution returned (SQL_NO_DATA: a statement that changed no row).
    static qint64 affectedRows(OdbcStatementHandle &statement, SQLRETURN rc);

    // A cursor on the first result that has columns; without one, a cursor
    // without columns and rows.
    static std::unique_ptr<DriverCursor> cursor(const std::shared_ptr<OdbcSession> &session,
                                                const std::shared_ptr<OdbcStatementHandle> &statement, SQLRETURN rc);

    // The columns of the handle's current result.
    static std::vector<OdbcColumn> columns(const OdbcStatementHandle &statement);

private:
    // Moves past results without columns; false when none with columns is left.
    static bool moveToRows(const OdbcStatementHandle &statement);
    // Reads and drops the remaining results, then closes the handle's result.
    static void skipRemainingResults(const OdbcStatementHandle &statement);
};
