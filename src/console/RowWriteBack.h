#pragma once

#include "console/RowStatementBuilder.h"

#include <QString>
#include <optional>
#include <vector>

class SqlConnection;

// Writes one changed, new or deleted result row back to the query's table:
// one statement with bound parameters that must affect exactly one row.
// Outside a transaction of the user's the statement runs in a transaction
// of its own, so that a statement that would change more than one row (or
// none) is taken back rather than left half-done. Every failure throws:
// DbError with the server's message, or QuendraError with a German one.
class RowWriteBack
{
public:
    // `statement` is the query whose rows are written back; its table is
    // looked up once. The connection must outlive this object.
    RowWriteBack(SqlConnection &connection, const QString &statement, std::vector<TFieldDesc> fields);

    // The query's table as it is named in the statements, empty when the
    // query does not read from exactly one table.
    const QString &table() const { return m_table; }

    // Returns the new row as the table holds it where the server can say so
    // (Firebird: generated keys, defaults and values set by triggers; MariaDB:
    // the row read back by its AUTO_INCREMENT key and its defaults), else
    // `values` with NULL for the unassigned columns.
    std::vector<QVariant> insertRow(const std::vector<QVariant> &values, const std::vector<bool> &assigned);
    void updateRow(const std::vector<QVariant> &original, const std::vector<QVariant> &values,
                   const std::vector<bool> &changed);
    void deleteRow(const std::vector<QVariant> &original);

private:
    const RowStatementBuilder &builder() const;
    // Runs the statement; with `returned`, a statement that gives back the
    // affected row, whose values land there.
    void run(const RowStatement &statement, std::vector<QVariant> *returned = nullptr);
    void rollbackQuietly();
    // Whether INSERT ... RETURNING works on this connection.
    bool insertCanReturnRow() const;
    // MariaDB: the new row read back by its AUTO_INCREMENT key (LAST_INSERT_ID()),
    // or nullopt where that does not apply.
    std::optional<std::vector<QVariant>> readBackGeneratedRow(const std::vector<QVariant> &values,
                                                              const std::vector<bool> &assigned);

    SqlConnection &m_connection;
    QString m_table;
    std::vector<TFieldDesc> m_fields;
    std::optional<RowStatementBuilder> m_builder;
};
