/*
 * Shows a flat source model as a tree: source rows are nested into groups by their values in the
 * grouping columns, one level per column, and each group can end with a footer row. Each proxy
 * index keeps its parent Node in the internal pointer. m_location maps each source row back to its
 * leaf and position. Any change to the source's rows, columns or grouping values rebuilds the
 * whole tree inside a model reset. buildGroups can also run apart from the model, and its result
 * is installed by the two-argument setGroupColumns.
 */
#include "models/GroupingProxyModel.h"

#include "models/CellValue.h"

#include <QCoreApplication>
#include <QHash>

#include <algorithm>

// A group (or the root). A group either holds nested groups or, at the
// innermost level, the source rows it shows.
struct GroupingProxyModel::Node
{
    Node *parent = nullptr;
    // Read by parent() to create the index of this group under its own parent.
    int row = 0;   // position under the parent
    int level = -1; // -1 for the root
    QVariant value;
    QString text;
    // The shown texts of this group and every enclosing group, outermost first; the root's key is
    // empty.
    QStringList key;
    std::vector<std::unique_ptr<Node>> groups;
    // Filled only at the innermost level. Each entry is a source row number, and its position here
    // is the data row's proxy row.
    std::vector<int> rows;

    int childCount(bool footers) const
    {
        // The footer is one row past the group's own children, and the root never gets one. A
        // group of 3 rows shows 4 children with footers on, the footer at row 3.
        const int own = groups.empty() ? int(rows.size()) : int(groups.size());
        return own + ((footers && level >= 0) ? 1 : 0);
    }
    int ownCount() const { return groups.empty() ? int(rows.size()) : int(groups.size()); }
};

// Built groups: the tree and where each source row sits in it.
struct GroupingProxyModel::Groups
{
    // Kept with the tree so that setGroupColumns can refuse a result built for other columns or
    // another row count.
    QList<int> columns;
    int rowCount = 0;
    std::unique_ptr<Node> root;
    // Indexed by build row number; entries start null and are filled at the leaves.
    std::vector<std::pair<Node *, int>> location;
};

// Where the cells come from while the groups are built.
struct GroupingProxyModel::Reader
{
    const QAbstractItemModel &model;
    // Maps a build row number to a row of `model`. The tree stores build numbers, so these must
    // equal the source's row numbers when the tree is installed.
    const std::vector<int> *rowMap;
    const QList<int> &columns;
    const QStringList &captions;
    const std::function<bool()> &stopped;

    QModelIndex cell(int row, int column) const
    {
        return model.index(rowMap ? (*rowMap)[std::size_t(row)] : row, column);
    }
};

namespace {
// Thrown to unwind the recursive build when `stopped` asks for it; caught only in buildGroups.
struct Stopped {};
} // namespace

GroupingProxyModel::GroupingProxyModel(QObject *parent)
    : QAbstractItemModel(parent)
    , m_root(std::make_unique<Node>())
{
}

GroupingProxyModel::~GroupingProxyModel() = default;

