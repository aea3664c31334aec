// The grid's columns and looks: grid mode, captions, best fit, shared widths,
// check-box columns, read-only, hidden and non-focusable columns, colours.
#include "GridTestModel.h"
#include "GridTestSupport.h"

#include "models/CellValue.h"
#include "models/ColumnFilterProxyModel.h"
#include "ui/DataGrid.h"
#include "ui/GridFooter.h"
#include "ui/GridHeaderView.h"

#include <QHeaderView>
#include <QMenu>
#include <QSignalSpy>
#include <QAbstractItemModelTester>
#include <QTest>

#include <numeric>

namespace {

// Each row holds three cells: the id i, the text "Name i" and i modulo 7, so the third column
// repeats in a cycle of seven. For example, row 9 is {9, "Name 9", 2}.
std::vector<QVariantList> numberedRows(int count)
{
    std::vector<QVariantList> rows;
    for (int i = 0; i < count; ++i)
        rows.push_back({i, QString("Name %1").arg(i), i % 7});
    return rows;
}

// A model that fetches lazily and sorts its own rows (as the console's result
// model does), recording each sort() it is asked for.
class SelfSortingModel : public QAbstractTableModel
{
public:
    // Only the first packet counts as loaded at the start, or every row if there are fewer. With
    // 250 rows and a packet of 100, rowCount starts at 100.
    SelfSortingModel(std::vector<QVariantList> rows, int packet) : m_all(std::move(rows)), m_packet(packet)
    {
        m_loaded = std::min<int>(packet, int(m_all.size()));
    }
    // Only loaded rows are reported, and only at the top level; any valid parent has no children,
    // so the table stays flat.
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : m_loaded; }
    // The column count is fixed at three whatever the rows hold. The test data always fills three
    // cells.
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : 3; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        // Only display and edit roles carry a value. QVariantList::value returns an invalid
        // QVariant for a column past the row's end.
        if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
            return {};
        return m_all[index.row()].value(index.column());
    }
    // More rows remain only at the top level, and only while fewer than all rows are loaded.
    bool canFetchMore(const QModelIndex &parent) const override { return !parent.isValid() && m_loaded < int(m_all.size()); }
    void fetchMore(const QModelIndex &parent) override
    {
        if (!canFetchMore(parent))
            return;
        // The next packet is clamped at the end. With 200 of 250 loaded and a packet of 100, next
        // is 250, so rows 200..249 are inserted.
        const int next = std::min<int>(m_loaded + m_packet, int(m_all.size()));
        beginInsertRows({}, m_loaded, next - 1);
        m_loaded = next;
        endInsertRows();
    }
    // The rows loaded at call time are recorded first, so tests can tell whether the grid fetched
    // everything before asking for the sort. The sort then reorders all stored rows, loaded or
    // not.
    void sort(int column, Qt::SortOrder order) override
    {
        sorts.append({column, order, m_loaded});
        // The layout signal is sent before the persistent indexes are read. This lets attached
        // views store them, and they are moved below before layoutChanged.
        emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        const QModelIndexList from = persistentIndexList();
        // order_ starts as 0..n-1 and ends up listing old row numbers in their new order.
        // stable_sort keeps rows that compare equal in their previous order.
        std::vector<int> order_(m_all.size());
        std::iota(order_.begin(), order_.end(), 0);
        std::stable_sort(order_.begin(), order_.end(), [&](int a, int b) {
            const int c = CompareCellValues(m_all[a].value(column), m_all[b].value(column));
            // The sign from CompareCellValues picks the direction. A tie gives false either way,
            // so equal rows never swap.
            return order == Qt::AscendingOrder ? c < 0 : c > 0;
        });
        std::vector<QVariantList> sorted;
        // newRow is the inverse of order_ and maps each old row to its new position. If old row 5
        // comes first, order_[0] is 5 and newRow[5] is 0.
        std::vector<int> newRow(m_all.size());
        for (std::size_t i = 0; i < order_.size(); ++i) {
            sorted.push_back(m_all[order_[i]]);
            newRow[order_[i]] = int(i);
        }
        m_all.swap(sorted);
        QModelIndexList to;
        // Each persistent index moves with its row to the row's new position; the column stays the
        // same.
        for (const QModelIndex &index : from)
            to.append(this->index(newRow[index.row()], index.column()));
        changePersistentIndexList(from, to);
        emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    }
    // The reset leaves the data as it is, but views must treat every row as new. The grid then
    // forgets its sort column, as the self-sorting test checks.
    void reload()
    {
        beginResetModel();
        endResetModel();
    }

    // This holds one sort() request: the column, the order, and how many rows were loaded when it
    // came.
    struct SortCall {
        int column;
        Qt::SortOrder order;
        int rowsLoaded;
    };
    // The list is public so tests can count the sort requests and inspect them.
    QList<SortCall> sorts;

