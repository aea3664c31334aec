/*
 * Shows one item model in two views that share a stack: a flat table over a column filter proxy
 * and a tree over a grouping proxy, with a grouping panel above and a footer below. Indexes go
 * from a view to the filter (toFilter) and then to the model (toModel), and back again through
 * fromModel and fromFilter. The list of column options m_columns is the stored state. applyColumn,
 * setColumnWidth and applyAutoWidth push it to both headers while m_syncingHeaders is set, so the
 * headers' resize signals neither write their values back nor mirror them. A change to the model's
 * columns goes through modelLayoutReset, which rebuilds the options only when the number of
 * columns changes.
 */
#include "ui/DataGrid.h"

#include "models/ColumnFilterProxyModel.h"
#include "ui/GridFooter.h"
#include "ui/GridGroupPanel.h"
#include "ui/GridHeaderView.h"
#include "ui/GridItemDelegate.h"
#include "models/GroupingProxyModel.h"

#include <QHeaderView>
#include <QHash>
#include <QMessageBox>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Silver grid lines and the selection hidden while the grid has no focus.
const char *kTableStyle = "QTableView { gridline-color: silver; }";

} // namespace

QString DataGrid::emptyText() { return tr("<Keine Daten zum Anzeigen vorhanden>"); }

QString DataGrid::notEditableText() { return tr("Diese Datenmenge kann nicht bearbeitet werden"); }

