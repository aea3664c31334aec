/*
 * Runs the structure and statistics subcommands through runBatch against one embedded Firebird
 * database made in a temporary folder. initTestCase must run first. It points FIREBIRD_LOCK at a
 * lock folder inside that directory, creates the database with WIN1252, and adds KUNDEN with a
 * primary key and a named index plus a lower-case quoted table. Every run appends connectArgs, so
 * all of them reach the same file. The expected rows show table and column names with only the
 * first letter upper-case.
 */
#include "BatchDataSupport.h"
#include "db/ConnectionSetup.h"
#include "db/SqlConnection.h"
#include "db/firebird/FirebirdBackend.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

// quendra-batch structure and statistics on an embedded Firebird database,
// as a script calls them: the structure rows, the report as a PDF read back,
// the index lines, tables whose names need quotes, and the refusals.

using namespace BatchDataSupport;

class TestBatchStructure : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void structurePrintsTheRows();
    void structureWritesThePdf();
    void structureOfAQuotedTable();
    void statisticsPrintsEveryIndex();
    void refusals_data();
    void refusals();
    void pdfIntoAFolderThatCannotBeWritten();

private:
    QStringList connectArgs() const;

    // Holds the database, the lock folder and the PDFs, and is removed when the test object is
    // destroyed.
    QTemporaryDir m_dir;
    QString m_database;
};

void TestBatchStructure::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("lock")));
    // Set before the first connection, so the lock files stay inside the temporary folder.
    qputenv("FIREBIRD_LOCK", QFile::encodeName(m_dir.filePath(QStringLiteral("lock"))));
    m_database = m_dir.filePath(QStringLiteral("structure.fdb"));
    CreateFirebirdDatabase(m_database, QStringLiteral("WIN1252"));
    SqlConnection connection;
    // dkInterbase selects the Firebird backend for this setup connection, which uses the
    // credentials shown.
    SetupConnection(connection, dkInterbase, m_database, QStringLiteral("SYSDBA"), QStringLiteral("masterkey"), QString(),
                    ConnectionDefaults());
    connection.open();
    // Each statement runs on its own through executeDirect. The index gives statistics a second
    // index on KUNDEN, and the quoted table gives a name that needs quotes.
    for (const QString &statement :
         {QStringLiteral("create table KUNDEN (KUNDENNR integer not null primary key, NAME varchar(40), "
                         "BETRAG numeric(9,2), SUMME numeric(15,2))"),
          QStringLiteral("create index IDX_NAME on KUNDEN (NAME)"),
          QStringLiteral("create table \"kleine tabelle\" (\"wert\" varchar(10) not null primary key)")})
        connection.executeDirect(statement);
    connection.close();
}

QStringList TestBatchStructure::connectArgs() const
{
    // No user or password is passed, so the batch tool must reach the embedded file by its path
    // alone.
    return {QStringLiteral("--kind"), QStringLiteral("ib"), QStringLiteral("--connect"), m_database};
}

void TestBatchStructure::structurePrintsTheRows()
{
    // The lower-case name finds KUNDEN.
    const BatchRun run = runBatch(QStringList{QStringLiteral("structure"), QStringLiteral("kunden")} + connectArgs());
    QVERIFY2(run.exitCode == 0, describe(run));
    // Each line is table;column ;type, with a blank before the second separator. numeric(9,2) is
    // shown as Integer and numeric(15,2) as Float.
    QCOMPARE(run.out, QStringLiteral("Kunden;Kundennr ;Integer\nKunden;Name ;String (40)\nKunden;Betrag ;Integer\n"
                                     "Kunden;Summe ;Float\n"));
}

void TestBatchStructure::structureWritesThePdf()
{
    const QString pdf = m_dir.filePath(QStringLiteral("struktur.pdf"));
    // --pdf comes before the tables, and both tables go into one report.
    const BatchRun run = runBatch(QStringList{QStringLiteral("structure"), QStringLiteral("--pdf"), pdf,
                                              QStringLiteral("KUNDEN"), QStringLiteral("kleine tabelle")}
                                  + connectArgs());
    QVERIFY2(run.exitCode == 0, describe(run));
    // With --pdf nothing is written to standard output.
    QVERIFY(run.out.isEmpty());
    QProcess text;
    // "-" as the output file makes pdftotext write the text to its standard output, and the
    // program is looked up on PATH.
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // This also fails when pdftotext could not be started.
    QVERIFY(text.waitForFinished(30000));
    const QString content = QString::fromUtf8(text.readAllStandardOutput());
    QVERIFY2(content.contains(QStringLiteral("Struktur")), qPrintable(content));
    // -layout keeps the gap between the label and the name as blanks.
    QVERIFY(content.contains(QRegularExpression(QStringLiteral("Tabelle:\\s+Kunden"))));
    QVERIFY(content.contains(QRegularExpression(QStringLiteral("Tabelle:\\s+Kleine tabelle"))));
    QVERIFY(content.contains(QStringLiteral("String (40)")));
    QVERIFY(content.contains(QRegularExpression(QStringLiteral("Seite:\\s+1"))));
}

