#pragma once

#include "db/Driver.h"
#include "db/DriverCancel.h"

#include <memory>

class MariaDbCanceller;
class MariaDbSession;

// An open connection to a MariaDB or MySQL server. Statements without
// parameters run on the text protocol, statements with parameters as
// prepared statements. One result can stream at a time; a new command
// first moves the rest of an unfinished result into its cursor's memory.
class MariaDbConnection : public DriverConnection, public DriverCancel
{
public:
    explicit MariaDbConnection(std::shared_ptr<MariaDbSession> session);
    ~MariaDbConnection() override;

    // The driver options concern other servers' drivers: accepted and ignored.
    void setOption(int code, int value) override;

    // The affected rows; a statement that returns rows is read to its end and counts 0.
    qint64 executeDirect(const QString &statement) override;
    // A statement that returns no rows gives a cursor without columns and rows.
    std::unique_ptr<DriverCursor> openDirect(const QString &statement) override;
    std::unique_ptr<DriverStatement> prepare(const ParsedStatement &statement) override;

    // START TRANSACTION with the descriptor's isolation; a second one while
    // the server reports an open transaction raises a German DbError (the
    // server would otherwise commit the first one silently).
    void startTransaction(const TTransactionDesc &desc) override;
    void commit() override;
    void rollback() override;
    bool inTransaction() const override;

    // The tables and views of the current database in name order. The
    // server keeps its own tables in databases of their own, so the list
    // of system tables is empty.
    QStringList tableNames(bool systemTables) override;

    // KILL QUERY over a second connection (see MariaDbCanceller).
    void setCanceller(std::shared_ptr<const MariaDbCanceller> canceller) { m_canceller = std::move(canceller); }
    void cancel() noexcept override;
    bool serverAnswers() noexcept override;
    bool serverAnswersWithin(int timeoutSeconds) noexcept override;
    // mariadb_cancel: shuts the connection's socket down.
    bool abortConnection() noexcept override;

private:
    std::shared_ptr<MariaDbSession> m_session;
    std::shared_ptr<const MariaDbCanceller> m_canceller;
};
