// Editing in place: insert, append and delete with the grid's confirmation,
// posting a row (row change, Enter, postRow) and reverting it (Escape), and
// the message when the model refuses.
#include "GridTestModel.h"
#include "GridTestSupport.h"

#include "ui/DataGrid.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

namespace {

GridTestModel *makePeople(QObject *parent, int packet = 0)
{
    // This builds four rows of id and name, passing packet and parent to GridTestModel.
    return new GridTestModel({"ID", "NAME"}, {{1, "Anna"}, {2, "Bernd"}, {3, "Clara"}, {4, "Dieter"}}, packet, parent);
}

// Types into the current cell: the first key opens the editor.
QLineEdit *typeIntoCell(QAbstractItemView *view, const QString &text)
{
    // The first character goes to the view as a key press, which opens the editor. The rest is
    // typed into the editor. The result is nullptr if no QLineEdit opened, and callers QVERIFY it.
    QTest::keyClick(view, text.at(0).toLatin1());
    auto *editor = qobject_cast<QLineEdit *>(view->indexWidget(view->currentIndex()));
    if (editor)
        QTest::keyClicks(editor, text.mid(1));
    return editor;
}

} // namespace

class TestDataGridEditing : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void editedRowIsPostedWhenTheRowChanges();
    void enterAndPostRowSubmit();
    void escapeReverts();
    void insertKeyInsertsAboveTheCurrentRow();
    void appendFetchesAllRowsFirst();
    void downOnTheLastRowAppends();
    void deleteAsksFirst_data();
    void deleteAsksFirst();
    void deleteSeveralSelectedRows();
    void refusingModelShowsTheMessageBox();
    void refusedInsertGoesThroughTheMessageFunction();
    void typingIntoAReadOnlySetShowsTheMessage();
    void noInsertOrDeleteWhenSwitchedOff();

private:
    DataGrid *m_grid = nullptr;
};

void TestDataGridEditing::init()
{
    // init and cleanup run around every test function, so each test gets a fresh 500×300 grid.
    m_grid = new DataGrid;
    m_grid->resize(500, 300);
}

void TestDataGridEditing::cleanup()
{
    delete m_grid;
    m_grid = nullptr;
}

void TestDataGridEditing::editedRowIsPostedWhenTheRowChanges()
{
    // Typing opens an editor but posts nothing. The Down key stores the text, posts the row and
    // moves to row 2.
    GridTestModel *model = makePeople(m_grid);
    m_grid->setModel(model);
    m_grid->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_grid));
    QTableView *view = m_grid->tableView();
    view->setFocus();
    m_grid->setCurrentModelRow(1, 1);
    const int positioned = model->submits;
    QLineEdit *editor = typeIntoCell(view, "Bert");
    QVERIFY(editor);
    QCOMPARE(model->submits, positioned);
    QTest::keyClick(editor, Qt::Key_Down);
    QCOMPARE(model->value(1, 1).toString(), QString("Bert"));
    QVERIFY(model->submits > positioned);
    QCOMPARE(m_grid->currentModelRow(), 2);
    // Moving between rows without an edit posts too: the model decides whether anything is pending.
    const int before = model->submits;
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(0, 1)).center());
    QVERIFY(model->submits > before);
    QCOMPARE(m_grid->currentModelRow(), 0);
    // Moving within the row posts nothing.
    const int inRow = model->submits;
    QTest::keyClick(view, Qt::Key_Left);
    QCOMPARE(m_grid->currentModelIndex().column(), 0);
    QCOMPARE(model->submits, inRow);
}

void TestDataGridEditing::enterAndPostRowSubmit()
{
    // Return in the editor stores the text and posts once without leaving row 0. Return with no
    // editor posts again. postRow stores the open editor's text, posts once more and closes the
    // editor.
    GridTestModel *model = makePeople(m_grid);
    m_grid->setModel(model);
    m_grid->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_grid));
    QTableView *view = m_grid->tableView();
    view->setFocus();
    m_grid->setCurrentModelRow(0, 1);
    const int positioned = model->submits;
    QLineEdit *editor = typeIntoCell(view, "Anja");
    QVERIFY(editor);
    QTest::keyClick(editor, Qt::Key_Return);
    QCOMPARE(model->value(0, 1).toString(), QString("Anja"));
    QCOMPARE(model->submits, positioned + 1);
    QCOMPARE(m_grid->currentModelRow(), 0);
    // Enter without an open editor posts the row as well.
    QTest::keyClick(view, Qt::Key_Return);
    QCOMPARE(model->submits, positioned + 2);
    // postRow stores an open editor first.
    editor = typeIntoCell(view, "Ada");
    QVERIFY(editor);
    QVERIFY(m_grid->postRow());
    QCOMPARE(model->value(0, 1).toString(), QString("Ada"));
    QCOMPARE(model->submits, positioned + 3);
    QVERIFY(!view->indexWidget(view->currentIndex()));
}

