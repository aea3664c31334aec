// The console's side panel and editor commands on real widgets over an
// embedded Firebird database: the table list filled capitalised, the field
// list loaded once the table focus rested, double clicks and drops (real drop
// events with the lists' own drag data) into the editor, a result cell
// dropped as a condition, "&vorh. Sql" going round the history, typing to
// search the lists, "E&rsetzen" with its dialog, the editor's context menu
// with "Delphi Codes entfernen" (each one undo step), and the German error
// boxes when the table list or the field probe fails (through the recording
// driver, for a server kind that does not run here).
#include "app/GuiTestSupport.h"
#include "app/TdmDaten.h"
#include "app/gui/MainOverviewTab.h"
#include "app/gui/MainSqlTab.h"
#include "app/gui/TfmMain.h"
#include "console/ConsoleSession.h"
#include "console/ResultSetModel.h"
#include "console/gui/ConsoleSidePanel.h"
#include "console/gui/SqlEditor.h"
#include "console/gui/TfmSearchReplace.h"
#include "support/RecordingDriver.h"
#include "ui/DataGrid.h"

#include <QAction>
#include <QCheckBox>
#include <QDragEnterEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <memory>

using GuiTestSupport::MessageBoxAnswer;

namespace {

// Drops `data` on the editor as a drag from outside the program would:
// enter, then drop; whether the editor accepted the drag.
bool dropOnEditor(SqlEditor *editor, const QMimeData *data)
{
    // Drag events go to the viewport, not the editor itself, because a scroll area's viewport
    // receives them; the centre of the viewport is used as the drop point.
    QWidget *target = editor->viewport();
    const QPoint point = target->rect().center();
    // Copy and move are both offered so the editor may take either. If the enter is not accepted,
    // no drop is sent, as with a real drag.
    QDragEnterEvent enter(point, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    if (!enter.isAccepted())
        return false;
    // The drop carries the same data object as the enter. The caller keeps ownership of it.
    QDropEvent drop(QPointF(point), Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
    // Because of the early return, false means either a refused enter or a refused drop.
    return drop.isAccepted();
}

// The drag data of the selected rows of a list, as the list makes it.
std::unique_ptr<QMimeData> dragOf(QAbstractItemView *view)
{
    // The model's own mimeData builds the data, so the test drags exactly what the list would put
    // into a real drag.
    QModelIndexList rows = view->selectionModel()->selectedIndexes();
    // If nothing is selected, the current row stands in for the selection, as after focusTable,
    // which only sets the current index.
    if (rows.isEmpty())
        rows << view->currentIndex();
    // The caller owns what mimeData returns. It may be null, which callers check with
    // QVERIFY(data).
    return std::unique_ptr<QMimeData>(view->model()->mimeData(rows));
}

// The row is scrolled into view first so visualRect gives a point inside the viewport. A single
// click makes the row current before the double click arrives. An invalid row (rowOf gave -1)
// yields an empty rect and clicks nowhere useful.
void doubleClickRow(QTreeView *view, int row)
{
    const QModelIndex index = view->model()->index(row, 0);
    view->scrollTo(index);
    const QRect rect = view->visualRect(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, rect.center());
}

// Searches column 0 for an exact, case-sensitive match and returns -1 if nothing matches. Callers
// must therefore use the shown, capitalised names, e.g. "Kunden" and not "KUNDEN".
int rowOf(const QStandardItemModel *model, const QString &text)
{
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->item(row, 0)->text() == text)
            return row;
    }
    return -1;
}

// The test passes only if a visible top-level widget is a WaitMessageWindow. inherits() goes by
// the meta-object class name, so subclasses count too. Tests use it to prove a wait window was
// closed again, including after an error.
bool waitWindowShown()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->inherits("WaitMessageWindow") && widget->isVisible())
            return true;
    }
    return false;
}

} // namespace

