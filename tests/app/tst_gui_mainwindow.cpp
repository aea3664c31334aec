/*
 * Drives the real main window against two embedded Firebird databases, an optional MariaDB server
 * and a demo script. initTestCase builds the temporary folder, its lock folder and both databases
 * once for the whole class. init gives each test an empty program ini, a fresh data module and a
 * shown window, and cleanup destroys them again. Modal dialogs are answered by handlers registered
 * with whenModal before the action that raises them, and message boxes are recorded through
 * MessageBoxAnswer. Tests that restart the window reset m_window and build a new one on the same
 * data module and settings, so the second window reads the ini the first one left behind.
 */
#include "app/GuiTestSupport.h"
#include "support/FirebirdTestFolder.h"
#include "app/gui/MainGeneratorTab.h"
#include "app/gui/MainOverviewTab.h"
#include "app/gui/MainSqlTab.h"
#include "app/TdmDaten.h"
#include "app/gui/TfmMain.h"
#include "tables/TableOverview.h"
#include "exchange/gui/TfmFirmaUpdaten.h"
#include "common/IniFile.h"
#include "exchange/CustomDataAccess.h"
#include "db/DatabaseKind.h"
#include "profiles/gui/TfmOpenDB_IB.h"
#include "profiles/gui/TfmOpenDB_MySQL.h"
#include "profiles/gui/TfmIniConfig.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

using GuiTestSupport::MessageBoxAnswer;
using GuiTestSupport::whenModal;

// The main window on real widgets: opening databases through the per-kind
// dialog and through profile files, a failing open, closing, the recent
// list and the geometry across a restart, and the generator tab.
class TstGuiMainWindow : public QObject
{
    Q_OBJECT

private slots:
    // Runs once, so all tests share both databases; they only read tables and the generator, which
    // keeps its value 0 for generatorListLoadsOncePerDatabase.
    void initTestCase();
    void init();
    void cleanup();

    void startsWithoutDatabase();
    void perKindOpenOfFirebird();
    void failingOpenLeavesThePreviousLists();
    void closeEmptiesTheLists();
    void perKindOpenOfMariaDb();
    void cancelledDialogChangesNothing();
    void profileOpenPutsThePathFirst();
    void recentListAndGeometrySurviveARestart();
    void usersKeepTheirOwnRecentList();
    void recentEntryOfMissingFileReportsTheSection();
    void generatorListLoadsOncePerDatabase();
    void firmaMenuEntryOpensTheWindow();
    void buttonsFollowTheRulesOnceTheyHaveAnAction();
    void demoOpensFromTheFirstRecentEntry();
    void toolsEntryOpensTheProfileEditorWithTheConnectTimeout();
    void systemTablesCheckBoxReloadsTheOverview();
    void overviewButtonBarFitsItsCaptionsAtTheDefaultWidth();

private:
    // Opens through the menu entry and its real dialog, typing `text`.
    void openPerKind(QAction *menuEntry, const QString &text);
    // Writes `connectionText` under [Datenbanken] Profil in `name` inside the class folder and
    // returns the full path.
    QString writeProfileFile(const QString &name, const QString &connectionText);
    // Table names as the overview tab lists them, e.g. "Artikel" for ARTIKEL.
    static QStringList overviewNames(const TfmMain &window);

    // Lives for the whole class, so profile files written by one test still exist in the next one.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Program ini path and user name; init resets both before every test.
    TfmMainSettings m_settings;
    std::unique_ptr<TdmDaten> m_data;
    // Built on *m_data, so it must be destroyed before the data module.
    std::unique_ptr<TfmMain> m_window;
    QString m_kunden;    // Firebird: KUNDEN, ARTIKEL, a generator
    QString m_lager;     // Firebird: LAGER
};

void TstGuiMainWindow::initTestCase()
{
    // QTemporaryDir removes the folder and its databases when m_dir is destroyed.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // A private lock folder, so that the embedded engine never meets another user's.
    QVERIFY(FirebirdTestFolder::useLockFolderIn(m_dir->path()));
    m_kunden = m_dir->filePath(QStringLiteral("kunden.fdb"));
    m_lager = m_dir->filePath(QStringLiteral("lager.fdb"));
    // Later tests rely on this database holding exactly two tables and one generator, and on the
    // lager database holding only LAGER.
    GuiTestSupport::createFirebirdDatabase(
        m_kunden, {QStringLiteral("create table KUNDEN (ID integer not null primary key, NAME varchar(40))"),
                   QStringLiteral("create table ARTIKEL (ID integer not null primary key, BEZ varchar(40))"),
                   QStringLiteral("create generator GEN_KUNDEN")});
    GuiTestSupport::createFirebirdDatabase(
        m_lager, {QStringLiteral("create table LAGER (ID integer not null primary key)")});
}

