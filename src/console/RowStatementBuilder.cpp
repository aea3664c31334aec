/*
 * Turns one result row into the parameterised INSERT, UPDATE or DELETE text for a single table,
 * and collects the values to bind in a RowStatement as the text is built. New values go under
 * markers NEW_<column index> and original values under OLD_<column index>, so an UPDATE that both
 * sets and compares the same column never uses one name twice. The WHERE part compares every
 * column that is not a large object, uses IS NULL for an invalid QVariant, and is refused when no
 * column qualifies.
 */
#include "console/RowStatementBuilder.h"

#include "common/Error.h"

#include <QCoreApplication>
#include <QStringList>

RowStatementBuilder::RowStatementBuilder(QString table, std::vector<TFieldDesc> fields, IdentifierQuoting quoting)
    : m_table(std::move(table)), m_fields(std::move(fields)), m_quoting(quoting)
{
}

// Every type other than a large object takes part, including columns that may hold NULL.
bool RowStatementBuilder::isComparable(TFieldType type)
{
    return !IsLargeObject(type);
}

// Returns true at the first comparable column. A result made only of large-object columns gives
// false, and whereClause() then throws instead of producing a WHERE with no conditions.
bool RowStatementBuilder::canIdentifyRows() const
{
    for (const TFieldDesc &field : m_fields) {
        if (isComparable(field.type))
            return true;
    }
    return false;
}

// The name is quoted by the connection's rules. operator[] does no bounds check, so `index` must
// be below m_fields.size().
QString RowStatementBuilder::column(std::size_t index) const
{
    return m_quoting.quote(m_fields[index].name);
}

// The parameter takes the column's field type, so the value is bound as the column declares it
// rather than as the QVariant happens to hold it.
void RowStatementBuilder::addParam(RowStatement &statement, const QString &name, std::size_t column,
                                   const QVariant &value) const
{
    TParam param;
    param.name = name;
    param.type = m_fields[column].type;
    param.value = value;
    statement.params.push_back(std::move(param));
}

QVariant RowStatementBuilder::comparableOriginal(std::size_t column, const QVariant &value) const
{
    // A single-precision column arrives as its shortest text ("1.1"), read
    // as the double 1.1, which is not the 1.100000023841858 the column
    // holds: compared in single precision, the row is found.
    if (m_fields[column].type == ftFloat && m_fields[column].size == 4)
        return QVariant(value.toFloat());
    // Every other column, 8-byte floats included, is compared exactly as it was read.
    return value;
}

QString RowStatementBuilder::whereClause(RowStatement &statement, const std::vector<QVariant> &original) const
{
    // Checked before any condition is built, so a result without a comparable column gets a
    // message instead of invalid SQL such as " WHERE ".
    if (!canIdentifyRows())
        throw QuendraError(QCoreApplication::translate(
            "RowStatementBuilder", "Die Ergebnismenge hat keine Spalte, an der sich ein Datensatz erkennen lässt."));
    QStringList conditions;
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        if (!isComparable(m_fields[i].type))
            continue;
        // An invalid QVariant stands for NULL. "= :param" never matches NULL, so IS NULL is
        // written instead and no parameter is bound. `original` must hold an entry for every
        // field.
        if (!original[i].isValid()) {
            conditions << column(i) + QStringLiteral(" IS NULL");
            continue;
        }
        const QString name = QStringLiteral("OLD_%1").arg(i);
        conditions << column(i) + QStringLiteral(" = :") + name;
        addParam(statement, name, i, comparableOriginal(i, original[i]));
    }
    // Example: ID = 5 and NOTE NULL, both comparable, give " WHERE ID = :OLD_0 AND NOTE IS NULL"
    // (names quoted per connection), with one parameter OLD_0 = 5.
    return QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
}

RowStatement RowStatementBuilder::insertStatement(const std::vector<QVariant> &values,
                                                  const std::vector<bool> &assigned, bool returning) const
{
    RowStatement statement;
    QStringList columns;
    QStringList markers;
    // `values` and `assigned` are indexed by column and must be at least as long as m_fields.
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        if (!assigned[i])
            continue;
        const QString name = QStringLiteral("NEW_%1").arg(i);
        columns << column(i);
        markers << u':' + name;
        addParam(statement, name, i, values[i]);
    }
    // A row with no assigned column is refused here rather than sent as an INSERT with an empty
    // column list.
    if (columns.isEmpty())
        throw QuendraError(
            QCoreApplication::translate("RowStatementBuilder", "Der neue Datensatz enthält keine Werte."));
    statement.sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                        .arg(m_table, columns.join(QStringLiteral(", ")), markers.join(QStringLiteral(", ")));
    // RETURNING lists every result column in result order, so the returned values line up position
    // by position with the row they replace.
    if (returning) {
        QStringList all;
        for (std::size_t i = 0; i < m_fields.size(); ++i)
            all << column(i);
        statement.sql += QStringLiteral(" RETURNING ") + all.join(QStringLiteral(", "));
    }
    return statement;
}

RowStatement RowStatementBuilder::updateStatement(const std::vector<QVariant> &original,
                                                  const std::vector<QVariant> &values,
                                                  const std::vector<bool> &changed) const
{
    RowStatement statement;
    QStringList assignments;
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        if (!changed[i])
            continue;
        const QString name = QStringLiteral("NEW_%1").arg(i);
        assignments << column(i) + QStringLiteral(" = :") + name;
        addParam(statement, name, i, values[i]);
    }
    // An UPDATE without any changed column throws rather than being sent.
    if (assignments.isEmpty())
        throw QuendraError(
            QCoreApplication::translate("RowStatementBuilder", "Der Datensatz enthält keine Änderung."));
    // The WHERE is built after the SET, so its conditions go at the end of the text and its OLD_
    // parameters follow the NEW_ ones.
    const QString where = whereClause(statement, original);
    statement.sql = QStringLiteral("UPDATE %1 SET %2").arg(m_table, assignments.join(QStringLiteral(", "))) + where;
    return statement;
}

RowStatement RowStatementBuilder::deleteStatement(const std::vector<QVariant> &original) const
{
    RowStatement statement;
    const QString where = whereClause(statement, original);
    // The only parameters are the WHERE's. A result without a comparable column has already thrown
    // in whereClause().
    statement.sql = QStringLiteral("DELETE FROM %1").arg(m_table) + where;
    return statement;
}
