// run and count with --all: every profile of a file (or those --name picks),
// each database on its own connection, N at a time. Firebird databases,
// a MariaDB database and a silent stand-in on 127.0.0.1 in one file: the
// stand-in is reported as unreachable, the others do their work, and a
// database's lines are never mixed with another's.

#include "BatchDataSupport.h"
#include "db/SqlConnection.h"
#include "db/firebird/FirebirdBackend.h"
#include "profiles/ConnectionProfile.h"
#include "support/FirebirdTestFolder.h"
#include "support/MariaDbTestServer.h"
#include "support/ScriptCases.h"
#include "../db/DeadServers.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>

using namespace BatchDataSupport;

// Each test builds its Firebird databases in m_dir and writes a profile ini that lists them under
// [Datenbanken]. It then runs quendra-batch with --all and checks the summary lines, each
// profile's output lines and what the databases hold afterwards.
class TestBatchAll : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void runWorksOnEveryDatabase();
    void countOverFirebirdProfiles_data();
    void countOverFirebirdProfiles();
    void countNamesTheFirstFailingTable();
    void filesGoIntoAFolderPerProfile_data();
    void filesGoIntoAFolderPerProfile();
    void wrongCallsAreUsageErrors_data();
    void wrongCallsAreUsageErrors();
    void signalStopsRunningAndStartsNoMore_data();
    void signalStopsRunningAndStartsNoMore();

private:
    // A new Firebird database with table ARTIKEL holding `rows` records.
    QString firebirdDatabase(const QString &name, int rows);
    // Writes the text as UTF-8 under a numbered name, and returns an empty string when the write
    // fails.
    QString writeFile(const QString &name, const QString &text);
    // Opens a connection of the kind the suffix gives and returns the rows of the query. When the
    // connection cannot be prepared it returns a one-line message, so the QCOMPARE shows why.
    QStringList probe(const QString &suffix, const QString &connectText, const QString &query);

    QTemporaryDir m_dir;
    // Shared by firebirdDatabase, writeFile and the output folders. It is never reset, so each
    // name made during the whole test case is unique, across data rows as well.
    int m_number = 0;
};

void TestBatchAll::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The Firebird lock files go into the temporary folder, so the runs leave nothing outside it.
    QVERIFY(FirebirdTestFolder::useLockFolderIn(m_dir.path()));
}

QString TestBatchAll::firebirdDatabase(const QString &name, int rows)
{
    // Example: the fifth name made gives nord_5.fdb, so data rows that build nord again get a new
    // file.
    const QString path = m_dir.filePath(QStringLiteral("%1_%2.fdb").arg(name).arg(++m_number));
    CreateFirebirdDatabase(path, QStringLiteral("WIN1252"));
    SqlConnection connection;
    // On failure the path comes back empty, and the caller puts that empty text into its profile
    // file.
    if (!PrepareConnection(connection, QStringLiteral(".ib"), path))
        return QString();
    connection.open();
    connection.executeDirect(QStringLiteral("create table ARTIKEL (NR integer)"));
    // Rows are inserted one by one with NR running from 1 to rows, so a count of ARTIKEL equals
    // rows.
    for (int i = 1; i <= rows; ++i)
        connection.executeDirect(QStringLiteral("insert into ARTIKEL values (%1)").arg(i));
    connection.close();
    return path;
}

QString TestBatchAll::writeFile(const QString &name, const QString &text)
{
    // The number comes first, as in 7_kunden.ini, so a file written again by a later row does not
    // overwrite an earlier one.
    const QString path = m_dir.filePath(QStringLiteral("%1_%2").arg(++m_number).arg(name));
    return writeBytes(path, text.toUtf8()) ? path : QString();
}

QStringList TestBatchAll::probe(const QString &suffix, const QString &connectText, const QString &query)
{
    SqlConnection connection;
    if (!PrepareConnection(connection, suffix, connectText))
        return {QStringLiteral("Verbindung nicht vorbereitet")};
    connection.open();
    const QStringList rows = ScriptCases::probeRows(connection, {query});
    connection.close();
    return rows;
}

