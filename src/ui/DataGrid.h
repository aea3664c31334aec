#pragma once

#include "models/ColumnFilter.h"
#include "ui/GridColumn.h"
#include "ui/GridFilterPopup.h"
#include "ui/GridPrintData.h"
#include "ui/GridViewHooks.h"

#include <QPersistentModelIndex>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>

class ColumnFilterProxyModel;
class GridFooter;
class GridGroupPanel;
class GridHeaderView;
class GridItemDelegate;
class GroupingProxyModel;
class QAbstractItemModel;
class QMenu;
class QPagedPaintDevice;
class QStackedWidget;

// The grid every list of the program shows: a QTableView over a filter and
// sort proxy, or, while rows are grouped, a QTreeView over a grouping proxy,
// on any QAbstractItemModel. It adds the column options (captions, widths,
// check boxes, read-only and non-focusable columns), the grouping box, column
// filters, incremental search, the footer with summaries, the header and
// footer menus, editing in place with the model's insertRows/removeRows/
// setData/submit/revert, and printing as text.
//
// Grid mode: while on, the grid never makes a lazily fetching model load all
// its rows; whatever needs every row (sorting, filtering, grouping,
// incremental search, the footer, counting, appending) first fetches them and
// turns grid mode off until the owner turns it on again. Grid mode off loads
// every row at once. An owner whose model reads its rows slowly makes them
// available itself (setFetchAllFunction); when the user stops that, the
// operation is not done and grid mode stays as it was.
class DataGrid : public QWidget, private GridViewHooks
{
    Q_OBJECT

public:
    using MessageFunction = std::function<void(const QString &text)>;
    using ConfirmFunction = std::function<bool(const QString &question)>;
    // Makes every row of the model available before an operation that needs
    // them all; false when the user stopped it (the rows read so far stay).
    using FetchAllFunction = std::function<bool()>;
    // Work over every row that only reads the model: runs `work` (which asks
    // `stopped` now and then) where the window keeps answering, behind the
    // owner's wait window with "Abbrechen"; false when the user stopped it.
    using StopQuery = std::function<bool()>;
    using BackgroundFunction = std::function<bool(const std::function<void(const StopQuery &stopped)> &work)>;
    // The model sorts its own rows (sort through the source); false when stopped.
    using SourceSortFunction = std::function<bool(int column, Qt::SortOrder order)>;
    // Why the model refused a value typed into a cell (given as a model index).
    using InputErrorFunction = std::function<QString(const QModelIndex &modelIndex)>;

    static constexpr int kDefaultBestFitRows = 100;
    // A printout of more pages asks first whether to print it at all.
    static constexpr int kPagesWithoutQuestion = 500;
    // Grouped rows beyond this many start with their groups collapsed.
    static constexpr int kExpandedGroupRows = 100000;

    explicit DataGrid(QWidget *parent = nullptr);
    ~DataGrid() override;

    // --- model and views ---
    // The model is not owned. Column options are reset to one default
    // column per model column; widths are fitted on the first rows.
    void setModel(QAbstractItemModel *model);
    QAbstractItemModel *model() const { return m_model; }
    ColumnFilterProxyModel *filterModel() const { return m_filter; }
    GroupingProxyModel *groupingModel() const { return m_grouping; }
    GridTableView *tableView() const { return m_table; }
    GridTreeView *treeView() const { return m_tree; }
    // The view shown now: the tree while rows are grouped, else the table.
    QAbstractItemView *activeView() const;
    QHeaderView *activeHeader() const;

