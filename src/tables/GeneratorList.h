#pragma once

#include "db/DatabaseKind.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class BlockingWork;
class SqlConnection;

// One row of the generator list: the mark, the name as shown, the value text
// as shown ("1.234.567", "1.180 ~ 1.200", "0" after a failed read, plain
// digits after a set) and the name as the catalogue gave it. Firebird's
// catalogue pads names with blanks to the width of its CHAR column; the
// padding is no part of the name and is not shown.
struct GeneratorRow {
    bool marked = false;
    QString name;
    QString valueText;
    QString catalogueName;
};

// The generators of the open database: Interbase/Firebird generators or the
// Oracle sequences of the connected user, with their values. Loads the list,
// sets marked generators to a new value and exports the list. The generator
// tab and `quendra-batch generators` drive it alike.
class GeneratorList
{
public:
    explicit GeneratorList(SqlConnection &connection);

    // Whether a database of this detected kind has generators to list
    // (a MySQL connection is detected as Interbase and gets the list too).
    static bool KindHasGenerators(DatabaseKind kind);

    struct LoadResult {
        bool stopped = false; // the user stopped the load
        int loaded = 0;       // generators in the list, with their values
        int total = 0;        // generators the catalogue listed
    };
    // Empties the list and reads it anew through `work` (a window runs it on
    // a worker thread): the names in the server's order, then each value. A
    // value that cannot be read shows 0. Throws the error of the list query
    // (the list stays empty then; ExecutionCancelled when the user stopped
    // it). Stopped while the values are read, the list keeps the generators
    // read so far.
    LoadResult LoadGenerators(DatabaseKind kind);
    LoadResult LoadGenerators(DatabaseKind kind, BlockingWork &work);
    void clear();

    const QList<GeneratorRow> &rows() const { return m_rows; }
    int rowCount() const { return int(m_rows.size()); }
    void setMarked(int row, bool marked);
    // Marks the rows whose name (trailing blanks ignored) equals `name`;
    // false when there is none.
    bool markByName(const QString &name);

    struct SetResult {
        bool ok = true;        // no generator failed
        bool stopped = false;  // the user stopped the action before its end
        int done = 0;          // marked generators handled (set or failed)
        int total = 0;         // marked generators
        QString message;       // the text the user is shown
        QStringList set;       // names that were set
        QStringList failed;    // names that could not be set
    };
    // Sets every marked generator to `value`, one after the other through
    // `work`, which may stop the action before the next generator (the
    // statement the server was running when stopped is not counted as
    // set). With no row marked, the focused row (if any, -1 for none) counts
    // as marked for this call only. Nothing when the list is empty. Each
    // failing generator is named in the message; the others are set.
    std::optional<SetResult> SetGenerators(int value, int focusedRow);
    std::optional<SetResult> SetGenerators(int value, int focusedRow, BlockingWork &work);

    // "name;value" per row, exactly as shown: in list order, or in the order
    // of `rowOrder` (row numbers of the list, as a sorted grid shows them).
    QStringList ExportLines(const QList<int> &rowOrder = {}) const;
    // Writes the export lines in Windows-1252 with CR LF to `path`, through a
    // temporary file renamed into place. Throws QuendraError on failure.
    void ExportToFile(const QString &path, const QList<int> &rowOrder = {}) const;

    // A whole number with the thousands separators of the display locale.
    static QString FormatValue(qint64 value);
    static QString setSucceededText(int value);
    static QString setFailedText(const QString &errors);
    // "Abgebrochen nach 3 von 10 Generatoren."
    static QString stoppedText(int done, int total);
    static QString loadingText();
    static QString exportDoneText();
    static QString overwriteQuestion(const QString &path);

private:
    QString valueTextOf(const GeneratorRow &row) const;
    QString shownName(const QString &catalogueName) const;
    QString setMessage(int value, const SetResult &result, const QString &errors) const;
    void setOne(const QString &name, int value, const BlockingWork &work);
    void setOracleSequence(const QString &identifier, int value, const BlockingWork &work);
    QString identifier(const QString &name) const;

    SqlConnection &m_connection;
    DatabaseKind m_kind = dkInterbase;
    QList<GeneratorRow> m_rows;
};
