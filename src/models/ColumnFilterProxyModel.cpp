/*
 * Puts per-column filtering and user-style sorting between a flat source model and the grid.
 * Filters are kept per column in m_filters, and a row must pass all of them. Whether each source
 * row passes can be cached in m_accepted, which filterAcceptsRow reads before evaluating the
 * filters itself. The source signal handlers patch this cache on inserts, removes, edits and
 * announced reorders, or drop it when they cannot. Sorting reads one column's per-row keys from
 * m_keys, which sortKey builds lazily and the handlers likewise patch or drop. Captions and
 * read-only columns are applied in headerData and flags.
 */
#include "models/ColumnFilterProxyModel.h"

#include "models/CellValue.h"
#include "models/RowReordering.h"

#include <algorithm>

ColumnFilterProxyModel::ColumnFilterProxyModel(QObject *parent)
    : QSortFilterProxyModel(parent)
{
    // Sorting and filtering compare the model's values; the displayed texts
    // are only used by the drop-down's value list.
    setSortRole(Qt::EditRole);
    setDynamicSortFilter(true);
}

void ColumnFilterProxyModel::setFilters(const QHash<int, ColumnFilter> &filters, std::vector<char> accepted)
{
    // Inactive filters are left out, so equal sets of filters compare equal below and hasFilters()
    // stays false when only empty filters were given.
    QHash<int, ColumnFilter> active;
    for (auto it = filters.constBegin(); it != filters.constEnd(); ++it)
        if (it->isActive())
            active.insert(it.key(), *it);
    // With unchanged filters nothing is redone, and `accepted` is discarded.
    if (active == m_filters)
        return;
    m_filters = active;
    const QAbstractItemModel *source = sourceModel();
    // The precomputed rows are taken only when they cover exactly the current source rows. A list
    // of 1000 entries for 1002 rows is ignored, and each row is then tested when the proxy asks.
    const bool fits = source && !m_filters.isEmpty() && qsizetype(accepted.size()) == source->rowCount();
    m_accepted = fits ? std::move(accepted) : std::vector<char>();
    // One new layout: the proxy builds its mapping again from filterAcceptsRow,
    // and the current row and selection stay where they are still shown.
    invalidate();
}

std::vector<char> ColumnFilterProxyModel::acceptedRows(const QHash<int, ColumnFilter> &filters,
                                                       const std::function<bool()> &stopped) const
{
    const QAbstractItemModel *source = sourceModel();
    if (!source || filters.isEmpty())
        return {};
    const int rows = source->rowCount();
    std::vector<char> accepted(std::size_t(rows), 0);
    for (int row = 0; row < rows; ++row) {
        // `stopped` is polled every 4096 rows, starting at row 0. A stop yields an empty list,
        // which setFilters treats as nothing computed.
        if ((row & 0xFFF) == 0 && stopped && stopped())
            return {};
        // No column is skipped, since -1 never equals a column key.
        accepted[std::size_t(row)] = rowPasses(*source, filters, row, {}, -1);
    }
    return accepted;
}

void ColumnFilterProxyModel::setColumnFilter(int column, const ColumnFilter &filter)
{
    // Goes through setFilters without precomputed rows, so the pass cache is emptied and rows are
    // tested one by one.
    QHash<int, ColumnFilter> filters = m_filters;
    if (filter.isActive())
        filters.insert(column, filter);
    else
        filters.remove(column);
    setFilters(filters);
}

void ColumnFilterProxyModel::clearColumnFilter(int column)
{
    // An inactive filter makes setColumnFilter remove the column's entry.
    if (m_filters.contains(column))
        setColumnFilter(column, {});
}

void ColumnFilterProxyModel::clearAllFilters()
{
    setFilters({});
}

ColumnFilter ColumnFilterProxyModel::columnFilter(int column) const { return m_filters.value(column); }

bool ColumnFilterProxyModel::isColumnFiltered(int column) const { return m_filters.contains(column); }

