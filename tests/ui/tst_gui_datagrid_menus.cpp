// The header's context menu (sorting, grouping box, footer, alignment, best
// fit) opened by a right click, which first makes the column the focused
// one, and rows that grow to fit their text.
#include "GridTestModel.h"
#include "support/gui/ShownWidget.h"

#include "models/ColumnFilterProxyModel.h"
#include "ui/DataGrid.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

namespace {

// Searches the menu's own actions by exact text and returns nullptr if none matches; a submenu's
// entries are reached through its action's menu().
QAction *findAction(const QMenu *menu, const QString &text)
{
    for (QAction *action : menu->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

// Reads column 1 of each row the view shows, so it returns the rows in their displayed sort order.
QStringList names(const DataGrid &grid)
{
    QStringList result;
    QAbstractItemModel *shown = grid.tableView()->model();
    for (int r = 0; r < shown->rowCount(); ++r)
        result << shown->index(r, 1).data().toString();
    return result;
}

} // namespace

class TestDataGridMenus : public QObject
{
    Q_OBJECT

private slots:
    void rightClickFocusesTheColumnAndOpensTheMenu();
    void sortingFromTheMenu();
    void menuTextsAreGerman();
    void alignmentFromTheMenu();
    void footerFromTheMenu();
    void rowsGrowToFitWhenAsked();
};

void TestDataGridMenus::rightClickFocusesTheColumnAndOpensTheMenu()
{
    DataGrid grid;
    grid.setModel(makeTableList(&grid));
    QVERIFY(ShownWidget::show(grid, QSize(600, 300)));
    // The current cell starts in column 0, so the move to column 2 caused by the right click can
    // be seen.
    grid.setCurrentModelRow(3, 0);
    QHeaderView *header = grid.tableView()->horizontalHeader();
    // Five pixels inside section 2's left edge, at half the header's height, lands in column 2
    // whatever its width.
    const QPoint pos(header->sectionViewportPosition(2) + 5, header->height() / 2);
    QContextMenuEvent event(QContextMenuEvent::Mouse, pos, header->viewport()->mapToGlobal(pos));
    // The event goes to the header's viewport, where a scroll-area widget receives its
    // mouse-driven events.
    QApplication::sendEvent(header->viewport(), &event);
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    QVERIFY(menu);
    // The right click moves the current cell to the clicked column but keeps its row.
    QCOMPARE(grid.currentModelRow(), 3);
    QCOMPARE(grid.currentModelIndex().column(), 2);
    QAction *asc = findAction(menu, "Aufsteigend sortieren");
    QVERIFY(asc);
    asc->trigger();
    menu->close();
    QCOMPARE(grid.sortColumn(), 2);
    QCOMPARE(names(grid).first(), QString("Auftrag")); // the empty count first
}

void TestDataGridMenus::sortingFromTheMenu()
{
    DataGrid grid;
    grid.setModel(makeTableList(&grid));
    QSignalSpy sorting(&grid, &DataGrid::sortingChanged);
    findAction(grid.createHeaderMenu(1), "Absteigend sortieren")->trigger();
    // A descending sort by name reverses the alphabetical order.
    QCOMPARE(names(grid), QStringList({"Zahlung", "Lager", "Kunden", "Auftrag", "Artikel"}));
    QMenu *menu = grid.createHeaderMenu(1);
    QVERIFY(findAction(menu, "Absteigend sortieren")->isChecked());
    QVERIFY(!findAction(menu, "Aufsteigend sortieren")->isChecked());
    findAction(menu, "Sortierung aufheben")->trigger();
    // Clearing the sort restores the model's own order, which is not the ascending order.
    QCOMPARE(names(grid), QStringList({"Artikel", "Kunden", "Auftrag", "Lager", "Zahlung"}));
    // The descending sort and its clearing each emit sortingChanged once.
    QCOMPARE(sorting.count(), 2);
    QVERIFY(!findAction(grid.createHeaderMenu(1), "Sortierung aufheben")->isEnabled());
    // A column that may not be sorted offers no sorting.
    GridColumn fixed;
    fixed.sortable = false;
    grid.setColumn(1, fixed);
    QVERIFY(!findAction(grid.createHeaderMenu(1), "Aufsteigend sortieren")->isEnabled());
}

void TestDataGridMenus::menuTextsAreGerman()
{
    DataGrid grid;
    grid.setModel(makeTableList(&grid));
    QStringList texts;
    // Separators are skipped here. The footer menu below is compared action by action without
    // skipping any, so it must contain none.
    for (QAction *action : grid.createHeaderMenu(1)->actions())
        if (!action->isSeparator())
            texts << action->text();
    QCOMPARE(texts, QStringList({"Aufsteigend sortieren", "Absteigend sortieren", "Sortierung aufheben",
                                 "Nach dieser Spalte gruppieren", "Gruppierungsfeld", "Summenzeile", "Ausrichtung",
                                 "Optimale Breite", "Optimale Spaltenbreite (alle Spalten)"}));
    QStringList footer;
    for (QAction *action : grid.createFooterMenu(1)->actions())
        footer << action->text();
    QCOMPARE(footer, QStringList({"Summe", "Minimum", "Maximum", "Anzahl", "Mittelwert", "Keine"}));
}

void TestDataGridMenus::alignmentFromTheMenu()
{
    DataGrid grid;
    grid.setModel(makeTableList(&grid));
    QMenu *menu = grid.createHeaderMenu(2);
    // The alignment entry carries a submenu of its own.
    QMenu *alignment = findAction(menu, "Ausrichtung")->menu();
    QVERIFY(alignment);
    QVERIFY(findAction(alignment, "Linksbündig")->isChecked());
    findAction(alignment, "Rechtsbündig")->trigger();
    // Only the horizontal bits are compared, since the alignment also holds a vertical flag such
    // as AlignVCenter.
    QCOMPARE(grid.column(2).alignment & Qt::AlignHorizontal_Mask, Qt::AlignRight);
}

void TestDataGridMenus::footerFromTheMenu()
{
    DataGrid grid;
    // Packet 1 with two rows.
    GridTestModel model({"N"}, {{1}, {2}}, 1);
    grid.setModel(&model);
    QSignalSpy footer(&grid, &DataGrid::footerVisibleChanged);
    findAction(grid.createHeaderMenu(0), "Summenzeile")->trigger();
    QVERIFY(grid.footerVisible());
    QCOMPARE(footer.count(), 1);
    // Turning on the footer from the menu has loaded both rows.
    QCOMPARE(model.rowCount(), 2);
    QVERIFY(findAction(grid.createHeaderMenu(0), "Summenzeile")->isChecked());
}

void TestDataGridMenus::rowsGrowToFitWhenAsked()
{
    DataGrid grid;
    GridTestModel model({"ID", "TEXT"}, {{1, "eine Zeile"}, {2, "erste Zeile\nzweite Zeile\ndritte Zeile"}});
    grid.setModel(&model);
    QVERIFY(ShownWidget::show(grid, QSize(600, 300)));
    QTableView *view = grid.tableView();
    const int single = view->rowHeight(0);
    // Before auto height is enabled, the three-line row gets the same height as the one-line row.
    QCOMPARE(view->rowHeight(1), single);
    grid.setAutoRowHeight(true);
    // Three lines of text fit into the second row; the first keeps one line.
    QTRY_VERIFY(view->rowHeight(1) >= 3 * view->fontMetrics().lineSpacing());
    QVERIFY(view->rowHeight(1) > view->rowHeight(0));
    grid.setAutoRowHeight(false);
    // Switching auto height off brings the tall row back to the common height.
    QTRY_COMPARE(view->rowHeight(1), view->rowHeight(0));
}

QTEST_MAIN(TestDataGridMenus)
#include "tst_gui_datagrid_menus.moc"