DataGrid::DataGrid(QWidget *parent)
    : QWidget(parent)
    , m_filter(new ColumnFilterProxyModel(this))
    , m_grouping(new GroupingProxyModel(this))
    , m_groupPanel(new GridGroupPanel(this))
    , m_stack(new QStackedWidget(this))
    , m_table(new GridTableView(this, m_stack))
    , m_tree(new GridTreeView(this, m_stack))
    , m_tableHeader(new GridHeaderView(m_table))
    , m_treeHeader(new GridHeaderView(m_tree))
    , m_footer(new GridFooter(this))
{
    // The delegate asks the grid through these callbacks each time, so it always sees the current
    // m_columns entry and m_autoRowHeight instead of a copy.
    GridItemDelegate::Callbacks callbacks;
    callbacks.column = [this](int column) { return columnOptions(column); };
    callbacks.toggle = [this](const QModelIndex &index) { return toggleCheckBox(index); };
    callbacks.wrapText = [this] { return m_autoRowHeight; };
    m_delegate = new GridItemDelegate(std::move(callbacks), this);

    // The grouping model calls this with a column and the rows of one group to get that group's
    // footer text.
    m_grouping->setFooterProvider([this](int column, const QList<int> &rows) { return groupFooterText(column, rows); });

    // Connected before the views get their models, so the count is up before
    // a view's selection model reacts to a change of the rows.
    for (QAbstractItemModel *shown : {static_cast<QAbstractItemModel *>(m_filter), static_cast<QAbstractItemModel *>(m_grouping)}) {
        // m_modelBusy counts structural changes that are still in progress on either proxy. Each
        // "about to" signal raises it and its closing signal lowers it. The lower bound of 0 keeps
        // a closing signal without a matching start from driving it negative.
        const auto busy = [this] { ++m_modelBusy; };
        const auto done = [this] { m_modelBusy = std::max(0, m_modelBusy - 1); };
        connect(shown, &QAbstractItemModel::rowsAboutToBeRemoved, this, busy);
        connect(shown, &QAbstractItemModel::rowsRemoved, this, done);
        connect(shown, &QAbstractItemModel::rowsAboutToBeInserted, this, busy);
        connect(shown, &QAbstractItemModel::rowsInserted, this, done);
        connect(shown, &QAbstractItemModel::modelAboutToBeReset, this, busy);
        connect(shown, &QAbstractItemModel::modelReset, this, done);
        connect(shown, &QAbstractItemModel::layoutAboutToBeChanged, this, busy);
        connect(shown, &QAbstractItemModel::layoutChanged, this, done);
    }

    m_table->setHorizontalHeader(m_tableHeader);
    m_tree->setHeader(m_treeHeader);
    // The models must be set before setUpView, which connects to each view's selection model and
    // disconnects submit from view->model(). Both only exist once a model is set.
    m_table->setModel(m_filter);
    m_tree->setModel(m_grouping);
    setUpView(m_table, m_tableHeader);
    setUpView(m_tree, m_treeHeader);
    m_table->setStyleSheet(QString::fromLatin1(kTableStyle));
    m_table->setShowGrid(true);
    m_table->verticalHeader()->setVisible(false);
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // Rows are one line of text high unless they grow to fit ("Automatische Zeilenhöhe").
    m_table->verticalHeader()->setMinimumSectionSize(1);
    // Recomputed from the font in changeEvent, so rows follow font changes.
    m_table->verticalHeader()->setDefaultSectionSize(oneLineRowHeight());
    m_table->setTabKeyNavigation(true);
    // Uniform heights make the tree fast. setAutoRowHeight(true) turns this off so that rows can
    // differ in height.
    m_tree->setUniformRowHeights(true);
    m_tree->setAllColumnsShowFocus(true);
    m_tree->setRootIsDecorated(true);
    m_tree->setItemsExpandable(true);

    m_stack->addWidget(m_table);
    m_stack->addWidget(m_tree);
    // activeView picks the tree only when it is the current page, so the table counts as active
    // from the start.
    m_stack->setCurrentWidget(m_table);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_groupPanel);
    layout->addWidget(m_stack, 1);
    layout->addWidget(m_footer);
    m_groupPanel->setVisible(false);
    m_footer->setVisible(false);
    // The footer lines its cells up with the table's header. showGroupedView moves it to the tree
    // and its header.
    m_footer->setView(m_table, m_tableHeader);
    m_footer->setProviders([this](int column) { return footerText(column); },
                           [this](int column) {
                               const GridColumn *options = columnOptions(column);
                               return options ? options->alignment : Qt::Alignment(Qt::AlignLeft);
                           });

    connect(m_groupPanel, &GridGroupPanel::groupRequested, this, &DataGrid::groupByColumn);
    connect(m_groupPanel, &GridGroupPanel::ungroupRequested, this, &DataGrid::ungroupColumn);
    connect(m_footer, &GridFooter::menuRequested, this, &DataGrid::footerMenuRequested);
    // A reset rebuilds all group rows, so the spans are set again, and expanded state is restored
    // from what rememberCollapsed recorded through the tree's collapsed and expanded signals.
    connect(m_grouping, &QAbstractItemModel::modelReset, this, [this] {
        spanGroupRows({});
        restoreExpandedGroups();
    });
    connect(m_tree, &QTreeView::collapsed, this, [this](const QModelIndex &index) { rememberCollapsed(index, true); });
    connect(m_tree, &QTreeView::expanded, this, [this](const QModelIndex &index) { rememberCollapsed(index, false); });
    // The search index follows the shown rows.
    const auto dropSearchIndex = [this] {
        // Any change to the rows or their data throws the index away, and a column of -1 marks
        // that none is built, so it is built again for the next search.
        m_searchIndex.clear();
        m_searchIndexColumn = -1;
    };
    connect(m_filter, &QAbstractItemModel::rowsInserted, this, dropSearchIndex);
    connect(m_filter, &QAbstractItemModel::rowsRemoved, this, dropSearchIndex);
    connect(m_filter, &QAbstractItemModel::modelReset, this, dropSearchIndex);
    connect(m_filter, &QAbstractItemModel::layoutChanged, this, dropSearchIndex);
    connect(m_filter, &QAbstractItemModel::dataChanged, this, dropSearchIndex);
    // Footer sums follow every change of the shown rows.
    connect(m_filter, &QAbstractItemModel::dataChanged, this, &DataGrid::invalidateFooter);
    connect(m_filter, &QAbstractItemModel::rowsInserted, this, &DataGrid::invalidateFooter);
    connect(m_filter, &QAbstractItemModel::rowsRemoved, this, &DataGrid::invalidateFooter);
    connect(m_filter, &QAbstractItemModel::modelReset, this, &DataGrid::invalidateFooter);
    connect(m_filter, &QAbstractItemModel::layoutChanged, this, &DataGrid::invalidateFooter);
    // Row heights are refitted after row changes and scrolling, because fitVisibleRowHeights only
    // measures the rows in sight.
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(m_filter, signal, this, &DataGrid::fitVisibleRowHeights);
    connect(m_filter, &QAbstractItemModel::dataChanged, this, &DataGrid::fitVisibleRowHeights);
    connect(m_filter, &QAbstractItemModel::modelReset, this, &DataGrid::fitVisibleRowHeights);
    connect(m_filter, &QAbstractItemModel::layoutChanged, this, &DataGrid::fitVisibleRowHeights);
    connect(m_table->verticalScrollBar(), &QScrollBar::valueChanged, this, &DataGrid::fitVisibleRowHeights);
    // Both dialogs are reached only through showError and confirm. If either function is emptied,
    // showError shows nothing and confirm answers No.
    m_message = [this](const QString &text) { QMessageBox::critical(this, tr("Fehler"), text); };
    m_confirm = [this](const QString &question) {
        QMessageBox box(QMessageBox::Question, tr("Bestätigung"), question, QMessageBox::Yes | QMessageBox::No, this);
        box.button(QMessageBox::Yes)->setText(tr("&Ja"));
        box.button(QMessageBox::No)->setText(tr("&Nein"));
        // With No as the default button, pressing Enter declines.
        box.setDefaultButton(QMessageBox::No);
        return box.exec() == QMessageBox::Yes;
    };
    updateEditTriggers();
}

