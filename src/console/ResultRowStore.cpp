#include "console/ResultRowStore.h"

#include <QDate>
#include <QTime>
#include <algorithm>

void ResultRowStore::reset(int columnCount)
{
    m_rows.clear();
    m_staged.clear();
    m_blocks.clear();
    m_rows.shrink_to_fit();
    m_blocks.shrink_to_fit();
    m_columnCount = std::max(0, columnCount);
    m_textReserve = 0;
}

ResultRowStore::RowRef ResultRowStore::allocateRow()
{
    // A row of no columns still needs a slot of its own.
    const std::size_t width = std::size_t(std::max(1, m_columnCount));
    if (m_blocks.empty() || m_blocks.back().used == BlockRows) {
        if (!m_blocks.empty())
            m_textReserve = std::max(m_textReserve, m_blocks.back().text.size());
        Block block;
        block.cells = std::make_unique<Cell[]>(width * BlockRows);
        // The next block's texts are about as long as the last one's; a
        // little more spares most reallocations.
        block.text.reserve(m_textReserve + m_textReserve / 8);
        m_blocks.push_back(std::move(block));
    }
    Block &block = m_blocks.back();
    return RowRef{quint32(m_blocks.size() - 1), quint32(block.used++)};
}

ResultRowStore::Cell *ResultRowStore::cellsOf(RowRef ref) const
{
    const std::size_t width = std::size_t(std::max(1, m_columnCount));
    return m_blocks[ref.block].cells.get() + width * ref.slot;
}

void ResultRowStore::store(RowRef ref, int column, const QVariant &value)
{
    Block &block = m_blocks[ref.block];
    Cell &cell = cellsOf(ref)[column];
    if (cell.kind == Kind::Boxed)
        block.boxed[cell.offset] = QVariant(); // released now, not when the block goes
    cell = Cell();
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        return;
    case QMetaType::Int:
        cell.kind = Kind::Int;
        cell.integer = *static_cast<const int *>(value.constData());
        return;
    case QMetaType::LongLong:
        cell.kind = Kind::LongLong;
        cell.integer = *static_cast<const qlonglong *>(value.constData());
        return;
    case QMetaType::Double:
        cell.kind = Kind::Double;
        cell.real = *static_cast<const double *>(value.constData());
        return;
    case QMetaType::QString: {
        const QString &text = *static_cast<const QString *>(value.constData());
        cell.kind = Kind::Text;
        cell.nullText = text.isNull();
        cell.length = quint32(text.size());
        cell.offset = block.text.size();
        const char16_t *chars = reinterpret_cast<const char16_t *>(text.constData());
        block.text.insert(block.text.end(), chars, chars + text.size());
        return;
    }
    case QMetaType::QDate: {
        const QDate date = *static_cast<const QDate *>(value.constData());
        if (!date.isValid())
            break;
        cell.kind = Kind::Date;
        cell.integer = date.toJulianDay();
        return;
    }
    case QMetaType::QTime: {
        const QTime time = *static_cast<const QTime *>(value.constData());
        if (!time.isValid())
            break;
        cell.kind = Kind::Time;
        cell.integer = time.msecsSinceStartOfDay();
        return;
    }
    default:
        break;
    }
    cell.kind = Kind::Boxed;
    cell.offset = block.boxed.size();
    block.boxed.push_back(value);
}

QVariant ResultRowStore::toVariant(const Block &block, const Cell &cell) const
{
    switch (cell.kind) {
    case Kind::Null:
        return QVariant();
    case Kind::Int:
        return QVariant(int(cell.integer));
    case Kind::LongLong:
        return QVariant(qlonglong(cell.integer));
    case Kind::Double:
        return QVariant(cell.real);
    case Kind::Text:
        if (cell.nullText)
            return QVariant(QString());
        return QVariant(QString(reinterpret_cast<const QChar *>(block.text.data() + cell.offset), qsizetype(cell.length)));
    case Kind::Date:
        return QVariant(QDate::fromJulianDay(cell.integer));
    case Kind::Time:
        return QVariant(QTime::fromMSecsSinceStartOfDay(int(cell.integer)));
    case Kind::Boxed:
        return block.boxed[cell.offset];
    }
    return QVariant();
}

QVariant ResultRowStore::value(qsizetype row, int column) const
{
    const RowRef ref = m_rows[std::size_t(row)];
    return toVariant(m_blocks[ref.block], cellsOf(ref)[column]);
}

ResultRowStore::CellView ResultRowStore::view(qsizetype row, int column) const
{
    const RowRef ref = m_rows[std::size_t(row)];
    const Block &block = m_blocks[ref.block];
    const Cell &cell = cellsOf(ref)[column];
    CellView view;
    view.kind = cell.kind;
    switch (cell.kind) {
    case Kind::Double:
        view.real = cell.real;
        break;
    case Kind::Text:
        view.text = QStringView(block.text.data() + cell.offset, qsizetype(cell.length));
        break;
    case Kind::Boxed:
        view.boxed = &block.boxed[cell.offset];
        break;
    default:
        view.integer = cell.integer;
        break;
    }
    return view;
}

std::vector<QVariant> ResultRowStore::rowValues(qsizetype index) const
{
    const RowRef ref = m_rows[std::size_t(index)];
    const Block &block = m_blocks[ref.block];
    const Cell *cells = cellsOf(ref);
    std::vector<QVariant> values;
    values.reserve(std::size_t(m_columnCount));
    for (int column = 0; column < m_columnCount; ++column)
        values.push_back(toVariant(block, cells[column]));
    return values;
}

void ResultRowStore::setRowValues(qsizetype index, const std::vector<QVariant> &values)
{
    // A changed text goes to the end of its block's buffer; the old one stays
    // unused there until the store is emptied (edits are few).
    const RowRef ref = m_rows[std::size_t(index)];
    const int count = int(std::min<std::size_t>(values.size(), std::size_t(m_columnCount)));
    for (int column = 0; column < count; ++column)
        store(ref, column, values[std::size_t(column)]);
}

void ResultRowStore::stageRow()
{
    m_staged.push_back(allocateRow());
}

void ResultRowStore::setStagedValue(int column, const QVariant &value)
{
    store(m_staged.back(), column, value);
}

void ResultRowStore::clearRow(RowRef ref)
{
    for (int column = 0; column < m_columnCount; ++column)
        store(ref, column, QVariant());
}

void ResultRowStore::dropLastStaged()
{
    if (m_staged.empty())
        return;
    clearRow(m_staged.back());
    m_staged.pop_back();
}

void ResultRowStore::commitStaged()
{
    m_rows.insert(m_rows.end(), m_staged.begin(), m_staged.end());
    m_staged.clear();
}

void ResultRowStore::insertRow(qsizetype index, const std::vector<QVariant> &values)
{
    const RowRef ref = allocateRow();
    const int count = int(std::min<std::size_t>(values.size(), std::size_t(m_columnCount)));
    for (int column = 0; column < count; ++column)
        store(ref, column, values[std::size_t(column)]);
    m_rows.insert(m_rows.begin() + index, ref);
}

void ResultRowStore::removeRow(qsizetype index)
{
    clearRow(m_rows[std::size_t(index)]);
    m_rows.erase(m_rows.begin() + index);
}

void ResultRowStore::reorder(const std::vector<qsizetype> &order)
{
    std::vector<RowRef> rows;
    rows.reserve(order.size());
    for (const qsizetype index : order)
        rows.push_back(m_rows[std::size_t(index)]);
    m_rows.swap(rows);
}