void GroupingProxyModel::setSourceModel(QAbstractItemModel *source)
{
    beginResetModel();
    // The old source's connections go first, so a replaced source no longer triggers resets.
    for (const QMetaObject::Connection &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    m_source = source;
    connectSource();
    rebuild();
    endResetModel();
}

void GroupingProxyModel::connectSource()
{
    if (!m_source)
        return;
    // A rebuild replaces every Node, so every index handed out becomes stale; a reset tells views
    // that.
    const auto reset = [this] {
        beginResetModel();
        rebuild();
        endResetModel();
    };
    // Any change of the rows' set or order rebuilds the groups; views keep
    // their expanded groups by the group keys (GroupKeyRole).
    m_connections << connect(m_source, &QAbstractItemModel::modelReset, this, reset)
                  << connect(m_source, &QAbstractItemModel::layoutChanged, this, reset)
                  << connect(m_source, &QAbstractItemModel::rowsInserted, this, reset)
                  << connect(m_source, &QAbstractItemModel::rowsRemoved, this, reset)
                  << connect(m_source, &QAbstractItemModel::rowsMoved, this, reset)
                  << connect(m_source, &QAbstractItemModel::columnsInserted, this, reset)
                  << connect(m_source, &QAbstractItemModel::columnsRemoved, this, reset)
                  << connect(m_source, &QAbstractItemModel::columnsMoved, this, reset)
                  << connect(m_source, &QAbstractItemModel::dataChanged, this, &GroupingProxyModel::sourceDataChanged)
                  << connect(m_source, &QAbstractItemModel::headerDataChanged, this,
                             &QAbstractItemModel::headerDataChanged);
}

void GroupingProxyModel::setGroupColumns(const QList<int> &columns)
{
    if (columns == m_groupColumns)
        return;
    beginResetModel();
    m_groupColumns = columns;
    rebuild();
    endResetModel();
}

void GroupingProxyModel::setGroupFootersVisible(bool visible)
{
    if (visible == m_footers)
        return;
    // Footers need no rebuild: childCount adds them from m_footers when asked.
    beginResetModel();
    m_footers = visible;
    endResetModel();
}

void GroupingProxyModel::setFooterProvider(FooterProvider provider) { m_footerProvider = std::move(provider); }

void GroupingProxyModel::rebuild()
{
    m_root = std::make_unique<Node>();
    m_location.clear();
    // Without a source the root stays empty, so every rowCount is 0 and mapFromSource finds
    // nothing.
    if (!m_source)
        return;
    const int columns = m_source->columnCount();
    // Grouping columns that the source does not have are ignored.
    QList<int> valid;
    QStringList captions;
    for (int c : std::as_const(m_groupColumns)) {
        // Out-of-range and repeated columns are dropped, and the cleaned list replaces
        // m_groupColumns, so a later setGroupColumns compares against it. With no valid column
        // every row sits directly under the root and no footer is shown.
        if (c >= 0 && c < columns && !valid.contains(c)) {
            valid << c;
            captions << m_source->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        }
    }
    m_groupColumns = valid;
    // No stop callback is passed, so the build cannot be cut short and the result is never null.
    std::shared_ptr<Groups> groups = buildGroups(*m_source, nullptr, m_source->rowCount(), valid, captions);
    m_root = std::move(groups->root);
    m_location = std::move(groups->location);
}

std::shared_ptr<GroupingProxyModel::Groups> GroupingProxyModel::buildGroups(
    const QAbstractItemModel &readModel, const std::vector<int> *rowMap, int rowCount, const QList<int> &columns,
    const QStringList &captions, const std::function<bool()> &stopped)
{
    auto groups = std::make_shared<Groups>();
    groups->columns = columns;
    groups->rowCount = rowCount;
    groups->root = std::make_unique<Node>();
    // Build row numbers are 0..rowCount-1; a negative count gives none.
    std::vector<int> rows(std::size_t(std::max(rowCount, 0)));
    for (int i = 0; i < rowCount; ++i)
        rows[std::size_t(i)] = i;
    groups->location.assign(rows.size(), {nullptr, 0});
    const Reader reader{readModel, rowMap, columns, captions, stopped};
    try {
        buildLevel(reader, groups->root.get(), rows, 0, groups->location);
    } catch (const Stopped &) {
        // A stopped build yields a null pointer instead of a partial tree.
        return {};
    }
    return groups;
}

bool GroupingProxyModel::setGroupColumns(const QList<int> &columns, const std::shared_ptr<Groups> &groups)
{
    // Only the columns and the row count are compared with the current state.
    if (!groups || !m_source || groups->columns != columns || groups->rowCount != m_source->rowCount())
        return false;
    beginResetModel();
    m_groupColumns = columns;
    // The tree is moved out, leaving groups->root empty.
    m_root = std::move(groups->root);
    m_location = std::move(groups->location);
    endResetModel();
    return true;
}

void GroupingProxyModel::buildLevel(const Reader &reader, Node *node, const std::vector<int> &rows, int level,
                                    std::vector<std::pair<Node *, int>> &location)
{
    // Past the last grouping column, the node keeps the remaining rows in the order given.
    if (level >= reader.columns.size()) {
        node->rows = rows;
        for (int i = 0; i < int(rows.size()); ++i)
            location[std::size_t(rows[std::size_t(i)])] = {node, i};
        return;
    }
    const int column = reader.columns.at(level);
    const QString caption = reader.captions.value(level);
    // Rows gather by their value in one pass; only the distinct values are
    // then put in order. Rows keep the source's order inside a group.
    QHash<QString, int> groupOf;
    int emptyGroup = -1;
    std::vector<std::vector<int>> members;
    std::vector<CellSortKey> keys;
    std::vector<QString> shown;
    int seen = 0;
    for (int row : rows) {
        // Every 4096th row asks `stopped`, which keeps the callback's cost low on large models.
        if ((++seen & 0xFFF) == 0 && reader.stopped && reader.stopped())
            throw Stopped();
        const QModelIndex index = reader.cell(row, column);
        const QVariant value = index.data(Qt::EditRole);
        int group = -1;
        // All empty cells share one group, whatever their variant type.
        if (IsEmptyCell(value)) {
            if (emptyGroup < 0)
                emptyGroup = int(members.size());
            group = emptyGroup;
        } else {
            // Groups are keyed by toString(), so values with equal text share a group.
            const QString text = value.toString();
            const auto it = groupOf.constFind(text);
            group = it != groupOf.constEnd() ? *it : -1;
            if (group < 0) {
                group = int(members.size());
                groupOf.insert(text, group);
            }
        }
        // The group just created takes its sort key and display text from its first row.
        if (group == int(members.size())) {
            members.emplace_back();
            keys.push_back(CellSortKey::of(value));
            shown.push_back(index.data(Qt::DisplayRole).toString());
        }
        members[group].push_back(row);
    }
    std::vector<int> order(members.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    // Only the distinct values are sorted, with CellSortKey::compare deciding the order of the
    // groups.
    std::sort(order.begin(), order.end(), [&keys](int a, int b) { return keys[a].compare(keys[b]) < 0; });
    for (int g : order) {
        auto group = std::make_unique<Node>();
        group->parent = node;
        group->row = int(node->groups.size());
        group->level = level;
        group->value = keys[g].text;
        // For example "City : Berlin", built from the column caption and the first row's display
        // text.
        group->text = caption + QStringLiteral(" : ") + shown[g];
        group->key = node->key;
        group->key << shown[g];
        buildLevel(reader, group.get(), members[g], level + 1, location);
        node->groups.push_back(std::move(group));
    }
}

GroupingProxyModel::Node *GroupingProxyModel::nodeFor(const QModelIndex &index) const
{
    // The node of a group row; the root for the invalid index.
    if (!index.isValid())
        return m_root.get();
    Node *parent = static_cast<Node *>(index.internalPointer());
    // A data or footer row is never a group, so it gives null and rowCount reports no children for
    // it.
    if (!parent || parent->groups.empty() || index.row() >= int(parent->groups.size()))
        return nullptr;
    return parent->groups[index.row()].get();
}

const GroupingProxyModel::Node *GroupingProxyModel::parentNodeOf(const QModelIndex &index) const
{
    return static_cast<const Node *>(index.internalPointer());
}

GroupingProxyModel::RowKind GroupingProxyModel::rowKind(const QModelIndex &index) const
{
    const Node *parent = index.isValid() ? parentNodeOf(index) : nullptr;
    if (!parent)
        return RowKind::Data;
    // Rows past the parent's own children are the footer.
    if (index.row() >= parent->ownCount())
        return RowKind::GroupFooter;
    return parent->groups.empty() ? RowKind::Data : RowKind::Group;
}

QModelIndex GroupingProxyModel::index(int row, int column, const QModelIndex &parent) const
{
    // columnCount does not depend on the parent, so group and footer rows have every column.
    if (row < 0 || column < 0 || column >= columnCount(parent))
        return {};
    Node *node = nodeFor(parent);
    if (!node || row >= node->childCount(m_footers))
        return {};
    return createIndex(row, column, node);
}

QModelIndex GroupingProxyModel::parent(const QModelIndex &child) const
{
    if (!child.isValid())
        return {};
    const Node *parent = parentNodeOf(child);
    // Top-level rows carry the root as their internal pointer and so have the invalid index as
    // parent.
    if (!parent || parent == m_root.get() || !parent->parent)
        return {};
    return createIndex(parent->row, 0, parent->parent);
}

int GroupingProxyModel::rowCount(const QModelIndex &parent) const
{
    // Only column 0 has children, as tree views expect.
    if (parent.isValid() && parent.column() != 0)
        return 0;
    const Node *node = nodeFor(parent);
    return node ? node->childCount(m_footers) : 0;
}

int GroupingProxyModel::columnCount(const QModelIndex &) const { return m_source ? m_source->columnCount() : 0; }

bool GroupingProxyModel::hasChildren(const QModelIndex &parent) const { return rowCount(parent) > 0; }

QModelIndex GroupingProxyModel::mapToSource(const QModelIndex &proxyIndex) const
{
    // Group and footer rows have no source cell.
    if (!proxyIndex.isValid() || !m_source || rowKind(proxyIndex) != RowKind::Data)
        return {};
    const Node *parent = parentNodeOf(proxyIndex);
    return m_source->index(parent->rows[proxyIndex.row()], proxyIndex.column());
}

QModelIndex GroupingProxyModel::mapFromSource(const QModelIndex &sourceIndex) const
{
    // A row outside the last build has no place in the tree.
    if (!sourceIndex.isValid() || sourceIndex.row() >= int(m_location.size()))
        return {};
    const auto &[node, position] = m_location[sourceIndex.row()];
    if (!node)
        return {};
    return createIndex(position, sourceIndex.column(), node);
}

void GroupingProxyModel::collectRows(const Node *node, QList<int> *rows) const
{
    if (node->groups.empty()) {
        for (int r : node->rows)
            rows->append(r);
        return;
    }
    for (const auto &group : node->groups)
        collectRows(group.get(), rows);
}

QList<int> GroupingProxyModel::sourceRowsOf(const QModelIndex &groupIndex) const
{
    QList<int> rows;
    // An invalid index gives every source row; a data or footer row gives none.
    if (const Node *node = nodeFor(groupIndex.isValid() ? groupIndex.siblingAtColumn(0) : groupIndex))
        collectRows(node, &rows);
    return rows;
}

QString GroupingProxyModel::groupText(const QModelIndex &groupIndex) const
{
    const Node *node = groupIndex.isValid() && rowKind(groupIndex) == RowKind::Group ? nodeFor(groupIndex) : nullptr;
    return node ? node->text : QString();
}

QVariant GroupingProxyModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !m_source)
        return {};
    const RowKind kind = rowKind(index);
    if (role == RowKindRole)
        return int(kind);
    switch (kind) {
    case RowKind::Data:
        // Data rows forward every role, edit and decoration roles included.
        return mapToSource(index).data(role);
    case RowKind::Group: {
        const Node *node = nodeFor(index);
        if (role == GroupLevelRole)
            return node->level;
        if (role == GroupKeyRole)
            return node->key;
        // Every column carries the text, so a spanned group row shows it
        // whichever column the view puts first.
        if (role == Qt::DisplayRole)
            return node->text;
        return {};
    }
    case RowKind::GroupFooter: {
        const Node *group = parentNodeOf(index);
        if (role == GroupLevelRole)
            return group->level;
        if (role == GroupKeyRole)
            return group->key;
        // The provider gets the column and every source row under the group, collected again on
        // each call, so its cost grows with the group's size.
        if (role == Qt::DisplayRole && m_footerProvider) {
            QList<int> rows;
            collectRows(group, &rows);
            return m_footerProvider(index.column(), rows);
        }
        return {};
    }
    }
    return {};
}

