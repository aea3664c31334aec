/*
 * Turns the connection options of the data commands into an open database session and runs a
 * command body on it. RunOnConnection parses the command's own options together with the
 * connection options and validates them through ConnectionOptionsFrom and the command's own check.
 * It then fills in a password with SupplyPassword and opens either a direct text or a profile
 * entry through OpenBatchConnection. The body runs under an interrupt watcher and a connection
 * watchdog. Usage problems end through UsageError, other errors end with beFailed, and an
 * interrupt ends with the status BatchInterrupt gives; io.interrupt is cleared again before each
 * return once it has been set.
 */
#include "batch/BatchConnection.h"

#include "batch/BatchInterrupt.h"
#include "batch/BatchProfile.h"
#include "console/ExecutionCancelled.h"
#include "common/ConnectionTextFields.h"
#include "common/IniFile.h"
#include "common/ProgramIni.h"
#include "db/ConnectTimeout.h"
#include "db/ConnectionWatchdog.h"
#include "db/ConnectionSetup.h"
#include "db/KindSuffix.h"
#include "db/SqlConnection.h"
#include "profiles/DatabaseOpener.h"

#include <QCoreApplication>
#include <QDir>
#include <exception>

namespace {

const QString KindOption = QStringLiteral("--kind");
const QString ConnectOption = QStringLiteral("--connect");
const QString ProfileOption = QStringLiteral("--profile");
const QString NameOption = QStringLiteral("--name");
const QString TimeoutOption = QStringLiteral("--connect-timeout");
const QString PasswordStdinFlag = QStringLiteral("--password-stdin");

// The connect timeout of the program ini of a quendra installed beside this tool.
int programIniTimeout()
{
    // The path of a program named "quendra" in this tool's own folder; ProgramIniPath derives the
    // ini from it.
    const QString program = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("quendra"));
    IniFile ini(ProgramIniPath(program));
    // A missing or unreadable ini falls back to the default timeout instead of failing the
    // command.
    if (!ini.load())
        return ConnectTimeout::DefaultSeconds;
    return ConnectTimeout::Read(ini);
}

// The kinds as the per-kind open dialogs name them by their suffix.
QString suffixOfKind(const QString &kind)
{
    const std::optional<KindSuffix> known = KindSuffix::fromShortName(kind);
    // An unknown short name gives an empty suffix, which ConnectionOptionsFrom reports as an
    // unknown kind.
    return known ? known->suffix() : QString();
}

// Prepares and opens as the main window does, with its error texts.
void openDirect(DatabaseOpener &opener, const BatchConnectionOptions &options)
{
    std::optional<OpenedDatabase> opened;
    try {
        opened = opener.openEntry(options.suffix, options.connectText);
    } catch (const QuendraError &error) {
        // The opener's message is wrapped by OpenErrorText, so the batch tool shows the same text
        // as the window.
        throw QuendraError(DatabaseOpener::OpenErrorText(error.message()));
    }
    // An empty result means there was nothing to open, reported as an empty connection text.
    if (!opened)
        throw QuendraError(QCoreApplication::translate("BatchConnection", "Der Verbindungstext ist leer."));
}

void openProfile(DatabaseOpener &opener, const BatchConnectionOptions &options,
                 const std::function<bool()> &stopRequested)
{
    const BatchProfile chosen = ChooseBatchProfile(options.profileFile, options.profileName, stopRequested);
    const std::optional<PreparedConnection> prepared = opener.prepareProfile(chosen.profiles, chosen.row);
    // No prepared connection means the chosen row has no connection text; the message names the
    // row by its key.
    if (!prepared) {
        throw QuendraError(QCoreApplication::translate("BatchConnection", "Das Profil %1 hat keinen Verbindungstext.")
                               .arg(ProfileChoiceList::keyOf(chosen.row)));
    }
    try {
        opener.openProfile(*prepared);
    } catch (const QuendraError &error) {
        throw QuendraError(DatabaseOpener::OpenErrorText(error.message()));
    }
}

} // namespace

