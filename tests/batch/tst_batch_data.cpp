/*
 * Builds one embedded Firebird database in a temporary folder with the WIN1252 character set,
 * creates ARTIKEL with two rows and an empty LEER, and runs each quendra-batch data command
 * against it through runBatch. Each test compares the exit status, standard output, standard error
 * and the files the command left in a fresh numbered folder. Direct connections are only opened
 * between runs, through execute or short scoped blocks, so the child process finds the database
 * file free. Tests that need further tables create them with execute and drop them before
 * finishing. Status 2 marks usage mistakes, 1 work that failed or was only partly done, 0 success.
 */
#include "BatchDataSupport.h"
#include "support/FirebirdTestFolder.h"
#include "common/FileUtils.h"
#include "db/Catalogue.h"
#include "db/SqlConnection.h"
#include "db/firebird/FirebirdBackend.h"
#include "profiles/ConnectionProfile.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QTest>

// Runs the data commands of quendra-batch on an embedded Firebird database
// as a technician's script would, and checks what they print, write and
// return. The test closes its own connection before each run: an embedded
// database file is open in one process at a time.

using namespace BatchDataSupport;

// Each slot is one command or failure case; the private helpers prepare the database, folders and
// profile files they need.
class TestBatchData : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void usageErrors_data();
    void usageErrors();
    void overviewListsTheDataCommands();
    void unreachableDatabaseFails();

    void tablesListsTheCatalogue();
    void countNamedAndAllTables();
    void countOfAnUnknownTableFails();

    void exportWritesTheTableFile_data();
    void exportWritesTheTableFile();
    void exportOfAnEmptyTableWritesNoFile();
    void exportRefuses_data();
    void exportRefuses();

    void importPrintsTheLogLine();
    void importOfAMissingFileGoesOn();
    void importPassesOverSystemTables_data();
    void importPassesOverSystemTables();
    void exportImportRoundTrip();

    void queryToCsv_data();
    void queryToCsv();
    void queryToXml();
    void queryFailures_data();
    void queryFailures();

    void runPrintsMessagesAndRows();
    void runStopsAtTheFirstError();
    void runContinuesWhenAsked();
    void runReadsWindows1252Scripts();
    void runOfAMissingFileFails();

    void profileChoice_data();
    void profileChoice();
    void profileFailures_data();
    void profileFailures();
    void scrambledPasswordIsDecoded();

private:
    // The connection arguments that are appended to the argument list of each run against the test
    // database.
    QStringList connectArgs() const;
    // Opens its own connection, runs each statement directly and closes again, so the next child
    // process can open the file.
    void execute(const QStringList &statements);
    // Creates a new empty subfolder out1, out2, … for one test's files; the numbers come from the
    // counter that writeProfile also uses.
    QString newFolder();
    QString writeProfile(const QString &content);

    // Holds the database, the lock folder, the output folders and the profile files, all removed
    // when the test object goes away.
    QTemporaryDir m_dir;
    QString m_database;
    int m_folderNumber = 0;
};

namespace {

// The ARTIKEL rows as the table file holds them (Windows-1252, CR LF).
const QByteArray ArtikelRows = QByteArray("1;\"007\";;05.03.2004 14:05:09;1234,5;Gr\xfc\xdf" "e\r\n"
                                          "2;\"x;y\";02.01.2020;02.01.2020;0,25;\"a\"\"b\"\r\n");
// Written first when --header is given. Together with ArtikelRows it is the exact file of the two
// ARTIKEL rows: the NULL date is an empty field, 1234.5 becomes 1234,5, the midnight timestamp
// shows only its date, and "x;y" and a"b are quoted, with the inner quote doubled.
const QByteArray ArtikelHeader = QByteArray("NR;CODE;D;TS;F;NAME\r\n");

} // namespace

void TestBatchData::initTestCase()
{
    // The lock folder and the database both live in the temporary folder, which has to exist
    // first.
    QVERIFY(m_dir.isValid());
    // The child processes inherit the private lock folder.
    QVERIFY(FirebirdTestFolder::useLockFolderIn(m_dir.path()));
    // Set before execute runs, since execute connects to m_database.
    m_database = m_dir.filePath(QStringLiteral("batch.fdb"));
    CreateFirebirdDatabase(m_database, QStringLiteral("WIN1252"));
    // These two rows are the source of ArtikelRows; LEER stays empty for the empty-table cases.
    execute({
        QStringLiteral("create table ARTIKEL (NR integer not null primary key, CODE varchar(10), D date, "
                       "TS timestamp, F double precision, NAME varchar(40))"),
        QStringLiteral("insert into ARTIKEL values (1, '007', null, '2004-03-05 14:05:09', 1234.5, 'Grüße')"),
        QStringLiteral("insert into ARTIKEL values (2, 'x;y', '2020-01-02', '2020-01-02 00:00:00', 0.25, 'a\"b')"),
        QStringLiteral("create table LEER (A integer)"),
    });
}

QStringList TestBatchData::connectArgs() const
{
    return {QStringLiteral("--kind"), QStringLiteral("ib"), QStringLiteral("--connect"), m_database};
}

void TestBatchData::execute(const QStringList &statements)
{
    SqlConnection connection;
    // The ".ib" kind matches the "--kind ib" in connectArgs, so both sides open the same file the
    // same way.
    QVERIFY(PrepareConnection(connection, QStringLiteral(".ib"), m_database));
    connection.open();
    for (const QString &statement : statements)
        connection.executeDirect(statement);
    connection.close();
}

