/*
 * Drives a MainGeneratorTab through its public slots and checks the results in two places: the
 * grid model and the server. Before each test, init rebuilds the database file and opens
 * m_connection. It then creates a fresh tab and binds it with a lambda that returns m_shown, so a
 * test can flip that flag to make the tab act as hidden. Message boxes are answered in one of two
 * ways: answerMessageBox is registered before the call that raises them, or a Dialogs set is
 * installed whose message callback records each text into m_messages with an "E:" or "I:" prefix.
 * serverValue reads a generator with gen_id(…, 0), which returns its value without moving it, so a
 * check never changes what later checks see.
 */
#include "GeneratorTestSupport.h"
#include "app/gui/MainGeneratorTab.h"
#include "console/gui/ConsoleWaitDialog.h"
#include "support/gui/WaitDialogStopper.h"
#include "db/SqlQuery.h"
#include "ui/DataGrid.h"
#include "ui/GridTestSupport.h"
#include "ui/TEnhEdit.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>

// The "Generatoren " tab over an embedded Firebird database: the grid a
// load fills, "&Setzen" with marked and focused rows and its messages, and
// "E&xport" with its question; loading and setting stopped midway with
// "Abbrechen" or Esc in the wait window.

using namespace GeneratorTestSupport;

// QTest runs each private slot in declaration order, wrapped by init and cleanup.
// setStopsAfterTheCurrentGenerator runs once for each row its _data slot adds.
class TestGeneratorTab : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void loadFillsTheGrid();
    void hiddenTabLoadsNothing();
    void setChangesOnlyTheFocusedRow();
    void setChangesTheCheckedRows();
    void emptyBoxSetsNothing();
    void valueTheBoxRefusesSetsNothing();
    void exportAsksBeforeOverwriting();
    void overwriteQuestionDefaultsToNo();
    void setStopsAfterTheCurrentGenerator_data();
    void setStopsAfterTheCurrentGenerator();
    void loadStopsAfterTheCurrentGenerator();

private:
    qint64 serverValue(const QString &identifier);
    // Returns the model's display text, so values come back formatted as the user sees them, e.g.
    // 1234567 as "1.234.567".
    QString cell(int row, int column) const;

    // Holds the lock folder and the database file. Both disappear with the fixture.
    QTemporaryDir m_dir;
    QString m_database;
    SqlConnection m_connection;
    std::unique_ptr<MainGeneratorTab> m_tab;
    // Read by the tab through the lambda given to bind in init. It is reset to true before every
    // test.
    bool m_shown = true;
    QString m_exportPath;
    // Filled by the Dialogs.message callbacks the tests install, one "I:" or "E:" entry per
    // message.
    QStringList m_messages;
};

void TestGeneratorTab::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The engine's lock files go into this folder. FIREBIRD_LOCK must be set before init opens the
    // first connection.
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("lock")));
    qputenv("FIREBIRD_LOCK", QFile::encodeName(m_dir.filePath(QStringLiteral("lock"))));
    // One path serves every test. init rebuilds its contents with createGeneratorDatabase each
    // time.
    m_database = m_dir.filePath(QStringLiteral("tab.fdb"));
}

void TestGeneratorTab::init()
{
    // The file must exist before prepareFirebird configures the connection for it and open
    // attaches.
    createGeneratorDatabase(m_database);
    prepareFirebird(m_connection, m_database);
    m_connection.open();
    // The fixture object outlives each test, so per-test state is reset here rather than left from
    // the previous test.
    m_shown = true;
    m_messages.clear();
    m_tab = std::make_unique<MainGeneratorTab>();
    m_tab->bind(m_connection, [this] { return m_shown; });
    m_tab->resize(900, 400);
    m_tab->show();
    // Waits until the window is exposed so that focus and simulated key clicks reach a visible
    // widget.
    QVERIFY(QTest::qWaitForWindowExposed(m_tab.get()));
}

void TestGeneratorTab::cleanup()
{
    // The tab is bound to m_connection, so it is destroyed before that connection closes.
    m_tab.reset();
    m_connection.close();
}

qint64 TestGeneratorTab::serverValue(const QString &identifier)
{
    SqlQuery query(m_connection);
    query.setParamCheck(false);
    // The identifier is pasted into the SQL as written, so a mixed-case name with a blank must be
    // passed already quoted, e.g. "\"gen klein\"".
    query.setSql(QStringLiteral("select gen_id(%1, 0) from rdb$database").arg(identifier));
    query.open();
    return query.value(0).toLongLong();
}