DataGrid::~DataGrid()
{
    // The views go before the proxies they show.
    delete m_stack;
    m_stack = nullptr;
}

// Gives both views the same delegate, palette, header behaviour and signal wiring. The view must
// already have its model.
void DataGrid::setUpView(QAbstractItemView *view, GridHeaderView *header)
{
    view->setItemDelegate(m_delegate);
    view->setAlternatingRowColors(true);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectItems);
    view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Viewport resizes reach eventFilter, which refits column widths and row heights.
    view->viewport()->installEventFilter(this);
    QPalette palette = view->palette();
    // Odd rows in the tooltip background colour; no selection shown without focus.
    palette.setColor(QPalette::AlternateBase, palette.color(QPalette::ToolTipBase));
    palette.setColor(QPalette::Inactive, QPalette::Highlight, palette.color(QPalette::Active, QPalette::Base));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText, palette.color(QPalette::Active, QPalette::Text));
    view->setPalette(palette);

    // The columns' own minimum widths rule, not the style's.
    header->setMinimumSectionSize(8);
    header->setSectionsMovable(true);
    header->setSortIndicatorShown(false);
    header->setStretchLastSection(false);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    // The header asks whether a column can be filtered (a column without options counts as
    // filterable) and whether a filter is active on it, presumably to decide how to draw its
    // filter button.
    header->setFilterQueries(
        [this](int column) {
            const GridColumn *options = columnOptions(column);
            return !options || options->filterable;
        },
        [this](int column) { return m_filter->isColumnFiltered(column); });
    connect(header, &QHeaderView::customContextMenuRequested, this, &DataGrid::headerMenuRequested);
    connect(header, &QHeaderView::sectionClicked, this, &DataGrid::headerClicked);
    connect(header, &GridHeaderView::filterButtonClicked, this, [this](int column) { showFilterPopup(column); });
    // A header let go over the grouping box groups by its column.
    connect(header, &GridHeaderView::sectionDraggedOut, this, [this](int column, const QPoint &globalPos) {
        if (m_groupPanel->isVisible() && m_groupPanel->rect().contains(m_groupPanel->mapFromGlobal(globalPos)))
            groupByColumn(column);
    });
    // A user resize is stored as the column's designed width only if the column is visible and the
    // size is positive, because hidden sections report 0. The new width is then mirrored to the
    // other view's header. While m_syncingHeaders is set, resizes made by the grid itself are
    // ignored, so automatic widths never overwrite the designed ones.
    connect(header, &QHeaderView::sectionResized, this, [this, header](int logical, int, int size) {
        if (m_syncingHeaders)
            return;
        if (logical >= 0 && logical < m_columns.size() && m_columns[logical].visible && size > 0)
            m_columns[logical].width = size;
        syncHeaders(header, header == m_tableHeader ? static_cast<QHeaderView *>(m_treeHeader) : m_tableHeader);
    });
    connect(header, &QHeaderView::sectionMoved, this, [this, header] {
        if (!m_syncingHeaders)
            syncHeaders(header, header == m_tableHeader ? static_cast<QHeaderView *>(m_treeHeader) : m_tableHeader);
    });
    connect(view->selectionModel(), &QItemSelectionModel::currentChanged, this, &DataGrid::viewCurrentChanged);
    // The view would post the model's row on every change of the current row
    // by itself, also while it makes a just inserted empty row current (the
    // model drops that row under the view's feet). The grid decides when a
    // row is posted (viewCurrentChanged).
    disconnect(view->selectionModel(), SIGNAL(currentRowChanged(QModelIndex, QModelIndex)), view->model(),
               SLOT(submit()));
}