private:
    std::vector<QVariantList> m_all;
    int m_packet;
    int m_loaded;
};

// Names whose order ignores case and differs from the ids'.
std::vector<QVariantList> mixedCaseRows(int count)
{
    // Odd rows read "name", even rows "NAME", followed by (i*37) % count padded to three digits.
    // The third column is i % 7. With count 250, 37 shares no factor with 250, so each number
    // 000..249 appears once. For example, i=1 gives "name 037" and i=223 gives "name 001", since
    // 37*223 = 8251 ≡ 1. The tests expect the name column to sort by number whatever the case.
    std::vector<QVariantList> rows;
    for (int i = 0; i < count; ++i)
        rows.push_back({i, (i % 2 ? QString("name %1") : QString("NAME %1")).arg((i * 37) % count, 3, 10, QChar(u'0')), i % 7});
    return rows;
}

QStringList shownColumn(const QAbstractItemModel *model, int column)
{
    // This reads the display text of every top-level row of one column. Tests pass the view's
    // model, so the list shows the proxy's filtering and order.
    QStringList texts;
    for (int row = 0; row < model->rowCount(); ++row)
        texts << model->index(row, column).data().toString();
    return texts;
}

QAction *findAction(QMenu *menu, const QString &text)
{
    // Only the menu's own actions are searched, and the text must match exactly. The result is
    // nullptr when nothing matches.
    for (QAction *action : menu->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

// The overview's mark column: 44 pixels, fixed, check box 1/0.
GridColumn markColumn()
{
    // Width, minWidth and maxWidth are all 44 and the width is fixed. The best-fit and auto-width
    // tests expect this column to stay at 44 pixels.
    GridColumn column;
    column.caption = QString();
    column.width = 44;
    column.minWidth = 44;
    column.maxWidth = 44;
    column.fixedWidth = true;
    column.checkBox = true;
    column.checkedValue = 1;
    column.uncheckedValue = 0;
    column.alignment = Qt::AlignRight | Qt::AlignVCenter;
    return column;
}

} // namespace

// QTEST_MAIN runs each private slot as a test. A slot ending in _data supplies the rows for the
// slot of the same name.
class TestDataGridColumns : public QObject
{
    Q_OBJECT

private slots:
    void gridModeKeepsLazyModelLazy();
    void gridModeOffLoadsEverything();
    void headerClickSortsAfterFetchingAll();
    void headerClickSortsThroughASelfSortingModel();
    void selfSortingModelIsLeftAloneUnlessAsked();
    void ownerFetchesRowsBeforeOperations_data();
    void ownerFetchesRowsBeforeOperations();
    void captionsAndHiddenColumns();
    void bestFitLooksAtFirstRowsOnly();
    void bestFitFromHeaderMenuAndBounds();
    void autoWidthSharesGridWidth();
    void checkBoxToggles_data();
    void checkBoxToggles();
    void checkBoxSpaceKeyTogglesAndPosts();
    void readOnlyColumnsOpenNoEditor();
    void nonFocusableColumnIsSkipped();
    void oddRowsAndGridLinesColours();
    void emptyGridPaintsItsText();
    void wholeRowSelection();
};

void TestDataGridColumns::gridModeKeepsLazyModelLazy()
{
    // Grid mode is expected to be on after setModel. Showing the grid reads only the loaded packet
    // and never calls fetchMore.
    DataGrid grid;
    GridTestModel model({"ID", "NAME", "N"}, numberedRows(250), 100);
    grid.setModel(&model);
    QVERIFY(ShownWidget::show(grid, QSize(600, 300)));
    QVERIFY(grid.gridMode());
    QCOMPARE(model.rowCount(), 100);
    QCOMPARE(model.fetches, 0);
    // Scrolling to the end asks for the next packet only.
    grid.tableView()->scrollToBottom();
    // QTRY polls because the fetch is triggered by the scroll rather than inside the call. One
    // packet is fetched (100 to 200), and 50 rows are still left to fetch.
    QTRY_COMPARE(model.rowCount(), 200);
    QVERIFY(model.canFetchMore({}));
}

void TestDataGridColumns::gridModeOffLoadsEverything()
{
    // Switching grid mode off loads all 250 rows at once. It sends gridModeChanged exactly once,
    // carrying false.
    DataGrid grid;
    GridTestModel model({"ID", "NAME", "N"}, numberedRows(250), 100);
    grid.setModel(&model);
    QSignalSpy changed(&grid, &DataGrid::gridModeChanged);
    grid.setGridMode(false);
    QCOMPARE(model.rowCount(), 250);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().first().toBool(), false);
    QCOMPARE(grid.recordCount(), 250);
}