QString TestGeneratorTab::cell(int row, int column) const
{
    return m_tab->generatorModel->index(row, column).data().toString();
}

void TestGeneratorTab::loadFillsTheGrid()
{
    m_tab->LoadGenerators();
    QCOMPARE(m_tab->generatorModel->rowCount(), 4);
    QStringList shown;
    for (int r = 0; r < 4; ++r)
        shown << cell(r, 0) + u'|' + cell(r, 1) + u'|' + cell(r, 2);
    QCOMPARE(shown, QStringList({"0|GEN_KUNDE|1.234.567", "0|GEN_GROSS|5.000.000.000", "0|gen klein|7", "0|GEN_NEG|-5"}));
    // Footer of the name column counts the rows: four generators give "Anzahl: 4".
    QCOMPARE(m_tab->cxGGenerator->footerText(1), QStringLiteral("Anzahl: 4"));
    QCOMPARE(m_tab->cxGGenerator->currentModelRow(), 0);
    QVERIFY(m_tab->sbSetGen->isEnabled() && m_tab->sbGenExport->isEnabled() && m_tab->spGetGen->isEnabled());
    QVERIFY(m_tab->edGenValue->isEnabled());
    const GridColumn check = m_tab->cxGGenerator->column(0);
    QVERIFY(check.checkBox && check.fixedWidth);
    QCOMPARE(check.width, 44);
    QCOMPARE(m_tab->cxGGenerator->column(1).caption.value_or(QString()), QStringLiteral("Name"));
    QCOMPARE(m_tab->cxGGenerator->column(2).caption.value_or(QString()), QStringLiteral("Wert"));
    // The value column can't take focus, and the edit box checks its text as an integer.
    QVERIFY(!m_tab->cxGGenerator->column(2).focusable);
    QCOMPARE(m_tab->edGenValue->CheckProperties().CheckMode, cInteger);
}

void TestGeneratorTab::hiddenTabLoadsNothing()
{
    m_tab->LoadGenerators();
    m_shown = false;
    // A load while the tab reports itself hidden clears the rows from the earlier load. It also
    // disables the set button and the edit box, instead of keeping the old state.
    m_tab->LoadGenerators();
    QCOMPARE(m_tab->generatorModel->rowCount(), 0);
    QCOMPARE(m_tab->cxGGenerator->footerText(1), QStringLiteral("Anzahl: 0"));
    QVERIFY(!m_tab->sbSetGen->isEnabled());
    QVERIFY(!m_tab->edGenValue->isEnabled());
}

void TestGeneratorTab::setChangesOnlyTheFocusedRow()
{
    m_tab->LoadGenerators();
    // With no row marked, the current row ("gen klein", row 2) is the one SetGenerators acts on.
    m_tab->cxGGenerator->setCurrentModelRow(2, 1);
    m_tab->edGenValue->setFocus();
    QTest::keyClicks(m_tab->edGenValue, "77");
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // The box is modal and would block SetGenerators, so its answer is registered before the call.
    answerMessageBox(QMessageBox::Ok, &text, &icon);
    m_tab->SetGenerators();
    QCOMPARE(text, QStringLiteral("Die ausgewählten Generatoren wurden auf 77 gesetzt."));
    QCOMPARE(icon, QMessageBox::Information);
    // Only row 2's value cell changes, without a reload. The row-0 value and every mark stay as
    // they were.
    QCOMPARE(cell(2, 2), QStringLiteral("77"));
    QCOMPARE(cell(0, 2), QStringLiteral("1.234.567"));
    for (int r = 0; r < 4; ++r)
        QCOMPARE(cell(r, 0), QStringLiteral("0"));
    QCOMPARE(serverValue("\"gen klein\""), 77LL);
    QCOMPARE(serverValue("GEN_KUNDE"), 1234567LL);
}

