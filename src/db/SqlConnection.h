#pragma once

#include "db/Driver.h"

#include <memory>
#include <vector>

class SqlQuery;

// The program's database connection: the settings the kind set-up writes,
// and, while open, the backend connection the library name selected.
class SqlConnection
{
public:
    SqlConnection();
    ~SqlConnection();
    SqlConnection(const SqlConnection &) = delete;
    SqlConnection &operator=(const SqlConnection &) = delete;

    TConnectionSettings &settings() { return m_settings; }
    const TConnectionSettings &settings() const { return m_settings; }

    // Opens with the current settings (closing first). Throws DbError: a
    // server's message, or a German one for a missing backend, client
    // library or ODBC driver.
    void open();
    // Closes the queries on this connection (their results and prepared
    // statements belong to the backend connection), then the connection.
    void close();
    bool isOpen() const { return m_driver != nullptr; }

    // Tests hand in a backend of their own (the recording driver); without
    // one the backend follows settings().libraryName.
    void setBackendOverride(std::shared_ptr<DriverBackend> backend);

    // The open backend connection; throws DbError ("Die Datenbank ist nicht
    // geöffnet.") when closed.
    DriverConnection &driver();

    void setOption(int code, int value);
    qint64 executeDirect(const QString &statement);
    std::unique_ptr<DriverCursor> openDirect(const QString &statement);
    void startTransaction(const TTransactionDesc &desc);
    void commit();
    void rollback();
    bool inTransaction() const;
    QStringList tableNames(bool systemTables);

private:
    // The queries register themselves so that close() can release what they
    // hold before the backend connection goes away. A query must not outlive
    // its connection.
    friend class SqlQuery;
    void attachQuery(SqlQuery *query);
    void detachQuery(SqlQuery *query);

    std::vector<SqlQuery *> m_queries;
    TConnectionSettings m_settings;
    std::shared_ptr<DriverBackend> m_backendOverride;
    std::unique_ptr<DriverConnection> m_driver;
};

// The backend that serves a driver library name, or nullptr when none does.
std::shared_ptr<DriverBackend> BackendForLibrary(const QString &libraryName);
