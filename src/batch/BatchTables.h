#pragma once

#include <QString>
#include <QStringList>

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

    // "Die Tabelle NAME gibt es nicht."
    static QString unknownTableText(const QString &table);

private:
    QStringList m_names;
};
