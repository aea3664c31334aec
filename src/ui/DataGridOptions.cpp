// DataGrid: grid mode, the option switches, sorting, grouping, filters and the footer.
#include "ui/DataGrid.h"

#include "models/ColumnFilterProxyModel.h"
#include "ui/GridFilterDialog.h"
#include "ui/GridFilterPopup.h"
#include "ui/GridFooter.h"
#include "ui/GridGroupPanel.h"
#include "ui/GridHeaderView.h"
#include "models/GroupingProxyModel.h"

#include <QHeaderView>
#include <QScopedValueRollback>

bool DataGrid::fetchAllRows()
{
    if (!m_model || !m_model->canFetchMore({}))
        return true;
    if (m_fetchAll) {
        // An operation asked for while the owner's wait runs would start a second fetch.
        if (m_fetchingAll)
            return false;
        m_fetchingAll = true;
        const bool complete = m_fetchAll();
        m_fetchingAll = false;
        return complete;
    }
    while (m_model->canFetchMore({}))
        m_model->fetchMore({});
    return true;
}

bool DataGrid::runOverRows(const std::function<void(const StopQuery &stopped)> &work)
{
    if (m_background)
        return m_background(work);
    work([] { return false; });
    return true;
}

void DataGrid::setGridMode(bool on)
{
    // Grid mode ends only once every row is there; a stopped fetch keeps it.
    if (!on && !fetchAllRows())
        return;
    const bool changed = on != m_gridMode;
    m_gridMode = on;
    if (changed)
        emit gridModeChanged(on);
}

bool DataGrid::fetchAllForOperation()
{
    // Whatever needs every row ends grid mode until the owner turns it on
    // again. False when the user stopped the fetch: the operation is not done.
    if (!fetchAllRows())
        return false;
    setGridMode(false);
    return true;
}

int DataGrid::recordCount()
{
    fetchAllRows();
    return m_filter->rowCount();
}

void DataGrid::setGroupBoxVisible(bool visible)
{
    if (visible == m_groupBoxVisible)
        return;
    m_groupBoxVisible = visible;
    m_groupPanel->setVisible(visible);
    // A header dragged up out of the header row lands on the box.
    m_tableHeader->setGroupDragEnabled(visible && m_groupingEnabled);
    m_treeHeader->setGroupDragEnabled(visible && m_groupingEnabled);
    emit groupBoxVisibleChanged(visible);
}

void DataGrid::setColumnFilterEnabled(bool on)
{
    if (on && !fetchAllForOperation())
        return;
    m_filterEnabled = on;
    if (!on) {
        if (m_popup)
            m_popup->close();
        if (m_filter->hasFilters()) {
            m_filter->clearAllFilters();
            emit filterChanged();
        }
    }
    m_tableHeader->setFilterButtonsVisible(on);
    m_treeHeader->setFilterButtonsVisible(on);
    // The buttons take room beside the captions.
    if (on)
        for (int c = 0; c < m_columns.size(); ++c)
            if (m_columns[c].visible && !m_columns[c].fixedWidth && c < m_tableHeader->count()
                && columnWidth(c) < m_tableHeader->captionWidth(c) + 16)
                setColumnWidth(c, m_tableHeader->captionWidth(c) + 16);
}

void DataGrid::setIncrementalSearch(bool on)
{
    if (on && !fetchAllForOperation())
        return;
    if (on)
        m_editOnFirstClick = false;
    else if (m_searchEnabled)
        m_editOnFirstClick = true;
    m_searchEnabled = on;
    m_searchText.clear();
    if (on) {
        // An open editor is stored before typing starts to search.
        if (activeView() == m_table)
            m_table->commitOpenEditor();
        else
            m_tree->commitOpenEditor();
    }
    updateEditTriggers();
}

void DataGrid::setEditingEnabled(bool on)
{
    m_editingEnabled = on;
    updateEditTriggers();
}

