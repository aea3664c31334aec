// The overview's stops that must land inside a table, on embedded Firebird
// and MariaDB: "Abbrechen" while the server deletes a large table stops the
// delete on the server and leaves the table as it was; "Abbrechen" while a
// large table is exported leaves its older file and touches no later table;
// a stop in a MyISAM table, which no rollback can restore, says that it was
// emptied in part and shows what is left; system tables are never emptied
// or imported into, also when marked.
//
// The work runs on a thread of its own as behind the wait window; the test
// presses "Abbrechen" (the server cancel the window sends) only once the
// server shows that the delete has already removed records (Firebird's
// monitoring tables; on MariaDB a reader of uncommitted records), or once the
// export has written records, so the stop is known to land inside the table.

#include "TableOverviewTestSupport.h"
#include "exchange/TransferTestSupport.h"
#include "support/FirebirdTestFolder.h"
#include "support/MariaDbTestServer.h"

#include "db/ConnectionDefaults.h"
#include "db/ConnectionSetup.h"
#include "db/DatabaseKind.h"
#include "db/DriverCancel.h"
#include "db/SqlConnection.h"
#include "db/TransactionDesc.h"
#include "exchange/CustomDataAccess.h"
#include "tables/ListedTable.h"
#include "tables/TableOverview.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <thread>

using namespace TableOverviewTestSupport;
using namespace TransferTestSupport;
using Kind = TableOverviewFrontend::MessageKind;

namespace {

// Enough rows that a delete or an export takes a good part of a second, so
// the stop certainly finds it running. Filled by one statement on the server.
constexpr int FirebirdBigRows = 300000;
constexpr int MariaDbBigRows = 1000000;

// Runs the work on a thread of its own, like the wait window, and presses
// "Abbrechen" once `stopWhen` holds: the flag the loops ask, and the
// server cancel of the connection.
class StopWhenWork : public BlockingWork
{
public:
    explicit StopWhenWork(std::function<bool()> stopWhen) : m_stopWhen(std::move(stopWhen)) {}

    void run(SqlConnection &connection, const std::function<void()> &work) override { runOn(&connection, work); }
    void runWithoutConnection(const std::function<void()> &work) override { runOn(nullptr, work); }
    bool cancelled() const override { return m_cancelled; }
    void advanceProgress(qint64 done) override { m_advanced += done; }
    void setProgressRange(qint64 total) override { m_total = total; }

    bool stopPressed() const { return m_cancelled; }
    qint64 advanced() const { return m_advanced; }
    qint64 total() const { return m_total; }

private:
    void runOn(SqlConnection *connection, const std::function<void()> &work)
    {
        std::atomic_bool finished = false;
        std::exception_ptr error;
        std::thread worker([&] {
            try {
                work();
            } catch (...) {
                error = std::current_exception();
            }
            finished = true;
        });
        const bool reached = QTest::qWaitFor([&] { return finished || m_stopWhen(); }, 60000);
        if (reached && !finished) {
            m_cancelled = true;
            if (connection)
                CancelRunningStatement(*connection);
        }
        worker.join();
        if (error)
            std::rethrow_exception(error);
    }

    std::function<bool()> m_stopWhen;
    std::atomic_bool m_cancelled = false;
    std::atomic<qint64> m_advanced = 0;
    std::atomic<qint64> m_total = 0;
};

qint64 countOf(SqlConnection &connection, const QString &table)
{
    return rowsOf(connection, QStringLiteral("select count(*) from ") + table).front().front().toLongLong();
}

// A fresh look at the monitoring tables: each query in a transaction of its own.
qint64 firstValueInNewTransaction(SqlConnection &connection, const QString &statement)
{
    TTransactionDesc descriptor;
    InitTransactionDesc(descriptor);
    connection.startTransaction(descriptor);
    const QList<QVariantList> rows = rowsOf(connection, statement);
    connection.commit();
    return rows.isEmpty() ? 0 : rows.front().front().toLongLong();
}

struct Database {
    QString name;   // "firebird" or "mariadb"
    int bigRows = 0;
    SqlConnection connection;
    SqlConnection monitor;   // a second attachment that watches the first
    std::unique_ptr<MariaDbTestServer::ScratchDatabase> scratch;
};

} // namespace

