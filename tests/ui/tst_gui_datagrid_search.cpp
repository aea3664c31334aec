// Incremental search: typing moves to the first row (from the current one on)
// whose text in the searched column begins with what was typed; editing,
// inserting, appending and deleting are off meanwhile.
#include "GridTestModel.h"

#include "ui/DataGrid.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

// Each slot gets a fresh DataGrid from init, and cleanup deletes it, so no test inherits another's
// model, sort order, search text or search setting.
class TestDataGridSearch : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void typingSearchesTheFocusedColumn();
    void searchGoesOnFromTheCurrentRow();
    void navigationEndsTheSearchText();
    void editingIsOffWhileSearching();
    void switchingSearchOffEditsOnTheFirstClick();
    void fixedSearchColumn();
    void searchFetchesAllRows();

private:
    void showGrid(GridTestModel *model);
    QString currentName() const;

    // The grid under test: created in init, deleted and reset to null in cleanup.
    DataGrid *m_grid = nullptr;
};

void TestDataGridSearch::init() { m_grid = new DataGrid; }

void TestDataGridSearch::cleanup()
{
    delete m_grid;
    m_grid = nullptr;
}

// Sets the model, turns incremental search on, shows the grid and waits until it is exposed so key
// and mouse events reach a mapped window, then focuses the table view because the tests send their
// keys to the view.
void TestDataGridSearch::showGrid(GridTestModel *model)
{
    m_grid->setModel(model);
    m_grid->setIncrementalSearch(true);
    m_grid->resize(500, 300);
    m_grid->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_grid));
    m_grid->tableView()->setFocus();
}

// Reads column 1 of the current row whatever column the cursor is in, so tests can compare the
// row's name even when the cursor sits in column 2.
QString TestDataGridSearch::currentName() const
{
    return m_grid->currentModelIndex().siblingAtColumn(1).data().toString();
}

void TestDataGridSearch::typingSearchesTheFocusedColumn()
{
    showGrid(makeTableList(m_grid));
    m_grid->setCurrentModelRow(0, 1);
    QTableView *view = m_grid->tableView();
    // From row 0 in column 1, "K" lands on the first row whose name begins with K. "UN" then grows
    // the search text to "kun" without moving, because Kunden still matches. The toLower
    // comparisons keep the checks independent of the case the grid stores.
    QTest::keyClick(view, Qt::Key_K);
    QCOMPARE(currentName(), QString("Kunden"));
    QTest::keyClicks(view, "UN");
    QCOMPARE(m_grid->incrementalSearchText().toLower(), QString("kun"));
    QCOMPARE(currentName(), QString("Kunden"));
    // A character that no row continues with is refused.
    QTest::keyClick(view, Qt::Key_X);
    QCOMPARE(m_grid->incrementalSearchText().toLower(), QString("kun"));
    QCOMPARE(currentName(), QString("Kunden"));
    // Backspace shortens only the search text, from "kun" to "ku"; the cursor keeps column 1, the
    // searched column.
    QTest::keyClick(view, Qt::Key_Backspace);
    QCOMPARE(m_grid->incrementalSearchText().toLower(), QString("ku"));
    QCOMPARE(m_grid->currentModelIndex().column(), 1);
}

void TestDataGridSearch::searchGoesOnFromTheCurrentRow()
{
    showGrid(makeTableList(m_grid));
    // Model rows are Artikel, Kunden, Auftrag, Lager, Zahlung. Starting on row 1, "A" finds
    // Auftrag on row 2 and not Artikel on row 0, which shows that the search begins at the current
    // row.
    m_grid->setCurrentModelRow(1, 1); // Kunden
    QTest::keyClick(m_grid->tableView(), Qt::Key_A);
    QCOMPARE(currentName(), QString("Auftrag"));
    // Escape empties the search text, so the next "A" starts a new search instead of extending it
    // to "aa".
    QTest::keyClick(m_grid->tableView(), Qt::Key_Escape);
    QVERIFY(m_grid->incrementalSearchText().isEmpty());
    m_grid->setCurrentModelRow(3, 1); // Lager: "a" wraps to the top
    QTest::keyClick(m_grid->tableView(), Qt::Key_A);
    QCOMPARE(currentName(), QString("Artikel"));
}

void TestDataGridSearch::navigationEndsTheSearchText()
{
    showGrid(makeTableList(m_grid));
    m_grid->setCurrentModelRow(0, 1);
    // From Artikel, "L" moves to Lager on row 3. Up then moves to row 2 (Auftrag) and drops the
    // search text.
    QTest::keyClick(m_grid->tableView(), Qt::Key_L);
    QCOMPARE(currentName(), QString("Lager"));
    QTest::keyClick(m_grid->tableView(), Qt::Key_Up);
    QVERIFY(m_grid->incrementalSearchText().isEmpty());
    QCOMPARE(currentName(), QString("Auftrag"));
    // After sorting, the search follows the order shown.
    m_grid->sortByColumn(1, Qt::DescendingOrder);
    // Sorted descending, the shown order is Zahlung, Lager, Kunden, Auftrag, Artikel. From
    // Zahlung, model order would wrap round to Artikel on row 0, but shown order reaches Auftrag
    // first.
    m_grid->setCurrentModelRow(4, 1); // Zahlung, now the first row
    QTest::keyClick(m_grid->tableView(), Qt::Key_A);
    QCOMPARE(currentName(), QString("Auftrag"));
}

