#pragma once

#include "models/CellValue.h"
#include "models/ColumnFilter.h"

#include <QHash>
#include <QSet>
#include <QSortFilterProxyModel>

#include <functional>
#include <optional>
#include <vector>

// The grid's flat layer over any source model: filters rows by one filter
// per column, sorts by a column in the order a user expects (numbers by value,
// empty cells first), and carries the grid's column captions and read-only
// columns, so every view above it sees them. Fetching more rows is passed on
// to the source untouched, so a lazily fetching source stays lazy until a
// filter or a sort needs its rows (the grid fetches them first).
class ColumnFilterProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit ColumnFilterProxyModel(QObject *parent = nullptr);

    // Every column's filter at once, with the source rows that pass them
    // computed beforehand by acceptedRows() (an empty list: compute as needed).
    // The rows are re-laid out with one change of the layout, not one
    // signal per run of hidden rows, which takes minutes on a million rows.
    void setFilters(const QHash<int, ColumnFilter> &filters, std::vector<char> accepted = {});
    const QHash<int, ColumnFilter> &filters() const { return m_filters; }
    // For each source row whether it passes `filters`; reads nothing but the
    // source model, so it may run on another thread while the source stays
    // unchanged. Empty when there is no filter or `stopped` said so.
    std::vector<char> acceptedRows(const QHash<int, ColumnFilter> &filters,
                                   const std::function<bool()> &stopped = {}) const;

    void setColumnFilter(int column, const ColumnFilter &filter);
    void clearColumnFilter(int column);
    void clearAllFilters();
    ColumnFilter columnFilter(int column) const;
    bool isColumnFiltered(int column) const;
    bool hasFilters() const { return !m_filters.isEmpty(); }

    // The distinct display texts of a column over the source rows that pass
    // the other columns' filters, sorted, at most `limit` of them. Empty cells
    // are not listed; `hasBlanks` tells whether there were any.
    // Reads only the source, as acceptedRows(); `stopped` ends it early.
    QStringList distinctValues(int column, int limit, bool *hasBlanks = nullptr,
                               const std::function<bool()> &stopped = {}) const;

    // A caption shown in place of the source's header text (an empty text
    // shows an empty header); nullopt gives the source's text back.
    void setHeaderCaption(int column, const std::optional<QString> &caption);
    void setColumnReadOnly(int column, bool readOnly);
    bool isColumnReadOnly(int column) const { return m_readOnly.contains(column); }

    void setSourceModel(QAbstractItemModel *source) override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
    bool rowPassesFilters(int sourceRow, const QModelIndex &sourceParent, int skipColumn) const;
    static bool rowPasses(const QAbstractItemModel &source, const QHash<int, ColumnFilter> &filters, int sourceRow,
                          const QModelIndex &sourceParent, int skipColumn);
    const CellSortKey &sortKey(int sourceRow, int column) const;
    void dropSortKeys() { m_keysColumn = -1; }

    QHash<int, ColumnFilter> m_filters;
    // Whether each source row passes m_filters, when known; kept in step
    // with inserted, removed and changed rows, dropped on a new order.
    std::vector<char> m_accepted;
    QHash<int, QString> m_captions;
    QSet<int> m_readOnly;
    // The sort column's values by source row, read once per sort instead of
    // at every comparison; kept up to date as the source changes.
    mutable std::vector<CellSortKey> m_keys;
    mutable int m_keysColumn = -1;
    QList<QMetaObject::Connection> m_sourceConnections;
};
