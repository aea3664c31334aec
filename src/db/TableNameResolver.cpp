#include "db/TableNameResolver.h"

#include "db/BackendNames.h"
#include "db/SqlConnection.h"
#include "db/SqlQuery.h"

#include <QStringList>

namespace {

// The tables and views of the current database whose names equal `table`
// without regard to letter case. The catalogue compares its names without
// regard to case already; the names are compared here once more so that the
// answer does not depend on the server's collation.
QStringList caseInsensitiveMatches(SqlConnection &connection, const QString &table)
{
    SqlQuery query(connection);
    query.setSql(QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES "
                                "WHERE TABLE_SCHEMA = DATABASE() AND UPPER(TABLE_NAME) = UPPER(:TableName)"));
    TParam &name = query.params().byName(QStringLiteral("TableName"));
    name.type = ftString;
    name.value = table;
    query.open();
    QStringList matches;
    while (!query.eof()) {
        const QString candidate = query.value(0).toString();
        if (candidate.compare(table, Qt::CaseInsensitive) == 0)
            matches.append(candidate);
        query.next();
    }
    query.close();
    return matches;
}

} // namespace

bool IsMySqlConnection(const SqlConnection &connection)
{
    return connection.settings().libraryName.compare(BackendNames::MariaDbLibrary, Qt::CaseInsensitive) == 0;
}

QString ResolveTableName(SqlConnection &connection, const QString &table)
{
    if (table.isEmpty() || !IsMySqlConnection(connection))
        return table;
    const QStringList matches = caseInsensitiveMatches(connection, table);
    if (matches.contains(table))
        return table;
    if (matches.size() == 1)
        return matches.front();
    return table;
}
