/*
 * Keeps the editor's profile rows in a vector and shows them as a flat four-column table: rowCount
 * and columnCount give zero for any valid parent, so no row has children. Each change method wraps
 * its vector edit in the matching begin/end pair or a dataChanged signal, which keeps attached
 * views in step. data answers only the display and edit roles. For display it adds the
 * duplicate-key mark to the name and masks the password in the connection text; the edit role
 * gives both as stored.
 */
#include "profiles/ProfileListModel.h"

#include "common/ConnectionTextFields.h"
#include "db/KindSuffix.h"
#include "profiles/ProfileTypeName.h"

ProfileListModel::ProfileListModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

// tr() runs at each call, so the mark follows whichever translator is installed at that moment.
QString ProfileListModel::duplicateKeyMark()
{
    return tr(" (doppelter Schlüssel)");
}

int ProfileListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : size();
}

int ProfileListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ProfileListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= size() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    const ProfileRow &r = row(index.row());
    switch (index.column()) {
    case ColId:
        return r.id;
    case ColName:
        if (role == Qt::DisplayRole && r.duplicateKey)
            return r.name + duplicateKeyMark();
        return r.name;
    case ColType:
        return r.type;
    // The row's type name is turned into its key suffix, and that suffix chooses the kind whose
    // password field gets masked.
    case ColData:
        // The list shows no password, not even a scrambled one.
        if (role == Qt::DisplayRole)
            return ConnectionTextFields::masked(r.data, KindSuffix::fromSuffixOrInterbase(TypeNameToSuffix(r.type)).passwordField());
        return r.data;
    default:
        return QVariant();
    }
}

QVariant ProfileListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case ColId:
        return QStringLiteral("ID");
    case ColName:
        return QStringLiteral("Name");
    case ColType:
        return QStringLiteral("Type");
    case ColData:
        return QStringLiteral("Data");
    default:
        return QVariant();
    }
}

void ProfileListModel::clear()
{
    // An empty list sends no reset, so views are not rebuilt for nothing.
    if (m_rows.empty())
        return;
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

void ProfileListModel::append(const ProfileRow &row)
{
    // First and last are both size(), so exactly one row is announced at the end: with 3 rows,
    // beginInsertRows(root, 3, 3).
    beginInsertRows(QModelIndex(), size(), size());
    m_rows.push_back(row);
    endInsertRows();
}

void ProfileListModel::replace(int index, const ProfileRow &row)
{
    // at() throws std::out_of_range for an index outside the list, before any signal goes out.
    m_rows.at(std::size_t(index)) = row;
    emit dataChanged(this->index(index, 0), this->index(index, ColumnCount - 1));
}

void ProfileListModel::remove(int index)
{
    beginRemoveRows(QModelIndex(), index, index);
    m_rows.erase(m_rows.begin() + index);
    endRemoveRows();
}