void TestDataGridColumns::headerClickSortsAfterFetchingAll()
{
    // A click on header section 0 turns grid mode off and loads all 250 rows before the sort. A
    // second click on the same section flips the order to descending.
    DataGrid grid;
    GridTestModel model({"ID", "NAME", "N"}, numberedRows(250), 100);
    grid.setModel(&model);
    QVERIFY(ShownWidget::show(grid, QSize(600, 300)));
    QSignalSpy sorting(&grid, &DataGrid::sortingChanged);
    QHeaderView *header = grid.tableView()->horizontalHeader();
    // The click point is the middle of section 0 in header viewport coordinates: the section's
    // left edge plus half its width, at half the header's height.
    const QPoint center(header->sectionViewportPosition(0) + header->sectionSize(0) / 2, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, center);
    QCOMPARE(sorting.count(), 1);
    QVERIFY(!grid.gridMode());
    QCOMPARE(model.rowCount(), 250);
    QCOMPARE(grid.sortColumn(), 0);
    QCOMPARE(grid.tableView()->model()->index(0, 0).data().toInt(), 0);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, center);
    QCOMPARE(grid.sortOrder(), Qt::DescendingOrder);
    // The highest id of all rows, not only of the first packet.
    QCOMPARE(grid.tableView()->model()->index(0, 0).data().toInt(), 249);
}

void TestDataGridColumns::headerClickSortsThroughASelfSortingModel()
{
    DataGrid grid;
    SelfSortingModel model(mixedCaseRows(250), 100);
    // The tester watches the model's signals during the whole test and reports any inconsistency
    // as a QtTest failure.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Source sorting is switched on before setModel, so header clicks reach SelfSortingModel::sort
    // instead of the proxy.
    grid.setSortThroughSource(true);
    grid.setModel(&model);
    QVERIFY(ShownWidget::show(grid, QSize(600, 300)));
    QSignalSpy sorting(&grid, &DataGrid::sortingChanged);
    QHeaderView *header = grid.tableView()->horizontalHeader();
    const QPoint center(header->sectionViewportPosition(1) + header->sectionSize(1) / 2, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, center);

    // The model sorted itself, after every row was fetched; the proxy only passes its order on.
    QCOMPARE(model.sorts.size(), 1);
    QCOMPARE(model.sorts[0].column, 1);
    QCOMPARE(model.sorts[0].order, Qt::AscendingOrder);
    QCOMPARE(model.sorts[0].rowsLoaded, 250);
    // The proxy's sort column stays -1, so the proxy adds no sort of its own on top of the model's
    // order.
    QCOMPARE(grid.filterModel()->sortColumn(), -1);
    QCOMPARE(sorting.count(), 1);
    QCOMPARE(grid.sortColumn(), 1);
    QVERIFY(header->isSortIndicatorShown());
    QCOMPARE(header->sortIndicatorSection(), 1);
    const QStringList shown = shownColumn(grid.tableView()->model(), 1);
    QCOMPARE(shown.size(), 250);
    // From mixedCaseRows: "NAME 000" comes from row 0, "name 001" from row 223, and "name 249"
    // from row 27, since 37*27 = 999 ≡ 249.
    QCOMPARE(shown.first(), QStringLiteral("NAME 000"));
    QCOMPARE(shown.at(1), QStringLiteral("name 001"));
    QCOMPARE(shown.last(), QStringLiteral("name 249"));

    // The second click asks the model for the descending order.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, center);
    QCOMPARE(model.sorts.size(), 2);
    QCOMPARE(model.sorts[1].order, Qt::DescendingOrder);
    QCOMPARE(grid.sortOrder(), Qt::DescendingOrder);
    QCOMPARE(grid.tableView()->model()->index(0, 1).data().toString(), QStringLiteral("name 249"));

    // A filter keeps the model's order.
    QStringList expectedFiltered;
    // The expected list is built from the rows in their shown (descending) order, keeping those
    // whose third column is 3.
    const QAbstractItemModel *shownModel = grid.tableView()->model();
    for (int row = 0; row < shownModel->rowCount(); ++row) {
        if (shownModel->index(row, 2).data().toInt() == 3)
            expectedFiltered << shownModel->index(row, 1).data().toString();
    }
    grid.setColumnFilter(2, ColumnFilter::valueList({QStringLiteral("3")}, false));
    const QStringList filtered = shownColumn(grid.tableView()->model(), 1);
    // Rows with i % 7 == 3 among 0..249 are 3, 10, ..., 248, which makes (248-3)/7+1 = 36 rows.
    QCOMPARE(filtered.size(), 36);
    QCOMPARE(filtered, expectedFiltered);
    // The sort count is unchanged, so the filter did not ask the model to sort again.
    QCOMPARE(model.sorts.size(), 2);
    grid.clearFilters();

    // Clearing the sort keeps the rows where they are and hides the indicator.
    grid.clearSorting();
    QCOMPARE(grid.sortColumn(), -1);
    QVERIFY(!header->isSortIndicatorShown());
    // Clearing the sort sends no new sort() to the model, so the descending order of the last sort
    // stays on screen.
    QCOMPARE(model.sorts.size(), 2);
    QCOMPARE(grid.tableView()->model()->index(0, 1).data().toString(), QStringLiteral("name 249"));

    // A model that reads its rows again brings them in a new order: no column is sorted then.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, center);
    QCOMPARE(grid.sortColumn(), 1);
    model.reload();
    QCOMPARE(grid.sortColumn(), -1);
    QVERIFY(!header->isSortIndicatorShown());
}

