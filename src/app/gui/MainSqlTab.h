#pragma once

#include "console/ConsoleDragSource.h"
#include "console/ConsoleFrontend.h"
#include "console/gui/ConsoleSidePanel.h"
#include "console/gui/SqlEditor.h"
#include "tables/ListedTable.h"

#include <QList>
#include <QMessageBox>
#include <QWidget>

class ConsoleSession;
class ConsoleWaitDialog;
class DataGrid;
class QCheckBox;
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
    // "&vorh. Sql": the focused history statement replaces the editor's
    // text, and the focus moves on to the next older one (from the oldest
    // round to the newest).
    void sbSQLLastClick();
    // "E&rsetzen": asks for a text and its replacement and replaces it
    // everywhere in the editor, without regard to letter case.
    void sbSQLReplaceClick();
    // A double click on a row of one of the side lists.
    void lbSQL_DblClick(ConsoleDragSource list);
    // The text a drop from `source` puts into the editor.
    QString dropText(ConsoleDragSource source) const;

    // The buttons whose accelerator follows the active tab.
    QList<QPushButton *> acceleratorButtons() const;

    // Empties the table list and fills it: one row per table, the shown name
    // as display text and as value (the catalogue's spelling kept for the
    // field probe).
    void setTables(const QList<ListedTable> &tables);
    void setTableNames(const QStringList &names);
    QStringList tableNames() const;
    // Empties the field list and the table list, closes the result (the
    // history and the editor's text stay).
    void clearDatabaseLists();
    bool hasResultRows() const;
    bool hasHistoryRows() const;

    SqlEditor *meSQL = nullptr;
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

    ConsoleSidePanel *paSelTabs = nullptr;
    QTreeView *cxSqlHistoryTV = nullptr;
    QTreeView *cxTablesTV = nullptr;
    QTreeView *cxFieldsTV = nullptr;
    QCheckBox *cbUseTabNames = nullptr;

    QStandardItemModel *historyModel = nullptr;
    QStandardItemModel *tablesModel = nullptr;
    QStandardItemModel *fieldsModel = nullptr;

private:
    void createSidePanel();
    // KZ='A' from the result grid's focused cell; empty when there is none.
    QString resultCellCondition() const;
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
    bool confirmDestructive(const QString &question) override;
    void showMessage(const QString &text, MessageKind kind) override;
    void setStatusText(const QString &text) override;
    void clearEditor() override;
    void selectStatement(qsizetype start, qsizetype length) override;
    QString chooseExportFile(ExportFormat format) override;
    // Yes/No with "Ja"/"Nein"; true for Yes.
    bool ask(const QString &question, QMessageBox::StandardButton defaultButton);

    ConsoleSession *m_session = nullptr;
    QStatusBar *m_statusBar = nullptr;
    ConsoleWaitDialog *m_wait = nullptr;
};
