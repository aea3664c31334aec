#pragma once

#include "db/Driver.h"
#include "db/firebird/FirebirdColumn.h"
#include "db/firebird/FirebirdParamBinder.h"
#include "db/firebird/FirebirdSqlda.h"
#include "db/firebird/FirebirdTransaction.h"

#include <QString>
#include <QVariant>
#include <memory>
#include <optional>
#include <vector>

class FirebirdAttachment;

// A prepared statement on the server and its one cursor. Outside an
// explicit transaction each execution runs in a transaction of its own that
// commits when the statement is done, or for a query when its cursor is
// closed or read to the end.
class FirebirdStatementHandle
{
public:
    // Prepares `sql` (throws DbError with the server's message).
    FirebirdStatementHandle(std::shared_ptr<FirebirdAttachment> attachment, const QString &sql);
    // Prepares and executes `sql` once, as it is; returns the rows it
    // inserted, updated or deleted. Outside an explicit transaction it
    // commits by itself.
    static qint64 executeOnce(const std::shared_ptr<FirebirdAttachment> &attachment, const QString &sql);
    ~FirebirdStatementHandle();
    FirebirdStatementHandle(const FirebirdStatementHandle &) = delete;
    FirebirdStatementHandle &operator=(const FirebirdStatementHandle &) = delete;

    bool returnsRows() const { return m_returnsRows; }
    int parameterCount() const { return m_binder ? m_binder->count() : 0; }
    const std::vector<TFieldDesc> &fields() const { return m_fields; }

    // Runs the statement with one value per marker; returns the rows it
    // inserted, updated or deleted.
    qint64 execute(const std::vector<QVariant> &values);
    // Runs the statement and opens its cursor; returns the cursor's ticket.
    // A cursor still open from before is closed first.
    quint64 open(const std::vector<QVariant> &values);
    // The next row of the cursor with that ticket; false at the end (then
    // the cursor is closed). Throws DbError (German) when the cursor was cut
    // off before its end: the statement ran again, the transaction ended or
    // the connection closed.
    bool fetch(quint64 ticket, std::vector<QVariant> &row);
    // Closes the cursor with that ticket if it is still open.
    void close(quint64 ticket);
    void closeCursorQuietly() noexcept;
    bool cursorReadsIn(const isc_tr_handle *transaction) const;
    // Closes an open cursor for good; its reader learns `reason` on its next read.
    void interruptCursor(const QString &reason) noexcept;

    // Frees everything on the server: the attachment is about to detach.
    void release() noexcept;

private:
    enum class End { Commit, Rollback };

    struct Execution {
        std::unique_ptr<FirebirdTransaction> own; // outside an explicit transaction
        isc_tr_handle *transaction = nullptr;
    };

    // Prepares in the caller's transaction, which the caller ends.
    FirebirdStatementHandle(std::shared_ptr<FirebirdAttachment> attachment, const QString &sql,
                            isc_tr_handle *transaction);
    void prepareIn(const QString &sql, isc_tr_handle *transaction);
    static qint64 executeSingleRowInsert(FirebirdAttachment &attachment, const QString &sql);
    void prepare(const QString &sql, isc_tr_handle *transaction);
    void describeColumns(isc_tr_handle *transaction);
    void checkValues(const std::vector<QVariant> &values) const;
    // `preparedIn`: the transaction the statement was prepared in, to run
    // and commit in outside an explicit transaction.
    Execution run(const std::vector<QVariant> &values, std::unique_ptr<FirebirdTransaction> preparedIn);
    qint64 executeWith(const std::vector<QVariant> &values, std::unique_ptr<FirebirdTransaction> preparedIn);
    void finishAfterRun(Execution &execution);
    qint64 affectedRows();
    void finishCursor(End end);

    std::shared_ptr<FirebirdAttachment> m_attachment;
    isc_stmt_handle m_handle = 0;
    int m_statementType = 0;
    bool m_returnsRows = false;
    bool m_singleton = false; // rows come back from the execution itself (EXECUTE PROCEDURE, RETURNING)

    FirebirdSqlda m_output;
    FirebirdSqlda m_input;
    std::vector<FirebirdColumn> m_columns;
    std::vector<TFieldDesc> m_fields;
    std::optional<FirebirdParamBinder> m_binder;

    // The open cursor.
    bool m_cursorOpen = false;
    bool m_singletonPending = false;
    quint64 m_ticket = 0;
    std::unique_ptr<FirebirdTransaction> m_cursorOwnTransaction;
    isc_tr_handle *m_cursorTransaction = nullptr;
    QString m_interruption; // why the open cursor was closed before its end
};