    // --- columns (numbered as the model's columns) ---
    int columnCount() const { return int(m_columns.size()); }
    // Default options for every model column again, widths fitted to the
    // first rows (a new query); a reset of the model alone keeps the options.
    void resetColumns();
    void setColumn(int column, const GridColumn &options);
    GridColumn column(int column) const;
    void setColumnWidth(int column, int width);
    int columnWidth(int column) const;
    void setColumnVisible(int column, bool visible);
    // Columns in the order they are shown, hidden ones left out.
    QList<int> visibleColumns() const;
    void setAutoWidth(bool on);
    bool autoWidth() const { return m_autoWidth; }
    void setBestFitMaxRowCount(int rows) { m_bestFitRows = rows; }
    void bestFit(int column);
    void bestFitAll();

    // --- options ---
    void setGridMode(bool on);
    bool gridMode() const { return m_gridMode; }
    void setAutoRowHeight(bool on);
    bool autoRowHeight() const { return m_autoRowHeight; }
    void setGroupBoxVisible(bool visible);
    bool groupBoxVisible() const { return m_groupBoxVisible; }
    void setColumnFilterEnabled(bool on);
    bool columnFilterEnabled() const { return m_filterEnabled; }
    // Typing searches the focused column (or the fixed search column). While
    // on, text editing, inserting, appending and deleting are off; check-box
    // columns still toggle. Switching it off turns them on again, and from
    // then on a click on a cell opens its editor at once.
    void setIncrementalSearch(bool on);
    bool incrementalSearch() const { return m_searchEnabled; }
    // Whether the cell editor opens on the first click; off (second click or
    // typing) until incremental search is switched off.
    bool editsOnFirstClick() const { return m_editOnFirstClick; }
    void setIncrementalSearchColumn(int column) { m_searchColumn = column; }
    QString incrementalSearchText() const { return m_searchText; }
    void setFooterVisible(bool visible);
    bool footerVisible() const { return m_footerVisible; }
    void setEditingEnabled(bool on);
    bool editingEnabled() const { return m_editingEnabled; }
    void setInsertDeleteEnabled(bool on) { m_insertDeleteEnabled = on; }
    bool insertDeleteEnabled() const { return m_insertDeleteEnabled; }
    void setRowSelect(bool on);
    void setGroupingEnabled(bool on) { m_groupingEnabled = on; }

    // --- sorting, grouping, filters, footer ---
    // For a model that sorts its own rows in the grid's order and far faster
    // than a proxy can (the console's result model): sorting then fetches
    // all rows and calls the model's sort(); the proxy keeps the model's
    // order. Clearing the sort then leaves the rows in their sorted order.
    void setSortThroughSource(bool on);
    bool sortThroughSource() const { return m_sortThroughSource; }
    void sortByColumn(int column, Qt::SortOrder order);
    void clearSorting();
    int sortColumn() const;
    Qt::SortOrder sortOrder() const;
    void groupByColumn(int column);
    void ungroupColumn(int column);
    void clearGrouping();
    QList<int> groupColumns() const;
    void expandAllGroups();
    void setColumnFilter(int column, const ColumnFilter &filter);
    void clearColumnFilter(int column);
    void clearFilters();
    // The values the column's filter drop-down lists (fetches all rows).
    QStringList filterValues(int column, bool *hasBlanks = nullptr);
    GridFilterPopup *showFilterPopup(int column);
    GridFilterPopup *filterPopup() const { return m_popup; }
    // Opens the custom filter dialog modally; true when a filter was set.
    bool editCustomFilter(int column);
    void setFooterSummary(int column, SummaryKind kind, const QString &format = {});
    QString footerText(int column);
    GridFooter *footer() const { return m_footer; }
    GridGroupPanel *groupPanel() const { return m_groupPanel; }

