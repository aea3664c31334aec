/*
 * Holds buffered rows in arrival order, handed out from the front, plus one error that is kept
 * until it is raised.
 */
#include "db/BufferedRows.h"

#include <QCoreApplication>

bool BufferedRows::takeNext(std::vector<QVariant> &row)
{
    if (m_rows.empty())
        return false;
    row = std::move(m_rows.front());
    m_rows.pop_front();
    return true;
}

void BufferedRows::raiseStoredError()
{
    if (!m_error)
        return;
    // The error is copied and cleared before the throw, so a second call raises nothing.
    const DbError error = *m_error;
    m_error.reset();
    throw error;
}

void BufferedRows::clear()
{
    m_rows.clear();
    m_error.reset();
}

QVariant ValueOfRow(const std::vector<QVariant> &row, int column, int columnCount)
{
    if (column < 0 || column >= columnCount)
        throw DbError(QCoreApplication::translate("DriverCursor", "Die Spalte Nr. %1 gibt es im Ergebnis nicht.")
                          .arg(column + 1));
    if (row.empty())
        return QVariant();
    return row[size_t(column)];
}