// The lines before the summary of each database, in order: every line
// carries one of the profile names, and is whole.
static QMap<QString, QStringList> linesByProfile(const QStringList &lines, const QStringList &labels)
{
    // The label is the text before the first ": ". A line from another source, or two outputs run
    // together, lands under "?". For a known label the rest of the line is kept whole:
    // "Kunde_Meier: SQL erfolgreich: 1 Records in 3 Ticks" becomes "SQL erfolgreich: 1 Records in
    // 3 Ticks".
    QMap<QString, QStringList> result;
    for (const QString &line : lines) {
        const QString label = line.section(QStringLiteral(": "), 0, 0);
        if (!labels.contains(label))
            result[QStringLiteral("?")].append(line);
        else
            result[label].append(line.section(QStringLiteral(": "), 1));
    }
    return result;
}

// The output of the script below on a database where it ran through.
static bool ranThrough(const QStringList &lines)
{
    // The 12 lines expected: one DDL line for the CREATE, ten insert lines of exactly one record
    // each, and the count 10 from the select.
    static const QRegularExpression insert(QStringLiteral("^SQL erfolgreich: 1 Records in \\d+ Ticks$"));
    if (lines.size() != 12 || lines.first() != QLatin1String("DDL-SQL erfolgreich") || lines.last() != QLatin1String("10"))
        return false;
    return std::all_of(lines.begin() + 1, lines.end() - 1,
                       [](const QString &line) { return insert.match(line).hasMatch(); });
}

