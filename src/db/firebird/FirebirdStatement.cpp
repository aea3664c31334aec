/*
 * Adapts a shared prepared statement handle to the driver interface. Each call reorders the
 * caller's parameters into the order of the statement's markers, then passes them to the handle,
 * which runs them or opens a cursor.
 */
#include "db/firebird/FirebirdStatement.h"

#include "db/firebird/FirebirdCursor.h"
#include "db/firebird/FirebirdStatementHandle.h"

#include <QCoreApplication>

FirebirdStatement::FirebirdStatement(std::shared_ptr<FirebirdStatementHandle> statement,
                                     std::vector<int> markerParams)
    : m_statement(std::move(statement)), m_markerParams(std::move(markerParams))
{
}

std::vector<QVariant> FirebirdStatement::valuesInMarkerOrder(const SqlParams &params) const
{
    std::vector<QVariant> values;
    values.reserve(m_markerParams.size());
    // Each entry is a zero-based index into params, one per marker; a repeated index sends the
    // same value twice, e.g. {1, 0, 1} sends the second, first and second value.
    for (const int index : m_markerParams) {
        if (index < 0 || index >= params.count()) {
            // The message counts from one, so a missing index 2 is reported as parameter no. 3.
            throw DbError(QCoreApplication::translate("FirebirdStatement",
                                                      "Für einen Platzhalter der Anweisung fehlt der Parameter Nr. %1.")
                              .arg(index + 1));
        }
        values.push_back(params[index].value);
    }
    return values;
}

qint64 FirebirdStatement::execute(const SqlParams &params)
{
    return m_statement->execute(valuesInMarkerOrder(params));
}

std::unique_ptr<DriverCursor> FirebirdStatement::executeQuery(const SqlParams &params)
{
    const quint64 ticket = m_statement->open(valuesInMarkerOrder(params));
    // The cursor shares the handle and keeps this ticket, so a later execution of the same handle
    // makes this cursor's fetch throw instead of reading the new result.
    return std::make_unique<FirebirdCursor>(m_statement, ticket);
}

bool FirebirdStatement::returnsRows() const
{
    return m_statement->returnsRows();
}
