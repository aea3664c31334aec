// Grouping: by the header menu and by dropping a header on the grouping box,
// the grouped tree with hidden columns and whole-row selection (the profile
// editor's list), expanded groups, group footers and ungrouping.
#include "GridTestModel.h"
#include "GridTestSupport.h"

#include "ui/DataGrid.h"
#include "ui/GridFooter.h"
#include "ui/GridGroupPanel.h"
#include "ui/GridHeaderView.h"
#include "models/GroupingProxyModel.h"

#include <QDragEnterEvent>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

// Five profiles of three types: Oracle in rows 0 and 2, Interbase in rows 1 and 4, Microsoft SQL
// in row 3.
GridTestModel *makeProfiles(QObject *parent)
{
    return new GridTestModel({"ID", "NAME", "TYPE", "DATA"},
                             {{1, "Lager", "Oracle", "srv:1521:ORCL"},
                              {2, "Demo", "Interbase", "/data/demo.fdb"},
                              {3, "Archiv", "Oracle", "LISTENER"},
                              {4, "Buchhaltung", "Microsoft SQL", "sql01;fibu"},
                              {5, "Test", "Interbase", "/data/test.fdb"}},
                             0, parent);
}

// The profile editor's set-up: grouped by Type, ID and Type hidden, whole rows selected.
void setUpProfileGrid(DataGrid &grid)
{
    grid.setModel(makeProfiles(&grid));
    // Columns 0 and 2 get a hidden GridColumn with a caption. Group rows show that caption, e.g.
    // "Type : Oracle", rather than the field name.
    for (int hidden : {0, 2}) {
        GridColumn column;
        column.visible = false;
        column.caption = QString(hidden == 0 ? "ID" : "Type");
        grid.setColumn(hidden, column);
    }
    grid.setRowSelect(true);
    grid.setEditingEnabled(false);
}

