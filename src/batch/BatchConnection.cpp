#include "batch/BatchConnection.h"

#include "batch/BatchProfile.h"
#include "common/IniFile.h"
#include "common/ProgramIni.h"
#include "db/ConnectTimeout.h"
#include "db/ConnectionSetup.h"
#include "db/SqlConnection.h"
#include "profiles/ConnectionProfile.h"

#include <QCoreApplication>
#include <QDir>
#include <exception>

namespace {

const QString KindOption = QStringLiteral("--kind");
const QString ConnectOption = QStringLiteral("--connect");
const QString ProfileOption = QStringLiteral("--profile");
const QString NameOption = QStringLiteral("--name");
const QString TimeoutOption = QStringLiteral("--connect-timeout");

// The connect timeout of the program ini of a quendra installed beside this tool.
int programIniTimeout()
{
    const QString program = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("quendra"));
    IniFile ini(ProgramIniPath(program));
    if (!ini.load())
        return ConnectTimeout::DefaultSeconds;
    return ConnectTimeout::Read(ini);
}

// The kinds as the per-kind open dialogs name them by their suffix.
QString suffixOfKind(const QString &kind)
{
    for (const char *known : {"ib", "ora", "ms", "my"}) {
        if (kind.compare(QLatin1String(known), Qt::CaseInsensitive) == 0)
            return QLatin1Char('.') + QLatin1String(known);
    }
    return QString();
}

} // namespace

void PrintError(BatchIo &io, const QString &message)
{
    io.err << message << '\n';
    io.err.flush();
}

QStringList ConnectionOptionNames()
{
    return {KindOption, ConnectOption, ProfileOption, NameOption, TimeoutOption};
}

QString ConnectionUsageText()
{
    return QStringLiteral(
        "Verbindung (eine der beiden Formen):\n"
        "  --kind ib|ora|ms|my --connect TEXT\n"
        "        Datenbankart und Verbindungstext wie im Öffnen-Dialog der Art, Felder durch \";\" getrennt:\n"
        "        ib, ora: Datenbank;Benutzer;Passwort   ms, my: Server;Datenbank;Benutzer;Passwort\n"
        "  --profile INIDATEI [--name NAME]\n"
        "        ein Profil aus dem Abschnitt [Datenbanken] der Datei; ohne --name das einzige\n"
        "  --connect-timeout SEKUNDEN\n"
        "        so lange höchstens auf den Datenbankserver warten (sonst die Einstellung\n"
        "        [Verbindung] ConnectTimeout der Programm-Inidatei, vorgegeben 15)\n");
}

QString ConnectionOptionsFrom(const BatchArguments &arguments, BatchConnectionOptions &options)
{
    if (arguments.hasValue(TimeoutOption)) {
        options.connectTimeoutSeconds = ConnectTimeout::Parse(arguments.value(TimeoutOption));
        if (options.connectTimeoutSeconds < 1)
            return QStringLiteral("Ungültige Wartezeit für --connect-timeout: %1 (ganze Sekunden, mindestens 1)")
                .arg(arguments.value(TimeoutOption));
    }
    const bool direct = arguments.hasValue(KindOption) || arguments.hasValue(ConnectOption);
    const bool profile = arguments.hasValue(ProfileOption) || arguments.hasValue(NameOption);
    if (direct && profile)
        return QStringLiteral("--kind/--connect und --profile/--name schließen sich aus.");
    if (!direct && !profile)
        return QStringLiteral("Keine Verbindung angegeben: --kind und --connect oder --profile.");
    if (direct) {
        if (!arguments.hasValue(KindOption))
            return QStringLiteral("Zu --connect fehlt --kind.");
        if (!arguments.hasValue(ConnectOption))
            return QStringLiteral("Zu --kind fehlt --connect.");
        options.suffix = suffixOfKind(arguments.value(KindOption));
        if (options.suffix.isEmpty())
            return QStringLiteral("Unbekannte Datenbankart: %1 (erlaubt: ib, ora, ms, my)").arg(arguments.value(KindOption));
        options.connectText = arguments.value(ConnectOption);
        if (options.connectText.isEmpty())
            return QStringLiteral("Der Verbindungstext ist leer.");
        return QString();
    }
    if (!arguments.hasValue(ProfileOption))
        return QStringLiteral("Zu --name fehlt --profile.");
    options.profileFile = arguments.value(ProfileOption);
    if (options.profileFile.isEmpty())
        return QStringLiteral("Der Name der Profildatei ist leer.");
    options.profileName = arguments.value(NameOption);
    if (arguments.hasValue(NameOption) && options.profileName.isEmpty())
        return QStringLiteral("Der Profilname ist leer.");
    return QString();
}

void OpenBatchConnection(SqlConnection &connection, const BatchConnectionOptions &options)
{
    QString suffix = options.suffix;
    QString text = options.connectText;
    if (!options.profileFile.isEmpty()) {
        const BatchProfile profile = ChooseBatchProfile(options.profileFile, options.profileName);
        suffix = profile.suffix;
        text = profile.connectionText;
    }
    if (!PrepareConnection(connection, suffix, text))
        throw QuendraError(QStringLiteral("Der Verbindungstext ist leer."));
    connection.settings().connectTimeoutSeconds =
        options.connectTimeoutSeconds > 0 ? options.connectTimeoutSeconds : programIniTimeout();
    try {
        connection.open();
    } catch (const QuendraError &error) {
        throw QuendraError(QStringLiteral("Die Datenbank konnte nicht geöffnet werden: %1").arg(error.message()));
    }
    SetupSession(connection);
}

int RunOnConnection(const QStringList &args, BatchIo &io, const QString &usage, const QStringList &flagNames,
                    const QStringList &valueOptionNames,
                    const std::function<QString(const BatchArguments &)> &checkArguments,
                    const std::function<int(SqlConnection &, const BatchArguments &)> &body)
{
    const QString fullUsage = usage + ConnectionUsageText();
    BatchArguments arguments;
    QString problem = ParseBatchArguments(args, flagNames, valueOptionNames + ConnectionOptionNames(), arguments);
    BatchConnectionOptions connectionOptions;
    if (problem.isEmpty())
        problem = ConnectionOptionsFrom(arguments, connectionOptions);
    if (problem.isEmpty() && checkArguments)
        problem = checkArguments(arguments);
    if (!problem.isEmpty())
        return UsageError(io, problem, fullUsage);

    int rc = beFailed;
    try {
        SqlConnection connection;
        OpenBatchConnection(connection, connectionOptions);
        rc = body(connection, arguments);
        connection.close();
    } catch (const BatchUsageError &error) {
        return UsageError(io, error.message(), fullUsage);
    } catch (const QuendraError &error) {
        io.out.flush();
        PrintError(io, error.message());
        return beFailed;
    } catch (const std::exception &error) {
        io.out.flush();
        PrintError(io, QString::fromLocal8Bit(error.what()));
        return beFailed;
    }
    io.out.flush();
    if (io.out.status() != QTextStream::Ok) {
        PrintError(io, QStringLiteral("Die Ausgabe konnte nicht geschrieben werden."));
        return beFailed;
    }
    return rc;
}