void TestBatchAll::runWorksOnEveryDatabase()
{
    // Skipped where no MariaDB test server is available.
    QUENDRA_SKIP_WITHOUT_MARIADB();
    const QString meier = firebirdDatabase(QStringLiteral("meier"), 0);
    const QString schulz = firebirdDatabase(QStringLiteral("schulz"), 0);
    // Huber has the table already: the script's CREATE fails there.
    const QString huber = firebirdDatabase(QStringLiteral("huber"), 0);
    {
        SqlConnection connection;
        QVERIFY(PrepareConnection(connection, QStringLiteral(".ib"), huber));
        connection.open();
        connection.executeDirect(QStringLiteral("create table KUNDE (NR integer)"));
        connection.close();
    }
    const MariaDbTestServer::ScratchDatabase maria(QStringLiteral("alle"));
    const QString mariaText = MariaDbTestServer::connectionText(maria.name());
    // Its port gives the profile that must be reported unreachable after the 2 s connect timeout.
    const DeadServers::SilentServer silent;

    // One comment line, CREATE, ten inserts and a select make the 12 statements that the ok lines
    // report.
    QString script = QStringLiteral("-- Kunden\ncreate table KUNDE (NR integer);\n");
    for (int i = 1; i <= 10; ++i)
        script += QStringLiteral("insert into KUNDE values (%1);\n").arg(i);
    script += QStringLiteral("select count(*) from KUNDE;\n");
    // A .my key is a MariaDB profile, and its label drops the suffix. The entry of the unreachable
    // profile holds host:port, database, user and password. Its password must never show up in the
    // output or the log.
    const QString profiles = writeFile(
        QStringLiteral("kunden.ini"),
        QStringLiteral("[Datenbanken]\nKunde_Meier=%1\nKunde_Huber=%2\nKunde_Maria.my=%3\n"
                       "Kunde_Alt.my=127.0.0.1:%4;alt;anna;geheim123\nKunde_Schulz=%5\n")
            .arg(meier, huber, mariaText)
            .arg(silent.port())
            .arg(schulz));

    QElapsedTimer clock;
    clock.start();
    const BatchRun run = runBatch({QStringLiteral("run"), writeFile(QStringLiteral("kunden.sql"), script),
                                   QStringLiteral("--all"), QStringLiteral("--profile"), profiles,
                                   QStringLiteral("--connect-timeout"), QStringLiteral("2"),
                                   QStringLiteral("--log-dir"), m_dir.filePath(QStringLiteral("protokolle"))});
    // Exit code 1 because one database fails and one cannot be reached, even though three succeed.
    QVERIFY2(run.exitCode == 1, describe(run));
    // The duration is only logged; no limit is checked.
    qInfo("The run over five databases with a silent one took %lld ms", qint64(clock.elapsed()));

    QStringList lines = run.out.split(u'\n', Qt::SkipEmptyParts);
    QVERIFY2(lines.size() >= 5, describe(run));
    // The last five lines are the summaries, one per profile in the order of the file; everything
    // before them is work output.
    const QStringList summary = lines.mid(lines.size() - 5);
    lines = lines.mid(0, lines.size() - 5);
    // The duration is written with a decimal comma, as in "ok (12 Anweisungen, 1,3 s)".
    const QRegularExpression okLine(QStringLiteral("^ok \\(12 Anweisungen, \\d+,\\d s\\)$"));
    QCOMPARE(summary.at(0).section(QStringLiteral(": "), 0, 0), QStringLiteral("Kunde_Meier"));
    QVERIFY2(okLine.match(summary.at(0).section(QStringLiteral(": "), 1)).hasMatch(), describe(run));
    QVERIFY2(summary.at(1).startsWith(QStringLiteral("Kunde_Huber: Fehler in Sql Nr. 1 (Zeile 1): Das SQL konnte "
                                                     "nicht ausgeführt werden:")),
             qPrintable(summary.join(u'\n')));
    QVERIFY2(okLine.match(summary.at(2).section(QStringLiteral(": "), 1)).hasMatch(), describe(run));
    QCOMPARE(summary.at(3), QStringLiteral("Kunde_Alt: nicht erreichbar (Zeitüberschreitung nach 2 s)"));
    QVERIFY2(okLine.match(summary.at(4).section(QStringLiteral(": "), 1)).hasMatch(), describe(run));
    // The password of the unreachable profile must not appear on either stream.
    QVERIFY2(!run.out.contains(QStringLiteral("geheim123")) && !run.err.contains(QStringLiteral("geheim123")),
             describe(run));
    // The log is named after the profile's label and ends with the same summary line as standard
    // output.
    const QString altLog = QString::fromUtf8(readBytes(m_dir.filePath(QStringLiteral("protokolle/Kunde_Alt.log"))));
    QVERIFY2(altLog.contains(QStringLiteral("Der Datenbankserver hat nicht innerhalb von 2 Sekunden geantwortet"))
                 && altLog.endsWith(QStringLiteral("Kunde_Alt: nicht erreichbar (Zeitüberschreitung nach 2 s)\n"))
                 && !altLog.contains(QStringLiteral("geheim123")),
             qPrintable(altLog));

    const QStringList labels{QStringLiteral("Kunde_Meier"), QStringLiteral("Kunde_Huber"), QStringLiteral("Kunde_Maria"),
                             QStringLiteral("Kunde_Alt"), QStringLiteral("Kunde_Schulz")};
    const QMap<QString, QStringList> out = linesByProfile(lines, labels);
    QVERIFY2(!out.contains(QStringLiteral("?")), describe(run));
    // Each successful profile's own lines must form the whole expected sequence in order, so lines
    // of parallel runs may interleave only as whole lines.
    for (const QString &label : {u"Kunde_Meier"_qs, u"Kunde_Maria"_qs, u"Kunde_Schulz"_qs})
        QVERIFY2(ranThrough(out.value(label)), qPrintable(label + u'\n' + out.value(label).join(u'\n')));
    // A profile that failed at once or never connected writes nothing to standard output before
    // its summary.
    QVERIFY2(!out.contains(QStringLiteral("Kunde_Huber")) && !out.contains(QStringLiteral("Kunde_Alt")), describe(run));
    const QMap<QString, QStringList> err = linesByProfile(run.err.split(u'\n', Qt::SkipEmptyParts), labels);
    QVERIFY2(!err.contains(QStringLiteral("?")), describe(run));
    // Error lines on standard error carry the profile's label too, and the failing profile's first
    // one names the statement.
    QVERIFY2(err.value(QStringLiteral("Kunde_Huber")).value(0).startsWith(QStringLiteral("Sql Nr. 1 (Zeile 1): ")),
             describe(run));
    QVERIFY2(err.value(QStringLiteral("Kunde_Alt"))
                 .join(u' ')
                 .contains(QStringLiteral("Der Datenbankserver hat nicht innerhalb von 2 Sekunden geantwortet")),
             describe(run));

    // The failing and the unreachable database did not stop the others.
    QCOMPARE(probe(QStringLiteral(".ib"), meier, QStringLiteral("select count(*) from KUNDE")), QStringList{u"10"_qs});
    QCOMPARE(probe(QStringLiteral(".ib"), schulz, QStringLiteral("select count(*) from KUNDE")), QStringList{u"10"_qs});
    QCOMPARE(probe(QStringLiteral(".my"), mariaText, QStringLiteral("select count(*) from KUNDE")),
             QStringList{u"10"_qs});
    // The table that already existed is still empty: the run on that database stopped at the
    // failing CREATE, before any insert.
    QCOMPARE(probe(QStringLiteral(".ib"), huber, QStringLiteral("select count(*) from KUNDE")), QStringList{u"0"_qs});
}

