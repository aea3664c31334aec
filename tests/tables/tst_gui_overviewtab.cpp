// The "Tabellenübersicht" tab on real widgets over an embedded Firebird
// database: the grid's columns and footer, marking with the space key,
// counting, emptying, export and import through the buttons with every
// question and the folder dialog answered as a user would, "Abbrechen" in
// the progress window, and the printouts of the list and of the import log
// read back from PDF.

#include "exchange/TransferTestSupport.h"
#include "support/FirebirdTestFolder.h"
#include "support/TestFiles.h"
#include "support/gui/WaitDialogStopper.h"

#include "app/gui/ImportLogPrinter.h"
#include "app/gui/MainOverviewTab.h"
#include "console/gui/ConsoleWaitDialog.h"
#include "db/ConnectionDefaults.h"
#include "db/ConnectionSetup.h"
#include "db/SqlConnection.h"
#include "db/TransactionDesc.h"
#include "db/firebird/FirebirdBackend.h"
#include "exchange/CustomDataAccess.h"
#include "tables/ListedTable.h"
#include "tables/TableOverview.h"
#include "tables/gui/StructureReportPreview.h"
#include "support/gui/ModalAnswers.h"
#include "ui/DataGrid.h"
#include "ui/GridFilterPopup.h"
#include "ui/GridHeaderView.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <functional>
#include <memory>

using namespace TransferTestSupport;

namespace {

// Answers every modal window that shows while an action runs, as a user
// would: the folder dialog gets `folder`, each message box the next answer
// (Yes/No questions) or OK, a print preview is closed. The texts are kept.
class ModalUser : public QObject
{
public:
    // Needs a trailing slash, because the shown file name is appended to it directly. When empty,
    // every file dialog is rejected.
    QString folder;
    // Consumed from the front, one per message box that has a Yes button. Boxes without Yes get
    // Ok.
    QList<QMessageBox::StandardButton> answers;
    // The text of every handled message box, in the order the boxes appeared.
    QStringList boxes;
    // The button Enter would press in each question: what a slip chooses.
    QList<QMessageBox::StandardButton> defaults;
    // For each file dialog: its title, then, when a folder is set, the name shown in its name box
    // and its filters joined with "|".
    QStringList dialogTitles;
    // Runs on every timer tick while no modal window waits for an answer.
    std::function<void()> meanwhile;
    // Number of print previews seen and closed.
    int previews = 0;

    ModalUser()
    {
        // Polls every 5 ms for as long as the object lives. The timer also fires inside a modal
        // window's event loop, so boxes opened by a running action get answered.
        m_timer.setInterval(5);
        connect(&m_timer, &QTimer::timeout, this, &ModalUser::answer);
        m_timer.start();
    }

private:
    void answer()
    {
        QWidget *modal = QApplication::activeModalWidget();
        // Runs on every tick, before the modal window is looked at and whether or not one is
        // showing.
        if (meanwhile)
            meanwhile();
        // m_handled keeps a window that was answered but is still open from being answered twice.
        // As a QPointer it turns null once that window is deleted.
        if (!modal || modal == m_handled)
            return;
        if (auto *dialog = qobject_cast<QFileDialog *>(modal)) {
            m_handled = modal;
            dialogTitles.append(dialog->windowTitle());
            if (folder.isEmpty()) {
                dialog->reject();
                return;
            }
            // The file-name box as the user sees it; its text is confirmed as it stands.
            auto *nameBox = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            const QString shownName = nameBox ? nameBox->text() : QString();
            dialogTitles.append(shownName);
            dialogTitles.append(dialog->nameFilters().join(u'|'));
            // The name box's text is confirmed unchanged, inside the given folder.
            dialog->selectFile(folder + shownName);
            static_cast<QDialog *>(dialog)->accept();
        } else if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            m_handled = modal;
            boxes.append(box->text());
            if (box->button(QMessageBox::Yes))
                defaults.append(box->standardButton(box->defaultButton()));
            const QMessageBox::StandardButton wanted
                = box->button(QMessageBox::Yes) && !answers.isEmpty() ? answers.takeFirst() : QMessageBox::Ok;
            if (QAbstractButton *button = box->button(wanted))
                button->click();
            else
                box->accept();
        } else if (auto *preview = qobject_cast<QPrintPreviewDialog *>(modal)) {
            m_handled = modal;
            ++previews;
            // Previews are closed without printing and counted.
            preview->reject();
        }
    }