    // --- rows and editing ---
    // Fetches every row of a lazily fetching model: through the owner's
    // function when one is set (the console reads them on a worker thread
    // behind its wait window), else here. False when the user stopped it.
    bool fetchAllRows();
    void setFetchAllFunction(FetchAllFunction function) { m_fetchAll = std::move(function); }
    // For a model that may be read from another thread while the window only
    // reads it too (the console's result): filtering, the filter's value
    // list and the footer's summaries read its rows there.
    void setBackgroundFunction(BackgroundFunction function) { m_background = std::move(function); }
    void setSourceSortFunction(SourceSortFunction function) { m_sourceSort = std::move(function); }
    // The number of rows shown (all rows fetched, filters applied).
    int recordCount();
    // The current row as a row of the model, -1 when none.
    int currentModelRow() const;
    void setCurrentModelRow(int row, int column = -1);
    QModelIndex currentModelIndex() const;
    bool insertRow();
    bool appendRow();
    bool deleteSelectedRows();
    // Stores an open editor and posts the row through the model's submit().
    bool postRow();
    // Closes an open editor without storing and drops the row's changes (revert()).
    void cancelRow();
    // Toggles a check-box cell given as an index of the shown view.
    bool toggleCheckBox(const QModelIndex &viewIndex);
    void setMessageFunction(MessageFunction function) { m_message = std::move(function); }
    void setConfirmFunction(ConfirmFunction function) { m_confirm = std::move(function); }
    // A value a cell cannot take is shown with this text ("Ungültiges Datum";
    // without a function "Ungültiger Wert") and the cell stays in edit mode.
    void setInputErrorFunction(InputErrorFunction function) { m_inputError = std::move(function); }
    static QString notEditableText();

    // --- menus ---
    QMenu *createHeaderMenu(int column, QWidget *parent = nullptr);
    QMenu *createFooterMenu(int column, QWidget *parent = nullptr);

    // --- printing ---
    GridPrintData printData(const QString &title = {});
    // False when nothing could be painted on the device (e.g. an unwritable PDF file).
    bool print(QPagedPaintDevice *device, const QString &title = {});
    // Asks first when the printout would take more than kPagesWithoutQuestion pages.
    void printPreview(const QString &title = {});

    static QString emptyText();

signals:
    void gridModeChanged(bool on);
    void sortingChanged();
    void groupingChanged();
    void filterChanged();
    void groupBoxVisibleChanged(bool visible);
    void footerVisibleChanged(bool visible);
    void currentRowChanged(int modelRow);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // GridViewHooks
    bool gridKeyPress(QAbstractItemView *view, QKeyEvent *event) override;
    GridEditMode gridEditMode(QAbstractItemView *view, const QModelIndex &index,
                              QAbstractItemView::EditTrigger trigger) override;
    QModelIndex gridFocusableCell(QAbstractItemView *view, const QModelIndex &target, int step, bool wrap) override;
    QString gridEmptyText() const override { return emptyText(); }
    bool gridEditsOnFirstClick() const override;
    bool gridInputRefused(QAbstractItemView *view, const QModelIndex &index) override;

    void setUpView(QAbstractItemView *view, GridHeaderView *header);
    void applyColumn(int column);
    void applyColumnsToHeader(QHeaderView *header);
    void syncHeaders(QHeaderView *from, QHeaderView *to);
    void modelLayoutReset();
    void applyAutoWidth();
    void updateEditTriggers();
    void updateGroupPanel();
    void showGroupedView(bool grouped);
    void restoreExpandedGroups();
    void rememberCollapsed(const QModelIndex &index, bool collapsed);
    void spanGroupRows(const QModelIndex &parent);
    void headerMenuRequested(const QPoint &pos);
    void footerMenuRequested(int column, const QPoint &globalPos);
    void headerClicked(int column);
    void showSortIndicator(int column, Qt::SortOrder order);
    void viewCurrentChanged(const QModelIndex &current, const QModelIndex &previous);
    void filterChosen(int column, int choice, const QString &value);
    bool searchKey(QAbstractItemView *view, QKeyEvent *event);
    bool searchFor(const QString &text);
    // The first shown row from `start` on (then from the top) whose text in
    // `column` begins with `text`, through the column's sorted index; -1 when none.
    int searchIndexed(const QString &text, int column, int start);
    // Rows with the column's texts in order, read behind the owner's wait window.
    bool buildSearchIndex(int column);
    // The model row of every shown row; empty with *same set when they are the model's rows in order.
    std::vector<int> shownToModelRows(bool *same) const;
    QString groupFooterText(int column, const QList<int> &rows) const;
    void showError(const QString &text);
    bool confirm(const QString &question);
    bool modelAllowsEditing() const;
    bool insertModelRowAt(int row);
    QModelIndex toModel(const QModelIndex &viewIndex) const;
    QModelIndex fromModel(const QModelIndex &modelIndex) const;
    QModelIndex toFilter(const QModelIndex &viewIndex) const;
    QModelIndex fromFilter(const QModelIndex &filterIndex) const;
    const GridColumn *columnOptions(int column) const;
    int bestFitWidth(int column) const;
    // Fetches every row and ends grid mode; false when the user stopped the fetch.
    bool fetchAllForOperation();
    // Runs read-only work over the rows through the owner's background
    // function, or here; false when the user stopped it.
    bool runOverRows(const std::function<void(const StopQuery &stopped)> &work);
    // Computes the footer's summaries of every column that has one.
    void computeFooter();
    bool columnFocusable(int column) const;
    void invalidateFooter();
    void fitVisibleRowHeights();
    int oneLineRowHeight() const;
    void resetRowHeights();