void TestBatchAll::countOverFirebirdProfiles_data()
{
    QTest::addColumn<QStringList>("extra");
    QTest::addColumn<QStringList>("expected");   // the summary, in the file's order
    // These are only prefixes, since a duration follows; the summaries are compared with
    // startsWith.
    const QString a = QStringLiteral("Lager_Nord: ok (1 Tabelle, ");
    const QString b = QStringLiteral("Lager_Sued: ok (1 Tabelle, ");
    const QString c = QStringLiteral("Buero: ok (1 Tabelle, ");
    QTest::newRow("every profile, one at a time") << QStringList{QStringLiteral("--parallel"), QStringLiteral("1")}
                                                  << QStringList{a, b, c};
    // The pattern matches without letter case: lager_* picks both Lager profiles but not Buero.
    QTest::newRow("star") << QStringList{QStringLiteral("--name"), QStringLiteral("lager_*")} << QStringList{a, b};
    QTest::newRow("question mark")
        << QStringList{QStringLiteral("--name"), QStringLiteral("Lager_S??d"), QStringLiteral("--parallel"),
                       QStringLiteral("8")}
        << QStringList{b};
    // The pattern is matched against the key with its suffix (Buero.ib), while the summary shows
    // the label Buero.
    QTest::newRow("key with suffix") << QStringList{QStringLiteral("--name"), QStringLiteral("B*.IB")}
                                     << QStringList{c};
}

void TestBatchAll::countOverFirebirdProfiles()
{
    QFETCH(QStringList, extra);
    QFETCH(QStringList, expected);
    const QString nord = firebirdDatabase(QStringLiteral("nord"), 3);
    const QString sued = firebirdDatabase(QStringLiteral("sued"), 5);
    const QString buero = firebirdDatabase(QStringLiteral("buero"), 7);
    const QString profiles = writeFile(
        QStringLiteral("lager.ini"),
        QStringLiteral("[Datenbanken]\nLager_Nord=%1\nLager_Sued=%2\nBuero.ib=%3\n").arg(nord, sued, buero));
    const BatchRun run = runBatch(QStringList{QStringLiteral("count"), QStringLiteral("ARTIKEL"), QStringLiteral("--all"),
                                              QStringLiteral("--profile"), profiles}
                                  + extra);
    QVERIFY2(run.exitCode == 0, describe(run));
    QVERIFY2(run.err.isEmpty(), describe(run));
    const QStringList lines = run.out.split(u'\n', Qt::SkipEmptyParts);
    // First one count line per profile, then one summary line per profile.
    QCOMPARE(lines.size(), 2 * expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        const QString label = expected.at(i).section(QStringLiteral(": "), 0, 0);
        // The row counts given to firebirdDatabase above: 3 for Lager_Nord, 5 for Lager_Sued and 7
        // for Buero.
        const QString count = label == QLatin1String("Lager_Nord") ? u"3"_qs : label == QLatin1String("Lager_Sued") ? u"5"_qs : u"7"_qs;
        // Count lines may come in any order, since the runs can overlap, so they are looked for
        // anywhere in the first half. The summaries are checked by position, in file order.
        QVERIFY2(lines.mid(0, expected.size()).contains(QStringLiteral("%1: ARTIKEL;%2").arg(label, count)),
                 describe(run));
        QVERIFY2(lines.at(expected.size() + i).startsWith(expected.at(i)), describe(run));
    }
}

