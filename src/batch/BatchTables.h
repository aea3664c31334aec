#pragma once

#include "tables/ListedTable.h"

#include <QString>
#include <QStringList>
#include <optional>

class SqlConnection;

// The tables of the open database, read once from the catalogue, so that a
// table argument of the tool is checked before anything is read or written:
// a text such as "T1 where ID=7" names no table and is refused rather than
// run as part of a statement or used as a file name.
class BatchTables
{
public:
    // Errors of the catalogue query reach the caller.
    explicit BatchTables(SqlConnection &connection);

    // Whether a table of that name exists, letter case ignored (the commands
    // pass names upper-cased; the catalogue spelling is resolved later).
    bool contains(const QString &table) const;

    // The table an argument names, with its catalogue spelling: the table
    // of exactly that name, else the one table whose name matches without
    // regard to letter case; nothing when there is none or several match.
    std::optional<ListedTable> resolve(const QString &table) const;

    // "Die Tabelle NAME gibt es nicht."
    static QString unknownTableText(const QString &table);
    // "Den Tabellennamen NAME gibt es in mehreren Schreibweisen; …"
    static QString ambiguousTableText(const QString &table);

    // The tables the arguments name, in their order; a German message for
    // the first argument that names no single table.
    struct Resolved {
        QList<ListedTable> tables;
        QString problem;
    };
    Resolved resolveAll(const QStringList &arguments) const;

    // The check of commands that need at least one table argument: a German
    // problem when none is given or one is blank, else an empty text.
    static QString missingTableProblem(const QStringList &arguments);

private:
    QStringList m_names;
};