void TestDataGridColumns::selfSortingModelIsLeftAloneUnlessAsked()
{
    // Without source sorting, the proxy does the sort. model.sorts stays empty and the proxy
    // reports column 1.
    DataGrid grid;
    SelfSortingModel model(mixedCaseRows(250), 100);
    grid.setModel(&model);
    grid.sortByColumn(1, Qt::DescendingOrder);
    QVERIFY(model.sorts.isEmpty());
    QCOMPARE(grid.filterModel()->sortColumn(), 1);
    QCOMPARE(grid.tableView()->model()->index(0, 1).data().toString(), QStringLiteral("name 249"));

    // Switching over drops the proxy's sort; the next sort goes to the model.
    grid.setSortThroughSource(true);
    QCOMPARE(grid.sortColumn(), -1);
    QCOMPARE(grid.filterModel()->sortColumn(), -1);
    grid.sortByColumn(0, Qt::DescendingOrder);
    QCOMPARE(model.sorts.size(), 1);
    QCOMPARE(grid.tableView()->model()->index(0, 0).data().toInt(), 249);
    grid.setSortThroughSource(false);
    QCOMPARE(grid.sortColumn(), -1);
    grid.sortByColumn(0, Qt::AscendingOrder);
    QCOMPARE(model.sorts.size(), 1);
    QCOMPARE(grid.tableView()->model()->index(0, 0).data().toInt(), 0);
}

namespace {

// These are the operations that need every row. The data table stores them as int, and the test
// turns them back with Operation(operation).
enum class Operation { HeaderClick, Filter, IncrementalSearch, Footer, Grouping };

} // namespace

void TestDataGridColumns::ownerFetchesRowsBeforeOperations_data()
{
    QTest::addColumn<int>("operation");
    QTest::newRow("header click") << int(Operation::HeaderClick);
    QTest::newRow("column filter") << int(Operation::Filter);
    QTest::newRow("incremental search") << int(Operation::IncrementalSearch);
    QTest::newRow("footer") << int(Operation::Footer);
    QTest::newRow("grouping") << int(Operation::Grouping);
}

