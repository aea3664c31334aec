/*
 * Builds the main window and routes each user action through guarded, so a thrown error ends up in
 * an error box instead of leaving the event loop. SetButtonAction attaches an action to a tab
 * button and registers it; UpdateEnabling turns the connection, console and overview state into
 * EnablingRules and enables only registered buttons. Every open (dialog, profile ini or recent
 * slot) closes the console result and the connection first, and then AfterConnect rebuilds the
 * session, table lists and generator tab. The generator list loads lazily: m_generatorsLoaded is
 * cleared on each open and set once the list is requested. The program ini is read in the
 * constructor and written back in the destructor.
 */
#include "app/gui/TfmMain.h"

#include "app/AcceleratorExchange.h"
#include "app/EnablingRules.h"
#include "app/gui/MainGeneratorTab.h"
#include "app/gui/MainOverviewTab.h"
#include "app/gui/MainSqlTab.h"
#include "app/TdmDaten.h"
#include "app/WindowGeometry.h"
#include "common/Error.h"
#include "common/IniFile.h"
#include "common/ProgramIni.h"
#include "ui/ProgressWindow.h"
#include "common/UserName.h"
#include "console/ConsoleSession.h"
#include "console/ResultSetModel.h"
#include "db/ConnectTimeout.h"
#include "db/ConnectionSetup.h"
#include "db/SqlConnection.h"
#include "exchange/CustomDataAccess.h"
#include "exchange/gui/TfmFirmaUpdaten.h"
#include "profiles/ConnectionProfile.h"
#include "profiles/DatabaseOpener.h"
#include "profiles/gui/TfmOpenDB_IB.h"
#include "profiles/gui/TfmOpenDB_MSSQL.h"
#include "profiles/gui/TfmOpenDB_MySQL.h"
#include "profiles/gui/TfmOpenDB_ORA.h"
#include "profiles/gui/TfmOpenDatabase.h"
#include "profiles/gui/IniFileDialog.h"
#include "profiles/gui/TfmIniConfig.h"
#include "ui/DataGrid.h"
#include "ui/ShowMsg.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTreeView>

namespace {

const char *const kClassName = "TfmMain";

// Closes the wait window also when loading fails, so that it never stays
// on screen claiming work that has ended.
struct WaitMessageGuard {
    // The wait window opens as soon as the guard is constructed. The destructor closes it when the
    // enclosing scope is left, whether the scope ends normally or through an exception.
    WaitMessageGuard(const QString &caption, const QString &message) { ShowWaitMessage(caption, message); }
    ~WaitMessageGuard() { CloseWaitMessage(); }
    WaitMessageGuard(const WaitMessageGuard &) = delete;
    WaitMessageGuard &operator=(const WaitMessageGuard &) = delete;
};

} // namespace

TfmMainSettings TfmMainSettings::Installed()
{
    // Both values are computed on each call: the ini path from the running executable's path, and
    // the user from the logged-on user's name.
    return {ProgramIniPath(QCoreApplication::applicationFilePath()), GetWindowsUserName()};
}

TfmMain::TfmMain(TdmDaten &dataModule, const TfmMainSettings &settings, QWidget *parent)
    : QMainWindow(parent), m_dataModule(dataModule), m_settings(settings)
{
    setObjectName(QLatin1String(kClassName));
    setWindowTitle(tr("Quendra"));
    resize(870, 640);

    // The menus must exist before the first SetButtonAction, because UpdateEnabling also enables
    // miCloseDB.
    pcMain = new QTabWidget(this);
    pcMain->setObjectName(QStringLiteral("pcMain"));
    tsSQL = new MainSqlTab(pcMain);
    tsTabRecords = new MainOverviewTab(pcMain);
    tsGenerator = new MainGeneratorTab(pcMain);
    pcMain->addTab(tsSQL, tr("SQL ausführen"));
    pcMain->addTab(tsTabRecords, tr("Tabellenübersicht"));
    pcMain->addTab(tsGenerator, tr("Generatoren "));
    setCentralWidget(pcMain);
    statusBar()->setObjectName(QStringLiteral("sb"));
    createMenus();

    // The side panel's toggle needs nothing but the panel.
    SetButtonAction(tsSQL->sbSQLTab, [this] { tsSQL->paSelTabs->setVisible(!tsSQL->paSelTabs->isVisible()); });
    bindGeneratorTab();

    // The flag stays false until a database is open and the generator list has been requested.
    m_generatorsLoaded = false;
    UpdateEnabling();
    pcMain->setCurrentWidget(tsSQL);
    // The generator tab stays hidden until AfterConnect finds that the opened database has
    // generators.
    pcMain->setTabVisible(pcMain->indexOf(tsGenerator), false);
    // Called directly because the currentChanged connection is made only afterwards. This gives
    // the accelerator captions their initial state for the SQL tab.
    PageControlChange();
    connect(pcMain, &QTabWidget::currentChanged, this, &TfmMain::PageControlChange);

    // Reads the connect timeout and the window geometry before anything can open the connection.
    readProgramIni();
    // Must exist before createConsole and bindOverviewTab, since both take a reference to it.
    m_tableAccess = std::make_unique<TCustomDataAccess>(&m_dataModule.SQLConnection());
    createConsole();
    bindOverviewTab();
}

