#pragma once

#include "console/ConsoleDragSource.h"
#include "console/ConsoleHistory.h"
#include "console/FieldList.h"
#include "tables/ListedTable.h"

#include <QWidget>
#include <functional>

class BlockingWork;
class QCheckBox;
class QStandardItemModel;
class QTimer;
class QTreeView;
class SqlConnection;

// The console's side panel `paSelTabs`: the statement history, the tables of
// the open database and the fields of the focused table, one above the other
// between splitters, with "Mit TabName" below. Each list searches as the user
// types and can be dragged onto the editor; the panel says what a double
// click or a drop of its rows puts into the editor. The field list is loaded
// 125 ms after the focus rested on a table, through a one-row probe.
class ConsoleSidePanel : public QWidget
{
    Q_OBJECT

public:
    // The field list waits this long after the table focus moved.
    static constexpr int FieldDelayMs = 125;

    explicit ConsoleSidePanel(QWidget *parent = nullptr);

    // The connection the field list probes and how it waits for the server.
    // Errors of the probe go to `showError`. Not owned.
    void bind(SqlConnection *connection, BlockingWork *work, std::function<void(const QString &)> showError);

    void setHistory(const ConsoleHistory &history);
    void setTables(const QList<ListedTable> &tables);
    QStringList tableNames() const;
    void clearDatabaseLists();
    bool hasHistoryRows() const;

    // The focused history row's full text, the focused table's value ("" when none).
    QString focusedHistoryText() const;
    QString focusedTableValue() const;
    // The value that prefixes field names ("Kunden"): the focused table's when
    // "Mit TabName" is checked, else "".
    QString fieldPrefixTable() const;
    // The values of the selected field rows in the order they were selected.
    QStringList selectedFieldValues() const;
    QString focusedFieldValue() const;
    // Moves the history's focus to the next older row, from the oldest to the newest.
    void focusNextHistoryRow();

    // What a double click on a row of `list` inserts (the editor's text
    // before it is `editorText`); History: the full text to put in place of
    // the editor's text.
    QString doubleClickText(ConsoleDragSource list, const QString &editorText) const;
    // What a drop from `list` inserts.
    QString dropText(ConsoleDragSource list, const QString &editorText) const;

    // Loads the field list of the focused table now (what the timer does).
    void tiUpdateFieldsTimer();

    QTreeView *cxSqlHistoryTV = nullptr;
    QTreeView *cxTablesTV = nullptr;
    QTreeView *cxFieldsTV = nullptr;
    QCheckBox *cbUseTabNames = nullptr;
    QStandardItemModel *historyModel = nullptr;
    QStandardItemModel *tablesModel = nullptr;
    QStandardItemModel *fieldsModel = nullptr;
    QTimer *tiUpdateFields = nullptr;

signals:
    // A row of `list` was double-clicked.
    void listDoubleClicked(ConsoleDragSource list);

private:
    void cxTablesTVFocusedRecordChanged();
    void setFields(const QList<ListedField> &fields);
    ConsoleDragSource sourceOf(const QObject *view) const;

    SqlConnection *m_connection = nullptr;
    BlockingWork *m_work = nullptr;
    std::function<void(const QString &)> m_showError;
};
