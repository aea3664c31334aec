#pragma once

#include "db/DbError.h"

#include <QVariant>
#include <deque>
#include <optional>
#include <vector>

// The rows a streaming cursor moved into memory because another command
// needed its connection, and the error that stopped the move, raised in
// place of the rows that could not be read.
class BufferedRows
{
public:
    void append(std::vector<QVariant> row) { m_rows.push_back(std::move(row)); }
    void setError(DbError error) { m_error = std::move(error); }

    // Moves the next row into `row`; false when none is left.
    bool takeNext(std::vector<QVariant> &row);
    // Throws the stored error once, if there is one.
    void raiseStoredError();
    void clear();

private:
    std::deque<std::vector<QVariant>> m_rows;
    std::optional<DbError> m_error;
};

// A column's value of the current row (an invalid QVariant when there is no
// row); a German DbError for a column the result does not have.
QVariant ValueOfRow(const std::vector<QVariant> &row, int column, int columnCount);
