#pragma once

#include <QList>
#include <QString>

class SqlConnection;

// One table of the open database as the lists show it: `name` with its first
// character in upper case and the rest in lower case, and `catalogueName`,
// the spelling the catalogue gave, which every statement on the table uses
// (quoted for its kind where it needs quoting), so that a table whose name has
// lower-case letters, a blank or a quote on a case-sensitive server is found.
struct ListedTable
{
    QString name;
    QString catalogueName;
    // The catalogue listed it among the system tables, not among the user's.
    bool system = false;

    bool operator==(const ListedTable &) const = default;
};

// The tables of the open connection, with the system tables when
// `systemTables` is set, sorted by their shown name without regard to letter
// case (names that differ only in case keep the catalogue's order). Errors of
// the catalogue query reach the caller.
QList<ListedTable> LoadListedTables(SqlConnection &connection, bool systemTables);

// The shown names of `tables`, in order.
QStringList ListedTableNames(const QList<ListedTable> &tables);