QString TestBatchData::newFolder()
{
    const QString folder = m_dir.filePath(QStringLiteral("out%1").arg(++m_folderNumber));
    // A missing output folder would make every later comparison meaningless, so the whole test
    // stops.
    if (!QDir().mkpath(folder))
        qFatal("Verzeichnis %s konnte nicht angelegt werden", qPrintable(folder));
    return folder;
}

QString TestBatchData::writeProfile(const QString &content)
{
    // Profile files get names of their own (profile3.ini and so on) from the shared counter and
    // are written as UTF-8.
    const QString fileName = m_dir.filePath(QStringLiteral("profile%1.ini").arg(++m_folderNumber));
    if (!writeBytes(fileName, content.toUtf8()))
        qFatal("Profildatei %s konnte nicht geschrieben werden", qPrintable(fileName));
    return fileName;
}

// ---- usage ------------------------------------------------------------------

void TestBatchData::usageErrors_data()
{
    // "problem" is a piece of the error text; "usage" is the subcommand whose "Aufruf:" line must
    // follow it.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("problem");
    QTest::addColumn<QString>("usage");

    // A complete connection, so that only the mistake named in the row is wrong.
    const QStringList ib{"--kind", "ib", "--connect", "x.fdb"};
    QTest::newRow("no connection") << QStringList{"tables"} << "Keine Verbindung angegeben" << "tables";
    QTest::newRow("unknown kind") << QStringList{"tables", "--kind", "pg", "--connect", "x"}
                                  << "Unbekannte Datenbankart: pg" << "tables";
    QTest::newRow("kind without text") << QStringList{"count", "--kind", "ib"} << "Zu --kind fehlt --connect."
                                       << "count";
    QTest::newRow("text without kind") << QStringList{"count", "--connect", "x"} << "Zu --connect fehlt --kind."
                                       << "count";
    QTest::newRow("empty connection text") << QStringList{"count", "--kind", "ib", "--connect", ""}
                                           << "Der Verbindungstext ist leer." << "count";
    // Only part of the message is checked, since the full sentence names both forms.
    QTest::newRow("both connection forms") << QStringList{"tables", "--kind", "ib", "--connect", "x", "--profile", "p"}
                                           << "schließen sich aus" << "tables";
    QTest::newRow("name without profile") << QStringList{"tables", "--name", "LAGER"} << "Zu --name fehlt --profile."
                                          << "tables";
    QTest::newRow("option without value") << QStringList{"tables", "--kind", "ib", "--connect"}
                                          << "Die Option --connect braucht einen Wert." << "tables";
    QTest::newRow("option twice") << QStringList{"tables", "--kind", "ib", "--connect", "x", "--kind", "ora"}
                                  << "Die Option --kind ist mehrfach angegeben." << "tables";
    // With ib appended, the unknown option is the only fault in the arguments.
    QTest::newRow("unknown option") << QStringList{"tables", "--bogus"} + ib << "Unbekannte Option: --bogus"
                                    << "tables";
    QTest::newRow("tables takes no names") << QStringList{"tables", "ARTIKEL"} + ib
                                           << "Überzähliges Argument: ARTIKEL" << "tables";
    QTest::newRow("export without folder") << QStringList{"export", "ARTIKEL"} + ib
                                           << "Kein Verzeichnis angegeben (--dir)." << "export";
    QTest::newRow("export without table") << QStringList{"export", "--dir", "."} + ib << "Keine Tabelle angegeben."
                                          << "export";
    QTest::newRow("import without folder") << QStringList{"import", "ARTIKEL"} + ib
                                           << "Kein Verzeichnis angegeben (--dir)." << "import";
    // --header is accepted by export and query, but import reports it as an unknown option.
    QTest::newRow("import has no header flag") << QStringList{"import", "--dir", ".", "--header", "A"} + ib
                                               << "Unbekannte Option: --header" << "import";
    // No target and two targets are refused with the same sentence.
    QTest::newRow("query without target") << QStringList{"query", "--sql", "select 1 from rdb$database"} + ib
                                          << "Genau eine der Optionen --csv und --xml angeben." << "query";
    QTest::newRow("query with both targets")
        << QStringList{"query", "--sql", "select 1 from rdb$database", "--csv", "a", "--xml", "b"} + ib
        << "Genau eine der Optionen --csv und --xml angeben." << "query";
    QTest::newRow("query without statement") << QStringList{"query", "--csv", "a"} + ib
                                             << "Keine Abfrage angegeben (--sql)." << "query";
    // --header is refused with --xml even when the rest of the command is complete.
    QTest::newRow("query xml with header")
        << QStringList{"query", "--sql", "select 1 from rdb$database", "--xml", "a", "--header"} + ib
        << "--header gilt nur mit --csv." << "query";
    QTest::newRow("run without file") << QStringList{"run"} + ib << "Keine Datei angegeben." << "run";
    QTest::newRow("run with two files") << QStringList{"run", "a.sql", "b.sql"} + ib
                                        << "Nur eine Datei angeben, nicht a.sql und b.sql." << "run";
}

