/*
 * Builds the lists of tables from the catalogue. It reads the names, with the system tables when
 * asked. It flags as system each name that the list without system tables lacks, gives each entry
 * its shown name and sorts by that name without regard to case. ListedTableNames takes the shown
 * names from such a list.
 */
#include "tables/ListedTable.h"

#include "common/TextUtils.h"
#include "db/Catalogue.h"

#include <QSet>

#include <algorithm>

QList<ListedTable> LoadListedTables(SqlConnection &connection, bool systemTables)
{
    QStringList catalogueNames;
    ListTableNames(&connection, catalogueNames, systemTables);
    // The names the list without system tables holds too are the user's.
    QSet<QString> userNames;
    // The second catalogue query runs only when system tables are asked for; without them every
    // entry's `system` stays false and one query suffices.
    if (systemTables) {
        QStringList userList;
        ListTableNames(&connection, userList, false);
        userNames = QSet<QString>(userList.begin(), userList.end());
    }
    QList<ListedTable> tables;
    tables.reserve(catalogueNames.size());
    for (const QString &catalogueName : std::as_const(catalogueNames))
        tables.append({CapitalizeName(catalogueName), catalogueName, systemTables && !userNames.contains(catalogueName)});
    std::stable_sort(tables.begin(), tables.end(), [](const ListedTable &a, const ListedTable &b) {
        return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
    });
    return tables;
}

QStringList ListedTableNames(const QList<ListedTable> &tables)
{
    QStringList names;
    names.reserve(tables.size());
    for (const ListedTable &table : tables)
        names.append(table.name);
    return names;
}