// Each slot gets a fresh main window, data module, settings file and Firebird database from
// init(), so no test depends on another's history, selection or rows.
class TstGuiSqlPanels : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before any test; the lock location must be set before the embedded server opens
    // its first database.
    void initTestCase();
    void init();
    void cleanup();

    void tablesAreListedCapitalised();
    void doubleClickOnATable_data();
    void doubleClickOnATable();
    void fieldListFollowsTheRestingFocus();
    void doubleClickOnAField_data();
    void doubleClickOnAField();
    void dropOfFields_data();
    void dropOfFields();
    void dropOfATableAndFromTheHistory();
    void foreignDragIsRefused();
    void resultCellDropsAsCondition_data();
    void resultCellDropsAsCondition();
    void previousStatementGoesRound();
    void typingSearchesTheLists_data();
    void typingSearchesTheLists();
    void replaceDialogReplacesIgnoringCase();
    void replaceDialogCancelAndKeys();
    void contextMenuAndDelphiCodes();
    void tableListErrorShowsABoxAndClosesTheWait();
    void probeErrorShowsABoxAndKeepsTheStar();

private:
    // Only valid between init() and cleanup(), while m_window exists.
    MainSqlTab &tab() { return *m_window->tsSQL; }
    void run(const QString &text);
    void focusTable(const QString &name);
    void waitForFields(int rows);

    // Shared by all tests of the run. It holds every settings file, database file and the lock
    // location.
    QTemporaryDir m_dir;
    // Raised by each init(), so the first test uses quendra1.ini and panels1.fdb, the second
    // quendra2.ini and panels2.fdb.
    int m_number = 0;
    // The window is built on a reference to this data module, so the window must be destroyed
    // first; see init() and cleanup().
    std::unique_ptr<TdmDaten> m_data;
    std::unique_ptr<TfmMain> m_window;
};

void TstGuiSqlPanels::initTestCase()
{
    QVERIFY(m_dir.isValid());
    qputenv("FIREBIRD_LOCK", QFile::encodeName(m_dir.filePath(QStringLiteral("lock"))));
}

void TstGuiSqlPanels::init()
{
    // The user name and the numbered ini file go into the window's settings.
    TfmMainSettings settings{m_dir.filePath(QStringLiteral("quendra%1.ini").arg(++m_number)), QStringLiteral("tester")};
    // The old window goes before m_data is replaced, because it refers to the data module.
    m_window.reset();
    m_data = std::make_unique<TdmDaten>();
    m_window = std::make_unique<TfmMain>(*m_data, settings);
    m_window->show();
    // Waiting for exposure lets the synthetic mouse and key events reach mapped widgets.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    const QString path = m_dir.filePath(QStringLiteral("panels%1.fdb").arg(m_number));
    // KUNDEN backs the field tests. ARTIKEL holds the bigint and numeric types. POS holds the
    // single row whose cells are dropped as conditions.
    GuiTestSupport::createFirebirdDatabase(
        path, {QStringLiteral("create table KUNDEN (KUNDEN_NR integer not null primary key, NAME varchar(40), "
                              "ORT varchar(30))"),
               QStringLiteral("create table ARTIKEL (ART_NR integer not null primary key, GROSS bigint, "
                              "PREIS numeric(9,2))"),
               QStringLiteral("create table POS (KZ varchar(1), MENGE integer, TAG date)"),
               QStringLiteral("insert into POS values ('A', 5, '2024-03-05')"),
               QStringLiteral("insert into KUNDEN values (1, 'Meier', 'Bonn')")});
    // The ".ib" entry kind opens the Firebird file, and opening fills the console's table list
    // used by every test.
    m_window->OpenFromEntry(QStringLiteral(".ib"), path);
    QVERIFY(m_data->SQLConnection().isOpen());
}

void TstGuiSqlPanels::cleanup()
{
    // Destruction runs in the reverse order of creation, window before the data module it refers
    // to.
    m_window.reset();
    m_data.reset();
}

// A QVERIFY failing here returns only from this helper; QtTest still marks the test failed. Each
// successful run adds a history row, which several tests count on.
void TstGuiSqlPanels::run(const QString &text)
{
    tab().meSQL->setPlainText(text);
    QVERIFY(tab().sbSQLRun->isEnabled());
    tab().sbSQLRun->click();
}

void TstGuiSqlPanels::focusTable(const QString &name)
{
    // Setting the current index is what starts the field reload: the field list is emptied at once
    // and the 125 ms timer starts.
    const int row = rowOf(tab().tablesModel, name);
    QVERIFY2(row >= 0, qPrintable(name));
    tab().cxTablesTV->setCurrentIndex(tab().tablesModel->index(row, 0));
}

