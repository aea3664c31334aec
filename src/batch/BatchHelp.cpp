#include "batch/BatchHelp.h"

#include "common/ProgramVersion.h"
#include "console/ScriptReader.h"

#include <QRegularExpression>

namespace {

// --all, --parallel and --log-dir of the commands that work on every
// profile of a file; `example` shows summary lines of the command, `output`
// says where its files go then (or is empty).
QList<BatchOptionHelp> allDatabasesOptions(const QString &example, const QString &output = QString())
{
    return {{QStringLiteral("--all"),
             QStringLiteral("zu --profile: jedes Profil der Profildatei, mit --name MUSTER nur die, deren Name auf "
                            "das Muster passt (* und ?); jede Datenbank mit eigener Verbindung, eine fehlende oder "
                            "fehlerhafte hält die anderen nicht auf. Jede Zeile beginnt mit dem Profilnamen; am "
                            "Ende steht eine Zeile je Profil (%1, \u201Enicht erreichbar (\u2026)\u201C, "
                            "\u201Eabgebrochen (\u2026)\u201C, \u201Enicht gestartet\u201C). Exit-Status 0 nur, "
                            "wenn alle Datenbanken gelungen sind%2")
                 .arg(example, output.isEmpty() ? QString() : QStringLiteral(". ") + output)},
            {QStringLiteral("--parallel N"),
             QStringLiteral("zu --all: so viele Datenbanken gleichzeitig bearbeiten (1 bis 64, vorgegeben 4)")},
            {QStringLiteral("--log-dir VERZEICHNIS"),
             QStringLiteral("zu --all: je Profil eine Protokolldatei VERZEICHNIS/PROFIL.log mit den Zeilen der "
                            "Datenbank und ihrer Zeile der Zusammenfassung (das Verzeichnis wird angelegt)")}};
}


// How split and run read the bytes of a script file.
QString scriptFileRules()
{
    return QStringLiteral("Die Datei wird als UTF-8 gelesen, wenn sie g\u00FCltiges UTF-8 ist, sonst als "
                          "Windows-1252; eine Datei, die UTF-8-Zeichen mit anderen Bytes mischt, wird abgelehnt.");
}

const QString ProgramName = QStringLiteral("quendra-batch");
const QString DemoProfile = QStringLiteral("demo/quendra-demo.ini");

QList<BatchCommandHelp> makeCommands()
{
    return {
        {QStringLiteral("split"), QStringLiteral("[--json] [--kind ib|ora|ms|my] DATEI"),
         QStringLiteral("Skript in Anweisungen zerlegen"),
         QStringLiteral("Zerlegt das Skript DATEI so in seine Anweisungen, wie die SQL-Konsole und run es tun, und "
                        "gibt jede aus, gefolgt von einer Zeile mit nur \u201E;\u201C. ")
             + ScriptReadingRules() + u' ' + scriptFileRules(),
         {{QStringLiteral("--json"),
           QStringLiteral("Ausgabe als JSON-Feld mit \u201Esql\u201C, \u201Eline\u201C (erste Zeile der Anweisung "
                          "in der Datei) und \u201Ekind\u201C (query, ddl, command oder client f\u00FCr einen Befehl "
                          "des Kommandozeilenprogramms) je Anweisung")},
          {QStringLiteral("--kind ib|ora|ms|my"),
           QStringLiteral("nach den Regeln dieser Datenbankart lesen; ohne die Option gelten SET TERM, DELIMITER, GO "
                          "und \u201E/\u201C aller Arten")}},
         false},
        {QStringLiteral("transform"),
         QStringLiteral("--kind oracle|interbase|mssql|mysql --server-version V [--lob NAME=ORACLOB|ORABLOB]... DATEI"),
         QStringLiteral("Anweisung für die Datenbankart umschreiben"),
         QStringLiteral("Gibt die Anweisung aus DATEI so aus, wie sie an die Datenbankart gesendet wird."),
         {{QStringLiteral("--kind ART"), QStringLiteral("Datenbankart: oracle, interbase, mssql oder mysql")},
          {QStringLiteral("--server-version V"), QStringLiteral("Version des Oracle-Servers (Pflicht, darf leer sein)")},
          {QStringLiteral("--lob NAME=ORACLOB|ORABLOB"),
           QStringLiteral("Parameter ohne Doppelpunkt mit seinem LOB-Typ (mehrfach möglich)")}},
         false},
        {QStringLiteral("firma"), QStringLiteral("--dir VERZEICHNIS --old FIRMA --new FIRMA [--yes]"),
         QStringLiteral("Firma in den CSV-Dateien eines Verzeichnisses ändern"),
         QStringLiteral("Ersetzt den Firmawert in allen CSV-Dateien des Verzeichnisses; vorher fragt der Befehl "
                        "nach, ob er die Dateien ändern soll."),
         {{QStringLiteral("--dir VERZEICHNIS"), QStringLiteral("Verzeichnis mit den CSV-Dateien")},
          {QStringLiteral("--old FIRMA"), QStringLiteral("alter Firmawert (höchstens 3 Zeichen, auch leer)")},
          {QStringLiteral("--new FIRMA"), QStringLiteral("neuer Firmawert (höchstens 3 Zeichen)")},
          {QStringLiteral("--yes"), QStringLiteral("ohne Rückfrage ändern")}},
         false},
        {QStringLiteral("clean"), QStringLiteral("DATEI"), QStringLiteral("Delphi-Codes aus SQL entfernen"),
         QStringLiteral("Gibt den Text aus DATEI (UTF-8 oder Windows-1252) so aus, wie \u201EDelphi Codes "
                        "entfernen\u201C der SQL-Konsole ihn macht: die Zeilenumbruch-Codes #$D#$A eines "
                        "Delphi-Textes werden zu Zeilenumbrüchen, alles bis \u201ESQL.Text:=\u2019\u201C entfällt. "
                        "Sonst bleibt der Text, wie er ist; es wird nichts angehängt."),
         {},
         false},
        {QStringLiteral("tables"), QStringLiteral("[--system] VERBINDUNG"), QStringLiteral("Tabellen auflisten"),
         QStringLiteral("Listet die Tabellen der Datenbank, eine je Zeile."),
         {{QStringLiteral("--system"), QStringLiteral("auch die Systemtabellen")}},
         true},
        {QStringLiteral("count"), QStringLiteral("[TABELLE...] VERBINDUNG"),
         QStringLiteral("Datensätze zählen (NAME;ANZAHL)"),
         QStringLiteral("Gibt je Tabelle \u201ENAME;ANZAHL\u201C aus; ohne Tabellennamen für alle Tabellen."),
         allDatabasesOptions(QStringLiteral("\u201EBuero: ok (5 Tabellen, 0,4 s)\u201C")),
         true},
        {QStringLiteral("empty"), QStringLiteral("[--yes] TABELLE... VERBINDUNG"), QStringLiteral("Tabellen leeren"),
         QStringLiteral("Löscht alle Datensätze der Tabellen, wie \u201ETabellen Leeren\u201C der Tabellenübersicht, "
                        "und gibt je Tabelle, die danach noch Datensätze hat, \u201ENAME -> ANZAHL\u201C aus; dann "
                        "ist der Exit-Status 1. Vorher fragt der Befehl, ob er die Tabellen leeren soll (j/n); "
                        "bleibt die Frage ohne Antwort (Standardeingabe leer), leert er nichts und endet mit 1."),
         {{QStringLiteral("--yes"), QStringLiteral("ohne Rückfrage leeren")}},
         true},
        {QStringLiteral("export"), QStringLiteral("--dir VERZEICHNIS [--header] TABELLE... VERBINDUNG"),
         QStringLiteral("Tabellen als CSV exportieren"),
         QStringLiteral("Exportiert jede Tabelle nach VERZEICHNIS/TABELLE.csv (Name in Großbuchstaben). Geschrieben "
                        "wird nur über gewöhnliche Dateien: ein Gerät, eine Pipe oder ein Ordner an ihrer Stelle "
                        "bleibt, wie er ist, und gibt einen Fehler; ein symbolischer Verweis wird verfolgt, sein "
                        "Ziel ersetzt."),
         QList<BatchOptionHelp>{{QStringLiteral("--dir VERZEICHNIS"), QStringLiteral("das vorhandene Zielverzeichnis")},
          {QStringLiteral("--header"), QStringLiteral("erste Zeile mit den Feldnamen")}}
             + allDatabasesOptions(QStringLiteral("\u201EKunde_Meier: ok (3 Tabellen, 1,2 s)\u201C"),
                                   QStringLiteral("Jede Datenbank exportiert in ein eigenes Verzeichnis unter "
                                                  "VERZEICHNIS, benannt nach dem Profil (Zeichen, die kein "
                                                  "Dateiname trägt, als \u201E_\u201C)")),
         true},
        {QStringLiteral("import"), QStringLiteral("--dir VERZEICHNIS TABELLE... VERBINDUNG"),
         QStringLiteral("Tabellen aus CSV importieren"),
         QStringLiteral("Importiert jede Tabelle aus VERZEICHNIS/TABELLE.csv (Name in Großbuchstaben) und gibt je "
                        "Tabelle die Zeile des Importprotokolls aus."),
         {{QStringLiteral("--dir VERZEICHNIS"), QStringLiteral("Verzeichnis mit den CSV-Dateien")}},
         true},
        {QStringLiteral("query"), QStringLiteral("--sql TEXT (--csv DATEI [--header] | --xml DATEI) VERBINDUNG"),
         QStringLiteral("Abfrage als CSV oder XML exportieren"),
         QStringLiteral("Schreibt alle Zeilen der Abfrage als CSV (Trennzeichen \u201E;\u201C) oder als "
                        "XML-Datenpaket in eine Datei."),
         QList<BatchOptionHelp>{{QStringLiteral("--sql TEXT"), QStringLiteral("die Abfrage")},
          {QStringLiteral("--csv DATEI"), QStringLiteral("als CSV in DATEI schreiben")},
          {QStringLiteral("--header"), QStringLiteral("erste Zeile mit den Feldnamen (nur CSV)")},
          {QStringLiteral("--xml DATEI"), QStringLiteral("als XML-Datenpaket in DATEI schreiben")}}
             + allDatabasesOptions(QStringLiteral("\u201EKunde_Meier: ok (1 Datei, 0,3 s)\u201C"),
                                   QStringLiteral("Jede Datenbank schreibt ihre Datei in ein eigenes Verzeichnis "
                                                  "neben DATEI, benannt nach dem Profil (Zeichen, die kein "
                                                  "Dateiname trägt, als \u201E_\u201C)")),
         true},
        {QStringLiteral("run"), QStringLiteral("[--continue] DATEI VERBINDUNG"),
         QStringLiteral("Skript Anweisung für Anweisung ausführen"),
         QStringLiteral("Führt das Skript DATEI Anweisung für Anweisung aus, gelesen wie in der SQL-Konsole nach den "
                        "Regeln der Datenbankart, und gibt je Anweisung ihre Meldung aus, die Zeilen einer Abfrage "
                        "als CSV. Ein Fehler nennt die Anweisung mit Nummer und Zeile (\u201ESql Nr. 12 (Zeile 240): "
                        "\u2026\u201C); ohne --continue endet der Lauf beim ersten Fehler. Daten\u00E4nderungen "
                        "werden gesammelt festgeschrieben: bei COMMIT, vor jeder Definition (CREATE, ALTER, DROP "
                        "\u2026) und am Ende, auch nach einem Fehler. ")
             + ScriptReadingRules() + u' ' + scriptFileRules(),
         QList<BatchOptionHelp>{{QStringLiteral("--continue"),
                                 QStringLiteral("nach einem Fehler mit der nächsten Anweisung weitermachen")}}
             + allDatabasesOptions(QStringLiteral("\u201EKunde_Meier: ok (12 Anweisungen, 3,2 s)\u201C, "
                                                  "\u201EKunde_Huber: Fehler in Sql Nr. 4 (Zeile 31): \u2026\u201C")),
         true},
        {QStringLiteral("generators"), QStringLiteral("[--set WERT NAME...] VERBINDUNG"),
         QStringLiteral("Generatoren auflisten (NAME;WERT) oder setzen"),
         QStringLiteral("Ohne --set gibt der Befehl je Generator (Oracle: Sequenz) \u201ENAME;WERT\u201C aus; "
                        "mit --set setzt er die genannten Generatoren auf WERT."),
         {{QStringLiteral("--set WERT NAME..."),
           QStringLiteral("die Generatoren NAME auf WERT setzen (ganze Zahl von -2147483648 bis 2147483647)")}},
         true},
        {QStringLiteral("structure"), QStringLiteral("[--pdf DATEI] TABELLE... VERBINDUNG"),
         QStringLiteral("Struktur der Tabellen ausgeben (Tabelle;Feldname;Typ) oder als PDF"),
         QStringLiteral("Gibt je Feld der Tabellen \u201ETabelle;Feldname;Typ\u201C aus, wie der Strukturbericht "
                        "sie f\u00FChrt (UTF-8); mit --pdf schreibt er den Strukturbericht als PDF-Datei. Eine "
                        "Tabelle, die sich nicht lesen l\u00E4sst, fehlt wie im Bericht."),
         {{QStringLiteral("--pdf DATEI"), QStringLiteral("den Strukturbericht als PDF in DATEI schreiben")}},
         true},
        {QStringLiteral("statistics"), QStringLiteral("TABELLE... VERBINDUNG"),
         QStringLiteral("Statistik der Indizes neu berechnen"),
         QStringLiteral("Berechnet die Statistik der Indizes der Tabellen neu wie \u201EID&X Statistics\u201C "
                        "(Firebird: SET STATISTICS INDEX je Index, Oracle: ANALYZE TABLE, SQL Server und MySQL: "
                        "nichts) und gibt je behandeltem Index \u201ETabelle;Index\u201C aus (Oracle: "
                        "\u201ETabelle;*\u201C je Tabelle)."),
         {},
         true},
        {QStringLiteral("demo"), QStringLiteral("ORDNER"), QStringLiteral("Demo-Datenbank mit Profil anlegen"),
         QStringLiteral("Legt in ORDNER die Demo-Datenbank quendra-demo.fdb an (eingebettetes Firebird: Kunden, "
                        "Artikel, Aufträge und Auftragspositionen mit Fremdschlüsseln, Generatoren und rund 6.000 "
                        "Zeilen) und daneben ihre Profildatei quendra-demo.ini. Eine vorhandene Datei bleibt, wie "
                        "sie ist."),
         {},
         false},
    };
}

QString indented(int spaces, const QString &text)
{
    return QString(spaces, u' ') + text + u'\n';
}

QString optionLines(const QList<BatchOptionHelp> &options)
{
    QString text;
    for (const BatchOptionHelp &option : options)
        text += indented(2, option.option) + indented(6, option.text);
    return text;
}

QString connectionSection()
{
    return QStringLiteral("Verbindung der Datenbankbefehle (VERBINDUNG), eine der beiden Formen, wahlweise mit Wartezeit:\n")
        + optionLines(BatchConnectionHelp());
}

QString exitStatusSection()
{
    QString text = QStringLiteral("Exit-Status:\n");
    for (const BatchOptionHelp &status : BatchExitStatusHelp())
        text += indented(2, status.option) + indented(6, status.text);
    return text;
}

QString exampleLines(const QList<BatchExampleHelp> &examples)
{
    QString text;
    for (const BatchExampleHelp &example : examples)
        text += indented(2, ShellCommandLine(example.arguments)) + indented(6, example.text);
    return text;
}

QString synopsisOf(const BatchCommandHelp &command)
{
    return ProgramName + u' ' + command.name + u' ' + command.synopsis;
}

QList<BatchExampleHelp> examplesOf(const QString &commandName)
{
    QList<BatchExampleHelp> examples;
    for (const BatchExampleHelp &example : BatchExamples()) {
        if (example.arguments.value(0) == commandName)
            examples.append(example);
    }
    return examples;
}

// ---- roff ------------------------------------------------------------------

// Text for a roff line: backslashes and minus signs escaped (a "-" stays a
// hyphen-minus, which options need), a leading dot or quote made harmless.
QString roff(QString text)
{
    text.replace(u'\\', QStringLiteral("\\e"));
    text.replace(u'-', QStringLiteral("\\-"));
    if (text.startsWith(u'.') || text.startsWith(u'\''))
        text.prepend(QStringLiteral("\\&"));
    return text;
}

QString roffTaggedList(const QList<BatchOptionHelp> &entries)
{
    QString page;
    for (const BatchOptionHelp &entry : entries)
        page += QStringLiteral(".TP\n.B ") + roff(entry.option) + u'\n' + roff(entry.text) + u'\n';
    return page;
}

QString roffExamples(const QList<BatchExampleHelp> &examples)
{
    QString page;
    for (const BatchExampleHelp &example : examples) {
        page += QStringLiteral(".PP\n") + roff(example.text) + QStringLiteral("\n.RS\n.EX\n")
            + roff(ShellCommandLine(example.arguments)) + QStringLiteral("\n.EE\n.RE\n");
    }
    return page;
}

} // namespace