// Every usage error must print the problem, the usage of the subcommand, and the --profile form of
// connecting, and nothing on standard output.
void TestBatchData::usageErrors()
{
    QFETCH(QStringList, args);
    QFETCH(QString, problem);
    QFETCH(QString, usage);

    const BatchRun run = runBatch(args);
    QVERIFY2(run.exitCode == 2, describe(run));
    QVERIFY2(run.err.contains(problem), describe(run));
    QVERIFY2(run.err.contains(QStringLiteral("Aufruf: quendra-batch %1").arg(usage)), describe(run));
    QVERIFY2(run.err.contains(QStringLiteral("--profile INIDATEI")), describe(run));
    QCOMPARE(run.out, QString());
}

// An unknown subcommand gives status 2 and an overview with each data command on its own line,
// indented by two blanks.
void TestBatchData::overviewListsTheDataCommands()
{
    const BatchRun run = runBatch({QStringLiteral("gibtsnicht")});
    QCOMPARE(run.exitCode, 2);
    for (const char *command : {"tables", "count", "export", "import", "query", "run"})
        QVERIFY2(run.err.contains(QStringLiteral("\n  quendra-batch %1 ").arg(QLatin1String(command))), command);
}

// The folder "fehlt" does not exist, so opening fails; the error text must begin with the German
// prefix.
void TestBatchData::unreachableDatabaseFails()
{
    const BatchRun run = runBatch({QStringLiteral("tables"), QStringLiteral("--kind"), QStringLiteral("ib"),
                                   QStringLiteral("--connect"), m_dir.filePath(QStringLiteral("fehlt/nix.fdb"))});
    QVERIFY2(run.exitCode == 1, describe(run));
    QVERIFY2(run.err.startsWith(QStringLiteral("Die Datenbank konnte nicht geöffnet werden: ")), describe(run));
    QCOMPARE(run.out, QString());
}

// ---- tables and count -------------------------------------------------------

void TestBatchData::tablesListsTheCatalogue()
{
    // Reference lists from the catalogue code, with and without system tables, so the expected
    // output follows the catalogue's order.
    QStringList plain;
    QStringList withSystem;
    {
        SqlConnection connection;
        QVERIFY(PrepareConnection(connection, QStringLiteral(".ib"), m_database));
        connection.open();
        ListTableNames(&connection, plain, false);
        ListTableNames(&connection, withSystem, true);
    }
    QVERIFY(plain.contains(QStringLiteral("ARTIKEL")));
    QVERIFY(withSystem.contains(QStringLiteral("RDB$RELATIONS")));
    QVERIFY(!plain.contains(QStringLiteral("RDB$RELATIONS")));

    const BatchRun run = runBatch(QStringList{QStringLiteral("tables")} + connectArgs());
    QVERIFY2(run.exitCode == 0, describe(run));
    // One table name per line, with a newline after the last one as well.
    QCOMPARE(run.out, plain.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    QCOMPARE(run.err, QString());

    const BatchRun system = runBatch(QStringList{QStringLiteral("tables"), QStringLiteral("--system")} + connectArgs());
    QVERIFY2(system.exitCode == 0, describe(system));
    QCOMPARE(system.out, withSystem.join(QLatin1Char('\n')) + QLatin1Char('\n'));
}

// Named tables are printed as "NAME;rows" in the order given.
void TestBatchData::countNamedAndAllTables()
{
    const BatchRun named = runBatch(QStringList{QStringLiteral("count"), QStringLiteral("ARTIKEL"),
                                                QStringLiteral("LEER")} + connectArgs());
    QVERIFY2(named.exitCode == 0, describe(named));
    QCOMPARE(named.out, QStringLiteral("ARTIKEL;2\nLEER;0\n"));

    QStringList tables;
    {
        SqlConnection connection;
        QVERIFY(PrepareConnection(connection, QStringLiteral(".ib"), m_database));
        connection.open();
        ListTableNames(&connection, tables, false);
    }
    const BatchRun all = runBatch(QStringList{QStringLiteral("count")} + connectArgs());
    QVERIFY2(all.exitCode == 0, describe(all));
    // SkipEmptyParts drops the empty piece after the final newline, so there is one entry per
    // table.
    const QStringList lines = all.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), tables.size());
    // Listing all tables uses the catalogue order, each line starting with the table name and a
    // semicolon.
    for (qsizetype i = 0; i < tables.size(); ++i)
        QVERIFY2(lines.at(i).startsWith(tables.at(i) + QLatin1Char(';')), qPrintable(lines.at(i)));
    QVERIFY(lines.contains(QStringLiteral("ARTIKEL;2")));
}

void TestBatchData::countOfAnUnknownTableFails()
{
    // The unknown table sits between two known ones to show that counting carries on after it.
    const BatchRun run = runBatch(QStringList{QStringLiteral("count"), QStringLiteral("ARTIKEL"),
                                              QStringLiteral("GIBTSNICHT"), QStringLiteral("LEER")} + connectArgs());
    // Status 1 even though two of the three tables were counted.
    QVERIFY2(run.exitCode == 1, describe(run));
    // The tables after the unknown one are still counted.
    QCOMPARE(run.out, QStringLiteral("ARTIKEL;2\nLEER;0\n"));
    QCOMPARE(run.err, QStringLiteral("Die Tabelle GIBTSNICHT gibt es nicht.\n"));
}

// ---- export and import ------------------------------------------------------

void TestBatchData::exportWritesTheTableFile_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<bool>("header");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("with header") << "ARTIKEL" << true << ArtikelHeader + ArtikelRows;
    QTest::newRow("without header") << "ARTIKEL" << false << ArtikelRows;
    // The file name is the table name in upper case, whatever case was typed.
    QTest::newRow("lower-case name gives the upper-case file") << "artikel" << true << ArtikelHeader + ArtikelRows;
}