void TfmMain::bindOverviewTab()
{
    // The callback lets the overview tab have the window's buttons recomputed whenever its own
    // state changes.
    tsTabRecords->bind(m_dataModule.SQLConnection(), *m_tableAccess, [this] { UpdateEnabling(); });
    SetButtonAction(tsTabRecords->sbTURead, [this] { tsTabRecords->CountRecords(); });
    SetButtonAction(tsTabRecords->sbTUMarkInvert, [this] { tsTabRecords->InvertMarks(); });
    SetButtonAction(tsTabRecords->sbTUPrint, [this] { tsTabRecords->PrintList(); });
    SetButtonAction(tsTabRecords->sbTUEmpty, [this] { tsTabRecords->EmptyTables(); });
    SetButtonAction(tsTabRecords->sbTUExport, [this] { tsTabRecords->ExportTables(); });
    SetButtonAction(tsTabRecords->sbTUImport, [this] { tsTabRecords->ImportTables(); });
    SetButtonAction(tsTabRecords->sbTUStructur, [this] { tsTabRecords->StructureReport(); });
    SetButtonAction(tsTabRecords->sbTUIndex, [this] { tsTabRecords->IndexStatistics(); });
    // Reloading drops every mark and count.
    connect(tsTabRecords->cbSystabs, &QCheckBox::clicked, this, [this] {
        // With no open connection, ticking the system-tables box changes only the checkbox; the
        // list stays as it is.
        if (m_dataModule.SQLConnection().isOpen())
            guarded([this] { LoadTableLists(); });
    });
}

void TfmMain::runConsoleAction(void (MainSqlTab::*action)())
{
    (tsSQL->*action)();
    // Runs only if the action returned normally. A throw goes straight to the enclosing guarded
    // call.
    UpdateEnabling();
}

void TfmMain::createConsole()
{
    // Parented to the window, so Qt deletes it with the window. The destructor closes its result
    // before that happens.
    m_console = new ConsoleSession(m_dataModule.SQLConnection(), *m_tableAccess, this);
    tsSQL->attachSession(m_console, statusBar());
    // Every console action may open or close the result: the buttons follow.
    SetButtonAction(tsSQL->sbSQLRun, [this] { runConsoleAction(&MainSqlTab::sbSQLRunClick); });
    SetButtonAction(tsSQL->sbSQLCount, [this] { runConsoleAction(&MainSqlTab::sbSQLCountClick); });
    SetButtonAction(tsSQL->sbSqlPrint, [this] { runConsoleAction(&MainSqlTab::sbSqlPrintClick); });
    SetButtonAction(tsSQL->sbSQLExportCSV, [this] { runConsoleAction(&MainSqlTab::sbSQLExportCSVClick); });
    SetButtonAction(tsSQL->sbSQLExportXML, [this] { runConsoleAction(&MainSqlTab::sbSQLExportXMLClick); });
    // These two buttons call the tab directly, so no UpdateEnabling follows them.
    SetButtonAction(tsSQL->sbSQLLast, [this] { tsSQL->sbSQLLastClick(); });
    SetButtonAction(tsSQL->sbSQLReplace, [this] { tsSQL->sbSQLReplaceClick(); });
    // Deleting or adding rows in the grid can change whether there is a result to count.
    const auto follow = [this] { UpdateEnabling(); };
    connect(&m_console->result(), &QAbstractItemModel::rowsRemoved, this, follow);
    connect(&m_console->result(), &QAbstractItemModel::rowsInserted, this, follow);
    connect(&m_console->result(), &QAbstractItemModel::modelReset, this, follow);
}