void TstGuiSqlPanels::waitForFields(int rows)
{
    // QTRY_COMPARE spins the event loop until the count matches or its timeout passes, which lets
    // the timer fire. The inactive timer then proves no later reload can overwrite the rows.
    QTRY_COMPARE(tab().fieldsModel->rowCount(), rows);
    QVERIFY(!tab().paSelTabs->tiUpdateFields->isActive());
}

void TstGuiSqlPanels::tablesAreListedCapitalised()
{
    // Upper-case database names are shown with only the first letter capitalised and are sorted,
    // so KUNDEN is row 1 between Artikel and Pos.
    QCOMPARE(tab().tableNames(), (QStringList{QStringLiteral("Artikel"), QStringLiteral("Kunden"), QStringLiteral("Pos")}));
    // The hidden value column holds the same text.
    QCOMPARE(tab().tablesModel->item(1, 1)->text(), QStringLiteral("Kunden"));
    QVERIFY(tab().cxTablesTV->isColumnHidden(1));
    QCOMPARE(tab().tablesModel->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Tabellen"));
    QVERIFY(tab().cbUseTabNames->isChecked());
    QCOMPARE(tab().cbUseTabNames->text(), QStringLiteral("Mit TabName"));
    // No wait window is left behind.
    QVERIFY(!waitWindowShown());

    // "&Tabellen" hides and shows the panel.
    QVERIFY(tab().paSelTabs->isVisible());
    // sbSQLTab toggles the panel on each click.
    tab().sbSQLTab->click();
    QVERIFY(!tab().paSelTabs->isVisible());
    tab().sbSQLTab->click();
    QVERIFY(tab().paSelTabs->isVisible());
}

void TstGuiSqlPanels::doubleClickOnATable_data()
{
    QTest::addColumn<QString>("editor");
    QTest::addColumn<QString>("expected");
    // An empty or blank-only editor gets "select * from " before the name, and the blanks are kept
    // in front of it. Text already present gets just the name and a blank.
    QTest::newRow("empty editor") << QString() << QStringLiteral("select * from Kunden ");
    QTest::newRow("only blanks count as empty") << QStringLiteral("  ") << QStringLiteral("  select * from Kunden ");
    QTest::newRow("text in the editor") << QStringLiteral("select * from ")
                                        << QStringLiteral("select * from Kunden ");
}

void TstGuiSqlPanels::doubleClickOnATable()
{
    QFETCH(QString, editor);
    QFETCH(QString, expected);
    tab().meSQL->setPlainText(editor);
    // The caret is put at the end so the insertion appends, matching the expected texts.
    tab().meSQL->moveCursor(QTextCursor::End);
    // The row is not checked for -1 here; a missing Kunden makes the comparison fail instead.
    doubleClickRow(tab().cxTablesTV, rowOf(tab().tablesModel, QStringLiteral("Kunden")));
    QCOMPARE(tab().meSQL->toPlainText(), expected);
    // The editor has the keyboard focus of its window.
    QCOMPARE(m_window->focusWidget(), static_cast<QWidget *>(tab().meSQL));
}

void TstGuiSqlPanels::fieldListFollowsTheRestingFocus()
{
    focusTable(QStringLiteral("Kunden"));
    // Emptied at once, loaded after the focus rested.
    QCOMPARE(tab().fieldsModel->rowCount(), 0);
    // The list stays empty while the timer runs; the fields load only after the focus has rested
    // for the interval.
    QVERIFY(tab().paSelTabs->tiUpdateFields->isActive());
    QCOMPARE(tab().paSelTabs->tiUpdateFields->interval(), 125);
    waitForFields(4);
    // The row text joins the shown text, a number and the bare name. Row 0 is the star with 0; the
    // fields follow in table order from 1, with varchar(40) shown as "String (40)".
    const auto rowText = [this](int row) {
        return tab().fieldsModel->item(row, 0)->text() + u'|' + tab().fieldsModel->item(row, 1)->text() + u'|'
            + tab().fieldsModel->item(row, 2)->text();
    };
    QCOMPARE(rowText(0), QStringLiteral("*|0|*"));
    QCOMPARE(rowText(1), QStringLiteral("Kunden_nr Integer|1|Kunden_nr"));
    QCOMPARE(rowText(2), QStringLiteral("Name String (40)|2|Name"));
    QCOMPARE(rowText(3), QStringLiteral("Ort String (30)|3|Ort"));

    // Another table: the old fields go at once; a 64-bit integer is "Unbekannt",
    // NUMERIC(9,2) "Integer".
    focusTable(QStringLiteral("Artikel"));
    QCOMPARE(tab().fieldsModel->rowCount(), 0);
    waitForFields(4);
    QCOMPARE(tab().fieldsModel->item(2, 0)->text(), QStringLiteral("Gross Unbekannt"));
    QCOMPARE(tab().fieldsModel->item(3, 0)->text(), QStringLiteral("Preis Integer"));

    // Closing the database empties the lists.
    m_window->CloseDatabase();
    QCOMPARE(tab().tablesModel->rowCount(), 0);
    QCOMPARE(tab().fieldsModel->rowCount(), 0);
}

void TstGuiSqlPanels::doubleClickOnAField_data()
{
    QTest::addColumn<bool>("withTable");
    QTest::addColumn<QString>("editor");
    QTest::addColumn<QString>("expected");
    // Contrast with the table double click: here a single blank counts as text, so "Select " is
    // left out. cbUseTabNames adds the "Kunden." prefix.
    QTest::newRow("with table into an empty editor") << true << QString() << QStringLiteral("Select Kunden.Name ");
    QTest::newRow("without table") << false << QString() << QStringLiteral("Select Name ");
    QTest::newRow("a blank is text: no prefix") << true << QStringLiteral(" ") << QStringLiteral(" Kunden.Name ");
}

void TstGuiSqlPanels::doubleClickOnAField()
{
    QFETCH(bool, withTable);
    QFETCH(QString, editor);
    QFETCH(QString, expected);
    focusTable(QStringLiteral("Kunden"));
    waitForFields(4);
    tab().cbUseTabNames->setChecked(withTable);
    tab().meSQL->setPlainText(editor);
    tab().meSQL->moveCursor(QTextCursor::End);
    // Row 2 is Name, after the star at 0 and Kunden_nr at 1.
    doubleClickRow(tab().cxFieldsTV, 2);
    QCOMPARE(tab().meSQL->toPlainText(), expected);
}

void TstGuiSqlPanels::dropOfFields_data()
{
    QTest::addColumn<bool>("withTable");
    QTest::addColumn<QList<int>>("rows");
    QTest::addColumn<QString>("editor");
    QTest::addColumn<QString>("expected");
    // Rows {3, 1} give "Ort, Kunden_nr": the drop follows the order of selection, not the row
    // order. The star becomes "Kunden.*" with the table name on and a bare "*" with it off.
    QTest::newRow("two fields with table into an empty editor")
        << true << QList<int>{2, 3} << QString() << QStringLiteral("Select Kunden.Name, Kunden.Ort ");
    QTest::newRow("in the order they were selected")
        << false << QList<int>{3, 1} << QStringLiteral("x ") << QStringLiteral("x Ort, Kunden_nr ");
    QTest::newRow("star with table") << true << QList<int>{0} << QStringLiteral("select ")
                                     << QStringLiteral("select Kunden.* ");
    QTest::newRow("star without table") << false << QList<int>{0} << QStringLiteral("select ")
                                        << QStringLiteral("select * ");
}

void TstGuiSqlPanels::dropOfFields()
{
    QFETCH(bool, withTable);
    QFETCH(QList<int>, rows);
    QFETCH(QString, editor);
    QFETCH(QString, expected);
    focusTable(QStringLiteral("Kunden"));
    waitForFields(4);
    tab().cbUseTabNames->setChecked(withTable);
    // Selecting through the selection model, rather than clicks, fixes the selection order row by
    // row; the Rows flag selects the whole row.
    QItemSelectionModel *selection = tab().cxFieldsTV->selectionModel();
    selection->clearSelection();
    for (int row : rows)
        selection->select(tab().fieldsModel->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    tab().meSQL->setPlainText(editor);
    tab().meSQL->moveCursor(QTextCursor::End);
    const std::unique_ptr<QMimeData> data = dragOf(tab().cxFieldsTV);
    QVERIFY(data);
    QVERIFY(dropOnEditor(tab().meSQL, data.get()));
    QCOMPARE(tab().meSQL->toPlainText(), expected);
}

void TstGuiSqlPanels::dropOfATableAndFromTheHistory()
{
    // A table into an empty editor gets "Select * from ".
    focusTable(QStringLiteral("Kunden"));
    // Nothing is selected, so dragOf falls back to the current row, Kunden, set by focusTable.
    std::unique_ptr<QMimeData> table = dragOf(tab().cxTablesTV);
    QVERIFY(dropOnEditor(tab().meSQL, table.get()));
    QCOMPARE(tab().meSQL->toPlainText(), QStringLiteral("Select * from Kunden "));

    // A history row goes in at the caret; the editor is not emptied.
    run(QStringLiteral("select KZ from POS"));
    QCOMPARE(tab().historyModel->rowCount(), 1);
    tab().meSQL->setPlainText(QStringLiteral("A B"));
    // Position 2 is just after "A ", so the statement and its trailing blank land before "B".
    QTextCursor caret = tab().meSQL->textCursor();
    caret.setPosition(2);
    tab().meSQL->setTextCursor(caret);
    std::unique_ptr<QMimeData> history = dragOf(tab().cxSqlHistoryTV);
    QVERIFY(dropOnEditor(tab().meSQL, history.get()));
    QCOMPARE(tab().meSQL->toPlainText(), QStringLiteral("A select KZ from POS B"));

    // A double click on it replaces the whole text.
    doubleClickRow(tab().cxSqlHistoryTV, 0);
    QCOMPARE(tab().meSQL->toPlainText(), QStringLiteral("select KZ from POS "));
}

void TstGuiSqlPanels::foreignDragIsRefused()
{
    tab().meSQL->setPlainText(QStringLiteral("x"));
    // A plain-text drag from outside is refused at the enter, so only the lists' and grid's own
    // drag data reach the editor.
    QMimeData text;
    text.setText(QStringLiteral("drop table KUNDEN"));
    QVERIFY(!dropOnEditor(tab().meSQL, &text));
    QCOMPARE(tab().meSQL->toPlainText(), QStringLiteral("x"));
}

void TstGuiSqlPanels::resultCellDropsAsCondition_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("expected");
    // The column name is joined to the cell value: text and date values are quoted, the number is
    // not.
    QTest::newRow("text column") << 0 << QStringLiteral("KZ='A' ");
    QTest::newRow("numeric column") << 1 << QStringLiteral("MENGE=5 ");
    QTest::newRow("date column in ISO form") << 2 << QStringLiteral("TAG='2024-03-05' ");
}

void TstGuiSqlPanels::resultCellDropsAsCondition()
{
    QFETCH(int, column);
    QFETCH(QString, expected);
    // The result must be open, since the grid's drag data comes from the shown result.
    run(QStringLiteral("select KZ, MENGE, TAG from POS"));
    QVERIFY(tab().session()->result().isOpen());
    // The drag data is taken from the grid's active view, as a real drag from the grid would be.
    tab().cxGShow->setCurrentModelRow(0, column);
    QAbstractItemView *view = tab().cxGShow->activeView();
    QVERIFY(view->dragEnabled());
    // Only the current cell goes into the drag data.
    const std::unique_ptr<QMimeData> data(view->model()->mimeData({view->currentIndex()}));
    QVERIFY(data);
    QVERIFY(dropOnEditor(tab().meSQL, data.get()));
    QCOMPARE(tab().meSQL->toPlainText(), expected);
}

void TstGuiSqlPanels::previousStatementGoesRound()
{
    // The button stays disabled while the history is empty.
    QVERIFY(!tab().sbSQLLast->isEnabled());
    for (const char *statement : {"select 'A' from POS", "select 'B' from POS", "select 'C' from POS"})
        run(QString::fromLatin1(statement));
    QCOMPARE(tab().historyModel->rowCount(), 3);
    QVERIFY(tab().sbSQLLast->isEnabled());
    QStringList recalled;
    // Four clicks over three entries show the wrap: C, B, A, then C again. Each click replaces the
    // placeholder text with the statement and a trailing blank.
    for (int click = 0; click < 4; ++click) {
        tab().meSQL->setPlainText(QStringLiteral("wird ersetzt"));
        tab().sbSQLLast->click();
        recalled << tab().meSQL->toPlainText();
    }
    QCOMPARE(recalled, (QStringList{QStringLiteral("select 'C' from POS "), QStringLiteral("select 'B' from POS "),
                                    QStringLiteral("select 'A' from POS "), QStringLiteral("select 'C' from POS ")}));
}

void TstGuiSqlPanels::typingSearchesTheLists_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("row");
    // Keyboard search matches prefixes without regard to case. "ku" lands on Kunden, row 1. "p"
    // lands on Pos, row 2. "or" lands on Ort, row 3 of the fields. "select 'a" lands on row 1 of
    // the history, where the first statement run sits below the later one.
    QTest::newRow("tables") << QStringLiteral("tables") << QStringLiteral("ku") << 1;
    QTest::newRow("tables, other start") << QStringLiteral("tables") << QStringLiteral("p") << 2;
    QTest::newRow("fields") << QStringLiteral("fields") << QStringLiteral("or") << 3;
    QTest::newRow("history") << QStringLiteral("history") << QStringLiteral("select 'a") << 1;
}