bool GroupingProxyModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    const QModelIndex source = mapToSource(index);
    return source.isValid() && m_source->setData(source, value, role);
}

QVariant GroupingProxyModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Row headers come from the base class, since proxy rows do not match source rows.
    if (!m_source || orientation == Qt::Vertical)
        return QAbstractItemModel::headerData(section, orientation, role);
    return m_source->headerData(section, orientation, role);
}

Qt::ItemFlags GroupingProxyModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    switch (rowKind(index)) {
    case RowKind::Data: {
        const QModelIndex source = mapToSource(index);
        return source.isValid() ? m_source->flags(source) | Qt::ItemNeverHasChildren : Qt::NoItemFlags;
    }
    case RowKind::Group:
        // Group rows can be selected but not edited; footers cannot be selected.
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    case RowKind::GroupFooter:
        return Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
    }
    return Qt::NoItemFlags;
}

bool GroupingProxyModel::submit() { return m_source ? m_source->submit() : false; }

void GroupingProxyModel::revert()
{
    if (m_source)
        m_source->revert();
}

void GroupingProxyModel::sourceDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                                           const QList<int> &roles)
{
    for (int c : std::as_const(m_groupColumns)) {
        // A changed grouping value can move rows to other groups, so only a full rebuild keeps the
        // tree right.
        if (c >= topLeft.column() && c <= bottomRight.column()) {
            beginResetModel();
            rebuild();
            endResetModel();
            return;
        }
    }
    // Handled row by row, because neighbouring source rows may sit in different groups or places.
    for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
        const QModelIndex first = mapFromSource(m_source->index(row, topLeft.column()));
        const QModelIndex last = mapFromSource(m_source->index(row, bottomRight.column()));
        if (first.isValid() && last.isValid())
            emit dataChanged(first, last, roles);
        if (!m_footers || row >= int(m_location.size()))
            continue;
        // The group footers above the row summarise it too.
        for (const Node *group = m_location[row].first; group && group->level >= 0; group = group->parent) {
            // The group's footer sits right after its own children. The walk ends at the root,
            // whose level is -1. No roles are given, so views refresh every role of the footer.
            const int footerRow = group->ownCount();
            emit dataChanged(createIndex(footerRow, topLeft.column(), const_cast<Node *>(group)),
                             createIndex(footerRow, bottomRight.column(), const_cast<Node *>(group)));
        }
    }
}
