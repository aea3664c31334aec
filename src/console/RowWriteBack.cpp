/*
 * Writes single result rows back to the table that the query reads from. The constructor derives
 * the table name from the statement text once, and builds a RowStatementBuilder only when a name
 * was found. Every write goes through builder(), which throws the explanation when there is no
 * table. run() binds the parameters by name, starts its own transaction when the connection has
 * none, and commits only when exactly one row was affected. insertRow() then recovers the row as
 * stored: through RETURNING on Firebird, through LAST_INSERT_ID() and a lookup on MariaDB, or else
 * from the typed values.
 */
#include "console/RowWriteBack.h"

#include "console/QueryTableName.h"
#include "db/BackendNames.h"
#include "db/SqlQuery.h"
#include "db/TransactionDesc.h"

#include <QCoreApplication>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("RowWriteBack", text);
}

} // namespace

RowWriteBack::RowWriteBack(SqlConnection &connection, const QString &statement, std::vector<TFieldDesc> fields)
    : m_connection(connection), m_table(QueryTableName(statement)), m_fields(std::move(fields))
{
    // An empty name (join, subquery, union, no table) leaves m_builder empty. The object is still
    // built, so a read-only result costs nothing, and only a write attempt fails.
    if (!m_table.isEmpty())
        m_builder.emplace(m_table, m_fields, IdentifierQuoting::forConnection(connection));
}

const RowStatementBuilder &RowWriteBack::builder() const
{
    if (!m_builder)
        throw QuendraError(tr("Die Abfrage liest nicht aus genau einer Tabelle (Verknüpfung, Unterabfrage, "
                              "Vereinigung oder keine Tabelle); ihre Datensätze lassen sich nicht zurückschreiben."));
    return *m_builder;
}

bool RowWriteBack::insertCanReturnRow() const
{
    // Firebird returns the row of a prepared INSERT ... RETURNING. MariaDB
    // knows the clause from 10.5 on, but announces no columns when the
    // statement is prepared (the columns come only with its execution), and
    // MySQL lacks it; there the new row keeps what was typed.
    return m_connection.settings().libraryName.compare(BackendNames::FirebirdLibrary, Qt::CaseInsensitive) == 0;
}

std::vector<QVariant> RowWriteBack::insertRow(const std::vector<QVariant> &values, const std::vector<bool> &assigned)
{
    const bool returning = insertCanReturnRow();
    std::vector<QVariant> stored;
    // `stored` is filled only on the RETURNING path. Passing nullptr makes run() use execSql() and
    // the affected-row count instead of a cursor.
    run(builder().insertStatement(values, assigned, returning), returning ? &stored : nullptr);
    // A returned row of a different width, for example none at all, falls through to the MariaDB
    // read-back and then to the typed values.
    if (returning && stored.size() == values.size())
        return stored;
    // A MariaDB table with an AUTO_INCREMENT key: the row is read back by the
    // key the server gave it, with its defaults.
    if (std::optional<std::vector<QVariant>> stored = readBackGeneratedRow(values, assigned))
        return *stored;
    // What was typed; the unassigned columns got the table's defaults, unknown here.
    std::vector<QVariant> written = values;
    // Both bounds are checked, so an `assigned` shorter than `values` leaves the remaining columns
    // as typed.
    for (std::size_t i = 0; i < written.size() && i < assigned.size(); ++i) {
        if (!assigned[i])
            written[i] = QVariant();
    }
    return written;
}