void PrintError(BatchIo &io, const QString &message)
{
    // The window's texts break lines with CR LF; a terminal wants LF.
    QString text = message;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    io.err << text << '\n';
    io.err.flush();
}

QStringList ConnectionOptionNames()
{
    // --password-stdin is a flag, not a value option, so RunOnConnection adds it to the flag names
    // separately.
    return {KindOption, ConnectOption, ProfileOption, NameOption, TimeoutOption};
}

QString ConnectionUsageText()
{
    return QCoreApplication::translate(
        "BatchConnection",
        "Verbindung (eine der beiden Formen):\n"
        "  --kind ib|ora|ms|my --connect TEXT\n"
        "        Datenbankart und Verbindungstext wie im Öffnen-Dialog der Art, Felder durch \";\" getrennt:\n"
        "        ib, ora: Datenbank;Benutzer;Passwort   ms, my: Server;Datenbank;Benutzer;Passwort\n"
        "  --profile INIDATEI [--name NAME]\n"
        "        ein Profil aus dem Abschnitt [Datenbanken] der Datei; ohne --name das einzige\n"
        "  --password-stdin\n"
        "        zu --connect mit leerem Passwortfeld: das Passwort ist die erste Zeile der Standardeingabe\n"
        "        (ohne die Option gilt die Umgebungsvariable QUENDRA_PASSWORD, wenn sie gesetzt ist)\n"
        "  --connect-timeout SEKUNDEN\n"
        "        so lange höchstens auf den Datenbankserver warten (sonst die Einstellung\n"
        "        [Verbindung] ConnectTimeout der Programm-Inidatei, vorgegeben 15)\n");
}

QString ConnectionOptionsFrom(const BatchArguments &arguments, BatchConnectionOptions &options)
{
    if (arguments.hasValue(TimeoutOption)) {
        options.connectTimeoutSeconds = ConnectTimeout::Parse(arguments.value(TimeoutOption));
        // Any value Parse turns into less than 1 is refused, so a 0 that reaches
        // OpenBatchConnection can only mean the option was absent.
        if (options.connectTimeoutSeconds < 1)
            return QStringLiteral("Ungültige Wartezeit für --connect-timeout: %1 (ganze Sekunden, mindestens 1)")
                .arg(arguments.value(TimeoutOption));
    }
    // Either option of a form selects that form, so "--name X" alone counts as a profile call and
    // gets "Zu --name fehlt --profile" below rather than "no connection".
    const bool direct = arguments.hasValue(KindOption) || arguments.hasValue(ConnectOption);
    const bool profile = arguments.hasValue(ProfileOption) || arguments.hasValue(NameOption);
    options.passwordFromStdin = arguments.has(PasswordStdinFlag);
    // Checked before the form conflicts, so --password-stdin with --profile reports this problem
    // first.
    if (options.passwordFromStdin && !direct)
        return QCoreApplication::translate("BatchConnection", "--password-stdin gilt nur mit --connect.");
    if (direct && profile)
        return QCoreApplication::translate("BatchConnection",
                                           "--kind/--connect und --profile/--name schließen sich aus.");
    if (!direct && !profile)
        return QCoreApplication::translate("BatchConnection",
                                           "Keine Verbindung angegeben: --kind und --connect oder --profile.");
    if (direct) {
        if (!arguments.hasValue(KindOption))
            return QCoreApplication::translate("BatchConnection", "Zu --connect fehlt --kind.");
        if (!arguments.hasValue(ConnectOption))
            return QCoreApplication::translate("BatchConnection", "Zu --kind fehlt --connect.");
        // For example "--kind ora" gives the suffix ".ora", and an unknown kind gives an empty
        // suffix.
        options.suffix = suffixOfKind(arguments.value(KindOption));
        if (options.suffix.isEmpty())
            return QStringLiteral("Unbekannte Datenbankart: %1 (erlaubt: ib, ora, ms, my)").arg(arguments.value(KindOption));
        options.connectText = arguments.value(ConnectOption);
        if (options.connectText.isEmpty())
            return QCoreApplication::translate("BatchConnection", "Der Verbindungstext ist leer.");
        return QString();
    }
    if (!arguments.hasValue(ProfileOption))
        return QCoreApplication::translate("BatchConnection", "Zu --name fehlt --profile.");
    options.profileFile = arguments.value(ProfileOption);
    if (options.profileFile.isEmpty())
        return QCoreApplication::translate("BatchConnection", "Der Name der Profildatei ist leer.");
    options.profileName = arguments.value(NameOption);
    // Without --name, profileName stays empty and the profile file must hold a single profile. An
    // explicitly empty --name is refused.
    if (arguments.hasValue(NameOption) && options.profileName.isEmpty())
        return QCoreApplication::translate("BatchConnection", "Der Profilname ist leer.");
    return QString();
}

