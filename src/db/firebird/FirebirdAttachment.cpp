/*
 * Holds one attached Firebird database. The constructor builds a parameter block from the options,
 * attaches, and reads the SQL dialect; the destructor detaches. The attachment tracks its
 * statement handles and at most one explicit transaction. Ending that transaction first interrupts
 * the cursors reading in it. Detaching releases every statement and rolls back an open transaction
 * before it gives up the database handle.
 */
#include "db/firebird/FirebirdAttachment.h"

#include "db/ConnectTimeout.h"
#include "db/DbError.h"
#include "db/firebird/FirebirdServerProbe.h"
#include "db/firebird/FirebirdStatementHandle.h"
#include "db/firebird/FirebirdStatus.h"

#include <QCoreApplication>
#include <QFile>

#include <chrono>
#include <vector>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("FirebirdAttachment", text);
}

// A parameter block entry: tag, one length byte, the bytes.
void appendEntry(QByteArray &block, char tag, const QByteArray &value, const QString &parameterName)
{
    // The single length byte cannot hold more than 255, so a longer value is refused and the
    // message names the parameter. For example, a 300-byte password raises the error for
    // "Password".
    if (value.size() > 255)
        throw DbError(tr("Der Wert von „%1“ ist zu lang (höchstens 255 Bytes).").arg(parameterName));
    block.append(tag);
    block.append(char(value.size()));
    block.append(value);
}

// Reply layout: the item tag, a two-byte length with the low byte first, then the value with the
// low byte first. For the bytes tag,1,0,1, length is 1 and value is 1, so the dialect is 1. A
// length above 4 skips the loop, which gives 3.
unsigned short databaseDialect(const FirebirdApi &api, isc_db_handle *database)
{
    const char items[] = {char(isc_info_db_sql_dialect), char(isc_info_end)};
    char buffer[16] = {};
    FirebirdStatus status(api);
    api.databaseInfo(status.vector(), database, sizeof items, items, sizeof buffer, buffer);
    if (status.failed() || buffer[0] != char(isc_info_db_sql_dialect))
        return 3;
    const int length = (unsigned char)buffer[1] | ((unsigned char)buffer[2] << 8);
    int value = 0;
    for (int i = length - 1; i >= 0 && i < 4; --i)
        value = (value << 8) | (unsigned char)buffer[3 + i];
    // Dialect 2 is a migration aid; anything but 1 is prepared as 3.
    return value == 1 ? 1 : 3;
}

} // namespace

FirebirdAttachment::FirebirdAttachment(const FirebirdApi &api, const FirebirdConnectOptions &options)
    : m_api(api),
      m_codec(options.charset),
      m_transactionOptions(options.transactions),
      m_autocommitBlock(options.transactions.parameterBlock())
{
    // The settings are checked before the client library is called at all.
    if (options.database.trimmed().isEmpty())
        throw DbError(tr("Es ist keine Datenbank angegeben."));
    if (!m_codec.isSupported())
        throw DbError(tr("Der Zeichensatz „%1“ wird nicht unterstützt.").arg(m_codec.charsetName()));
    // With the character set NONE the server sends names as stored (UTF-8).
    m_nameCodec = m_codec.charsetName() == QLatin1String("NONE") ? FirebirdTextCodec(QStringLiteral("UTF8")) : m_codec;

    // The block begins with its version byte, and each entry is appended after it.
    QByteArray dpb(1, char(isc_dpb_version1));
    if (!options.userName.isEmpty())
        appendEntry(dpb, char(isc_dpb_user_name), options.userName.toUtf8(), QStringLiteral("User_Name"));
    if (!options.password.isEmpty())
        appendEntry(dpb, char(isc_dpb_password), options.password.toUtf8(), QStringLiteral("Password"));
    appendEntry(dpb, char(isc_dpb_lc_ctype), m_codec.charsetName().toLatin1(), QStringLiteral("ServerCharSet"));
    // Bounds the wait for a server that takes the connection but does not answer.
    if (options.connectTimeoutSeconds > 0) {
        const quint32 seconds = quint32(options.connectTimeoutSeconds);
        // The seconds are sent as four bytes, lowest first. For example, 300 seconds becomes 0x2C,
        // 0x01, 0, 0.
        const char value[4] = {char(seconds & 0xFF), char((seconds >> 8) & 0xFF), char((seconds >> 16) & 0xFF),
                               char((seconds >> 24) & 0xFF)};
        appendEntry(dpb, char(isc_dpb_connect_timeout), QByteArray(value, 4), QStringLiteral("ConnectTimeout"));
    }

    const QByteArray name = QFile::encodeName(options.database.trimmed());
    FirebirdStatus status(m_api);
    const auto started = std::chrono::steady_clock::now();
    m_api.attachDatabase(status.vector(), short(name.size() > 32767 ? 0 : name.size()), name.constData(),
                         &m_database, short(dpb.size()), dpb.constData());
    if (status.failed()) {
        // The handle is zeroed, so isAttached() stays false after a failed attach.
        m_database = 0;
        const DbError error = status.error();
        // The embedded engine has no server to wait for; only a network name can run out of time.
        if (options.connectTimeoutSeconds > 0 && !FirebirdServerOf(options.database).host.isEmpty())
            throw DbError(ConnectTimeout::FailureText(error.message(), started, options.connectTimeoutSeconds),
                          error.nativeCode(), error.sqlState());
        throw error;
    }
    // The dialect is read once here; the metadata reader is bound to this database handle and
    // dialect.
    m_dialect = databaseDialect(m_api, &m_database);
    m_metadata = std::make_unique<FirebirdMetadata>(m_api, &m_database, m_dialect);
}