bool DataGrid::gridEditsOnFirstClick() const
{
    return m_editOnFirstClick && m_editingEnabled && !m_searchEnabled;
}

void DataGrid::updateEditTriggers()
{
    // The cell editor opens on a second click or on typing; on the first
    // click only after incremental search was switched off (the views' mouse press).
    const QAbstractItemView::EditTriggers triggers =
        (m_editingEnabled && !m_searchEnabled)
            ? QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed
                  | QAbstractItemView::DoubleClicked
            : QAbstractItemView::NoEditTriggers;
    m_table->setEditTriggers(triggers);
    m_tree->setEditTriggers(triggers);
}

void DataGrid::setFooterVisible(bool visible)
{
    if (visible && !fetchAllForOperation())
        return;
    const bool changed = visible != m_footerVisible;
    m_footerVisible = visible;
    m_footer->setVisible(visible);
    m_footerStopped = false;
    if (visible)
        computeFooter();
    // Group footers show under expanded groups while the footer is on.
    m_grouping->setGroupFootersVisible(visible);
    m_footer->update();
    if (changed)
        emit footerVisibleChanged(visible);
}

void DataGrid::setSortThroughSource(bool on)
{
    if (on == m_sortThroughSource)
        return;
    clearSorting();
    m_sortThroughSource = on;
}

void DataGrid::sortByColumn(int column, Qt::SortOrder order)
{
    if (!m_model || column < 0 || column >= m_columns.size() || !m_columns[column].sortable)
        return;
    // Stopped while the rows were read: the rows stay unsorted.
    if (!fetchAllForOperation())
        return;
    if (m_sortThroughSource) {
        // The proxy passes the model's order through unchanged.
        if (m_filter->sortColumn() >= 0)
            m_filter->sort(-1);
        if (m_sourceSort) {
            // Stopped by the user: the rows keep their order.
            if (!m_sourceSort(column, order))
                return;
        } else {
            m_model->sort(column, order);
        }
        m_sourceSortColumn = column;
        m_sourceSortOrder = order;
    } else {
        m_filter->sort(column, order);
    }
    showSortIndicator(column, order);
    emit sortingChanged();
}

void DataGrid::showSortIndicator(int column, Qt::SortOrder order)
{
    for (QHeaderView *header : {static_cast<QHeaderView *>(m_tableHeader), static_cast<QHeaderView *>(m_treeHeader)}) {
        header->setSortIndicatorShown(column >= 0);
        if (column >= 0)
            header->setSortIndicator(column, order);
    }
}

void DataGrid::clearSorting()
{
    m_filter->sort(-1);
    m_sourceSortColumn = -1;
    showSortIndicator(-1, Qt::AscendingOrder);
    emit sortingChanged();
}

int DataGrid::sortColumn() const { return m_sortThroughSource ? m_sourceSortColumn : m_filter->sortColumn(); }

Qt::SortOrder DataGrid::sortOrder() const { return m_sortThroughSource ? m_sourceSortOrder : m_filter->sortOrder(); }

void DataGrid::headerClicked(int column)
{
    // A click sorts ascending, the next click on the same column descending.
    if (sortColumn() == column && sortOrder() == Qt::AscendingOrder)
        sortByColumn(column, Qt::DescendingOrder);
    else
        sortByColumn(column, Qt::AscendingOrder);
}

QList<int> DataGrid::groupColumns() const { return m_grouping->groupColumns(); }