TfmMain::~TfmMain()
{
    // The console's result and the transfer object hold queries on the connection.
    if (m_console)
        m_console->closeResult();
    // Released while the data module's connection still exists. The reference member requires the
    // data module to outlive the window.
    m_tableAccess.reset();
    // Runs last, after the console result and the transfer object are gone, so the ini is written
    // only once the queries are released.
    writeProgramIni();
}

void TfmMain::createMenus()
{
    QMenu *fileMenu = menuBar()->addMenu(tr("&Datei"));
    miOpenIB = fileMenu->addAction(tr("&Interbase Datenbank öffnen"));
    miOpenORA = fileMenu->addAction(tr("&Oracle Datenbank öffnen"));
    miOpenMSSQL = fileMenu->addAction(tr("MSSQL Datenbank öffnen"));
    miOpenMySQL = fileMenu->addAction(tr("MySQL Datenbank öffnen"));
    fileMenu->addSeparator();
    miOpenIni = fileMenu->addAction(tr("Datenbank aus Inidatei öffnen"));
    fileMenu->addSeparator();
    miCloseDB = fileMenu->addAction(tr("&Datenbank schliessen"));
    fileMenu->addSeparator();
    miEnd = fileMenu->addAction(tr("&Ende"));
    fileMenu->addSeparator();
    // A fixed number of hidden recent-file entries is created here. UpdateRecentIniFiles later
    // sets their text and data and shows the ones that are filled.
    for (int k = 0; k < RecentIniFiles::SlotCount; ++k) {
        QAction *entry = fileMenu->addAction(QString());
        entry->setVisible(false);
        connect(entry, &QAction::triggered, this, [this, entry] {
            // The path is read from the entry's data when it is triggered, so the entry opens
            // whatever its slot holds at that moment.
            const QString path = entry->data().toString();
            guarded([this, path] { OpenFromIniFile(path); });
        });
        miRecent.append(entry);
    }

    // Copied into locals so that the open-dialog lambdas below capture them by value.
    const QString iniPath = m_settings.programIniPath;
    const QString user = m_settings.userName;
    connect(miOpenIB, &QAction::triggered, this, [=, this] {
        // The dialog lives on the stack for the duration of the modal exec and is destroyed when
        // the lambda returns.
        TfmOpenDB_IB dialog(iniPath, user, this);
        openWithDialog(dialog);
    });
    connect(miOpenORA, &QAction::triggered, this, [=, this] {
        TfmOpenDB_ORA dialog(iniPath, user, this);
        openWithDialog(dialog);
    });
    connect(miOpenMSSQL, &QAction::triggered, this, [=, this] {
        TfmOpenDB_MSSQL dialog(iniPath, user, this);
        openWithDialog(dialog);
    });
    connect(miOpenMySQL, &QAction::triggered, this, [=, this] {
        TfmOpenDB_MySQL dialog(iniPath, user, this);
        openWithDialog(dialog);
    });
    connect(miOpenIni, &QAction::triggered, this, &TfmMain::miOpenIniClick);
    connect(miCloseDB, &QAction::triggered, this, [this] { guarded([this] { CloseDatabase(); }); });
    // Goes through the normal close path, so the destructor writes the program ini just as it does
    // for the window's close box.
    connect(miEnd, &QAction::triggered, this, &QWidget::close);

    QMenu *toolsMenu = menuBar()->addMenu(tr("Tools"));
    miIniConfig = toolsMenu->addAction(tr("Inidatei Konfiguration"));
    miFirmaUpdate = toolsMenu->addAction(tr("Firma in CSV-Dateien ändern"));
    connect(miIniConfig, &QAction::triggered, this, [this] {
        TfmIniConfig window(m_dataModule.SQLConnection().settings().connectTimeoutSeconds, this);
        window.exec();
    });
    connect(miFirmaUpdate, &QAction::triggered, this, [this] {
        TfmFirmaUpdaten window(this);
        window.exec();
    });
}

