#include "db/odbc/OdbcApi.h"

#include "db/BackendNames.h"
#include "db/DbError.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <dlfcn.h>
#include <map>
#include <mutex>
#include <type_traits>

// The wide-character functions exchange UTF-16, which QString holds as it is.
static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "SQLWCHAR must be a UTF-16 code unit");

namespace {

DbError loadError(const QString &libraryName, const QString &reason)
{
    return DbError(QCoreApplication::translate("OdbcApi", "Die Client-Bibliothek „%1“ konnte nicht geladen werden: %2")
                       .arg(libraryName, reason));
}

QString lastDlError()
{
    const char *text = dlerror();
    return text ? QString::fromLocal8Bit(text) : QString();
}

// The loaded managers live for the whole process: connections may still be
// closed by objects destroyed late at exit.
struct ApiRegistry {
    std::mutex mutex;
    std::map<QString, OdbcApi *> apis;
};

ApiRegistry &registry()
{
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
    if (!name.isEmpty() && managerFile.match(QFileInfo(name).fileName()).hasMatch())
        return name;
    return BackendNames::OdbcClient;
}

const OdbcApi &OdbcApi::load(const QString &vendorLib)
{
    const QString name = managerLibrary(vendorLib);
    ApiRegistry &reg = registry();
    std::lock_guard lock(reg.mutex);
    if (auto found = reg.apis.find(name); found != reg.apis.end())
        return *found->second;

    const QByteArray fileName = QFile::encodeName(name);
    void *library = dlopen(fileName.constData(), RTLD_NOW | RTLD_LOCAL);
    if (!library)
        throw loadError(name, lastDlError());

    auto *api = new OdbcApi(name);
    api->m_library = library;
    try {
        api->resolveAll();
    } catch (...) {
        delete api;
        dlclose(library);
        throw;
    }
    reg.apis.emplace(name, api);
    return *api;
}

void OdbcApi::resolveAll()
{
    auto resolve = [this](auto &pointer, const char *symbol) {
        dlerror();
        void *address = dlsym(m_library, symbol);
        if (!address) {
            const QString reason = lastDlError();
            throw loadError(m_libraryName, reason.isEmpty()
                                               ? QCoreApplication::translate("OdbcApi", "Die Funktion „%1“ fehlt.")
                                                     .arg(QString::fromLatin1(symbol))
                                               : reason);
        }
        pointer = reinterpret_cast<std::remove_reference_t<decltype(pointer)>>(address);
    };
    resolve(allocHandle, "SQLAllocHandle");
    resolve(freeHandle, "SQLFreeHandle");
    resolve(setEnvAttr, "SQLSetEnvAttr");
    resolve(driverConnect, "SQLDriverConnectW");
    resolve(disconnect, "SQLDisconnect");
    resolve(setConnectAttr, "SQLSetConnectAttrW");
    resolve(getConnectAttr, "SQLGetConnectAttrW");
    resolve(getInfo, "SQLGetInfoW");
    resolve(drivers, "SQLDriversW");
    resolve(getDiagRec, "SQLGetDiagRecW");
    resolve(endTran, "SQLEndTran");
    resolve(setStmtAttr, "SQLSetStmtAttrW");
    resolve(execDirect, "SQLExecDirectW");
    resolve(prepare, "SQLPrepareW");
    resolve(execute, "SQLExecute");
    resolve(numParams, "SQLNumParams");
    resolve(describeParam, "SQLDescribeParam");
    resolve(bindParameter, "SQLBindParameter");
    resolve(numResultCols, "SQLNumResultCols");
    resolve(describeCol, "SQLDescribeColW");
    resolve(colAttribute, "SQLColAttributeW");
    resolve(fetch, "SQLFetch");
    resolve(getData, "SQLGetData");
    resolve(rowCount, "SQLRowCount");
    resolve(moreResults, "SQLMoreResults");
    resolve(freeStmt, "SQLFreeStmt");
    resolve(tables, "SQLTablesW");
}
