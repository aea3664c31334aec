#pragma once

#include "db/Driver.h"
#include "db/DriverCancel.h"

#include <memory>

class FirebirdAttachment;

// A connection to a Firebird database through the client library: a local
// path opens the embedded engine, "host:path" a server on the network.
class FirebirdConnection : public DriverConnection, public DriverCancel
{
public:
    explicit FirebirdConnection(std::shared_ptr<FirebirdAttachment> attachment);
    ~FirebirdConnection() override;

    void setOption(int code, int value) override;
    qint64 executeDirect(const QString &statement) override;
    std::unique_ptr<DriverCursor> openDirect(const QString &statement) override;
    std::unique_ptr<DriverStatement> prepare(const ParsedStatement &statement) override;
    void startTransaction(const TTransactionDesc &desc) override;
    void commit() override;
    void rollback() override;
    bool inTransaction() const override;
    QStringList tableNames(bool systemTables) override;
    // fb_cancel_operation with fb_cancel_raise: the running call fails with
    // "operation was cancelled".
    void cancel() noexcept override;

private:
    std::shared_ptr<FirebirdAttachment> m_attachment;
};