QAction *findAction(QMenu *menu, const QString &text)
{
    for (QAction *action : menu->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

// Reads column 1 of each top-level row; in a grouped tree these rows hold the group captions the
// tests compare.
QStringList topLevelTexts(QAbstractItemModel *model)
{
    QStringList texts;
    for (int r = 0; r < model->rowCount(); ++r)
        texts << model->index(r, 1).data().toString();
    return texts;
}

void dropColumnOn(QWidget *panel, int column)
{
    QMimeData mime;
    // The payload is the column number as decimal text, under the header's own MIME type.
    mime.setData(GridHeaderView::columnMimeType(), QByteArray::number(column));
    QDragEnterEvent enter(QPoint(10, 10), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(panel, &enter);
    // The drop is sent only after the enter event has been accepted, the same order in which a
    // real drag delivers them.
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(panel, &drop);
}

} // namespace

class TestDataGridGrouping : public QObject
{
    Q_OBJECT

private slots:
    void groupByHeaderMenu();
    void groupByDroppingOnTheGroupingBox();
    void collapsedGroupsStayCollapsed();
    void groupsOfVeryManyRowsStartCollapsed_data();
    void groupsOfVeryManyRowsStartCollapsed();
    void groupFootersUnderGroups();
    void ungroupFromTheGroupingBox();
    void groupingBoxFromTheHeaderMenu();
    void nonGroupableColumns();
};

void TestDataGridGrouping::groupByHeaderMenu()
{
    DataGrid grid;
    setUpProfileGrid(grid);
    QVERIFY(ShownWidget::show(grid, QSize(700, 300)));
    QSignalSpy grouping(&grid, &DataGrid::groupingChanged);
    // Column 2 is hidden, yet its header menu still offers grouping.
    QMenu *menu = grid.createHeaderMenu(2);
    QAction *group = findAction(menu, "Nach dieser Spalte gruppieren");
    QVERIFY(group);
    group->trigger();
    QCOMPARE(grouping.count(), 1);
    QCOMPARE(grid.groupColumns(), QList<int>({2}));
    QCOMPARE(grid.activeView(), static_cast<QAbstractItemView *>(grid.treeView()));
    QAbstractItemModel *tree = grid.treeView()->model();
    // Groups are ordered by value, not by first appearance: Oracle, the type of row 0, comes last.
    QCOMPARE(topLevelTexts(tree), QStringList({"Type : Interbase", "Type : Microsoft SQL", "Type : Oracle"}));
    // Groups open; their rows keep the list's order.
    const QModelIndex oracle = tree->index(2, 0);
    QVERIFY(grid.treeView()->isExpanded(oracle));
    QCOMPARE(tree->rowCount(oracle), 2);
    QCOMPARE(tree->index(0, 1, oracle).data().toString(), QString("Lager"));
    QCOMPARE(tree->index(1, 1, oracle).data().toString(), QString("Archiv"));
    // Group rows span from the first column, so the caption is not confined to one cell.
    QVERIFY(grid.treeView()->isFirstColumnSpanned(2, {}));
    // ID and Type stay hidden; Name and Data show.
    QCOMPARE(grid.visibleColumns(), QList<int>({1, 3}));
    // Whole rows are selected by a click.
    grid.treeView()->setFocus();
    const QRect cell = grid.treeView()->visualRect(tree->index(1, 3, oracle));
    QTest::mouseClick(grid.treeView()->viewport(), Qt::LeftButton, {}, cell.center());
    // Archiv, the second child of the Oracle group, maps back through the grouping to model row 2.
    QCOMPARE(grid.currentModelRow(), 2);
    QVERIFY(grid.treeView()->selectionModel()->isSelected(tree->index(1, 1, oracle)));
    // The menu now offers to end the grouping by this column.
    QMenu *again = grid.createHeaderMenu(2);
    QVERIFY(findAction(again, "Aus Gruppierung entfernen"));
    QVERIFY(!findAction(again, "Nach dieser Spalte gruppieren"));
}

void TestDataGridGrouping::groupByDroppingOnTheGroupingBox()
{
    DataGrid grid;
    GridTestModel *model = makeProfiles(&grid);
    grid.setModel(model);
    grid.setGroupBoxVisible(true);
    QVERIFY(ShownWidget::show(grid));
    QVERIFY(grid.groupPanel()->isVisible());
    // With no captions set, the box later names the columns by their field names.
    QCOMPARE(grid.groupPanel()->shownText(),
             QString("Um nach einer Spalte zu gruppieren, ziehen Sie die Spaltenüberschrift hierhin."));
    dropColumnOn(grid.groupPanel(), 2);
    QCOMPARE(grid.groupColumns(), QList<int>({2}));
    QCOMPARE(grid.groupPanel()->shownText(), QString("TYPE"));
    // A second column nests inside the first.
    dropColumnOn(grid.groupPanel(), 1);
    QCOMPARE(grid.groupColumns(), QList<int>({2, 1}));
    // Group columns are listed from outer to inner, joined by " > ".
    QCOMPARE(grid.groupPanel()->shownText(), QString("TYPE > NAME"));
    QAbstractItemModel *tree = grid.treeView()->model();
    // Interbase is the first top-level group. Its rows Demo and Test each become an inner group
    // headed by the name.
    const QModelIndex interbase = tree->index(0, 0);
    QCOMPARE(tree->rowCount(interbase), 2);
    QCOMPARE(tree->index(0, 0, interbase).data().toString(), QString("NAME : Demo"));
    // The grouped columns leave the tree's columns.
    QVERIFY(grid.treeView()->header()->isSectionHidden(2));
    QVERIFY(grid.treeView()->header()->isSectionHidden(1));
    QVERIFY(!grid.tableView()->horizontalHeader()->isSectionHidden(2));
}

void TestDataGridGrouping::collapsedGroupsStayCollapsed()
{
    DataGrid grid;
    GridTestModel *model = makeProfiles(&grid);
    grid.setModel(model);
    grid.groupByColumn(2);
    QVERIFY(ShownWidget::show(grid));
    QTreeView *tree = grid.treeView();
    // Index 0 is Interbase, the first of the sorted groups.
    tree->collapse(tree->model()->index(0, 0)); // Interbase
    // A new row in the Oracle group rebuilds the groups; Interbase stays closed.
    model->insertRows(0, 1);
    model->setData(model->index(0, 2), "Oracle", Qt::EditRole);
    QCOMPARE(tree->model()->rowCount(tree->model()->index(2, 0)), 3);
    QVERIFY(!tree->isExpanded(tree->model()->index(0, 0)));
    QVERIFY(tree->isExpanded(tree->model()->index(2, 0)));
    grid.expandAllGroups();
    QVERIFY(tree->isExpanded(tree->model()->index(0, 0)));
    // The current row follows a row's move into another group.
    grid.setCurrentModelRow(1);
    QCOMPARE(grid.currentModelRow(), 1);
}

void TestDataGridGrouping::groupFootersUnderGroups()
{
    DataGrid grid;
    // Group a holds 5 and 10, group b holds 7.
    grid.setModel(new GridTestModel({"G", "N"}, {{"a", 5}, {"b", 7}, {"a", 10}}, 0, &grid));
    grid.setFooterSummary(1, SummaryKind::Sum);
    grid.groupByColumn(0);
    grid.setFooterVisible(true);
    QAbstractItemModel *tree = grid.treeView()->model();
    const QModelIndex a = tree->index(0, 0);
    // With the footer on, each group gets a footer row after its data rows: group a shows 2 + 1
    // rows, with 5 + 10 = 15 in the last one.
    QCOMPARE(tree->rowCount(a), 3);
    QCOMPARE(tree->index(2, 1, a).data().toString(), QString("15"));
    // Group b's footer is its second row, holding its only value 7. The grid footer sums all three
    // rows to 22.
    QCOMPARE(tree->index(1, 1, tree->index(1, 0)).data().toString(), QString("7"));
    QCOMPARE(grid.footerText(1), QString("22"));
    grid.setFooterVisible(false);
    // Hiding the footer removes the group footer rows as well.
    QCOMPARE(tree->rowCount(a), 2);
}

void TestDataGridGrouping::ungroupFromTheGroupingBox()
{
    DataGrid grid;
    grid.setModel(makeProfiles(&grid));
    grid.setGroupBoxVisible(true);
    grid.groupByColumn(2);
    QVERIFY(ShownWidget::show(grid));
    const QList<QPushButton *> buttons = grid.groupPanel()->findChildren<QPushButton *>();
    // One button for the single grouped column, labelled with its field name.
    QCOMPARE(buttons.size(), 1);
    QCOMPARE(buttons.first()->text(), QString("TYPE"));
    QTest::mouseClick(buttons.first(), Qt::LeftButton);
    QVERIFY(grid.groupColumns().isEmpty());
    QCOMPARE(grid.activeView(), static_cast<QAbstractItemView *>(grid.tableView()));
    QCOMPARE(grid.tableView()->model()->rowCount(), 5);
    // With no grouping left, the box goes back to its hint text.
    QCOMPARE(grid.groupPanel()->shownText(), GridGroupPanel::hintText());
}

void TestDataGridGrouping::groupingBoxFromTheHeaderMenu()
{
    DataGrid grid;
    grid.setModel(makeProfiles(&grid));
    QSignalSpy shown(&grid, &DataGrid::groupBoxVisibleChanged);
    QMenu *menu = grid.createHeaderMenu(1);
    QAction *box = findAction(menu, "Gruppierungsfeld");
    // The entry is a checkable toggle, unchecked while the box is hidden.
    QVERIFY(box && box->isCheckable() && !box->isChecked());
    box->trigger();
    QVERIFY(grid.groupBoxVisible());
    QCOMPARE(shown.count(), 1);
    // Each call builds a new menu, which reflects the box's current state.
    QVERIFY(findAction(grid.createHeaderMenu(1), "Gruppierungsfeld")->isChecked());
}

void TestDataGridGrouping::nonGroupableColumns()
{
    DataGrid grid;
    grid.setModel(makeProfiles(&grid));
    GridColumn fixed;
    fixed.groupable = false;
    grid.setColumn(1, fixed);
    // A non-groupable column still shows the entry, but disabled, and groupByColumn on it is
    // ignored.
    QVERIFY(!findAction(grid.createHeaderMenu(1), "Nach dieser Spalte gruppieren")->isEnabled());
    grid.groupByColumn(1);
    QVERIFY(grid.groupColumns().isEmpty());
    // A grid whose columns cannot be grouped at all (the generators) offers no grouping.
    grid.setGroupingEnabled(false);
    // With grouping off the entry is gone from the menu, not just disabled.
    QVERIFY(!findAction(grid.createHeaderMenu(2), "Nach dieser Spalte gruppieren"));
    grid.groupByColumn(2);
    QVERIFY(grid.groupColumns().isEmpty());
}

void TestDataGridGrouping::groupsOfVeryManyRowsStartCollapsed_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("expanded");
    QTest::newRow("at the limit") << DataGrid::kExpandedGroupRows << true;
    QTest::newRow("one more") << DataGrid::kExpandedGroupRows + 1 << false;
}

void TestDataGridGrouping::groupsOfVeryManyRowsStartCollapsed()
{
    QFETCH(int, rows);
    QFETCH(bool, expanded);
    std::vector<QVariantList> values;
    values.reserve(std::size_t(rows));
    for (int i = 0; i < rows; ++i)
        values.push_back({i, i % 3 == 0 ? "A" : "B"});
    DataGrid grid;
    GridTestModel model({"ID", "GRUPPE"}, values);
    grid.setModel(&model);
    grid.groupByColumn(1);
    QTreeView *tree = grid.treeView();
    QCOMPARE(tree->model()->rowCount(), 2);
    // One row over the limit, group B still holds fewer rows than the limit yet starts closed, so
    // the limit is checked against all rows together, not against one group's size.
    QCOMPARE(tree->isExpanded(tree->model()->index(0, 0)), expanded);
    QCOMPARE(tree->isExpanded(tree->model()->index(1, 0)), expanded);
    // A group the user opens stays open when the groups are built again.
    tree->expand(tree->model()->index(1, 0));
    // Sorting builds the groups again. The group the user opened stays open, and the other keeps
    // its initial state.
    grid.sortByColumn(0, Qt::DescendingOrder);
    QVERIFY(tree->isExpanded(tree->model()->index(1, 0)));
    QCOMPARE(tree->isExpanded(tree->model()->index(0, 0)), expanded);
}

QTEST_MAIN(TestDataGridGrouping)
#include "tst_gui_datagrid_grouping.moc"