void DataGrid::groupByColumn(int column)
{
    if (!m_model || !m_groupingEnabled || column < 0 || column >= m_columns.size() || !m_columns[column].groupable)
        return;
    QList<int> columns = m_grouping->groupColumns();
    if (columns.contains(column) || !fetchAllForOperation())
        return;
    columns << column;
    postRow();
    if (!m_grouping->sourceModel())
        m_grouping->setSourceModel(m_filter);
    // The rows' values are read where the window keeps answering: from the
    // model itself, by the model row each shown row stands for.
    bool sameRows = false;
    const std::vector<int> rowMap = shownToModelRows(&sameRows);
    const int shown = m_filter->rowCount();
    QStringList captions;
    for (int c : std::as_const(columns))
        captions << m_filter->headerData(c, Qt::Horizontal).toString();
    std::shared_ptr<GroupingProxyModel::Groups> groups;
    const QAbstractItemModel &model = *m_model;
    if (!runOverRows([&](const StopQuery &stopped) {
            groups = GroupingProxyModel::buildGroups(model, sameRows ? nullptr : &rowMap, shown, columns, captions, stopped);
        })
        || !groups) {
        if (m_grouping->groupColumns().isEmpty())
            m_grouping->setSourceModel(nullptr);
        return; // stopped: the rows stay as they were
    }
    if (!m_grouping->setGroupColumns(columns, groups))
        m_grouping->setGroupColumns(columns);
    // The grouped column's values show in the group rows, not as a column.
    m_treeHeader->setSectionHidden(column, true);
    syncHeaders(m_tableHeader, m_treeHeader);
    for (int c = 0; c < m_columns.size(); ++c)
        m_treeHeader->setSectionHidden(c, !m_columns[c].visible || columns.contains(c));
    showGroupedView(true);
    updateGroupPanel();
    emit groupingChanged();
}

void DataGrid::ungroupColumn(int column)
{
    QList<int> columns = m_grouping->groupColumns();
    if (!columns.removeOne(column))
        return;
    if (columns.isEmpty()) {
        clearGrouping();
        return;
    }
    m_grouping->setGroupColumns(columns);
    m_treeHeader->setSectionHidden(column, !m_columns.value(column).visible);
    updateGroupPanel();
    emit groupingChanged();
}

void DataGrid::clearGrouping()
{
    if (m_grouping->groupColumns().isEmpty())
        return;
    showGroupedView(false);
    m_grouping->setGroupColumns({});
    // Without grouping the tree does not follow the rows: a lazily growing list stays cheap.
    m_grouping->setSourceModel(nullptr);
    m_collapsedGroups.clear();
    m_expandedGroups.clear();
    updateGroupPanel();
    emit groupingChanged();
}

void DataGrid::updateGroupPanel()
{
    const QList<int> columns = m_grouping->groupColumns();
    QStringList captions;
    for (int c : columns)
        captions << m_filter->headerData(c, Qt::Horizontal).toString();
    m_groupPanel->setGroups(columns, captions);
}

void DataGrid::spanGroupRows(const QModelIndex &parent)
{
    const int rows = m_grouping->rowCount(parent);
    for (int row = 0; row < rows; ++row) {
        const QModelIndex index = m_grouping->index(row, 0, parent);
        if (m_grouping->rowKind(index) != GroupingProxyModel::RowKind::Group)
            continue;
        m_tree->setFirstColumnSpanned(row, parent, true);
        spanGroupRows(index);
    }
}

void DataGrid::expandAllGroups()
{
    m_collapsedGroups.clear();
    m_expandedGroups.clear();
    m_tree->expandAll();
}

void DataGrid::rememberCollapsed(const QModelIndex &index, bool collapsed)
{
    const QString key = index.data(GroupingProxyModel::GroupKeyRole).toStringList().join(QChar(0x1F));
    if (collapsed) {
        m_collapsedGroups.insert(key);
        m_expandedGroups.remove(key);
    } else {
        m_collapsedGroups.remove(key);
        m_expandedGroups.insert(key);
    }
}