void TfmMain::bindGeneratorTab()
{
    // The second argument tells the tab whether it is currently shown in the tab bar.
    tsGenerator->bind(m_dataModule.SQLConnection(),
                      [this] { return pcMain->isTabVisible(pcMain->indexOf(tsGenerator)); });
    SetButtonAction(tsGenerator->spGetGen, [this] { tsGenerator->LoadGenerators(); });
    SetButtonAction(tsGenerator->sbSetGen, [this] { tsGenerator->SetGenerators(); });
    SetButtonAction(tsGenerator->sbGenExport, [this] { tsGenerator->ExportGenerators(); });
    // requestGeneratorList emits this signal. The load runs guarded, so a failure becomes an error
    // box.
    connect(this, &TfmMain::generatorListRequested, this, [this] { guarded([this] { tsGenerator->LoadGenerators(); }); });
}

void TfmMain::readProgramIni()
{
    IniFile ini(m_settings.programIniPath);
    // An unreadable program ini leaves the design values and empty slots.
    if (ini.load())
        m_recentIniFiles.load(ini, m_settings.userName);
    // Every open of the program waits this long for a server; preparing a
    // profile keeps it.
    m_dataModule.SQLConnection().settings().connectTimeoutSeconds = ConnectTimeout::Read(ini);
    UpdateRecentIniFiles();
    // The design position and size set in the constructor are handed to read together with the
    // ini.
    const WindowGeometry current{x(), y(), width(), height()};
    const WindowGeometry stored = WindowGeometry::read(ini, QLatin1String(kClassName), current);
    move(stored.left, stored.top);
    resize(stored.width, stored.height);
    UpdateRecentIniFiles();
}

void TfmMain::writeProgramIni()
{
    IniFile ini(m_settings.programIniPath);
    try {
        // Re-read, so that what the open dialogs wrote meanwhile stays.
        if (!ini.load())
            throw QuendraError(ini.errorText());
        const WindowGeometry geometry{x(), y(), width(), height()};
        geometry.write(ini, QLatin1String(kClassName));
        m_recentIniFiles.save(ini, m_settings.userName);
        if (!ini.save())
            throw QuendraError(ini.errorText());
    } catch (const QuendraError &error) {
        // The window is going away; there is nobody left to ask.
        qWarning("%s", qUtf8Printable(error.message()));
    }
}

void TfmMain::UpdateRecentIniFiles(const QString &path)
{
    // With the default empty path, update is called with an empty string and the menu is simply
    // refilled from the current slots.
    m_recentIniFiles.update(path);
    for (int k = 0; k < RecentIniFiles::SlotCount; ++k) {
        const QString &slot = m_recentIniFiles.slot(k);
        QAction *entry = miRecent[k];
        // The menu shows a "&" of the path as itself, not as an accelerator.
        QString shown = slot;
        // Example: a slot "C:/A&B.ini" gets the caption text "C:/A&&B.ini", which the menu
        // displays as "C:/A&B.ini". The action's data keeps the unescaped path.
        shown.replace(QLatin1Char('&'), QLatin1String("&&"));
        entry->setText(RecentIniFiles::menuCaption(k, shown));
        entry->setData(slot);
        // Empty slots are hidden, so a fresh ini shows no recent entries at all.
        entry->setVisible(!slot.isEmpty());
    }
}

void TfmMain::SetButtonAction(QAbstractButton *button, std::function<void()> action)
{
    // The action is moved into the slot lambda, and each click runs it under guarded.
    connect(button, &QAbstractButton::clicked, this, [this, action = std::move(action)] { guarded(action); });
    m_buttonsWithAction.insert(button);
    // Called at once so that the new button gets its enabled state immediately.
    UpdateEnabling();
}

