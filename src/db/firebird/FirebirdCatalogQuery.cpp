/*
 * Runs one SQL query on its own statement handle and hands each fetched row to a callback as the
 * raw output area. Static helpers read integers and text from that area. run allocates, prepares,
 * describes the output and input areas, binds the text parameters, executes, and fetches until the
 * end; StatementGuard drops the handle however run leaves.
 */
#include "db/firebird/FirebirdCatalogQuery.h"

#include "db/firebird/FirebirdStatus.h"

#include <cstring>

namespace {

// Drops the statement with DSQL_drop on destruction, and ignores the status of that call.
class StatementGuard
{
public:
    explicit StatementGuard(const FirebirdApi &api) : m_api(api) {}
    ~StatementGuard()
    {
        if (m_handle) {
            FirebirdStatus status(m_api);
            m_api.freeStatement(status.vector(), &m_handle, DSQL_drop);
        }
    }
    StatementGuard(const StatementGuard &) = delete;
    StatementGuard &operator=(const StatementGuard &) = delete;
    isc_stmt_handle *get() { return &m_handle; }

private:
    const FirebirdApi &m_api;
    isc_stmt_handle m_handle = 0;
};

} // namespace

FirebirdCatalogQuery::FirebirdCatalogQuery(const FirebirdApi &api, isc_db_handle *database,
                                           isc_tr_handle *transaction, unsigned short dialect)
    : m_api(api), m_database(database), m_transaction(transaction), m_dialect(dialect)
{
}

void FirebirdCatalogQuery::run(const char *sql, const std::vector<QByteArray> &textParameters,
                               const RowHandler &onRow)
{
    StatementGuard statement(m_api);
    FirebirdStatus status(m_api);
    m_api.allocateStatement(status.vector(), m_database, statement.get());
    status.throwIfFailed();

    FirebirdSqlda output;
    // Eight columns are tried first. When the statement has more, they stay undescribed, and the
    // area is resized to the reported count and described again.
    output.resize(8);
    m_api.prepare(status.vector(), m_transaction, statement.get(), 0, sql, m_dialect, output.get());
    status.throwIfFailed();
    if (output.needsMoreRoom()) {
        const int needed = output.count();
        output.resize(needed);
        m_api.describe(status.vector(), statement.get(), SQLDA_VERSION1, output.get());
        status.throwIfFailed();
    }
    output.allocateBuffers();

    FirebirdSqlda input;
    input.resize(int(textParameters.size()));
    m_api.describeBind(status.vector(), statement.get(), SQLDA_VERSION1, input.get());
    status.throwIfFailed();
    input.allocateBuffers();
    // This local copy gives setData writable buffers that live until the execute has finished.
    std::vector<QByteArray> values = textParameters;
    for (int i = 0; i < input.count() && i < int(values.size()); ++i) {
        XSQLVAR &var = input.variable(i);
        // Each parameter is sent as nullable fixed text with the indicator 0 (not NULL), whatever
        // its declared type.
        var.sqltype = SQL_TEXT | 1;
        *var.sqlind = 0;
        input.setData(i, values[i].data(), short(values[i].size()));
    }

    m_api.execute2(status.vector(), m_transaction, statement.get(), m_dialect, input.count() ? input.get() : nullptr,
                   nullptr);
    status.throwIfFailed();
    for (;;) {
        const ISC_STATUS rc = m_api.fetch(status.vector(), statement.get(), SQLDA_VERSION1, output.get());
        // A result of 100 means the end of the cursor; any other failure throws.
        if (rc == 100)
            break;
        status.throwIfFailed();
        onRow(output);
    }
    // This closes only the cursor; the guard drops the statement afterwards.
    m_api.freeStatement(status.vector(), statement.get(), DSQL_close);
    status.throwIfFailed();
}

qint64 FirebirdCatalogQuery::integerAt(const FirebirdSqlda &row, int column)
{
    const XSQLVAR &var = row.variable(column);
    if ((var.sqltype & 1) && *var.sqlind < 0)
        return 0;
    switch (var.sqltype & ~1) {
    case SQL_SHORT: {
        qint16 v;
        std::memcpy(&v, var.sqldata, sizeof v);
        return v;
    }
    case SQL_LONG: {
        qint32 v;
        std::memcpy(&v, var.sqldata, sizeof v);
        return v;
    }
    case SQL_INT64: {
        qint64 v;
        std::memcpy(&v, var.sqldata, sizeof v);
        return v;
    }
    default:
        return 0;
    }
}

QByteArray FirebirdCatalogQuery::textAt(const FirebirdSqlda &row, int column)
{
    const XSQLVAR &var = row.variable(column);
    if ((var.sqltype & 1) && *var.sqlind < 0)
        return {};
    QByteArray bytes;
    if ((var.sqltype & ~1) == SQL_VARYING) {
        unsigned short length;
        // A VARYING value starts with a two-byte length that the text follows; fixed TEXT is
        // padded to sqllen. Both lose their trailing blanks, so "RDB$RELATIONS" in a CHAR(31)
        // comes back as 13 bytes.
        std::memcpy(&length, var.sqldata, sizeof length);
        bytes = QByteArray(var.sqldata + sizeof length, length);
    } else if ((var.sqltype & ~1) == SQL_TEXT) {
        bytes = QByteArray(var.sqldata, var.sqllen);
    }
    while (bytes.endsWith(' '))
        bytes.chop(1);
    return bytes;
}
