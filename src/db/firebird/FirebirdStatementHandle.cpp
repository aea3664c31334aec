/*
 * Prepares a statement through the Firebird client library, runs it and reads its cursor, choosing
 * for each call which transaction holds the work: the attachment's explicit one, or one of its own
 * that commits when the execution or cursor ends. Preparing fills the output and input XSQLDAs,
 * describes the columns and builds the parameter binder; run binds and executes, and
 * finishAfterRun or finishCursor commits or hands over the transaction. A ticket counter ties each
 * cursor reader to the execution that opened it, so a re-execution, a transaction end or a detach
 * makes the old reader's fetch throw instead of ending quietly.
 */
#include "db/firebird/FirebirdStatementHandle.h"

#include "db/firebird/FirebirdAttachment.h"
#include "db/firebird/FirebirdSingleRowInsert.h"
#include "db/firebird/FirebirdStatus.h"
#include "db/firebird/FirebirdValueReader.h"

#include <QCoreApplication>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("FirebirdStatementHandle", text);
}

// A little-endian integer of an information buffer.
qint64 infoInteger(const char *data, int length)
{
    // Builds the value from the last byte down: the bytes 0x10 0x02 give 0x0210 = 528.
    qint64 value = 0;
    for (int i = length - 1; i >= 0; --i)
        value = (value << 8) | (unsigned char)data[i];
    return value;
}

// Each information item is a one-byte code, a two-byte length, then that many bytes of value.
int infoLength(const char *data)
{
    return int(infoInteger(data, 2));
}

QByteArray readOnlyParameterBlock()
{
    // Built once, on first use; each call then returns a copy of the same bytes.
    static const QByteArray block = [] {
        QByteArray b;
        b.append(char(isc_tpb_version3));
        b.append(char(isc_tpb_read));
        b.append(char(isc_tpb_read_committed));
        b.append(char(isc_tpb_rec_version));
        b.append(char(isc_tpb_nowait));
        return b;
    }();
    return block;
}

// Only these two types step through a cursor with fetch; other statements with output columns
// deliver their one row from the execution itself.
bool opensCursor(int statementType)
{
    return statementType == isc_info_sql_stmt_select || statementType == isc_info_sql_stmt_select_for_upd;
}

} // namespace

FirebirdStatementHandle::FirebirdStatementHandle(std::shared_ptr<FirebirdAttachment> attachment, const QString &sql)
    : m_attachment(std::move(attachment))
{
    m_attachment->ensureAttached();
    // own is started only outside an explicit transaction; inside one, the statement is prepared
    // in the explicit transaction and own stays unstarted.
    FirebirdTransaction own(m_attachment->api(), m_attachment->database());
    isc_tr_handle *transaction = m_attachment->explicitTransaction();
    if (!transaction) {
        // Preparing only reads the catalogue: a read-only read-committed
        // transaction needs no write to the transaction inventory on commit,
        // which would otherwise cost a synchronous disk write per statement.
        own.start(readOnlyParameterBlock());
        transaction = own.handle();
    }
    prepareIn(sql, transaction);
    own.commit();
}

FirebirdStatementHandle::FirebirdStatementHandle(std::shared_ptr<FirebirdAttachment> attachment, const QString &sql,
                                                 isc_tr_handle *transaction)
    : m_attachment(std::move(attachment))
{
    // executeOnce has already called ensureAttached and started the transaction passed here; that
    // transaction is committed later by whoever owns it.
    prepareIn(sql, transaction);
}

void FirebirdStatementHandle::prepareIn(const QString &sql, isc_tr_handle *transaction)
{
    // A constructor that throws runs no destructor, so the half-built statement is freed here.
    // Only a statement that prepared successfully is registered with the attachment.
    try {
        prepare(sql, transaction);
    } catch (...) {
        release();
        throw;
    }
    m_attachment->registerStatement(this);
}

qint64 FirebirdStatementHandle::executeOnce(const std::shared_ptr<FirebirdAttachment> &attachment, const QString &sql)
{
    attachment->ensureAttached();
    // An INSERT ... VALUES without markers is never prepared at all.
    if (IsFirebirdSingleRowInsert(sql))
        return executeSingleRowInsert(*attachment, sql);
    // Inside an explicit transaction the ordinary path prepares and runs in it, and this handle
    // commits nothing.
    if (attachment->explicitTransaction()) {
        FirebirdStatementHandle handle(attachment, sql);
        return handle.execute({});
    }
    // Prepared in the transaction it runs and commits in: one transaction
    // instead of two, and every transaction start costs a write of the
    // database header.
    auto own = std::make_unique<FirebirdTransaction>(attachment->api(), attachment->database());
    // own moves into executeWith, then into run's Execution, and is committed in finishAfterRun;
    // if preparing throws, own is destroyed here without a commit.
    own->start(attachment->autocommitParameterBlock());
    FirebirdStatementHandle handle(attachment, sql, own->handle());
    return handle.executeWith({}, std::move(own));
}

