// quendra-batch empty, black-box: the question and its answers on the
// terminal, --yes, the "NAME -> n" lines and the exit status for tables a
// foreign key keeps filled, unknown table names, a table whose name needs
// quotes, the connection options the other data commands take, and the same
// on the MariaDB test server with names that differ only in letter case.

#include "BatchDataSupport.h"
#include "exchange/TransferTestSupport.h"
#include "support/FirebirdTestFolder.h"
#include "support/MariaDbTestServer.h"

#include "db/SqlConnection.h"
#include "db/firebird/FirebirdBackend.h"
#include "profiles/ConnectionProfile.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace BatchDataSupport;
using namespace TransferTestSupport;

namespace {

// Runs the tool with `input` on its standard input (closed afterwards).
BatchRun runWithInput(const QStringList &args, const QByteArray &input)
{
    QProcess process;
    // The environment is prepared before start() so that whatever it sets reaches the child
    // process.
    BatchEnvironment::prepare(process);
    process.start(QStringLiteral(QUENDRA_BATCH_EXE), args);
    BatchRun run;
    // If the tool cannot start, the run comes back as default-constructed, without any output.
    if (!process.waitForStarted())
        return run;
    process.write(input);
    // Closing the channel gives the tool end of input, which the "no answer at all" row relies on
    // when it sends nothing.
    process.closeWriteChannel();
    // -1 waits without a time limit, so a slow delete is never cut short.
    if (!process.waitForFinished(-1))
        return run;
    // A crash is reported as -1, so it can never match an expected exit status of 0, 1 or 2.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

} // namespace

// Each test works on a new Firebird file from init(): KUNDEN has 2 rows, AUFTRAG has 1 row that
// refers to customer 1, and "Artikel Neu" has 1 row.
class TestBatchEmpty : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void answers_data();
    void answers();
    void refusedDeleteIsReportedWithExit1();
    void unknownTableDeletesNothing();
    void usageErrors_data();
    void usageErrors();
    void profileConnectionWorksToo();
    void mariaDbTablesInTheirOwnSpelling();

private:
    // The options tell the tool the Firebird kind and the current test file; they go after the
    // command's own arguments.
    QStringList connectArgs() const;
    // The count is taken through a separate connection after the tool has exited, so it sees only
    // what the tool committed.
    qint64 countOf(const QString &table);

    QTemporaryDir m_dir;
    QString m_database;
    // A new file for every test: the embedded engine may still hold the last one.
    int m_databaseNumber = 0;
};

void TestBatchEmpty::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The child processes inherit the private lock folder.
    QVERIFY(FirebirdTestFolder::useLockFolderIn(m_dir.path()));
}

void TestBatchEmpty::init()
{
    // The counter gives empty_1.fdb, empty_2.fdb and so on, and init() runs before every test and
    // again inside refusedDeleteIsReportedWithExit1.
    m_database = m_dir.filePath(QStringLiteral("empty_%1.fdb").arg(++m_databaseNumber));
    // Removing the file first means openFirebird never meets a file left by an earlier run.
    QFile::remove(m_database);
    SqlConnection connection;
    openFirebird(connection, m_database);
    for (const QString &statement : {
             // The order row refers to customer 1, so deleting KUNDEN alone breaks the foreign
             // key; quoting "Artikel Neu" keeps its mixed case and its blank.
             QStringLiteral("create table KUNDEN (ID integer not null primary key)"),
             QStringLiteral("create table AUFTRAG (ID integer not null primary key, KUNDE integer references KUNDEN(ID))"),
             QStringLiteral("create table \"Artikel Neu\" (NR integer)"),
             QStringLiteral("insert into KUNDEN values (1)"),
             QStringLiteral("insert into KUNDEN values (2)"),
             QStringLiteral("insert into AUFTRAG values (1, 1)"),
             QStringLiteral("insert into \"Artikel Neu\" values (7)"),
         })
        connection.executeDirect(statement);
    // The connection is closed before the tool starts, so the tool does not have to share the
    // embedded database file.
    connection.close();
}

QStringList TestBatchEmpty::connectArgs() const
{
    return {QStringLiteral("--kind"), QStringLiteral("ib"), QStringLiteral("--connect"), m_database};
}