QString SupplyPassword(BatchConnectionOptions &options, QTextStream &input)
{
    // A quote left open is refused by the opener, without the text.
    if (options.connectText.isEmpty() || ConnectionTextFields::unclosedQuote(options.connectText) >= 0)
        return QString();
    const KindSuffix kind = KindSuffix::fromSuffixOrInterbase(options.suffix);
    // The kind decides how many fields the text is cut into and which one holds the password. For
    // example, "srv;db;user;" with --kind ms has four fields with an empty last one.
    QStringList values = ConnectionTextFields::cutValues(options.connectText, kind.fieldCount());
    // A filled password field stays as given; only the warning is returned.
    if (!values.at(kind.passwordField()).isEmpty()) {
        return QCoreApplication::translate("BatchConnection",
                                           "Warnung: Das Passwort steht in --connect; andere Benutzer dieses Rechners "
                                           "können es in der Prozessliste sehen. Besser das Passwortfeld leer lassen "
                                           "und %1 oder --password-stdin verwenden.")
            .arg(QLatin1String(PasswordVariable));
    }
    QString password;
    if (options.passwordFromStdin) {
        password = input.readLine();
        // readLine gives a null string only at the end of input. An empty first line is an empty,
        // non-null string and leaves the field empty through the check below.
        if (password.isNull())
            throw BatchUsageError(QCoreApplication::translate("BatchConnection",
                                                              "--password-stdin: Die Standardeingabe enthält keine "
                                                              "Zeile mit dem Passwort."));
    } else {
        password = qEnvironmentVariable(PasswordVariable);
    }
    // No password from either source leaves the connection text unchanged.
    if (password.isEmpty())
        return QString();
    values[kind.passwordField()] = password;
    QStringList fields;
    // Every field, not just the password, goes through quoteField before the fields are joined
    // again with ";".
    for (const QString &value : std::as_const(values))
        fields.append(ConnectionTextFields::quoteField(value));
    options.connectText = fields.join(u';');
    return QString();
}

void OpenBatchConnection(SqlConnection &connection, const BatchConnectionOptions &options,
                         const std::function<bool()> &stopRequested)
{
    // 0 means no --connect-timeout was given, because ConnectionOptionsFrom refuses values under
    // 1, so the program ini decides.
    connection.settings().connectTimeoutSeconds =
        options.connectTimeoutSeconds > 0 ? options.connectTimeoutSeconds : programIniTimeout();
    DatabaseOpener opener(connection);
    // Only the profile form sets profileFile, and ConnectionOptionsFrom refuses an empty one, so
    // an empty file name selects the direct form.
    if (options.profileFile.isEmpty())
        openDirect(opener, options);
    else
        openProfile(opener, options, stopRequested);
    // The session is set up only after either way of opening succeeded, because both helpers throw
    // on failure.
    SetupSession(connection);
}