FirebirdStatementHandle::~FirebirdStatementHandle()
{
    // Any open cursor is closed first, committing its own transaction, before the statement is
    // dropped.
    closeCursorQuietly();
    // The statement is dropped only while the attachment is attached; release has already zeroed
    // m_handle when it ran.
    if (m_handle && m_attachment->isAttached()) {
        FirebirdStatus status(m_attachment->api());
        m_attachment->api().freeStatement(status.vector(), &m_handle, DSQL_drop);
    }
    m_attachment->unregisterStatement(this);
}

qint64 FirebirdStatementHandle::executeSingleRowInsert(FirebirdAttachment &attachment, const QString &sql)
{
    // Run in one call without a statement handle: the client library's
    // prepare also fetches the whole statement description through a large
    // buffer, which took more time than inserting the row. The one row is
    // what the server would have counted.
    const FirebirdApi &api = attachment.api();
    const QByteArray text = attachment.connectionCodec().encode(sql);
    // As in prepare, a text longer than 65535 bytes sends length 0, e.g. 70 000 bytes sends 0.
    const auto length = static_cast<unsigned short>(text.size() > 0xFFFF ? 0 : text.size());
    FirebirdTransaction own(api, attachment.database());
    isc_tr_handle *transaction = attachment.explicitTransaction();
    if (!transaction) {
        own.start(attachment.autocommitParameterBlock());
        transaction = own.handle();
    }
    FirebirdStatus status(api);
    // No output area is passed: a statement of this form returns nothing.
    api.executeImmediate(status.vector(), attachment.database(), transaction, length, text.constData(),
                         attachment.dialect(), nullptr);
    status.throwIfFailed();
    // Commits only the work of the own transaction; an explicit transaction, when used, is left
    // open.
    own.commit();
    return 1;
}

void FirebirdStatementHandle::prepare(const QString &sql, isc_tr_handle *transaction)
{
    const FirebirdApi &api = m_attachment->api();
    FirebirdStatus status(api);
    api.allocateStatement(status.vector(), m_attachment->database(), &m_handle);
    status.throwIfFailed();

    const QByteArray text = m_attachment->connectionCodec().encode(sql);
    // Length 0 tells the client library to read up to the terminating zero,
    // for statements longer than the length field holds.
    const auto length = static_cast<unsigned short>(text.size() > 0xFFFF ? 0 : text.size());
    // Room for 16 columns. When the prepare reports more (sqld > sqln), the area is regrown to
    // sqld and described again; for example, 20 columns lead to a second call with room 20.
    m_output.resize(16);
    api.prepare(status.vector(), transaction, &m_handle, length, text.constData(), m_attachment->dialect(),
                m_output.get());
    status.throwIfFailed();
    if (m_output.needsMoreRoom()) {
        m_output.resize(m_output.count());
        api.describe(status.vector(), &m_handle, SQLDA_VERSION1, m_output.get());
        status.throwIfFailed();
    }

    const char items[] = {isc_info_sql_stmt_type, isc_info_end};
    char buffer[16] = {};
    api.sqlInfo(status.vector(), &m_handle, sizeof items, items, sizeof buffer, buffer);
    status.throwIfFailed();
    // buffer + 1 holds the item's length and buffer + 3 its value; a reply without the item leaves
    // m_statementType unchanged.
    if (buffer[0] == isc_info_sql_stmt_type)
        m_statementType = int(infoInteger(buffer + 3, infoLength(buffer + 1)));

    // Parameters are "?" markers: a text without one has none to describe.
    if (sql.contains(QLatin1Char('?'))) {
        // Room for 8 markers, regrown to the described count in the same way as the output area.
        m_input.resize(8);
        api.describeBind(status.vector(), &m_handle, SQLDA_VERSION1, m_input.get());
        status.throwIfFailed();
        if (m_input.needsMoreRoom()) {
            m_input.resize(m_input.count());
            api.describeBind(status.vector(), &m_handle, SQLDA_VERSION1, m_input.get());
            status.throwIfFailed();
        }
    }
    // Buffers are made only once both areas have their final size, because resize discards them.
    // Without markers, m_input keeps the zero sqld of its calloc'd area, so no buffers are made.
    m_input.allocateBuffers();
    m_output.allocateBuffers();

    describeColumns(transaction);

    // A SELECT returns its rows through a cursor. Any other statement with output columns is a
    // singleton: execute2 writes its one row straight into m_output.
    m_returnsRows = opensCursor(m_statementType) || m_output.count() > 0;
    m_singleton = !opensCursor(m_statementType) && m_output.count() > 0;
}

