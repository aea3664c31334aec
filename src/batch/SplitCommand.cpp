#include "batch/BatchCommands.h"

#include "batch/ScriptFile.h"
#include "common/Error.h"
#include "console/ScriptCommands.h"
#include "console/ScriptReader.h"
#include "console/ScriptSplitter.h"
#include "db/KindSuffix.h"

#include <QCoreApplication>

#include <optional>

// quendra-batch split [--json] [--kind ib|ora|ms|my] FILE
//
// Reads a script as the console and `run` do (ReadScript, by the rules of the
// kind, or of every kind without --kind) and prints its statements: plain,
// each followed by a line holding only ";", or as a JSON array of
// {"sql": ..., "line": N, "kind": "query" | "ddl" | "command" | "client"} in
// script order, N the statement's first line in the file.

namespace {

const char *const kSplitUsage =
    "Aufruf: quendra-batch split [--json] [--kind ib|ora|ms|my] DATEI\n"
    "  Zerlegt das Skript DATEI (UTF-8 oder Windows-1252) in seine Anweisungen.\n"
    "  --json   Ausgabe als JSON-Feld mit \"sql\", \"line\" und \"kind\" je Anweisung\n"
    "  --kind   nach den Regeln dieser Datenbankart lesen (ohne: die Regeln aller Arten)\n";

QString usageText()
{
    return QString::fromUtf8(kSplitUsage);
}

struct SplitOptions {
    bool json = false;
    ScriptDialect dialect = ScriptDialect::Any;
    QString fileName;
};

// The script rules of a --kind name, or nothing for an unknown name.
std::optional<ScriptDialect> dialectOf(const QString &name)
{
    const std::optional<KindSuffix> kind = KindSuffix::fromShortName(name);
    if (!kind)
        return std::nullopt;
    switch (kind->kind()) {
    case dkOracle:
        return ScriptDialect::Oracle;
    case dkMSSQL:
        return ScriptDialect::SqlServer;
    case dkMySQL:
        return ScriptDialect::MySql;
    default:
        return ScriptDialect::Firebird;
    }
}

// Parses the arguments; returns a German problem text, or an empty text when
// they are fine. "--" ends the options, so a file may start with "-".
QString parseArguments(const QStringList &args, SplitOptions &options)
{
    bool optionsEnded = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        if (!optionsEnded && arg == QLatin1String("--")) {
            optionsEnded = true;
        } else if (!optionsEnded && arg == QLatin1String("--json")) {
            options.json = true;
        } else if (!optionsEnded && arg == QLatin1String("--kind")) {
            const QString name = args.value(++i);
            const std::optional<ScriptDialect> dialect = dialectOf(name);
            if (!dialect)
                return QCoreApplication::translate("SplitCommand", "Unbekannte Datenbankart: „%1“ (erlaubt: ib, ora, ms, my).")
                    .arg(name);
            options.dialect = *dialect;
        } else if (!optionsEnded && arg.size() > 1 && arg.startsWith(QLatin1Char('-'))) {
            return QCoreApplication::translate("SplitCommand", "Unbekannte Option: %1").arg(arg);
        } else if (!options.fileName.isEmpty()) {
            return QCoreApplication::translate("SplitCommand", "Nur eine Datei angeben, nicht %1 und %2.")
                .arg(options.fileName, arg);
        } else if (arg.isEmpty()) {
            return QCoreApplication::translate("SplitCommand", "Der Dateiname ist leer.");
        } else {
            options.fileName = arg;
        }
    }
    if (options.fileName.isEmpty())
        return QCoreApplication::translate("SplitCommand", "Keine Datei angegeben.");
    return QString();
}

QString statementKind(const ScriptStatement &statement, ScriptDialect dialect)
{
    if (RecogniseClientCommand(statement.code(), dialect).type != ClientCommand::Type::None)
        return QStringLiteral("client");
    const QString code = statement.code().toString();
    if (IsSelectStatement(code))
        return QStringLiteral("query");
    if (IsDdlStatement(code))
        return QStringLiteral("ddl");
    return QStringLiteral("command");
}

// A JSON string literal: quotes, backslashes and control characters escaped,
// everything else written as it is (the stream writes UTF-8).
QString jsonString(const QString &text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += QLatin1Char('"');
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'"': out += QLatin1String("\\\""); break;
        case u'\\': out += QLatin1String("\\\\"); break;
        case u'\b': out += QLatin1String("\\b"); break;
        case u'\f': out += QLatin1String("\\f"); break;
        case u'\n': out += QLatin1String("\\n"); break;
        case u'\r': out += QLatin1String("\\r"); break;
        case u'\t': out += QLatin1String("\\t"); break;
        default:
            if (c.unicode() < 0x20)
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    out += QLatin1Char('"');
    return out;
}

void printJson(const QList<ScriptStatement> &statements, ScriptDialect dialect, QTextStream &out)
{
    if (statements.isEmpty()) {
        out << "[]\n";
        return;
    }
    out << "[\n";
    for (qsizetype i = 0; i < statements.size(); ++i) {
        const ScriptStatement &statement = statements.at(i);
        out << "  {\"sql\": " << jsonString(statement.text) << ", \"line\": " << statement.line << ", \"kind\": \""
            << statementKind(statement, dialect) << "\"}" << (i + 1 < statements.size() ? ",\n" : "\n");
    }
    out << "]\n";
}

void printPlain(const QList<ScriptStatement> &statements, QTextStream &out)
{
    for (const ScriptStatement &statement : statements)
        out << statement.text << "\n;\n";
}

} // namespace

int RunSplitCommand(const QStringList &args, BatchIo &io)
{
    SplitOptions options;
    const QString problem = parseArguments(args, options);
    if (!problem.isEmpty())
        return UsageError(io, problem, usageText());

    QString script;
    try {
        script = ReadScriptFile(options.fileName);
    } catch (const QuendraError &error) {
        io.err << error.message() << '\n';
        io.err.flush();
        return beFailed;
    }

    const QList<ScriptStatement> statements = ReadScript(script, options.dialect);
    if (options.json)
        printJson(statements, options.dialect, io.out);
    else
        printPlain(statements, io.out);

    io.out.flush();
    if (io.out.status() != QTextStream::Ok) {
        io.err << QCoreApplication::translate("SplitCommand", "Die Ausgabe konnte nicht geschrieben werden.") << '\n';
        io.err.flush();
        return beFailed;
    }
    return beOk;
}
