/*
 * Implements the tables command: RunOnConnection gets the usage text, --system as the one accepted
 * option, a check that refuses any positional argument left after parsing, and a lambda that
 * fetches the table names through ListTableNames and writes each on its own line to standard
 * output.
 */
#include "batch/BatchCommands.h"
#include "batch/BatchConnection.h"
#include "db/Catalogue.h"

#include <QCoreApplication>

// quendra-batch tables [--system] CONNECTION
//
// Prints the table names of the database as the table overview lists them,
// one a line.

int RunTablesCommand(const QStringList &args, BatchIo &io)
{
    const QString usage = QCoreApplication::translate("TablesCommand",
                                                      "Aufruf: quendra-batch tables [--system] VERBINDUNG\n"
                                                      "  Listet die Tabellen der Datenbank, eine je Zeile.\n"
                                                      "  --system   auch die Systemtabellen\n");
    // An empty text means the arguments are acceptable; with several surplus arguments only the
    // first is named in the message.
    const auto check = [](const BatchArguments &arguments) {
        if (!arguments.positional.isEmpty())
            return QCoreApplication::translate("TablesCommand", "Überzähliges Argument: %1")
                .arg(arguments.positional.first());
        return QString();
    };
    return RunOnConnection(args, io, usage, {QStringLiteral("--system")}, {}, check,
                           [&io](SqlConnection &connection, const BatchArguments &arguments) {
                               QStringList names;
                               // The third argument is true only when --system was given, which
                               // the usage text ties to listing the system tables as well.
                               ListTableNames(&connection, names, arguments.has(QStringLiteral("--system")));
                               for (const QString &name : names)
                                   io.out << name << '\n';
                               return int(beOk);
                           });
}