QStringList ColumnFilterProxyModel::distinctValues(int column, int limit, bool *hasBlanks,
                                                   const std::function<bool()> &stopped) const
{
    if (hasBlanks)
        *hasBlanks = false;
    const QAbstractItemModel *source = sourceModel();
    // With no source or an out-of-range column, the result is an empty list with hasBlanks false.
    if (!source || column < 0 || column >= source->columnCount())
        return {};
    // Sorted by the values' order (numbers by value), listed by their display text.
    QHash<QString, QVariant> seen;
    const int rows = source->rowCount();
    for (int row = 0; row < rows; ++row) {
        if ((row & 0xFFF) == 0 && stopped && stopped())
            return {};
        // The column's own filter is skipped, so the drop-down still lists values that this filter
        // currently hides and the user can pick them again.
        if (!rowPasses(*source, m_filters, row, {}, column))
            continue;
        const QModelIndex index = source->index(row, column);
        const QString text = index.data(Qt::DisplayRole).toString();
        if (text.isEmpty()) {
            if (hasBlanks)
                *hasBlanks = true;
            continue;
        }
        // For each text, only the value of the first row showing it is kept for sorting.
        if (!seen.contains(text))
            seen.insert(text, index.data(Qt::EditRole));
    }
    QStringList texts = seen.keys();
    // Texts whose values compare equal fall back to plain text order, so the result does not
    // depend on hash order.
    std::sort(texts.begin(), texts.end(), [&seen](const QString &a, const QString &b) {
        const int c = CompareCellValues(seen.value(a), seen.value(b));
        return c != 0 ? c < 0 : a < b;
    });
    // The limit applies after sorting, so the first values in sort order are kept. A negative
    // limit keeps them all.
    if (limit >= 0 && texts.size() > limit)
        texts.resize(limit);
    return texts;
}

void ColumnFilterProxyModel::setHeaderCaption(int column, const std::optional<QString> &caption)
{
    if (caption)
        m_captions.insert(column, *caption);
    else
        m_captions.remove(column);
    // The caption is stored even for a column the model does not have yet, but the signal is sent
    // only for an existing column.
    if (column >= 0 && column < columnCount())
        emit headerDataChanged(Qt::Horizontal, column, column);
}

void ColumnFilterProxyModel::setColumnReadOnly(int column, bool readOnly)
{
    if (readOnly)
        m_readOnly.insert(column);
    else
        m_readOnly.remove(column);
}

QVariant ColumnFilterProxyModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        const auto it = m_captions.constFind(section);
        if (it != m_captions.constEnd())
            return *it;
    }
    return QSortFilterProxyModel::headerData(section, orientation, role);
}

Qt::ItemFlags ColumnFilterProxyModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QSortFilterProxyModel::flags(index);
    // Only the editable flag is removed; every other flag comes from the base class.
    if (index.isValid() && m_readOnly.contains(index.column()))
        f &= ~Qt::ItemIsEditable;
    return f;
}

bool ColumnFilterProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    if (m_filters.isEmpty())
        return true;
    // The cache is used only for top-level rows it covers. Any other row has the filters evaluated
    // directly.
    if (!sourceParent.isValid() && sourceRow >= 0 && std::size_t(sourceRow) < m_accepted.size())
        return m_accepted[std::size_t(sourceRow)] != 0;
    return rowPassesFilters(sourceRow, sourceParent, -1);
}

bool ColumnFilterProxyModel::rowPassesFilters(int sourceRow, const QModelIndex &sourceParent, int skipColumn) const
{
    return rowPasses(*sourceModel(), m_filters, sourceRow, sourceParent, skipColumn);
}

bool ColumnFilterProxyModel::rowPasses(const QAbstractItemModel &source, const QHash<int, ColumnFilter> &filters,
                                       int sourceRow, const QModelIndex &sourceParent, int skipColumn)
{
    for (auto it = filters.constBegin(); it != filters.constEnd(); ++it) {
        // Filters on columns the source lacks are ignored. Every remaining filter must match, so
        // hash order does not change the result.
        if (it.key() == skipColumn || it.key() >= source.columnCount())
            continue;
        const QModelIndex index = source.index(sourceRow, it.key(), sourceParent);
        // Each filter gets both the shown text, which value lists compare, and the edit value,
        // which conditions compare.
        if (!it->matches(index.data(Qt::DisplayRole).toString(), index.data(Qt::EditRole)))
            return false;
    }
    return true;
}

