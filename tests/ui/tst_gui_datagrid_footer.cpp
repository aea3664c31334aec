// The footer row: the overview's "Anzahl: 0" and "Sum Records: 0.," footers,
// summaries chosen from the footer's menu, following filters and edits, and
// lining up with the columns.
#include "GridTestModel.h"
#include "support/gui/ShownWidget.h"

#include "ui/DataGrid.h"
#include "ui/GridFooter.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

namespace {

// Gives column 1 a count footer and column 2 a sum footer, each with a format. Column 0 gets no
// summary, so its footer text stays empty.
void setUpOverviewFooter(DataGrid &grid)
{
    GridColumn name;
    name.caption = QString("Tabellenname");
    name.footerSummary = SummaryKind::Count;
    name.footerFormat = "Anzahl: 0";
    grid.setColumn(1, name);
    GridColumn count;
    count.caption = QString("Anzahl Records");
    count.alignment = Qt::AlignRight | Qt::AlignVCenter;
    count.footerSummary = SummaryKind::Sum;
    // The expected texts show this format's effect: a sum of 1359 reads "1.359", with '.'
    // separating the thousands.
    count.footerFormat = "Sum Records: 0.,";
    grid.setColumn(2, count);
}

// Returns the first action with exactly this text, or nullptr; actions inside submenus are not
// searched.
QAction *findAction(QMenu *menu, const QString &text)
{
    for (QAction *action : menu->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

} // namespace

class TestDataGridFooter : public QObject
{
    Q_OBJECT

private slots:
    void overviewFooters();
    void emptyListFooters();
    void footerFollowsEdits();
    void footerMenuFromARightClick();
    void footerMenuOffersEverySummary_data();
    void footerMenuOffersEverySummary();
    void footerFetchesAllRows();
    void footerCellsLineUpWithColumns();
};

void TestDataGridFooter::overviewFooters()
{
    DataGrid grid;
    grid.setModel(makeTableList(&grid));
    setUpOverviewFooter(grid);
    QSignalSpy shown(&grid, &DataGrid::footerVisibleChanged);
    grid.setFooterVisible(true);
    QCOMPARE(shown.count(), 1);
    QCOMPARE(grid.footerText(1), QString("Anzahl: 5"));
    // The empty count is left out of the sum.
    QCOMPARE(grid.footerText(2), QString("Sum Records: 1.359"));
    QCOMPARE(grid.footerText(0), QString());
    // The footer counts the rows shown.
    grid.setColumnFilter(1, ColumnFilter::condition({FilterOperator::BeginsWith, "K"}));
    QCOMPARE(grid.footerText(1), QString("Anzahl: 1"));
    QCOMPARE(grid.footerText(2), QString("Sum Records: 1.234"));
}

void TestDataGridFooter::emptyListFooters()
{
    DataGrid grid;
    GridTestModel model({"CHECKED", "TABLENAME", "RECORDCOUNT"}, {});
    grid.setModel(&model);
    setUpOverviewFooter(grid);
    grid.setFooterVisible(true);
    QCOMPARE(grid.footerText(1), QString("Anzahl: 0"));
    // With no rows the count reads 0, and the sum's text is a plain "Sum Records: 0".
    QCOMPARE(grid.footerText(2), QString("Sum Records: 0"));
}

void TestDataGridFooter::footerFollowsEdits()
{
    DataGrid grid;
    GridTestModel *model = makeTableList(&grid);
    grid.setModel(model);
    setUpOverviewFooter(grid);
    grid.setFooterVisible(true);
    QCOMPARE(grid.footerText(2), QString("Sum Records: 1.359"));
    // Row 2 holds the empty count, so setting it to 100000 raises the sum by exactly that amount:
    // 1359 + 100000 = 101359.
    model->setData(model->index(2, 2), 100000, Qt::EditRole);
    QCOMPARE(grid.footerText(2), QString("Sum Records: 101.359"));
    // Removing row 0 takes away its 118 (101359 - 101241) and lowers the count by one.
    model->removeRows(0, 1);
    QCOMPARE(grid.footerText(1), QString("Anzahl: 4"));
    QCOMPARE(grid.footerText(2), QString("Sum Records: 101.241"));
}

void TestDataGridFooter::footerMenuFromARightClick()
{
    DataGrid grid;
    grid.setModel(makeTableList(&grid));
    grid.setFooterVisible(true);
    QVERIFY(ShownWidget::show(grid, QSize(600, 300)));
    GridFooter *footer = grid.footer();
    QVERIFY(footer->isVisible());
    // The event is sent straight to the footer at the centre of column 2's cell. The menu it opens
    // is then found as the application's active popup.
    const QPoint inCount = footer->cellRect(2).center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, inCount, footer->mapToGlobal(inCount));
    QApplication::sendEvent(footer, &event);
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    QVERIFY(menu);
    QAction *maximum = findAction(menu, "Maximum");
    QVERIFY(maximum);
    maximum->trigger();
    // Closing the menu by hand leaves no popup open once the test ends.
    menu->close();
    QCOMPARE(grid.column(2).footerSummary, SummaryKind::Maximum);
    // No footer format is set here, so the maximum appears bare, still with '.' as the thousands
    // separator.
    QCOMPARE(grid.footerText(2), QString("1.234"));
}

void TestDataGridFooter::footerMenuOffersEverySummary_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("text");
    QTest::newRow("Summe") << "Summe" << "1.359";
    QTest::newRow("Minimum") << "Minimum" << "0";
    QTest::newRow("Maximum") << "Maximum" << "1.234";
    QTest::newRow("Anzahl") << "Anzahl" << "5";
    // 339,75 is 1359 divided by 4, so the empty count takes no part in the mean, while "Anzahl"
    // still counts 5.
    QTest::newRow("Mittelwert") << "Mittelwert" << "339,75";
    QTest::newRow("Keine") << "Keine" << "";
}

