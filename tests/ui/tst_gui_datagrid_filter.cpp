// Column filters through the header's drop-down buttons: the value list
// ("(Alle)", "(Benutzerdefiniert...)", "(Leer)", at most 1000 values, 12
// visible), the custom filter dialog, and grid mode.
#include "GridTestModel.h"
#include "GridTestSupport.h"

#include "models/ColumnFilterProxyModel.h"
#include "ui/DataGrid.h"
#include "ui/GridFilterDialog.h"
#include "ui/GridFilterPopup.h"
#include "ui/GridHeaderView.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

namespace {

// Collects the item texts in their shown order, so a whole popup list can be compared at once with
// one QStringList.
QStringList listTexts(const QListWidget *list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

// Builds 240 rows of (index, city) from a six-entry cycle. Köln fills slots 0 and 4, so it appears
// in 80 rows, while Bonn, Aachen, Düren and the blank each appear in 40.
GridTestModel *makeCities(QObject *parent, int packet = 0)
{
    std::vector<QVariantList> rows;
    const QStringList cities{"Köln", "Bonn", "", "Aachen", "Köln", "Düren"};
    for (int i = 0; i < 240; ++i)
        rows.push_back({i, cities[i % cities.size()].isEmpty() ? QVariant() : QVariant(cities[i % cities.size()])});
    return new GridTestModel({"ID", "CITY"}, rows, packet, parent);
}

// Clicks the filter button in a column's header.
void clickFilterButton(DataGrid &grid, int column)
{
    // The static_cast relies on the grid's horizontal header being a GridHeaderView, the type that
    // offers filterButtonRect.
    auto *header = static_cast<GridHeaderView *>(grid.tableView()->horizontalHeader());
    const QRect button = header->filterButtonRect(column);
    // A failed check here returns only from this helper, so the calling test goes on to its next
    // step.
    QVERIFY(button.isValid());
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, button.center());
}

void chooseInPopup(GridFilterPopup *popup, const QString &text)
{
    QListWidget *list = popup->list();
    const QList<QListWidgetItem *> items = list->findItems(text, Qt::MatchExactly);
    // Exactly one match is required, so the helper fails on a duplicate entry as well as on a
    // missing one.
    QCOMPARE(items.size(), 1);
    // The wanted entry may lie below the popup's visible rows, so it is scrolled into view first.
    // Otherwise visualItemRect would give a point outside the viewport and the click would miss.
    list->scrollToItem(items.first());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(items.first()).center());
}

} // namespace

class TestDataGridFilter : public QObject
{
    Q_OBJECT

private slots:
    void filterButtonListsValuesAndFilters();
    void blanksAndAllEntries();
    void atMostThousandValuesTwelveVisible();
    void customFilterDialog();
    void switchingFilteringOffClearsFilters();
    void filterButtonsOnlyWhileFilteringIsOn();
};

void TestDataGridFilter::filterButtonListsValuesAndFilters()
{
    DataGrid grid;
    // With packet 100 the model reports only 100 of its 240 rows at first, as the check after
    // showing the grid confirms.
    GridTestModel *model = makeCities(&grid, 100);
    grid.setModel(model);
    QVERIFY(ShownWidget::show(grid, QSize(500, 300)));
    QCOMPARE(model->rowCount(), 100);
    QSignalSpy gridMode(&grid, &DataGrid::gridModeChanged);
    grid.setColumnFilterEnabled(true);
    // Filtering needs every row: grid mode ends and the rest is fetched.
    QCOMPARE(gridMode.count(), 1);
    QCOMPARE(model->rowCount(), 240);

    clickFilterButton(grid, 1);
    GridFilterPopup *popup = grid.filterPopup();
    QVERIFY(popup);
    QVERIFY(popup->isVisible());
    // The three fixed entries come first, then the distinct cities in sorted order. Köln occurs
    // twice per cycle but is listed once, and the blank rows give "(Leer)" rather than an empty
    // entry.
    QCOMPARE(listTexts(popup->list()),
             QStringList({"(Alle)", "(Benutzerdefiniert...)", "(Leer)", "Aachen", "Bonn", "Düren", "Köln"}));
    QSignalSpy filterChanged(&grid, &DataGrid::filterChanged);
    chooseInPopup(popup, "Köln");
    QCOMPARE(filterChanged.count(), 1);
    // Choosing Köln keeps the 80 rows from slots 0 and 4 of each six-row cycle.
    QCOMPARE(grid.tableView()->model()->rowCount(), 80);
    QVERIFY(grid.filterModel()->isColumnFiltered(1));
    // The model keeps every row; only the display is filtered.
    QCOMPARE(model->rowCount(), 240);
    // The popup goes away on its own after the choice, so the check is retried until it is gone.
    QTRY_VERIFY(!grid.filterPopup());

    // The other column's list follows the first column's filter.
    clickFilterButton(grid, 0);
    QVERIFY(grid.filterPopup());
    // The ID list holds the two fixed entries plus the 80 IDs still shown. It has no "(Leer)"
    // entry because no ID is blank.
    QCOMPARE(grid.filterPopup()->list()->count(), 2 + 80);
    grid.filterPopup()->close();
}