void TestBatchData::exportWritesTheTableFile()
{
    QFETCH(QString, table);
    QFETCH(bool, header);
    QFETCH(QByteArray, expected);

    const QString folder = newFolder();
    QStringList args{QStringLiteral("export"), QStringLiteral("--dir"), folder, table};
    if (header)
        args << QStringLiteral("--header");
    const BatchRun run = runBatch(args + connectArgs());
    QVERIFY2(run.exitCode == 0, describe(run));
    QCOMPARE(run.out, QString());
    QCOMPARE(run.err, QString());
    QCOMPARE(readBytes(QDir(folder).filePath(QStringLiteral("ARTIKEL.csv"))), expected);
    // Besides the table file, no log or other file is written.
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("ARTIKEL.csv")});
}

// An empty table gives status 0 but no file, not even one holding just the header.
void TestBatchData::exportOfAnEmptyTableWritesNoFile()
{
    const QString folder = newFolder();
    const BatchRun run = runBatch(QStringList{QStringLiteral("export"), QStringLiteral("--dir"), folder,
                                              QStringLiteral("--header"), QStringLiteral("LEER")} + connectArgs());
    QVERIFY2(run.exitCode == 0, describe(run));
    QVERIFY(QDir(folder).entryList(QDir::Files).isEmpty());
}

// An empty "message" only requires that some error text is printed.
void TestBatchData::exportRefuses_data()
{
    QTest::addColumn<QString>("subfolder");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("message");

    QTest::newRow("missing folder") << "fehlt" << "ARTIKEL" << "Das Verzeichnis";
    // "../ARTIKEL" would reach the parent folder, which the test checks afterwards.
    QTest::newRow("name leaving the folder") << "" << "../ARTIKEL" << "";
    QTest::newRow("name with a separator") << "" << "a/ARTIKEL" << "";
    QTest::newRow("unknown table") << "" << "GIBTSNICHT" << "GIBTSNICHT";
}

void TestBatchData::exportRefuses()
{
    QFETCH(QString, subfolder);
    QFETCH(QString, table);
    QFETCH(QString, message);

    // Output goes to "ziel" inside a fresh parent folder, so a file written one level up can also
    // be found.
    const QString parent = newFolder();
    const QString folder = QDir(parent).filePath(QStringLiteral("ziel"));
    QVERIFY(QDir().mkpath(folder));
    // "fehlt" is never created, so that row names a folder that does not exist.
    const QString target = subfolder.isEmpty() ? folder : QDir(folder).filePath(subfolder);
    const BatchRun run = runBatch(QStringList{QStringLiteral("export"), QStringLiteral("--dir"), target, table}
                                  + connectArgs());
    QVERIFY2(run.exitCode == 1, describe(run));
    QVERIFY2(!run.err.isEmpty() && run.err.contains(message), describe(run));
    QVERIFY(QDir(parent).entryList(QDir::Files).isEmpty());
    // Neither files nor subfolders may appear in ziel after a refusal.
    QVERIFY(QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
}

// The file holds five records with keys 1, 1, 2, 1, 3. The primary key accepts 1, 2 and 3, so the
// log line reads "3 Sätze importiert [IX 2]". The two rejected records go to KUNDEN_Error.csv, and
// the status is 1.
void TestBatchData::importPrintsTheLogLine()
{
    execute({QStringLiteral("create table KUNDEN (NR integer not null primary key, NAME varchar(20))")});
    const QString folder = newFolder();
    // Records 2 and 4 repeat the key of record 1.
    QVERIFY(writeBytes(QDir(folder).filePath(QStringLiteral("KUNDEN.csv")),
                       "NR;NAME\r\n1;Anna\r\n1;Doppelt\r\n2;Bernd\r\n1;Nochmal\r\n3;M\xfc" "ller\r\n"));

    const BatchRun run = runBatch(QStringList{QStringLiteral("import"), QStringLiteral("--dir"), folder,
                                              QStringLiteral("kunden")} + connectArgs());
    QVERIFY2(run.exitCode == 1, describe(run));
    // The elapsed seconds vary from run to run, so only digits are required there.
    const QRegularExpression line(QStringLiteral("^KUNDEN: 3 Sätze importiert \\[IX 2\\] \\(\\d+ sek\\)\n$"));
    QVERIFY2(line.match(run.out).hasMatch(), describe(run));
    QVERIFY2(run.err.contains(QStringLiteral("KUNDEN_Error.csv")), describe(run));
    QVERIFY(QFileInfo::exists(QDir(folder).filePath(QStringLiteral("KUNDEN_Error.csv"))));
    QVERIFY(QFileInfo::exists(QDir(folder).filePath(QStringLiteral("KUNDEN.Log"))));

    // A second run confirms that exactly the three accepted rows reached the table.
    const BatchRun count = runBatch(QStringList{QStringLiteral("count"), QStringLiteral("KUNDEN")} + connectArgs());
    QCOMPARE(count.out, QStringLiteral("KUNDEN;3\n"));
    // Dropped so KUNDEN does not show up in later table lists or counts.
    execute({QStringLiteral("drop table KUNDEN")});
}

// There is no ARTIKEL.csv in the folder. That table gets its own line, and ORTE is still imported,
// even though its last record has no line break.
void TestBatchData::importOfAMissingFileGoesOn()
{
    execute({QStringLiteral("create table ORTE (NR integer, NAME varchar(20))")});
    const QString folder = newFolder();
    QVERIFY(writeBytes(QDir(folder).filePath(QStringLiteral("ORTE.csv")), "NR;NAME\r\n1;Bonn\r\n2;Kiel"));

    const BatchRun run = runBatch(QStringList{QStringLiteral("import"), QStringLiteral("--dir"), folder,
                                              QStringLiteral("ARTIKEL"), QStringLiteral("ORTE")} + connectArgs());
    QVERIFY2(run.exitCode == 1, describe(run));
    // Two lines plus the empty piece after the final newline.
    const QStringList lines = run.out.split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines.at(0), QStringLiteral("ARTIKEL: Datei nicht gefunden"));
    QVERIFY2(QRegularExpression(QStringLiteral("^ORTE: 2 Sätze importiert \\(\\d+ sek\\)$")).match(lines.at(1)).hasMatch(),
             qPrintable(lines.at(1)));
    QCOMPARE(lines.at(2), QString());
    execute({QStringLiteral("drop table ORTE")});
}