    QTimer m_timer;
    QPointer<QWidget> m_handled;
};

QString pdfText(const QString &pdf)
{
    QProcess process;
    // "-layout" keeps the page's line breaks in the text, and "-" sends the text to standard
    // output.
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // A run that takes longer than 30 seconds yields an empty string.
    if (!process.waitForFinished(30000))
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

class TestGuiOverviewTab : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void gridShowsTheListWithItsFooter();
    void spaceKeyTogglesTheMarkColumnOnly();
    void columnFilterHidesRowsButActionsWalkThemAll();
    void countAndEmptyThroughTheButtons();
    void exportAndImportThroughTheButtons();
    void abbrechenStopsTheCountAfterTheCurrentTable();
    void windowNamesTheRunningActionWithBarAndRemainingTime();
    void escapeStopsTheDeleteOnTheServer();
    void abbrechenStopsTheExportInsideTheTable();
    void listPrintoutIsLetterWithItsCaption();
    void importLogPrintoutWrapsLongEntries();
    void structureButtonReportsTheMarkedTablesOnly();
    void statisticsButtonTreatsEveryTableWhenNoneIsMarked();

private:
    qint64 countOf(const QString &table);

    QTemporaryDir m_dir;
    QString m_database;
    // A new file for every test: the embedded engine may still hold the last one.
    int m_databaseNumber = 0;
    // Created anew in init and destroyed last in cleanup, after the tab and the data access that
    // use it.
    std::unique_ptr<SqlConnection> m_connection;
    std::unique_ptr<TCustomDataAccess> m_access;
    std::unique_ptr<MainOverviewTab> m_tab;
    // Incremented by the callback given to bind. Tests expect one increment per action the tab
    // finishes.
    int m_actionsEnded = 0;
};

void TestGuiOverviewTab::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(FirebirdTestFolder::useLockFolderIn(m_dir.path()));
    // Failing here stops the run before any test that would read a printout back.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QFAIL("pdftotext (poppler-utils) is needed to read the printouts back");
}

void TestGuiOverviewTab::init()
{
    // E.g. tab_1.fdb for the first test and tab_2.fdb for the second. Any file left under that
    // name is removed first.
    m_database = m_dir.filePath(QStringLiteral("tab_%1.fdb").arg(++m_databaseNumber));
    QFile::remove(m_database);
    m_connection = std::make_unique<SqlConnection>();
    openFirebird(*m_connection, m_database);
    // AUFTRAG references KUNDEN, and "Artikel Neu" is a quoted mixed-case name with a blank.
    for (const QString &statement : {
             QStringLiteral("create table KUNDEN (ID integer not null primary key, NAME varchar(40))"),
             QStringLiteral("create table AUFTRAG (ID integer not null primary key, KUNDE integer references KUNDEN(ID))"),
             QStringLiteral("create table \"Artikel Neu\" (NR integer not null primary key, BEZ varchar(20))"),
         })
        m_connection->executeDirect(statement);
    // More rows than one packet, so that the sum needs a thousands separator.
    m_connection->executeDirect(QStringLiteral(
        "execute block as declare i integer = 1; begin while (i <= 1500) do begin "
        "insert into KUNDEN values (:i, 'Kunde ' || :i); i = i + 1; end end"));
    // Row counts: KUNDEN 1500, AUFTRAG 1, "Artikel Neu" 1, which sum to 1502, shown as "1.502".
    m_connection->executeDirect(QStringLiteral("insert into AUFTRAG values (1, 1)"));
    m_connection->executeDirect(QStringLiteral("insert into \"Artikel Neu\" values (1, 'Schraube')"));
    m_access = std::make_unique<TCustomDataAccess>(m_connection.get());
    m_tab = std::make_unique<MainOverviewTab>();
    m_actionsEnded = 0;
    m_tab->bind(*m_connection, *m_access, [this] { ++m_actionsEnded; });
    m_tab->resize(900, 500);
    m_tab->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_tab.get()));
    // The list is loaded only after the tab is shown and bound.
    m_tab->setTables(LoadListedTables(*m_connection, false));
}

void TestGuiOverviewTab::cleanup()
{
    m_tab.reset();
    m_access.reset();
    m_connection.reset();
}

