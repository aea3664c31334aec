/*
 * Wraps one open execution of a statement handle, named by the ticket, as a forward-only cursor.
 * next fetches into m_row and value reads from it. close or the destructor ends the execution
 * once, because m_finished blocks any second close.
 */
#include "db/firebird/FirebirdCursor.h"

#include "db/firebird/FirebirdStatementHandle.h"

#include <QCoreApplication>

FirebirdCursor::FirebirdCursor(std::shared_ptr<FirebirdStatementHandle> statement, quint64 ticket)
    : m_statement(std::move(statement)), m_ticket(ticket)
{
}

FirebirdCursor::~FirebirdCursor()
{
    if (!m_finished) {
        try {
            m_statement->close(m_ticket);
        } catch (const DbError &) {
            // A destructor cannot report; the transaction was rolled back.
        }
    }
}

const std::vector<TFieldDesc> &FirebirdCursor::fields() const
{
    return m_statement->fields();
}

bool FirebirdCursor::next()
{
    if (m_finished)
        return false;
    try {
        m_onRow = m_statement->fetch(m_ticket, m_row);
    } catch (...) {
        // A failed fetch leaves no current row, so value() throws instead of returning the
        // previous row.
        m_onRow = false;
        throw;
    }
    if (!m_onRow) {
        m_finished = true;
        m_row.clear();
    }
    return m_onRow;
}

QVariant FirebirdCursor::value(int column) const
{
    if (!m_onRow)
        throw DbError(QCoreApplication::translate("FirebirdCursor", "Es gibt keinen aktuellen Datensatz."));
    if (column < 0 || column >= int(m_row.size())) {
        throw DbError(QCoreApplication::translate("FirebirdCursor", "Die Spalte %1 gibt es nicht (das Ergebnis hat %2).")
                          .arg(column)
                          .arg(m_row.size()));
    }
    return m_row[column];
}

void FirebirdCursor::close()
{
    if (m_finished)
        return;
    // The state is reset before closing, so a close that throws is not repeated by the destructor.
    m_finished = true;
    m_onRow = false;
    m_row.clear();
    m_statement->close(m_ticket);
}
