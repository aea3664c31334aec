#pragma once

#include "db/Driver.h"
#include "db/DriverCancel.h"

#include <memory>
#include <sql.h>

class OdbcSession;

// An open ODBC connection. Statements without parameters run with
// SQLExecDirectW (the text as it is), statements with parameters are
// prepared. Every statement commits by itself until a transaction is started.
// A statement running on it is stopped with SQLCancel from another thread.
class OdbcConnection : public DriverConnection, public DriverCancel
{
public:
    // `tableSchema`: the schema the table list is restricted to (empty: any).
    OdbcConnection(std::shared_ptr<OdbcSession> session, QString tableSchema);
    ~OdbcConnection() override;

    // The numeric options of the established drivers (102, 205 and 301 among
    // them) switched behaviour of those drivers that has no counterpart in
    // ODBC, or that this backend has anyway (exact decimals, streaming
    // results): accepted and ignored.
    void setOption(int code, int value) override;

    // The affected rows; a statement that returns rows is closed and counts 0.
    qint64 executeDirect(const QString &statement) override;
    // A statement that returns no rows gives a cursor without columns and rows.
    std::unique_ptr<DriverCursor> openDirect(const QString &statement) override;
    std::unique_ptr<DriverStatement> prepare(const ParsedStatement &statement) override;

    // Turns autocommit off after setting the descriptor's isolation (or the
    // next stricter one the driver offers); a second one raises a German
    // DbError. Commit and rollback end it with SQLEndTran and turn autocommit
    // on again; when SQLEndTran fails, the transaction stays open.
    void startTransaction(const TTransactionDesc &desc) override;
    void commit() override;
    void rollback() override;
    bool inTransaction() const override;

    // The tables and views (or the system tables) of the current catalog,
    // restricted to the schema when one is given, sorted by name.
    QStringList tableNames(bool systemTables) override;

    // SQLCancel on the statement handle that executes or fetches now.
    void cancel() noexcept override;

private:
    void endTransaction(SQLSMALLINT completion);

    std::shared_ptr<OdbcSession> m_session;
    QString m_tableSchema;
};