qint64 TestGuiOverviewTab::countOf(const QString &table)
{
    // Takes the first column of the first row of the count query.
    return rowsOf(*m_connection, QStringLiteral("select count(*) from ") + table).front().front().toLongLong();
}

void TestGuiOverviewTab::gridShowsTheListWithItsFooter()
{
    DataGrid *grid = m_tab->cxGTables;
    // Names are listed sorted and in mixed case, not as the catalogue stores them.
    QCOMPARE(m_tab->tableNames(), QStringList({"Artikel neu", "Auftrag", "Kunden"}));
    QCOMPARE(grid->column(MainOverviewTab::ColChecked).width, 44);
    QVERIFY(grid->column(MainOverviewTab::ColChecked).checkBox);
    QCOMPARE(grid->column(MainOverviewTab::ColTableName).caption.value_or(QString()), QStringLiteral("Tabellenname"));
    QCOMPARE(grid->column(MainOverviewTab::ColRecordCount).caption.value_or(QString()),
             QStringLiteral("Anzahl Records"));
    QVERIFY(!grid->column(MainOverviewTab::ColRecordCount).focusable);
    QCOMPARE(grid->footerText(MainOverviewTab::ColTableName), QStringLiteral("Anzahl: 3"));
    // Nothing is counted yet, so the sum is 0.
    QCOMPARE(grid->footerText(MainOverviewTab::ColRecordCount), QStringLiteral("Sum Records: 0"));
    QCOMPARE(m_tab->overview()->model().headerData(1, Qt::Horizontal).toString(), QStringLiteral("Tabellenname"));
}

void TestGuiOverviewTab::spaceKeyTogglesTheMarkColumnOnly()
{
    DataGrid *grid = m_tab->cxGTables;
    QTableView *view = grid->tableView();
    view->setFocus();
    grid->setCurrentModelRow(1, MainOverviewTab::ColChecked);
    // The space key toggles the mark only while the current column is ColChecked. On the name
    // column it changes nothing.
    QTest::keyClick(view, Qt::Key_Space);
    QCOMPARE(m_tab->overview()->model().row(1).checked, std::optional<int>(1));
    QTest::keyClick(view, Qt::Key_Space);
    QCOMPARE(m_tab->overview()->model().row(1).checked, std::optional<int>(0));
    grid->setCurrentModelRow(2, MainOverviewTab::ColTableName);
    QTest::keyClick(view, Qt::Key_Space);
    QCOMPARE(m_tab->overview()->model().row(2).checked, std::optional<int>(0));
}

void TestGuiOverviewTab::columnFilterHidesRowsButActionsWalkThemAll()
{
    DataGrid *grid = m_tab->cxGTables;
    QVERIFY(grid->columnFilterEnabled());
    // The name column's header drop-down, clicked as the user does.
    auto *header = static_cast<GridHeaderView *>(grid->tableView()->horizontalHeader());
    // The filter button sits inside the header section, and its centre is clicked like a user
    // would.
    const QRect button = header->filterButtonRect(MainOverviewTab::ColTableName);
    QVERIFY(button.isValid());
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, button.center());
    GridFilterPopup *popup = grid->filterPopup();
    QVERIFY(popup);
    QStringList listed;
    for (int i = 0; i < popup->list()->count(); ++i)
        listed << popup->list()->item(i)->text();
    // Two fixed entries come first, then every distinct name.
    QCOMPARE(listed, QStringList({"(Alle)", "(Benutzerdefiniert...)", "Artikel neu", "Auftrag", "Kunden"}));
    QListWidgetItem *kunden = popup->list()->findItems(QStringLiteral("Kunden"), Qt::MatchExactly).value(0);
    QVERIFY(kunden);
    QTest::mouseClick(popup->list()->viewport(), Qt::LeftButton, {}, popup->list()->visualItemRect(kunden).center());
    // With "Kunden" chosen one row stays visible, and the footer counts visible rows only.
    QCOMPARE(grid->tableView()->model()->rowCount(), 1);
    QCOMPARE(grid->footerText(MainOverviewTab::ColTableName), QStringLiteral("Anzahl: 1"));
    // Inverting marks every row, also the ones the filter hides.
    m_tab->InvertMarks();
    for (int r = 0; r < 3; ++r)
        QCOMPARE(m_tab->overview()->model().row(r).checked, std::optional<int>(1));
}

