/*
 * Reads the table names of one connection once, system tables included, and maps command arguments
 * to ListedTable entries. resolve prefers the exact spelling and otherwise accepts a single match
 * that ignores letter case. resolveAll reports the first argument that fails and returns no tables
 * with that problem.
 */
#include "batch/BatchTables.h"

#include "common/TextUtils.h"
#include "db/Catalogue.h"

#include <QCoreApplication>

BatchTables::BatchTables(SqlConnection &connection)
{
    // System tables too: counting or exporting one is a fair request.
    ListTableNames(&connection, m_names, true);
}

bool BatchTables::contains(const QString &table) const
{
    return m_names.contains(table, Qt::CaseInsensitive);
}

std::optional<ListedTable> BatchTables::resolve(const QString &table) const
{
    // An exact spelling wins even when other spellings exist, so "Artikel" resolves although
    // "ARTIKEL" is listed too.
    if (m_names.contains(table))
        return ListedTable{CapitalizeName(table), table};
    std::optional<ListedTable> found;
    // This is only reached when no exact match exists; a second match here makes the name
    // ambiguous.
    for (const QString &name : m_names) {
        if (name.compare(table, Qt::CaseInsensitive) != 0)
            continue;
        if (found)
            return std::nullopt;   // "artikel" and "ARTIKEL": the argument must say which
        found = ListedTable{CapitalizeName(name), name};
    }
    return found;
}

QString BatchTables::unknownTableText(const QString &table)
{
    return QStringLiteral("Die Tabelle %1 gibt es nicht.").arg(table);
}

QString BatchTables::ambiguousTableText(const QString &table)
{
    return QStringLiteral("Den Tabellennamen %1 gibt es in mehreren Schreibweisen; bitte genau so schreiben, wie die "
                          "Datenbank ihn führt.")
        .arg(table);
}

BatchTables::Resolved BatchTables::resolveAll(const QStringList &arguments) const
{
    Resolved resolved;
    for (const QString &argument : arguments) {
        const std::optional<ListedTable> table = resolve(argument);
        if (!table) {
            // contains ignores letter case, so true here means several spellings matched, and
            // false means none did.
            resolved.problem = contains(argument) ? ambiguousTableText(argument) : unknownTableText(argument);
            // Clearing the list means the caller never receives part of the tables together with a
            // problem.
            resolved.tables.clear();
            return resolved;
        }
        resolved.tables.append(*table);
    }
    return resolved;
}

QString BatchTables::missingTableProblem(const QStringList &arguments)
{
    // An empty result means the arguments are usable; a name made only of blanks counts as empty.
    if (arguments.isEmpty())
        return QCoreApplication::translate("BatchTables", "Es ist keine Tabelle angegeben.");
    for (const QString &table : arguments) {
        if (table.trimmed().isEmpty())
            return QCoreApplication::translate("BatchTables", "Der Tabellenname ist leer.");
    }
    return QString();
}
