#pragma once

#include "console/ChunkArena.h"

#include <QAnyStringView>
#include <QVariant>
#include <vector>

// The rows of a result set in memory, kept compact: the values of a block of
// 100 rows lie in one array of 16-byte cells (integers, doubles, dates and
// times, timestamps in place; texts the cell points to, as Latin-1 when every character
// fits in it, which most German texts do, else as UTF-16); only values of other
// types (blobs, ...) are kept as QVariant beside the block. Cells
// and texts come from a ChunkArena, so loading many rows costs few page
// faults and no allocation per value. A QVariant is made only when a value is
// asked for. Rows are addressed through an index, so that inserting or removing a
// row in the middle, or sorting, moves 8-byte references only.
//
// Rows are read in two steps: stageRow() starts the next row (all NULL),
// setStagedValue() fills it, commitStaged() makes the staged rows visible at
// the end, so that a model can announce them all at once after reading.
class ResultRowStore
{
public:
    static constexpr int BlockRows = 100;

    // How a cell holds its value.
    enum class Kind : quint8 { Null, Int, LongLong, Double, Text, Date, Time, DateTime, Boxed };

    // A cell seen without making a QVariant (for sorting).
    struct CellView {
        Kind kind = Kind::Null;
        qint64 integer = 0;       // Int, LongLong; the Julian day of a Date; msecs of a Time;
                                  // msecs since 1970 of a DateTime (UTC, used as a wall clock)
        double real = 0;          // Double
        QAnyStringView text;      // Text: Latin-1 or UTF-16
        const QVariant *boxed = nullptr; // Boxed
    };

    // Empties the store for rows of `columnCount` values.
    void reset(int columnCount);
    int columnCount() const { return m_columnCount; }
    qsizetype size() const { return qsizetype(m_rows.size()); }

    QVariant value(qsizetype row, int column) const;
    CellView view(qsizetype row, int column) const;
    std::vector<QVariant> rowValues(qsizetype index) const;
    void setRowValues(qsizetype index, const std::vector<QVariant> &values);

    // Starts the next row read, all values NULL.
    void stageRow();
    // Sets a value of the row started last.
    void setStagedValue(int column, const QVariant &value);
    qsizetype stagedCount() const { return qsizetype(m_staged.size()); }
    // Gives back the last staged row (it could not be read completely).
    void dropLastStaged();
    void commitStaged();

    // Inserts a row with `values` before `index` (at the end when index == size()).
    void insertRow(qsizetype index, const std::vector<QVariant> &values);
    // Removes a row; the values it held outside its block are released at once.
    void removeRow(qsizetype index);
    // Puts the rows in a new order: row i becomes the former row order[i].
    void reorder(const std::vector<qsizetype> &order);

private:
    struct Cell {
        Kind kind = Kind::Null;
        bool nullText = false; // a text that is a null QString (not just empty)
        bool latin1 = false;   // a text kept as Latin-1 bytes, not UTF-16
        quint32 length = 0;    // of a Text, in characters
        union {
            qint64 integer = 0;
            double real;
            const void *chars;     // of a Text (null when it is empty)
            quint64 offset;        // of a Boxed value in the block's list
        };
    };
    static_assert(sizeof(Cell) == 16, "a cell is meant to take 16 bytes");

    struct Block {
        Cell *cells = nullptr; // in the arena
        std::vector<QVariant> boxed;
        int used = 0;
    };

    struct RowRef {
        quint32 block;
        quint32 slot;
    };
    // A million rows' references are 8 MB: they live in huge pages.
    using RowRefs = std::vector<RowRef, LargeMemoryAllocator<RowRef>>;

    RowRef allocateRow();
    Cell *cellsOf(RowRef ref) const;
    void store(RowRef ref, int column, const QVariant &value);
    // Copies a text that is not empty into the arena.
    void storeText(Cell &cell, const QString &text);
    void clearRow(RowRef ref);
    QVariant toVariant(const Block &block, const Cell &cell) const;

    int m_columnCount = 0;
    ChunkArena m_arena; // the blocks' cells and the texts; declared before them, released after
    std::vector<Block, LargeMemoryAllocator<Block>> m_blocks;
    RowRefs m_rows;
    RowRefs m_staged;
};
