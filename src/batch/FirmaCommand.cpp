/*
 * Runs the "firma" command, which rewrites the company code in the CSV files of a folder. The
 * options are parsed and a CompanyCodeRewriter is built from them. The command then checks the
 * folder and asks for confirmation unless --yes is given or no files were found. Finally it runs
 * the rewriter under an interrupt handler. Report lines go to standard output, or to standard
 * error for errors and stops.
 */
#include "batch/BatchCommands.h"
#include "batch/BatchInterrupt.h"
#include "batch/InterruptibleWork.h"

#include "common/Error.h"
#include "exchange/CompanyCodeRewriter.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <optional>

namespace {

// Kept as UTF-8 bytes and turned into a QString with fromUtf8 because the text contains umlauts.
const char *const kUsage =
    "Aufruf: quendra-batch firma --dir VERZEICHNIS --old FIRMA --new FIRMA [--yes]\n"
    "  --dir VERZEICHNIS  Verzeichnis mit den CSV-Dateien\n"
    "  --old FIRMA        alter Firmawert (höchstens 3 Zeichen, auch leer)\n"
    "  --new FIRMA        neuer Firmawert (höchstens 3 Zeichen)\n"
    "  --yes              ohne Rückfrage ändern\n";

// Both --old and --new are limited to this length; the messages state the 3 literally.
constexpr qsizetype kMaxCodeLength = 3;

// The optionals tell an absent option apart from an empty value: --old "" is allowed, a missing
// --old is not.
struct FirmaOptions {
    std::optional<QString> folder;
    std::optional<QString> oldCode;
    std::optional<QString> newCode;
    bool confirmed = false;
};

// Fills `options` from the arguments, or returns the German problem.
QString parseOptions(const QStringList &args, FirmaOptions &options)
{
    // The next argument is always taken as the value, even when it starts with "-": "--old --new"
    // sets the old code to "--new".
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        if (arg == QLatin1String("--yes")) {
            options.confirmed = true;
            continue;
        }
        std::optional<QString> *target = nullptr;
        if (arg == QLatin1String("--dir"))
            target = &options.folder;
        else if (arg == QLatin1String("--old"))
            target = &options.oldCode;
        else if (arg == QLatin1String("--new"))
            target = &options.newCode;
        else if (arg.startsWith(u'-'))
            return QCoreApplication::translate("FirmaCommand", "Unbekannte Option: %1").arg(arg);
        else
            return QStringLiteral("Unerwartetes Argument: %1").arg(arg);

        // A repeated option is refused rather than the last value winning.
        if (target->has_value())
            return QCoreApplication::translate("FirmaCommand", "Die Option %1 ist mehrfach angegeben.").arg(arg);
        if (i + 1 >= args.size())
            return QCoreApplication::translate("FirmaCommand", "Der Option %1 fehlt ihr Wert.").arg(arg);
        *target = args.at(++i);
    }

    if (!options.folder)
        return QCoreApplication::translate("FirmaCommand", "Die Option --dir fehlt.");
    if (options.folder->isEmpty())
        return QCoreApplication::translate("FirmaCommand", "Das Verzeichnis bei --dir ist leer.");
    if (!options.oldCode)
        return QCoreApplication::translate("FirmaCommand", "Die Option --old fehlt.");
    if (!options.newCode)
        return QCoreApplication::translate("FirmaCommand", "Die Option --new fehlt.");
    // size counts UTF-16 code units, so a character outside the basic plane counts as two.
    if (options.oldCode->size() > kMaxCodeLength)
        return QCoreApplication::translate("FirmaCommand", "Der alte Firmawert hat mehr als 3 Zeichen.");
    if (options.newCode->size() > kMaxCodeLength)
        return QCoreApplication::translate("FirmaCommand", "Der neue Firmawert hat mehr als 3 Zeichen.");
    return {};
}

// Asks on the terminal; only "j" or "ja" (any letter case) goes on.
bool userAgrees(BatchIo &io, int fileCount)
{
    io.out << CompanyCodeRewriter::confirmationText(fileCount) << " (j/n) ";
    io.out.flush();
    // At end of input readLine returns a null string; an empty line is non-null and counts as
    // "no".
    const QString answer = io.in.readLine();
    if (answer.isNull()) {
        // No answer at all: end the question line before saying so.
        io.out << '\n';
        return false;
    }
    const QString word = answer.trimmed().toLower();
    return word == QLatin1String("j") || word == QLatin1String("ja");
}

} // namespace

int RunFirmaCommand(const QStringList &args, BatchIo &io)
{
    const QString usage = QString::fromUtf8(kUsage);
    FirmaOptions options;
    if (const QString problem = parseOptions(args, options); !problem.isEmpty())
        return UsageError(io, problem, usage);

    // Held in an optional so it can be built inside the try block and used after it.
    std::optional<CompanyCodeRewriter> rewriter;
    try {
        rewriter.emplace(*options.folder, *options.oldCode, *options.newCode);
    } catch (const QuendraError &error) {
        return UsageError(io, error.message(), usage);
    }

    // Backslashes become "/" so that a path typed with them is checked as the same folder on any
    // platform; the message shows the text as typed.
    QString folder = rewriter->folder();
    folder.replace(u'\\', u'/');
    if (const QFileInfo info(folder); !info.isDir()) {
        io.err << (info.exists() ? QCoreApplication::translate("FirmaCommand", "\u201E%1\u201C ist kein Verzeichnis.")
                                 : QCoreApplication::translate("FirmaCommand",
                                                               "Das Verzeichnis \u201E%1\u201C wurde nicht gefunden."))
                      .arg(*options.folder)
               << '\n';
        io.err.flush();
        return beFailed;
    }

    const QStringList &files = rewriter->files();
    // End of input is treated like "no" here and also exits with beOk.
    if (!files.isEmpty() && !options.confirmed && !userAgrees(io, int(files.size()))) {
        io.out << "Abgebrochen.\n";
        io.out.flush();
        return beOk;
    }

    // Ctrl+C and SIGTERM end the run after the current file, which is
    // finished first; the command then exits with 130 or 143.
    BatchInterrupt interrupt;
    InterruptibleWork work(&interrupt);
    const bool completed = rewriter->run(
        [&io](const QString &line, CompanyCodeRewriter::ReportKind kind) {
            // Each line is flushed at once so the lines on both streams keep their order on a
            // shared terminal.
            const bool problem = kind == CompanyCodeRewriter::ReportKind::Error
                || kind == CompanyCodeRewriter::ReportKind::Stopped;
            QTextStream &stream = problem ? io.err : io.out;
            stream << line << '\n';
            stream.flush();
        },
        work);
    // Checked before completion, so an interrupted run reports the interrupt status even if the
    // rewriter returned true.
    if (interrupt.interrupted())
        return interrupt.exitStatus();
    return completed ? beOk : beFailed;
}
