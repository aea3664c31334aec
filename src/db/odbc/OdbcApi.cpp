/*
 * Loads the ODBC driver manager at run time and fills OdbcApi's function pointers from it.
 * managerLibrary maps the settings' client library to a manager file. load keeps one OdbcApi per
 * file in a process-wide map guarded by a mutex, and resolveAll looks up each entry point by name.
 * Objects are created only through load and are never deleted here.
 */
#include "db/odbc/OdbcApi.h"

#include "db/BackendNames.h"
#include "db/ClientLibrary.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <map>
#include <memory>
#include <mutex>

// The wide-character functions exchange UTF-16, which QString holds as it is.
static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "SQLWCHAR must be a UTF-16 code unit");

namespace {

// The loaded managers live for the whole process: connections may still be
// closed by objects destroyed late at exit.
struct ApiRegistry {
    std::mutex mutex;
    std::map<QString, OdbcApi *> apis;
};

ApiRegistry &registry()
{
    // Allocated with new and never freed, so no static destructor tears it down at exit.
    static auto *instance = new ApiRegistry;
    return *instance;
}

} // namespace

OdbcApi::OdbcApi(const QString &libraryName) : m_libraryName(libraryName) {}

QString OdbcApi::managerLibrary(const QString &vendorLib)
{
    // The connection settings of the ODBC kinds name the client libraries of
    // other platforms or our own backend names; only a driver manager fits here.
    static const QRegularExpression managerFile(QStringLiteral("^libi?odbc\\.so(\\.\\d+)*$"));
    const QString name = vendorLib.trimmed();
    // Only the file name must match. "/usr/lib/libiodbc.so.2" is kept whole, folder included,
    // while "libodbc.dylib" or an empty setting falls back to the default name.
    if (!name.isEmpty() && managerFile.match(QFileInfo(name).fileName()).hasMatch())
        return name;
    return BackendNames::OdbcClient;
}

const OdbcApi &OdbcApi::load(const QString &vendorLib)
{
    const QString name = managerLibrary(vendorLib);
    ApiRegistry &reg = registry();
    std::lock_guard lock(reg.mutex);
    // Keyed by the chosen file, so different settings that name the same manager share one object.
    if (auto found = reg.apis.find(name); found != reg.apis.end())
        return *found->second;

    // Should openAndResolve throw, the unique_ptr deletes the half-filled object and nothing
    // enters the map, so a later load tries again.
    std::unique_ptr<OdbcApi> api(new OdbcApi(name));
    ClientLibrary::openAndResolve(name, [&api](const ClientLibrary &library) { api->resolveAll(library); });
    OdbcApi *loaded = api.release();
    reg.apis.emplace(name, loaded);
    return *loaded;
}

void OdbcApi::resolveAll(const ClientLibrary &library)
{
    // Functions that carry text use their W variants, whose SQLWCHAR the static_assert above ties
    // to QString's UTF-16.
    library.resolve(allocHandle, "SQLAllocHandle");
    library.resolve(freeHandle, "SQLFreeHandle");
    library.resolve(setEnvAttr, "SQLSetEnvAttr");
    library.resolve(driverConnect, "SQLDriverConnectW");
    library.resolve(disconnect, "SQLDisconnect");
    library.resolve(setConnectAttr, "SQLSetConnectAttrW");
    library.resolve(getConnectAttr, "SQLGetConnectAttrW");
    library.resolve(getInfo, "SQLGetInfoW");
    library.resolve(drivers, "SQLDriversW");
    library.resolve(getDiagRec, "SQLGetDiagRecW");
    library.resolve(endTran, "SQLEndTran");
    library.resolve(setStmtAttr, "SQLSetStmtAttrW");
    library.resolve(execDirect, "SQLExecDirectW");
    library.resolve(prepare, "SQLPrepareW");
    library.resolve(execute, "SQLExecute");
    library.resolve(numParams, "SQLNumParams");
    library.resolve(describeParam, "SQLDescribeParam");
    library.resolve(bindParameter, "SQLBindParameter");
    library.resolve(numResultCols, "SQLNumResultCols");
    library.resolve(describeCol, "SQLDescribeColW");
    library.resolve(colAttribute, "SQLColAttributeW");
    library.resolve(fetch, "SQLFetch");
    library.resolve(getData, "SQLGetData");
    library.resolve(rowCount, "SQLRowCount");
    library.resolve(moreResults, "SQLMoreResults");
    library.resolve(freeStmt, "SQLFreeStmt");
    library.resolve(tables, "SQLTablesW");
    library.resolve(cancel, "SQLCancel");
}