void DataGrid::restoreExpandedGroups()
{
    // Groups are expanded unless the user collapsed them, also after the
    // groups were rebuilt by a change of the rows. Over very many rows they
    // start collapsed (laying out a million rows in the tree holds the
    // window); then only the groups the user opened are expanded.
    const bool startCollapsed = m_grouping->sourceModel() && m_grouping->sourceModel()->rowCount() > kExpandedGroupRows;
    const QSet<QString> collapsed = m_collapsedGroups;
    const QSet<QString> expanded = m_expandedGroups;
    std::function<void(const QModelIndex &)> walk = [&](const QModelIndex &parent) {
        const int rows = m_grouping->rowCount(parent);
        for (int row = 0; row < rows; ++row) {
            const QModelIndex index = m_grouping->index(row, 0, parent);
            if (m_grouping->rowKind(index) != GroupingProxyModel::RowKind::Group)
                continue;
            const QString key = index.data(GroupingProxyModel::GroupKeyRole).toStringList().join(QChar(0x1F));
            m_tree->setExpanded(index, startCollapsed ? expanded.contains(key) : !collapsed.contains(key));
            walk(index);
        }
    };
    walk({});
    m_collapsedGroups = collapsed;
    m_expandedGroups = expanded;
}

void DataGrid::setColumnFilter(int column, const ColumnFilter &filter)
{
    if (!m_model || column < 0 || column >= m_columns.size() || !fetchAllForOperation())
        return;
    QHash<int, ColumnFilter> filters = m_filter->filters();
    if (filter.isActive())
        filters.insert(column, filter);
    else
        filters.remove(column);
    if (filters == m_filter->filters())
        return;
    // A row being edited is posted before rows may vanish under it.
    postRow();
    std::vector<char> accepted;
    if (!runOverRows([&](const StopQuery &stopped) { accepted = m_filter->acceptedRows(filters, stopped); }))
        return; // stopped: the filter stays as it was
    m_filter->setFilters(filters, std::move(accepted));
    m_tableHeader->viewport()->update();
    m_treeHeader->viewport()->update();
    emit filterChanged();
}

void DataGrid::clearColumnFilter(int column) { setColumnFilter(column, {}); }

void DataGrid::clearFilters()
{
    m_filter->clearAllFilters();
    m_tableHeader->viewport()->update();
    m_treeHeader->viewport()->update();
    emit filterChanged();
}

QStringList DataGrid::filterValues(int column, bool *hasBlanks)
{
    // Stopped while the rows were read: the values of the rows read so far.
    fetchAllForOperation();
    QStringList values;
    bool blanks = false;
    runOverRows([&](const StopQuery &stopped) {
        values = m_filter->distinctValues(column, GridFilterPopup::kMaxValues, &blanks, stopped);
    });
    if (hasBlanks)
        *hasBlanks = blanks;
    return values;
}

GridFilterPopup *DataGrid::showFilterPopup(int column)
{
    if (!m_model || column < 0 || column >= m_columns.size() || !fetchAllForOperation())
        return nullptr;
    if (m_popup)
        m_popup->close();
    bool blanks = false;
    const QStringList values = filterValues(column, &blanks);
    m_popup = new GridFilterPopup(values, blanks, this);
    connect(m_popup, &GridFilterPopup::chosen, this,
            [this, column](GridFilterPopup::Choice choice, const QString &value) {
                filterChosen(column, int(choice), value);
            });
    auto *header = static_cast<GridHeaderView *>(activeHeader());
    const QRect section(header->sectionViewportPosition(column), 0, header->sectionSize(column), header->height());
    m_popup->move(header->viewport()->mapToGlobal(section.bottomLeft()));
    m_popup->show();
    return m_popup;
}

void DataGrid::filterChosen(int column, int choice, const QString &value)
{
    switch (GridFilterPopup::Choice(choice)) {
    case GridFilterPopup::Choice::All:
        clearColumnFilter(column);
        break;
    case GridFilterPopup::Choice::Custom:
        editCustomFilter(column);
        break;
    case GridFilterPopup::Choice::Blanks:
        setColumnFilter(column, ColumnFilter::valueList({}, true));
        break;
    case GridFilterPopup::Choice::Value:
        setColumnFilter(column, ColumnFilter::valueList({value}, false));
        break;
    }
}