void TestDataGridFooter::footerMenuOffersEverySummary()
{
    QFETCH(QString, entry);
    QFETCH(QString, text);
    DataGrid grid;
    grid.setModel(makeTableList(&grid));
    grid.setFooterVisible(true);
    // Count is set first, so the menu must show "Anzahl" checked. Each data row then switches from
    // it to its own entry.
    grid.setFooterSummary(2, SummaryKind::Count);
    QMenu *menu = grid.createFooterMenu(2);
    QVERIFY(findAction(menu, "Anzahl")->isChecked());
    QAction *action = findAction(menu, entry);
    QVERIFY(action);
    action->trigger();
    QCOMPARE(grid.footerText(2), text);
}

void TestDataGridFooter::footerFetchesAllRows()
{
    std::vector<QVariantList> rows;
    for (int i = 1; i <= 250; ++i)
        rows.push_back({i});
    DataGrid grid;
    GridTestModel model({"N"}, rows, 100);
    grid.setModel(&model);
    grid.setFooterSummary(0, SummaryKind::Sum);
    // With packet 100 only the first 100 rows are loaded. Showing the footer ends grid mode and
    // loads the rest, so the sum covers 1 to 250: 250 × 251 / 2 = 31375, shown as "31.375".
    QCOMPARE(model.rowCount(), 100);
    QSignalSpy gridMode(&grid, &DataGrid::gridModeChanged);
    grid.setFooterVisible(true);
    QCOMPARE(gridMode.count(), 1);
    QCOMPARE(grid.footerText(0), QString("31.375"));
}

void TestDataGridFooter::footerCellsLineUpWithColumns()
{
    DataGrid grid;
    grid.setModel(makeTableList(&grid));
    setUpOverviewFooter(grid);
    grid.setFooterVisible(true);
    QVERIFY(ShownWidget::show(grid, QSize(700, 300)));
    QHeaderView *header = grid.tableView()->horizontalHeader();
    GridFooter *footer = grid.footer();
    // Maps a section's left edge from the header viewport through global coordinates into the
    // footer, so both positions are compared in footer coordinates.
    const auto headerX = [&](int column) {
        return footer->mapFromGlobal(header->viewport()->mapToGlobal(QPoint(header->sectionViewportPosition(column), 0))).x();
    };
    QCOMPARE(footer->cellRect(2).left(), headerX(2));
    QCOMPARE(footer->cellRect(2).width(), header->sectionSize(2));
    // Moving logical column 2 to visual position 0 must carry its footer cell along, still looked
    // up by its logical index.
    header->moveSection(2, 0);
    QCOMPARE(footer->cellRect(2).left(), headerX(2));
    QCOMPARE(footer->columnAt(QPoint(footer->cellRect(1).center())), 1);
    grid.setColumnWidth(1, 300);
    // A width set on the grid reaches the footer cell as well.
    QCOMPARE(footer->cellRect(1).width(), 300);
}

QTEST_MAIN(TestDataGridFooter)
#include "tst_gui_datagrid_footer.moc"