class TestTableOverviewServerStop : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void stopLandsInsideTheDelete_data();
    void stopLandsInsideTheDelete();
    void stopLandsInsideTheExport_data();
    void stopLandsInsideTheExport();
    void stopInATableWithoutTransactionsSaysSo();
    void firebirdSystemTablesAreNeitherEmptiedNorImported();
    void mariaDbSystemSchemaIsNeitherEmptiedNorImported();

private:
    // KLEIN (3 rows) and BIG (bigRows rows) on a new database of `kind`;
    // false when the MariaDB server is not there.
    std::unique_ptr<Database> openDatabase(const QString &kind, bool withBig = true);
    // Whether the server has deleted records of BIG in a statement that still runs.
    static bool deleteIsUnderWay(Database &database);

    std::unique_ptr<QTemporaryDir> m_dir;
    int m_databaseNumber = 0;
};

void TestTableOverviewServerStop::initTestCase()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(FirebirdTestFolder::useLockFolderIn(m_dir->path()));
}

void TestTableOverviewServerStop::cleanupTestCase()
{
    SetCurrentDatabaseKind(dkInterbase);
}

std::unique_ptr<Database> TestTableOverviewServerStop::openDatabase(const QString &kind, bool withBig)
{
    auto database = std::make_unique<Database>();
    database->name = kind;
    database->bigRows = !withBig ? 0 : kind == QLatin1String("firebird") ? FirebirdBigRows : MariaDbBigRows;
    const int bigRows = database->bigRows;
    if (kind == QLatin1String("firebird")) {
        SetCurrentDatabaseKind(dkInterbase);
        const QString path = m_dir->filePath(QStringLiteral("stop_%1.fdb").arg(++m_databaseNumber));
        openFirebird(database->connection, path);
        exec(database->connection, QStringLiteral("create table KLEIN (ID integer not null primary key)"));
        exec(database->connection, QStringLiteral("create table BIG (ID integer not null primary key, TXT varchar(30))"));
        exec(database->connection, QStringLiteral("insert into KLEIN values (1)"));
        exec(database->connection, QStringLiteral("insert into KLEIN values (2)"));
        exec(database->connection, QStringLiteral("insert into KLEIN values (3)"));
        exec(database->connection, QStringLiteral("execute block as declare i integer = 0; begin "
                                                  "while (i < %1) do begin "
                                                  "insert into BIG values (:i, 'abcdefghijklmnopqrstuvwxyz'); "
                                                  "i = i + 1; end end")
                                       .arg(bigRows));
        SetupConnection(database->monitor, dkInterbase, path, QStringLiteral("SYSDBA"), QStringLiteral("masterkey"),
                        QString(), ConnectionDefaults());
        database->monitor.open();
    } else {
        database->scratch = std::make_unique<MariaDbTestServer::ScratchDatabase>(QStringLiteral("serverstop"));
        SetCurrentDatabaseKind(dkMySQL);
        openMariaDb(database->connection, database->scratch->name());
        exec(database->connection, QStringLiteral("create table KLEIN (ID int primary key) engine=InnoDB"));
        exec(database->connection,
             QStringLiteral("create table BIG (ID int primary key, TXT varchar(30)) engine=InnoDB"));
        exec(database->connection, QStringLiteral("insert into KLEIN values (1), (2), (3)"));
        exec(database->connection, QStringLiteral("insert into BIG select seq, 'abcdefghijklmnopqrstuvwxyz' "
                                                  "from seq_1_to_%1")
                                       .arg(bigRows));
        openMariaDb(database->monitor, database->scratch->name());
        // The monitor sees the records the delete has removed before it commits.
        exec(database->monitor, QStringLiteral("set session transaction isolation level read uncommitted"));
    }
    return database;
}

bool TestTableOverviewServerStop::deleteIsUnderWay(Database &database)
{
    if (database.name == QLatin1String("firebird")) {
        return firstValueInNewTransaction(
                   database.monitor,
                   QStringLiteral("select coalesce(sum(r.mon$record_deletes), 0) from mon$statements s "
                                  "join mon$record_stats r on r.mon$stat_id = s.mon$stat_id "
                                  "where s.mon$state = 1 and s.mon$sql_text starting with 'Delete from BIG'"))
            > 0;
    }
    return rowsOf(database.monitor, QStringLiteral("select count(*) from BIG")).front().front().toLongLong()
        < database.bigRows;
}