// Old model connections are dropped first, so the previous model's signals no longer reach the
// grid. Search text, group memory, filters, grouping and sorting all start over.
void DataGrid::setModel(QAbstractItemModel *model)
{
    for (const QMetaObject::Connection &c : std::as_const(m_modelConnections))
        disconnect(c);
    m_modelConnections.clear();
    m_searchText.clear();
    m_collapsedGroups.clear();
    m_expandedGroups.clear();
    m_model = model;
    m_filter->clearAllFilters();
    // A sort column of -1, here and in m_sourceSortColumn, means unsorted.
    m_filter->sort(-1);
    m_sourceSortColumn = -1;
    m_filter->setSourceModel(model);
    if (model) {
        // New rows of a model that sorted itself come in the order of their query.
        m_modelConnections << connect(model, &QAbstractItemModel::modelReset, this,
                                      [this] {
                                          // Only a model that sorts itself loses its sort on
                                          // reset. The indicator is cleared and sortingChanged
                                          // tells listeners.
                                          if (m_sortThroughSource && m_sourceSortColumn >= 0) {
                                              m_sourceSortColumn = -1;
                                              showSortIndicator(-1, Qt::AscendingOrder);
                                              emit sortingChanged();
                                          }
                                      })
                           << connect(model, &QAbstractItemModel::modelReset, this, &DataGrid::modelLayoutReset)
                           << connect(model, &QAbstractItemModel::columnsInserted, this, &DataGrid::modelLayoutReset)
                           << connect(model, &QAbstractItemModel::columnsRemoved, this, &DataGrid::modelLayoutReset);
    }
    clearGrouping();
    // Emptying the list makes the count check in modelLayoutReset differ for any model with
    // columns, so no options carry over from the old model.
    m_columns.clear(); // a new model starts with default columns
    modelLayoutReset();
}

// Options, filters, captions, read-only flags and grouping are rebuilt only when the number of
// columns changes. For example, a reset from 5 to 5 columns keeps the user's widths, while 5 to 6
// gives six default columns. A width below 0 means none is set yet, and such a column gets its
// best fit.
void DataGrid::modelLayoutReset()
{
    const int count = m_model ? m_model->columnCount() : 0;
    if (count != m_columns.size()) {
        m_columns = QList<GridColumn>(count);
        m_filter->clearAllFilters();
        for (int c = 0; c < count; ++c) {
            m_filter->setHeaderCaption(c, std::nullopt);
            m_filter->setColumnReadOnly(c, false);
        }
        clearGrouping();
    }
    if (!m_gridMode)
        fetchAllRows();
    for (int c = 0; c < count; ++c) {
        applyColumn(c);
        if (m_columns[c].width < 0)
            setColumnWidth(c, bestFitWidth(c));
    }
    applyAutoWidth();
    updateGroupPanel();
}

// Rebuilds the columns even when the count is unchanged. The following modelLayoutReset then finds
// the counts equal, so it only applies the fresh options and fits columns with no width.
void DataGrid::resetColumns()
{
    m_columns = QList<GridColumn>(m_model ? m_model->columnCount() : 0);
    m_filter->clearAllFilters();
    for (int c = 0; c < m_columns.size(); ++c) {
        m_filter->setHeaderCaption(c, std::nullopt);
        m_filter->setColumnReadOnly(c, false);
    }
    clearGrouping();
    modelLayoutReset();
    invalidateFooter();
}

// Returns null for a column out of range. The delegate, footer and header callbacks treat null as
// defaults.
const GridColumn *DataGrid::columnOptions(int column) const
{
    return column >= 0 && column < m_columns.size() ? &m_columns[column] : nullptr;
}

// Out-of-range columns are ignored. A negative width in the options asks for a best fit.
void DataGrid::setColumn(int column, const GridColumn &options)
{
    if (column < 0 || column >= m_columns.size())
        return;
    m_columns[column] = options;
    applyColumn(column);
    if (options.width < 0)
        setColumnWidth(column, bestFitWidth(column));
    applyAutoWidth();
    invalidateFooter();
}

