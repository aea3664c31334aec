/*
 * Opens an ODBC connection. It builds the connection text from the settings, loads the driver
 * manager, sets an environment to ODBC 3 and allocates a connection handle. SQLDriverConnectW then
 * connects without prompting. PendingHandles frees both handles on any failure until an
 * OdbcSession takes them over. The session is then switched to autocommit and wrapped in an
 * OdbcConnection with the text's table schema.
 */
#include "db/odbc/OdbcBackend.h"

#include "db/ConnectTimeout.h"

#include "db/odbc/OdbcApi.h"
#include "db/odbc/OdbcConnection.h"
#include "db/odbc/OdbcConnectionString.h"
#include "db/odbc/OdbcDiagnostics.h"
#include "db/odbc/OdbcDriverCheck.h"
#include "db/odbc/OdbcSession.h"
#include "db/odbc/OdbcText.h"

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <sqlext.h>

namespace {

class OdbcBackend : public DriverBackend
{
public:
    std::unique_ptr<DriverConnection> connect(const TConnectionSettings &settings) override;
};

// Frees what a failed connect allocated.
class PendingHandles
{
public:
    explicit PendingHandles(const OdbcApi &api) : m_api(api) {}
    ~PendingHandles()
    {
        // The connection is freed before its environment, as ODBC requires for a child handle.
        if (connection != SQL_NULL_HDBC)
            m_api.freeHandle(SQL_HANDLE_DBC, connection);
        if (environment != SQL_NULL_HENV)
            m_api.freeHandle(SQL_HANDLE_ENV, environment);
    }
    PendingHandles(const PendingHandles &) = delete;
    PendingHandles &operator=(const PendingHandles &) = delete;

    // Hands both handles over to their new owner.
    void release()
    {
        connection = SQL_NULL_HDBC;
        environment = SQL_NULL_HENV;
    }

    SQLHENV environment = SQL_NULL_HENV;
    SQLHDBC connection = SQL_NULL_HDBC;

private:
    const OdbcApi &m_api;
};

// A failed environment allocation leaves no handle to read diagnostics from, hence the fixed
// message.
DbError outOfMemory()
{
    return DbError(QCoreApplication::translate("OdbcBackend",
                                               "Die ODBC-Verbindung konnte nicht angelegt werden: zu wenig Speicher."));
}

std::unique_ptr<DriverConnection> OdbcBackend::connect(const TConnectionSettings &settings)
{
    // The text first: a wrong port is reported before any library is loaded.
    const OdbcConnectionText connectionText = OdbcConnectionString::build(settings.libraryName, settings.params);
    const OdbcApi &api = OdbcApi::load(settings.vendorLib);

    PendingHandles handles(api);
    if (!OdbcDiagnostics::succeeded(api.allocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &handles.environment)))
        throw outOfMemory();
    // The ODBC version must be set on the environment before a connection handle can be allocated
    // from it.
    OdbcDiagnostics::check(api, SQL_HANDLE_ENV, handles.environment,
                           api.setEnvAttr(handles.environment, SQL_ATTR_ODBC_VERSION,
                                          reinterpret_cast<SQLPOINTER>(SQLULEN(SQL_OV_ODBC3)), 0));
    OdbcDiagnostics::check(api, SQL_HANDLE_ENV, handles.environment,
                           api.allocHandle(SQL_HANDLE_DBC, handles.environment, &handles.connection));
    // An unreachable host fails after the connect timeout instead of the
    // system's minutes. Not every driver knows the timeout; it then waits as
    // long as the system does.
    const int timeoutSeconds = std::max(1, settings.connectTimeoutSeconds);
    api.setConnectAttr(handles.connection, SQL_ATTR_LOGIN_TIMEOUT,
                       reinterpret_cast<SQLPOINTER>(SQLULEN(timeoutSeconds)), 0);

    // Taken right before the connect call, so the failure text measures only the driver's connect
    // time, not the allocations above.
    const auto started = std::chrono::steady_clock::now();
    const SQLRETURN rc = api.driverConnect(handles.connection, nullptr, OdbcText::wide(connectionText.text), SQL_NTS,
                                           nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
    if (!OdbcDiagnostics::succeeded(rc)) {
        // The records are read while the connection handle still exists. The destructor of handles
        // frees it only as the throw unwinds.
        const std::vector<OdbcDiagRecord> records = OdbcDiagnostics::records(api, SQL_HANDLE_DBC, handles.connection);
        const DbError error = OdbcDriverCheck(api, handles.environment).connectError(connectionText, records, rc);
        // Only the message is rebuilt; the native code and SQLSTATE of the checked error are kept.
        throw DbError(ConnectTimeout::FailureText(error.message(), started, timeoutSeconds), error.nativeCode(),
                      error.sqlState());
    }

    auto session = std::make_shared<OdbcSession>(api, handles.environment, handles.connection);
    // Released only after make_shared, so if creating the session throws, handles still frees
    // both.
    handles.release();
    // Every statement commits by itself unless a transaction is started.
    const SQLRETURN autocommit = api.setConnectAttr(session->handle(), SQL_ATTR_AUTOCOMMIT,
                                                    reinterpret_cast<SQLPOINTER>(SQLULEN(SQL_AUTOCOMMIT_ON)), 0);
    if (!OdbcDiagnostics::succeeded(autocommit))
        throw session->connectionError(autocommit);
    return std::make_unique<OdbcConnection>(session, connectionText.tableSchema);
}

} // namespace

// Each call creates a new backend, which holds no state of its own.
std::shared_ptr<DriverBackend> CreateOdbcBackend()
{
    return std::make_shared<OdbcBackend>();
}