void FirebirdStatementHandle::describeColumns(isc_tr_handle *transaction)
{
    FirebirdMetadata &metadata = m_attachment->metadata();
    for (int i = 0; i < m_output.count(); ++i) {
        m_columns.push_back(
            FirebirdColumn::describe(m_output.variable(i), metadata, transaction, m_attachment->nameCodec()));
        m_fields.push_back(m_columns.back().desc);
    }

    std::vector<FirebirdTextCodec> codecs;
    for (int i = 0; i < m_input.count(); ++i) {
        const XSQLVAR &var = m_input.variable(i);
        // Bit 0 of sqltype marks a nullable variable; masking it off leaves the bare type.
        const short type = short(var.sqltype & ~1);
        // A text parameter takes the codec of its character set, which text types keep in the low
        // byte of sqlsubtype and text blobs in sqlscale. Every other type uses the connection
        // codec, so codecs ends up with exactly one entry per marker.
        if (type == SQL_TEXT || type == SQL_VARYING)
            codecs.push_back(metadata.codec(var.sqlsubtype & 0xFF, transaction));
        else if (type == SQL_BLOB && var.sqlsubtype == 1)
            codecs.push_back(metadata.codec(var.sqlscale & 0xFF, transaction));
        else
            codecs.push_back(m_attachment->connectionCodec());
    }
    m_binder.emplace(m_input, std::move(codecs), m_attachment->connectionCodec());
}

void FirebirdStatementHandle::checkValues(const std::vector<QVariant> &values) const
{
    // Example: a statement with 2 markers given 3 values throws before anything is bound.
    if (int(values.size()) != parameterCount()) {
        throw DbError(tr("Die Anweisung erwartet %1 Parameter, übergeben wurden %2.")
                          .arg(parameterCount())
                          .arg(values.size()));
    }
}

FirebirdStatementHandle::Execution FirebirdStatementHandle::run(const std::vector<QVariant> &values,
                                                                 std::unique_ptr<FirebirdTransaction> preparedIn)
{
    checkValues(values);
    const FirebirdApi &api = m_attachment->api();
    Execution execution;
    // The transaction executeOnce prepared in is reused, so the statement runs and commits in a
    // single transaction.
    if (preparedIn && m_statementType != isc_info_sql_stmt_start_trans) {
        execution.own = std::move(preparedIn);
        execution.transaction = execution.own->handle();
    } else if (m_statementType == isc_info_sql_stmt_start_trans) {
        // The transaction it was prepared in has nothing to keep.
        if (preparedIn)
            preparedIn->commit();
        // SET TRANSACTION starts the explicit transaction itself.
        if (m_attachment->inTransaction())
            throw DbError(tr("Es ist bereits eine Transaktion aktiv."));
        // Not started here; finishAfterRun hands it to the attachment as the explicit transaction.
        execution.own = std::make_unique<FirebirdTransaction>(api, m_attachment->database());
        execution.transaction = execution.own->handle();
    } else if (isc_tr_handle *explicitTransaction = m_attachment->explicitTransaction()) {
        // No own transaction: the explicit one stays open after this execution.
        execution.transaction = explicitTransaction;
        // A COMMIT or ROLLBACK statement ends what other cursors read in.
        if (m_statementType == isc_info_sql_stmt_commit || m_statementType == isc_info_sql_stmt_rollback)
            m_attachment->closeCursorsIn(explicitTransaction, this);
    } else {
        // The autocommit case: a fresh transaction for each execution, committed in finishAfterRun
        // or, for a cursor, in finishCursor.
        execution.own = std::make_unique<FirebirdTransaction>(api, m_attachment->database());
        execution.own->start(m_attachment->autocommitParameterBlock());
        execution.transaction = execution.own->handle();
    }

    m_binder->bind(values, api, m_attachment->database(), execution.transaction);
    FirebirdStatus status(api);
    // The input area is passed as null when there are no markers. The output area is passed only
    // for a singleton; a cursor's rows come later through fetch.
    api.execute2(status.vector(), execution.transaction, &m_handle, m_attachment->dialect(),
                 m_input.count() > 0 ? m_input.get() : nullptr, m_singleton ? m_output.get() : nullptr);
    // On failure, execution goes out of scope and its own transaction is destroyed without a
    // commit.
    status.throwIfFailed();
    return execution;
}

