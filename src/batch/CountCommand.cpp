#include "batch/BatchCommands.h"
#include "batch/BatchConnection.h"
#include "db/Catalogue.h"
#include "exchange/CustomDataAccess.h"

#include <QCoreApplication>

// quendra-batch count [TABLE...] CONNECTION
//
// Prints "NAME;COUNT" for each named table, or for every table of the
// database when none is named.

int RunCountCommand(const QStringList &args, BatchIo &io)
{
    const QString usage
        = QCoreApplication::translate("CountCommand",
                                      "Aufruf: quendra-batch count [TABELLE...] VERBINDUNG\n"
                                      "  Gibt je Tabelle \"NAME;ANZAHL\" aus; ohne Tabellen alle Tabellen.\n");
    const auto check = [](const BatchArguments &arguments) {
        for (const QString &table : arguments.positional) {
            if (table.trimmed().isEmpty())
                return QCoreApplication::translate("CountCommand", "Der Tabellenname ist leer.");
        }
        return QString();
    };
    return RunOnConnection(args, io, usage, {}, {}, check,
                           [&io](SqlConnection &connection, const BatchArguments &arguments) {
                               QStringList tables = arguments.positional;
                               if (tables.isEmpty())
                                   ListTableNames(&connection, tables, false);
                               TCustomDataAccess access(&connection);
                               for (const QString &table : tables) {
                                   const qint64 count = access.CountRecords(table);
                                   io.out << table << ';' << count << '\n';
                                   // A script sees every count that was made before an error.
                                   io.out.flush();
                               }
                               return int(beOk);
                           });
}