void TestGuiOverviewTab::countAndEmptyThroughTheButtons()
{
    DataGrid *grid = m_tab->cxGTables;
    m_tab->CountRecords();
    QCOMPARE(grid->footerText(MainOverviewTab::ColRecordCount), QStringLiteral("Sum Records: 1.502"));
    QCOMPARE(m_actionsEnded, 1);

    // Mark "Artikel neu" and "Kunden" with the space key, then empty them.
    QTableView *view = grid->tableView();
    view->setFocus();
    // Rows 0 and 2 are "Artikel neu" and "Kunden" in the shown order.
    for (int row : {0, 2}) {
        grid->setCurrentModelRow(row, MainOverviewTab::ColChecked);
        QTest::keyClick(view, Qt::Key_Space);
    }
    // The current row is moved to 1 to check that the action puts it back.
    grid->setCurrentModelRow(1, MainOverviewTab::ColTableName);
    ModalUser user;
    // Yes answers the question. The later report box has no Yes and gets Ok.
    user.answers = {QMessageBox::Yes};
    m_tab->EmptyTables();
    // KUNDEN keeps its 1500 rows because AUFTRAG still has a row that refers to KUNDEN ID 1.
    QCOMPARE(user.boxes, QStringList({"Sollen die 2 Tabellen wirklich geleert werden?",
                                      "Folgende Tabellen enthielten nach dem Löschen noch Records:\r\nKUNDEN -> 1500\r\n"}));
    // Enter on the question does not empty anything.
    QCOMPARE(user.defaults, QList<QMessageBox::StandardButton>({QMessageBox::No}));
    QCOMPARE(countOf(QStringLiteral("\"Artikel Neu\"")), 0);
    // The sum is recomputed: 1500 + 1 + 0 = "1.501".
    QCOMPARE(grid->footerText(MainOverviewTab::ColRecordCount), QStringLiteral("Sum Records: 1.501"));
    // The list is back on the row the user was on.
    QCOMPARE(grid->currentModelRow(), 1);
    QVERIFY(grid->updatesEnabled());
    QCOMPARE(m_actionsEnded, 2);
}

void TestGuiOverviewTab::exportAndImportThroughTheButtons()
{
    const QString folder = m_dir.filePath(QStringLiteral("gui_transfer/"));
    QVERIFY(QDir().mkpath(folder));
    // An existing KUNDEN.csv makes the export ask about overwriting it.
    QVERIFY(TestFiles::writeBytes(folder + QStringLiteral("KUNDEN.csv"), "alt\r\n"));
    m_tab->overview()->markByName(QStringLiteral("Artikel neu"));
    m_tab->overview()->markByName(QStringLiteral("Kunden"));
    {
        ModalUser user;
        user.folder = folder;
        // Yes puts field names in the first line, and No keeps the older KUNDEN.csv.
        user.answers = {QMessageBox::Yes, QMessageBox::No};
        m_tab->ExportTables();
        QCOMPARE(user.dialogTitles,
                 QStringList({"Bitte wechseln Sie ins Exportverzeichnis...", "Kein Dateiname nötig",
                              "CSV Dateien (*.CSV)|Alle Dateinen (*.*)"}));
        QCOMPARE(user.boxes, QStringList({"Soll die Exportdateien als erste Zeile die Feldnamen enthalten?",
                                          "Die Datei KUNDEN.csv existiert bereits. Soll sie überschrieben werden?",
                                          "Das Exportieren ist abgeschlossen."}));
        // Only the overwrite question, which destroys the older file, defaults to No.
        QCOMPARE(user.defaults, QList<QMessageBox::StandardButton>({QMessageBox::Yes, QMessageBox::No}));
    }
    QCOMPARE(TestFiles::readBytes(folder + QStringLiteral("KUNDEN.csv")), QByteArray("alt\r\n"));
    // The file is named after the table in upper case with the blank kept, and begins with the
    // header line "NR;BEZ".
    QCOMPARE(TestFiles::readBytes(folder + QStringLiteral("ARTIKEL NEU.csv")),
             QByteArray("NR;BEZ\r\n1;Schraube\r\n"));

    // Emptying the table lets the import add exactly one row. Removing KUNDEN.csv makes the import
    // log report that file as missing.
    m_connection->executeDirect(QStringLiteral("delete from \"Artikel Neu\""));
    QVERIFY(QFile::remove(folder + QStringLiteral("KUNDEN.csv")));
    {
        ModalUser user;
        user.folder = folder;
        user.answers = {QMessageBox::Yes};
        m_tab->ImportTables();
        QCOMPARE(user.dialogTitles.value(0), QStringLiteral("Bitte wechseln Sie ins Importverzeichnis..."));
        QCOMPARE(user.boxes, QStringList({"Enthalten die Importdatei als erste Zeile die Feldnamen?"}));
        // The import ends by showing its log in a print preview, which ModalUser closes.
        QCOMPARE(user.previews, 1);
    }
    QCOMPARE(countOf(QStringLiteral("\"Artikel Neu\"")), 1);
    QStringList log;
    for (int i = 0; i < m_tab->liExportErrors->count(); ++i)
        log.append(m_tab->liExportErrors->item(i)->text());
    QCOMPARE(log, QStringList({"ARTIKEL NEU: 1 Sätze importiert (0 sek)", "KUNDEN: Datei nicht gefunden"}));
    QVERIFY(m_tab->liExportErrors->isHidden());
    // The import leaves no transaction open on the tab's connection.
    QVERIFY(!m_connection->inTransaction());
}

