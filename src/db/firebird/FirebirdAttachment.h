#pragma once

#include "db/TransactionDesc.h"
#include "db/firebird/FirebirdApi.h"
#include "db/firebird/FirebirdMetadata.h"
#include "db/firebird/FirebirdTextCodec.h"
#include "db/firebird/FirebirdTransaction.h"
#include "db/firebird/FirebirdTransactionOptions.h"

#include <QString>
#include <memory>
#include <set>

class FirebirdStatementHandle;

// What an attach needs, taken from the connection parameters.
struct FirebirdConnectOptions {
    QString database;   // a local path (embedded engine) or "host:path"
    QString userName;
    QString password;
    QString charset = QStringLiteral("NONE");
    FirebirdTransactionOptions transactions;
    int connectTimeoutSeconds = 0;   // 0: the client's own (minutes)
};

// One attachment to a database and everything that lives on it: the
// explicit transaction, the statement handles and what is known about the
// database. Statements and cursors share it, so that detaching first frees
// their server resources, whatever order the program drops them in.
class FirebirdAttachment
{
public:
    // Attaches; throws DbError with the server's message.
    FirebirdAttachment(const FirebirdApi &api, const FirebirdConnectOptions &options);
    ~FirebirdAttachment();
    FirebirdAttachment(const FirebirdAttachment &) = delete;
    FirebirdAttachment &operator=(const FirebirdAttachment &) = delete;

    const FirebirdApi &api() const { return m_api; }
    isc_db_handle *database() { return &m_database; }
    bool isAttached() const { return m_database != 0; }
    // Throws DbError (German) once the connection is closed.
    void ensureAttached() const;

    unsigned short dialect() const { return m_dialect; }
    const FirebirdTextCodec &connectionCodec() const { return m_codec; }
    // The codec for the names of columns in result descriptions.
    const FirebirdTextCodec &nameCodec() const { return m_nameCodec; }
    FirebirdMetadata &metadata() { return *m_metadata; }

    // The transaction parameter block of the statements outside an explicit transaction.
    const QByteArray &autocommitParameterBlock() const { return m_autocommitBlock; }

    bool inTransaction() const { return m_explicit != nullptr; }
    // The explicit transaction's handle, or nullptr outside one.
    isc_tr_handle *explicitTransaction() { return m_explicit ? m_explicit->handle() : nullptr; }
    void startTransaction(TransactionIsolation isolation);
    void commit();
    void rollback();
    // Takes a transaction a SET TRANSACTION statement started as the explicit one.
    void adoptTransaction(std::unique_ptr<FirebirdTransaction> transaction);
    // Called after a COMMIT or ROLLBACK statement ended the explicit transaction.
    void explicitTransactionEnded();
    // Closes the open cursors that read in `transaction` (before it ends).
    void closeCursorsIn(isc_tr_handle *transaction, const FirebirdStatementHandle *except = nullptr);

    void registerStatement(FirebirdStatementHandle *statement) { m_statements.insert(statement); }
    void unregisterStatement(FirebirdStatementHandle *statement) { m_statements.erase(statement); }

    // Frees every statement, rolls back an open explicit transaction and
    // detaches. Throws DbError when the server refuses the detach (the
    // attachment counts as closed all the same).
    void detach();

private:
    void requireTransaction() const;
    void endExplicit(bool commit);

    const FirebirdApi &m_api;
    isc_db_handle m_database = 0;
    unsigned short m_dialect = 3;
    FirebirdTextCodec m_codec;
    FirebirdTextCodec m_nameCodec;
    FirebirdTransactionOptions m_transactionOptions;
    QByteArray m_autocommitBlock;
    std::unique_ptr<FirebirdTransaction> m_explicit;
    std::unique_ptr<FirebirdMetadata> m_metadata;
    std::set<FirebirdStatementHandle *> m_statements;
};