GridColumn DataGrid::column(int column) const
{
    const GridColumn *options = columnOptions(column);
    return options ? *options : GridColumn();
}

// Needs a column within m_columns. A header that does not have the section yet is skipped, and the
// section gets the value from modelLayoutReset later.
void DataGrid::applyColumn(int column)
{
    const GridColumn &options = m_columns[column];
    m_filter->setHeaderCaption(column, options.caption);
    m_filter->setColumnReadOnly(column, options.readOnly);
    m_syncingHeaders = true;
    for (QHeaderView *header : {static_cast<QHeaderView *>(m_tableHeader), static_cast<QHeaderView *>(m_treeHeader)}) {
        if (column >= header->count())
            continue;
        header->setSectionHidden(column, !options.visible);
        header->setSectionResizeMode(column, options.fixedWidth ? QHeaderView::Fixed : QHeaderView::Interactive);
        // A hidden column keeps its stored width, which is applied when it is shown again.
        if (options.width >= 0 && options.visible)
            header->resizeSection(column, options.width);
    }
    m_syncingHeaders = false;
}

// Clamps to minWidth, then to maxWidth if that is positive (0 or less means no cap). For example,
// with min 20 and max 100, 150 becomes 100 and 5 becomes 20. If max is below min, max wins.
void DataGrid::setColumnWidth(int column, int width)
{
    if (column < 0 || column >= m_columns.size())
        return;
    GridColumn &options = m_columns[column];
    width = std::max(width, options.minWidth);
    if (options.maxWidth > 0)
        width = std::min(width, options.maxWidth);
    options.width = width;
    m_syncingHeaders = true;
    for (QHeaderView *header : {static_cast<QHeaderView *>(m_tableHeader), static_cast<QHeaderView *>(m_treeHeader)})
        if (column < header->count())
            header->resizeSection(column, width);
    m_syncingHeaders = false;
    m_footer->update();
}

// Always read from the table's header, even while the tree is shown. Returns 0 for a column out of
// range.
int DataGrid::columnWidth(int column) const
{
    return column >= 0 && column < m_tableHeader->count() ? m_tableHeader->sectionSize(column) : 0;
}

void DataGrid::setColumnVisible(int column, bool visible)
{
    if (column < 0 || column >= m_columns.size())
        return;
    m_columns[column].visible = visible;
    applyColumn(column);
    applyAutoWidth();
    m_footer->update();
}

// Logical column indexes in the order the active header shows them, with hidden sections left out.
QList<int> DataGrid::visibleColumns() const
{
    QList<int> columns;
    const QHeaderView *header = activeHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!header->isSectionHidden(logical))
            columns << logical;
    }
    return columns;
}

// Goes through the visual positions from left to right and moves each logical section of "to" into
// the same place. Positions already handled stay put, so one pass puts all sections in order.
void DataGrid::syncHeaders(QHeaderView *from, QHeaderView *to)
{
    // Both views show the same columns in the same order and widths.
    if (from->count() != to->count())
        return;
    m_syncingHeaders = true;
    for (int visual = 0; visual < from->count(); ++visual) {
        const int logical = from->logicalIndex(visual);
        const int at = to->visualIndex(logical);
        if (at != visual)
            to->moveSection(at, visual);
        // A section being hidden (a grouped column in the tree) reports the
        // size 0 before it counts as hidden; the other view keeps its width.
        if (!from->isSectionHidden(logical) && from->sectionSize(logical) > 0)
            to->resizeSection(logical, from->sectionSize(logical));
    }
    m_syncingHeaders = false;
    m_footer->update();
}