void TestTableOverviewServerStop::stopLandsInsideTheDelete_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("embedded Firebird") << "firebird";
    QTest::newRow("MariaDB") << "mariadb";
}

void TestTableOverviewServerStop::stopLandsInsideTheDelete()
{
    QFETCH(QString, kind);
    if (kind == QLatin1String("mariadb"))
        QUENDRA_SKIP_WITHOUT_MARIADB();
    const std::unique_ptr<Database> database = openDatabase(kind);
    TCustomDataAccess access(&database->connection);
    ScriptedFrontend frontend;
    TableOverview overview(database->connection, access, frontend);
    overview.setTables(LoadListedTables(database->connection, false));
    QVERIFY(overview.markByName(QStringLiteral("BIG")));
    QVERIFY(overview.markByName(QStringLiteral("KLEIN")));
    frontend.answers = {true};

    StopWhenWork work([&] { return deleteIsUnderWay(*database); });
    const TableOverview::EmptyOutcome outcome = overview.EmptyTables(work);
    QVERIFY(work.stopPressed());
    QVERIFY(outcome.stopped);
    QCOMPARE(outcome.done, 0);
    // The delete was rolled back: every record is still there, and the
    // table after it was not touched.
    QVERIFY(!database->connection.inTransaction());
    QCOMPARE(countOf(database->connection, QStringLiteral("BIG")), qint64(database->bigRows));
    QCOMPARE(countOf(database->connection, QStringLiteral("KLEIN")), qint64(3));
    QCOMPARE(outcome.notes, QStringList({"Abgebrochen: BIG wurde nicht geleert."}));
    QCOMPARE(frontend.messageTexts(),
             QStringList({"Abgebrochen: BIG wurde nicht geleert.\r\nAbgebrochen nach 0 von 2 Tabellen."}));
    QCOMPARE(frontend.messages.front().second, Kind::Information);
    // The list shows no count it does not know.
    QCOMPARE(rowTexts(overview), QStringList({"1|Big|-", "1|Klein|-"}));

    // The connection is usable at once: emptying the small table without a stop works.
    mark(overview, {"Klein"});
    frontend.answers = {true};
    frontend.messages.clear();
    const TableOverview::EmptyOutcome again = overview.EmptyTables(BlockingWork::direct());
    QVERIFY(!again.stopped);
    QCOMPARE(countOf(database->connection, QStringLiteral("KLEIN")), qint64(0));
    QCOMPARE(rowTexts(overview), QStringList({"0|Big|-", "1|Klein|0"}));
    QVERIFY(frontend.messages.isEmpty());
}

void TestTableOverviewServerStop::stopLandsInsideTheExport_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("embedded Firebird") << "firebird";
    QTest::newRow("MariaDB") << "mariadb";
}

