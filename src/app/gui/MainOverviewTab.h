#pragma once

#include "tables/ListedTable.h"
#include "tables/TableOverviewFrontend.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <memory>

class ConsoleWaitDialog;
class DataGrid;
class QCheckBox;
class QListWidget;
class QPushButton;
class SqlConnection;
class TCustomDataAccess;
class TableOverview;

// The "Tabellenübersicht" tab: the button bar, the check box "System
// Tabellen" and the grid over the table overview's list (mark, name, record
// count). A view over the core TableOverview: it answers the controller's
// questions with message boxes and the folder dialog, and runs count,
// empty, export and import on a worker thread behind a window whose
// "Abbrechen" ends them after the current table (an import after the
// current record).
class MainOverviewTab : public QWidget, public TableOverviewFrontend
{
    Q_OBJECT
public:
    enum Column { ColChecked = 0, ColTableName = 1, ColRecordCount = 2 };

    explicit MainOverviewTab(QWidget *parent = nullptr);
    ~MainOverviewTab() override;

    // The connection and transfer object the actions work through, and what
    // follows the end of every table action (the window's enabling rules).
    void bind(SqlConnection &connection, TCustomDataAccess &access, std::function<void()> actionEnded);
    TableOverview *overview() const { return m_overview.get(); }

    QList<QPushButton *> acceleratorButtons() const;

    // Empties the list and appends one row per table: not marked, not counted.
    void setTables(const QList<ListedTable> &tables);
    void clearTableList();
    QStringList tableNames() const;
    bool hasTables() const;
    bool systemTables() const;

    // The buttons' actions. Errors reach the caller (the window shows them).
    void CountRecords();
    void InvertMarks();
    void PrintList();
    void EmptyTables();
    void ExportTables();
    void ImportTables();
    // "&Struktur": the report of the marked tables in its preview.
    void StructureReport();
    // "ID&X Statistics": the marked tables, or every table when none is marked.
    void IndexStatistics();

    // The window of count, empty, export and import.
    ConsoleWaitDialog *waitDialog() const { return m_wait; }
    // "Tabellen", the caption of the list's printout.
    static QString printTitle();

    // TableOverviewFrontend
    bool confirm(const QString &question) override;
    bool confirmDestructive(const QString &question) override;
    std::optional<QString> chooseFolder(Transfer transfer) override;
    void message(const QString &text, MessageKind kind) override;
    void showImportLog(const QStringList &lines) override;
    int currentRow() const override;
    void setCurrentRow(int row) override;
    void storePendingEdit() override;
    void freezeDisplay(bool frozen) override;
    void actionEnded() override;

    QPushButton *sbTURead = nullptr;
    QPushButton *sbTUMarkInvert = nullptr;
    QPushButton *sbTUPrint = nullptr;
    QPushButton *sbTUExport = nullptr;
    QPushButton *sbTUImport = nullptr;
    QPushButton *sbTUEmpty = nullptr;
    QPushButton *sbTUStructur = nullptr;
    QPushButton *sbTUIndex = nullptr;
    QCheckBox *cbSystabs = nullptr;
    DataGrid *cxGTables = nullptr;
    QListWidget *liExportErrors = nullptr;

private:
    void setUpGrid();
    bool ask(const QString &question, bool noByDefault);
    // Runs `ask` on the window's thread, also when the work's thread asks.
    template <class Result>
    Result onUiThread(const std::function<Result()> &ask);

    std::unique_ptr<TableOverview> m_overview;
    std::function<void()> m_actionEnded;
    ConsoleWaitDialog *m_wait = nullptr;
    bool m_busy = false;
    SqlConnection *m_connection = nullptr;
};
