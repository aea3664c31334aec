#pragma once

#include <QString>

class SqlConnection;

// The name under which the open connection's catalogue knows a table: the
// exact name when a table of that name exists; otherwise the single table
// whose name matches without regard to letter case; the name unchanged when
// none or several match. The program passes table names upper-cased, while a
// MySQL server on a case-sensitive file system keeps "artikel" and "ARTIKEL"
// apart, so only MySQL connections are looked up; every other kind folds or
// ignores the case of unquoted names itself and gets the name back as it is.
// Errors of the catalogue query reach the caller.
QString ResolveTableName(SqlConnection &connection, const QString &table);

// Whether the connection is set up for the MySQL kind (its driver library).
bool IsMySqlConnection(const SqlConnection &connection);
