/*
 * Runs structure and statistics against a scratch database on a MariaDB server whose address and
 * login come from the QUENDRA_TEST_MYSQL_ environment variables. initTestCase first calls
 * QUENDRA_SKIP_WITHOUT_MARIADB, then creates the scratch database object and its four tables
 * through a direct connection. cleanupTestCase releases that object. Each tool run gets the
 * connection text without its password, which instead reaches the tool through QUENDRA_PASSWORD.
 */
#include "BatchDataSupport.h"
#include "db/SqlConnection.h"
#include "profiles/ConnectionProfile.h"
#include "support/MariaDbTestServer.h"

#include <QTest>
#include <memory>

// quendra-batch structure and statistics on the MariaDB test server, whose
// table names are case-sensitive: tables with lower-case letters, a blank or
// a quote are read by their catalogue spelling, a name that two tables share
// in different cases must be written exactly, and statistics do nothing.

using namespace BatchDataSupport;

class TestBatchStructureMariaDb : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void structureByCatalogueSpelling();
    void nameOfTwoTablesMustBeExact();
    void statisticsDoNothing();

private:
    QString connectText() const;
    QStringList connectArgs() const;

    // Null until initTestCase; connectText dereferences it, so neither helper may run before then.
    std::unique_ptr<MariaDbTestServer::ScratchDatabase> m_scratch;
};

QString TestBatchStructureMariaDb::connectText() const
{
    // Joins host:port, database, user and password with semicolons; with values h, p, d, u and w
    // this gives "h:p;d;u;w".
    return QStringList{qEnvironmentVariable("QUENDRA_TEST_MYSQL_HOST") + u':' + qEnvironmentVariable("QUENDRA_TEST_MYSQL_PORT"),
                       m_scratch->name(), qEnvironmentVariable("QUENDRA_TEST_MYSQL_USER"),
                       qEnvironmentVariable("QUENDRA_TEST_MYSQL_PASSWORD")}
        .join(u';');
}

QStringList TestBatchStructureMariaDb::connectArgs() const
{
    // The password comes from QUENDRA_PASSWORD (set in initTestCase): one
    // in the text would be warned about.
    QString text = connectText();
    // Chopping the password's length leaves the text ending in the semicolon that came before it,
    // so "h:p;d;u;w" becomes "h:p;d;u;". An empty password chops nothing.
    text.chop(qEnvironmentVariable("QUENDRA_TEST_MYSQL_PASSWORD").size());
    return {QStringLiteral("--kind"), QStringLiteral("my"), QStringLiteral("--connect"), text};
}

void TestBatchStructureMariaDb::initTestCase()
{
    QUENDRA_SKIP_WITHOUT_MARIADB();
    m_scratch = std::make_unique<MariaDbTestServer::ScratchDatabase>(QStringLiteral("batchstructure"));
    // Set before any runBatch call, so the tool runs find the password here.
    qputenv("QUENDRA_PASSWORD", qgetenv("QUENDRA_TEST_MYSQL_PASSWORD"));
    SqlConnection connection;
    // The setup connection gets the full text, password included.
    QVERIFY(PrepareConnection(connection, QStringLiteral(".my"), connectText()));
    connection.open();
    // artikel and ARTIKEL exist side by side only because this server's table names are
    // case-sensitive.
    for (const QString &statement :
         {QStringLiteral("create table artikel (nr int not null primary key)"),
          QStringLiteral("create table ARTIKEL (NR int not null primary key, BEZ varchar(20))"),
          QStringLiteral("create table `lager liste` (ort varchar(12), menge decimal(9,2))"),
          QStringLiteral("create table `o'neil` (id int)")})
        connection.executeDirect(statement);
    connection.close();
}

void TestBatchStructureMariaDb::cleanupTestCase()
{
    // Releases the scratch database object before the test object goes away.
    m_scratch.reset();
}

void TestBatchStructureMariaDb::structureByCatalogueSpelling()
{
    // LAGER LISTE and o'neil match one table each when case is ignored. artikel and ARTIKEL are
    // each found by their exact spelling, and both print as Artikel.
    const BatchRun run = runBatch(QStringList{QStringLiteral("structure"), QStringLiteral("LAGER LISTE"),
                                              QStringLiteral("o'neil"), QStringLiteral("artikel"), QStringLiteral("ARTIKEL")}
                                  + connectArgs());
    QVERIFY2(run.exitCode == 0, describe(run));
    QCOMPARE(run.out, QStringLiteral("Lager liste;Ort ;String (12)\nLager liste;Menge ;Integer\nO'neil;Id ;Integer\n"
                                     "Artikel;Nr ;Integer\nArtikel;Nr ;Integer\nArtikel;Bez ;String (20)\n"));
}

void TestBatchStructureMariaDb::nameOfTwoTablesMustBeExact()
{
    // Artikel matches neither spelling exactly but both when case is ignored, so the tool refuses
    // it with status 1.
    const BatchRun run = runBatch(QStringList{QStringLiteral("structure"), QStringLiteral("Artikel")} + connectArgs());
    QVERIFY2(run.exitCode == 1, describe(run));
    QVERIFY2(run.err.contains(QStringLiteral("Den Tabellennamen Artikel gibt es in mehreren Schreibweisen")),
             describe(run));
    QVERIFY(run.out.isEmpty());
}

void TestBatchStructureMariaDb::statisticsDoNothing()
{
    const BatchRun run = runBatch(QStringList{QStringLiteral("statistics"), QStringLiteral("artikel"),
                                              QStringLiteral("lager liste")}
                                  + connectArgs());
    // On this kind statistics succeeds while printing nothing to either stream.
    QVERIFY2(run.exitCode == 0, describe(run));
    QVERIFY(run.out.isEmpty());
    QVERIFY(run.err.isEmpty());
}

QTEST_GUILESS_MAIN(TestBatchStructureMariaDb)
#include "tst_batch_structure_mariadb.moc"