void ColumnFilterProxyModel::setSourceModel(QAbstractItemModel *source)
{
    // The previous source's handlers are removed and both caches are invalidated, because they
    // describe that source's rows.
    for (const QMetaObject::Connection &c : std::as_const(m_sourceConnections))
        disconnect(c);
    m_sourceConnections.clear();
    dropSortKeys();
    m_accepted.clear();
    if (source) {
        // Connected before the base class connects its own handlers, so the
        // keys and the passing rows are current before it re-sorts or
        // re-filters for the same change.
        m_sourceConnections
            << connect(source, &QAbstractItemModel::rowsInserted, this,
                       [this](const QModelIndex &parent, int first, int last) {
                           // The cache grows in step only when it is valid, the rows are top level
                           // and they adjoin or fall inside it. The new rows are tested against
                           // the current filters. In any other case the cache is cleared.
                           if (m_accepted.empty() || parent.isValid() || first > int(m_accepted.size())) {
                               m_accepted.clear();
                               return;
                           }
                           std::vector<char> added;
                           for (int row = first; row <= last; ++row)
                               added.push_back(rowPassesFilters(row, {}, -1));
                           m_accepted.insert(m_accepted.begin() + first, added.begin(), added.end());
                       })
            << connect(source, &QAbstractItemModel::rowsRemoved, this,
                       [this](const QModelIndex &parent, int first, int last) {
                           // A removal reaching past the cache's end means the cache no longer
                           // matches the source, so it is dropped.
                           if (m_accepted.empty() || parent.isValid() || last >= int(m_accepted.size())) {
                               m_accepted.clear();
                               return;
                           }
                           m_accepted.erase(m_accepted.begin() + first, m_accepted.begin() + last + 1);
                       })
            << connect(source, &QAbstractItemModel::dataChanged, this,
                       [this](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
                           if (m_accepted.empty())
                               return;
                           // Every changed row in the range is tested again, whichever columns
                           // changed, since any filtered column may be among them.
                           if (topLeft.parent().isValid() || bottomRight.row() >= int(m_accepted.size())) {
                               m_accepted.clear();
                               return;
                           }
                           for (int row = topLeft.row(); row <= bottomRight.row(); ++row)
                               m_accepted[std::size_t(row)] = rowPassesFilters(row, {}, -1);
                       })
            << connect(source, &QAbstractItemModel::modelReset, this, [this] { m_accepted.clear(); })
            << connect(source, &QAbstractItemModel::layoutChanged, this,
                       [this] {
                           // A source that sorted itself says where each row came from:
                           // the passing rows move along instead of being filtered again.
                           const auto *reordering = dynamic_cast<const RowReordering *>(sourceModel());
                           const std::vector<qsizetype> *order = reordering ? reordering->announcedOrder() : nullptr;
                           // The announced order gives, for each new position, the row's old
                           // position. With order {2, 0, 1} and passing flags {1, 0, 1}, the moved
                           // flags are {1, 1, 0}. A missing order, or one of another length,
                           // clears the cache.
                           if (!order || order->size() != m_accepted.size()) {
                               m_accepted.clear();
                               return;
                           }
                           std::vector<char> moved(m_accepted.size());
                           for (std::size_t row = 0; row < moved.size(); ++row)
                               moved[row] = m_accepted[std::size_t((*order)[row])];
                           m_accepted.swap(moved);
                       })
            << connect(source, &QAbstractItemModel::rowsMoved, this, [this] { m_accepted.clear(); });
        m_sourceConnections
            << connect(source, &QAbstractItemModel::rowsInserted, this,
                       [this](const QModelIndex &parent, int first, int last) {
                           // Keys are patched only while a sort column's keys are held; the
                           // inserted rows have their keys read from the sort role. Otherwise the
                           // keys are marked stale, and sortKey rebuilds them on the next
                           // comparison.
                           if (m_keysColumn < 0 || parent.isValid() || first > int(m_keys.size())) {
                               dropSortKeys();
                               return;
                           }
                           std::vector<CellSortKey> added;
                           added.reserve(last - first + 1);
                           for (int row = first; row <= last; ++row)
                               added.push_back(CellSortKey::of(sourceModel()->index(row, m_keysColumn).data(sortRole())));
                           m_keys.insert(m_keys.begin() + first, added.begin(), added.end());
                       })
            << connect(source, &QAbstractItemModel::rowsRemoved, this,
                       [this](const QModelIndex &parent, int first, int last) {
                           if (m_keysColumn < 0 || parent.isValid() || last >= int(m_keys.size())) {
                               dropSortKeys();
                               return;
                           }
                           m_keys.erase(m_keys.begin() + first, m_keys.begin() + last + 1);
                       })
            << connect(source, &QAbstractItemModel::dataChanged, this,
                       [this](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
                           // Changes outside the sort column leave the keys alone. This includes
                           // the case where no keys are held, since -1 lies left of every column.
                           if (m_keysColumn < topLeft.column() || m_keysColumn > bottomRight.column())
                               return;
                           if (topLeft.parent().isValid() || bottomRight.row() >= int(m_keys.size())) {
                               dropSortKeys();
                               return;
                           }
                           for (int row = topLeft.row(); row <= bottomRight.row(); ++row)
                               m_keys[row] = CellSortKey::of(sourceModel()->index(row, m_keysColumn).data(sortRole()));
                       })
            << connect(source, &QAbstractItemModel::modelReset, this, [this] { dropSortKeys(); })
            << connect(source, &QAbstractItemModel::layoutChanged, this, [this] { dropSortKeys(); })
            << connect(source, &QAbstractItemModel::rowsMoved, this, [this] { dropSortKeys(); })
            << connect(source, &QAbstractItemModel::columnsInserted, this, [this] { dropSortKeys(); })
            << connect(source, &QAbstractItemModel::columnsRemoved, this, [this] { dropSortKeys(); });
    }
    // The base class connects after the handlers above, so for each signal those handlers run
    // first.
    QSortFilterProxyModel::setSourceModel(source);
}