// One table from each system prefix. The second is typed in lower case to show that the prefix is
// recognized in either case.
void TestBatchData::importPassesOverSystemTables_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("remainingQuery");
    // Deleting from or writing to MON$ATTACHMENTS touches every user of the server.
    QTest::newRow("MON$") << QStringLiteral("MON$ATTACHMENTS") << QByteArray("MON$ATTACHMENT_ID\r\n999999\r\n")
                          << QStringLiteral("select count(*) from MON$ATTACHMENTS where MON$ATTACHMENT_ID = 999999");
    QTest::newRow("RDB$") << QStringLiteral("rdb$types")
                          << QByteArray("RDB$FIELD_NAME;RDB$TYPE;RDB$TYPE_NAME\r\nQUENDRA_TEST;1;X\r\n")
                          << QStringLiteral("select count(*) from RDB$TYPES where RDB$FIELD_NAME = 'QUENDRA_TEST'");
}

void TestBatchData::importPassesOverSystemTables()
{
    QFETCH(QString, table);
    QFETCH(QByteArray, file);
    QFETCH(QString, remainingQuery);
    // NEBEN follows the system table, to show that the run goes on after skipping it.
    execute({QStringLiteral("create table NEBEN (NR integer)")});
    const QString folder = newFolder();
    // The file is named in upper case, as the tool looks it up.
    QVERIFY(writeBytes(QDir(folder).filePath(table.toUpper() + QStringLiteral(".csv")), file));
    QVERIFY(writeBytes(QDir(folder).filePath(QStringLiteral("NEBEN.csv")), "NR\r\n7\r\n"));

    const BatchRun run = runBatch(QStringList{QStringLiteral("import"), QStringLiteral("--dir"), folder, table,
                                              QStringLiteral("NEBEN")} + connectArgs());
    // Dropped before the checks, so a failing check does not leave NEBEN for the next data row.
    execute({QStringLiteral("drop table NEBEN")});
    // Not done as asked: a script must not take it for success.
    QVERIFY2(run.exitCode == 1, describe(run));
    const QStringList lines = run.out.split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines.at(0), table.toUpper() + QStringLiteral(": Systemtabelle, nicht importiert"));
    // The next table is imported as usual.
    QVERIFY2(QRegularExpression(QStringLiteral("^NEBEN: 1 Sätze importiert \\(\\d+ sek\\)$")).match(lines.at(1)).hasMatch(),
             qPrintable(lines.at(1)));
    QCOMPARE(run.err, QString());

    // Counts the rows carrying the file's test values; 0 shows that nothing was written into the
    // system table.
    SqlConnection connection;
    QVERIFY(PrepareConnection(connection, QStringLiteral(".ib"), m_database));
    connection.open();
    auto cursor = connection.openDirect(remainingQuery);
    QVERIFY(cursor->next());
    QCOMPARE(cursor->value(0).toLongLong(), 0);
    cursor->close();
    connection.close();
}

// Exports ARTIKEL with its header, renames the file to KOPIE.csv and imports it into a table of
// the same shape. KOPIE is then exported again, and the result must be byte for byte the original
// ARTIKEL file, which shows that import reads the header line and the date, number and quoting
// forms without loss.
void TestBatchData::exportImportRoundTrip()
{
    execute({QStringLiteral("create table KOPIE (NR integer not null primary key, CODE varchar(10), D date, "
                            "TS timestamp, F double precision, NAME varchar(40))")});
    const QString folder = newFolder();
    const BatchRun exported = runBatch(QStringList{QStringLiteral("export"), QStringLiteral("--dir"), folder,
                                                   QStringLiteral("--header"), QStringLiteral("ARTIKEL")}
                                       + connectArgs());
    QVERIFY2(exported.exitCode == 0, describe(exported));
    QVERIFY(QFile::rename(QDir(folder).filePath(QStringLiteral("ARTIKEL.csv")),
                          QDir(folder).filePath(QStringLiteral("KOPIE.csv"))));

    const BatchRun imported = runBatch(QStringList{QStringLiteral("import"), QStringLiteral("--dir"), folder,
                                                   QStringLiteral("KOPIE")} + connectArgs());
    QVERIFY2(imported.exitCode == 0, describe(imported));
    QVERIFY2(imported.out.startsWith(QStringLiteral("KOPIE: 2 Sätze importiert (")), describe(imported));

    const QString second = newFolder();
    const BatchRun again = runBatch(QStringList{QStringLiteral("export"), QStringLiteral("--dir"), second,
                                                QStringLiteral("--header"), QStringLiteral("KOPIE")} + connectArgs());
    QVERIFY2(again.exitCode == 0, describe(again));
    QCOMPARE(readBytes(QDir(second).filePath(QStringLiteral("KOPIE.csv"))), ArtikelHeader + ArtikelRows);
    execute({QStringLiteral("drop table KOPIE")});
}

