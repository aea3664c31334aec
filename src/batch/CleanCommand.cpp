#include "batch/BatchCommands.h"

#include "batch/BatchHelp.h"
#include "batch/ScriptFile.h"
#include "common/Error.h"
#include "console/DelphiCodes.h"

#include <QCoreApplication>

// quendra-batch clean FILE
//
// Prints exactly what the console's "Delphi Codes entfernen" makes of the
// file's text: the line-break codes of a Delphi string literal turned into
// CR LF and everything up to "SQL.Text:='" dropped. Line breaks of the file
// stay as they are; nothing is added, not even a final newline.

namespace {

QString usageText()
{
    const BatchCommandHelp *help = FindBatchCommandHelp(QStringLiteral("clean"));
    return help ? BatchCommandHelpText(*help) : QString();
}

} // namespace

int RunCleanCommand(const QStringList &args, BatchIo &io)
{
    QString fileName;
    bool optionsEnded = false;
    for (const QString &arg : args) {
        if (!optionsEnded && arg == QLatin1String("--")) {
            optionsEnded = true;
        } else if (!optionsEnded && arg.size() > 1 && arg.startsWith(QLatin1Char('-'))) {
            return UsageError(io, QCoreApplication::translate("CleanCommand", "Unbekannte Option: %1").arg(arg),
                              usageText());
        } else if (!fileName.isNull()) {
            return UsageError(io,
                              QCoreApplication::translate("CleanCommand", "Nur eine Datei angeben, nicht %1 und %2.")
                                  .arg(fileName, arg),
                              usageText());
        } else if (arg.isEmpty()) {
            return UsageError(io, QCoreApplication::translate("CleanCommand", "Der Dateiname ist leer."), usageText());
        } else {
            fileName = arg;
        }
    }
    if (fileName.isNull())
        return UsageError(io, QCoreApplication::translate("CleanCommand", "Keine Datei angegeben."), usageText());

    QString text;
    try {
        text = ReadScriptFile(fileName);
    } catch (const QuendraError &error) {
        io.err << error.message() << '\n';
        io.err.flush();
        return beFailed;
    }
    io.out << RemoveDelphiCodes(text);
    io.out.flush();
    if (io.out.status() != QTextStream::Ok) {
        io.err << QCoreApplication::translate("CleanCommand", "Die Ausgabe konnte nicht geschrieben werden.") << '\n';
        io.err.flush();
        return beFailed;
    }
    return beOk;
}