void TestDataGridFilter::blanksAndAllEntries()
{
    DataGrid grid;
    GridTestModel *model = makeCities(&grid);
    grid.setModel(model);
    grid.setColumnFilterEnabled(true);
    QVERIFY(ShownWidget::show(grid));
    clickFilterButton(grid, 1);
    // "(Leer)" keeps the 40 rows whose city is null, and the first shown row's city reads back as
    // empty text.
    chooseInPopup(grid.filterPopup(), "(Leer)");
    QCOMPARE(grid.tableView()->model()->rowCount(), 40);
    QVERIFY(grid.tableView()->model()->index(0, 1).data().toString().isEmpty());
    QTRY_VERIFY(!grid.filterPopup());
    clickFilterButton(grid, 1);
    // "(Alle)" removes the column's filter altogether, so no filter at all remains on the model.
    chooseInPopup(grid.filterPopup(), "(Alle)");
    QCOMPARE(grid.tableView()->model()->rowCount(), 240);
    QVERIFY(!grid.filterModel()->hasFilters());
}

void TestDataGridFilter::atMostThousandValuesTwelveVisible()
{
    std::vector<QVariantList> rows;
    // 1500 distinct values, more than the popup may list.
    for (int i = 0; i < 1500; ++i)
        rows.push_back({i});
    DataGrid grid;
    GridTestModel model({"N"}, rows);
    grid.setModel(&model);
    grid.setColumnFilterEnabled(true);
    QVERIFY(ShownWidget::show(grid));
    GridFilterPopup *popup = grid.showFilterPopup(0);
    QVERIFY(popup);
    QListWidget *list = popup->list();
    // Two fixed entries plus 1000 values. "(Leer)" is absent because no value is blank, so the
    // last value sits at index 2 + 999 = 1001.
    QCOMPARE(list->count(), 2 + 1000);
    // Numbers are listed by value: the thousand smallest.
    QCOMPARE(list->item(2)->text(), QString("0"));
    QCOMPARE(list->item(1001)->text(), QString("999"));
    const int rowHeight = list->visualItemRect(list->item(0)).height();
    // Integer division counts whole rows, so the viewport must fit 12 rows of the first item's
    // height but not 13.
    QCOMPARE(list->viewport()->height() / rowHeight, 12);
    popup->close();
}