qint64 TestBatchEmpty::countOf(const QString &table)
{
    SqlConnection connection;
    PrepareConnection(connection, QStringLiteral(".ib"), m_database);
    connection.open();
    // The count is in the first column of the first row.
    return rowsOf(connection, QStringLiteral("select count(*) from ") + table).front().front().toLongLong();
}

void TestBatchEmpty::answers_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<bool>("emptied");
    QTest::addColumn<QString>("out");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("err");
    // "1 Tabellen" because each answers row names exactly one table.
    const QString question = QStringLiteral("Sollen die 1 Tabellen wirklich geleert werden? (j/n) ");
    QTest::newRow("j") << QStringList() << QByteArray("j\n") << true << question << 0 << QString();
    // Blanks around the answer and a capital first letter are still accepted, and "Ja" counts as
    // yes.
    QTest::newRow("Ja with blanks") << QStringList() << QByteArray(" Ja \n") << true << question << 0 << QString();
    // Declining is a normal end: exit 0 and nothing on standard error.
    QTest::newRow("n") << QStringList() << QByteArray("n\n") << false << question + "Abgebrochen.\n" << 0 << QString();
    // A script that forgot --yes learns it from the exit status.
    QTest::newRow("no answer at all")
        << QStringList() << QByteArray() << false << question + "\nAbgebrochen.\n" << 1
        << QStringLiteral("Die Frage blieb ohne Antwort (Standardeingabe leer); es wurde nichts geleert.\n");
    // With --yes and empty input there is no question, and a successful run prints nothing at all.
    QTest::newRow("--yes asks nothing") << QStringList({"--yes"}) << QByteArray() << true << QString() << 0 << QString();
}

void TestBatchEmpty::answers()
{
    QFETCH(QStringList, options);
    QFETCH(QByteArray, input);
    QFETCH(bool, emptied);
    QFETCH(QString, out);
    QFETCH(int, exitCode);
    QFETCH(QString, err);
    // The shown name in any letter case reaches the table created quoted.
    const BatchRun run = runWithInput(QStringList{"empty"} + options + QStringList{"artikel neu"} + connectArgs(), input);
    QVERIFY2(run.exitCode == exitCode, describe(run));
    QCOMPARE(run.out, out);
    QCOMPARE(run.err, err);
    // The table has to be named in quotes here because it was created quoted; it holds 0 rows if
    // emptied and 1 otherwise.
    QCOMPARE(countOf(QStringLiteral("\"Artikel Neu\"")), emptied ? 0 : 1);
}

void TestBatchEmpty::refusedDeleteIsReportedWithExit1()
{
    // The list's order counts, not the arguments': AUFTRAG is emptied
    // first, so KUNDEN's delete meets no foreign key any more.
    const BatchRun run = runWithInput(QStringList{"empty", "KUNDEN", "AUFTRAG", "--yes"} + connectArgs(), {});
    // Empty output: with --yes a successful run prints no "NAME -> n" line.
    QVERIFY2(run.exitCode == 0, describe(run));
    QCOMPARE(run.out, QString());
    QCOMPARE(countOf(QStringLiteral("KUNDEN")), 0);

    // A foreign key that keeps records: only KUNDEN is named.
    init();
    // "Kunden" still reaches KUNDEN; the line "KUNDEN -> 2" reports both rows kept, even customer
    // 2, which no order refers to, because the whole delete is refused.
    const BatchRun refused = runWithInput(QStringList{"empty", "--yes", "Kunden"} + connectArgs(), {});
    QVERIFY2(refused.exitCode == 1, describe(refused));
    QCOMPARE(refused.out, QStringLiteral("KUNDEN -> 2\n"));
    QCOMPARE(countOf(QStringLiteral("KUNDEN")), 2);
}

void TestBatchEmpty::unknownTableDeletesNothing()
{
    // FEHLT is checked before any delete, so KUNDEN keeps its 2 rows although it comes first.
    const BatchRun run = runWithInput(QStringList{"empty", "--yes", "KUNDEN", "FEHLT"} + connectArgs(), {});
    QVERIFY2(run.exitCode == 1, describe(run));
    QCOMPARE(run.err, QStringLiteral("Die Tabelle FEHLT gibt es nicht.\n"));
    QCOMPARE(countOf(QStringLiteral("KUNDEN")), 2);
}