const QList<BatchCommandHelp> &BatchCommandHelps()
{
    static const QList<BatchCommandHelp> commands = makeCommands();
    return commands;
}

const BatchCommandHelp *FindBatchCommandHelp(const QString &name)
{
    for (const BatchCommandHelp &command : BatchCommandHelps()) {
        if (command.name == name)
            return &command;
    }
    return nullptr;
}

const QList<BatchOptionHelp> &BatchConnectionHelp()
{
    static const QList<BatchOptionHelp> forms{
        {QStringLiteral("--kind ib|ora|ms|my --connect TEXT"),
         QStringLiteral("Datenbankart und Verbindungstext wie im Öffnen-Dialog der Art, Felder durch \u201E;\u201C "
                        "getrennt: ib und ora \u201EDatenbank;Benutzer;Passwort\u201C, ms und my "
                        "\u201EServer;Datenbank;Benutzer;Passwort\u201C")},
        {QStringLiteral("--profile INIDATEI [--name NAME]"),
         QStringLiteral("ein Profil aus dem Abschnitt [Datenbanken] der Profildatei; ohne --name das einzige")},
        {QStringLiteral("--password-stdin"),
         QStringLiteral("zu --connect mit leerem Passwortfeld: das Passwort ist die erste Zeile der Standardeingabe; "
                        "ohne die Option gilt die Umgebungsvariable QUENDRA_PASSWORD, wenn sie gesetzt ist. Ein "
                        "Passwort im Verbindungstext selbst ist in der Prozessliste sichtbar (Warnung)")},
        {QStringLiteral("--connect-timeout SEKUNDEN"),
         QStringLiteral("zu beiden Formen: so lange wartet das \u00D6ffnen h\u00F6chstens auf den Server; ohne die "
                        "Option gilt ConnectTimeout im Abschnitt [Verbindung] der Programm-Inidatei, sonst 15")},
    };
    return forms;
}