// A table missing in one database fails that database only; its summary
// names the table, the other tables of it are still counted.
void TestBatchAll::countNamesTheFirstFailingTable()
{
    const QString nord = firebirdDatabase(QStringLiteral("nord"), 2);
    // Only the second database gets an empty LAGER table; the first has none.
    const QString sued = firebirdDatabase(QStringLiteral("sued"), 6);
    {
        SqlConnection connection;
        QVERIFY(PrepareConnection(connection, QStringLiteral(".ib"), sued));
        connection.open();
        connection.executeDirect(QStringLiteral("create table LAGER (NR integer)"));
        connection.close();
    }
    const QString profiles = writeFile(QStringLiteral("zwei.ini"),
                                       QStringLiteral("[Datenbanken]\nNord=%1\nSued=%2\n").arg(nord, sued));
    // LAGER is counted before ARTIKEL, so the first database fails on its first table.
    const BatchRun run = runBatch({QStringLiteral("count"), QStringLiteral("LAGER"), QStringLiteral("ARTIKEL"),
                                   QStringLiteral("--all"), QStringLiteral("--profile"), profiles});
    QVERIFY2(run.exitCode == 1, describe(run));
    const QStringList lines = run.out.split(u'\n', Qt::SkipEmptyParts);
    // A failing table does not stop that database: Nord still reports ARTIKEL;2.
    QVERIFY2(lines.contains(QStringLiteral("Nord: ARTIKEL;2")) && lines.contains(QStringLiteral("Sued: LAGER;0"))
                 && lines.contains(QStringLiteral("Sued: ARTIKEL;6")),
             describe(run));
    // Summaries are the last two lines, in file order; Nord's names the table that failed.
    QVERIFY2(lines.value(lines.size() - 2).startsWith(QStringLiteral("Nord: Fehler bei Tabelle LAGER: ")), describe(run));
    QVERIFY2(lines.value(lines.size() - 1).startsWith(QStringLiteral("Sued: ok (2 Tabellen, ")), describe(run));
    // Standard error holds exactly one line, Nord's error.
    QVERIFY2(run.err.startsWith(QStringLiteral("Nord: ")) && run.err.count(u'\n') == 1, describe(run));
}

void TestBatchAll::filesGoIntoAFolderPerProfile_data()
{
    QTest::addColumn<QStringList>("args");     // {OUT}: the output folder
    QTest::addColumn<QString>("file");         // below the profile's folder
    QTest::addColumn<QString>("summaryItems");
    // Each row writes through a different command; {OUT} in the arguments becomes the output
    // folder, and summaryItems is what the ok summary counts.
    QTest::newRow("export --dir") << QStringList{QStringLiteral("export"), QStringLiteral("--dir"), QStringLiteral("{OUT}"),
                                                 QStringLiteral("ARTIKEL")}
                                  << "ARTIKEL.csv" << "1 Tabelle";
    QTest::newRow("query --csv") << QStringList{QStringLiteral("query"), QStringLiteral("--sql"),
                                                QStringLiteral("select NR from ARTIKEL order by NR"),
                                                QStringLiteral("--csv"), QStringLiteral("{OUT}/liste.csv")}
                                 << "liste.csv" << "1 Datei";
    QTest::newRow("query --xml") << QStringList{QStringLiteral("query"), QStringLiteral("--sql"),
                                                QStringLiteral("select NR from ARTIKEL order by NR"),
                                                QStringLiteral("--xml"), QStringLiteral("{OUT}/liste.xml")}
                                 << "liste.xml" << "1 Datei";
}

