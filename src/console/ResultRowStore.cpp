/*
 * Keeps result rows as 16-byte cells in blocks of BlockRows rows, carved from the arena. Texts are
 * copied into the arena, and values of other types are kept as QVariants in a list per block.
 * store() turns a QVariant into a cell, while toVariant() and view() turn a cell back into a
 * value. Every public accessor goes through m_rows, which maps a visible row number to a block and
 * a slot. Rows are only ever appended to blocks: inserting, removing and reordering change m_rows
 * alone, and a removed row's slot stays taken until reset(). Reading a result calls stageRow() and
 * setStagedValue() for each row, then commitStaged() appends the staged references to m_rows.
 */
#include "console/ResultRowStore.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>

// The blocks, and with them their boxed QVariants, are dropped before the arena that their cells
// point into. A negative column count becomes 0.
void ResultRowStore::reset(int columnCount)
{
    m_rows.clear();
    m_staged.clear();
    m_blocks.clear();
    m_rows.shrink_to_fit();
    m_blocks.shrink_to_fit();
    m_arena.clear();
    m_columnCount = std::max(0, columnCount);
}

ResultRowStore::RowRef ResultRowStore::allocateRow()
{
    // A row of no columns still needs a slot of its own.
    const std::size_t width = std::size_t(std::max(1, m_columnCount));
    // A new block starts when there is none yet or the last one has all BlockRows slots taken.
    // With 3 columns, each block takes 3 × 100 × 16 = 4800 bytes of the arena.
    if (m_blocks.empty() || m_blocks.back().used == BlockRows) {
        // Growing the block list first means a failing reallocation throws before any arena memory
        // is taken for the new block.
        m_blocks.reserve(m_blocks.size() + 1);
        Block block;
        void *memory = m_arena.allocate(width * BlockRows * sizeof(Cell), alignof(Cell));
        block.cells = static_cast<Cell *>(memory);
        // Every cell starts as Kind::Null, so a staged or inserted row reads as all NULL until
        // values are stored.
        std::uninitialized_default_construct_n(block.cells, width * BlockRows);
        m_blocks.push_back(std::move(block));
    }
    Block &block = m_blocks.back();
    // Slots are handed out in allocation order: the row allocated 251st gets block 2, slot 50.
    return RowRef{quint32(m_blocks.size() - 1), quint32(block.used++)};
}

ResultRowStore::Cell *ResultRowStore::cellsOf(RowRef ref) const
{
    const std::size_t width = std::size_t(std::max(1, m_columnCount));
    // A row's cells are contiguous: with 3 columns, slot 5 starts at cell 15 of its block.
    return m_blocks[ref.block].cells + width * ref.slot;
}

void ResultRowStore::store(RowRef ref, int column, const QVariant &value)
{
    Block &block = m_blocks[ref.block];
    Cell &cell = cellsOf(ref)[column];
    // The QVariant's place in the boxed list stays, so the offsets held by other cells of the
    // block remain valid.
    if (cell.kind == Kind::Boxed)
        block.boxed[cell.offset] = QVariant(); // released now, not when the block goes
    // The cell is reset first, so an unknown type, which returns at once, leaves a NULL cell.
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
        if (quint64(text.size()) > std::numeric_limits<quint32>::max())
            break; // a text of 4 G characters keeps its QVariant
        cell.kind = Kind::Text;
        // A null QString and an empty one both have length 0; nullText keeps them apart so
        // toVariant() gives back the same kind.
        cell.nullText = text.isNull();
        cell.length = quint32(text.size());
        cell.chars = nullptr;
        if (!text.isEmpty())
            storeText(cell, text);
        return;
    }
    case QMetaType::QDate: {
        const QDate date = *static_cast<const QDate *>(value.constData());
        // Invalid dates, times and timestamps, and timestamps not in UTC, are boxed as they came
        // instead of getting a cell.
        if (!date.isValid())
            break;
        cell.kind = Kind::Date;
        cell.integer = date.toJulianDay();
        return;
    }
    case QMetaType::QDateTime: {
        // The drivers give timestamps in UTC, used as a plain wall clock.
        const QDateTime stamp = *static_cast<const QDateTime *>(value.constData());
        if (!stamp.isValid() || stamp.timeSpec() != Qt::UTC)
            break;
        cell.kind = Kind::DateTime;
        cell.integer = stamp.toMSecsSinceEpoch();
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
    // The offset is the value's index in the block's list, which only grows until reset().
    cell.offset = block.boxed.size();
    block.boxed.push_back(value);
}

