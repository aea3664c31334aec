#pragma once

#include "db/TransactionDesc.h"

#include <QByteArray>
#include <QString>

// How the transactions of a connection behave: the isolation and whether a
// statement waits for a row lock held by another transaction.
class FirebirdTransactionOptions
{
public:
    enum class Isolation { ReadCommitted, Snapshot, SnapshotTableStability };

    // A lock wait ends with an error after this many seconds, so that a row
    // held by a forgotten session elsewhere cannot freeze the program.
    static constexpr int LockTimeoutSeconds = 60;

    // From the connection parameters "Interbase TransIsolation" (empty:
    // read committed) and "WaitOnLocks" (empty: wait). Throws DbError
    // (German) for a value it does not know.
    static FirebirdTransactionOptions fromParameters(const QString &isolation, const QString &waitOnLocks);

    Isolation isolation() const { return m_isolation; }
    bool waitsOnLocks() const { return m_wait; }

    // The same options with the isolation an explicit transaction asks for.
    FirebirdTransactionOptions withIsolation(TransactionIsolation level) const;

    // The transaction parameter block for isc_start_multiple.
    QByteArray parameterBlock() const;

private:
    Isolation m_isolation = Isolation::ReadCommitted;
    bool m_wait = true;
};