// ---- query ------------------------------------------------------------------

void TestBatchData::queryToCsv_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("header");
    QTest::addColumn<QString>("writtenName");
    QTest::addColumn<QByteArray>("expected");

    // Two rows, so both quoted codes ("007" and "x;y") appear in the file.
    const QString twoRows = QStringLiteral("select NR, CODE from ARTIKEL order by NR");
    QTest::newRow("with header") << twoRows << "rows.csv" << true << "rows.csv"
                                 << QByteArray("NR;CODE\r\n1;\"007\"\r\n2;\"x;y\"\r\n");
    // Without an extension, ".csv" is added to the given file name.
    QTest::newRow("without header, extension added") << twoRows << "rows" << false << "rows.csv"
                                                      << QByteArray("1;\"007\"\r\n2;\"x;y\"\r\n");
    // An empty result still gives a CSV with only the header, while --xml refuses the same query
    // in queryFailures.
    QTest::newRow("no rows: header only") << "select A from LEER" << "leer.csv" << true << "leer.csv"
                                          << QByteArray("A\r\n");
}

void TestBatchData::queryToCsv()
{
    QFETCH(QString, sql);
    QFETCH(QString, fileName);
    QFETCH(bool, header);
    QFETCH(QString, writtenName);
    QFETCH(QByteArray, expected);

    const QDir folder(newFolder());
    QStringList args{QStringLiteral("query"), QStringLiteral("--sql"), sql, QStringLiteral("--csv"),
                     folder.filePath(fileName)};
    if (header)
        args << QStringLiteral("--header");
    const BatchRun run = runBatch(args + connectArgs());
    QVERIFY2(run.exitCode == 0, describe(run));
    QCOMPARE(run.out, QString());
    QCOMPARE(readBytes(folder.filePath(writtenName)), expected);
}

// Parses the written XML: the first start element is the root, and each ROW element carries one
// attribute per column. The UTF-8 umlauts and the quote in a"b must come back unchanged.
void TestBatchData::queryToXml()
{
    const QString fileName = QDir(newFolder()).filePath(QStringLiteral("rows.xml"));
    const BatchRun run = runBatch(QStringList{QStringLiteral("query"), QStringLiteral("--sql"),
                                              QStringLiteral("select NR, NAME from ARTIKEL order by NR"),
                                              QStringLiteral("--xml"), fileName} + connectArgs());
    QVERIFY2(run.exitCode == 0, describe(run));

    QXmlStreamReader xml(readBytes(fileName));
    QStringList names;
    QString root;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        // Only the first start element becomes the root name.
        if (root.isEmpty())
            root = xml.name().toString();
        if (xml.name() == QLatin1String("ROW"))
            names.append(xml.attributes().value(QLatin1String("NAME")).toString());
    }
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    QCOMPARE(root, QStringLiteral("DATAPACKET"));
    QCOMPARE(names, (QStringList{QStringLiteral("Grüße"), QStringLiteral("a\"b")}));
}

void TestBatchData::queryFailures_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("message");

    QTest::newRow("syntax error, csv") << "select from" << "--csv" << "Das SQL konnte nicht ausgeführt werden:";
    QTest::newRow("unknown table, xml") << "select * from GIBTSNICHT" << "--xml"
                                        << "Das SQL konnte nicht ausgeführt werden:";
    QTest::newRow("no rows, xml") << "select A from LEER" << "--xml" << "keine Zeilen";
}

// Each failure must end with status 1 and leave the output folder without a file, not even a
// partial one.
void TestBatchData::queryFailures()
{
    QFETCH(QString, sql);
    QFETCH(QString, target);
    QFETCH(QString, message);

    const QDir folder(newFolder());
    const BatchRun run = runBatch(QStringList{QStringLiteral("query"), QStringLiteral("--sql"), sql, target,
                                              folder.filePath(QStringLiteral("aus.dat"))} + connectArgs());
    QVERIFY2(run.exitCode == 1, describe(run));
    QVERIFY2(run.err.contains(message), describe(run));
    QVERIFY(folder.entryList(QDir::Files).isEmpty());
}

// ---- run --------------------------------------------------------------------