void TfmMain::UpdateEnabling()
{
    SqlConnection &connection = m_dataModule.SQLConnection();
    EnablingState state;
    state.connected = connection.isOpen();
    state.result = tsSQL->hasResultRows();
    state.historyRows = tsSQL->hasHistoryRows();
    state.tablesListed = tsTabRecords->hasTables();
    // The state is rebuilt from the live connection and tabs on every call, so calling it again is
    // harmless.
    state.detectedKind = DetectDatabaseKind(connection);
    const EnablingRules rules = EnablingRules::For(state);

    const auto apply = [this](QAbstractButton *button, bool enabled) {
        // A button is enabled only when its rule allows it and SetButtonAction registered it.
        button->setEnabled(enabled && m_buttonsWithAction.contains(button));
    };
    miCloseDB->setEnabled(rules.closeDatabase);
    for (QAbstractButton *button : {tsSQL->sbSQLRun, tsSQL->sbSQLReplace, tsSQL->sbSQLTab})
        apply(button, rules.consoleConnected);
    for (QAbstractButton *button : {tsSQL->sbSqlPrint, tsSQL->sbSQLCount, tsSQL->sbSQLExportCSV, tsSQL->sbSQLExportXML})
        apply(button, rules.consoleResult);
    apply(tsSQL->sbSQLLast, rules.consoleHistory);
    for (QAbstractButton *button : {tsTabRecords->sbTURead, tsTabRecords->sbTUEmpty, tsTabRecords->sbTUExport,
                                    tsTabRecords->sbTUImport, tsTabRecords->sbTUMarkInvert, tsTabRecords->sbTUStructur})
        apply(button, rules.overviewConnected);
    for (QAbstractButton *button : {tsTabRecords->sbTUPrint, tsTabRecords->sbTUIndex})
        apply(button, rules.overviewListed);
    // This flag sets visibility, not just enabling, so the index button disappears when the rule
    // excludes it.
    tsTabRecords->sbTUIndex->setVisible(rules.indexStatisticsVisible);
}

void TfmMain::PageControlChange()
{
    const QWidget *active = pcMain->currentWidget();
    // CaptionForTab receives each button's current caption and whether its tab is in front. This
    // is how only the front tab keeps its accelerators.
    const auto exchange = [](const QList<QPushButton *> &buttons, bool tabIsActive) {
        for (QPushButton *button : buttons)
            button->setText(CaptionForTab(button->text(), tabIsActive));
    };
    exchange(tsSQL->acceleratorButtons(), active == tsSQL);
    exchange(tsTabRecords->acceleratorButtons(), active == tsTabRecords);
    exchange(tsGenerator->acceleratorButtons(), active == tsGenerator);

    // The first time the generator tab comes to the front on an open connection, the list is
    // requested. Later switches do nothing until the next open clears the flag.
    if (active == tsGenerator && !m_generatorsLoaded && m_dataModule.SQLConnection().isOpen())
        requestGeneratorList();
}

void TfmMain::requestGeneratorList()
{
    // Set before the emit, and it stays set even if the load throws. Switching tabs again
    // therefore does not request the list again.
    m_generatorsLoaded = true;
    emit generatorListRequested();
}

void TfmMain::openWithDialog(TfmOpenDBBase &dialog)
{
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Read before hide, while the accepted dialog still holds the entry.
    const QString text = dialog.connectionText();
    const QString suffix = dialog.kind().suffix;
    // The dialog goes from the screen before the database is opened.
    dialog.hide();
    // An accepted dialog with empty connection text opens nothing. The [&] capture is sufficient
    // because guarded runs the lambda immediately.
    if (!text.isEmpty())
        guarded([&] { OpenFromEntry(suffix, text); });
}

void TfmMain::miOpenIniClick()
{
    const QString path = chooseExistingIniFile(this);
    // An empty path means the file dialog was cancelled.
    if (path.isEmpty())
        return;
    guarded([this, path] { OpenFromIniFile(path); });
}