void TstGuiMainWindow::init()
{
    // Removing the ini makes every test start from defaults: no recent files, no dialog history,
    // and the 870x640 size. The user name becomes part of keys such as LastIBDB_anna and
    // LastINI_anna.
    m_settings = {m_dir->filePath(QStringLiteral("quendra.ini")), QStringLiteral("anna")};
    QFile::remove(m_settings.programIniPath);
    m_data = std::make_unique<TdmDaten>();
    m_window = std::make_unique<TfmMain>(*m_data, m_settings);
    m_window->show();
    // Geometry and visibility checks need the window to be mapped first.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TstGuiMainWindow::cleanup()
{
    // Window first, since it refers to the data module built in init.
    m_window.reset();
    m_data.reset();
}

void TstGuiMainWindow::openPerKind(QAction *menuEntry, const QString &text)
{
    // The handler must exist before trigger(), because the modal dialog is shown inside that call.
    // It acts only on a TfmOpenDBBase and returns false for any other widget.
    whenModal([text](QWidget *modal) {
        auto *dialog = qobject_cast<TfmOpenDBBase *>(modal);
        if (!dialog)
            return false;
        // The text goes in exactly as typed, e.g. "path;SYSDBA;geheim", and OK starts the open.
        dialog->edDBPath->setText(text);
        dialog->sbOK->click();
        return true;
    });
    menuEntry->trigger();
}

QString TstGuiMainWindow::writeProfileFile(const QString &name, const QString &connectionText)
{
    const QString path = m_dir->filePath(name);
    IniFile ini(path);
    // Loading first keeps whatever an earlier test left in a file of the same name; only Profil is
    // overwritten.
    ini.load();
    ini.setValue(QStringLiteral("Datenbanken"), QStringLiteral("Profil"), connectionText);
    ini.save();
    return path;
}

QStringList TstGuiMainWindow::overviewNames(const TfmMain &window)
{
    return window.tsTabRecords->tableNames();
}

void TstGuiMainWindow::startsWithoutDatabase()
{
    TfmMain &window = *m_window;
    QCOMPARE(window.windowTitle(), QStringLiteral("Quendra"));
    // Default size because init removed the program ini.
    QCOMPARE(window.size(), QSize(870, 640));
    QCOMPARE(window.pcMain->count(), 3);
    QCOMPARE(window.pcMain->tabText(0), QStringLiteral("SQL ausführen"));
    QCOMPARE(window.pcMain->tabText(1), QStringLiteral("Tabellenübersicht"));
    QCOMPARE(window.pcMain->tabText(2), QStringLiteral("Generatoren "));
    QCOMPARE(window.pcMain->currentWidget(), window.tsSQL);
    // The generator tab stays hidden until a database is open.
    QVERIFY(!window.pcMain->isTabVisible(2));

    QStringList fileMenu;
    const QList<QAction *> menus = window.menuBar()->actions();
    QCOMPARE(menus.size(), 2);
    QCOMPARE(menus[0]->text(), QStringLiteral("&Datei"));
    QCOMPARE(menus[1]->text(), QStringLiteral("Tools"));
    for (QAction *entry : menus[0]->menu()->actions())
        fileMenu.append(entry->isSeparator() ? QStringLiteral("-") : entry->text());
    // Only the first 11 entries are fixed by text; of the remaining 9, only their number is
    // checked.
    QCOMPARE(fileMenu.mid(0, 11),
             QStringList({"&Interbase Datenbank öffnen", "&Oracle Datenbank öffnen", "MSSQL Datenbank öffnen",
                          "MySQL Datenbank öffnen", "-", "Datenbank aus Inidatei öffnen", "-",
                          "&Datenbank schliessen", "-", "&Ende", "-"}));
    QCOMPARE(fileMenu.size(), 20);
    for (QAction *recent : window.miRecent)
        QVERIFY(!recent->isVisible());
    QCOMPARE(window.miIniConfig->text(), QStringLiteral("Inidatei Konfiguration"));
    QCOMPARE(window.miFirmaUpdate->text(), QStringLiteral("Firma in CSV-Dateien ändern"));
    QVERIFY(!window.miCloseDB->isEnabled());
    // Compared by address: the table access works on the data module's own connection object.
    QCOMPARE(&window.TableAccess().connection(), &m_data->SQLConnection());

    // Accelerators only on the active tab.
    QCOMPARE(window.tsSQL->sbSQLRun->text(), QStringLiteral("&Starten"));
    QCOMPARE(window.tsTabRecords->sbTURead->text(), QStringLiteral("#Count Lesen"));
    QCOMPARE(window.tsGenerator->sbSetGen->text(), QStringLiteral("#Setzen"));
    // Switching tabs swaps markers both ways: "&Starten" becomes "#Starten" and "#Count Lesen"
    // becomes "&Count Lesen".
    window.pcMain->setCurrentWidget(window.tsTabRecords);
    QCOMPARE(window.tsSQL->sbSQLRun->text(), QStringLiteral("#Starten"));
    QCOMPARE(window.tsSQL->sbSQLCount->text(), QStringLiteral("Z#ählen"));
    QCOMPARE(window.tsTabRecords->sbTURead->text(), QStringLiteral("&Count Lesen"));
    QCOMPARE(window.tsTabRecords->sbTUIndex->text(), QStringLiteral("ID&X Statistics"));
    // No '#' may remain on any button of the tab now in front.
    for (QPushButton *button : window.tsTabRecords->acceleratorButtons())
        QVERIFY2(!button->text().contains(QLatin1Char('#')), qPrintable(button->text()));
    window.pcMain->setCurrentWidget(window.tsSQL);
    QCOMPARE(window.tsSQL->sbSQLRun->text(), QStringLiteral("&Starten"));
    QCOMPARE(window.tsTabRecords->sbTURead->text(), QStringLiteral("#Count Lesen"));

    // Without a database, every accelerator button on both tabs is disabled.
    for (QPushButton *button : window.tsSQL->acceleratorButtons())
        QVERIFY2(!button->isEnabled(), qPrintable(button->objectName()));
    for (QPushButton *button : window.tsTabRecords->acceleratorButtons())
        QVERIFY2(!button->isEnabled(), qPrintable(button->objectName()));
}

void TstGuiMainWindow::perKindOpenOfFirebird()
{
    TfmMain &window = *m_window;
    // Connection text in the form path;user;password.
    const QString text = m_kunden + QStringLiteral(";SYSDBA;geheim");
    openPerKind(window.miOpenIB, text);

    QVERIFY(m_data->SQLConnection().isOpen());
    // The password "geheim" (6 characters) appears as "*****"; the mask has five asterisks
    // whatever the password's length.
    QCOMPARE(window.windowTitle(), QStringLiteral("Velmar Quendra - ") + m_kunden + QStringLiteral(";SYSDBA;*****"));
    // Names are shown with only the first letter upper case, here in alphabetical order.
    QCOMPARE(window.tsSQL->tableNames(), QStringList({"Artikel", "Kunden"}));
    QCOMPARE(overviewNames(window), QStringList({"Artikel", "Kunden"}));
    QCOMPARE(window.tsSQL->tablesModel->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Tabellen"));
    QVERIFY(window.pcMain->isTabVisible(2));
    QVERIFY(window.miCloseDB->isEnabled());
    // The IDX button is shown for an Interbase kind and hidden only for MSSQL, as the rules test
    // lists.
    QVERIFY(!window.tsTabRecords->sbTUIndex->isHidden());
    // The per-kind path leaves the recent list alone.
    QVERIFY(window.recentIniFiles().slot(0).isEmpty());

    // The dialog's history holds the text, its password scrambled.
    IniFile ini(m_settings.programIniPath);
    QVERIFY(ini.load());
    // The dialog history lives under LastIBDB_ plus the user name, with the first entry under key
    // "1".
    const QString stored = ini.value(QStringLiteral("LastIBDB_anna"), QStringLiteral("1"));
    // Path and user are kept in plain text; only the part after '#' stands for the password.
    QVERIFY(stored.startsWith(m_kunden + QStringLiteral(";SYSDBA;#")));
    QVERIFY(!stored.contains(QStringLiteral("geheim")));
}

void TstGuiMainWindow::failingOpenLeavesThePreviousLists()
{
    TfmMain &window = *m_window;
    // The path alone is enough to open the embedded database.
    openPerKind(window.miOpenIB, m_kunden);
    const QString caption = window.windowTitle();
    QCOMPARE(overviewNames(window), QStringList({"Artikel", "Kunden"}));

    MessageBoxAnswer answer;
    // The failing open must raise exactly one box, which `answer` records with its text and icon.
    answer.expectOne();
    openPerKind(window.miOpenIB, m_dir->filePath(QStringLiteral("gibtsnicht.fdb")));
    QCOMPARE(answer.texts.size(), 1);
    QVERIFY2(answer.texts[0].startsWith(QStringLiteral("Die Datenbank konnte nicht geöffnet werden: \r\n")),
             qPrintable(answer.texts[0]));
    // The text must carry more than the prefix, i.e. the reason reported by the engine follows the
    // CRLF.
    QVERIFY(answer.texts[0].size() > QStringLiteral("Die Datenbank konnte nicht geöffnet werden: \r\n").size());
    QCOMPARE(answer.icons[0], QMessageBox::Critical);

    // The old connection is closed, yet the title and both lists still show the first database.
    QVERIFY(!m_data->SQLConnection().isOpen());
    QCOMPARE(window.windowTitle(), caption);
    QCOMPARE(window.tsSQL->tableNames(), QStringList({"Artikel", "Kunden"}));
    QCOMPARE(overviewNames(window), QStringList({"Artikel", "Kunden"}));
    // The button states are those of the first database until the next open or close.
    QVERIFY(window.miCloseDB->isEnabled());
}

void TstGuiMainWindow::closeEmptiesTheLists()
{
    TfmMain &window = *m_window;
    openPerKind(window.miOpenIB, m_kunden);
    // A history row with two columns; it must survive the close below.
    window.tsSQL->historyModel->appendRow({new QStandardItem(QStringLiteral("select 1")), new QStandardItem});
    window.tsSQL->meSQL->setPlainText(QStringLiteral("select * from Kunden"));
    window.miCloseDB->trigger();
    QVERIFY(!m_data->SQLConnection().isOpen());
    QCOMPARE(window.windowTitle(), QStringLiteral("Velmar Quendra"));
    // Both table lists are emptied on close, unlike the history and the editor.
    QVERIFY(window.tsSQL->tableNames().isEmpty());
    QVERIFY(overviewNames(window).isEmpty());
    QVERIFY(!window.miCloseDB->isEnabled());
    // History, editor and the generator tab's visibility stay.
    QCOMPARE(window.tsSQL->historyModel->rowCount(), 1);
    QCOMPARE(window.tsSQL->meSQL->toPlainText(), QStringLiteral("select * from Kunden"));
    QVERIFY(window.pcMain->isTabVisible(2));
}

void TstGuiMainWindow::perKindOpenOfMariaDb()
{
    // Skipped unless a MariaDB server is configured for the tests.
    QUENDRA_SKIP_WITHOUT_MARIADB();
    const QString connectionText = GuiTestSupport::mariaDbConnectionText();
    {
        // A separate connection prepares the table before the window opens; suffix ".my" selects
        // the MySQL kind, as in the rules test.
        SqlConnection setup;
        PrepareConnection(setup, QStringLiteral(".my"), connectionText);
        setup.open();
        // Dropping first lets the test run again on the same server.
        setup.executeDirect(QStringLiteral("drop table if exists H6_BESTELLUNG"));
        setup.executeDirect(QStringLiteral("create table H6_BESTELLUNG (ID int primary key)"));
        setup.close();
    }
    TfmMain &window = *m_window;
    openPerKind(window.miOpenMySQL, connectionText);
    QVERIFY(m_data->SQLConnection().isOpen());
    QCOMPARE(CurrentDatabaseKind(), dkMySQL);
    const QString password = qEnvironmentVariable("QUENDRA_TEST_MYSQL_PASSWORD");
    QString expected = connectionText;
    // The password is the last field, so chopping its length and appending the mask gives the
    // title, e.g. "h;shop;root;pw" becomes "h;shop;root;*****".
    expected.chop(password.size());
    QCOMPARE(window.windowTitle(), QStringLiteral("Velmar Quendra - ") + expected + QStringLiteral("*****"));
    // The same capitalisation rule: H6_BESTELLUNG is listed as "H6_bestellung".
    QVERIFY(window.tsSQL->tableNames().contains(QStringLiteral("H6_bestellung")));
    QVERIFY(overviewNames(window).contains(QStringLiteral("H6_bestellung")));
    // MySQL counts as Interbase in the kind detection: the tab shows.
    QVERIFY(window.pcMain->isTabVisible(2));
    // Closed here so that the server connection does not stay open into cleanup.
    window.miCloseDB->trigger();
}

void TstGuiMainWindow::cancelledDialogChangesNothing()
{
    TfmMain &window = *m_window;
    openPerKind(window.miOpenIB, m_kunden);
    // This handler cancels instead of typing; the connection from the first open must stay
    // untouched.
    whenModal([](QWidget *modal) {
        auto *dialog = qobject_cast<TfmOpenDBBase *>(modal);
        if (dialog)
            dialog->sbCancel->click();
        return dialog != nullptr;
    });
    window.miOpenIB->trigger();
    QVERIFY(m_data->SQLConnection().isOpen());
    QCOMPARE(overviewNames(window), QStringList({"Artikel", "Kunden"}));
}

void TstGuiMainWindow::profileOpenPutsThePathFirst()
{
    TfmMain &window = *m_window;
    // A profile with path and user but no password.
    const QString profile = writeProfileFile(QStringLiteral("lager.ini"), m_lager + QStringLiteral(";SYSDBA"));
    window.OpenFromIniFile(profile);
    QVERIFY(m_data->SQLConnection().isOpen());
    // After a profile open, the title shows only the database path, without the user.
    QCOMPARE(window.windowTitle(), QStringLiteral("Velmar Quendra - ") + m_lager);
    QCOMPARE(overviewNames(window), QStringList({"Lager"}));
    // The profile file's path, not the database path, goes into slot 0, shown in the menu as "&1 "
    // plus the path.
    QCOMPARE(window.recentIniFiles().slot(0), profile);
    QVERIFY(window.miRecent[0]->isVisible());
    QCOMPARE(window.miRecent[0]->text(), QStringLiteral("&1 ") + profile);
    // Only one entry exists, so the second menu entry stays hidden.
    QVERIFY(!window.miRecent[1]->isVisible());
}

void TstGuiMainWindow::recentListAndGeometrySurviveARestart()
{
    const QString lager = writeProfileFile(QStringLiteral("lager.ini"), m_lager);
    const QString kunden = writeProfileFile(QStringLiteral("kunden.ini"), m_kunden);
    // Opening lager before kunden leaves kunden in slot 0 and lager in slot 1.
    m_window->OpenFromIniFile(lager);
    m_window->OpenFromIniFile(kunden);
    m_window->move(40, 30);
    m_window->resize(900, 700);
    // The position is read back after the move, because the window system may place the window
    // elsewhere than asked.
    const QPoint position = m_window->pos();

    m_window.reset();
    // The new window on the same settings must read back what the first one stored.
    m_window = std::make_unique<TfmMain>(*m_data, m_settings);
    TfmMain &window = *m_window;
    QCOMPARE(window.recentIniFiles().slot(0), kunden);
    QCOMPARE(window.recentIniFiles().slot(1), lager);
    QCOMPARE(window.miRecent[1]->text(), QStringLiteral("&2 ") + lager);
    QVERIFY(window.miRecent[1]->isVisible());
    QCOMPARE(window.size(), QSize(900, 700));
    QCOMPARE(window.pos(), position);

    IniFile ini(m_settings.programIniPath);
    QVERIFY(ini.load());
    // Nine keys although only two files were opened: the section is written with all its slots,
    // filled or not.
    QCOMPARE(ini.keys(QStringLiteral("LastINI_anna")).size(), 9);
    QCOMPARE(ini.intValue(QStringLiteral("FernsterPosition"), QStringLiteral("TfmMain.width"), 0), 900);

    // A click on the second entry opens that file and moves it to the front.
    window.miRecent[1]->trigger();
    QCOMPARE(overviewNames(window), QStringList({"Lager"}));
    QCOMPARE(window.recentIniFiles().slot(0), lager);
    QCOMPARE(window.recentIniFiles().slot(1), kunden);
}

// Both users share one program ini: the recent list is kept per user name, while the window
// position is shared.
void TstGuiMainWindow::usersKeepTheirOwnRecentList()
{
    const QString lager = writeProfileFile(QStringLiteral("lager.ini"), m_lager);
    m_window->OpenFromIniFile(lager);
    m_window->move(55, 66);
    const QPoint position = m_window->pos();
    m_window.reset();

    TfmMainSettings bernd = m_settings;
    bernd.userName = QStringLiteral("bernd");
    m_window = std::make_unique<TfmMain>(*m_data, bernd);
    // Bernd sees no recent file, yet gets the position anna left.
    QVERIFY(m_window->recentIniFiles().slot(0).isEmpty());
    QVERIFY(!m_window->miRecent[0]->isVisible());
    QCOMPARE(m_window->pos(), position);
    m_window.reset();

    m_window = std::make_unique<TfmMain>(*m_data, m_settings);
    QCOMPARE(m_window->recentIniFiles().slot(0), lager);
}

void TstGuiMainWindow::recentEntryOfMissingFileReportsTheSection()
{
    TfmMain &window = *m_window;
    openPerKind(window.miOpenIB, m_kunden);
    const QString gone = m_dir->filePath(QStringLiteral("weg.ini"));
    // Makes sure the file is absent, since files in the class folder can outlast a test.
    QFile::remove(gone);
    MessageBoxAnswer answer;
    answer.expectOne();
    window.OpenFromIniFile(gone);
    // A missing file reads as an empty ini, so the message names the missing [Datenbanken]
    // section.
    QCOMPARE(answer.texts, QStringList({"Die Sektion [Datenbanken] fehlt in der Inidatei!"}));
    // The connection was closed before the chooser ran; the lists stay.
    QVERIFY(!m_data->SQLConnection().isOpen());
    QCOMPARE(overviewNames(window), QStringList({"Artikel", "Kunden"}));
    // A failed profile open does not enter the recent list.
    QVERIFY(window.recentIniFiles().slot(0).isEmpty());
    QFile::remove(gone);
}

void TstGuiMainWindow::generatorListLoadsOncePerDatabase()
{
    TfmMain &window = *m_window;
    // Counts each time the window asks for the generator list.
    QSignalSpy requests(&window, &TfmMain::generatorListRequested);
    openPerKind(window.miOpenIB, m_kunden);
    // Opening does not load the list while another tab is in front.
    QCOMPARE(requests.count(), 0);
    window.pcMain->setCurrentWidget(window.tsGenerator);
    QCOMPARE(requests.count(), 1);
    QVERIFY(window.generatorsLoaded());
    QCOMPARE(window.tsGenerator->generatorModel->rowCount(), 1);
    // Column 1 holds the name and is trimmed before comparing; column 2 the value.
    QCOMPARE(window.tsGenerator->generatorModel->index(0, 1).data().toString().trimmed(), QStringLiteral("GEN_KUNDEN"));
    QCOMPARE(window.tsGenerator->generatorModel->index(0, 2).data().toString(), QStringLiteral("0"));
    QVERIFY(window.tsGenerator->sbSetGen->isEnabled());
    window.pcMain->setCurrentWidget(window.tsSQL);
    // Returning to the tab for the same database does not load again.
    window.pcMain->setCurrentWidget(window.tsGenerator);
    QCOMPARE(requests.count(), 1);

    // Another database opened while the tab is in front loads its list at once.
    const QString lager = writeProfileFile(QStringLiteral("lager.ini"), m_lager);
    window.OpenFromIniFile(lager);
    // The database was opened with the tab in front: loaded at once, and LAGER has no generator,
    // hence 0 rows.
    QCOMPARE(requests.count(), 2);
    QCOMPARE(window.tsGenerator->generatorModel->rowCount(), 0);
    window.pcMain->setCurrentWidget(window.tsSQL);
    // Opened while the SQL tab is in front, so the load waits until the generator tab is shown
    // again (count 3).
    openPerKind(window.miOpenIB, m_kunden);
    QCOMPARE(requests.count(), 2);
    window.pcMain->setCurrentWidget(window.tsGenerator);
    QCOMPARE(requests.count(), 3);
}

void TstGuiMainWindow::firmaMenuEntryOpensTheWindow()
{
    TfmMain &window = *m_window;
    // Available without an open database.
    QVERIFY(window.miFirmaUpdate->isEnabled());
    QString title;
    whenModal([&title](QWidget *modal) {
        auto *dialog = qobject_cast<TfmFirmaUpdaten *>(modal);
        if (!dialog)
            return false;
        title = dialog->windowTitle();
        // Rejecting closes the modal dialog so that trigger() returns.
        dialog->reject();
        return true;
    });
    window.miFirmaUpdate->trigger();
    QCOMPARE(title, QStringLiteral("Firma Ändern"));
}

void TstGuiMainWindow::buttonsFollowTheRulesOnceTheyHaveAnAction()
{
    TfmMain &window = *m_window;
    int runs = 0;
    // Buttons given an action follow the enabling rules: disabled until a connection exists.
    window.SetButtonAction(window.tsSQL->sbSQLRun, [&runs] { ++runs; });
    window.SetButtonAction(window.tsTabRecords->sbTUPrint, [] {});
    window.SetButtonAction(window.tsSQL->sbSQLLast, [] {});
    QVERIFY(!window.tsSQL->sbSQLRun->isEnabled());
    QVERIFY(!window.tsTabRecords->sbTUPrint->isEnabled());
    // sbSQLTab is disabled without a connection even though no action was set for it here.
    QVERIFY(window.tsSQL->sbSQLTab->isEnabled() == false);

    openPerKind(window.miOpenIB, m_kunden);
    QVERIFY(window.tsSQL->sbSQLRun->isEnabled());
    QVERIFY(window.tsTabRecords->sbTUPrint->isEnabled());
    QVERIFY(window.tsSQL->sbSQLTab->isEnabled());
    // Connected, but no history and no result yet.
    QVERIFY(!window.tsSQL->sbSQLLast->isEnabled());
    QVERIFY(!window.tsSQL->sbSqlPrint->isEnabled());
    QVERIFY(window.tsTabRecords->sbTUStructur->isEnabled());
    QVERIFY(window.tsTabRecords->sbTURead->isEnabled());
    window.tsSQL->sbSQLRun->click();
    QCOMPARE(runs, 1);

    window.tsSQL->historyModel->appendRow({new QStandardItem(QStringLiteral("select 1")), new QStandardItem});
    // Appending a history row is not enough; UpdateEnabling has to run before sbSQLLast follows.
    window.UpdateEnabling();
    QVERIFY(window.tsSQL->sbSQLLast->isEnabled());

    // "&Tabellen" hides and shows the side panel.
    QVERIFY(window.tsSQL->paSelTabs->isVisible());
    window.tsSQL->sbSQLTab->click();
    QVERIFY(!window.tsSQL->paSelTabs->isVisible());
    window.tsSQL->sbSQLTab->click();
    QVERIFY(window.tsSQL->paSelTabs->isVisible());

    window.miCloseDB->trigger();
    QVERIFY(!window.tsSQL->sbSQLRun->isEnabled());
    QVERIFY(!window.tsTabRecords->sbTUPrint->isEnabled());
    // After the close, sbSQLLast stays enabled because the history row remains, as in the rule
    // "history after close".
    QVERIFY(window.tsSQL->sbSQLLast->isEnabled());
}

void TstGuiMainWindow::demoOpensFromTheFirstRecentEntry()
{
    // The demo script needs the Firebird isql tool; without it the test is skipped.
    if (QStandardPaths::findExecutable(QStringLiteral("isql-fb")).isEmpty())
        QSKIP("isql-fb fehlt");
    const QString demoDir = m_dir->filePath(QStringLiteral("demo"));
    QProcess script;
    script.start(QStringLiteral("bash"),
                 {QStringLiteral(QUENDRA_TEST_DATA "/../../scripts/create-demo-db.sh"), demoDir});
    // Creating the demo database may take up to 120 seconds.
    QVERIFY(script.waitForFinished(120000));
    QVERIFY2(script.exitCode() == 0, script.readAllStandardError().constData());
    const QString profile = demoDir + QStringLiteral("/quendra-demo.ini");
    QVERIFY(QFile::exists(profile));

    // What the run command seeds: the demo profile as the first recent file.
    m_window.reset();
    {
        IniFile ini(m_settings.programIniPath);
        QVERIFY(ini.load());
        // Key "0" is the first recent slot, shown in the menu as "&1".
        ini.setValue(QStringLiteral("LastINI_anna"), QStringLiteral("0"), profile);
        QVERIFY(ini.save());
    }
    m_window = std::make_unique<TfmMain>(*m_data, m_settings);
    TfmMain &window = *m_window;
    QCOMPARE(window.miRecent[0]->text(), QStringLiteral("&1 ") + profile);
    window.miRecent[0]->trigger();
    QVERIFY(m_data->SQLConnection().isOpen());
    QCOMPARE(overviewNames(window), QStringList({"Artikel", "Auftrag", "Auftragpos", "Kunden"}));
    QCOMPARE(window.windowTitle(), QStringLiteral("Velmar Quendra - ") + demoDir + QStringLiteral("/quendra-demo.fdb"));
    QVERIFY(window.pcMain->isTabVisible(2));

    // Made once: a second run leaves the database alone.
    window.miCloseDB->trigger();
    script.start(QStringLiteral("bash"),
                 {QStringLiteral(QUENDRA_TEST_DATA "/../../scripts/create-demo-db.sh"), demoDir});
    QVERIFY(script.waitForFinished(120000));
    QCOMPARE(script.exitCode(), 0);
    // A second run must exit with 0 and write nothing to standard output.
    QCOMPARE(script.readAllStandardOutput(), QByteArray());
}

void TstGuiMainWindow::toolsEntryOpensTheProfileEditorWithTheConnectTimeout()
{
    // The program ini's connect timeout reaches the program's connection and the editor.
    m_window.reset();
    // The ini is written raw with CRLF line ends, before any window exists to read it.
    QFile ini(m_settings.programIniPath);
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[Verbindung]\r\nConnectTimeout=7\r\n");
    ini.close();
    m_window = std::make_unique<TfmMain>(*m_data, m_settings);
    m_window->show();
    // The timeout from the ini reaches the data module's connection when the window is built.
    QCOMPARE(m_data->SQLConnection().settings().connectTimeoutSeconds, 7);

    QVERIFY(m_window->miIniConfig->isEnabled());
    QString title;
    int timeout = 0;
    GuiTestSupport::whenModal([&](QWidget *modal) {
        auto *editor = qobject_cast<TfmIniConfig *>(modal);
        if (!editor)
            return false;
        title = editor->windowTitle();
        // The editor shows the same value, 7, that the ini set.
        timeout = editor->connectTimeoutSeconds();
        editor->reject();
        return true;
    });
    m_window->miIniConfig->trigger();
    QCOMPARE(title, QStringLiteral("Inidatei Konfiguration"));
    QCOMPARE(timeout, 7);
}

void TstGuiMainWindow::systemTablesCheckBoxReloadsTheOverview()
{
    TfmMain &window = *m_window;
    openPerKind(window.miOpenIB, m_kunden);
    TableOverview &overview = *window.tsTabRecords->overview();
    // One mark, so that the reload below can be seen to drop it.
    QVERIFY(overview.markByName(QStringLiteral("Kunden")));
    QCOMPARE(overview.markedTables().size(), 1);
    QCOMPARE(overviewNames(window), QStringList({"Artikel", "Kunden"}));
    window.tsTabRecords->cbSystabs->click();
    // Rebuilt with the system tables: every mark is gone.
    QVERIFY(overviewNames(window).contains(QStringLiteral("Rdb$relations")));
    QVERIFY(overview.markedTables().isEmpty());
    window.tsTabRecords->cbSystabs->click();
    // Unticking it again returns to the user tables only.
    QCOMPARE(overviewNames(window), QStringList({"Artikel", "Kunden"}));
}

void TstGuiMainWindow::overviewButtonBarFitsItsCaptionsAtTheDefaultWidth()
{
    TfmMain &window = *m_window;
    // At the default size from the empty ini; this is the width the layout must fit.
    QCOMPARE(window.size(), QSize(870, 640));
    window.pcMain->setCurrentWidget(window.tsTabRecords);
    MainOverviewTab *tab = window.tsTabRecords;
    // QTRY_* retries until the condition holds or its timeout runs out, since the tab switch and
    // the layout need event processing.
    QTRY_VERIFY(tab->isVisible());
    QList<QWidget *> controls;
    for (QPushButton *button : tab->acceleratorButtons())
        controls << button;
    controls << tab->cbSystabs;
    for (QWidget *control : std::as_const(controls)) {
        const QString caption = control->property("text").toString();
        // Wide enough for its whole caption (once the layout has followed
        // the polished style), and inside the tab.
        QTRY_VERIFY2(control->width() >= control->sizeHint().width(),
                 qPrintable(QStringLiteral("%1: %2 < %3").arg(caption).arg(control->width()).arg(control->sizeHint().width())));
        // The control's rectangle in tab coordinates must lie entirely inside the tab.
        const QRect inTab(control->mapTo(tab, QPoint(0, 0)), control->size());
        QVERIFY2(tab->rect().contains(inTab), qPrintable(caption));
    }
}

QTEST_MAIN(TstGuiMainWindow)
#include "tst_gui_mainwindow.moc"