void TestBatchData::runPrintsMessagesAndRows()
{
    // Mixes CR LF and LF line ends. Each command produces its line: DDL prints "DDL-SQL
    // erfolgreich", DML prints the number of changed rows and the time, and the select prints its
    // rows. The update changes 2 rows (NR 1 and 2 become 11 and 12), so "delete … where NR > 100"
    // reports 0.
    const QString script = QDir(newFolder()).filePath(QStringLiteral("skript.sql"));
    QVERIFY(writeBytes(script, "create table LAUF (NR integer, TEXT varchar(20));\r\n"
                               "insert into LAUF values (1, '007');\n"
                               "insert into LAUF values (2, null);\n"
                               "update LAUF set NR = NR + 10;\n"
                               "select NR, TEXT from LAUF order by NR;\n"
                               "delete from LAUF where NR > 100;\n"
                               "drop table LAUF;\n"));
    const BatchRun run = runBatch(QStringList{QStringLiteral("run"), script} + connectArgs());
    QVERIFY2(run.exitCode == 0, describe(run));
    QCOMPARE(run.err, QString());

    // The time is given either in ticks or in seconds, so both forms are accepted.
    const QString elapsed = QStringLiteral(" Records in (\\d+ Ticks|\\d+ Sekunden)\n");
    // The select rows are semicolon-separated with text in quotes, and the NULL TEXT becomes "".
    const QRegularExpression expected(QStringLiteral("^DDL-SQL erfolgreich\n") + QStringLiteral("SQL erfolgreich: 1")
                                      + elapsed + QStringLiteral("SQL erfolgreich: 1") + elapsed
                                      + QStringLiteral("SQL erfolgreich: 2") + elapsed
                                      + QStringLiteral("11;\"007\"\n12;\"\"\n") + QStringLiteral("SQL erfolgreich: 0")
                                      + elapsed + QStringLiteral("DDL-SQL erfolgreich\n$"));
    QVERIFY2(expected.match(run.out).hasMatch(), describe(run));
}

// The second statement names a missing table. The run stops there, so the third insert never runs
// and HALT holds one row.
void TestBatchData::runStopsAtTheFirstError()
{
    execute({QStringLiteral("create table HALT (NR integer)")});
    const QString script = QDir(newFolder()).filePath(QStringLiteral("halt.sql"));
    QVERIFY(writeBytes(script, "insert into HALT values (1);\ninsert into GIBTSNICHT values (2);\n"
                               "insert into HALT values (3);\n"));
    const BatchRun run = runBatch(QStringList{QStringLiteral("run"), script} + connectArgs());
    QVERIFY2(run.exitCode == 1, describe(run));
    QVERIFY2(run.out.startsWith(QStringLiteral("SQL erfolgreich: 1 Records in ")), describe(run));
    // Only the first statement's line is printed.
    QCOMPARE(run.out.count(QLatin1Char('\n')), 1);
    // The failing statement is named by its number and its line in the file.
    QVERIFY2(run.err.startsWith(QStringLiteral("Sql Nr. 2 (Zeile 2): Das SQL konnte nicht ausgeführt werden:")),
             describe(run));
    QVERIFY2(run.err.contains(QStringLiteral("GIBTSNICHT")), describe(run));

    const BatchRun count = runBatch(QStringList{QStringLiteral("count"), QStringLiteral("HALT")} + connectArgs());
    QCOMPARE(count.out, QStringLiteral("HALT;1\n"));
    execute({QStringLiteral("drop table HALT")});
}

// With --continue the third insert runs after the error, but the status is still 1 because one
// statement failed.
void TestBatchData::runContinuesWhenAsked()
{
    execute({QStringLiteral("create table WEITER (NR integer)")});
    const QString script = QDir(newFolder()).filePath(QStringLiteral("weiter.sql"));
    QVERIFY(writeBytes(script, "insert into WEITER values (1);\ninsert into GIBTSNICHT values (2);\n"
                               "insert into WEITER values (3);\n"));
    const BatchRun run = runBatch(QStringList{QStringLiteral("run"), QStringLiteral("--continue"), script}
                                  + connectArgs());
    QVERIFY2(run.exitCode == 1, describe(run));
    QCOMPARE(run.out.count(QStringLiteral("SQL erfolgreich: 1 Records in ")), 2);
    QCOMPARE(run.err.count(QStringLiteral("Das SQL konnte nicht ausgeführt werden:")), 1);

    const BatchRun count = runBatch(QStringList{QStringLiteral("count"), QStringLiteral("WEITER")} + connectArgs());
    QCOMPARE(count.out, QStringLiteral("WEITER;2\n"));
    execute({QStringLiteral("drop table WEITER")});
}

// A single statement with no closing semicolon. The literal holds Windows-1252 bytes and a
// semicolon, and must come back whole in UTF-8, in quotes.
void TestBatchData::runReadsWindows1252Scripts()
{
    const QString script = QDir(newFolder()).filePath(QStringLiteral("ansi.sql"));
    QVERIFY(writeBytes(script, "select 'Gr\xfc\xdf" "e; Welt' from rdb$database"));
    const BatchRun run = runBatch(QStringList{QStringLiteral("run"), script} + connectArgs());
    QVERIFY2(run.exitCode == 0, describe(run));
    QCOMPARE(run.out, QStringLiteral("\"Grüße; Welt\"\n"));
}

// A missing script gives status 1 before any connection output.
void TestBatchData::runOfAMissingFileFails()
{
    const BatchRun run = runBatch(QStringList{QStringLiteral("run"), m_dir.filePath(QStringLiteral("fehlt.sql"))}
                                  + connectArgs());
    QVERIFY2(run.exitCode == 1, describe(run));
    QVERIFY2(run.err.contains(QStringLiteral("gibt es nicht")), describe(run));
    QCOMPARE(run.out, QString());
}

// ---- profile files ----------------------------------------------------------