void TestGuiOverviewTab::abbrechenStopsTheCountAfterTheCurrentTable()
{
    WaitDialogStopper stopper(*m_tab->waitDialog(), QStringLiteral("Ermittle Anzahl Records\nTabelle 2 von 3"));
    // Answers the box that reports the stop.
    ModalUser user;
    m_tab->CountRecords();
    QVERIFY(stopper.pressed());
    QVERIFY2(stopper.ticksWhileHeld() > 1, qPrintable(QString::number(stopper.ticksWhileHeld())));
    QCOMPARE(stopper.labelAtPress(), QStringLiteral("Ermittle Anzahl Records\nTabelle 2 von 3: AUFTRAG"));
    // QTRY_COMPARE keeps the event loop running until the report box has been seen and answered.
    QTRY_COMPARE(user.boxes, QStringList({"Abgebrochen nach 1 von 3 Tabellen."}));
    // Stopped before the table the window stood at: only the first one is counted.
    const TableOverviewModel &model = m_tab->overview()->model();
    // Row 0 ("Artikel neu") holds one record. AUFTRAG, where the window stood, has no count at
    // all.
    QCOMPARE(model.row(0).recordCount, std::optional<qint64>(1));
    QCOMPARE(model.row(1).recordCount, std::optional<qint64>());
    QCOMPARE(model.row(2).recordCount, std::optional<qint64>());
    QVERIFY(!m_tab->waitDialog()->isVisible());
    QVERIFY(m_tab->cxGTables->updatesEnabled());

    // The stop reached the server while no statement ran; the next action
    // must not meet it: every table is counted.
    m_tab->CountRecords();
    QCOMPARE(model.row(0).recordCount, std::optional<qint64>(1));
    QCOMPARE(model.row(1).recordCount, std::optional<qint64>(1));
    QCOMPARE(model.row(2).recordCount, std::optional<qint64>(1500));
}

void TestGuiOverviewTab::windowNamesTheRunningActionWithBarAndRemainingTime()
{
    // "&Struktur" runs first and names the window after itself...
    ModalAnswers::whenModalShows<StructureReportPreview>([](StructureReportPreview *preview) { preview->accept(); });
    m_tab->StructureReport();
    QCOMPARE(m_tab->waitDialog()->windowTitle(), ConsoleWaitDialog::defaultTitle());
    // ...and counting then shows its own title, a bar over the tables and the remaining time.
    WaitDialogStopper stopper(*m_tab->waitDialog(), QStringLiteral("Ermittle Anzahl Records\nTabelle 3 von 3"));
    QString title;
    bool barShown = false;
    int barValue = -1;
    int barMaximum = -1;
    QString time;
    stopper.setWhileHeld([&] {
        ConsoleWaitDialog *wait = m_tab->waitDialog();
        title = wait->windowTitle();
        // The bar follows at the window's next tick.
        QTRY_COMPARE(wait->progressBar()->value(), 2);
        barShown = wait->progressBar()->isVisible();
        barValue = wait->progressBar()->value();
        barMaximum = wait->progressBar()->maximum();
        time = wait->timeText();
    });
    ModalUser user;
    m_tab->CountRecords();
    QVERIFY(stopper.pressed());
    QCOMPARE(title, QStringLiteral("Ermittle Anzahl Records"));
    QVERIFY(barShown);
    QCOMPARE(barValue, 2);
    QCOMPARE(barMaximum, 3);
    // Refreshed at every step with three tables; below a second of work the estimate is "?".
    QVERIFY2(time.startsWith(QStringLiteral("Verbleibende Zeit: ")) && time != QStringLiteral("Verbleibende Zeit: unbekannt"),
             qPrintable(time));
    QTRY_COMPARE(user.boxes, QStringList({"Abgebrochen nach 2 von 3 Tabellen."}));
    // The title returns to the default once counting is over.
    QCOMPARE(m_tab->waitDialog()->windowTitle(), ConsoleWaitDialog::defaultTitle());
}