FirebirdAttachment::~FirebirdAttachment()
{
    try {
        // The destructor swallows only DbError, so any other exception from detach() still
        // propagates.
        detach();
    } catch (const DbError &) {
        // Nothing is left to report to: the owner is gone.
    }
}

void FirebirdAttachment::ensureAttached() const
{
    if (!isAttached())
        throw DbError(tr("Die Verbindung zur Datenbank ist geschlossen."));
}

void FirebirdAttachment::requireTransaction() const
{
    ensureAttached();
    if (!m_explicit)
        throw DbError(tr("Es ist keine Transaktion aktiv."));
}

void FirebirdAttachment::startTransaction(TransactionIsolation isolation)
{
    ensureAttached();
    // Only one explicit transaction may run per attachment.
    if (m_explicit)
        throw DbError(tr("Es ist bereits eine Transaktion aktiv."));
    auto transaction = std::make_unique<FirebirdTransaction>(m_api, &m_database);
    transaction->start(m_transactionOptions.withIsolation(isolation).parameterBlock());
    // The transaction is stored only after start() succeeded, so a failed start leaves no explicit
    // transaction behind.
    m_explicit = std::move(transaction);
}

void FirebirdAttachment::commit()
{
    requireTransaction();
    endExplicit(true);
}

void FirebirdAttachment::rollback()
{
    requireTransaction();
    endExplicit(false);
}

void FirebirdAttachment::endExplicit(bool commit)
{
    // Cursors reading in this transaction are interrupted with a message before the commit or
    // rollback is attempted, including when the commit then fails.
    closeCursorsIn(m_explicit->handle());
    if (commit) {
        // A failed commit keeps the transaction: the caller may still roll back.
        m_explicit->commit();
    } else {
        try {
            m_explicit->rollback();
        } catch (const DbError &) {
            // The transaction is given up either way (e.g. a broken link).
            m_explicit.reset();
            throw;
        }
    }
    // This is reached only after a successful commit or rollback.
    m_explicit.reset();
}

void FirebirdAttachment::adoptTransaction(std::unique_ptr<FirebirdTransaction> transaction)
{
    // Takes ownership, so commit, rollback and detach treat this transaction like one started
    // here.
    m_explicit = std::move(transaction);
}

void FirebirdAttachment::explicitTransactionEnded()
{
    // Drops a transaction that ended without commit() or rollback(), and keeps one that is still
    // active.
    if (m_explicit && !m_explicit->isActive())
        m_explicit.reset();
}

void FirebirdAttachment::closeCursorsIn(isc_tr_handle *transaction, const FirebirdStatementHandle *except)
{
    // A copy is walked, so the loop stays valid even if a call changes m_statements. The except
    // argument lets the caller spare one statement.
    const std::vector<FirebirdStatementHandle *> statements(m_statements.begin(), m_statements.end());
    for (FirebirdStatementHandle *statement : statements) {
        if (statement != except && statement->cursorReadsIn(transaction))
            statement->interruptCursor(tr("Die Transaktion wurde beendet, bevor alle Datensätze gelesen waren."));
    }
}

void FirebirdAttachment::detach()
{
    // Detaching twice does nothing the second time.
    if (!m_database)
        return;
    const std::vector<FirebirdStatementHandle *> statements(m_statements.begin(), m_statements.end());
    // Statements are released first, then the transaction, then the database they depend on.
    for (FirebirdStatementHandle *statement : statements)
        statement->release();
    if (m_explicit) {
        // Work not committed by the program is not committed on its behalf.
        m_explicit->rollbackQuietly();
        m_explicit.reset();
    }
    FirebirdStatus status(m_api);
    m_api.detachDatabase(status.vector(), &m_database);
    // The handle is zeroed before the status is checked, so a failed detach still leaves the
    // attachment detached.
    m_database = 0;
    status.throwIfFailed();
}
