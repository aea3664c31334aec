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
    : m_connection(connection), m_table(QueryTableName(statement))
{
    if (!m_table.isEmpty())
        m_builder.emplace(m_table, std::move(fields), IdentifierQuoting::forConnection(connection));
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
    run(builder().insertStatement(values, assigned, returning), returning ? &stored : nullptr);
    if (returning && stored.size() == values.size())
        return stored;
    // What was typed; the unassigned columns got the table's defaults, unknown here.
    std::vector<QVariant> written = values;
    for (std::size_t i = 0; i < written.size() && i < assigned.size(); ++i) {
        if (!assigned[i])
            written[i] = QVariant();
    }
    return written;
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
        if (ownTransaction)
            rollbackQuietly();
        throw;
    }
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
            m_connection.commit();
        } catch (const DbError &) {
            rollbackQuietly();
            throw;
        }
    }
}
