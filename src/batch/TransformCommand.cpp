/*
 * Implements the transform command, which prints the statement of a file as it is rewritten for a
 * chosen database kind. parseOptions fills TransformOptions and reports the first usage error,
 * readFile loads the bytes, and statementFromFile decodes them. SetOracleServerVersion is called
 * before TransformSQL does the rewriting. Usage errors go through UsageError; read and rewrite
 * failures print a German message to standard error and return beFailed.
 */
#include "batch/BatchCommands.h"

#include "common/Windows1252.h"
#include "db/DatabaseKind.h"
#include "db/LobKind.h"
#include "db/SqlTransformer.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <optional>

namespace {

// Kept as UTF-8 bytes and turned into a QString by RunTransformCommand; unlike the other texts
// here it does not pass through translate.
const char *const kUsage =
    "Aufruf: quendra-batch transform --kind oracle|interbase|mssql|mysql --server-version V\n"
    "                                [--lob NAME=ORACLOB|ORABLOB]... DATEI\n"
    "  Gibt die Anweisung aus DATEI so aus, wie sie an die Datenbankart gesendet wird.\n"
    "  --server-version  Version des Oracle-Servers (Pflicht, darf leer sein)\n"
    "  --lob             Parameter ohne Doppelpunkt mit seinem LOB-Typ (mehrfach möglich)\n";

// The optional members stay empty until their option is seen, so parseOptions can tell a missing
// --kind or --server-version from one given with an empty value.
struct TransformOptions {
    std::optional<DatabaseKind> kind;
    std::optional<QString> serverVersion;
    QStringList lobParams;
    QString file;
};

std::optional<DatabaseKind> kindFromName(const QString &name)
{
    // Letter case is ignored: "Oracle" and "MYSQL" are both accepted.
    const QString lowered = name.toLower();
    if (lowered == QLatin1String("oracle"))
        return dkOracle;
    if (lowered == QLatin1String("interbase"))
        return dkInterbase;
    if (lowered == QLatin1String("mssql"))
        return dkMSSQL;
    if (lowered == QLatin1String("mysql"))
        return dkMySQL;
    return std::nullopt;
}

// A LOB entry names a parameter without its colon and one of the two types.
bool isValidLobEntry(const QString &entry)
{
    const qsizetype equals = entry.indexOf(u'=');
    // A missing "=" gives -1 and a leading "=" gives 0; both leave no name, so "=ORACLOB" is
    // refused.
    if (equals <= 0)
        return false;
    const QString name = entry.left(equals);
    for (QChar c : name) {
        if (c.isSpace() || c == u':' || c == u',' || c == u'(' || c == u')')
            return false;
    }
    return LobKindFromName(entry.mid(equals + 1)) != lkNone;
}

// Parses the arguments; returns the problem text of a usage error, or an
// empty text when the options are complete.
QString parseOptions(const QStringList &args, TransformOptions &options)
{
    bool fileSeen = false;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        // After "--" every argument counts as the file, even one starting with "--"; a second file
        // is an error.
        if (optionsEnded || !arg.startsWith(QLatin1String("--"))) {
            if (fileSeen)
                return QCoreApplication::translate("TransformCommand", "Es darf nur eine Datei angegeben werden.");
            options.file = arg;
            fileSeen = true;
            continue;
        }
        if (arg == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        // "--name value" and "--name=value" are both accepted.
        QString name = arg;
        std::optional<QString> value;
        const qsizetype equals = arg.indexOf(u'=');
        // For "--lob=A=ORACLOB" the first "=" splits, giving the name "--lob" and the value
        // "A=ORACLOB", which isValidLobEntry splits again.
        if (equals > 0) {
            name = arg.left(equals);
            value = arg.mid(equals + 1);
        }
        if (name != QLatin1String("--kind") && name != QLatin1String("--server-version")
            && name != QLatin1String("--lob"))
            return QCoreApplication::translate("TransformCommand", "Unbekannte Option: %1").arg(arg);
        if (!value) {
            // An option as the last argument has no value to take; otherwise the next argument is
            // consumed as the value, even if it starts with "--".
            if (i + 1 >= args.size())
                return QCoreApplication::translate("TransformCommand", "Zur Option %1 fehlt der Wert.").arg(name);
            value = args.at(++i);
        }
        // A repeated --kind or --server-version overwrites the earlier value, while each --lob
        // entry is appended.
        if (name == QLatin1String("--kind")) {
            options.kind = kindFromName(*value);
            if (!options.kind)
                return QStringLiteral("Unbekannte Datenbankart: %1").arg(*value);
        } else if (name == QLatin1String("--server-version")) {
            options.serverVersion = *value;
        } else {
            if (!isValidLobEntry(*value))
                return QCoreApplication::translate(
                           "TransformCommand", "Ungültiger LOB-Parameter: %1 (erwartet NAME=ORACLOB oder NAME=ORABLOB)")
                    .arg(*value);
            options.lobParams.append(*value);
        }
    }
    // Missing options are checked only after all arguments, in the order kind, version, file, so
    // only the first missing one is reported.
    if (!options.kind)
        return QCoreApplication::translate("TransformCommand", "Die Option --kind fehlt.");
    if (!options.serverVersion)
        return QCoreApplication::translate("TransformCommand", "Die Option --server-version fehlt.");
    // An empty argument counts as a file seen but is still reported as no file.
    if (!fileSeen || options.file.isEmpty())
        return QCoreApplication::translate("TransformCommand", "Keine Datei angegeben.");
    return {};
}

// The statement of the file: UTF-8, or Windows-1252 when the bytes are no
// valid UTF-8; one final line break (LF or CR LF) is not part of it.
QString statementFromFile(const QByteArray &bytes)
{
    QString statement = Windows1252::decodeUtf8OrWindows1252(bytes);
    // Only one line break is removed: a text ending in two line breaks keeps one of them.
    if (statement.endsWith(QLatin1String("\r\n")))
        statement.chop(2);
    else if (statement.endsWith(u'\n'))
        statement.chop(1);
    return statement;
}

// Reads the whole file; returns the German reason when that fails.
QString readFile(const QString &path, QByteArray &bytes)
{
    const QFileInfo info(path);
    if (!info.exists())
        return QCoreApplication::translate("TransformCommand", "Sie existiert nicht.");
    if (info.isDir())
        return QCoreApplication::translate("TransformCommand", "Es ist ein Ordner.");
    QFile file(path);
    // When open fails and QFileInfo reports the file unreadable, a fixed German text replaces Qt's
    // error string.
    if (!file.open(QIODevice::ReadOnly))
        return info.isReadable() ? file.errorString() : QStringLiteral("Keine Berechtigung zum Lesen.");
    bytes = file.readAll();
    // A read error after a successful open is caught here instead of passing on what readAll
    // returned.
    if (file.error() != QFileDevice::NoError)
        return file.errorString();
    return {};
}

} // namespace

int RunTransformCommand(const QStringList &args, BatchIo &io)
{
    const QString usage = QString::fromUtf8(kUsage);
    TransformOptions options;
    const QString problem = parseOptions(args, options);
    if (!problem.isEmpty())
        return UsageError(io, problem, usage);

    QByteArray bytes;
    const QString readProblem = readFile(options.file, bytes);
    if (!readProblem.isEmpty()) {
        io.err << QCoreApplication::translate("TransformCommand",
                                              "Die Datei \u201E%1\u201C konnte nicht gelesen werden: %2")
                      .arg(options.file, readProblem)
               << '\n';
        return beFailed;
    }

    // TransformSQL takes no version of its own, so the version is set first; an empty one is
    // passed on as given.
    SetOracleServerVersion(*options.serverVersion);
    try {
        io.out << TransformSQL(statementFromFile(bytes), *options.kind, options.lobParams);
    } catch (const SqlTransformError &error) {
        io.err << QCoreApplication::translate("TransformCommand", "Die Anweisung konnte nicht umgeschrieben werden:")
               << '\n'
               << error.message() << '\n';
        return beFailed;
    }
    io.out.flush();
    return beOk;
}