void ColumnFilterProxyModel::sort(int column, Qt::SortOrder order)
{
    // Drops the keys so they are read again for the new column and the current values.
    dropSortKeys();
    QSortFilterProxyModel::sort(column, order);
    // The keys are only needed again when rows change; a flat list does not keep them.
    if (column < 0)
        std::vector<CellSortKey>().swap(m_keys);
}

const CellSortKey &ColumnFilterProxyModel::sortKey(int sourceRow, int column) const
{
    // The keys are rebuilt when the column differs or the row count no longer matches;
    // dropSortKeys forces a rebuild by setting the column to -1. The whole column is read once,
    // instead of twice per comparison.
    if (m_keysColumn != column || int(m_keys.size()) != sourceModel()->rowCount()) {
        const int rows = sourceModel()->rowCount();
        m_keys.clear();
        m_keys.reserve(rows);
        for (int row = 0; row < rows; ++row)
            m_keys.push_back(CellSortKey::of(sourceModel()->index(row, column).data(sortRole())));
        m_keysColumn = column;
    }
    // sourceRow is a top-level row below rowCount(), as lessThan calls this only for such rows.
    return m_keys[sourceRow];
}

bool ColumnFilterProxyModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    // Rows inside a tree, or cells from two different columns, are compared straight from the sort
    // role, because the keys cover only top-level rows of one column.
    if (left.parent().isValid() || left.column() != right.column())
        return CompareCellValues(left.data(sortRole()), right.data(sortRole())) < 0;
    // Equal values keep the source's order: the proxy sorts stably.
    return sortKey(left.row(), left.column()).compare(sortKey(right.row(), right.column())) < 0;
}