void TestDataGridEditing::escapeReverts()
{
    // Escape in the editor restores "Clara" and reverts at least once. A second Escape with no
    // editor reverts exactly once more. Neither Escape posts anything.
    GridTestModel *model = makePeople(m_grid);
    m_grid->setModel(model);
    m_grid->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_grid));
    QTableView *view = m_grid->tableView();
    view->setFocus();
    m_grid->setCurrentModelRow(2, 1);
    const int positioned = model->submits;
    QLineEdit *editor = typeIntoCell(view, "Xaver");
    QVERIFY(editor);
    QTest::keyClick(editor, Qt::Key_Escape);
    QCOMPARE(model->value(2, 1).toString(), QString("Clara"));
    QVERIFY(model->reverts >= 1);
    const int reverts = model->reverts;
    QTest::keyClick(view, Qt::Key_Escape);
    QCOMPARE(model->reverts, reverts + 1);
    QCOMPARE(model->submits, positioned);
}

void TestDataGridEditing::insertKeyInsertsAboveTheCurrentRow()
{
    // Insert adds a row at the current position: Clara moves from row 2 to row 3, and the cursor
    // stays on row 2, now the new row, where the typed name lands.
    GridTestModel *model = makePeople(m_grid);
    m_grid->setModel(model);
    m_grid->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_grid));
    QTableView *view = m_grid->tableView();
    view->setFocus();
    m_grid->setCurrentModelRow(2, 1);
    QTest::keyClick(view, Qt::Key_Insert);
    QCOMPARE(model->inserts, 1);
    QCOMPARE(model->rowCount(), 5);
    QCOMPARE(m_grid->currentModelRow(), 2);
    QCOMPARE(model->value(3, 1).toString(), QString("Clara"));
    QLineEdit *editor = typeIntoCell(view, "Neu");
    QVERIFY(editor);
    QTest::keyClick(editor, Qt::Key_Return);
    QCOMPARE(model->value(2, 1).toString(), QString("Neu"));
}

void TestDataGridEditing::appendFetchesAllRowsFirst()
{
    // With 100 of 250 rows loaded, appendRow first loads the rest, which switches grid mode off
    // once. It then adds row 250 with an empty name and makes it current.
    std::vector<QVariantList> rows;
    for (int i = 0; i < 250; ++i)
        rows.push_back({i, QString::number(i)});
    GridTestModel model({"ID", "NAME"}, rows, 100);
    m_grid->setModel(&model);
    QSignalSpy gridMode(m_grid, &DataGrid::gridModeChanged);
    QVERIFY(m_grid->appendRow());
    QCOMPARE(model.rowCount(), 251);
    QCOMPARE(model.value(250, 1), QVariant());
    QCOMPARE(model.value(249, 1).toString(), QString("249"));
    QCOMPARE(m_grid->currentModelRow(), 250);
    QCOMPARE(gridMode.count(), 1);
}

void TestDataGridEditing::downOnTheLastRowAppends()
{
    // Down from row 2 only moves to the last row, row 3. Down on the last row appends row 4 and
    // moves into it.
    GridTestModel *model = makePeople(m_grid);
    m_grid->setModel(model);
    m_grid->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_grid));
    QTableView *view = m_grid->tableView();
    view->setFocus();
    m_grid->setCurrentModelRow(2, 1);
    QTest::keyClick(view, Qt::Key_Down);
    QCOMPARE(model->rowCount(), 4);
    QTest::keyClick(view, Qt::Key_Down);
    QCOMPARE(model->rowCount(), 5);
    QCOMPARE(m_grid->currentModelRow(), 4);
}

void TestDataGridEditing::deleteAsksFirst_data()
{
    // Each row gives the answer to the confirmation and how many of the four rows should remain.
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("rowsLeft");
    QTest::newRow("yes deletes") << int(QMessageBox::Yes) << 3;
    QTest::newRow("no keeps") << int(QMessageBox::No) << 4;
}

void TestDataGridEditing::deleteAsksFirst()
{
    QFETCH(int, answer);
    QFETCH(int, rowsLeft);
    GridTestModel *model = makePeople(m_grid);
    m_grid->setModel(model);
    m_grid->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_grid));
    QTableView *view = m_grid->tableView();
    view->setFocus();
    m_grid->setCurrentModelRow(1, 1);
    QString question;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    answerMessageBox(QMessageBox::StandardButton(answer), &question, &icon);
    // Ctrl+Delete asks the question with a question icon. Yes removes Bernd, so Clara moves up to
    // row 1; No keeps him.
    QTest::keyClick(view, Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(question, QString("Datensatz löschen?"));
    QCOMPARE(icon, QMessageBox::Question);
    QCOMPARE(model->rowCount(), rowsLeft);
    QCOMPARE(model->value(1, 1).toString(), QString(rowsLeft == 3 ? "Clara" : "Bernd"));
}