std::optional<std::vector<QVariant>> RowWriteBack::readBackGeneratedRow(const std::vector<QVariant> &values,
                                                                        const std::vector<bool> &assigned)
{
    // Only the MariaDB library reads back. Every other connection returns nullopt without running
    // a query.
    if (m_connection.settings().libraryName.compare(BackendNames::MariaDbLibrary, Qt::CaseInsensitive) != 0)
        return std::nullopt;
    try {
        SqlQuery lastId(m_connection);
        lastId.setParamCheck(false);
        lastId.setSql(QStringLiteral("SELECT LAST_INSERT_ID()"));
        lastId.open();
        // LAST_INSERT_ID() gives 0 when this session's last insert generated no AUTO_INCREMENT
        // value. In that case there is no key to look the row up by.
        const qulonglong id = lastId.eof() ? 0 : lastId.value(0).toULongLong();
        lastId.close();
        if (id == 0)
            return std::nullopt;

        // The AUTO_INCREMENT column of the table, if the query shows it unassigned.
        QString table = m_table;
        // INFORMATION_SCHEMA stores bare names, so a quoted `orders` is compared as orders.
        table.remove(u'`');
        SqlQuery keyColumn(m_connection);
        keyColumn.setSql(QStringLiteral("SELECT COLUMN_NAME FROM INFORMATION_SCHEMA.COLUMNS WHERE TABLE_SCHEMA = "
                                        "DATABASE() AND TABLE_NAME = :tab AND EXTRA LIKE '%auto_increment%'"));
        keyColumn.params().byName(QStringLiteral("tab")).value = table;
        keyColumn.open();
        const QString keyName = keyColumn.eof() ? QString() : keyColumn.value(0).toString();
        keyColumn.close();
        const std::vector<TFieldDesc> &fields = m_fields;
        // fields.size() stands for "key column not in the result". When several names match, the
        // last one wins, compared without regard to case.
        std::size_t key = fields.size();
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (!keyName.isEmpty() && fields[i].name.compare(keyName, Qt::CaseInsensitive) == 0)
                key = i;
        }
        // When the key column is missing from the result, or the user typed the key, the generated
        // id cannot be relied on to name this row, so nothing is read back.
        if (key == fields.size() || (key < assigned.size() && assigned[key]))
            return std::nullopt;

        const IdentifierQuoting quoting = IdentifierQuoting::forConnection(m_connection);
        QStringList columns;
        for (const TFieldDesc &field : fields)
            columns << quoting.quote(field.name);
        SqlQuery row(m_connection);
        row.setSql(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :id")
                       .arg(columns.join(QStringLiteral(", ")), m_table, quoting.quote(fields[key].name)));
        // The unsigned id is bound as a signed 64-bit integer.
        TParam &param = row.params().byName(QStringLiteral("id"));
        param.type = ftLargeint;
        param.value = qlonglong(id);
        row.open();
        std::vector<QVariant> stored;
        if (!row.eof()) {
            for (int column = 0; column < row.fieldCount(); ++column)
                stored.push_back(row.value(column));
        }
        row.close();
        // No row found, or a row of a different width, gives nullopt, and the caller then keeps
        // the typed values.
        if (stored.size() != values.size())
            return std::nullopt;
        return stored;
    } catch (const QuendraError &) {
        // The row was written; without reading it back it shows what was typed.
        return std::nullopt;
    }
}

void RowWriteBack::updateRow(const std::vector<QVariant> &original, const std::vector<QVariant> &values,
                             const std::vector<bool> &changed)
{
    run(builder().updateStatement(original, values, changed));
}

void RowWriteBack::deleteRow(const std::vector<QVariant> &original)
{
    run(builder().deleteStatement(original));
}

void RowWriteBack::rollbackQuietly()
{
    try {
        // Only DbError is swallowed, so that the statement's own failure is the one reported.
        m_connection.rollback();
    } catch (const DbError &) {
        // The statement's own error is the one to report; a transaction the
        // server has already ended needs no rollback.
    }
}

void RowWriteBack::run(const RowStatement &statement, std::vector<QVariant> *returned)
{
    SqlQuery query(m_connection);
    query.setSql(statement.sql);
    for (const TParam &value : statement.params) {
        TParam &param = query.params().byName(value.name);
        param.type = value.type;
        param.value = value.value;
    }

    // Inside a transaction the user opened, the write joins it. Neither commit nor rollback is
    // issued here, so ending that transaction stays with the user.
    const bool ownTransaction = !m_connection.inTransaction();
    if (ownTransaction) {
        TTransactionDesc desc;
        InitTransactionDesc(desc);
        m_connection.startTransaction(desc);
    }
    qint64 affected = 0;
    try {
        if (returned) {
            query.open();
            // Every returned row is counted, but only the first row's values are kept. A statement
            // that returns two rows therefore still reaches the affected != 1 check below.
            for (; !query.eof(); query.next()) {
                if (++affected == 1) {
                    for (int column = 0; column < query.fieldCount(); ++column)
                        returned->push_back(query.value(column));
                }
            }
            query.close();
        } else {
            affected = query.execSql();
        }
    } catch (const DbError &) {
        // The transaction is rolled back only if it is this method's own, and then the server's
        // DbError is rethrown unchanged.
        if (ownTransaction)
            rollbackQuietly();
        throw;
    }
    // Example: an UPDATE whose WHERE matches two identical rows gives affected = 2 and is taken
    // back. affected = 0 means the row no longer holds the values that were read.
    if (affected != 1) {
        if (ownTransaction)
            rollbackQuietly();
        if (affected == 0)
            throw QuendraError(tr("Der Datensatz wurde in der Tabelle %1 nicht gefunden: er wurde inzwischen "
                                  "geändert oder gelöscht.")
                                   .arg(m_table));
        throw QuendraError(tr("Die Anweisung hätte %1 Datensätze statt eines einzigen betroffen und wurde "
                              "zurückgenommen.")
                               .arg(affected));
    }
    if (ownTransaction) {
        try {
            // A failed commit is also rolled back, and its DbError is passed on.
            m_connection.commit();
        } catch (const DbError &) {
            rollbackQuietly();
            throw;
        }
    }
}