void TestGeneratorTab::setChangesTheCheckedRows()
{
    m_tab->LoadGenerators();
    DataGrid *grid = m_tab->cxGGenerator;
    const QAbstractItemView *view = grid->activeView();
    QVERIFY(grid->toggleCheckBox(view->model()->index(0, 0)));
    // Rows 0 and 3 (GEN_KUNDE, GEN_NEG) are marked through the view's own model, the way a click
    // toggles them.
    QVERIFY(grid->toggleCheckBox(view->model()->index(3, 0)));
    QCOMPARE(cell(0, 0), QStringLiteral("1"));
    // The current row is GEN_GROSS, yet it keeps 5000000000: when rows are marked, only the marked
    // rows are set.
    grid->setCurrentModelRow(1, 1);
    // "1.000" with a thousands separator is read as 1000, as the message shows.
    m_tab->edGenValue->setText(QStringLiteral("1.000"));
    QString text;
    answerMessageBox(QMessageBox::Ok, &text);
    m_tab->SetGenerators();
    QCOMPARE(text, QStringLiteral("Die ausgewählten Generatoren wurden auf 1000 gesetzt."));
    QCOMPARE(serverValue("GEN_KUNDE"), 1000LL);
    QCOMPARE(serverValue("GEN_NEG"), 1000LL);
    QCOMPARE(serverValue("GEN_GROSS"), 5000000000LL);
    // The marks stay for the next action.
    QCOMPARE(cell(0, 0), QStringLiteral("1"));
    QCOMPARE(cell(3, 0), QStringLiteral("1"));

    // A generator that is gone is named; the others are set.
    m_connection.executeDirect(QStringLiteral("drop generator GEN_NEG"));
    m_tab->edGenValue->setText(QStringLiteral("5"));
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    answerMessageBox(QMessageBox::Ok, &text, &icon);
    m_tab->SetGenerators();
    // The error text joins its parts with "\r" and the icon is Critical. Row 0 still takes the new
    // 5, while the dropped GEN_NEG keeps its 1000 in the grid.
    QCOMPARE(text, QStringLiteral("Folgende Fehler sind aufgetreten: \rGEN_NEG konnte nicht gesetzt werden\r"));
    QCOMPARE(icon, QMessageBox::Critical);
    QCOMPARE(cell(0, 2), QStringLiteral("5"));
    QCOMPARE(cell(3, 2), QStringLiteral("1000"));
}

void TestGeneratorTab::emptyBoxSetsNothing()
{
    m_tab->LoadGenerators();
    m_tab->SetGenerators();
    // With an empty box no window opens at all, and the server value is untouched.
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(serverValue("GEN_KUNDE"), 1234567LL);
}

void TestGeneratorTab::valueTheBoxRefusesSetsNothing()
{
    m_tab->LoadGenerators();
    m_tab->edGenValue->setText(QStringLiteral("2147483648"));
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    answerMessageBox(QMessageBox::Ok, &text, &icon);
    m_tab->SetGenerators();
    QCOMPARE(text, QStringLiteral("Der neue Wert ist keine ganze Zahl im Bereich von -2147483648 bis 2147483647."));
    QCOMPARE(icon, QMessageBox::Critical);
    QCOMPARE(serverValue("GEN_KUNDE"), 1234567LL);
    QCOMPARE(cell(0, 2), QStringLiteral("1.234.567"));
}

