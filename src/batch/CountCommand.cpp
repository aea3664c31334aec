#include "batch/BatchCommands.h"
#include "batch/BatchConnection.h"
#include "batch/BatchTables.h"
#include "console/IdentifierQuoting.h"
#include "db/Catalogue.h"
#include "exchange/CustomDataAccess.h"

#include <QCoreApplication>

// quendra-batch count [TABLE...] CONNECTION
//
// Prints "NAME;COUNT" for each named table, or for every table of the
// database when none is named. A table is counted under its catalogue
// spelling, quoted for the kind where needed, so that a name such as
// "TD where ID=1" counts that table whole. An error of one table is reported with its
// name and the others are still counted; any error makes the exit status 1.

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
                               const BatchTables known(connection);
                               const IdentifierQuoting quoting = IdentifierQuoting::forConnection(connection);
                               TCustomDataAccess access(&connection);
                               int rc = beOk;
                               for (const QString &table : tables) {
                                   try {
                                       const std::optional<ListedTable> listed = known.resolve(table);
                                       if (!listed) {
                                           io.out.flush();
                                           PrintError(io, known.contains(table) ? BatchTables::ambiguousTableText(table)
                                                                                : BatchTables::unknownTableText(table));
                                           rc = beFailed;
                                           continue;
                                       }
                                       const qint64 count = access.CountRecords(quoting.quote(listed->catalogueName));
                                       io.out << table << ';' << count << '\n';
                                   } catch (const QuendraError &error) {
                                       io.out.flush();
                                       PrintError(io, QStringLiteral("%1: %2").arg(table, error.message()));
                                       rc = beFailed;
                                   }
                                   // A script sees every count that was made before an error.
                                   io.out.flush();
                               }
                               return rc;
                           });
}
