#pragma once

#include "console/ScriptReader.h"
#include "db/DatabaseKind.h"

#include <QLocale>
#include <QString>
#include <QTextStream>

class SqlConnection;

// Runs one statement of a script as the console does and builds its message:
// a query is opened as typed and its rows are written to `rows` as ";"
// separated CSV lines (empty message); any other statement goes through the
// dialect rewrite and is executed, giving "DDL-SQL erfolgreich" or
// "SQL erfolgreich: 1.234 Records in 350 Ticks". A failure gives
// "Das SQL konnte nicht ausgeführt werden:" and the error text; a statement
// holding a parameter marker fails before it reaches the server, since
// nothing can give it a value.
class StatementRunner
{
public:
    StatementRunner(SqlConnection &connection, QTextStream &rows);

    // True on success; message() then holds the statement's message, else the error.
    bool execute(const QString &statement);
    const QString &message() const { return m_message; }

    // The elapsed time as the console reports it: "350 Ticks" under a second,
    // "12 Sekunden" under a minute, "2 Minunten und 5 Sekunden" beyond.
    static QString formatElapsed(quint32 elapsedMilliseconds);

private:
    void runQuery(const QString &statement);

    SqlConnection &m_connection;
    QTextStream &m_rows;
    QString m_message;
    // What depends on the connection only, found once and not per statement.
    DatabaseKind m_kind;
    ScriptDialect m_dialect;
    // The tool's output is the same under every locale: German numbers.
    QLocale m_numberLocale{QLocale::German, QLocale::Germany};
};
