#pragma once

#include "console/ScriptReader.h"
#include "db/DatabaseKind.h"

#include <QLocale>
#include <QString>

class SqlConnection;

// What running one statement of the console means, shared by the console
// session and quendra-batch so that both report alike.
namespace StatementExecution {

// "Das SQL konnte nicht ausgeführt werden:", the start of every failure message.
QString failurePrefix();

// The elapsed time as the console reports it: "350 Ticks" under a second,
// "12 Sekunden" under a minute, "2 Minunten und 5 Sekunden" beyond.
QString formatElapsed(quint32 elapsedMilliseconds);

// "SQL erfolgreich: 1.234 Records in 350 Ticks" (row count with thousands
// separators of `locale`, no decimals).
QString commandMessage(qint64 rows, quint32 elapsedMilliseconds, const QLocale &locale);
// "DDL-SQL erfolgreich".
QString definitionMessage();

// The console cannot give parameter values: a statement holding ":name"
// outside quotes and comments would run with NULL in their place. Throws
// QuendraError ("Für den Parameter „name“ wurde kein Wert angegeben.") for
// the first marker; does nothing for a statement without one.
void requireNoParameterMarkers(const QString &statement);

// Executes a statement that is not a query: through the dialect rewrite for
// the connection's kind; a definition statement and a body the server
// compiles (IsCompiledBody) reach the server with their colons untouched,
// any other must hold no parameter marker. Returns the
// affected rows; throws QuendraError (DbError from the server).
qint64 executeCommand(SqlConnection &connection, const QString &statement, bool definition);
// The same for a caller that knows the connection's kind and script
// dialect already (a script runs many statements on one connection).
qint64 executeCommand(SqlConnection &connection, const QString &statement, bool definition, DatabaseKind kind,
                      ScriptDialect dialect);

} // namespace StatementExecution