const QList<BatchOptionHelp> &BatchExitStatusHelp()
{
    static const QList<BatchOptionHelp> statuses{
        {QStringLiteral("0"), QStringLiteral("Erfolg")},
        {QStringLiteral("1"), QStringLiteral("Fehler; die Meldung steht auf der Standardfehlerausgabe")},
        {QStringLiteral("2"),
         QStringLiteral("falscher Aufruf (unbekannter Befehl, fehlende oder unbekannte Option); die Aufrufhilfe "
                        "steht auf der Standardfehlerausgabe")},
    };
    return statuses;
}

const QList<BatchExampleHelp> &BatchExamples()
{
    static const QList<BatchExampleHelp> examples{
        {{QStringLiteral("demo"), QStringLiteral("demo")},
         QStringLiteral("legt die Demo-Datenbank und ihr Profil im Ordner demo an")},
        {{QStringLiteral("tables"), QStringLiteral("--profile"), DemoProfile},
         QStringLiteral("listet die Tabellen der Demo-Datenbank")},
        {{QStringLiteral("count"), QStringLiteral("KUNDEN"), QStringLiteral("AUFTRAG"), QStringLiteral("--profile"),
          DemoProfile},
         QStringLiteral("zählt die Kunden und die Aufträge")},
        {{QStringLiteral("query"), QStringLiteral("--sql"),
          QStringLiteral("select NAME, ORT from KUNDEN where ORT = 'Köln'"), QStringLiteral("--csv"),
          QStringLiteral("koeln.csv"), QStringLiteral("--header"), QStringLiteral("--profile"), DemoProfile},
         QStringLiteral("schreibt die Kunden aus Köln nach koeln.csv")},
        {{QStringLiteral("export"), QStringLiteral("--dir"), QStringLiteral("."), QStringLiteral("--header"),
          QStringLiteral("ARTIKEL"), QStringLiteral("--profile"), DemoProfile},
         QStringLiteral("exportiert die Artikel nach ARTIKEL.csv")},
        {{QStringLiteral("generators"), QStringLiteral("--profile"), DemoProfile},
         QStringLiteral("zeigt die Generatoren mit ihren Werten")},
    };
    return examples;
}

