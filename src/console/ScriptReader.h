#pragma once

#include <QList>
#include <QString>
#include <QStringView>

// The rules of the servers' own command-line clients that a script may rely
// on beyond the console's plain ones. Any knows every kind's directives and
// the comments all kinds share; it reads a script whose kind is not known.
enum class ScriptDialect { Any, Firebird, Oracle, SqlServer, MySql };

// One statement of a script as the reader gives it.
struct ScriptStatement {
    QString text;            // as it goes to the server; comments in front of it included
    qsizetype codeStart = 0; // where its SQL starts in `text`, after those comments
    qsizetype start = 0;     // its first character's position in the script
    qsizetype length = 0;    // how many characters of the script it spans
    int line = 1;            // the script's line (from 1) that `start` is on

    // The statement without the comments and blanks in front of it.
    QStringView code() const { return QStringView(text).sliced(codeStart); }
};

// Reads a script into its statements, in order. Without comments and
// directives the console's rules hold exactly: statements end at ";" outside
// single and double quotes (a quote left open ends its statement at the
// first ";" after it), "/begin/ ... /end/" blocks are taken verbatim, empty
// statements are dropped. Beyond them:
// - "--" to the end of the line and "/* ... */" are comments; quotes and ";"
//   inside them count for nothing, and they stay with the statement they
//   precede. A statement of nothing but comments is dropped. MySql: "--" needs
//   a blank after it, "#" starts a comment too, "/*! ... */" is code; a
//   backslash escapes the next character inside quotes, "`" quotes names.
// - Firebird, Any: "SET TERM x" ends with the current terminator and makes x
//   the terminator until the next such statement; it is not given out.
// - MySql, Any: a line "DELIMITER x" does the same; MySql: "USE name" ends at
//   the end of its line.
// - SqlServer, Any: a line holding only GO ends a statement; once a script
//   has such a line, ";" ends none (the server takes the whole batch).
// - Oracle, Any: a line holding only "/" ends a statement; once a script has
//   such a line, a PL/SQL block (CREATE PROCEDURE, FUNCTION, PACKAGE,
//   TRIGGER, TYPE; DECLARE; BEGIN) ends only there, its ";" inside it.
// Linear in the script's size, also for quotes left open.
QList<ScriptStatement> ReadScript(const QString &script, ScriptDialect dialect);

// The statement without leading blanks, control characters and comments.
QStringView SkipLeadingComments(QStringView statement, ScriptDialect dialect);

// How scripts are read, for the user: the console editor's help and the
// help of quendra-batch run and split tell it in these words (German).
QString ScriptReadingRules();
