#pragma once

#include "tables/ListedTable.h"
#include "tables/TableOverviewFrontend.h"
#include "tables/TableOverviewModel.h"

#include <QList>
#include <QString>
#include <QStringList>

class BlockingWork;
class SqlConnection;
class TCustomDataAccess;

// The table overview: the list of the open database's tables with their
// marks and counts, and the actions over the marked tables — count, invert,
// toggle, empty, export and import as CSV files. The overview tab and
// `quendra-batch` drive it alike; questions go to a TableOverviewFrontend.
//
// Every action walks the list itself, first row to last, so rows a grid's
// filter hides take part too. Statements name each table in its catalogue
// spelling, quoted for the server where it needs quoting; files are named
// after the shown name in upper case plus ".csv".
class TableOverview
{
public:
    TableOverview(SqlConnection &connection, TCustomDataAccess &access, TableOverviewFrontend &frontend);

    TableOverviewModel &model() { return m_model; }
    const TableOverviewModel &model() const { return m_model; }
    void setFrontend(TableOverviewFrontend &frontend) { m_frontend = &frontend; }

    // Rebuilds the list (all marks and counts are lost; the import log
    // stays until the next import).
    void setTables(const QList<ListedTable> &tables);
    void clear();
    bool hasTables() const { return m_model.rowCount() > 0; }

    // Every table of the list, and the marked ones, in list order.
    QList<ListedTable> tables() const;
    QList<ListedTable> markedTables() const;
    // Marks the row whose catalogue spelling is `name`, or else the rows
    // whose shown or catalogue name matches it without regard to letter
    // case; false when there is none.
    bool markByName(const QString &name);

    // The first and the last step of count, empty, export, import and the
    // index statistics: remember the current row, store a pending edit,
    // freeze the display, and return the number of marked rows; then go
    // back to the remembered row, unfreeze the display and let the buttons
    // follow.
    int BeginTableAction();
    void EndTableAction();

    struct Outcome {
        bool stopped = false;  // the user stopped the action before its end
        int done = 0;          // tables handled before the stop
        int total = 0;         // tables the action would have handled
    };

    // "&Count Lesen": with no row marked every table is counted; otherwise
    // the marked ones, and every other row loses its count. A count that
    // fails leaves the row empty. Stops before the next table when `work`
    // was stopped; the rows not reached keep their counts.
    Outcome CountRecords(BlockingWork &work);
    // "&Mark. invertieren": every mark becomes 1 − mark (empty counts as 0).
    void InvertMarks();
    // The space key on the mark column.
    void ToggleMark(int row);

    struct EmptyOutcome : Outcome {
        bool confirmed = false;
        // "NAME -> n" per table that still holds records.
        QStringList remaining;
        // System tables passed over, and the table a stop left as it was.
        QStringList notes;
        // The stop hit a table whose engine cannot take the delete back.
        bool partlyEmptied = false;
    };
    // "Tabellen &Leeren": asks, deletes every marked table's records in a
    // transaction of its own, counts them again and warns about tables that
    // still hold records. A stop ends the running delete on the server and
    // rolls it back ("Abgebrochen: KUNDEN wurde nicht geleert."). System
    // tables are passed over with a line. A failing re-count stops the
    // action with its error; the tables after it are left alone.
    EmptyOutcome EmptyTables(BlockingWork &work);

    // "&Export Tabelle ": one file per marked table in the chosen folder,
    // each table read in a transaction of its own. A stop ends it inside the
    // current table, whose older file stays.
    Outcome ExportTables(BlockingWork &work);
    // "&Import Tabelle": imports each marked table's file and prints the log.
    Outcome ImportTables(BlockingWork &work);
    const QStringList &importLog() const { return m_importLog; }

    // The file a table is exported to and imported from: its shown name with
    // the letters a to z in upper case, plus ".csv".
    static QString FileTableName(const ListedTable &table);
    // The table as it stands in a statement on this connection.
    QString StatementName(const ListedTable &table) const;

    static QString countProgressText();   // "Ermittle Anzahl Records"
    static QString exportProgressText();  // "Export"
    static QString importProgressText();  // "Import"
    static QString emptyQuestion(int count);
    static QString emptyWarning(const QStringList &remaining);
    static QString exportFolderTitle();
    static QString importFolderTitle();
    static QString folderFileNameText();
    static QString exportHeaderQuestion();
    static QString importHeaderQuestion();
    static QString overwriteQuestion(const QString &fileName);
    static QString exportFailedText(const QString &fileName);
    static QString exportDoneText();
    // "Abgebrochen nach 2 von 5 Tabellen."
    static QString stoppedText(int done, int total);
    // "Abgebrochen: KUNDEN wurde nicht geleert."
    static QString stoppedInTableText(const QString &fileTableName);
    // The same for a table whose engine cannot take a delete back (MyISAM).
    static QString stoppedPartlyText(const QString &fileTableName);
    // The German first lines of server errors: "Die Tabelle KUNDEN konnte
    // nicht gezählt werden:" and the like.
    static QString countFailedText(const QString &fileTableName);
    static QString emptyFailedText(const QString &fileTableName);
    static QString exportTableFailedText(const QString &fileTableName);
    static QString importTableFailedText(const QString &fileTableName);

private:
    // What the progress bar counts: records where every table's count is
    // known, else tables.
    struct ProgressUnit {
        bool records = false;
        qint64 total = 0;
    };
    ProgressUnit progressUnit(const QList<int> &rows) const;
    // Deletes one table's records; false when a stop ended the delete and
    // the table was left as it was.
    bool emptyOneTable(BlockingWork &work, const ListedTable &table, EmptyOutcome &outcome);
    QList<int> markedRows() const;
    QString itemProgress(const QString &action, int number, int total, const ListedTable &table) const;

    SqlConnection &m_connection;
    TCustomDataAccess &m_access;
    TableOverviewFrontend *m_frontend;
    TableOverviewModel m_model;
    int m_rememberedRow = -1;
    QStringList m_importLog;
};
