#pragma once

#include "tables/ListedTable.h"

#include <QList>
#include <QWidget>

class QCheckBox;
class QListWidget;
class QPushButton;
class QStandardItemModel;
class QTableView;

// The controls of the "Tabellenübersicht" tab: the button bar, the check box
// "System Tabellen" and the list of tables with their mark and record count
// (columns Checked, TableName, RecordCount). The actions of the buttons come
// with the table overview; the window fills the list when a database opens.
class MainOverviewTab : public QWidget
{
    Q_OBJECT
public:
    enum Column { ColChecked = 0, ColTableName = 1, ColRecordCount = 2 };

    explicit MainOverviewTab(QWidget *parent = nullptr);

    QList<QPushButton *> acceleratorButtons() const;

    // The role of the name column that holds the table's catalogue spelling.
    static constexpr int CatalogueNameRole = Qt::UserRole + 1;

    // Empties the list and appends one row per table: not marked, not counted.
    void setTables(const QList<ListedTable> &tables);
    void clearTableList();
    QStringList tableNames() const;
    bool hasTables() const;
    bool systemTables() const;

    QPushButton *sbTURead = nullptr;
    QPushButton *sbTUMarkInvert = nullptr;
    QPushButton *sbTUPrint = nullptr;
    QPushButton *sbTUExport = nullptr;
    QPushButton *sbTUImport = nullptr;
    QPushButton *sbTUEmpty = nullptr;
    QPushButton *sbTUStructur = nullptr;
    QPushButton *sbTUIndex = nullptr;
    QCheckBox *cbSystabs = nullptr;
    QTableView *cxGTables = nullptr;
    QListWidget *liExportErrors = nullptr;

    QStandardItemModel *tableListModel = nullptr;
};
