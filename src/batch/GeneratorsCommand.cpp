#include "batch/BatchCommands.h"
#include "batch/BatchConnection.h"
#include "batch/InterruptibleWork.h"
#include "db/ConnectionSetup.h"
#include "tables/GeneratorList.h"

#include <QRegularExpression>

// quendra-batch generators VERBINDUNG
// quendra-batch generators --set WERT NAME... VERBINDUNG
//
// Without --set: prints the generator list as its export writes it, one
// "NAME;WERT" line per generator. With --set: sets the named generators to
// the value as the tab's "&Setzen" does and prints the tab's message (on
// standard error, exit 1, when a generator could not be set). The value is
// a whole number in digits alone: the tab's box reads "1.5" as 15 and
// "1.000" as 1000 (thousands separators), which on a command line would set
// a value the user did not mean. Ctrl+C or SIGTERM ends
// the command after the current generator: it names the generators that
// were set, on standard error, and exits with 130 or 143.

namespace {

const QString kSetOption = QStringLiteral("--set");

// The value of --set: an optional sign and decimal digits, within 32 bits;
// nothing for any other text.
std::optional<int> wholeNumber(const QString &text)
{
    static const QRegularExpression digits(QStringLiteral("^[+-]?[0-9]+$"));
    if (!digits.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// The tab's message for a terminal: its line breaks are single CRs.
QString terminalText(QString message)
{
    message.replace(u'\r', u'\n');
    while (message.endsWith(u'\n'))
        message.chop(1);
    return message;
}

} // namespace

int RunGeneratorsCommand(const QStringList &args, BatchIo &io)
{
    const QString usage = QStringLiteral(
        "Aufruf: quendra-batch generators [--set WERT NAME...] VERBINDUNG\n"
        "  Ohne --set: gibt je Generator \"NAME;WERT\" aus.\n"
        "  --set WERT NAME...  setzt die genannten Generatoren (Sequenzen) auf WERT\n"
        "                      (ganze Zahl von -2147483648 bis 2147483647).\n");
    const auto check = [](const BatchArguments &arguments) {
        if (!arguments.hasValue(kSetOption)) {
            if (!arguments.positional.isEmpty())
                return QStringLiteral("Generatornamen gibt es nur mit --set.");
            return QString();
        }
        if (!wholeNumber(arguments.value(kSetOption)))
            return QStringLiteral("Der Wert bei --set ist keine ganze Zahl im Bereich von -2147483648 bis 2147483647: %1")
                .arg(arguments.value(kSetOption));
        if (arguments.positional.isEmpty())
            return QStringLiteral("Bei --set fehlen die Namen der Generatoren.");
        for (const QString &name : arguments.positional) {
            if (name.trimmed().isEmpty())
                return QStringLiteral("Der Generatorname ist leer.");
        }
        return QString();
    };
    return RunOnConnection(args, io, usage, {}, {kSetOption}, check,
                           [&io](SqlConnection &connection, const BatchArguments &arguments) {
                               const DatabaseKind kind = DetectDatabaseKind(connection);
                               if (!GeneratorList::KindHasGenerators(kind)) {
                                   PrintError(io, QStringLiteral("Diese Datenbank hat keine Generatoren."));
                                   return int(beFailed);
                               }
                               GeneratorList list(connection);
                               InterruptibleWork work(io.interrupt);
                               if (list.LoadGenerators(kind, work).stopped)
                                   return int(beFailed);
                               if (!arguments.hasValue(kSetOption)) {
                                   for (const QString &line : list.ExportLines())
                                       io.out << line << '\n';
                                   return int(beOk);
                               }
                               // Every name is checked before anything is set.
                               for (const QString &name : arguments.positional) {
                                   if (!list.markByName(name)) {
                                       PrintError(io, QStringLiteral("Der Generator %1 wurde nicht gefunden.").arg(name));
                                       return int(beFailed);
                                   }
                               }
                               const int value = *wholeNumber(arguments.value(kSetOption));
                               const auto result = list.SetGenerators(value, -1, work);
                               if (result->ok && !result->stopped) {
                                   io.out << terminalText(result->message) << '\n';
                                   return int(beOk);
                               }
                               io.out.flush();
                               PrintError(io, terminalText(result->message));
                               return int(beFailed);
                           });
}
