#pragma once

#include "console/ScriptReader.h"

#include <QString>
#include <QStringView>

class SqlConnection;

// The script rules of the connection's kind: MariaDB/MySQL, Oracle, SQL
// Server, else Firebird.
ScriptDialect ScriptDialectFor(const SqlConnection &connection);

// A command of the servers' own command-line clients that a script may hold
// (isql's SET SQL DIALECT, SET NAMES, CONNECT, CREATE DATABASE, SET AUTODDL
// and display settings; MySQL's USE and SET NAMES; COMMIT and ROLLBACK of
// every kind). Anything else is SQL for the server.
struct ClientCommand {
    enum class Type {
        None,        // SQL for the server
        Skip,        // the open connection already satisfies it, or it only changes the client's display
        SqlDialect,  // SET SQL DIALECT n
        UseDatabase, // USE name
        Commit,
        Rollback,
        Refused,     // cannot be run on the open connection
    };
    Type type = Type::None;
    QString name;     // as the note names it: "SET NAMES"
    QString argument; // the dialect, the database, or why it is skipped or refused
};

// The client command a statement's code (without its leading comments) is.
ClientCommand RecogniseClientCommand(QStringView code, ScriptDialect dialect);

// A definition by its first words (CREATE, ALTER, RECREATE, DROP, EXECUTE
// BLOCK): the server compiles it, and ":name" in it is the body's own
// variable, no parameter the console could give.
bool IsCompiledBody(QStringView code);

// Carries out the client commands of one script run on the connection.
class ClientCommandRunner
{
public:
    enum class Outcome { Done, Skipped, Failed };

    explicit ClientCommandRunner(SqlConnection &connection);

    // Runs the command; message() then says what happened (a note when it
    // was skipped, the German error when it failed). Throws nothing.
    Outcome run(const ClientCommand &command);
    const QString &message() const { return m_message; }

private:
    Outcome sqlDialect(const ClientCommand &command);
    Outcome useDatabase(const ClientCommand &command);
    Outcome endTransaction(const ClientCommand &command, bool commit);
    Outcome skipped(const QString &name, const QString &why);

    SqlConnection &m_connection;
    QString m_message;
};