void TestDataGridSearch::editingIsOffWhileSearching()
{
    GridTestModel *model = makeTableList(m_grid);
    showGrid(model);
    QTableView *view = m_grid->tableView();
    // Column 2 holds a number (118 on row 0). While searching, typing "1" opens no editor and
    // leaves the value unchanged. Insert, Ctrl+Delete and appendRow add or remove no row.
    m_grid->setCurrentModelRow(0, 2);
    QTest::keyClick(view, Qt::Key_1);
    QVERIFY(!view->indexWidget(view->currentIndex()));
    QCOMPARE(model->value(0, 2).toInt(), 118);
    QTest::keyClick(view, Qt::Key_Insert);
    QTest::keyClick(view, Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(model->inserts, 0);
    QCOMPARE(model->removedRows, 0);
    QVERIFY(!m_grid->appendRow());
    // No editor on the first or a second click either.
    const QRect cell = view->visualRect(view->currentIndex());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    QVERIFY(!view->indexWidget(view->currentIndex()));
    // Switched off, typing edits again.
    m_grid->setIncrementalSearch(false);
    QTest::keyClick(view, Qt::Key_7);
    QVERIFY(view->indexWidget(view->currentIndex()));
}

void TestDataGridSearch::switchingSearchOffEditsOnTheFirstClick()
{
    GridTestModel *model = makeTableList(m_grid);
    // The model is set without showGrid, so incremental search has never been on here.
    m_grid->setModel(model);
    m_grid->resize(500, 300);
    m_grid->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_grid));
    QTableView *view = m_grid->tableView();
    const auto clickCell = [view](int row, int column) {
        const QRect cell = view->visualRect(view->model()->index(row, column));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    };

    // Before incremental search was ever on, the first click only moves the cursor.
    QVERIFY(!m_grid->editsOnFirstClick());
    clickCell(1, 2);
    QCOMPARE(m_grid->currentModelRow(), 1);
    QVERIFY(!view->indexWidget(view->currentIndex()));

    // With search on, a click moves to row 2 but still opens no editor.
    m_grid->setIncrementalSearch(true);
    clickCell(2, 2);
    QVERIFY(!view->indexWidget(view->currentIndex()));

    // Unchecked: one click on another cell opens its editor at once.
    m_grid->setIncrementalSearch(false);
    QVERIFY(m_grid->editsOnFirstClick());
    // One click on row 3, column 1 moves the cursor there and opens a QLineEdit at once. Replacing
    // its text and pressing Return writes the text into the model.
    clickCell(3, 1);
    QCOMPARE(m_grid->currentModelRow(), 3);
    auto *editor = qobject_cast<QLineEdit *>(view->indexWidget(view->currentIndex()));
    QVERIFY(editor);
    editor->selectAll();
    QTest::keyClicks(editor, "Lagerhaus");
    QTest::keyClick(editor, Qt::Key_Return);
    QCOMPARE(model->value(3, 1).toString(), QStringLiteral("Lagerhaus"));

    // A text cell of another row too; Esc leaves it unchanged.
    clickCell(0, 1);
    editor = qobject_cast<QLineEdit *>(view->indexWidget(view->currentIndex()));
    QVERIFY(editor);
    QCOMPARE(editor->text(), QStringLiteral("Artikel"));
    QTest::keyClick(editor, Qt::Key_Escape);
    QVERIFY(!view->indexWidget(view->currentIndex()));

    // Checked again: the first click is back to moving the cursor.
    m_grid->setIncrementalSearch(true);
    QVERIFY(!m_grid->editsOnFirstClick());
    clickCell(4, 2);
    QVERIFY(!view->indexWidget(view->currentIndex()));
}

void TestDataGridSearch::fixedSearchColumn()
{
    showGrid(makeTableList(m_grid));
    // Fixes the searched column to 1 while the cursor stays in column 2, so "Z" from row 0 matches
    // Zahlung on row 4.
    m_grid->setIncrementalSearchColumn(1);
    m_grid->setCurrentModelRow(0, 2);
    QTest::keyClick(m_grid->tableView(), Qt::Key_Z);
    QCOMPARE(currentName(), QString("Zahlung"));
    // The cursor stays in its column.
    QCOMPARE(m_grid->currentModelIndex().column(), 2);
}

void TestDataGridSearch::searchFetchesAllRows()
{
    std::vector<QVariantList> rows;
    for (int i = 0; i < 300; ++i)
        rows.push_back({i, QString("Name%1").arg(i, 3, 10, QChar('0'))});
    GridTestModel model({"ID", "NAME"}, rows, 100);
    m_grid->setModel(&model);
    // The spy is created before search is switched on, so it counts only the one mode change this
    // causes. The row count of 300 afterwards shows that every row is available to the search.
    QSignalSpy gridMode(m_grid, &DataGrid::gridModeChanged);
    m_grid->setIncrementalSearch(true);
    QCOMPARE(gridMode.count(), 1);
    QCOMPARE(model.rowCount(), 300);
    m_grid->resize(500, 300);
    m_grid->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_grid));
    m_grid->setCurrentModelRow(0, 1);
    m_grid->tableView()->setFocus();
    // From row 0, "name25" matches Name250 on row 250 first, because Name025 begins "Name02". This
    // also shows the match ignores case.
    QTest::keyClicks(m_grid->tableView(), "name25");
    QCOMPARE(m_grid->currentModelRow(), 250);
}

QTEST_MAIN(TestDataGridSearch)
#include "tst_gui_datagrid_search.moc"