void DataGrid::setAutoWidth(bool on)
{
    m_autoWidth = on;
    // When the columns fill the width, a horizontal scroll bar is never needed.
    for (QAbstractItemView *view : {static_cast<QAbstractItemView *>(m_table), static_cast<QAbstractItemView *>(m_tree)})
        view->setHorizontalScrollBarPolicy(on ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    applyAutoWidth();
}

// Example: viewport 500, one fixed column of 100, and flexible columns of 100 and 300. Room is
// 400; the first gets 400*100/400 = 100 and the last gets the rest, 300. With room 401 the first
// still gets 100 (rounded down) and the last 301, so together they fill the room unless a minWidth
// pushes a column wider.
void DataGrid::applyAutoWidth()
{
    if (!m_autoWidth || m_columns.isEmpty())
        return;
    // Columns share the grid's width in proportion to their own widths;
    // fixed columns keep theirs.
    const int available = activeView()->viewport()->width();
    int fixed = 0;
    int flexible = 0;
    QList<int> flexibleColumns;
    for (int c = 0; c < m_columns.size(); ++c) {
        const GridColumn &options = m_columns[c];
        if (!options.visible)
            continue;
        // An unset width (negative) counts as minWidth. The floor of 1 in the flexible sum keeps
        // the divisor above 0.
        const int width = std::max(options.width, options.minWidth);
        if (options.fixedWidth) {
            fixed += width;
        } else {
            flexible += std::max(width, 1);
            flexibleColumns << c;
        }
    }
    // Leaves the widths alone when there is nothing to stretch or the fixed columns alone fill the
    // viewport.
    if (flexibleColumns.isEmpty() || available <= fixed)
        return;
    const int room = available - fixed;
    int used = 0;
    m_syncingHeaders = true;
    for (int i = 0; i < flexibleColumns.size(); ++i) {
        const int c = flexibleColumns[i];
        const int base = std::max(std::max(m_columns[c].width, m_columns[c].minWidth), 1);
        // The product is taken in 64 bits so that a wide room times a wide base cannot overflow
        // int.
        int width = i + 1 == flexibleColumns.size() ? room - used : int(qint64(room) * base / flexible);
        width = std::max(width, m_columns[c].minWidth);
        used += width;
        // The designed width stays in m_columns, so the shares do not drift.
        for (QHeaderView *header : {static_cast<QHeaderView *>(m_tableHeader), static_cast<QHeaderView *>(m_treeHeader)})
            if (c < header->count())
                header->resizeSection(c, width);
    }
    m_syncingHeaders = false;
    m_footer->update();
}

void DataGrid::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // Rows of fixed height are reset to the new default. Automatic heights are measured again
        // as rows come into view.
        m_table->verticalHeader()->setDefaultSectionSize(oneLineRowHeight());
        if (!m_autoRowHeight)
            resetRowHeights();
    }
}

void DataGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    applyAutoWidth();
}

// Example: caption 60, filter button +16 gives 76. If the widest cell in the first m_bestFitRows
// rows has a size hint of 90, the width becomes 96, and it is then clamped to the column's min and
// max.
int DataGrid::bestFitWidth(int column) const
{
    const QAbstractItemView *view = activeView();
    QStyleOptionViewItem option;
    option.initFrom(view);
    option.font = view->font();
    option.fontMetrics = QFontMetrics(view->font());
    int width = 0;
    // Both headers are built as GridHeaderView, so the cast holds.
    const auto *header = static_cast<const GridHeaderView *>(activeHeader());
    if (column < header->count())
        width = header->captionWidth(column);
    if (m_filterEnabled)
        width += 16;
    // Only the first rows count: a lazily fetching model stays as it is.
    const int rows = std::min(m_filter->rowCount(), m_bestFitRows);
    for (int row = 0; row < rows; ++row)
        width = std::max(width, m_delegate->sizeHint(option, m_filter->index(row, column)).width() + 6);
    const GridColumn *options = columnOptions(column);
    if (options) {
        width = std::max(width, options->minWidth);
        if (options->maxWidth > 0)
            width = std::min(width, options->maxWidth);
    }
    return width;
}

void DataGrid::bestFit(int column)
{
    if (column < 0 || column >= m_columns.size())
        return;
    setColumnWidth(column, bestFitWidth(column));
    applyAutoWidth();
}

void DataGrid::bestFitAll()
{
    for (int c = 0; c < m_columns.size(); ++c)
        if (m_columns[c].visible)
            setColumnWidth(c, bestFitWidth(c));
    applyAutoWidth();
}

QAbstractItemView *DataGrid::activeView() const
{
    // A null m_stack falls back to the table.
    return m_stack && m_stack->currentWidget() == m_tree ? static_cast<QAbstractItemView *>(m_tree) : m_table;
}

QHeaderView *DataGrid::activeHeader() const
{
    return activeView() == m_tree ? static_cast<QHeaderView *>(m_treeHeader) : m_tableHeader;
}