void TstGuiSqlPanels::typingSearchesTheLists()
{
    QFETCH(QString, list);
    QFETCH(QString, typed);
    QFETCH(int, row);
    QTreeView *view = tab().cxTablesTV;
    if (list == QLatin1String("fields")) {
        focusTable(QStringLiteral("Kunden"));
        waitForFields(4);
        view = tab().cxFieldsTV;
    } else if (list == QLatin1String("history")) {
        run(QStringLiteral("select 'A' from POS"));
        run(QStringLiteral("select 'B' from POS"));
        view = tab().cxSqlHistoryTV;
    }
    view->setFocus();
    // Starting from row 0 gives each search the same starting point. keyClicks sends the letters
    // in quick succession, so they join into one prefix.
    view->setCurrentIndex(view->model()->index(0, 0));
    QTest::keyClicks(view, typed);
    QCOMPARE(view->currentIndex().row(), row);
}

void TstGuiSqlPanels::replaceDialogReplacesIgnoringCase()
{
    tab().meSQL->setPlainText(QStringLiteral("ABC abc Abc ÄRGER"));
    // The answer has to be set up before the click, because the click returns only after the
    // dialog is closed. A failing check inside the lambda returns only from the lambda.
    QPointer<QTimer> answer = ModalAnswers::whenModalShows<TfmSearchReplace>([](TfmSearchReplace *dialog) {
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Suchen-Eretzen"));
        QVERIFY(dialog->edOld->text().isEmpty());
        QVERIFY(dialog->ednew->text().isEmpty());
        dialog->edOld->setText(QStringLiteral("abc"));
        dialog->ednew->setText(QStringLiteral("xyz"));
        dialog->btnOK->click();
    });
    QVERIFY(tab().sbSQLReplace->isEnabled());
    tab().sbSQLReplace->click();
    // All three case forms of "abc" are replaced; ÄRGER is untouched because it does not match.
    QCOMPARE(tab().meSQL->toPlainText(), QStringLiteral("xyz xyz xyz ÄRGER"));

    // Umlauts match their capitals; the next use starts empty again.
    answer = ModalAnswers::whenModalShows<TfmSearchReplace>([](TfmSearchReplace *dialog) {
        QVERIFY(dialog->edOld->text().isEmpty());
        // A lower-case umlaut search finds the upper-case "ÄRGER".
        dialog->edOld->setText(QStringLiteral("ärger"));
        dialog->ednew->setText(QStringLiteral("Freude"));
        dialog->btnOK->click();
    });
    tab().sbSQLReplace->click();
    QCOMPARE(tab().meSQL->toPlainText(), QStringLiteral("xyz xyz xyz Freude"));

    // Each replacement is one undo step.
    tab().meSQL->undo();
    QCOMPARE(tab().meSQL->toPlainText(), QStringLiteral("xyz xyz xyz ÄRGER"));
    tab().meSQL->undo();
    QCOMPARE(tab().meSQL->toPlainText(), QStringLiteral("ABC abc Abc ÄRGER"));
}