    QPointer<QAbstractItemModel> m_model;
    // The empty row the grid just inserted or appended: moving onto it must
    // not post it (the model would drop it while the view makes it current).
    QPersistentModelIndex m_newRow;
    ColumnFilterProxyModel *m_filter;
    GroupingProxyModel *m_grouping;
    GridGroupPanel *m_groupPanel;
    QStackedWidget *m_stack;
    GridTableView *m_table;
    GridTreeView *m_tree;
    GridHeaderView *m_tableHeader;
    GridHeaderView *m_treeHeader;
    GridItemDelegate *m_delegate;
    GridFooter *m_footer;
    QPointer<GridFilterPopup> m_popup;
    QList<GridColumn> m_columns;
    QList<QMetaObject::Connection> m_modelConnections;
    QSet<QString> m_collapsedGroups;
    QSet<QString> m_expandedGroups; // opened by the user while groups start collapsed
    QHash<int, QString> m_footerCache; // footer texts until the rows change
    MessageFunction m_message;
    ConfirmFunction m_confirm;
    InputErrorFunction m_inputError;
    FetchAllFunction m_fetchAll;
    BackgroundFunction m_background;
    SourceSortFunction m_sourceSort;
    bool m_footerPending = false; // a computation of the footer is on its way
    bool m_computingFooter = false;
    bool m_footerStopped = false; // the user stopped it: computed again only when asked
    QString m_searchText;
    // The shown rows ordered by the case-folded text of m_searchIndexColumn;
    // dropped whenever the shown rows change.
    std::vector<int> m_searchIndex;
    int m_searchIndexColumn = -1;
    int m_searchColumn = -1;
    int m_bestFitRows = kDefaultBestFitRows;
    bool m_gridMode = true;
    bool m_autoRowHeight = false;
    bool m_groupBoxVisible = false;
    bool m_filterEnabled = false;
    bool m_searchEnabled = false;
    bool m_editOnFirstClick = false;
    bool m_footerVisible = false;
    bool m_editingEnabled = true;
    bool m_insertDeleteEnabled = true;
    bool m_groupingEnabled = true;
    bool m_autoWidth = false;
    bool m_searching = false;
    bool m_syncingHeaders = false;
    bool m_sortThroughSource = false;
    bool m_fetchingAll = false; // the owner's fetch is running (its wait window answers meanwhile)
    // The model's own sort while sorting through it (-1: none since its last reset).
    int m_sourceSortColumn = -1;
    Qt::SortOrder m_sourceSortOrder = Qt::AscendingOrder;
    int m_modelBusy = 0; // >0 while the shown rows are being changed
};
