#include "batch/BatchCommands.h"
#include "batch/BatchConnection.h"
#include "batch/BatchTables.h"
#include "batch/MultiDatabaseRun.h"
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
    // A failure of one table, for the summary of a run over many databases.
    const auto noteFailure = [](BatchIo &io, const QString &text) {
        if (io.outcome && io.outcome->failure.isEmpty())
            io.outcome->failure = QCoreApplication::translate("CountCommand", "Fehler bei Tabelle ") + text;
    };
    return RunOnDatabases(args, io, usage, {}, {}, check,
                          {QCoreApplication::translate("CountCommand", "Tabelle"),
                           QCoreApplication::translate("CountCommand", "Tabellen")},
                           [noteFailure](SqlConnection &connection, const BatchArguments &arguments, BatchIo &io) {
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
                                           const QString problem = known.contains(table)
                                               ? BatchTables::ambiguousTableText(table)
                                               : BatchTables::unknownTableText(table);
                                           PrintError(io, problem);
                                           noteFailure(io, QStringLiteral("%1: %2").arg(table, problem));
                                           rc = beFailed;
                                           continue;
                                       }
                                       const qint64 count = access.CountRecords(quoting.quote(listed->catalogueName));
                                       io.out << table << ';' << count << '\n';
                                       if (io.outcome)
                                           ++io.outcome->done;
                                   } catch (const QuendraError &error) {
                                       io.out.flush();
                                       PrintError(io, QStringLiteral("%1: %2").arg(table, error.message()));
                                       noteFailure(io, QStringLiteral("%1: %2").arg(table, error.message()));
                                       rc = beFailed;
                                   }
                                   // A script sees every count that was made before an error.
                                   io.out.flush();
                               }
                               return rc;
                           });
}