void TstGuiSqlPanels::replaceDialogCancelAndKeys()
{
    tab().meSQL->setPlainText(QStringLiteral("abc"));
    // The flag is captured by reference because the lambda runs while the dialog is open; the
    // result is checked only after the click returns.
    bool stillOpenAfterKeys = false;
    QPointer<QTimer> answer = ModalAnswers::whenModalShows<TfmSearchReplace>([&](TfmSearchReplace *dialog) {
        dialog->edOld->setText(QStringLiteral("abc"));
        dialog->ednew->setText(QStringLiteral("xyz"));
        // Neither Enter nor Esc closes it.
        QTest::keyClick(dialog->edOld, Qt::Key_Return);
        QTest::keyClick(dialog->edOld, Qt::Key_Escape);
        QTest::keyClick(dialog, Qt::Key_Escape);
        // A result of 0 with the dialog still visible means none of the three key presses ended
        // it.
        stillOpenAfterKeys = dialog->isVisible() && dialog->result() == 0;
        dialog->btnCancel->click();
    });
    tab().sbSQLReplace->click();
    QVERIFY(stillOpenAfterKeys);
    QCOMPARE(tab().meSQL->toPlainText(), QStringLiteral("abc"));

    // An empty search text changes nothing.
    answer = ModalAnswers::whenModalShows<TfmSearchReplace>([](TfmSearchReplace *dialog) {
        // Only the new text is set, so the search text stays empty and OK must leave the editor as
        // it was.
        dialog->ednew->setText(QStringLiteral("x"));
        dialog->btnOK->click();
    });
    tab().sbSQLReplace->click();
    QCOMPARE(tab().meSQL->toPlainText(), QStringLiteral("abc"));
}