void TestGuiOverviewTab::escapeStopsTheDeleteOnTheServer()
{
    m_connection->executeDirect(QStringLiteral("create table BIG (ID integer not null primary key, TXT varchar(30))"));
    // Enough rows that the delete of BIG runs long enough to be seen in progress on the server.
    constexpr int BigRows = 300000;
    m_connection->executeDirect(QStringLiteral("execute block as declare i integer = 0; begin while (i < %1) do "
                                               "begin insert into BIG values (:i, 'abcdefghijklmnopqrstuvwxyz'); "
                                               "i = i + 1; end end")
                                    .arg(BigRows));
    // Reloading the list makes BIG appear in the grid before it is marked.
    m_tab->setTables(LoadListedTables(*m_connection, false));
    QVERIFY(m_tab->overview()->markByName(QStringLiteral("BIG")));
    QVERIFY(m_tab->overview()->markByName(QStringLiteral("AUFTRAG")));
    // Counted first: the bar counts records.
    m_tab->CountRecords();

    // A second attachment watches the server: Esc goes once the delete has removed records.
    SqlConnection monitor;
    SetupConnection(monitor, dkInterbase, m_database, QStringLiteral("SYSDBA"), QStringLiteral("masterkey"), QString(),
                    ConnectionDefaults());
    monitor.open();
    // Firebird's MON$ tables show one snapshot per transaction, so each check starts and commits
    // its own to see current figures. It sums deletes of active statements (state 1) whose text
    // starts with "Delete from BIG".
    const auto deleteUnderWay = [&] {
        TTransactionDesc descriptor;
        InitTransactionDesc(descriptor);
        monitor.startTransaction(descriptor);
        const qint64 deleted =
            rowsOf(monitor, QStringLiteral("select coalesce(sum(r.mon$record_deletes), 0) from mon$statements s "
                                           "join mon$record_stats r on r.mon$stat_id = s.mon$stat_id "
                                           "where s.mon$state = 1 and s.mon$sql_text starting with 'Delete from BIG'"))
                .front()
                .front()
                .toLongLong();
        monitor.commit();
        return deleted > 0;
    };
    ModalUser user;
    user.answers = {QMessageBox::Yes};
    QString title;
    qint64 barMaximum = -1;
    bool escaped = false;
    user.meanwhile = [&] {
        ConsoleWaitDialog *wait = m_tab->waitDialog();
        // Esc is pressed once only, while the window shows and after the delete has removed
        // records.
        if (escaped || !wait->isVisible() || !deleteUnderWay())
            return;
        escaped = true;
        title = wait->windowTitle();
        barMaximum = wait->progressBar()->maximum();
        QTest::keyClick(wait, Qt::Key_Escape);
    };
    m_tab->EmptyTables();
    QVERIFY(escaped);
    QCOMPARE(title, QStringLiteral("Tabellen Leeren"));
    QCOMPARE(barMaximum, qint64(BigRows + 1));
    QCOMPARE(user.boxes, QStringList({"Sollen die 2 Tabellen wirklich geleert werden?",
                                      "Abgebrochen: BIG wurde nicht geleert.\r\nAbgebrochen nach 1 von 2 Tabellen."}));
    // AUFTRAG came first and was emptied; BIG is as it was.
    QCOMPARE(countOf(QStringLiteral("AUFTRAG")), 0);
    // AUFTRAG was emptied before BIG. BIG still has every row after the stopped delete, and no
    // transaction is left open.
    QCOMPARE(countOf(QStringLiteral("BIG")), qint64(BigRows));
    QVERIFY(!m_connection->inTransaction());
    // Row 1 (AUFTRAG) shows its new count of 0.
    QCOMPARE(m_tab->overview()->model().row(1).recordCount, std::optional<qint64>(0));
}