void TestBatchData::profileChoice_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("name");

    // {DB} stands for the test database, {MISSING} for a file that does not exist.
    QTest::newRow("the only profile") << "[Andere]\nX=1\n[Datenbanken]\nLAGER={DB}\n" << "";
    QTest::newRow("named among several, letter case ignored")
        << "[Datenbanken]\nALT={MISSING}\nLAGER={DB};sysdba\nNEU.ora=ORCL\n" << "lager";
    // The ".ib" suffix picks that entry over LAGER.ora.
    QTest::newRow("named with its suffix") << "[Datenbanken]\nLAGER.ora=ORCL\nLAGER.ib={DB}\n" << "LAGER.ib";
    // "LAGER" reads as "LAGER.ib": of equal keys the first one opens, as in the chooser.
    QTest::newRow("equal keys, the first opens") << "[Datenbanken]\nLAGER.ib={DB}\nLAGER={MISSING}\n" << "LAGER";
    // The path field is in quotes and is followed by a user and one more field.
    QTest::newRow("quoted path field") << "[Datenbanken]\nLAGER=\"{DB}\";sysdba;egal\n" << "";
}

// Every row counts ARTIKEL through a profile instead of --kind/--connect and must see its two
// rows.
void TestBatchData::profileChoice()
{
    QFETCH(QString, content);
    QFETCH(QString, name);

    content.replace(QStringLiteral("{MISSING}"), m_dir.filePath(QStringLiteral("fehlt.fdb")));
    content.replace(QStringLiteral("{DB}"), m_database);
    const QString profile = writeProfile(content);
    QStringList args{QStringLiteral("count"), QStringLiteral("ARTIKEL"), QStringLiteral("--profile"), profile};
    if (!name.isEmpty())
        args << QStringLiteral("--name") << name;
    const BatchRun run = runBatch(args);
    QVERIFY2(run.exitCode == 0, describe(run));
    QCOMPARE(run.out, QStringLiteral("ARTIKEL;2\n"));
}

void TestBatchData::profileFailures_data()
{
    QTest::addColumn<QString>("content");   // empty: no file
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");

    // Without --name, the error lists every profile with its kind suffix; an entry without a
    // suffix is shown as ".ib".
    QTest::newRow("several profiles and no name") << "[Datenbanken]\nALT=a.fdb\nLAGER=b.fdb\nLAGER.ora=ORCL\n" << ""
                                                  << 2 << "mehrere Profile; bitte eines mit --name wählen:\n"
                                                          "  ALT.ib\n  LAGER.ib\n  LAGER.ora\n";
    QTest::newRow("unknown name") << "[Datenbanken]\nALT=a.fdb\n" << "NEU" << 2
                                  << "Das Profil NEU gibt es in ";
    QTest::newRow("name of two kinds without suffix") << "[Datenbanken]\nLAGER.ib=b.fdb\nLAGER.ora=ORCL\n" << "LAGER"
                                                      << 2 << "passt auf mehrere Profile";
    // An empty content means no file is written, so --profile names a path that does not exist.
    QTest::newRow("missing file") << "" << "" << 1 << "Die Profildatei";
    QTest::newRow("no section") << "[Andere]\nLAGER=b.fdb\n" << "" << 1
                                << "Die Sektion [Datenbanken] fehlt in der Inidatei!";
    QTest::newRow("empty connection text") << "[Datenbanken]\nLAGER=\n" << "" << 1
                                           << "Das Profil LAGER.ib hat keinen Verbindungstext.";
    // Status 1 with any error text for a password field that cannot be decoded.
    QTest::newRow("malformed scrambled password") << "[Datenbanken]\nLAGER=b.fdb;sysdba;#12a456\n" << "" << 1 << "";
}

void TestBatchData::profileFailures()
{
    QFETCH(QString, content);
    QFETCH(QString, name);
    QFETCH(int, exitCode);
    QFETCH(QString, message);

    // Rows with content get a new profile file; the empty row points at fehlt.ini, which is never
    // created.
    const QString profile = content.isEmpty() ? m_dir.filePath(QStringLiteral("fehlt.ini")) : writeProfile(content);
    QStringList args{QStringLiteral("tables"), QStringLiteral("--profile"), profile};
    if (!name.isEmpty())
        args << QStringLiteral("--name") << name;
    const BatchRun run = runBatch(args);
    QVERIFY2(run.exitCode == exitCode, describe(run));
    QVERIFY2(!run.err.isEmpty() && run.err.contains(message), describe(run));
    QCOMPARE(run.out, QString());
}

// The embedded engine ignores the password, so this shows that a scrambled
// field is decoded and passed on without breaking the fields around it.
void TestBatchData::scrambledPasswordIsDecoded()
{
    // The password contains a semicolon and a quote, the two characters that separate or quote
    // fields, and it is stored scrambled behind "#".
    const QString scrambled = QLatin1Char('#') + QString::fromLatin1(BytesToDecimalText(ScrambleText("ge;heim\"")));
    // The database path is quoted and the scrambled password is the third field.
    const QString profile = writeProfile(QStringLiteral("[Datenbanken]\nLAGER=\"%1\";sysdba;%2\n").arg(m_database, scrambled));
    const BatchRun run = runBatch({QStringLiteral("count"), QStringLiteral("ARTIKEL"), QStringLiteral("--profile"), profile});
    QVERIFY2(run.exitCode == 0, describe(run));
    QCOMPARE(run.out, QStringLiteral("ARTIKEL;2\n"));
}

QTEST_GUILESS_MAIN(TestBatchData)
#include "tst_batch_data.moc"