void TestTableOverviewServerStop::stopLandsInsideTheExport()
{
    QFETCH(QString, kind);
    if (kind == QLatin1String("mariadb"))
        QUENDRA_SKIP_WITHOUT_MARIADB();
    const std::unique_ptr<Database> database = openDatabase(kind);
    const QString folder = m_dir->filePath(QStringLiteral("export_%1/").arg(kind));
    QVERIFY(QDir().mkpath(folder));
    // Older files of both tables: the stopped one keeps its file, the later one is not reached.
    QVERIFY(TestFiles::writeBytes(folder + QStringLiteral("BIG.csv"), "alt\r\n"));
    QVERIFY(TestFiles::writeBytes(folder + QStringLiteral("KLEIN.csv"), "alt\r\n"));
    TCustomDataAccess access(&database->connection);
    ScriptedFrontend frontend;
    TableOverview overview(database->connection, access, frontend);
    overview.setTables(LoadListedTables(database->connection, false));
    QVERIFY(overview.markByName(QStringLiteral("BIG")));
    QVERIFY(overview.markByName(QStringLiteral("KLEIN")));
    // Counted first, so the bar counts records.
    overview.CountRecords(BlockingWork::direct());
    frontend.folder = folder;
    // Header, overwrite BIG, overwrite KLEIN.
    frontend.answers = {true, true, true};

    StopWhenWork *workPointer = nullptr;
    StopWhenWork work([&] { return workPointer->advanced() > 1000; });
    workPointer = &work;
    const TableOverview::Outcome outcome = overview.ExportTables(work);
    QVERIFY(work.stopPressed());
    QVERIFY(outcome.stopped);
    QCOMPARE(outcome.done, 0);
    QCOMPARE(work.total(), qint64(database->bigRows + 3));
    QVERIFY2(work.advanced() < database->bigRows, qPrintable(QString::number(work.advanced())));
    QCOMPARE(TestFiles::readBytes(folder + QStringLiteral("BIG.csv")), QByteArray("alt\r\n"));
    QCOMPARE(TestFiles::readBytes(folder + QStringLiteral("KLEIN.csv")), QByteArray("alt\r\n"));
    // Nothing half written is left in the folder.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 2);
    QCOMPARE(frontend.messageTexts(),
             QStringList({"Der Export der Tabelle „BIG“ wurde abgebrochen; ihre Datei wurde nicht geschrieben.\r\n"
                          "Abgebrochen nach 0 von 2 Tabellen."}));
    QVERIFY(!database->connection.inTransaction());
    // Only the two overwrite-free questions were asked: the header and BIG's file.
    QCOMPARE(frontend.questions.size(), 2);
}

void TestTableOverviewServerStop::stopInATableWithoutTransactionsSaysSo()
{
    QUENDRA_SKIP_WITHOUT_MARIADB();
    const std::unique_ptr<Database> database = openDatabase(QStringLiteral("mariadb"));
    // The same records in a MyISAM table: a rollback cannot bring back what
    // the delete removed before the stop. A delete trigger (an audit, say)
    // makes the server delete row by row instead of all at once.
    exec(database->connection, QStringLiteral("alter table BIG engine=MyISAM"));
    exec(database->connection,
         QStringLiteral("create trigger BIG_PROTOKOLL before delete on BIG for each row set @geloescht = old.ID"));
    TCustomDataAccess access(&database->connection);
    ScriptedFrontend frontend;
    TableOverview overview(database->connection, access, frontend);
    overview.setTables(LoadListedTables(database->connection, false));
    QVERIFY(overview.markByName(QStringLiteral("BIG")));
    overview.model().setRecordCount(0, database->bigRows);
    frontend.answers = {true};
    // MyISAM locks the whole table while it deletes, so no reader sees the
    // records go; the server's list of running statements shows the delete.
    StopWhenWork work([&] {
        return rowsOf(database->monitor,
                      QStringLiteral("select count(*) from information_schema.processlist "
                                     "where info like 'Delete from BIG%'"))
                   .front()
                   .front()
                   .toLongLong()
            > 0;
    });
    const TableOverview::EmptyOutcome outcome = overview.EmptyTables(work);
    QVERIFY(work.stopPressed());
    QVERIFY(outcome.stopped);
    QVERIFY(outcome.partlyEmptied);
    QCOMPARE(outcome.notes,
             QStringList({"Abgebrochen: BIG wurde nur zum Teil geleert; die Tabelle kennt keine Transaktionen."}));
    // The list shows what is left, not the count from before.
    const qint64 left = countOf(database->connection, QStringLiteral("BIG"));
    QVERIFY2(left > 0 && left < database->bigRows, qPrintable(QString::number(left)));
    QCOMPARE(overview.model().row(0).recordCount, std::optional<qint64>(left));
}