void TestGuiOverviewTab::abbrechenStopsTheExportInsideTheTable()
{
    m_connection->executeDirect(QStringLiteral("create table BIG (ID integer not null primary key, TXT varchar(30))"));
    constexpr int BigRows = 200000;
    m_connection->executeDirect(QStringLiteral("execute block as declare i integer = 0; begin while (i < %1) do "
                                               "begin insert into BIG values (:i, 'abcdefghijklmnopqrstuvwxyz'); "
                                               "i = i + 1; end end")
                                    .arg(BigRows));
    m_tab->setTables(LoadListedTables(*m_connection, false));
    QVERIFY(m_tab->overview()->markByName(QStringLiteral("BIG")));
    QVERIFY(m_tab->overview()->markByName(QStringLiteral("KUNDEN")));
    m_tab->CountRecords();
    const QString folder = m_dir.filePath(QStringLiteral("gui_export_stop/"));
    QVERIFY(QDir().mkpath(folder));
    // The older BIG.csv makes the export ask about overwriting it, which is answered Yes.
    QVERIFY(TestFiles::writeBytes(folder + QStringLiteral("BIG.csv"), "alt\r\n"));

    ModalUser user;
    user.folder = folder;
    // Header yes, overwrite BIG yes.
    user.answers = {QMessageBox::Yes, QMessageBox::Yes};
    bool pressed = false;
    QString title;
    user.meanwhile = [&] {
        ConsoleWaitDialog *wait = m_tab->waitDialog();
        // Pressed once the bar shows records of BIG written.
        if (pressed || !wait->isVisible() || wait->progressBar()->value() <= 0)
            return;
        pressed = true;
        title = wait->windowTitle();
        QTest::mouseClick(wait->cancelButton(), Qt::LeftButton);
    };
    m_tab->ExportTables();
    QVERIFY(pressed);
    QCOMPARE(title, QStringLiteral("Export"));
    // The report is the third box, after the header and overwrite questions. It says no table
    // finished.
    QCOMPARE(user.boxes.value(2), QStringLiteral("Der Export der Tabelle „BIG“ wurde abgebrochen; ihre Datei wurde "
                                                 "nicht geschrieben.\r\nAbgebrochen nach 0 von 2 Tabellen."));
    QCOMPARE(user.boxes.size(), 3);
    // The older file stays, nothing half written lies beside it, KUNDEN was not reached.
    QCOMPARE(TestFiles::readBytes(folder + QStringLiteral("BIG.csv")), QByteArray("alt\r\n"));
    // Hidden files are listed too, so the check would also catch a half-written file left beside
    // BIG.csv.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList({"BIG.csv"}));
    QVERIFY(!m_connection->inTransaction());
}

void TestGuiOverviewTab::listPrintoutIsLetterWithItsCaption()
{
    m_tab->CountRecords();
    const QString pdf = m_dir.filePath(QStringLiteral("tabellen.pdf"));
    QPdfWriter writer(pdf);
    // The grid prints its rows and footers under the tab's print title into the PDF. The writer's
    // page size is Letter afterwards.
    QVERIFY(m_tab->cxGTables->print(&writer, MainOverviewTab::printTitle()));
    QCOMPARE(writer.pageLayout().pageSize().id(), QPageSize::Letter);
    const QString text = pdfText(pdf);
    QVERIFY2(text.contains(QStringLiteral("Tabellen")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("Artikel neu")));
    QVERIFY(text.contains(QStringLiteral("Anzahl: 3")));
    // The footers are printed with the counted sum and its separator.
    QVERIFY(text.contains(QStringLiteral("Sum Records: 1.502")));
    // The button shows the same in a preview.
    ModalUser user;
    m_tab->PrintList();
    QCOMPARE(user.previews, 1);
}

