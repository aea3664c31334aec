#include "batch/BatchCommands.h"
#include "batch/BatchConnection.h"
#include "batch/BatchTables.h"
#include "batch/InterruptibleWork.h"
#include "exchange/CustomDataAccess.h"
#include "batch/BatchGuiParts.h"
#include "tables/TableStructure.h"

#include <QCoreApplication>

// quendra-batch structure [--pdf DATEI] TABLE... CONNECTION
//
// Prints the structure rows of the named tables as "Tabelle;Feldname;Typ"
// lines (UTF-8), exactly as the report holds them (the field name keeps its
// blank at the end), or writes the structure report as a PDF file. A table
// whose select fails is left out, as in the report. Ctrl+C or SIGTERM ends
// the command before the next table.

namespace {

const QString kPdfOption = QStringLiteral("--pdf");

QString tr(const char *text)
{
    return QCoreApplication::translate("StructureCommand", text);
}

} // namespace

int RunStructureCommand(const QStringList &args, BatchIo &io)
{
    const QString usage = tr("Aufruf: quendra-batch structure [--pdf DATEI] TABELLE... VERBINDUNG\n"
                             "  Gibt je Feld \"Tabelle;Feldname;Typ\" aus.\n"
                             "  --pdf DATEI  schreibt stattdessen den Strukturbericht als PDF-Datei.\n");
    const auto check = [](const BatchArguments &arguments) {
        if (const QString problem = BatchTables::missingTableProblem(arguments.positional); !problem.isEmpty())
            return problem;
        if (arguments.hasValue(kPdfOption) && arguments.value(kPdfOption).trimmed().isEmpty())
            return tr("Bei --pdf fehlt der Dateiname.");
        return QString();
    };
    return RunOnConnection(args, io, usage, {}, {kPdfOption}, check,
                           [&io](SqlConnection &connection, const BatchArguments &arguments) {
                               const BatchTables known(connection);
                               const BatchTables::Resolved resolved = known.resolveAll(arguments.positional);
                               if (!resolved.problem.isEmpty()) {
                                   PrintError(io, resolved.problem);
                                   return int(beFailed);
                               }
                               TCustomDataAccess access(&connection);
                               InterruptibleWork work(io.interrupt);
                               const TableStructure::Result result
                                   = TableStructure::Load(access, resolved.tables, work);
                               if (result.stopped) {
                                   PrintError(io, TableStructure::stoppedText(result.done, result.total));
                                   return int(beFailed);
                               }
                               if (arguments.hasValue(kPdfOption)) {
                                   const QString problem
                                       = WriteStructureReportFile(arguments.value(kPdfOption), result.rows);
                                   if (!problem.isEmpty()) {
                                       PrintError(io, problem);
                                       return int(beFailed);
                                   }
                                   return int(beOk);
                               }
                               for (const StructureRow &row : result.rows)
                                   io.out << row.Tabelle << ';' << row.Feldname << ';' << row.Typ << '\n';
                               return int(beOk);
                           });
}
