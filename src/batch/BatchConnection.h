#pragma once

#include "batch/BatchArguments.h"
#include "batch/BatchCommands.h"
#include "common/Error.h"

#include <QString>
#include <QStringList>
#include <functional>

class SqlConnection;

// A wrong or incomplete call that shows only once the profile file is read
// (several profiles and no --name, an unknown name): exit status 2.
class BatchUsageError : public QuendraError
{
public:
    using QuendraError::QuendraError;
};

// How the data commands reach their database: "--kind ib|ora|ms|my --connect
// TEXT" as in the per-kind open dialogs, or "--profile INI [--name NAME]"
// for an entry of the section [Datenbanken] of a profile file.
struct BatchConnectionOptions {
    QString suffix;          // ".ib", ".ora", ".ms" or ".my" from --kind
    QString connectText;
    QString profileFile;
    QString profileName;
    // --connect-timeout SEKUNDEN, else the program ini's setting.
    int connectTimeoutSeconds = 0;
    // --password-stdin: the password of a --connect text whose password
    // field is empty is the first line of standard input.
    bool passwordFromStdin = false;
};

// The environment variable that gives the password of a --connect text
// whose password field is empty.
inline constexpr const char *PasswordVariable = "QUENDRA_PASSWORD";

// Puts the password into a --connect text whose password field is empty:
// the first line of `input` with --password-stdin, else the value of
// QUENDRA_PASSWORD when it is set. Returns the German warning to print when
// the text itself holds a password (others can read the process list), or
// an empty text. Throws BatchUsageError when --password-stdin finds no line.
QString SupplyPassword(BatchConnectionOptions &options, QTextStream &input);

// The value options that every data command accepts.
QStringList ConnectionOptionNames();

// The usage lines of the connection options.
QString ConnectionUsageText();

// Takes the connection options from parsed arguments; returns a German
// problem text for a wrong combination, or an empty text.
QString ConnectionOptionsFrom(const BatchArguments &arguments, BatchConnectionOptions &options);

// Prepares the connection from the options, opens it and prepares its
// session. A scrambled password field ("#" and digits) of a profile file is
// decoded first. Throws BatchUsageError or QuendraError, also when
// `stopRequested` said true while a profile file was read.
void OpenBatchConnection(SqlConnection &connection, const BatchConnectionOptions &options,
                         const std::function<bool()> &stopRequested = {});

// Parses the command's arguments (its own flags and value options plus the
// connection options), opens the connection and runs `body` on it. Prints
// usage problems with `usage` (exit 2) and errors on standard error (exit 1);
// otherwise returns what `body` returns.
int RunOnConnection(const QStringList &args, BatchIo &io, const QString &usage, const QStringList &flagNames,
                    const QStringList &valueOptionNames,
                    const std::function<QString(const BatchArguments &)> &checkArguments,
                    const std::function<int(SqlConnection &, const BatchArguments &)> &body);

// Prints a German message line to standard error.
void PrintError(BatchIo &io, const QString &message);