void TestBatchStructure::structureOfAQuotedTable()
{
    const BatchRun run
        = runBatch(QStringList{QStringLiteral("structure"), QStringLiteral("kleine tabelle")} + connectArgs());
    QVERIFY2(run.exitCode == 0, describe(run));
    // The quoted lower-case table and its column are printed with the first letter upper-case.
    QCOMPARE(run.out, QStringLiteral("Kleine tabelle;Wert ;String (10)\n"));
}

void TestBatchStructure::statisticsPrintsEveryIndex()
{
    const BatchRun run = runBatch(QStringList{QStringLiteral("statistics"), QStringLiteral("KUNDEN"),
                                              QStringLiteral("kleine tabelle")}
                                  + connectArgs());
    QVERIFY2(run.exitCode == 0, describe(run));
    // SkipEmptyParts drops the empty piece after the final newline, so three lines mean three
    // indexes.
    QStringList lines = run.out.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 3);
    QVERIFY(lines.contains(QStringLiteral("Kunden;IDX_NAME")));
    // Firebird names primary key indexes with a trailing number, so they are matched by pattern,
    // one for each table.
    QCOMPARE(lines.filter(QRegularExpression(QStringLiteral("^Kunden;RDB\\$PRIMARY\\d+$"))).size(), 1);
    QCOMPARE(lines.filter(QRegularExpression(QStringLiteral("^Kleine tabelle;RDB\\$PRIMARY\\d+$"))).size(), 1);
}

void TestBatchStructure::refusals_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    // A missing table name is a usage error with status 2, while a table that is not found gives
    // status 1.
    QTest::newRow("structure without table") << QStringList{QStringLiteral("structure")} << 2
                                             << QStringLiteral("Es ist keine Tabelle angegeben.");
    QTest::newRow("statistics without table") << QStringList{QStringLiteral("statistics")} << 2
                                              << QStringLiteral("Es ist keine Tabelle angegeben.");
    QTest::newRow("unknown table") << QStringList{QStringLiteral("structure"), QStringLiteral("KUNDEN"),
                                                  QStringLiteral("GIBTS_NICHT")}
                                   << 1 << QStringLiteral("Die Tabelle GIBTS_NICHT gibt es nicht.");
    // The whole text, where clause included, is looked up as a table name and not used as a
    // filter.
    QTest::newRow("a condition is no table")
        << QStringList{QStringLiteral("statistics"), QStringLiteral("KUNDEN where 1=1")} << 1
        << QStringLiteral("Die Tabelle KUNDEN where 1=1 gibt es nicht.");
}

void TestBatchStructure::refusals()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    // connectArgs comes after the row's arguments, so the tables precede --kind and --connect.
    const BatchRun run = runBatch(args + connectArgs());
    QVERIFY2(run.exitCode == exitCode, describe(run));
    QVERIFY2(run.err.contains(message), describe(run));
    QVERIFY(run.out.isEmpty());
}

void TestBatchStructure::pdfIntoAFolderThatCannotBeWritten()
{
    // A "folder" that is a file cannot take the PDF, not even for root.
    const QString notAFolder = m_dir.filePath(QStringLiteral("keinordner"));
    // A plain file named like a folder, so nothing can be created below it.
    QVERIFY(writeBytes(notAFolder, "x"));
    const QString pdf = notAFolder + QStringLiteral("/struktur.pdf");
    const BatchRun run = runBatch(QStringList{QStringLiteral("structure"), QStringLiteral("--pdf"), pdf,
                                              QStringLiteral("KUNDEN")}
                                  + connectArgs());
    QVERIFY2(run.exitCode == 1, describe(run));
    QVERIFY2(run.err.contains(QStringLiteral("Die PDF-Datei „%1“ konnte nicht geschrieben werden.").arg(pdf)),
             describe(run));
    QVERIFY(run.out.isEmpty());
    // The file in the way keeps its one byte of content.
    QCOMPARE(readBytes(notAFolder), QByteArray("x"));
}

QTEST_GUILESS_MAIN(TestBatchStructure)
#include "tst_batch_structure.moc"
