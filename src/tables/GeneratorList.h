#pragma once

#include "db/DatabaseKind.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class SqlConnection;

// One row of the generator list: the mark, the name as the catalogue gave it
// and the value text as shown ("1.234.567", "1.180 ~ 1.200", "0" after a
// failed read, plain digits after a set).
struct GeneratorRow {
    bool marked = false;
    QString name;
    QString valueText;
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

    // Empties the list and reads it anew: the names in the server's order,
    // then each value. A value that cannot be read shows 0. Throws the
    // error of the list query (the list stays empty then).
    void LoadGenerators(DatabaseKind kind);
    void clear();

    const QList<GeneratorRow> &rows() const { return m_rows; }
    int rowCount() const { return int(m_rows.size()); }
    void setMarked(int row, bool marked);
    // Marks the rows whose name (trailing blanks ignored) equals `name`;
    // false when there is none.
    bool markByName(const QString &name);

    struct SetResult {
        bool ok = true;        // every marked generator was set
        QString message;       // the text the user is shown
        QStringList failed;    // names that could not be set
    };
    // Sets every marked generator to `value`. With no row marked, the
    // focused row (if any, -1 for none) counts as marked for this call only.
    // Nothing when the list is empty. Each failing generator is named in the
    // message; the others are set.
    std::optional<SetResult> SetGenerators(int value, int focusedRow);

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
    static QString exportDoneText();
    static QString overwriteQuestion(const QString &path);

private:
    QString valueTextOf(const QString &name) const;
    void setOne(const QString &name, int value);
    void setOracleSequence(const QString &identifier, int value);
    QString identifier(const QString &name) const;

    SqlConnection &m_connection;
    DatabaseKind m_kind = dkInterbase;
    QList<GeneratorRow> m_rows;
};