void DataGrid::setRowSelect(bool on)
{
    for (QAbstractItemView *view : {static_cast<QAbstractItemView *>(m_table), static_cast<QAbstractItemView *>(m_tree)})
        view->setSelectionBehavior(on ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
}

void DataGrid::setAutoRowHeight(bool on)
{
    m_autoRowHeight = on;
    m_table->setWordWrap(on);
    m_tree->setWordWrap(on);
    // The tree has to drop uniform heights, or wrapped rows would all get the first row's height.
    // The doItemsLayout calls lay out both views again.
    m_tree->setUniformRowHeights(!on);
    if (on)
        fitVisibleRowHeights();
    else
        resetRowHeights();
    m_tree->doItemsLayout();
    m_table->doItemsLayout();
}

int DataGrid::oneLineRowHeight() const
{
    // One line of the table's font plus 6 pixels of padding.
    return QFontMetrics(m_table->font()).height() + 6;
}

void DataGrid::resetRowHeights()
{
    QHeaderView *rows = m_table->verticalHeader();
    const int height = rows->defaultSectionSize();
    // Only rows that differ from the default are resized, which saves work on long lists.
    for (int row = 0; row < rows->count(); ++row)
        if (rows->sectionSize(row) != height)
            rows->resizeSection(row, height);
}

void DataGrid::fitVisibleRowHeights()
{
    // Only the rows in sight are measured, so a long list costs no more than a short one.
    if (!m_autoRowHeight || m_filter->rowCount() == 0)
        return;
    // rowAt gives -1 outside the rows. First falls back to 0, and last to the final row when the
    // viewport reaches below the rows. For example, with 100 rows that all fit, rows 0 to 99 are
    // measured; when rows 10 to 24 are in sight, only those are.
    const int first = std::max(0, m_table->rowAt(0));
    int last = m_table->rowAt(m_table->viewport()->height() - 1);
    if (last < 0)
        last = m_filter->rowCount() - 1;
    for (int row = first; row <= last; ++row)
        m_table->resizeRowToContents(row);
}

void DataGrid::showGroupedView(bool grouped)
{
    QAbstractItemView *before = activeView();
    QAbstractItemView *after = grouped ? static_cast<QAbstractItemView *>(m_tree) : m_table;
    if (before == after)
        return;
    // View indexes belong to different proxies, so the current cell travels as a source model
    // index. fromModel runs after the stack switch and so maps into the new view.
    const QModelIndex current = toModel(before->currentIndex());
    const bool focused = before->hasFocus();
    m_stack->setCurrentWidget(after);
    m_footer->setView(after, grouped ? static_cast<QHeaderView *>(m_treeHeader) : m_tableHeader);
    if (current.isValid()) {
        const QModelIndex target = fromModel(current);
        if (target.isValid())
            after->setCurrentIndex(target);
    }
    if (focused)
        after->setFocus();
}

bool DataGrid::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize && (watched == m_table->viewport() || watched == m_tree->viewport())) {
        applyAutoWidth();
        fitVisibleRowHeights();
    }
    // Only watches; every event still goes on to its target.
    return QWidget::eventFilter(watched, event);
}

QModelIndex DataGrid::toFilter(const QModelIndex &viewIndex) const
{
    if (!viewIndex.isValid())
        return {};
    // Indexes of any other model give an invalid result.
    if (viewIndex.model() == m_grouping)
        return m_grouping->mapToSource(viewIndex);
    return viewIndex.model() == m_filter ? viewIndex : QModelIndex();
}

QModelIndex DataGrid::fromFilter(const QModelIndex &filterIndex) const
{
    // Maps into whichever view is active, so the result depends on the stack's current page.
    if (activeView() == m_tree)
        return m_grouping->mapFromSource(filterIndex);
    return filterIndex;
}

QModelIndex DataGrid::toModel(const QModelIndex &viewIndex) const
{
    return m_filter->mapToSource(toFilter(viewIndex));
}

QModelIndex DataGrid::fromModel(const QModelIndex &modelIndex) const
{
    return fromFilter(m_filter->mapFromSource(modelIndex));
}

void DataGrid::showError(const QString &text)
{
    if (m_message)
        m_message(text);
}

// Without a confirm function the answer is No, so a destructive step is not taken.
bool DataGrid::confirm(const QString &question) { return m_confirm ? m_confirm(question) : false; }