void TstGuiSqlPanels::contextMenuAndDelphiCodes()
{
    SqlEditor *editor = tab().meSQL;
    // A Delphi string assignment whose quoted pieces are joined by code pairs, which become line
    // breaks as the expected text below shows.
    editor->setPlainText(QStringLiteral("Query.SQL.Text:='select *'#$D#$A'from POS'#$D#$A'where KZ = ''A''';"));
    // Held in a unique_ptr so the menu is deleted at the end of the test.
    std::unique_ptr<QMenu> menu(editor->createContextMenu());
    // A null caption marks a separator, and a null short hint skips the tip checks.
    struct Expected {
        const char *caption;
        QKeySequence shortcut;
        const char *shortHint;
        const char *longHint;
    };
    const Expected expected[] = {
        {"&Kopieren", QKeySequence(QStringLiteral("Ctrl+C")), "Kopieren",
         "Markiertes Objekt in die Zwischenablage kopieren"},
        {"&Ausschneiden", QKeySequence(QStringLiteral("Ctrl+X")), "Ausschneiden",
         "Markiertes Objekt in die Zwischenablage verschieben"},
        {"&Einfügen", QKeySequence(QStringLiteral("Ctrl+V")), "Einfügen", "Inhalt der Zwischenablage einfügen"},
        {"&Rückgängig", QKeySequence(QStringLiteral("Ctrl+Z")), "Rückgängig", "Letzte Aktuion rückgängig machen"},
        {nullptr, {}, nullptr, nullptr},
        {"Alles &markieren", QKeySequence(QStringLiteral("Ctrl+A")), "Alles markieren", "Markiert das gesamte Dokument"},
        {nullptr, {}, nullptr, nullptr},
        {"Delphi Codes entfernen", QKeySequence(), nullptr, nullptr},
    };
    const QList<QAction *> actions = menu->actions();
    // The count must match exactly, so an added or removed entry fails the test.
    QCOMPARE(actions.size(), int(std::size(expected)));
    for (int i = 0; i < actions.size(); ++i) {
        const Expected &e = expected[i];
        if (!e.caption) {
            QVERIFY(actions[i]->isSeparator());
            continue;
        }
        QCOMPARE(actions[i]->text(), QString::fromUtf8(e.caption));
        QCOMPARE(actions[i]->shortcut(), e.shortcut);
        if (e.shortHint) {
            QCOMPARE(actions[i]->toolTip(), QString::fromUtf8(e.shortHint));
            QCOMPARE(actions[i]->statusTip(), QString::fromUtf8(e.longHint));
        }
    }

    // The last entry is "Delphi Codes entfernen".
    actions.last()->trigger();
    // The assignment prefix and the code pairs are removed and the pieces are joined by line
    // breaks. The doubled quotes and the closing quote with its semicolon stay as they were.
    QCOMPARE(editor->toPlainText(), QStringLiteral("select *\nfrom POS\nwhere KZ = ''A''';"));
    // One undo step brings the literal back.
    editor->undo();
    QCOMPARE(editor->toPlainText(),
             QStringLiteral("Query.SQL.Text:='select *'#$D#$A'from POS'#$D#$A'where KZ = ''A''';"));

    // Without the exact code nothing changes.
    editor->setPlainText(QStringLiteral("SQL.Text:='a'#$d#$a'b'"));
    // The action is triggered through the editor's member here, not through the menu.
    editor->acRemoveDelphiCodes->trigger();
    QCOMPARE(editor->toPlainText(), QStringLiteral("SQL.Text:='a'#$d#$a'b'"));
}

