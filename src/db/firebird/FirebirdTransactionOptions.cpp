/*
 * Turns the textual connection parameters into an isolation level and a wait flag, and writes them
 * as the bytes of a Firebird transaction parameter block. fromParameters validates both texts
 * once. withIsolation copies the options for an explicit transaction. parameterBlock builds the
 * bytes from whatever the object holds.
 */
#include "db/firebird/FirebirdTransactionOptions.h"

#include "db/DbError.h"

#include <QCoreApplication>

#include <ibase.h>

FirebirdTransactionOptions FirebirdTransactionOptions::fromParameters(const QString &isolation,
                                                                      const QString &waitOnLocks)
{
    FirebirdTransactionOptions options;

    // The established spelling is "readcommited" with one "t"; the correct
    // one is accepted as well.
    const QString level = isolation.trimmed().toLower();
    // Matching happens after trimming and lowercasing, so "ReadCommited" and " READCOMMITTED "
    // both select read committed.
    if (level.isEmpty() || level == QLatin1String("readcommited") || level == QLatin1String("readcommitted")
        || level == QLatin1String("dirtyread")) {
        // Firebird never reads uncommitted rows: a dirty read is a read committed one.
        options.m_isolation = Isolation::ReadCommitted;
    } else if (level == QLatin1String("repeatableread") || level == QLatin1String("snapshot")) {
        options.m_isolation = Isolation::Snapshot;
    } else if (level == QLatin1String("serializable") || level == QLatin1String("snapshottablestability")) {
        options.m_isolation = Isolation::SnapshotTableStability;
    } else {
        throw DbError(QCoreApplication::translate("FirebirdTransactionOptions",
                                                  "Unbekannte Transaktionsisolation „%1“.")
                          .arg(isolation.trimmed()));
    }

    const QString wait = waitOnLocks.trimmed().toLower();
    // Only these exact spellings are accepted after lowercasing; "yes" or "no" throw.
    if (wait.isEmpty() || wait == QLatin1String("true") || wait == QLatin1String("1")) {
        options.m_wait = true;
    } else if (wait == QLatin1String("false") || wait == QLatin1String("0")) {
        options.m_wait = false;
    } else {
        throw DbError(QCoreApplication::translate("FirebirdTransactionOptions",
                                                  "Ungültiger Wert „%1“ für „WaitOnLocks“ (erlaubt: True, False).")
                          .arg(waitOnLocks.trimmed()));
    }
    return options;
}

FirebirdTransactionOptions FirebirdTransactionOptions::withIsolation(TransactionIsolation level) const
{
    FirebirdTransactionOptions options = *this;
    // Every level other than tiRepeatableRead becomes read committed. The wait flag is kept from
    // this object.
    options.m_isolation = level == tiRepeatableRead ? Isolation::Snapshot : Isolation::ReadCommitted;
    return options;
}

QByteArray FirebirdTransactionOptions::parameterBlock() const
{
    QByteArray block;
    // The version byte has to come first. isc_tpb_write is always appended, so every transaction
    // is read-write.
    block.append(char(isc_tpb_version3));
    block.append(char(isc_tpb_write));
    switch (m_isolation) {
    case Isolation::ReadCommitted:
        // rec_version: a reader sees the last committed version of a row
        // instead of failing on a row another transaction is changing.
        block.append(char(isc_tpb_read_committed));
        block.append(char(isc_tpb_rec_version));
        break;
    case Isolation::Snapshot:
        block.append(char(isc_tpb_concurrency));
        break;
    case Isolation::SnapshotTableStability:
        block.append(char(isc_tpb_consistency));
        break;
    }
    if (m_wait) {
        block.append(char(isc_tpb_wait));
        // The timeout is a length byte of 4 followed by the value, least significant byte first;
        // 60 seconds gives the bytes 60, 0, 0, 0.
        block.append(char(isc_tpb_lock_timeout));
        block.append(char(4));
        const quint32 seconds = LockTimeoutSeconds;
        for (int shift = 0; shift < 32; shift += 8)
            block.append(char((seconds >> shift) & 0xFF));
    } else {
        // Without wait, a conflicting lock fails at once, so no timeout is written.
        block.append(char(isc_tpb_nowait));
    }
    return block;
}