QString ShellCommandLine(const QStringList &arguments)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_./=:,+@%-]+$"));
    QStringList words{ProgramName};
    for (const QString &argument : arguments) {
        if (plain.match(argument).hasMatch())
            words.append(argument);
        else if (!argument.contains(QRegularExpression(QStringLiteral("[\"$`\\\\!]"))))
            words.append(u'"' + argument + u'"');
        else
            words.append(u'\'' + QString(argument).replace(u'\'', QStringLiteral("'\\''")) + u'\'');
    }
    return words.join(u' ');
}

QString BatchOverviewText()
{
    QString text = QStringLiteral("Aufruf: quendra-batch BEFEHL [OPTIONEN]\n"
                                  "       quendra-batch BEFEHL --help\n"
                                  "       quendra-batch --help | --version\n"
                                  "\nBefehle:\n");
    for (const BatchCommandHelp &command : BatchCommandHelps()) {
        text += indented(2, synopsisOf(command)) + indented(6, command.summary);
        for (const BatchOptionHelp &option : command.options)
            text += indented(6, option.option) + indented(10, option.text);
    }
    text += u'\n' + connectionSection() + u'\n' + exitStatusSection()
        + QStringLiteral("\nBeispiele mit der Demo-Datenbank (im selben Ordner nacheinander):\n")
        + exampleLines(BatchExamples());
    return text;
}

