#pragma once

#include "db/DbError.h"

#include <QString>
#include <sql.h>
#include <vector>

class OdbcApi;

// One diagnostic record of a handle: SQLSTATE, the native code of the
// server or driver, and its message.
struct OdbcDiagRecord {
    QString state;
    int nativeCode = 0;
    QString message;
};

// Turns the diagnostic records of a failed call into a DbError: the
// messages of all records, one a line, with the native code and SQLSTATE of
// the first record.
class OdbcDiagnostics
{
public:
    static bool succeeded(SQLRETURN rc) { return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO; }

    static std::vector<OdbcDiagRecord> records(const OdbcApi &api, SQLSMALLINT handleType, SQLHANDLE handle);
    static DbError error(const OdbcApi &api, SQLSMALLINT handleType, SQLHANDLE handle, SQLRETURN rc);
    // The error of the records as they are.
    static DbError error(const std::vector<OdbcDiagRecord> &records, SQLRETURN rc);
    // Throws the handle's error unless `rc` reports success.
    static void check(const OdbcApi &api, SQLSMALLINT handleType, SQLHANDLE handle, SQLRETURN rc);
};