void TestGuiOverviewTab::importLogPrintoutWrapsLongEntries()
{
    QStringList lines;
    for (int i = 1; i <= 120; ++i)
        lines.append(QStringLiteral("TABELLE%1: %1 Sätze importiert (0 sek)").arg(i));
    QString longEntry = QStringLiteral("LANG: 5 Sätze importiert [FK 1  IX 2] (1 sek)");
    for (int i = 0; i < 40; ++i)
        longEntry += QStringLiteral(" Spalte%1").arg(i);
    // 120 short lines plus one long entry at index 3 (40 extra words) fill more than one page and
    // are wider than a line.
    lines.insert(3, longEntry);
    const QString pdf = m_dir.filePath(QStringLiteral("importlog.pdf"));
    QPdfWriter writer(pdf);
    ImportLogPrinter::setUpPage(writer);
    // render returns the number of pages written, which the footer "Seite 1 von N Seiten" uses.
    const int pages = ImportLogPrinter::render(lines, writer);
    QVERIFY(pages >= 2);
    QCOMPARE(writer.pageLayout().pageSize().id(), QPageSize::A4);
    const QString text = pdfText(pdf);
    QVERIFY(text.contains(QStringLiteral("TABELLE1: 1 Sätze importiert (0 sek)")));
    QVERIFY(text.contains(QStringLiteral("TABELLE120: 120 Sätze importiert (0 sek)")));
    QVERIFY(text.contains(QStringLiteral("Seite 1 von %1 Seiten").arg(pages)));
    QVERIFY(text.contains(QStringLiteral("Importprotokoll")));
    // The long entry is wrapped, not cut: its last word is on the page.
    QVERIFY(text.contains(QStringLiteral("Spalte39")));
    const qsizetype start = text.indexOf(QStringLiteral("LANG:"));
    const qsizetype end = text.indexOf(QStringLiteral("Spalte39"));
    QVERIFY(start >= 0 && end > start);
    // A line break between "LANG:" and its last word shows the entry was wrapped onto further
    // lines.
    QVERIFY2(text.mid(start, end - start).contains(u'\n'), "the long entry stands on one line");
}

void TestGuiOverviewTab::structureButtonReportsTheMarkedTablesOnly()
{
    // Mark the table whose name needs quoting, and leave the current row elsewhere.
    m_tab->overview()->ToggleMark(0);
    m_tab->cxGTables->setCurrentModelRow(2, MainOverviewTab::ColTableName);
    QStringList outline;
    bool shown = false;
    // Collects the child entries under each top-level outline item, then closes the preview.
    ModalAnswers::whenModalShows<StructureReportPreview>([&](StructureReportPreview *preview) {
        shown = true;
        for (int i = 0; i < preview->outline()->topLevelItemCount(); ++i) {
            QTreeWidgetItem *page = preview->outline()->topLevelItem(i);
            for (int c = 0; c < page->childCount(); ++c)
                outline << page->child(c)->text(0);
        }
        preview->accept();
    });
    m_tab->StructureReport();
    QVERIFY(shown);
    QCOMPARE(outline, QStringList{QStringLiteral("Artikel neu")});
    // The list is back where it was, its mark kept; the window's rules follow.
    QCOMPARE(m_tab->cxGTables->currentModelRow(), 2);
    QCOMPARE(m_tab->overview()->model().row(0).checked, std::optional<int>(1));
    QCOMPARE(m_actionsEnded, 1);
}

void TestGuiOverviewTab::statisticsButtonTreatsEveryTableWhenNoneIsMarked()
{
    QString question;
    ModalAnswers::answerMessageBox(QMessageBox::Yes, &question);
    // With nothing marked, the question counts all three tables.
    m_tab->IndexStatistics();
    QCOMPARE(question,
             QStringLiteral("Möchten Sie die Statistik der Indizes der ausgewählten Tabellen (3) neu berechnen?"));
    QCOMPARE(m_actionsEnded, 1);

    // One table marked: the question names one table.
    m_tab->overview()->ToggleMark(2);
    ModalAnswers::answerMessageBox(QMessageBox::No, &question);
    m_tab->IndexStatistics();
    QCOMPARE(question,
             QStringLiteral("Möchten Sie die Statistik der Indizes der ausgewählten Tabellen (1) neu berechnen?"));
    // A No answer still ends the action and calls the bind callback.
    QCOMPARE(m_actionsEnded, 2);
}

QTEST_MAIN(TestGuiOverviewTab)
#include "tst_gui_overviewtab.moc"
