#include "batch/BatchCommands.h"
#include "batch/BatchConnection.h"
#include "batch/MultiDatabaseRun.h"
#include "console/StatementExecution.h"
#include "exchange/CustomDataAccess.h"

#include <QCoreApplication>

// quendra-batch query --sql TEXT (--csv FILE [--header] | --xml FILE) CONNECTION
//
// Runs a query and writes all its rows as the console's result export does:
// CSV with ";" (a file name without extension gets ".csv") or the XML data
// packet. A query without rows gives a CSV file with at most the header; the
// XML packet needs a row, so then no XML file is written and the exit status is 1.
// A query holding a ":name" marker fails: nothing here can give it a value.

namespace {

const QString SqlOption = QStringLiteral("--sql");
const QString CsvOption = QStringLiteral("--csv");
const QString XmlOption = QStringLiteral("--xml");
const QString HeaderFlag = QStringLiteral("--header");

QString checkArguments(const BatchArguments &arguments)
{
    if (!arguments.positional.isEmpty())
        return QCoreApplication::translate("QueryCommand", "Überzähliges Argument: %1")
            .arg(arguments.positional.first());
    if (arguments.value(SqlOption).trimmed().isEmpty())
        return QCoreApplication::translate("QueryCommand", "Keine Abfrage angegeben (--sql).");
    const bool csv = arguments.hasValue(CsvOption);
    const bool xml = arguments.hasValue(XmlOption);
    if (csv == xml)
        return QCoreApplication::translate("QueryCommand", "Genau eine der Optionen --csv und --xml angeben.");
    if (xml && arguments.has(HeaderFlag))
        return QCoreApplication::translate("QueryCommand", "--header gilt nur mit --csv.");
    if (arguments.value(csv ? CsvOption : XmlOption).isEmpty())
        return QCoreApplication::translate("QueryCommand", "Der Dateiname ist leer.");
    return QString();
}

} // namespace

int RunQueryCommand(const QStringList &args, BatchIo &io)
{
    const QString usage
        = QCoreApplication::translate("QueryCommand",
                                      "Aufruf: quendra-batch query --sql TEXT (--csv DATEI [--header] | --xml DATEI) "
                                      "VERBINDUNG\n"
                                      "  Schreibt alle Zeilen der Abfrage als CSV (\";\") oder als XML-Datenpaket.\n"
                                      "  --header   erste Zeile mit den Feldnamen (nur CSV)\n");
    // With --all each database writes its file into a folder of its own beside the one named.
    const DatabaseRunTraits traits{QCoreApplication::translate("QueryCommand", "Datei"),
                                   QCoreApplication::translate("QueryCommand", "Dateien"),
                                   {},
                                   {CsvOption, XmlOption}};
    return RunOnDatabases(
        args, io, usage, {HeaderFlag}, {SqlOption, CsvOption, XmlOption}, checkArguments, traits,
        [](SqlConnection &connection, const BatchArguments &arguments, BatchIo &io) {
            try {
                // Nothing gives a marker a value here: it must not run with NULL.
                StatementExecution::requireNoParameterMarkers(arguments.value(SqlOption));
            } catch (const QuendraError &error) {
                throw QuendraError(StatementExecution::failurePrefix() + error.message());
            }
            TCustomDataAccess access(&connection);
            const bool hasRows = access.Open(arguments.value(SqlOption));
            if (!access.LastError.isEmpty())
                throw QuendraError(StatementExecution::failurePrefix() + access.LastError);
            QString errorText;
            if (arguments.hasValue(CsvOption)) {
                access.ExportQueryToCSV(arguments.value(CsvOption), -1, QStringLiteral(";"), arguments.has(HeaderFlag),
                                        errorText);
            } else {
                if (!hasRows) {
                    access.CloseQuery();
                    throw QuendraError(QCoreApplication::translate(
                        "QueryCommand", "Die Abfrage liefert keine Zeilen; die XML-Datei wurde nicht geschrieben."));
                }
                access.ExportQueryToXML(arguments.value(XmlOption), -1, errorText);
            }
            access.CloseQuery();
            if (!errorText.isEmpty())
                throw QuendraError(errorText);
            if (io.outcome)
                ++io.outcome->done;
            return int(beOk);
        });
}