int RunOnConnection(const QStringList &args, BatchIo &io, const QString &usage, const QStringList &flagNames,
                    const QStringList &valueOptionNames,
                    const std::function<QString(const BatchArguments &)> &checkArguments,
                    const std::function<int(SqlConnection &, const BatchArguments &)> &body)
{
    // Every usage problem, including one found later by BatchUsageError, prints the connection
    // lines too.
    const QString fullUsage = usage + ConnectionUsageText();
    BatchArguments arguments;
    // The checks run in order: parsing, then the connection options, then the command's own check.
    // The first problem found is the one reported.
    QString problem = ParseBatchArguments(args, flagNames + QStringList{PasswordStdinFlag},
                                          valueOptionNames + ConnectionOptionNames(), arguments);
    BatchConnectionOptions connectionOptions;
    if (problem.isEmpty())
        problem = ConnectionOptionsFrom(arguments, connectionOptions);
    // checkArguments may be an empty function, in which case only the shared checks apply.
    if (problem.isEmpty() && checkArguments)
        problem = checkArguments(arguments);
    if (!problem.isEmpty())
        return UsageError(io, problem, fullUsage);

    // Ctrl+C and SIGTERM stop the running statement on the server; the
    // command then ends like after a failure, with 130 or 143.
    BatchInterrupt interrupt;
    io.interrupt = &interrupt;
    const auto interrupted = [&io, &interrupt] {
        // The output is flushed first, so lines written before the interrupt appear ahead of the
        // cancellation message.
        io.out.flush();
        PrintError(io, ExecutionCancelled::messageText());
        io.interrupt = nullptr;
        return interrupt.exitStatus();
    };
    int rc = beFailed;
    try {
        // This call is inside the try, so a BatchUsageError from --password-stdin ends with the
        // usage text. A warning is printed, but the command goes on.
        if (const QString warning = SupplyPassword(connectionOptions, io.in); !warning.isEmpty())
            PrintError(io, warning);
        SqlConnection connection;
        // The watcher lets go of the connection before it is closed.
        struct WatchScope {
            BatchInterrupt &interrupt;
            ~WatchScope() { interrupt.watch(nullptr); }
        } watchScope{interrupt};
        // Ctrl+C while a large profile file is read stops the reading.
        OpenBatchConnection(connection, connectionOptions, [&interrupt] { return interrupt.interrupted(); });
        // The connection is handed to the watcher only once it is open. Until then, interrupts
        // reach the opening only through the stop callback.
        interrupt.watch(&connection);
        {
            // A server that dies or freezes under the command has its
            // connection cut within twice the connect timeout.
            const ConnectionWatchdog watchdog(connection, connection.settings().connectTimeoutSeconds);
            // rc stays beFailed unless the body returns normally.
            rc = body(connection, arguments);
        }
        interrupt.watch(nullptr);
        connection.close();
    } catch (const BatchUsageError &error) {
        io.interrupt = nullptr;
        return UsageError(io, error.message(), fullUsage);
    } catch (const QuendraError &error) {
        // A failure that comes while the interrupt flag is set is reported as the cancellation
        // instead of with its own message.
        if (interrupt.interrupted())
            return interrupted();
        io.out.flush();
        PrintError(io, error.message());
        io.interrupt = nullptr;
        return beFailed;
    } catch (const std::exception &error) {
        if (interrupt.interrupted())
            return interrupted();
        io.out.flush();
        // The text of what() is decoded with the local 8-bit encoding.
        PrintError(io, QString::fromLocal8Bit(error.what()));
        io.interrupt = nullptr;
        return beFailed;
    }
    // Even a body that returned normally ends with the interrupt status when a signal came during
    // the run.
    if (interrupt.interrupted())
        return interrupted();
    io.interrupt = nullptr;
    io.out.flush();
    // A write error on standard output turns even a successful rc into beFailed.
    if (io.out.status() != QTextStream::Ok) {
        PrintError(io, QCoreApplication::translate("BatchConnection", "Die Ausgabe konnte nicht geschrieben werden."));
        return beFailed;
    }
    return rc;
}