void TstGuiSqlPanels::tableListErrorShowsABoxAndClosesTheWait()
{
    // An SQL Server kind through the recording driver whose table list fails.
    const QStringList before = tab().tableNames();
    auto driver = std::make_shared<RecordingDriver>();
    // The message given here appears after the German lead line and a line break in the box.
    driver->failTables(QStringLiteral("Verbindung zum Katalog verloren"));
    m_window->CloseDatabase();
    tab().setTableNames(before);
    // The override must be in place before the open so that the ".ms" entry uses the recording
    // driver.
    m_data->SQLConnection().setBackendOverride(driver);
    MessageBoxAnswer answer;
    // The recorder is set to expect one box; the text and icon it records are checked below.
    answer.expectOne();
    m_window->OpenFromEntry(QStringLiteral(".ms"), QStringLiteral("server;db;sa;pw"));
    QCOMPARE(answer.texts.size(), 1);
    QCOMPARE(answer.icons.value(0), QMessageBox::Critical);
    QCOMPARE(answer.texts.value(0),
             QStringLiteral("Die Tabellen konnten nicht ermittelt werden:\nVerbindung zum Katalog verloren"));
    // The wait window is closed even though the open failed.
    QVERIFY(!waitWindowShown());
    // The overview's list is empty, the console keeps the names it showed.
    QVERIFY(!m_window->tsTabRecords->hasTables());
    QCOMPARE(tab().tableNames(), before);
}

