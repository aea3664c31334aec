#pragma once

#include "app/RecentIniFiles.h"

#include <QMainWindow>
#include <QSet>
#include <functional>
#include <memory>

class ConsoleSession;
class MainGeneratorTab;
class MainOverviewTab;
class MainSqlTab;
class QAbstractButton;
class QAction;
class QMenu;
class QTabWidget;
class TCustomDataAccess;
class TdmDaten;
class TfmOpenDBBase;
struct OpenedDatabase;

// Where the main window keeps its state between runs.
struct TfmMainSettings {
    QString programIniPath;   // the program ini (geometry, recent files, dialog histories)
    QString userName;         // keys the per-user sections

    // The program ini beside the executable (or in the user's configuration
    // folder) and the logged-on user.
    static TfmMainSettings Installed();
};

// The program's main window: the three work tabs, the menu through which
// databases are opened and closed, the nine most recently used profile
// files, the status bar, and the rules that enable the tabs' buttons.
class TfmMain : public QMainWindow
{
    Q_OBJECT
public:
    explicit TfmMain(TdmDaten &dataModule, const TfmMainSettings &settings = TfmMainSettings::Installed(),
                     QWidget *parent = nullptr);
    ~TfmMain() override;

    // Opening and closing a database.
    void OpenFromEntry(const QString &suffix, const QString &connectionText);
    void OpenFromIniFile(const QString &path);
    void CloseDatabase();

    void UpdateRecentIniFiles(const QString &path = QString());
    void UpdateEnabling();

    // Gives a tab button its action. A button without one stays disabled,
    // whatever the enabling rules say.
    void SetButtonAction(QAbstractButton *button, std::function<void()> action);

    // The window's one table transfer object on the data module's
    // connection; the console and the table overview work through it.
    TCustomDataAccess &TableAccess() { return *m_tableAccess; }
    // The SQL console's session on the data module's connection.
    ConsoleSession &Console() { return *m_console; }

    const RecentIniFiles &recentIniFiles() const { return m_recentIniFiles; }
    bool generatorsLoaded() const { return m_generatorsLoaded; }
    const TfmMainSettings &settings() const { return m_settings; }

    MainSqlTab *tsSQL = nullptr;
    MainOverviewTab *tsTabRecords = nullptr;
    MainGeneratorTab *tsGenerator = nullptr;
    QTabWidget *pcMain = nullptr;

    QAction *miOpenIB = nullptr;
    QAction *miOpenORA = nullptr;
    QAction *miOpenMSSQL = nullptr;
    QAction *miOpenMySQL = nullptr;
    QAction *miOpenIni = nullptr;
    QAction *miCloseDB = nullptr;
    QAction *miEnd = nullptr;
    QAction *miIniConfig = nullptr;
    QAction *miFirmaUpdate = nullptr;
    QList<QAction *> miRecent;

signals:
    // The generator list is to be loaded (the generator tab was brought to
    // the front, or a database was opened while it is in front).
    void generatorListRequested();

private:
    void createMenus();
    void bindGeneratorTab();
    void createConsole();
    void bindOverviewTab();
    void runConsoleAction(void (MainSqlTab::*action)());
    void readProgramIni();
    void writeProgramIni();
    void PageControlChange();
    void openWithDialog(TfmOpenDBBase &dialog);
    void miOpenIniClick();
    void AfterConnect(const OpenedDatabase &opened);
    void AfterClose();
    void LoadTableLists();
    void requestGeneratorList();
    void showError(const QString &text);
    // Runs a menu action and shows what it throws in an error box, so that
    // no error leaves the event loop.
    void guarded(const std::function<void()> &action);

    TdmDaten &m_dataModule;
    TfmMainSettings m_settings;
    RecentIniFiles m_recentIniFiles;
    bool m_generatorsLoaded = false;
    QSet<QAbstractButton *> m_buttonsWithAction;
    std::unique_ptr<TCustomDataAccess> m_tableAccess;
    ConsoleSession *m_console = nullptr;
};