bool DataGrid::editCustomFilter(int column)
{
    GridFilterDialog dialog(m_filter->headerData(column, Qt::Horizontal).toString(), this);
    dialog.setFilter(m_filter->columnFilter(column));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    setColumnFilter(column, dialog.filter());
    return true;
}

void DataGrid::setFooterSummary(int column, SummaryKind kind, const QString &format)
{
    if (column < 0 || column >= m_columns.size())
        return;
    m_columns[column].footerSummary = kind;
    m_columns[column].footerFormat = format;
    m_footerStopped = false;
    if (kind != SummaryKind::None && m_footerVisible)
        fetchAllForOperation();
    invalidateFooter();
    if (m_footerVisible)
        computeFooter();
    m_tree->viewport()->update();
}

void DataGrid::invalidateFooter()
{
    m_footerCache.clear();
    m_footer->update();
    // Summaries over many rows are not computed while the footer paints;
    // they follow as soon as the window is idle.
    if (m_footerVisible && m_background && !m_footerPending) {
        m_footerPending = true;
        QMetaObject::invokeMethod(this, [this] {
            m_footerPending = false;
            if (m_footerVisible && !m_footerStopped)
                computeFooter();
        }, Qt::QueuedConnection);
    }
}

void DataGrid::computeFooter()
{
    // Asked again from the wait window's loop while computing: the running
    // computation fills the footer (a nested one would run on the window's thread).
    if (!m_model || m_computingFooter)
        return;
    const QScopedValueRollback computing(m_computingFooter, true);
    QList<int> columns;
    for (int c = 0; c < m_columns.size(); ++c)
        if (m_columns[c].footerSummary != SummaryKind::None && !m_footerCache.contains(c))
            columns << c;
    if (columns.isEmpty())
        return;
    // The footer summarises the rows shown, after the filters: read from the
    // model itself by their model rows, so the work may run on another thread.
    QList<int> rows;
    const bool filtered = m_filter->hasFilters();
    if (filtered) {
        const int shown = m_filter->rowCount();
        rows.reserve(shown);
        for (int r = 0; r < shown; ++r)
            rows << m_filter->mapToSource(m_filter->index(r, 0)).row();
    }
    QList<SummaryValue> values;
    QList<SummaryKind> kinds;
    for (int c : std::as_const(columns))
        kinds << m_columns[c].footerSummary;
    const QAbstractItemModel &model = *m_model;
    const bool done = runOverRows([&](const StopQuery &stopped) {
        for (int i = 0; i < columns.size(); ++i)
            values << ComputeSummary(model, columns[i], kinds[i], filtered ? &rows : nullptr, stopped);
    });
    m_footerStopped = !done;
    if (!done || values.size() != columns.size())
        return; // stopped: the footer shows nothing until it is asked again
    for (int i = 0; i < columns.size(); ++i)
        m_footerCache.insert(columns[i], FormatSummary(kinds[i], values[i], m_columns[columns[i]].footerFormat));
    m_footer->update();
}

QString DataGrid::footerText(int column)
{
    const GridColumn *options = columnOptions(column);
    if (!options || options->footerSummary == SummaryKind::None || !m_model)
        return {};
    const auto cached = m_footerCache.constFind(column);
    if (cached != m_footerCache.constEnd())
        return *cached;
    // With a background function the footer is computed apart from painting.
    if (m_background && m_footerVisible)
        return {};
    const QString text = FormatSummary(options->footerSummary,
                                       ComputeSummary(*m_filter, column, options->footerSummary), options->footerFormat);
    m_footerCache.insert(column, text);
    return text;
}

QString DataGrid::groupFooterText(int column, const QList<int> &rows) const
{
    const GridColumn *options = columnOptions(column);
    if (!options || options->footerSummary == SummaryKind::None)
        return {};
    return FormatSummary(options->footerSummary, ComputeSummary(*m_filter, column, options->footerSummary, &rows),
                         options->footerFormat);
}