void TstGuiSqlPanels::probeErrorShowsABoxAndKeepsTheStar()
{
    auto driver = std::make_shared<RecordingDriver>();
    // The driver reports upper-case names, which the list shows capitalised.
    driver->setTables({QStringLiteral("KUNDEN"), QStringLiteral("ORDERS")});
    // Canned answers are matched on the exact statement text, line break included. KUNDEN answers
    // one text column and no rows.
    driver->answer(QStringLiteral("Select top 1\r\n * from KUNDEN"),
                   CannedResult::rowsOf({CannedResult::textColumn(QStringLiteral("NAME"))}, {}));
    driver->answer(QStringLiteral("Select top 1\r\n * from ORDERS"),
                   CannedResult::failure(QStringLiteral("Invalid object name 'ORDERS'.")));
    m_window->CloseDatabase();
    m_data->SQLConnection().setBackendOverride(driver);
    m_window->OpenFromEntry(QStringLiteral(".ms"), QStringLiteral("server;db;sa;pw"));
    QCOMPARE(tab().tableNames(), (QStringList{QStringLiteral("Kunden"), QStringLiteral("Orders")}));

    // The probe for SQL Server asks for the top row only.
    focusTable(QStringLiteral("Kunden"));
    // Two rows, the star and NAME: the fields come from the result's columns, since the answer has
    // no rows.
    waitForFields(2);
    // Log entries carry an "open: " prefix; on failure the whole log is printed.
    QVERIFY2(driver->log().contains(QStringLiteral("open: Select top 1\r\n * from KUNDEN")),
             qPrintable(driver->log().join(u'\n')));

    MessageBoxAnswer answer;
    answer.expectOne();
    // The box appears only after the focus timer fires, hence the polling comparison below.
    focusTable(QStringLiteral("Orders"));
    QTRY_COMPARE(answer.texts.size(), 1);
    QCOMPARE(answer.icons.value(0), QMessageBox::Critical);
    QCOMPARE(answer.texts.value(0),
             QStringLiteral("Die Felder der Tabelle Orders konnten nicht ermittelt werden:\nInvalid object name 'ORDERS'."));
    // After the failed probe only the star row remains.
    QCOMPARE(tab().fieldsModel->rowCount(), 1);
    QCOMPARE(tab().fieldsModel->item(0, 0)->text(), QStringLiteral("*"));
}

QTEST_MAIN(TstGuiSqlPanels)
#include "tst_gui_sqlpanels.moc"