void TestDataGridEditing::deleteSeveralSelectedRows()
{
    GridTestModel *model = makePeople(m_grid);
    m_grid->setModel(model);
    m_grid->setRowSelect(true);
    m_grid->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_grid));
    QTableView *view = m_grid->tableView();
    // The second click holds Ctrl, so rows 0 and 2 are selected together. The confirm function
    // then replaces the message box and answers yes.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(0, 1)).center());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      view->visualRect(view->model()->index(2, 1)).center());
    QString question;
    m_grid->setConfirmFunction([&question](const QString &text) {
        question = text;
        return true;
    });
    QVERIFY(m_grid->deleteSelectedRows());
    QCOMPARE(question, QString("Alle ausgewählten Datensätze löschen?"));
    QCOMPARE(model->rowCount(), 2);
    QCOMPARE(model->value(0, 1).toString(), QString("Bernd"));
    QCOMPARE(model->value(1, 1).toString(), QString("Dieter"));
}

void TestDataGridEditing::refusingModelShowsTheMessageBox()
{
    GridTestModel *model = makePeople(m_grid);
    // The model refuses all editing, so Insert shows the refusal as a critical message box and
    // adds no row.
    model->editable = false;
    m_grid->setModel(model);
    m_grid->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_grid));
    QTableView *view = m_grid->tableView();
    view->setFocus();
    m_grid->setCurrentModelRow(0, 1);
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    answerMessageBox(QMessageBox::Ok, &text, &icon);
    QTest::keyClick(view, Qt::Key_Insert);
    QCOMPARE(text, QString("Diese Datenmenge kann nicht bearbeitet werden"));
    QCOMPARE(icon, QMessageBox::Critical);
    QCOMPARE(model->rowCount(), 4);
}

void TestDataGridEditing::refusedInsertGoesThroughTheMessageFunction()
{
    GridTestModel *model = makePeople(m_grid);
    model->allowInsert = false; // editable cells, but the set takes no new rows
    m_grid->setModel(model);
    QStringList messages;
    // With a message function set, the refusal text goes to the function instead of a box. Both
    // insertRow and appendRow fail and each sends notEditableText once.
    m_grid->setMessageFunction([&messages](const QString &text) { messages << text; });
    QVERIFY(!m_grid->insertRow());
    QVERIFY(!m_grid->appendRow());
    QCOMPARE(messages, QStringList({DataGrid::notEditableText(), DataGrid::notEditableText()}));
    QCOMPARE(model->rowCount(), 4);
}

void TestDataGridEditing::typingIntoAReadOnlySetShowsTheMessage()
{
    GridTestModel *model = makePeople(m_grid);
    m_grid->setModel(model);
    m_grid->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_grid));
    // The set became read-only (a failed write-back): typing is refused with the message.
    model->editable = false;
    QStringList messages;
    m_grid->setMessageFunction([&messages](const QString &text) { messages << text; });
    QTableView *view = m_grid->tableView();
    view->setFocus();
    m_grid->setCurrentModelRow(0, 1);
    QTest::keyClick(view, Qt::Key_X);
    QCOMPARE(messages.size(), 1);
    QVERIFY(!view->indexWidget(view->currentIndex()));
    // Deleting is refused with the message, without asking first.
    int asked = 0;
    m_grid->setConfirmFunction([&asked](const QString &) {
        ++asked;
        return true;
    });
    // Deleting from a read-only set fails before the confirm function is called, and adds a second
    // message.
    QVERIFY(!m_grid->deleteSelectedRows());
    QCOMPARE(asked, 0);
    QCOMPARE(messages.size(), 2);
    QCOMPARE(model->rowCount(), 4);
}

void TestDataGridEditing::noInsertOrDeleteWhenSwitchedOff()
{
    GridTestModel *model = makePeople(m_grid);
    m_grid->setModel(model);
    // With insert and delete switched off, all three calls return false. None of them asks for
    // confirmation or changes the row count.
    m_grid->setInsertDeleteEnabled(false);
    int asked = 0;
    m_grid->setConfirmFunction([&asked](const QString &) {
        ++asked;
        return true;
    });
    m_grid->setCurrentModelRow(0, 1);
    QVERIFY(!m_grid->insertRow());
    QVERIFY(!m_grid->appendRow());
    QVERIFY(!m_grid->deleteSelectedRows());
    QCOMPARE(asked, 0);
    QCOMPARE(model->rowCount(), 4);
}

QTEST_MAIN(TestDataGridEditing)
#include "tst_gui_datagrid_editing.moc"