void TestGeneratorTab::exportAsksBeforeOverwriting()
{
    m_tab->LoadGenerators();
    const QString path = m_dir.filePath(QStringLiteral("Generators.csv"));
    // The file is removed first, so the first export has nothing to overwrite and must not ask.
    QFile::remove(path);
    QString chosen = path;
    MainGeneratorTab::Dialogs dialogs;
    QStringList questions;
    bool agree = false;
    // chosen is captured by reference: clearing it later makes the file choice come back empty, as
    // if cancelled.
    dialogs.exportFile = [&chosen] { return chosen; };
    // Each question is recorded, and the answer is whatever agree holds at that moment.
    dialogs.confirm = [&](const QString &question) {
        questions << question;
        return agree;
    };
    dialogs.message = [this](const QString &text, bool isError) { m_messages << (isError ? "E:" : "I:") + text; };
    m_tab->setDialogs(dialogs);

    m_tab->ExportGenerators();
    QCOMPARE(m_messages, QStringList{"I:Das Exportieren ist abgeschlossen."});
    QVERIFY(questions.isEmpty());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray first = file.readAll();
    file.close();
    // Each line is the name cell, without the blanks that pad Firebird's
    // catalogue column, ";" and the value cell.
    QCOMPARE(first, QByteArray("GEN_KUNDE;1.234.567\r\nGEN_GROSS;5.000.000.000\r\ngen klein;7\r\nGEN_NEG;-5\r\n"));
    QVERIFY(first.endsWith(";-5\r\n"));
    QVERIFY(first.contains(";5.000.000.000\r\n"));

    // Refused: no message, the file stays.
    m_messages.clear();
    // Setting GEN_NEG to 3 makes an overwriting export recognisable by its ";3\r\n" ending. The
    // message from this set is cleared before the next export.
    m_tab->edGenValue->setText(QStringLiteral("3"));
    m_tab->cxGGenerator->setCurrentModelRow(3, 1);
    m_tab->setDialogs(dialogs);
    m_tab->SetGenerators();
    m_messages.clear();
    m_tab->ExportGenerators();
    QCOMPARE(questions, QStringList{"Die Datei " + path + " existiert bereits. Soll sie überschrieben werden?"});
    QVERIFY(m_messages.isEmpty());
    QVERIFY(file.open(QIODevice::ReadOnly));
    // After a refused overwrite, the bytes on disk are exactly those of the first export.
    QCOMPARE(file.readAll(), first);
    file.close();

    agree = true;
    m_tab->ExportGenerators();
    QCOMPARE(m_messages, QStringList{"I:Das Exportieren ist abgeschlossen."});
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().endsWith(";3\r\n"));

    file.close();
    // A sorted grid is exported in the order it shows.
    m_tab->cxGGenerator->sortByColumn(1, Qt::DescendingOrder);
    m_tab->ExportGenerators();
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> sortedLines = file.readAll().split('\n');
    file.close();
    // Splitting on '\n' gives four lines plus the empty piece after the final "\r\n". Each line
    // keeps its trailing '\r'.
    QCOMPARE(sortedLines.size(), 5);
    const QAbstractItemModel *view = m_tab->cxGGenerator->activeView()->model();
    for (int r = 0; r < 4; ++r)
        QCOMPARE(sortedLines.at(r), (view->index(r, 1).data().toString() + u';' + view->index(r, 2).data().toString()).toLatin1() + '\r');
    // Descending names put GEN_NEG, not the first generator, first.
    QVERIFY2(sortedLines.at(0).startsWith("GEN_NEG"), sortedLines.at(0).constData());

    // Cancelled: nothing at all.
    m_messages.clear();
    // An empty path from exportFile means the choice was cancelled: no question, no message, no
    // file.
    chosen.clear();
    m_tab->ExportGenerators();
    QVERIFY(m_messages.isEmpty());
}

void TestGeneratorTab::setStopsAfterTheCurrentGenerator_data()
{
    // One run stops through the wait window's button, the other through the Esc key.
    QTest::addColumn<bool>("escape");
    QTest::newRow("Abbrechen") << false;
    QTest::newRow("Esc") << true;
}

void TestGeneratorTab::setStopsAfterTheCurrentGenerator()
{
    QFETCH(bool, escape);
    const auto press = escape ? WaitDialogStopper::Press::Escape : WaitDialogStopper::Press::CancelButton;
    m_tab->LoadGenerators();
    MainGeneratorTab::Dialogs dialogs;
    dialogs.message = [this](const QString &text, bool isError) { m_messages << (isError ? "E:" : "I:") + text; };
    m_tab->setDialogs(dialogs);
    DataGrid *grid = m_tab->cxGGenerator;
    // All four rows are marked, so SetGenerators walks four generators in grid order.
    for (int r = 0; r < 4; ++r)
        QVERIFY(grid->toggleCheckBox(grid->activeView()->model()->index(r, 0)));
    m_tab->edGenValue->setText(QStringLiteral("9"));

    // Held before the second generator until the stop is pressed.
    WaitDialogStopper stopper(*m_tab->waitDialog(), QStringLiteral("Generator 2 von 4"), press);
    // Meanwhile the wait window holds the input, and no second action starts.
    bool blockedMeanwhile = false;
    // While the window is held, a second load and set are tried. Both must do nothing: the wait
    // window stays modal, the tab stays busy, the grid keeps 4 rows and no message is added.
    stopper.setWhileHeld([&] {
        const QStringList before = m_messages;
        m_tab->LoadGenerators();
        m_tab->SetGenerators();
        blockedMeanwhile = QApplication::activeModalWidget() == m_tab->waitDialog() && m_tab->busy()
            && m_tab->generatorModel->rowCount() == 4 && m_messages == before;
    });
    // Returns only after the stopper has pressed and the tab has finished the current generator.
    m_tab->SetGenerators();
    QVERIFY(blockedMeanwhile);
    QVERIFY(stopper.pressed());
    // More than one tick while held shows the event loop kept running during the stop, rather than
    // the action blocking it.
    QVERIFY2(stopper.ticksWhileHeld() > 1, qPrintable(QString::number(stopper.ticksWhileHeld())));
    QCOMPARE(stopper.labelAtPress(), QStringLiteral("Generator 2 von 4: GEN_GROSS"));
    QVERIFY(!m_tab->waitDialog()->isVisible());
    QVERIFY(!m_tab->busy());

    // Only GEN_KUNDE was set before the stop. GEN_GROSS, named in the label at the press, keeps
    // its value on the server and in the grid.
    QCOMPARE(m_messages, QStringList{"I:Abgebrochen nach 1 von 4 Generatoren.\rAuf 9 gesetzt: GEN_KUNDE"});
    QCOMPARE(serverValue("GEN_KUNDE"), 9LL);
    QCOMPARE(serverValue("GEN_GROSS"), 5000000000LL);
    QCOMPARE(serverValue("\"gen klein\""), 7LL);
    QCOMPARE(serverValue("GEN_NEG"), -5LL);
    QCOMPARE(cell(0, 2), QStringLiteral("9"));
    QCOMPARE(cell(1, 2), QStringLiteral("5.000.000.000"));
    QCOMPARE(cell(3, 2), QStringLiteral("-5"));

    // The next action runs to its end again.
    m_messages.clear();
    // The stop does not carry over: the next set reaches all four generators, GEN_NEG included.
    m_tab->SetGenerators();
    QCOMPARE(m_messages, QStringList{"I:Die ausgewählten Generatoren wurden auf 9 gesetzt."});
    QCOMPARE(serverValue("GEN_NEG"), 9LL);
}

