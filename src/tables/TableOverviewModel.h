#pragma once

#include "tables/ListedTable.h"

#include <QAbstractTableModel>
#include <QList>

#include <optional>

// One row of the table overview: the mark (empty, 0 or 1), the table and its
// last counted number of records (empty: not counted, or counting failed).
struct TableOverviewRow
{
    std::optional<int> checked;
    ListedTable table;
    std::optional<qint64> recordCount;

    bool isMarked() const { return checked && *checked == 1; }
};

// The overview's list in the order the loader appended its tables, with the
// columns Checked, TableName and RecordCount. The mark is the only column
// the user edits; every action walks these rows, whatever a grid over them
// hides or sorts.
class TableOverviewModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { ColChecked = 0, ColTableName = 1, ColRecordCount = 2, ColumnCount = 3 };
    // A shown name holds at most this many characters.
    static constexpr int MaxNameLength = 50;
    // The role that gives a row's catalogue spelling.
    static constexpr int CatalogueNameRole = Qt::UserRole + 1;

    explicit TableOverviewModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // Only the mark can be set: 1 marks, 0 unmarks, an empty value clears it.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    // Empties the list and appends one row per table: mark 0, not counted.
    void setTables(const QList<ListedTable> &tables);
    void clear();

    const QList<TableOverviewRow> &rows() const { return m_rows; }
    const TableOverviewRow &row(int row) const { return m_rows.at(row); }
    void setChecked(int row, std::optional<int> checked);
    void setRecordCount(int row, std::optional<qint64> count);

private:
    void rowChanged(int row, int column);

    QList<TableOverviewRow> m_rows;
};
