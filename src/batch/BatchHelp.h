#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The help of quendra-batch in one place: `--help`, `BEFEHL --help` and the
// man page quendra-batch(1) (`--man`, written at build time) are all made
// from the tables below, so they cannot tell different stories. A new
// command adds its row to BatchCommandHelps() (BatchHelp.cpp).

// One option with its value placeholder ("--dir VERZEICHNIS") and its text.
struct BatchOptionHelp {
    QString option;
    QString text;
};

struct BatchCommandHelp {
    QString name;                    // "export"
    QString synopsis;                // the arguments after the name
    QString summary;                 // one line for the command list
    QString description;             // what the command does
    QList<BatchOptionHelp> options;
    bool usesConnection = false;     // takes VERBINDUNG (see BatchConnectionHelp)
};

// A call on the demo database, run in a folder of one's choice.
struct BatchExampleHelp {
    QStringList arguments;           // after "quendra-batch"
    QString text;
};

// The commands in the order the help lists them.
const QList<BatchCommandHelp> &BatchCommandHelps();
// The command of that name, or nullptr.
const BatchCommandHelp *FindBatchCommandHelp(const QString &name);

// The two forms of VERBINDUNG the data commands take.
const QList<BatchOptionHelp> &BatchConnectionHelp();
// The exit statuses: "0" and its meaning, ...
const QList<BatchOptionHelp> &BatchExitStatusHelp();
// The examples on the demo database, in the order they are run.
const QList<BatchExampleHelp> &BatchExamples();

// One call as a shell takes it: arguments with blanks or quotes are quoted.
QString ShellCommandLine(const QStringList &arguments);

// `quendra-batch --help`: every command with its options, the connection,
// the exit statuses and the examples.
QString BatchOverviewText();
// `quendra-batch BEFEHL --help`.
QString BatchCommandHelpText(const BatchCommandHelp &command);
// `quendra-batch --version`.
QString BatchVersionText();
// The man page quendra-batch(1) in roff (man macros), UTF-8.
QString BatchManPage();