// Each database writes into a folder named after its profile; a name with
// a path separator, ".." and characters no file system takes stays inside
// the output folder. --log-dir keeps a
// log per profile with its summary line.
void TestBatchAll::filesGoIntoAFolderPerProfile()
{
    QFETCH(QStringList, args);
    QFETCH(QString, file);
    QFETCH(QString, summaryItems);
    const QString nord = firebirdDatabase(QStringLiteral("nord"), 3);
    const QString boese = firebirdDatabase(QStringLiteral("boese"), 4);
    const QString profiles = writeFile(QStringLiteral("ausgabe.ini"),
                                       QStringLiteral("[Datenbanken]\nKunde_Nord=%1\n..\\Kunde:Süd*=%2\n").arg(nord, boese));
    // A new top folder for each row, holding the output folder and the log folder beside it.
    const QString top = m_dir.filePath(QStringLiteral("ausgabe%1").arg(++m_number));
    const QString out = QDir(top).filePath(QStringLiteral("aus"));
    // Only the output folder is made here; the log folder must be created by the run itself.
    QVERIFY(QDir().mkpath(out));
    const QString logs = QDir(top).filePath(QStringLiteral("protokolle"));
    args.replaceInStrings(QStringLiteral("{OUT}"), out);
    const BatchRun run = runBatch(args + QStringList{QStringLiteral("--all"), QStringLiteral("--profile"), profiles,
                                                     QStringLiteral("--log-dir"), logs});
    QVERIFY2(run.exitCode == 0, describe(run));
    // Expected is the folder __Kunde_Süd_ for the key with odd characters, inside the output
    // folder.
    QVERIFY2(QDir(out).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name)
                 == (QStringList{u"Kunde_Nord"_qs, u"__Kunde_Süd_"_qs}),
             describe(run));
    // Nothing was written beside aus and protokolle, so no name reached above the output folder.
    QCOMPARE(QDir(top).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name),
             (QStringList{u"aus"_qs, u"protokolle"_qs}));
    const QByteArray nordFile = readBytes(QDir(out).filePath(u"Kunde_Nord/"_qs + file));
    const QByteArray suedFile = readBytes(QDir(out).filePath(u"__Kunde_Süd_/"_qs + file));
    // The two databases hold 3 and 4 rows, so the files must differ.
    QVERIFY2(!nordFile.isEmpty() && !suedFile.isEmpty() && nordFile != suedFile, describe(run));
    if (file.endsWith(QLatin1String(".csv")))
        QCOMPARE(nordFile, QByteArray("1\r\n2\r\n3\r\n").replace("\r\n", nordFile.contains('\r') ? "\r\n" : "\n"));

    const QString nordLog = QString::fromUtf8(readBytes(QDir(logs).filePath(u"Kunde_Nord.log"_qs)));
    // The log begins with the profile's summary line.
    QVERIFY2(nordLog.startsWith(u"Kunde_Nord: ok ("_qs + summaryItems), qPrintable(nordLog));
    QVERIFY(QFileInfo::exists(QDir(logs).filePath(u"__Kunde_Süd_.log"_qs)));
    // On standard output the summary shows the key as written, not the folder name; the leading
    // newline makes sure it starts a line.
    QVERIFY2(run.out.contains(u"\n..\\Kunde:Süd*: ok ("_qs + summaryItems), describe(run));
}

void TestBatchAll::wrongCallsAreUsageErrors_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    // Each row must end with exit code 2, the message at the start of standard error and nothing
    // on standard output.
    QTest::newRow("--all with --connect")
        << QStringList{QStringLiteral("count"), QStringLiteral("--all"), QStringLiteral("--kind"), QStringLiteral("ib"),
                       QStringLiteral("--connect"), QStringLiteral("/tmp/x.fdb")}
        << "--all gilt nur mit --profile.";
    // The accepted range of --parallel is 1 to 64.
    QTest::newRow("--parallel 0")
        << QStringList{QStringLiteral("count"), QStringLiteral("--all"), QStringLiteral("--profile"),
                       QStringLiteral("{INI}"), QStringLiteral("--parallel"), QStringLiteral("0")}
        << "Ungültige Anzahl für --parallel: 0 (ganze Zahl von 1 bis 64)";
    QTest::newRow("--parallel without --all")
        << QStringList{QStringLiteral("run"), QStringLiteral("a.sql"), QStringLiteral("--profile"),
                       QStringLiteral("{INI}"), QStringLiteral("--parallel"), QStringLiteral("2")}
        << "--parallel gilt nur mit --all.";
    QTest::newRow("--log-dir without --all")
        << QStringList{QStringLiteral("count"), QStringLiteral("--profile"), QStringLiteral("{INI}"),
                       QStringLiteral("--log-dir"), QStringLiteral("/tmp")}
        << "--log-dir gilt nur mit --all.";
    // When no profile matches, the message lists the profiles there are, with their suffixes.
    QTest::newRow("no profile matches")
        << QStringList{QStringLiteral("count"), QStringLiteral("--all"), QStringLiteral("--profile"),
                       QStringLiteral("{INI}"), QStringLiteral("--name"), QStringLiteral("Z*")}
        << "Kein Profil in {INI} passt auf Z*. Vorhandene Profile:\n  Lager.ib\n";
}

void TestBatchAll::wrongCallsAreUsageErrors()
{
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    // /tmp/x.fdb is never opened: every row fails on its arguments before any connection is made.
    const QString profiles = writeFile(QStringLiteral("eins.ini"), QStringLiteral("[Datenbanken]\nLager=/tmp/x.fdb\n"));
    // Every {INI} in the arguments and in the message becomes the real file path, so the two
    // agree.
    args.replaceInStrings(QStringLiteral("{INI}"), profiles);
    message.replace(QStringLiteral("{INI}"), profiles);
    const BatchRun run = runBatch(args);
    QVERIFY2(run.exitCode == 2, describe(run));
    QVERIFY2(run.err.startsWith(message), describe(run));
    QVERIFY2(run.out.isEmpty(), describe(run));
}

