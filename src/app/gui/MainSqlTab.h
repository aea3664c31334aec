#pragma once

#include "console/ConsoleFrontend.h"

#include <QList>
#include <QWidget>

class ConsoleSession;
class ConsoleWaitDialog;
class DataGrid;
class QCheckBox;
class QPlainTextEdit;
class QPushButton;
class QStandardItemModel;
class QStatusBar;
class QTreeView;

// The controls of the "SQL ausführen" tab: the editor, the button bar, the
// result grid with its option check boxes, and the side panel with the
// statement history, the table list and the field list. The tab is the view
// of a ConsoleSession: it hands the session the editor's text, shows the
// session's result in the grid and answers its questions with message boxes;
// the window fills the table list when a database is opened.
class MainSqlTab : public QWidget, private ConsoleFrontend
{
    Q_OBJECT
public:
    explicit MainSqlTab(QWidget *parent = nullptr);
    ~MainSqlTab() override;

    // Binds the tab to the console session; messages of the run go to the status bar.
    void attachSession(ConsoleSession *session, QStatusBar *statusBar);
    ConsoleSession *session() const { return m_session; }
    // The wait with "Abbrechen" that every long console action runs in.
    ConsoleWaitDialog *waitDialog() const { return m_wait; }

    // The buttons' actions.
    void sbSQLRunClick();
    void sbSQLCountClick();
    void sbSqlPrintClick();
    void sbSQLExportCSVClick();
    void sbSQLExportXMLClick();

    // The buttons whose accelerator follows the active tab.
    QList<QPushButton *> acceleratorButtons() const;

    // Empties the table list and fills it: one row per name, the name as
    // display text and as value.
    void setTableNames(const QStringList &names);
    QStringList tableNames() const;
    // Empties the field list and the table list, closes the result (the
    // history and the editor's text stay).
    void clearDatabaseLists();
    bool hasResultRows() const;
    bool hasHistoryRows() const;

    QPlainTextEdit *meSQL = nullptr;
    QPushButton *sbSQLRun = nullptr;
    QPushButton *sbSQLTab = nullptr;
    QPushButton *sbSqlPrint = nullptr;
    QPushButton *sbSQLExportCSV = nullptr;
    QPushButton *sbSQLExportXML = nullptr;
    QPushButton *sbSQLCount = nullptr;
    QPushButton *sbSQLReplace = nullptr;
    QPushButton *sbSQLLast = nullptr;

    DataGrid *cxGShow = nullptr;
    QCheckBox *cbAutoRowHeight = nullptr;
    QCheckBox *cbGrouping = nullptr;
    QCheckBox *cbFilter = nullptr;
    QCheckBox *cbIncrementalSearch = nullptr;
    QCheckBox *cbFooter = nullptr;

    QWidget *paSelTabs = nullptr;
    QTreeView *cxSqlHistoryTV = nullptr;
    QTreeView *cxTablesTV = nullptr;
    QTreeView *cxFieldsTV = nullptr;
    QCheckBox *cbUseTabNames = nullptr;

    QStandardItemModel *historyModel = nullptr;
    QStandardItemModel *tablesModel = nullptr;
    QStandardItemModel *fieldsModel = nullptr;

private:
    QWidget *createSidePanel();
    void bindOptions();
    void showQueryColumns();
    void showHistory();
    // Reads every row of the result through the wait window, before the
    // grid needs them all; false when the user stopped it or it failed.
    bool fetchAllRows();
    // Shows the option's state in its box without toggling it again; false
    // when the box had to be changed (the option could not be switched).
    static bool showOption(QCheckBox *box, bool on);

    // ConsoleFrontend
    bool confirm(const QString &question) override;
    void showMessage(const QString &text, MessageKind kind) override;
    void setStatusText(const QString &text) override;
    void clearEditor() override;
    QString chooseExportFile(ExportFormat format) override;

    ConsoleSession *m_session = nullptr;
    QStatusBar *m_statusBar = nullptr;
    ConsoleWaitDialog *m_wait = nullptr;
};