// The owner of a slowly fetching model reads the rows itself (behind a wait
// window that can stop it). Stopped, the operation is not done: the rows
// read so far stay unsorted, grid mode stays on and the grid goes on
// working; completed, the operation runs on every row.
void TestDataGridColumns::ownerFetchesRowsBeforeOperations()
{
    QFETCH(int, operation);
    DataGrid grid;
    SelfSortingModel model(mixedCaseRows(250), 100);
    grid.setSortThroughSource(true);
    grid.setModel(&model);
    QVERIFY(ShownWidget::show(grid, QSize(600, 300)));
    int asked = 0;
    bool stop = true;
    // The fetch function counts its calls and always fetches one more packet. If stop is set, it
    // returns false right away, leaving 200 rows loaded. Otherwise it fetches to the end and
    // returns true.
    grid.setFetchAllFunction([&] {
        ++asked;
        // A stop after one more packet: those rows stay.
        model.fetchMore({});
        if (stop)
            return false;
        while (model.canFetchMore({}))
            model.fetchMore({});
        return true;
    });
    QHeaderView *header = grid.tableView()->horizontalHeader();
    // The lambda runs the chosen operation and returns whether the operation took effect.
    const auto perform = [&] {
        switch (Operation(operation)) {
        case Operation::HeaderClick:
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                              QPoint(header->sectionViewportPosition(1) + header->sectionSize(1) / 2, header->height() / 2));
            return grid.sortColumn() == 1;
        case Operation::Filter:
            grid.setColumnFilterEnabled(true);
            return grid.columnFilterEnabled();
        case Operation::IncrementalSearch:
            grid.setIncrementalSearch(true);
            return grid.incrementalSearch();
        case Operation::Footer:
            grid.setFooterVisible(true);
            return grid.footerVisible() && grid.footer()->isVisible();
        case Operation::Grouping:
            grid.groupByColumn(2);
            return grid.groupColumns() == QList<int>{2};
        }
        return false;
    };

    // The stopped attempt leaves the operation undone. The 200 rows keep their order (row 0 is id
    // 0), no sort reaches the model, grid mode stays on and editing stays enabled.
    QVERIFY(!perform());
    QCOMPARE(asked, 1);
    QVERIFY(grid.gridMode());
    QCOMPARE(model.rowCount(), 200);
    QVERIFY(model.sorts.isEmpty());
    QCOMPARE(grid.sortColumn(), -1);
    QVERIFY(!header->isSortIndicatorShown());
    QCOMPARE(grid.tableView()->model()->index(0, 0).data().toInt(), 0);
    QVERIFY(grid.editingEnabled());

    // Asked again, the owner reads the rest: the operation sees every row.
    stop = false;
    QVERIFY(perform());
    QCOMPARE(asked, 2);
    QVERIFY(!grid.gridMode());
    QCOMPARE(model.rowCount(), 250);
    // Only a header click sorts. The model sorts once with all 250 rows loaded, so the last
    // ascending row is "name 249".
    if (Operation(operation) == Operation::HeaderClick) {
        QCOMPARE(model.sorts.size(), 1);
        QCOMPARE(model.sorts[0].rowsLoaded, 250);
        QCOMPARE(grid.tableView()->model()->index(249, 1).data().toString(), QStringLiteral("name 249"));
    }
    // Every row is there: nothing more to ask for.
    grid.sortByColumn(0, Qt::DescendingOrder);
    QCOMPARE(asked, 2);
}

void TestDataGridColumns::captionsAndHiddenColumns()
{
    // An empty caption gives an empty header text, and a set caption replaces the model's header.
    // Columns without settings keep the model's header, here "RECORDCOUNT". A hidden column drops
    // out of visibleColumns.
    DataGrid grid;
    GridTestModel *model = makeTableList(&grid);
    grid.setModel(model);
    grid.setColumn(0, markColumn());
    GridColumn name;
    name.caption = QString("Tabellenname");
    grid.setColumn(1, name);
    QHeaderView *header = grid.tableView()->horizontalHeader();
    QCOMPARE(header->model()->headerData(0, Qt::Horizontal).toString(), QString());
    QCOMPARE(header->model()->headerData(1, Qt::Horizontal).toString(), QString("Tabellenname"));
    QCOMPARE(header->model()->headerData(2, Qt::Horizontal).toString(), QString("RECORDCOUNT"));
    grid.setColumnVisible(2, false);
    QVERIFY(header->isSectionHidden(2));
    QCOMPARE(grid.visibleColumns(), QList<int>({0, 1}));
    grid.setColumnVisible(2, true);
    QCOMPARE(grid.visibleColumns(), QList<int>({0, 1, 2}));
    // A reset of the model (the list reloaded) keeps the options; resetColumns drops them.
    grid.setColumnVisible(2, false);
    model->reload();
    QCOMPARE(header->model()->headerData(1, Qt::Horizontal).toString(), QString("Tabellenname"));
    QVERIFY(header->isSectionHidden(2));
    // resetColumns brings back the model's captions and visibility and drops the check-box setting
    // of column 0.
    grid.resetColumns();
    QCOMPARE(header->model()->headerData(1, Qt::Horizontal).toString(), QString("TABLENAME"));
    QVERIFY(!header->isSectionHidden(2));
    QCOMPARE(grid.column(0).checkBox, false);
}