void TestTableOverviewServerStop::firebirdSystemTablesAreNeitherEmptiedNorImported()
{
    const std::unique_ptr<Database> database = openDatabase(QStringLiteral("firebird"), false);
    TCustomDataAccess access(&database->connection);
    ScriptedFrontend frontend;
    TableOverview overview(database->connection, access, frontend);
    // "System Tabellen" shown, and every row marked.
    overview.setTables(LoadListedTables(database->connection, true));
    QVERIFY(overview.markByName(QStringLiteral("MON$ATTACHMENTS")));
    QVERIFY(overview.markByName(QStringLiteral("RDB$PAGES")));
    QVERIFY(overview.markByName(QStringLiteral("KLEIN")));
    const qint64 pages = countOf(database->connection, QStringLiteral("RDB$PAGES"));
    frontend.answers = {true};
    const TableOverview::EmptyOutcome outcome = overview.EmptyTables(BlockingWork::direct());
    QCOMPARE(outcome.notes, QStringList({"MON$ATTACHMENTS: Systemtabelle, nicht geleert", "RDB$PAGES: Systemtabelle, nicht geleert"}));
    QCOMPARE(countOf(database->connection, QStringLiteral("KLEIN")), qint64(0));
    QCOMPARE(countOf(database->connection, QStringLiteral("RDB$PAGES")), pages);
    // The monitor's attachment was not thrown out.
    QCOMPARE(countOf(database->monitor, QStringLiteral("KLEIN")), qint64(0));
    QCOMPARE(frontend.messageTexts(), QStringList({"MON$ATTACHMENTS: Systemtabelle, nicht geleert\r\n"
                                                   "RDB$PAGES: Systemtabelle, nicht geleert"}));

    // Importing into them is refused the same way, file or not.
    const QString folder = m_dir->filePath(QStringLiteral("system_import/"));
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(TestFiles::writeBytes(folder + QStringLiteral("RDB$PAGES.csv"), "\"RDB$PAGE_NUMBER\"\r\n1\r\n"));
    frontend.folder = folder;
    frontend.answers = {true};
    overview.ImportTables(BlockingWork::direct());
    QCOMPARE(overview.importLog(), QStringList({"KLEIN: Datei nicht gefunden",
                                                "MON$ATTACHMENTS: Systemtabelle, nicht importiert",
                                                "RDB$PAGES: Systemtabelle, nicht importiert"}));
    QCOMPARE(countOf(database->connection, QStringLiteral("RDB$PAGES")), pages);
}

void TestTableOverviewServerStop::mariaDbSystemSchemaIsNeitherEmptiedNorImported()
{
    QUENDRA_SKIP_WITHOUT_MARIADB();
    SqlConnection connection;
    openMariaDb(connection);
    SetCurrentDatabaseKind(dkMySQL);
    // A table of the server's own schema, as a technician connected to
    // "mysql" would see it.
    exec(connection, QStringLiteral("drop table if exists mysql.quendra_probe"));
    exec(connection, QStringLiteral("create table mysql.quendra_probe (a int)"));
    exec(connection, QStringLiteral("insert into mysql.quendra_probe values (1), (2)"));
    struct DropProbe {
        SqlConnection &connection;
        ~DropProbe() { exec(connection, QStringLiteral("drop table if exists mysql.quendra_probe")); }
    } dropProbe{connection};
    exec(connection, QStringLiteral("use mysql"));

    TCustomDataAccess access(&connection);
    ScriptedFrontend frontend;
    TableOverview overview(connection, access, frontend);
    overview.setTables(LoadListedTables(connection, true));
    QVERIFY(overview.markByName(QStringLiteral("quendra_probe")));
    frontend.answers = {true};
    const TableOverview::EmptyOutcome outcome = overview.EmptyTables(BlockingWork::direct());
    QCOMPARE(outcome.notes, QStringList({"QUENDRA_PROBE: Systemtabelle, nicht geleert"}));
    QCOMPARE(countOf(connection, QStringLiteral("mysql.quendra_probe")), qint64(2));

    const QString folder = m_dir->filePath(QStringLiteral("mysql_import/"));
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(TestFiles::writeBytes(folder + QStringLiteral("QUENDRA_PROBE.csv"), "\"a\"\r\n7\r\n"));
    frontend.folder = folder;
    frontend.answers = {true};
    overview.ImportTables(BlockingWork::direct());
    QCOMPARE(overview.importLog(), QStringList({"QUENDRA_PROBE: Systemtabelle, nicht importiert"}));
    QCOMPARE(countOf(connection, QStringLiteral("mysql.quendra_probe")), qint64(2));
}

QTEST_GUILESS_MAIN(TestTableOverviewServerStop)
#include "tst_tableoverview_serverstop.moc"
