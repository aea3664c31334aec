#pragma once

#include <QString>

// The one table a query reads from, as the query names it ("KUNDEN",
// "\"Kunden\"", "`db`.`t`", "lager.artikel"), for the statements that write
// its rows back. Empty when the rows do not come from exactly one table: no
// FROM, a join (JOIN or a comma), a derived table or procedure in FROM, a
// subquery anywhere, a UNION/INTERSECT/EXCEPT, a WITH query, or anything
// after the table and its alias other than the usual clauses (WHERE, GROUP
// BY, HAVING, ORDER BY, PLAN, ROWS, LIMIT, FOR UPDATE, ...).
QString QueryTableName(const QString &statement);
