#include "batch/BatchCommands.h"

#include "common/Error.h"
#include "common/InputTextFile.h"
#include "common/Windows1252.h"
#include "console/ScriptSplitter.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

// quendra-batch split [--json] FILE
//
// Splits a script as the console does and prints its statements: plain, each
// followed by a line holding only ";", or as a JSON array of
// {"sql": ..., "kind": "query" | "ddl" | "command"} in script order.

namespace {

const char *const kSplitUsage =
    "Aufruf: quendra-batch split [--json] DATEI\n"
    "  Zerlegt das Skript DATEI (UTF-8 oder Windows-1252) in seine Anweisungen.\n"
    "  --json   Ausgabe als JSON-Feld mit \"sql\" und \"kind\" je Anweisung\n";

QString usageText()
{
    return QString::fromUtf8(kSplitUsage);
}

struct SplitOptions {
    bool json = false;
    QString fileName;
};

// Parses the arguments; returns a German problem text, or an empty text when
// they are fine. "--" ends the options, so a file may start with "-".
QString parseArguments(const QStringList &args, SplitOptions &options)
{
    bool optionsEnded = false;
    for (const QString &arg : args) {
        if (!optionsEnded && arg == QLatin1String("--")) {
            optionsEnded = true;
        } else if (!optionsEnded && arg == QLatin1String("--json")) {
            options.json = true;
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

// Reads the whole script; on failure returns false and a German message.
bool readScript(const QString &fileName, QString &script, QString &problem)
{
    QByteArray bytes;
    try {
        // Regular files only, and not beyond the size a script can have.
        bytes = ReadInputTextFile(fileName);
    } catch (const QuendraError &error) {
        problem = error.message();
        return false;
    }
    script = Windows1252::decodeUtf8OrWindows1252(bytes);
    // A byte order mark written by an editor is not part of the first statement.
    if (script.startsWith(QChar(0xFEFF)))
        script.remove(0, 1);
    return true;
}

QString statementKind(const QString &statement)
{
    if (IsSelectStatement(statement))
        return QStringLiteral("query");
    if (IsDdlStatement(statement))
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

void printJson(const QStringList &statements, QTextStream &out)
{
    if (statements.isEmpty()) {
        out << "[]\n";
        return;
    }
    out << "[\n";
    for (qsizetype i = 0; i < statements.size(); ++i) {
        out << "  {\"sql\": " << jsonString(statements.at(i)) << ", \"kind\": \""
            << statementKind(statements.at(i)) << "\"}" << (i + 1 < statements.size() ? ",\n" : "\n");
    }
    out << "]\n";
}

void printPlain(const QStringList &statements, QTextStream &out)
{
    for (const QString &statement : statements)
        out << statement << "\n;\n";
}

} // namespace

int RunSplitCommand(const QStringList &args, BatchIo &io)
{
    SplitOptions options;
    const QString problem = parseArguments(args, options);
    if (!problem.isEmpty())
        return UsageError(io, problem, usageText());

    QString script;
    QString readProblem;
    if (!readScript(options.fileName, script, readProblem)) {
        io.err << readProblem << '\n';
        io.err.flush();
        return beFailed;
    }

    const QStringList statements = SplitScript(script);
    if (options.json)
        printJson(statements, io.out);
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