void TestGeneratorTab::loadStopsAfterTheCurrentGenerator()
{
    MainGeneratorTab::Dialogs dialogs;
    dialogs.message = [this](const QString &text, bool isError) { m_messages << (isError ? "E:" : "I:") + text; };
    m_tab->setDialogs(dialogs);
    // Held when the label reaches the third of four generators, so two are read before the stop.
    WaitDialogStopper stopper(*m_tab->waitDialog(), QStringLiteral("Ermittle Generatoren: 3 von 4"));
    m_tab->LoadGenerators();
    QVERIFY(stopper.pressed());
    QVERIFY(stopper.ticksWhileHeld() > 1);
    QCOMPARE(m_messages, QStringList{"I:Abgebrochen nach 2 von 4 Generatoren."});
    // The generators read before the stop are listed with their values.
    QCOMPARE(m_tab->generatorModel->rowCount(), 2);
    QCOMPARE(cell(1, 1) + u';' + cell(1, 2), QStringLiteral("GEN_GROSS;5.000.000.000"));
    QCOMPARE(m_tab->cxGGenerator->footerText(1), QStringLiteral("Anzahl: 2"));
}

void TestGeneratorTab::overwriteQuestionDefaultsToNo()
{
    m_tab->LoadGenerators();
    const QString path = m_dir.filePath(QStringLiteral("Vorhanden.csv"));
    QFile older(path);
    QVERIFY(older.open(QIODevice::WriteOnly));
    older.write("alt\r\n");
    older.close();
    // The tab's own message box answers the question; Enter takes its default.
    MainGeneratorTab::Dialogs dialogs = m_tab->dialogs();
    dialogs.exportFile = [&path] { return path; };
    dialogs.message = [this](const QString &text, bool isError) { m_messages << (isError ? "E:" : "I:") + text; };
    m_tab->setDialogs(dialogs);
    QString asked;
    QMessageBox::StandardButton preset = QMessageBox::NoButton;
    // Polls every 5 ms for a modal message box. It stops at the first one, records its text and
    // default button, then presses Return, which triggers the default.
    QTimer enter;
    enter.setInterval(5);
    connect(&enter, &QTimer::timeout, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        enter.stop();
        asked = box->text();
        preset = box->standardButton(box->defaultButton());
        QTest::keyClick(box, Qt::Key_Return);
    });
    enter.start();
    m_messages.clear();
    m_tab->ExportGenerators();
    // The question names the file by its absolute path.
    QCOMPARE(asked, "Die Datei " + QFileInfo(path).absoluteFilePath() + " existiert bereits. Soll sie überschrieben werden?");
    // Because the default is No, Return leaves the older file as it was and no completion message
    // follows.
    QCOMPARE(preset, QMessageBox::No);
    QVERIFY(m_messages.isEmpty());
    QVERIFY(older.open(QIODevice::ReadOnly));
    QCOMPARE(older.readAll(), QByteArray("alt\r\n"));
}

QTEST_MAIN(TestGeneratorTab)
#include "tst_gui_generatortab.moc"
