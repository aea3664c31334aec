#pragma once

#include <QString>
#include <sql.h>
#include <sqlext.h>

class ClientLibrary;

// The functions of the ODBC driver manager (unixODBC's libodbc.so.2) that
// the backend calls, resolved with dlsym from a library loaded once per
// process and kept loaded. The program is never linked against the manager,
// so a machine without it gets a German message at connect, not a failed start.
class OdbcApi
{
public:
    // The manager of that library file, loaded at the first call. `vendorLib`
    // is the settings' client library: used when it names an ODBC driver
    // manager (a file "libodbc.so…" or "libiodbc.so…", with or without a
    // folder), otherwise BackendNames::OdbcClient. Throws DbError with a
    // German message when the library or one of its functions is missing.
    static const OdbcApi &load(const QString &vendorLib);

    // The library file load() uses for that client library setting.
    static QString managerLibrary(const QString &vendorLib);

    OdbcApi(const OdbcApi &) = delete;
    OdbcApi &operator=(const OdbcApi &) = delete;

    const QString &libraryName() const { return m_libraryName; }

    decltype(&::SQLAllocHandle) allocHandle = nullptr;
    decltype(&::SQLFreeHandle) freeHandle = nullptr;
    decltype(&::SQLSetEnvAttr) setEnvAttr = nullptr;
    decltype(&::SQLDriverConnectW) driverConnect = nullptr;
    decltype(&::SQLDisconnect) disconnect = nullptr;
    decltype(&::SQLSetConnectAttrW) setConnectAttr = nullptr;
    decltype(&::SQLGetConnectAttrW) getConnectAttr = nullptr;
    decltype(&::SQLGetInfoW) getInfo = nullptr;
    decltype(&::SQLDriversW) drivers = nullptr;
    decltype(&::SQLGetDiagRecW) getDiagRec = nullptr;
    decltype(&::SQLEndTran) endTran = nullptr;

    decltype(&::SQLSetStmtAttrW) setStmtAttr = nullptr;
    decltype(&::SQLExecDirectW) execDirect = nullptr;
    decltype(&::SQLPrepareW) prepare = nullptr;
    decltype(&::SQLExecute) execute = nullptr;
    decltype(&::SQLNumParams) numParams = nullptr;
    decltype(&::SQLDescribeParam) describeParam = nullptr;
    decltype(&::SQLBindParameter) bindParameter = nullptr;
    decltype(&::SQLNumResultCols) numResultCols = nullptr;
    decltype(&::SQLDescribeColW) describeCol = nullptr;
    decltype(&::SQLColAttributeW) colAttribute = nullptr;
    decltype(&::SQLFetch) fetch = nullptr;
    decltype(&::SQLGetData) getData = nullptr;
    decltype(&::SQLRowCount) rowCount = nullptr;
    decltype(&::SQLMoreResults) moreResults = nullptr;
    decltype(&::SQLFreeStmt) freeStmt = nullptr;
    decltype(&::SQLTablesW) tables = nullptr;
    // The one call made from another thread, on a handle busy in a call of its own.
    decltype(&::SQLCancel) cancel = nullptr;

private:
    explicit OdbcApi(const QString &libraryName);
    void resolveAll(const ClientLibrary &library);

    QString m_libraryName;
};
