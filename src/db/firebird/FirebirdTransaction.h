#pragma once

#include "db/firebird/FirebirdApi.h"

#include <QByteArray>

// One transaction handle. Ends the transaction with a rollback when it is
// destroyed still active, so that no error path leaves one open.
class FirebirdTransaction
{
public:
    FirebirdTransaction(const FirebirdApi &api, isc_db_handle *database);
    ~FirebirdTransaction();
    FirebirdTransaction(const FirebirdTransaction &) = delete;
    FirebirdTransaction &operator=(const FirebirdTransaction &) = delete;

    // Throws DbError when the server refuses.
    void start(const QByteArray &parameterBlock);
    void commit();
    void rollback();
    // Rolls back and swallows an error: for paths that already report one.
    void rollbackQuietly() noexcept;

    bool isActive() const { return m_handle != 0; }
    // The handle for the calls that run in this transaction. A statement
    // such as COMMIT may end the transaction and set it to 0.
    isc_tr_handle *handle() { return &m_handle; }

private:
    const FirebirdApi &m_api;
    isc_db_handle *m_database;
    isc_tr_handle m_handle = 0;
};
