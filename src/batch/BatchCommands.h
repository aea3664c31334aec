#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>

// Exit codes of quendra-batch.
enum BatchExit { beOk = 0, beFailed = 1, beUsage = 2 };

// The streams a command talks through (UTF-8), so tests can run commands in-process too.
class BatchInterrupt;

// What a command did on one database, for the summary of a run over many:
// how many of its items (statements, tables) succeeded, and its first
// failure as the summary shows it ("Fehler in Sql Nr. 4 (Zeile 31): ...").
struct BatchOutcome {
    int done = 0;
    QString failure;
};

struct BatchIo {
    QTextStream &out;
    QTextStream &err;
    QTextStream &in;
    // Set while a data command runs: whether Ctrl+C or SIGTERM came.
    const BatchInterrupt *interrupt = nullptr;
    // Set when the command runs on one database of many (--all).
    BatchOutcome *outcome = nullptr;
};

// Prints the German usage text of a command to standard error; returns beUsage.
int UsageError(BatchIo &io, const QString &problem, const QString &usage);

// Each command gets the arguments after its name.
int RunSplitCommand(const QStringList &args, BatchIo &io);
int RunTransformCommand(const QStringList &args, BatchIo &io);
int RunFirmaCommand(const QStringList &args, BatchIo &io);
int RunCleanCommand(const QStringList &args, BatchIo &io);
// Creates the demo database and its profile file in a folder.
int RunDemoCommand(const QStringList &args, BatchIo &io);

// The data commands; each takes a connection (see BatchConnection.h).
int RunTablesCommand(const QStringList &args, BatchIo &io);
int RunCountCommand(const QStringList &args, BatchIo &io);
int RunEmptyCommand(const QStringList &args, BatchIo &io);
int RunExportCommand(const QStringList &args, BatchIo &io);
int RunImportCommand(const QStringList &args, BatchIo &io);
int RunQueryCommand(const QStringList &args, BatchIo &io);
int RunRunCommand(const QStringList &args, BatchIo &io);
int RunGeneratorsCommand(const QStringList &args, BatchIo &io);
int RunStructureCommand(const QStringList &args, BatchIo &io);
int RunStatisticsCommand(const QStringList &args, BatchIo &io);