void FirebirdStatementHandle::finishAfterRun(Execution &execution)
{
    if (m_statementType == isc_info_sql_stmt_start_trans) {
        // The transaction stays open as the attachment's explicit one and is not committed.
        m_attachment->adoptTransaction(std::move(execution.own));
        return;
    }
    // DDL can change a table's columns, so the metadata forgets the columns it holds.
    if (m_statementType == isc_info_sql_stmt_ddl)
        m_attachment->metadata().forgetColumns();
    // Without an own transaction the statement ran in the explicit one, and the attachment is told
    // after every such execution, not only after COMMIT or ROLLBACK.
    if (execution.own)
        execution.own->commit();
    else
        m_attachment->explicitTransactionEnded();
}

qint64 FirebirdStatementHandle::affectedRows()
{
    const FirebirdApi &api = m_attachment->api();
    const char items[] = {isc_info_sql_records, isc_info_end};
    char buffer[128] = {};
    FirebirdStatus status(api);
    api.sqlInfo(status.vector(), &m_handle, sizeof items, items, sizeof buffer, buffer);
    status.throwIfFailed();
    if (buffer[0] != isc_info_sql_records)
        return 0;

    qint64 total = 0;
    // end is the offset just past the records item: its 3-byte header plus its length.
    const int end = 3 + infoLength(buffer + 1);
    // Each inner entry is a count code, a two-byte length and the count. The loop stops at the
    // item's end, at the buffer's end or at isc_info_end.
    for (int pos = 3; pos + 3 <= end && pos + 3 <= int(sizeof buffer) && buffer[pos] != isc_info_end;) {
        const int code = buffer[pos];
        const int length = infoLength(buffer + pos + 1);
        // A length reaching past the 128-byte buffer stops the sum instead of reading beyond it.
        if (pos + 3 + length > int(sizeof buffer))
            break;
        // Select counts are left out. Example: entries of insert 0, update 3 and delete 0 sum to
        // 3.
        if (code == isc_info_req_insert_count || code == isc_info_req_update_count
            || code == isc_info_req_delete_count)
            total += infoInteger(buffer + pos + 3, length);
        pos += 3 + length;
    }
    return total;
}

qint64 FirebirdStatementHandle::execute(const std::vector<QVariant> &values)
{
    return executeWith(values, nullptr);
}

qint64 FirebirdStatementHandle::executeWith(const std::vector<QVariant> &values,
                                            std::unique_ptr<FirebirdTransaction> preparedIn)
{
    m_attachment->ensureAttached();
    // A cursor left open by an earlier execution is committed and closed before the statement runs
    // again.
    finishCursor(End::Commit);
    // A new execution forgets why an earlier cursor was interrupted.
    m_interruption.clear();
    ++m_ticket; // a reader of the previous cursor learns it was replaced

    Execution execution = run(values, std::move(preparedIn));
    qint64 affected = 0;
    // A SELECT run through execute opens a server cursor, which is closed at once; it reports 0
    // rows.
    if (opensCursor(m_statementType)) {
        FirebirdStatus status(m_attachment->api());
        m_attachment->api().freeStatement(status.vector(), &m_handle, DSQL_close);
        status.throwIfFailed();
    } else {
        affected = affectedRows();
    }
    finishAfterRun(execution);
    return affected;
}

quint64 FirebirdStatementHandle::open(const std::vector<QVariant> &values)
{
    if (!m_returnsRows) {
        // A statement without rows runs as it is and gives an empty result.
        execute(values);
        // The ticket is unchanged, because execute already advanced it. The cursor is not open and
        // m_interruption was cleared, so the first fetch returns false.
        return m_ticket;
    }
    m_attachment->ensureAttached();
    finishCursor(End::Commit);
    m_interruption.clear();
    ++m_ticket;

    Execution execution = run(values, nullptr);
    // The transaction stays with the cursor until finishCursor ends it, so an autocommit query
    // commits only after its last row or close.
    m_cursorOwnTransaction = std::move(execution.own);
    m_cursorTransaction = execution.transaction;
    m_cursorOpen = true;
    // A singleton's row is already in m_output; fetch hands it out once.
    m_singletonPending = m_singleton;
    return m_ticket;
}