void TestBatchEmpty::usageErrors_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("problem");
    QTest::newRow("no table") << QStringList({"empty", "--yes"}) << "Es ist keine Tabelle angegeben.";
    QTest::newRow("empty name") << QStringList({"empty", " "}) << "Der Tabellenname ist leer.";
    QTest::newRow("unknown option") << QStringList({"empty", "--ja", "KUNDEN"}) << "--ja";
}

void TestBatchEmpty::usageErrors()
{
    QFETCH(QStringList, args);
    QFETCH(QString, problem);
    // The connection options are valid, so the exit status comes from the usage error alone.
    const BatchRun run = runWithInput(args + connectArgs(), {});
    // Exit 2 marks a usage error, and the usage line is printed along with the problem.
    QVERIFY2(run.exitCode == 2, describe(run));
    QVERIFY2(run.err.contains(problem), describe(run));
    QVERIFY(run.err.contains(QStringLiteral("Aufruf: quendra-batch empty [--yes] TABELLE... VERBINDUNG")));
    // A usage error deletes nothing.
    QCOMPARE(countOf(QStringLiteral("KUNDEN")), 2);
}

void TestBatchEmpty::profileConnectionWorksToo()
{
    const QString profile = m_dir.filePath(QStringLiteral("empty.ini"));
    // The profile entry holds only the path, with no ";USER" part after it.
    QVERIFY(TestFiles::writeBytes(profile, "[Datenbanken]\r\nTest=" + m_database.toUtf8() + "\r\n"));
    // Without --yes the question is answered "j" through standard input, and "Artikel neu" differs
    // from the table's own spelling.
    const BatchRun run = runWithInput(QStringList{"empty", "Artikel neu", "--profile", profile}, "j\n");
    QVERIFY2(run.exitCode == 0, describe(run));
    QCOMPARE(countOf(QStringLiteral("\"Artikel Neu\"")), 0);
}

void TestBatchEmpty::mariaDbTablesInTheirOwnSpelling()
{
    // Skipped when no MariaDB test server is available.
    QUENDRA_SKIP_WITHOUT_MARIADB();
    MariaDbTestServer::ScratchDatabase scratch(QStringLiteral("batchempty"));
    SqlConnection connection;
    openMariaDb(connection, scratch.name());
    // Two tables whose names differ only in letter case, and one whose blank requires backticks.
    for (const QString &statement : {
             QStringLiteral("create table artikel (nr int)"),
             QStringLiteral("create table ARTIKEL (nr int)"),
             QStringLiteral("create table `kunden liste` (id int)"),
             QStringLiteral("insert into artikel values (1), (2)"),
             QStringLiteral("insert into ARTIKEL values (3)"),
             QStringLiteral("insert into `kunden liste` values (1)"),
         })
        exec(connection, statement);
    // The second table is named "artikel", in lower case, and the "my" kind selects MariaDB.
    const BatchRun run = runWithInput(
        {"empty", "--yes", "kunden liste", "artikel", "--kind", "my", "--connect", MariaDbTestServer::connectionText(scratch.name())},
        {});
    QVERIFY2(run.exitCode == 0, describe(run));
    // The table named with a blank was found and emptied.
    QCOMPARE(rowsOf(connection, QStringLiteral("select count(*) from `kunden liste`")).front().front().toInt(), 0);
    // "artikel" names the table of that spelling; the other one keeps its row.
    QCOMPARE(rowsOf(connection, QStringLiteral("select count(*) from artikel")).front().front().toInt(), 0);
    // The upper-case table keeps its single row.
    QCOMPARE(rowsOf(connection, QStringLiteral("select count(*) from ARTIKEL")).front().front().toInt(), 1);
}

// The tests need no graphical user interface, so a GUI-less test main is enough.
QTEST_GUILESS_MAIN(TestBatchEmpty)
#include "tst_batch_empty.moc"
