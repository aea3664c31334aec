#pragma once

#include <QList>
#include <QWidget>

class QCheckBox;
class QPlainTextEdit;
class QPushButton;
class QStandardItemModel;
class QTableView;
class QTreeView;

// The controls of the "SQL ausführen" tab: the editor, the button bar, the
// result grid with its option check boxes, and the side panel with the
// statement history, the table list and the field list. Running scripts
// and filling the history and the field list come with the console; the
// window fills the table list when a database is opened.
class MainSqlTab : public QWidget
{
    Q_OBJECT
public:
    explicit MainSqlTab(QWidget *parent = nullptr);

    // The buttons whose accelerator follows the active tab.
    QList<QPushButton *> acceleratorButtons() const;

    // Empties the table list and fills it: one row per name, the name as
    // display text and as value.
    void setTableNames(const QStringList &names);
    QStringList tableNames() const;
    // Empties the field list and the table list, closes the result.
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

    QTableView *cxGShow = nullptr;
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
};
