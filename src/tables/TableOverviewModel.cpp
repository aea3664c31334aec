/*
 * The model behind the overview's list, with one row per table holding its table, an optional mark
 * and an optional record count, shown as mark, name and count columns. setTables rebuilds every
 * row at once inside a model reset. After that, marks and counts change one cell at a time through
 * setChecked and setRecordCount, which report only real changes.
 */
#include "tables/TableOverviewModel.h"

TableOverviewModel::TableOverviewModel(QObject *parent) : QAbstractTableModel(parent) {}

int TableOverviewModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: only the invalid root has rows, so a valid parent always gets zero.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TableOverviewModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TableOverviewModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const TableOverviewRow &row = m_rows.at(index.row());
    // This role is answered for every column, before the display and edit filter, so any cell
    // yields the catalogue spelling.
    if (role == CatalogueNameRole)
        return row.table.catalogueName;
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    switch (index.column()) {
    case ColChecked:
        // An empty mark shows as an empty cell, not as 0.
        return row.checked ? QVariant(*row.checked) : QVariant();
    case ColTableName:
        // Only the shown text is cut to MaxNameLength; the row keeps the full name.
        return row.table.name.left(MaxNameLength);
    case ColRecordCount:
        return row.recordCount ? QVariant(qlonglong(*row.recordCount)) : QVariant();
    default:
        return {};
    }
}

QVariant TableOverviewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case ColTableName:
        return tr("Tabellenname");
    case ColRecordCount:
        return tr("Anzahl Records");
    default:
        return QString();
    }
}

Qt::ItemFlags TableOverviewModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == ColChecked)
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool TableOverviewModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.column() != ColChecked || index.row() >= m_rows.size())
        return false;
    // A null, invalid or empty-string value clears the mark, so a cell whose text is deleted
    // stores no mark.
    if (!value.isValid() || value.isNull() || value.toString().isEmpty()) {
        setChecked(index.row(), std::nullopt);
        return true;
    }
    bool ok = false;
    // Any other value must read as an int: "1" stores 1, while "x" returns false and leaves the
    // mark as it was.
    const int checked = value.toInt(&ok);
    if (!ok)
        return false;
    setChecked(index.row(), checked);
    return true;
}

void TableOverviewModel::setTables(const QList<ListedTable> &tables)
{
    beginResetModel();
    m_rows.clear();
    m_rows.reserve(tables.size());
    for (const ListedTable &table : tables)
        m_rows.append({0, table, std::nullopt});
    endResetModel();
}

void TableOverviewModel::clear()
{
    setTables({});
}

void TableOverviewModel::setChecked(int row, std::optional<int> checked)
{
    // Rows out of range and unchanged values are ignored, so no dataChanged is sent for them.
    if (row < 0 || row >= m_rows.size() || m_rows[row].checked == checked)
        return;
    m_rows[row].checked = checked;
    rowChanged(row, ColChecked);
}

void TableOverviewModel::setRecordCount(int row, std::optional<qint64> count)
{
    if (row < 0 || row >= m_rows.size() || m_rows[row].recordCount == count)
        return;
    m_rows[row].recordCount = count;
    rowChanged(row, ColRecordCount);
}

void TableOverviewModel::rowChanged(int row, int column)
{
    const QModelIndex cell = index(row, column);
    // Only the one changed cell is reported, for both roles that data answers.
    emit dataChanged(cell, cell, {Qt::DisplayRole, Qt::EditRole});
}