void TfmMain::OpenFromEntry(const QString &suffix, const QString &connectionText)
{
    SqlConnection &connection = m_dataModule.SQLConnection();
    // The result is closed before the connection, because it holds queries on that connection.
    m_console->closeResult();
    connection.close();
    m_generatorsLoaded = false;
    std::optional<OpenedDatabase> opened;
    try {
        opened = DatabaseOpener(connection).openEntry(suffix, connectionText);
    } catch (const QuendraError &error) {
        // Only openEntry's errors get the open-error wording. Errors from AfterConnect go to the
        // surrounding guarded call.
        showError(DatabaseOpener::OpenErrorText(error.message()));
        return;
    }
    // openEntry may return an empty optional; then nothing further happens and the connection
    // stays closed.
    if (opened)
        AfterConnect(*opened);
}

void TfmMain::OpenFromIniFile(const QString &path)
{
    SqlConnection &connection = m_dataModule.SQLConnection();
    m_console->closeResult();
    connection.close();
    m_generatorsLoaded = false;
    const std::optional<PreparedConnection> prepared = ChooseDatabase(connection, path, this);
    // An empty optional from ChooseDatabase means no database was chosen; the connection has
    // already been closed by then.
    if (!prepared)
        return;
    try {
        const OpenedDatabase opened = DatabaseOpener(connection).openProfile(*prepared);
        // The path enters the recent list only after openProfile succeeds.
        UpdateRecentIniFiles(path);
        AfterConnect(opened);
    } catch (const QuendraError &error) {
        showError(DatabaseOpener::OpenErrorText(error.message()));
    }
}

void TfmMain::AfterConnect(const OpenedDatabase &opened)
{
    // Lets pending events run before the slow loading that follows, such as repainting the area
    // the hidden dialog uncovered.
    QCoreApplication::processEvents();
    SqlConnection &connection = m_dataModule.SQLConnection();
    SetupSession(connection);
    setWindowTitle(opened.caption);
    LoadTableLists();
    UpdateEnabling();

    pcMain->setTabVisible(pcMain->indexOf(tsGenerator), DatabaseOpener::HasGenerators(connection));
    // Clears the previous database's generators even when the tab stays visible.
    tsGenerator->clearGeneratorList();
    // PageControlChange fires only on tab changes, so if the generator tab is already in front,
    // the list is requested here instead.
    if (pcMain->currentWidget() == tsGenerator)
        requestGeneratorList();
}

void TfmMain::LoadTableLists()
{
    QList<ListedTable> tables;
    try {
        // The wait window closes before the error is shown.
        WaitMessageGuard wait(tr("Bitte warten..."), tr("Ermittle Tabellen"));
        // Cleared inside the try, so if loading fails the overview ends up empty.
        tsTabRecords->clearTableList();
        tables = LoadListedTables(m_dataModule.SQLConnection(), tsTabRecords->systemTables());
    } catch (const QuendraError &error) {
        // The console keeps the names it showed; the overview's list is empty.
        showError(tr("Die Tabellen konnten nicht ermittelt werden:") + u'\n' + error.message());
        return;
    }
    // Neither list is redrawn while it fills.
    tsTabRecords->cxGTables->setUpdatesEnabled(false);
    tsSQL->cxTablesTV->setUpdatesEnabled(false);
    tsTabRecords->setTables(tables);
    tsSQL->setTables(tables);
    tsTabRecords->cxGTables->setUpdatesEnabled(true);
    tsSQL->cxTablesTV->setUpdatesEnabled(true);
}

void TfmMain::CloseDatabase()
{
    SqlConnection &connection = m_dataModule.SQLConnection();
    m_console->closeResult();
    if (connection.isOpen())
        connection.close();
    // Called even when nothing was open, so the lists, title and buttons always end in their
    // closed state.
    AfterClose();
}

void TfmMain::AfterClose()
{
    tsSQL->clearDatabaseLists();
    tsTabRecords->clearTableList();
    tsGenerator->clearGeneratorList();
    setWindowTitle(DatabaseOpener::ProgramTitle());
    UpdateEnabling();
}

void TfmMain::showError(const QString &text)
{
    ShowMsg(text, MsgKind::Error);
}

void TfmMain::guarded(const std::function<void()> &action)
{
    try {
        action();
    } catch (const QuendraError &error) {
        showError(error.message());
    } catch (const std::exception &error) {
        // Only QuendraError and std::exception are caught here; any other exception type
        // propagates out of guarded.
        showError(QString::fromLocal8Bit(error.what()));
    }
}