QString BatchCommandHelpText(const BatchCommandHelp &command)
{
    QString text = QStringLiteral("Aufruf: ") + synopsisOf(command) + u'\n' + command.description + u'\n';
    if (!command.options.isEmpty())
        text += QStringLiteral("\nOptionen:\n") + optionLines(command.options);
    if (command.usesConnection)
        text += u'\n' + connectionSection();
    if (const QList<BatchExampleHelp> examples = examplesOf(command.name); !examples.isEmpty())
        text += QStringLiteral("\nBeispiele:\n") + exampleLines(examples);
    return text;
}

QString BatchVersionText()
{
    return ProgramName + u' ' + ProgramVersion() + u'\n';
}

QString BatchManPage()
{
    QString page = QStringLiteral(".TH QUENDRA-BATCH 1 \"\" \"Quendra %1\" \"Benutzerbefehle\"\n"
                                  ".\\\" Written by quendra-batch --man from its help table; do not edit.\n"
                                  ".nh\n.ad l\n"
                                  ".SH NAME\n"
                                  "quendra\\-batch \\- die Befehle von Quendra ohne Fenster\n"
                                  ".SH ÜBERSICHT\n")
                       .arg(roff(ProgramVersion()));
    for (const BatchCommandHelp &command : BatchCommandHelps())
        page += QStringLiteral(".B ") + roff(synopsisOf(command)) + QStringLiteral("\n.br\n");
    page += QStringLiteral(".B quendra\\-batch \\-\\-help | \\-\\-version\n"
                           ".SH BESCHREIBUNG\n"
                           "quendra\\-batch führt die Text-, Datei- und Datenbankarbeiten von Quendra ohne Fenster "
                           "aus. Jeder Befehl erklärt sich mit\n"
                           ".B quendra\\-batch BEFEHL \\-\\-help\n"
                           "selbst. Meldungen und Fehler sind deutsch.\n"
                           ".SH BEFEHLE\n");
    for (const BatchCommandHelp &command : BatchCommandHelps()) {
        page += QStringLiteral(".SS ") + roff(command.name) + u'\n' + roff(command.summary) + u'\n'
            + QStringLiteral(".PP\n.B ") + roff(synopsisOf(command)) + QStringLiteral("\n.PP\n")
            + roff(command.description) + u'\n' + roffTaggedList(command.options);
    }
    page += QStringLiteral(".SH VERBINDUNG\n") + roff(QStringLiteral("Die Datenbankbefehle nehmen VERBINDUNG in einer "
                                                                      "der beiden Formen, wahlweise mit Wartezeit:"))
        + u'\n' + roffTaggedList(BatchConnectionHelp());
    page += QStringLiteral(".SH EXIT-STATUS\n") + roffTaggedList(BatchExitStatusHelp());
    page += QStringLiteral(".SH BEISPIELE\n")
        + roff(QStringLiteral("Mit der Demo-Datenbank, im selben Ordner nacheinander:")) + u'\n'
        + roffExamples(BatchExamples());
    page += QStringLiteral(".SH SIEHE AUCH\n.BR quendra (1)\n");
    return page;
}