void TestDataGridColumns::bestFitLooksAtFirstRowsOnly()
{
    // In this single-column table, row 20 holds 40 'M's and row 120 holds 120 'M's. The default
    // fit is at least as wide as the first and narrower than the second, so the default sample
    // covers row 20 but not row 120. Raising the limit to 200 rows takes row 120 in.
    std::vector<QVariantList> rows;
    for (int i = 0; i < 150; ++i)
        rows.push_back({QString("kurz")});
    rows[20] = {QString(40, QChar('M'))};
    rows[120] = {QString(120, QChar('M'))};
    DataGrid grid;
    GridTestModel model({"T"}, rows);
    grid.setModel(&model);
    grid.resize(2000, 300);
    const QFontMetrics metrics(grid.tableView()->font());
    grid.bestFit(0);
    const int fitted = grid.columnWidth(0);
    QVERIFY2(fitted >= metrics.horizontalAdvance(QString(40, QChar('M'))), qPrintable(QString::number(fitted)));
    QVERIFY2(fitted < metrics.horizontalAdvance(QString(120, QChar('M'))), qPrintable(QString::number(fitted)));
    grid.setBestFitMaxRowCount(200);
    grid.bestFit(0);
    QVERIFY(grid.columnWidth(0) >= metrics.horizontalAdvance(QString(120, QChar('M'))));
}

void TestDataGridColumns::bestFitFromHeaderMenuAndBounds()
{
    // The header menu of column 1 fits only that column, so column 2 keeps its 20 pixels. The
    // all-columns action fits column 2 to at least its caption's width.
    DataGrid grid;
    GridTestModel *model = makeTableList(&grid);
    grid.setModel(model);
    grid.setColumn(0, markColumn());
    grid.setColumnWidth(1, 20);
    grid.setColumnWidth(2, 20);
    QMenu *menu = grid.createHeaderMenu(1);
    QAction *fit = findAction(menu, "Optimale Breite");
    QVERIFY(fit);
    fit->trigger();
    const QFontMetrics metrics(grid.tableView()->font());
    QVERIFY(grid.columnWidth(1) >= metrics.horizontalAdvance("Zahlung"));
    QCOMPARE(grid.columnWidth(2), 20);
    QAction *fitAll = findAction(menu, "Optimale Spaltenbreite (alle Spalten)");
    QVERIFY(fitAll);
    fitAll->trigger();
    QVERIFY(grid.columnWidth(2) >= metrics.horizontalAdvance("RECORDCOUNT"));
    // The mark column's best fit stays at its 44 pixels.
    QCOMPARE(grid.columnWidth(0), 44);
    // A fixed column offers no best fit of its own.
    QMenu *markMenu = grid.createHeaderMenu(0);
    // A fixed column's menu still lists the best-fit action, but it is disabled.
    QVERIFY(!findAction(markMenu, "Optimale Breite")->isEnabled());
}

void TestDataGridColumns::autoWidthSharesGridWidth()
{
    // With auto width on, the columns fill the viewport exactly. The fixed mark column keeps 44
    // pixels, and the others share the rest in the ratio 512:304 within 2%. For example, if 956
    // pixels remained, column 1 would get about 600 and column 2 about 356.
    DataGrid grid;
    GridTestModel *model = makeTableList(&grid);
    grid.setModel(model);
    grid.setColumn(0, markColumn());
    GridColumn name;
    name.width = 512;
    grid.setColumn(1, name);
    GridColumn count;
    count.width = 304;
    grid.setColumn(2, count);
    grid.setAutoWidth(true);
    QVERIFY(ShownWidget::show(grid, QSize(1000, 300)));
    const int available = grid.tableView()->viewport()->width();
    QCOMPARE(grid.columnWidth(0) + grid.columnWidth(1) + grid.columnWidth(2), available);
    QCOMPARE(grid.columnWidth(0), 44);
    const double ratio = double(grid.columnWidth(1)) / grid.columnWidth(2);
    QVERIFY2(qAbs(ratio - 512.0 / 304.0) < 0.02, qPrintable(QString::number(ratio)));
    grid.resize(600, 300);
    // QTRY waits for the widths to follow the new size. The sum must again equal the viewport
    // width.
    QTRY_COMPARE(grid.columnWidth(0) + grid.columnWidth(1) + grid.columnWidth(2), grid.tableView()->viewport()->width());
    QCOMPARE(grid.columnWidth(0), 44);
}