bool FirebirdStatementHandle::fetch(quint64 ticket, std::vector<QVariant> &row)
{
    // Ending quietly on a cut-off cursor would pass part of a result as all of it.
    if (ticket != m_ticket)
        throw DbError(tr("Die Anweisung wurde erneut ausgeführt, bevor alle Datensätze gelesen waren."));
    // A closed cursor ends normally unless interruptCursor recorded a reason.
    if (!m_cursorOpen) {
        if (!m_interruption.isEmpty())
            throw DbError(m_interruption);
        return false;
    }

    const FirebirdApi &api = m_attachment->api();
    // For a singleton, the first fetch returns the row execute2 wrote; the second closes the
    // cursor and returns false.
    if (m_singleton) {
        if (!m_singletonPending) {
            finishCursor(End::Commit);
            return false;
        }
        m_singletonPending = false;
    } else {
        FirebirdStatus status(api);
        const ISC_STATUS result = api.fetch(status.vector(), &m_handle, SQLDA_VERSION1, m_output.get());
        // 100 is the library's end-of-cursor status.
        if (result == 100) {
            finishCursor(End::Commit);
            return false;
        }
        if (status.failed()) {
            // The error is copied first, so a failure while closing cannot replace it. The
            // cursor's transaction is rolled back, not committed.
            const DbError error = status.error();
            try {
                finishCursor(End::Rollback);
            } catch (const DbError &) {
                // The fetch error is the one to report.
            }
            throw error;
        }
    }

    // Values are read in the cursor's transaction, which stays open until finishCursor.
    const FirebirdValueReader reader(api, m_attachment->database(), m_cursorTransaction);
    row.resize(m_columns.size());
    for (std::size_t i = 0; i < m_columns.size(); ++i)
        row[i] = reader.read(m_output.variable(int(i)), m_columns[i]);
    return true;
}

void FirebirdStatementHandle::close(quint64 ticket)
{
    // A stale ticket closes nothing, because the open cursor belongs to a later execution.
    if (ticket == m_ticket)
        finishCursor(End::Commit);
}

void FirebirdStatementHandle::finishCursor(End end)
{
    if (!m_cursorOpen)
        return;
    // State is cleared before any library call, so a throw below leaves no cursor half open and a
    // second call returns at once.
    m_cursorOpen = false;
    m_singletonPending = false;
    std::unique_ptr<FirebirdTransaction> own = std::move(m_cursorOwnTransaction);
    m_cursorTransaction = nullptr;

    const FirebirdApi &api = m_attachment->api();
    FirebirdStatus status(api);
    // A singleton never had a server cursor to close.
    if (!m_singleton && m_handle)
        api.freeStatement(status.vector(), &m_handle, DSQL_close);
    if (own) {
        // A failed close leads to a rollback even when a commit was asked for.
        if (end == End::Commit && !status.failed())
            own->commit(); // a failed commit is rolled back when `own` goes
        else
            own->rollbackQuietly();
    }
    // The close error is thrown only after the transaction has been ended.
    status.throwIfFailed();
}

void FirebirdStatementHandle::closeCursorQuietly() noexcept
{
    try {
        finishCursor(End::Commit);
    } catch (const DbError &) {
        // Called where no error can be reported (destructors, detach).
    }
}

bool FirebirdStatementHandle::cursorReadsIn(const isc_tr_handle *transaction) const
{
    return m_cursorOpen && m_cursorTransaction == transaction;
}

void FirebirdStatementHandle::interruptCursor(const QString &reason) noexcept
{
    // Without an open cursor no reason is stored, so the reader of a finished cursor still ends
    // normally.
    if (!m_cursorOpen)
        return;
    closeCursorQuietly();
    // Set after closing: finishCursor leaves the reason alone, and only executeWith and open clear
    // it. The next fetch with the old ticket then throws this reason.
    m_interruption = reason;
}

void FirebirdStatementHandle::release() noexcept
{
    interruptCursor(tr("Die Verbindung zur Datenbank wurde geschlossen, bevor alle Datensätze gelesen waren."));
    if (m_handle) {
        FirebirdStatus status(m_attachment->api());
        m_attachment->api().freeStatement(status.vector(), &m_handle, DSQL_drop);
        // Zeroed so the destructor does not drop the statement a second time; errors from the drop
        // are not thrown here.
        m_handle = 0;
    }
}
