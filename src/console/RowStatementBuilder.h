#pragma once

#include "console/IdentifierQuoting.h"
#include "db/Driver.h"

#include <QString>
#include <QVariant>
#include <vector>

// One generated statement: the text with ":name" markers and the values to
// bind to them. Values never enter the text.
struct RowStatement {
    QString sql;
    std::vector<TParam> params;
};

// Builds the INSERT, UPDATE and DELETE of one result row on the query's
// table. A row is found by all its original column values: "column = :value",
// or "column IS NULL" for a NULL. Large-object columns (text and binary
// blobs) are left out of that comparison: several servers refuse to compare
// them, and the other columns identify the row as well as they do.
class RowStatementBuilder
{
public:
    RowStatementBuilder(QString table, std::vector<TFieldDesc> fields, IdentifierQuoting quoting);

    // The columns marked in `assigned`, with their values; the others get
    // the table's defaults. With `returning` the statement gives back the new
    // row's columns as the table now holds them (generated keys, defaults,
    // values set by triggers): "INSERT ... RETURNING".
    RowStatement insertStatement(const std::vector<QVariant> &values, const std::vector<bool> &assigned,
                                 bool returning = false) const;
    // Sets the columns marked in `changed` to their new values.
    RowStatement updateStatement(const std::vector<QVariant> &original, const std::vector<QVariant> &values,
                                 const std::vector<bool> &changed) const;
    RowStatement deleteStatement(const std::vector<QVariant> &original) const;

    // Whether a column of this type takes part in finding the row.
    static bool isComparable(TFieldType type);
    // Whether any column can identify a row; without one no row can be found.
    bool canIdentifyRows() const;

private:
    QString column(std::size_t index) const;
    void addParam(RowStatement &statement, const QString &name, std::size_t column, const QVariant &value) const;
    QString whereClause(RowStatement &statement, const std::vector<QVariant> &original) const;
    // The original value as the WHERE compares it.
    QVariant comparableOriginal(std::size_t column, const QVariant &value) const;

    QString m_table;
    std::vector<TFieldDesc> m_fields;
    IdentifierQuoting m_quoting;
};
