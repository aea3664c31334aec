#include "batch/BatchTables.h"

#include "db/Catalogue.h"

BatchTables::BatchTables(SqlConnection &connection)
{
    // System tables too: counting or exporting one is a fair request.
    ListTableNames(&connection, m_names, true);
}

bool BatchTables::contains(const QString &table) const
{
    return m_names.contains(table, Qt::CaseInsensitive);
}

QString BatchTables::unknownTableText(const QString &table)
{
    return QStringLiteral("Die Tabelle %1 gibt es nicht.").arg(table);
}