void TestDataGridColumns::checkBoxToggles_data()
{
    // Each row gives the checked and unchecked values, the cell's starting value, and the value
    // expected after one click.
    QTest::addColumn<QVariant>("checked");
    QTest::addColumn<QVariant>("unchecked");
    QTest::addColumn<QVariant>("start");
    QTest::addColumn<QVariant>("afterClick");
    QTest::newRow("1/0 from 0") << QVariant(1) << QVariant(0) << QVariant(0) << QVariant(1);
    QTest::newRow("1/0 from 1") << QVariant(1) << QVariant(0) << QVariant(1) << QVariant(0);
    // An empty cell counts as unchecked, so the first click writes the checked value.
    QTest::newRow("1/0 empty shows unchecked") << QVariant(1) << QVariant(0) << QVariant() << QVariant(1);
    QTest::newRow("T/F text") << QVariant("T") << QVariant("F") << QVariant("T") << QVariant("F");
    QTest::newRow("text 1/0 of the generator grid") << QVariant("1") << QVariant("0") << QVariant("0") << QVariant("1");
}

void TestDataGridColumns::checkBoxToggles()
{
    QFETCH(QVariant, checked);
    QFETCH(QVariant, unchecked);
    QFETCH(QVariant, start);
    QFETCH(QVariant, afterClick);
    DataGrid grid;
    // The second row holds the unchecked value. Only row 0's cell is clicked.
    GridTestModel model({"MARK", "NAME"}, {{start, "a"}, {unchecked, "b"}});
    grid.setModel(&model);
    GridColumn mark = markColumn();
    mark.checkedValue = checked;
    mark.uncheckedValue = unchecked;
    grid.setColumn(0, mark);
    QVERIFY(ShownWidget::show(grid, QSize(400, 200)));
    QTableView *view = grid.tableView();
    const QRect cell = view->visualRect(view->model()->index(0, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    // The values are compared as text, so an int 1 and the string "1" count as equal.
    QCOMPARE(model.value(0, 0).toString(), afterClick.toString());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    // The second click writes the opposite of afterClick, checking that toggling works in both
    // directions.
    QCOMPARE(model.value(0, 0).toString(), (afterClick.toString() == checked.toString() ? unchecked : checked).toString());
    // No editor opens on a check-box cell.
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    QVERIFY(!view->indexWidget(view->model()->index(0, 0)));
}

void TestDataGridColumns::checkBoxSpaceKeyTogglesAndPosts()
{
    DataGrid grid;
    GridTestModel *model = makeTableList(&grid);
    grid.setModel(model);
    grid.setColumn(0, markColumn());
    // Incremental search is on so the test can show that Space still toggles the mark in column 0.
    grid.setIncrementalSearch(true); // the overview searches and still toggles marks
    grid.setIncrementalSearchColumn(1);
    QVERIFY(ShownWidget::show(grid));
    grid.setCurrentModelRow(2, 0);
    grid.tableView()->setFocus();
    const int submits = model->submits;
    QTest::keyClick(grid.tableView(), Qt::Key_Space);
    QCOMPARE(model->value(2, 0).toInt(), 1);
    // Each toggle by the Space key also posts the row, so submits goes up by exactly one.
    QCOMPARE(model->submits, submits + 1);
    QTest::keyClick(grid.tableView(), Qt::Key_Space);
    QCOMPARE(model->value(2, 0).toInt(), 0);
    // The space key in another column is not a toggle.
    grid.setCurrentModelRow(2, 2);
    QTest::keyClick(grid.tableView(), Qt::Key_Space);
    QCOMPARE(model->value(2, 0).toInt(), 0);
    // A read-only mark column does not toggle.
    GridColumn readOnly = markColumn();
    readOnly.readOnly = true;
    grid.setColumn(0, readOnly);
    grid.setCurrentModelRow(2, 0);
    QTest::keyClick(grid.tableView(), Qt::Key_Space);
    QCOMPARE(model->value(2, 0).toInt(), 0);
}

void TestDataGridColumns::readOnlyColumnsOpenNoEditor()
{
    // Typing into the read-only name column opens no editor and leaves "Artikel" unchanged.
    DataGrid grid;
    GridTestModel *model = makeTableList(&grid);
    grid.setModel(model);
    GridColumn name;
    name.readOnly = true;
    grid.setColumn(1, name);
    QVERIFY(ShownWidget::show(grid));
    QTableView *view = grid.tableView();
    grid.setCurrentModelRow(0, 1);
    view->setFocus();
    QTest::keyClick(view, Qt::Key_X);
    QVERIFY(!view->indexWidget(view->currentIndex()));
    QCOMPARE(model->value(0, 1).toString(), QString("Artikel"));
    // The editable column opens its editor on typing.
    grid.setCurrentModelRow(0, 2);
    QTest::keyClick(view, Qt::Key_5);
    QVERIFY(view->indexWidget(view->currentIndex()));
}

void TestDataGridColumns::nonFocusableColumnIsSkipped()
{
    // Column 2 cannot take the cursor, so Right from column 1 stays put. Tab wraps to column 0 of
    // the next row, and a click into column 2 puts the cursor in column 1 of the clicked row.
    DataGrid grid;
    GridTestModel *model = makeTableList(&grid);
    grid.setModel(model);
    grid.setColumn(0, markColumn());
    GridColumn count;
    count.readOnly = true;
    count.focusable = false;
    grid.setColumn(2, count);
    QVERIFY(ShownWidget::show(grid, QSize(600, 300)));
    QTableView *view = grid.tableView();
    view->setFocus();
    grid.setCurrentModelRow(0, 1);
    QTest::keyClick(view, Qt::Key_Right);
    QCOMPARE(grid.currentModelIndex().column(), 1);
    // Tab wraps to the next row's first cell, past the count column.
    QTest::keyClick(view, Qt::Key_Tab);
    QCOMPARE(grid.currentModelIndex().row(), 1);
    QCOMPARE(grid.currentModelIndex().column(), 0);
    // A click into the count column leaves the cursor in the row's name cell.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(3, 2)).center());
    QCOMPARE(grid.currentModelIndex().row(), 3);
    QCOMPARE(grid.currentModelIndex().column(), 1);
}

void TestDataGridColumns::oddRowsAndGridLinesColours()
{
    DataGrid grid;
    GridTestModel *model = makeTableList(&grid);
    grid.setModel(model);
    QVERIFY(ShownWidget::show(grid, QSize(600, 300)));
    QTableView *view = grid.tableView();
    // Selection and the current index are cleared so no highlight covers the sampled pixels.
    view->clearSelection();
    view->setCurrentIndex({});
    const QImage image = view->viewport()->grab().toImage();
    const QRect row0 = view->visualRect(view->model()->index(0, 1));
    const QRect row1 = view->visualRect(view->model()->index(1, 1));
    const QColor tooltip = view->palette().color(QPalette::ToolTipBase);
    // The sample lies right of centre, two pixels below the cell's top. Odd row 1 is painted in
    // the palette's ToolTipBase colour; even row 0 is not.
    QCOMPARE(image.pixelColor(row1.center().x() + row1.width() / 3, row1.top() + 2).rgb(), tooltip.rgb());
    QVERIFY(image.pixelColor(row0.center().x() + row0.width() / 3, row0.top() + 2).rgb() != tooltip.rgb());
    // The grid line right of the cell is silver.
    const int lineX = view->columnViewportPosition(2) - 1;
    QCOMPARE(image.pixelColor(lineX, row0.center().y()), QColor(192, 192, 192));
}

void TestDataGridColumns::emptyGridPaintsItsText()
{
    // inkIn counts the pixels in the top 40 rows of the viewport that differ from the palette's
    // Base colour. More than 20 means something was drawn there.
    const auto inkIn = [](DataGrid &grid) {
        QTableView *view = grid.tableView();
        const QImage image = view->viewport()->grab().toImage();
        const QRgb base = view->palette().color(QPalette::Base).rgb();
        int ink = 0;
        for (int y = 0; y < 40 && y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                ink += image.pixel(x, y) != base;
        return ink;
    };
    QCOMPARE(DataGrid::emptyText(), QString("<Keine Daten zum Anzeigen vorhanden>"));
    DataGrid grid;
    GridTestModel empty({"A", "B"}, {});
    grid.setModel(&empty);
    QVERIFY(ShownWidget::show(grid, QSize(500, 200)));
    QVERIFY(inkIn(grid) > 20);
    // Without a model the viewport shows the text too; with rows there is no hint.
    DataGrid bare;
    QVERIFY(ShownWidget::show(bare, QSize(500, 200)));
    QVERIFY(inkIn(bare) > 20);
}

void TestDataGridColumns::wholeRowSelection()
{
    // With row select on, a click on one cell of row 2 selects all three of its cells.
    DataGrid grid;
    GridTestModel *model = makeTableList(&grid);
    grid.setModel(model);
    grid.setRowSelect(true);
    QVERIFY(ShownWidget::show(grid));
    QTableView *view = grid.tableView();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(2, 1)).center());
    QCOMPARE(view->selectionModel()->selectedIndexes().size(), 3);
    QVERIFY(view->selectionModel()->isRowSelected(2, {}));
}

QTEST_MAIN(TestDataGridColumns)
#include "tst_gui_datagrid_columns.moc"
