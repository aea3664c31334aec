#pragma once

#include <QStringList>

class SqlConnection;

// Appends the table names of the open connection to `list`: the tables, then
// the system tables when `systemTables` is set, on Oracle the user's synonyms,
// and on SQL Server without system tables minus the server's own objects.
// Does nothing without a connection. Errors of the driver reach the caller;
// names appended before the error stay in the list.
void ListTableNames(SqlConnection *connection, QStringList &list, bool systemTables);