void TestDataGridFilter::customFilterDialog()
{
    DataGrid grid;
    std::vector<QVariantList> rows;
    for (int i = 0; i < 20; ++i)
        rows.push_back({QString::number(i)});
    GridTestModel model({"N"}, rows);
    grid.setModel(&model);
    grid.setColumnFilterEnabled(true);
    QVERIFY(ShownWidget::show(grid));
    QStringList operators;
    // The handler is set up before choose() opens the modal dialog. Its lambda fills operators,
    // which is read only after choose() returns.
    whenModalShows<GridFilterDialog>([&operators](GridFilterDialog *dialog) {
        for (int i = 0; i < dialog->operatorBox(0)->count(); ++i)
            operators << dialog->operatorBox(0)->itemText(i);
        dialog->operatorBox(0)->setCurrentIndex(dialog->operatorBox(0)->findText("ist größer als"));
        QTest::keyClicks(dialog->valueEdit(0), "5");
        dialog->operatorBox(1)->setCurrentIndex(dialog->operatorBox(1)->findText("ist kleiner oder gleich"));
        QTest::keyClicks(dialog->valueEdit(1), "9");
        dialog->accept();
    });
    GridFilterPopup *popup = grid.showFilterPopup(0);
    QVERIFY(popup);
    QVERIFY(popup->choose("(Benutzerdefiniert...)"));
    QVERIFY(operators.contains("ist gleich"));
    QVERIFY(operators.contains("ist nicht leer"));
    // 6, 7, 8, 9 compared as numbers, though the model holds text.
    QCOMPARE(grid.tableView()->model()->rowCount(), 4);
    // The description lists both conditions in entry order, joined by "UND".
    QCOMPARE(grid.filterModel()->columnFilter(0).description(), QString("ist größer als 5 UND ist kleiner oder gleich 9"));

    // Reopened, the dialog shows the filter; OR joins the conditions.
    whenModalShows<GridFilterDialog>([](GridFilterDialog *dialog) {
        QCOMPARE(dialog->valueEdit(0)->text(), QString("5"));
        dialog->orButton()->setChecked(true);
        dialog->accept();
    });
    // editCustomFilter returns true on accept. With the conditions joined by OR, every value is
    // either greater than 5 or at most 9, so all 20 rows show.
    QVERIFY(grid.editCustomFilter(0));
    QCOMPARE(grid.tableView()->model()->rowCount(), 20);
    // Cancelling keeps the filter as it was.
    whenModalShows<GridFilterDialog>([](GridFilterDialog *dialog) {
        dialog->operatorBox(0)->setCurrentIndex(dialog->operatorBox(0)->findText("ist leer"));
        dialog->reject();
    });
    // On reject it returns false, and the "ist leer" chosen inside the dialog is dropped.
    QVERIFY(!grid.editCustomFilter(0));
    QCOMPARE(grid.tableView()->model()->rowCount(), 20);
    QVERIFY(grid.filterModel()->columnFilter(0).joinsWithOr());
}

void TestDataGridFilter::switchingFilteringOffClearsFilters()
{
    DataGrid grid;
    GridTestModel *model = makeCities(&grid);
    grid.setModel(model);
    grid.setColumnFilterEnabled(true);
    // Only Bonn's 40 rows pass, and recordCount reports that filtered count rather than the
    // model's 240.
    grid.setColumnFilter(1, ColumnFilter::valueList({"Bonn"}, false));
    QCOMPARE(grid.tableView()->model()->rowCount(), 40);
    QCOMPARE(grid.recordCount(), 40);
    // Turning filtering off drops the filter too, bringing back all 240 rows.
    grid.setColumnFilterEnabled(false);
    QCOMPARE(grid.tableView()->model()->rowCount(), 240);
}

void TestDataGridFilter::filterButtonsOnlyWhileFilteringIsOn()
{
    DataGrid grid;
    GridTestModel *model = makeCities(&grid);
    grid.setModel(model);
    // A default GridColumn with only filterable cleared, so column 0 gets no button even once
    // filtering is on.
    GridColumn id;
    id.filterable = false;
    grid.setColumn(0, id);
    auto *header = static_cast<GridHeaderView *>(grid.tableView()->horizontalHeader());
    // Before filtering is enabled no column has a button, whether it is filterable or not.
    QVERIFY(!header->filterButtonRect(1).isValid());
    grid.setColumnFilterEnabled(true);
    QVERIFY(header->filterButtonRect(1).isValid());
    QVERIFY(!header->filterButtonRect(0).isValid());
}

QTEST_MAIN(TestDataGridFilter)
#include "tst_gui_datagrid_filter.moc"
