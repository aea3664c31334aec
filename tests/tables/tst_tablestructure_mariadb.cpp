/*
 * Runs the structure rows and the index statistics against a scratch database on a MariaDB test
 * server reached through environment variables. initTestCase creates tables whose names differ
 * only in case or contain a blank or a quote, then each slot reads them through a
 * TCustomDataAccess over the one shared connection. The slots check the type texts, that each
 * catalogue spelling finds its own table, and what the statistics report on a MySQL connection.
 */
#include "StructureTestSupport.h"
#include "db/ConnectionSetup.h"
#include "db/SqlConnection.h"
#include "exchange/CustomDataAccess.h"
#include "support/MariaDbTestServer.h"
#include "tables/IndexStatistics.h"
#include "tables/TableStructure.h"

#include <QTest>
#include <memory>

// The structure rows and the index statistics on the MariaDB test server,
// which keeps table names case-sensitive: tables whose catalogue spelling has
// lower-case letters, a blank or a quote are read by that spelling, and the
// statistics do nothing on a MySQL connection.

using namespace StructureTestSupport;

class TestTableStructureMariaDb : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void rowsWithTypesAndSizes();
    void tablesOfEverySpellingAreRead();
    void statisticsDoNothingOnMySql();

private:
    // Held by pointer so the scratch database is only created once the server check has passed.
    // cleanupTestCase drops it after the connection is closed.
    std::unique_ptr<MariaDbTestServer::ScratchDatabase> m_scratch;
    SqlConnection m_connection;
};

void TestTableStructureMariaDb::initTestCase()
{
    // Comes before anything is created, so when it skips, m_scratch stays empty and no tables
    // exist.
    QUENDRA_SKIP_WITHOUT_MARIADB();
    m_scratch = std::make_unique<MariaDbTestServer::ScratchDatabase>(QStringLiteral("structure"));
    SetupConnection(m_connection, dkMySQL, m_scratch->name(), qEnvironmentVariable("QUENDRA_TEST_MYSQL_USER"),
                    qEnvironmentVariable("QUENDRA_TEST_MYSQL_PASSWORD"), qEnvironmentVariable("QUENDRA_TEST_MYSQL_HOST"),
                    ConnectionDefaults());
    // SetupConnection takes no port argument, so the port is set afterwards in the connection's
    // params, before open.
    m_connection.settings().params.setValue(QStringLiteral("Port"), qEnvironmentVariable("QUENDRA_TEST_MYSQL_PORT"));
    m_connection.open();
    // "artikel" and ARTIKEL are created as two separate tables, which needs the server to keep
    // table names case-sensitive. The backquoted names carry a blank and a quote.
    const QStringList statements{
        QStringLiteral("create table KUNDEN (kundennr int not null primary key, name varchar(40), betrag decimal(9,2), "
                       "summe decimal(15,2), geboren date, klein smallint, index idx_name (name))"),
        QStringLiteral("create table artikel (nr int not null primary key)"),
        QStringLiteral("create table ARTIKEL (NR int not null primary key, BEZ varchar(20))"),
        QStringLiteral("create table `lager liste` (ort varchar(12))"),
        QStringLiteral("create table `o'neil` (id int)"),
    };
    for (const QString &statement : statements)
        m_connection.executeDirect(statement);
}

void TestTableStructureMariaDb::cleanupTestCase()
{
    m_connection.close();
    // The connection is closed first, and only then is the scratch database released.
    m_scratch.reset();
}

void TestTableStructureMariaDb::rowsWithTypesAndSizes()
{
    TCustomDataAccess access(&m_connection);
    // DECIMAL(9,2) and DECIMAL(15,2) are expected to give Integer and Float, the same as NUMERIC
    // does on Firebird.
    const TableStructure::Result result = TableStructure::Load(access, {listed(QStringLiteral("KUNDEN"))});
    const QList<StructureRow> expected{
        {"Kunden", "Kundennr ", "Integer"},
        {"Kunden", "Name ", "String (40)"},
        {"Kunden", "Betrag ", "Integer"},
        {"Kunden", "Summe ", "Float"},
        {"Kunden", "Geboren ", "Date"},
        {"Kunden", "Klein ", "SmallInt"},
    };
    QCOMPARE(result.rows, expected);
}

void TestTableStructureMariaDb::tablesOfEverySpellingAreRead()
{
    TCustomDataAccess access(&m_connection);
    // "artikel" and "ARTIKEL" are two tables here; each is read by its own spelling.
    const TableStructure::Result result = TableStructure::Load(
        access, {{QStringLiteral("Artikel"), QStringLiteral("artikel")}, {QStringLiteral("Artikel"), QStringLiteral("ARTIKEL")},
                 listed(QStringLiteral("lager liste")), listed(QStringLiteral("o'neil"))});
    const QList<StructureRow> expected{
        {"Artikel", "Nr ", "Integer"},
        {"Artikel", "Nr ", "Integer"},
        {"Artikel", "Bez ", "String (20)"},
        {"Lager liste", "Ort ", "String (12)"},
        {"O'neil", "Id ", "Integer"},
    };
    QCOMPARE(result.rows, expected);
    QVERIFY(result.skipped.isEmpty());
}

// The result kind is dkInterbase although the connection is MySQL. Nothing is treated, yet done
// still counts both tables.
void TestTableStructureMariaDb::statisticsDoNothingOnMySql()
{
    TCustomDataAccess access(&m_connection);
    IndexStatistics statistics(access);
    const IndexStatistics::Result result
        = statistics.Run({listed(QStringLiteral("KUNDEN")), listed(QStringLiteral("artikel"))});
    // Detected as the Interbase kind, whose catalogue query fails here.
    QCOMPARE(result.kind, dkInterbase);
    QVERIFY(result.treated.isEmpty());
    QCOMPARE(result.done, 2);
}

QTEST_GUILESS_MAIN(TestTableStructureMariaDb)
#include "tst_tablestructure_mariadb.moc"
