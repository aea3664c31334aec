#include "batch/BatchCommands.h"

#include <QCoreApplication>
#include <cstdio>
#include <functional>
#include <map>

namespace {

const char *const kOverview
    = QT_TRANSLATE_NOOP("BatchMain",
                        "Aufruf: quendra-batch BEFEHL [OPTIONEN]\n"
                        "Befehle:\n"
                        "  split [--json] DATEI             Skript in Anweisungen zerlegen\n"
                        "  transform --kind oracle|interbase|mssql|mysql --server-version V\n"
                        "            [--lob NAME=ORACLOB|ORABLOB]... DATEI\n"
                        "                                   Anweisung für die Datenbankart umschreiben\n"
                        "  firma --dir VERZEICHNIS --old FIRMA --new FIRMA [--yes]\n"
                        "                                   Firma in den CSV-Dateien eines Verzeichnisses ändern\n"
                        "Datenbankbefehle (VERBINDUNG: --kind ib|ora|ms|my --connect TEXT\n"
                        "                  oder --profile INIDATEI [--name NAME]):\n"
                        "  tables [--system] VERBINDUNG     Tabellen auflisten\n"
                        "  count [TABELLE...] VERBINDUNG    Datensätze zählen (NAME;ANZAHL)\n"
                        "  export --dir VERZEICHNIS [--header] TABELLE... VERBINDUNG\n"
                        "                                   Tabellen als CSV exportieren\n"
                        "  import --dir VERZEICHNIS TABELLE... VERBINDUNG\n"
                        "                                   Tabellen aus CSV importieren\n"
                        "  query --sql TEXT (--csv DATEI [--header] | --xml DATEI) VERBINDUNG\n"
                        "                                   Abfrage als CSV oder XML exportieren\n"
                        "  run [--continue] DATEI VERBINDUNG\n"
                        "                                   Skript Anweisung für Anweisung ausführen\n"
                        "  generators [--set WERT NAME...] VERBINDUNG\n"
                        "                                   Generatoren auflisten (NAME;WERT) oder setzen\n");

QString overview()
{
    return QCoreApplication::translate("BatchMain", kOverview);
}

} // namespace

int UsageError(BatchIo &io, const QString &problem, const QString &usage)
{
    if (!problem.isEmpty())
        io.err << problem << '\n';
    io.err << usage;
    io.err.flush();
    return beUsage;
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    QTextStream in(stdin);
    BatchIo io{out, err, in};

    QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty())
        return UsageError(io, QObject::tr("Kein Befehl angegeben."), overview());

    const std::map<QString, std::function<int(const QStringList &, BatchIo &)>> commands{
        {QStringLiteral("split"), RunSplitCommand},
        {QStringLiteral("transform"), RunTransformCommand},
        {QStringLiteral("firma"), RunFirmaCommand},
        {QStringLiteral("tables"), RunTablesCommand},
        {QStringLiteral("count"), RunCountCommand},
        {QStringLiteral("export"), RunExportCommand},
        {QStringLiteral("import"), RunImportCommand},
        {QStringLiteral("query"), RunQueryCommand},
        {QStringLiteral("run"), RunRunCommand},
        {QStringLiteral("generators"), RunGeneratorsCommand},
    };
    const QString name = args.takeFirst();
    const auto it = commands.find(name);
    if (it == commands.end())
        return UsageError(io, QObject::tr("Unbekannter Befehl: %1").arg(name), overview());

    const int rc = it->second(args, io);
    out.flush();
    err.flush();
    return rc;
}