void ResultRowStore::storeText(Cell &cell, const QString &text)
{
    const auto *source = reinterpret_cast<const char16_t *>(text.constData());
    const std::size_t length = std::size_t(text.size());
    // Two simple loops the compiler turns into vector code: does every
    // character fit in Latin-1, and then the narrowing copy.
    char16_t all = 0;
    for (std::size_t i = 0; i < length; ++i)
        all |= source[i];
    // Any character above 0xFF sets a bit of 0x100 or higher in the OR. "Straße" (ß is 0xDF) is
    // kept as 6 bytes, while a text holding "€" (0x20AC) is copied as UTF-16.
    if (all < 0x100) {
        auto *target = static_cast<char *>(m_arena.allocate(length, 1));
        for (std::size_t i = 0; i < length; ++i)
            target[i] = char(source[i]);
        cell.latin1 = true;
        cell.chars = target;
        return;
    }
    void *target = m_arena.allocate(length * sizeof(char16_t), alignof(char16_t));
    std::memcpy(target, source, length * sizeof(char16_t));
    cell.chars = target;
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
        // Null is tested before the length, since a null text also has length 0.
        if (cell.nullText)
            return QVariant(QString());
        if (cell.length == 0)
            return QVariant(QStringLiteral("")); // empty, but not null
        if (cell.latin1)
            return QVariant(QString::fromLatin1(static_cast<const char *>(cell.chars), qsizetype(cell.length)));
        return QVariant(QString(static_cast<const QChar *>(cell.chars), qsizetype(cell.length)));
    case Kind::Date:
        return QVariant(QDate::fromJulianDay(cell.integer));
    case Kind::Time:
        return QVariant(QTime::fromMSecsSinceStartOfDay(int(cell.integer)));
    case Kind::DateTime:
        return QVariant(QDateTime::fromMSecsSinceEpoch(cell.integer, Qt::UTC));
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
        if (cell.latin1)
            view.text = QLatin1StringView(static_cast<const char *>(cell.chars), qsizetype(cell.length));
        else
            view.text = QStringView(static_cast<const char16_t *>(cell.chars), qsizetype(cell.length));
        break;
    case Kind::Boxed:
        view.boxed = &block.boxed[cell.offset];
        break;
    default:
        // Null, Int, LongLong, Date, Time and DateTime all carry their value in integer; a Null
        // cell gives 0.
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
    // A changed text gets new memory; the old one stays unused in the arena
    // until the store is emptied (edits are few).
    const RowRef ref = m_rows[std::size_t(index)];
    // Only the first min(values.size(), columnCount) columns are stored; columns past the end of
    // values keep their current value.
    const int count = int(std::min<std::size_t>(values.size(), std::size_t(m_columnCount)));
    for (int column = 0; column < count; ++column)
        store(ref, column, values[std::size_t(column)]);
}

void ResultRowStore::stageRow()
{
    // The row takes a slot in the blocks, but size() does not count it until commitStaged().
    m_staged.push_back(allocateRow());
}

void ResultRowStore::setStagedValue(int column, const QVariant &value)
{
    // Needs a row started by stageRow(), and a column below columnCount().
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
    // Clearing releases the row's boxed values at once; its slot stays taken in its block.
    clearRow(m_staged.back());
    m_staged.pop_back();
}

void ResultRowStore::commitStaged()
{
    // Staged rows keep the order they were staged in and go after every visible row.
    m_rows.insert(m_rows.end(), m_staged.begin(), m_staged.end());
    m_staged.clear();
}

void ResultRowStore::insertRow(qsizetype index, const std::vector<QVariant> &values)
{
    // The new row's cells go at the end of the last block even when it is inserted in the middle;
    // only its reference is placed at index.
    const RowRef ref = allocateRow();
    const int count = int(std::min<std::size_t>(values.size(), std::size_t(m_columnCount)));
    for (int column = 0; column < count; ++column)
        store(ref, column, values[std::size_t(column)]);
    m_rows.insert(m_rows.begin() + index, ref);
}

void ResultRowStore::removeRow(qsizetype index)
{
    // The row is cleared before its reference is erased, so its boxed values are freed, though its
    // slot and texts stay in the arena.
    clearRow(m_rows[std::size_t(index)]);
    m_rows.erase(m_rows.begin() + index);
}

void ResultRowStore::reorder(const std::vector<qsizetype> &order)
{
    RowRefs rows;
    rows.reserve(order.size());
    // Each entry of order is a current row index. The row count becomes order.size(), and rows
    // that order does not name leave m_rows.
    for (const qsizetype index : order)
        rows.push_back(m_rows[std::size_t(index)]);
    m_rows.swap(rows);
}
