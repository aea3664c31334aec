/*
 * Gives the grid tests a small table model whose rows all sit in m_all but are only shown up to
 * m_loaded. With a packet size, the model starts with one packet and fetchMore adds one packet per
 * call. Edits, inserts and removals work inside the loaded rows and are blocked by the public
 * switches editable and allowInsert. Public counters record how often the grid called setData,
 * fetchMore, insertRows, removeRows, submit and revert.
 */
#pragma once

// A small table model for the grid's tests: fetches its rows lazily in
// packets (as the console's result model does), can be edited, and records
// what the grid asked of it (submit, revert, insert, remove, fetches).

#include <QAbstractTableModel>
#include <QStringList>
#include <QVariant>

#include <vector>

class GridTestModel : public QAbstractTableModel
{
public:
    GridTestModel(QStringList headers, std::vector<QVariantList> rows, int packet = 0, QObject *parent = nullptr)
        : QAbstractTableModel(parent)
        , m_headers(std::move(headers))
        , m_all(std::move(rows))
        , m_packet(packet)
    {
        // A packet of 0 loads every row at once. For example, 5 rows with a packet of 2 start with
        // 2 loaded.
        m_loaded = m_packet > 0 ? std::min<int>(m_packet, int(m_all.size())) : int(m_all.size());
    }

    // A flat table: any valid parent has no rows or columns.
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : m_loaded; }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_headers.size()); }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
            return {};
        // QVariantList::value gives an invalid QVariant for a column past the row's end, so short
        // rows show empty cells.
        return m_all[index.row()].value(index.column());
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
            return m_headers.value(section);
        // Vertical headers and other roles fall back to the base class.
        return QAbstractTableModel::headerData(section, orientation, role);
    }

    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        Qt::ItemFlags f = QAbstractTableModel::flags(index);
        if (editable && index.isValid())
            f |= Qt::ItemIsEditable;
        return f;
    }

    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        if (!editable || !index.isValid() || role != Qt::EditRole)
            return false;
        // The loaded rows are always the front of m_all, so the view row indexes m_all directly.
        m_all[index.row()][index.column()] = value;
        ++setDataCalls;
        emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
        return true;
    }

    bool canFetchMore(const QModelIndex &parent) const override
    {
        return !parent.isValid() && m_loaded < int(m_all.size());
    }

    void fetchMore(const QModelIndex &parent) override
    {
        if (!canFetchMore(parent))
            return;
        // From 2 loaded rows out of 5 with a packet of 2, calls go to 4 and then 5, capped at the
        // total. max(m_packet, 1) keeps a packet of 0 from adding nothing.
        const int next = std::min<int>(m_loaded + std::max(m_packet, 1), int(m_all.size()));
        beginInsertRows({}, m_loaded, next - 1);
        m_loaded = next;
        endInsertRows();
        ++fetches;
    }

    bool insertRows(int row, int count, const QModelIndex &parent = {}) override
    {
        // row may equal m_loaded, which appends right after the last loaded row. Unloaded rows
        // move down behind the new ones.
        if (!editable || !allowInsert || parent.isValid() || row < 0 || row > m_loaded)
            return false;
        beginInsertRows({}, row, row + count - 1);
        // Each new row has one invalid value per header.
        for (int i = 0; i < count; ++i)
            m_all.insert(m_all.begin() + row, QVariantList(m_headers.size()));
        m_loaded += count;
        endInsertRows();
        ++inserts;
        return true;
    }

    bool removeRows(int row, int count, const QModelIndex &parent = {}) override
    {
        // Only loaded rows can be removed; a range reaching past m_loaded is refused whole.
        if (!editable || parent.isValid() || row < 0 || row + count > m_loaded)
            return false;
        beginRemoveRows({}, row, row + count - 1);
        m_all.erase(m_all.begin() + row, m_all.begin() + row + count);
        m_loaded -= count;
        endRemoveRows();
        removedRows += count;
        return true;
    }

    // Always succeeds and only counts; it writes nothing anywhere.
    bool submit() override
    {
        ++submits;
        return true;
    }

    // Only counts; edits already in m_all stay.
    void revert() override { ++reverts; }

    // The whole list read again, as a reloaded list announces it.
    void reload()
    {
        // Announces a reset without changing data or m_loaded, so the view re-reads the same rows.
        beginResetModel();
        endResetModel();
    }

    // Includes rows not yet fetched, unlike rowCount.
    int totalRows() const { return int(m_all.size()); }
    QVariant value(int row, int column) const { return m_all[row].value(column); }

    bool editable = true;
    bool allowInsert = true;
    int setDataCalls = 0;
    int fetches = 0;
    int inserts = 0;
    int removedRows = 0;
    int submits = 0;
    int reverts = 0;

private:
    QStringList m_headers;
    std::vector<QVariantList> m_all;
    int m_packet;
    int m_loaded;
};

// The tables of the tests: three columns of tables and their record counts.
inline GridTestModel *makeTableList(QObject *parent, int packet = 0)
{
    // Five rows with a checked flag of 0 or 1, a name and a record count. Auftrag's count is
    // invalid, to test an empty cell.
    return new GridTestModel({"CHECKED", "TABLENAME", "RECORDCOUNT"},
                             {{0, "Artikel", 118}, {1, "Kunden", 1234}, {0, "Auftrag", QVariant()},
                              {1, "Lager", 7}, {0, "Zahlung", 0}},
                             packet, parent);
}
