#include "console/ResultRowStore.h"

#include <algorithm>

void ResultRowStore::reset(int columnCount)
{
    m_rows.clear();
    m_staged.clear();
    m_blocks.clear();
    m_rows.shrink_to_fit();
    m_columnCount = std::max(0, columnCount);
    m_usedInLastBlock = BlockRows;
}

QVariant *ResultRowStore::allocateRow()
{
    // A row of no columns still needs an address of its own.
    const int width = std::max(1, m_columnCount);
    if (m_usedInLastBlock == BlockRows) {
        m_blocks.push_back(std::make_unique<QVariant[]>(std::size_t(width) * BlockRows));
        m_usedInLastBlock = 0;
    }
    return m_blocks.back().get() + std::size_t(width) * std::size_t(m_usedInLastBlock++);
}

std::vector<QVariant> ResultRowStore::rowValues(qsizetype index) const
{
    const QVariant *values = row(index);
    return std::vector<QVariant>(values, values + m_columnCount);
}

void ResultRowStore::setRowValues(qsizetype index, const std::vector<QVariant> &values)
{
    std::copy_n(values.begin(), std::min<std::size_t>(values.size(), std::size_t(m_columnCount)), row(index));
}

QVariant *ResultRowStore::stageRow()
{
    QVariant *values = allocateRow();
    m_staged.push_back(values);
    return values;
}

void ResultRowStore::dropLastStaged()
{
    if (m_staged.empty())
        return;
    std::fill_n(m_staged.back(), m_columnCount, QVariant());
    m_staged.pop_back();
}

void ResultRowStore::commitStaged()
{
    m_rows.insert(m_rows.end(), m_staged.begin(), m_staged.end());
    m_staged.clear();
}

void ResultRowStore::insertRow(qsizetype index, const std::vector<QVariant> &values)
{
    QVariant *storage = allocateRow();
    std::copy_n(values.begin(), std::min<std::size_t>(values.size(), std::size_t(m_columnCount)), storage);
    m_rows.insert(m_rows.begin() + index, storage);
}

void ResultRowStore::removeRow(qsizetype index)
{
    QVariant *values = row(index);
    std::fill_n(values, m_columnCount, QVariant());
    m_rows.erase(m_rows.begin() + index);
}

void ResultRowStore::reorder(const std::vector<qsizetype> &order)
{
    std::vector<QVariant *> rows;
    rows.reserve(order.size());
    for (const qsizetype index : order)
        rows.push_back(m_rows[std::size_t(index)]);
    m_rows.swap(rows);
}
