#pragma once

#include <QVariant>
#include <memory>
#include <vector>

// The rows of a result set in memory. Values sit in blocks of many rows (one
// allocation per block, not per row or per value); the rows are addressed
// through an index of pointers, so that inserting or removing a row in the
// middle moves pointers only.
//
// Rows are read in two steps: stageRow() hands out the storage of the next
// row, commitStaged() makes the staged rows visible at the end, so that a
// model can announce them all at once after reading.
class ResultRowStore
{
public:
    static constexpr int BlockRows = 100;

    // Empties the store for rows of `columnCount` values.
    void reset(int columnCount);
    int columnCount() const { return m_columnCount; }
    qsizetype size() const { return qsizetype(m_rows.size()); }

    const QVariant *row(qsizetype index) const { return m_rows[std::size_t(index)]; }
    QVariant *row(qsizetype index) { return m_rows[std::size_t(index)]; }
    std::vector<QVariant> rowValues(qsizetype index) const;
    void setRowValues(qsizetype index, const std::vector<QVariant> &values);

    // Storage for the next row read, `columnCount()` values.
    QVariant *stageRow();
    qsizetype stagedCount() const { return qsizetype(m_staged.size()); }
    // Gives back the last staged row (it could not be read completely).
    void dropLastStaged();
    void commitStaged();

    // Inserts a row with `values` before `index` (at the end when index == size()).
    void insertRow(qsizetype index, const std::vector<QVariant> &values);
    // Removes a row; its values are released at once.
    void removeRow(qsizetype index);
    // Puts the rows in a new order: row i becomes the former row order[i].
    void reorder(const std::vector<qsizetype> &order);

private:
    QVariant *allocateRow();

    int m_columnCount = 0;
    std::vector<std::unique_ptr<QVariant[]>> m_blocks;
    int m_usedInLastBlock = BlockRows;
    std::vector<QVariant *> m_rows;
    std::vector<QVariant *> m_staged;
};
