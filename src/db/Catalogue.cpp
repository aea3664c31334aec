/*
 * Fills a list of table names for a connection. It appends the driver's ordinary tables, then
 * optionally its system tables without repeats, then the user's synonyms for Oracle. For SQL
 * Server without system tables, it removes the server's own objects. Entries already in the list
 * are kept, and the removal applies to them as well.
 */
#include "db/Catalogue.h"

#include "db/ConnectionSetup.h"
#include "db/DbValue.h"
#include "db/SqlConnection.h"
#include "db/SqlQuery.h"

#include <QLocale>
#include <QSet>

namespace {

void appendSynonyms(SqlConnection &connection, QStringList &list)
{
    SqlQuery query(connection);
    query.setSql(QStringLiteral("select synonym_name from all_synonyms where owner = :Owner"));
    TParam &owner = query.params().byName(QStringLiteral("Owner"));
    owner.type = ftString;
    // The owner is the login's user name, upper-cased by the system locale.
    owner.value = QLocale::system().toUpper(connection.settings().params.value(QStringLiteral("User_Name")));
    query.open();
    while (!query.eof()) {
        // Each value is converted to text according to the first field's type.
        list.append(DbValue::toText(query.value(0), query.fields().front().type));
        query.next();
    }
    query.close();
}

// SQL Server lists objects of its own among the user's tables.
void removeSqlServerObjects(QStringList &list)
{
    static const QStringList firstOnly = {QStringLiteral("Dtproperties"), QStringLiteral("Sysconstraints"),
                                          QStringLiteral("Syssegments"), QStringLiteral("Msrepl_identity_range")};
    static const QStringList prefixes = {QStringLiteral("conflict_"), QStringLiteral("ctsv_"),       QStringLiteral("tsvw_"),
                                         QStringLiteral("Cont_"),     QStringLiteral("Dyn_view_"),   QStringLiteral("Msdynamicsnapshot"),
                                         QStringLiteral("Msmerge_"),  QStringLiteral("Sysmerge")};
    // Only the first case-insensitive match of each of these names is removed, whereas a prefix
    // removes every entry it starts.
    for (const QString &name : firstOnly) {
        for (qsizetype i = 0; i < list.size(); ++i) {
            if (list.at(i).compare(name, Qt::CaseInsensitive) == 0) {
                list.removeAt(i);
                break;
            }
        }
    }
    list.removeIf([](const QString &entry) {
        for (const QString &prefix : prefixes) {
            if (entry.startsWith(prefix, Qt::CaseInsensitive))
                return true;
        }
        return false;
    });
}

} // namespace

void ListTableNames(SqlConnection *connection, QStringList &list, bool systemTables)
{
    if (!connection)
        return;
    const QStringList tables = connection->tableNames(false);
    list.append(tables);
    if (systemTables) {
        // Whether a driver's list with system tables repeats the ordinary
        // ones differs between drivers; each name is listed once.
        const QSet<QString> known(tables.begin(), tables.end());
        // With ordinary tables {A, B} and a system list {A, B, SYS1}, only SYS1 is appended.
        for (const QString &name : connection->tableNames(true)) {
            if (!known.contains(name))
                list.append(name);
        }
    }
    const DatabaseKind kind = DetectDatabaseKind(*connection);
    if (kind == dkOracle)
        appendSynonyms(*connection, list);
    if (kind == dkMSSQL && !systemTables)
        removeSqlServerObjects(list);
}