void TestBatchAll::signalStopsRunningAndStartsNoMore_data()
{
    // The rows come from BatchEnvironment and give signalNumber and exitCode.
    BatchEnvironment::addSignalRows();
}

// Two databases run a query that would take hours; the signal stops both on
// the server, and the two queued ones are never opened.
void TestBatchAll::signalStopsRunningAndStartsNoMore()
{
    QFETCH(int, signalNumber);
    QFETCH(int, exitCode);
    QStringList paths;
    QString profileText = QStringLiteral("[Datenbanken]\n");
    // Four databases, Lang1 to Lang4, each with an empty ARTIKEL table.
    for (int i = 1; i <= 4; ++i) {
        paths.append(firebirdDatabase(QStringLiteral("lang"), 0));
        profileText += QStringLiteral("Lang%1=%2\n").arg(i).arg(paths.last());
    }
    // An insert and a commit, then a count over a four-fold cross join of rdb$types that keeps the
    // server busy.
    const QString script = writeFile(QStringLiteral("lang.sql"),
                                     QStringLiteral("insert into ARTIKEL values (1);\ncommit;\n"
                                                    "select count(*) from rdb$types a, rdb$types b, rdb$types c, "
                                                    "rdb$types d;\n"));
    QProcess process;
    BatchEnvironment::prepare(process);
    // With --parallel 2 only Lang1 and Lang2 start, and the other two wait for a free place.
    process.start(QStringLiteral(QUENDRA_BATCH_EXE),
                  {QStringLiteral("run"), script, QStringLiteral("--all"), QStringLiteral("--parallel"),
                   QStringLiteral("2"), QStringLiteral("--profile"),
                   writeFile(QStringLiteral("lang.ini"), profileText)});
    QVERIFY(process.waitForStarted());
    // Both running databases have made their insert before the signal.
    QString out;
    // readAllStandardOutput drains the buffer, so the text is collected across polls.
    const auto inserted = [&process, &out] {
        out += QString::fromUtf8(process.readAllStandardOutput());
        return out.contains(QStringLiteral("Lang1: SQL erfolgreich")) && out.contains(QStringLiteral("Lang2: SQL erfolgreich"));
    };
    // The signal is sent only once both inserts are reported, so it arrives while the long select
    // runs.
    QTRY_VERIFY_WITH_TIMEOUT(inserted(), 20000);
    ::kill(pid_t(process.processId()), signalNumber);
    // If the tool does not end within 30 s it is killed, so no process is left behind, and the row
    // fails.
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        QFAIL("quendra-batch did not end after the signal");
    }
    out += QString::fromUtf8(process.readAllStandardOutput());
    const QString err = QString::fromUtf8(process.readAllStandardError());
    QVERIFY2(process.exitCode() == exitCode, qPrintable(out + err));
    // "2 Anweisungen": the insert and the commit were done; the select was stopped.
    QVERIFY2(out.contains(QRegularExpression(QStringLiteral("^Lang1: abgebrochen \\(2 Anweisungen, \\d+,\\d s\\)$"),
                                             QRegularExpression::MultilineOption)),
             qPrintable(out));
    QVERIFY2(out.contains(QRegularExpression(QStringLiteral("^Lang2: abgebrochen"), QRegularExpression::MultilineOption)),
             qPrintable(out));
    // The queued profiles are reported last, in file order, as not started.
    QVERIFY2(out.endsWith(QStringLiteral("Lang3: nicht gestartet\nLang4: nicht gestartet\n")), qPrintable(out));
    QVERIFY2(err.contains(QStringLiteral("Die Ausführung wurde abgebrochen.")), qPrintable(err));
    // What ran before the stop is kept; the queued databases are untouched.
    for (int i = 0; i < 4; ++i) {
        // Lang1 and Lang2 keep their committed row; Lang3 and Lang4 were never opened and still
        // hold 0 rows.
        QCOMPARE(probe(QStringLiteral(".ib"), paths.at(i), QStringLiteral("select count(*) from ARTIKEL")),
                 QStringList{i < 2 ? u"1"_qs : u"0"_qs});
    }
}

// The guiless main is enough, since only processes and database connections are used.
QTEST_GUILESS_MAIN(TestBatchAll)
#include "tst_batch_all.moc"
