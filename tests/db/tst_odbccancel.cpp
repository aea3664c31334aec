// Stopping a statement of the ODBC backend from another thread with
// SQLCancel, against a running server reached through MariaDB's ODBC driver:
// a long query, a long command and a long prepared query each end with the
// driver's error soon after cancel(), the connection serves the next
// statement, and a cancel while nothing runs leaves an open result alone.
//
// Limit: SQL Server (through FreeTDS) and Oracle's ODBC driver do not run on
// the test machines. The same backend code calls SQLCancel for them; whether
// their drivers honour it from another thread is not tested here.

#include "db/BackendNames.h"
#include "db/ConnectionSetup.h"
#include "db/DbError.h"
#include "db/DriverCancel.h"
#include "db/odbc/OdbcBackend.h"

#include "DriverTestSupport.h"

#include <QElapsedTimer>
#include <QTest>

#include <atomic>
#include <thread>

using namespace DriverTestSupport;

namespace {

// The settings of the SQL Server kind, pointed at MariaDB's ODBC driver.
TConnectionSettings serverSettings(const QString &database)
{
    TConnectionSettings settings;
    settings.driverName = QStringLiteral("SQLServer");
    settings.libraryName = BackendNames::OdbcMssqlLibrary;
    settings.vendorLib = BackendNames::OdbcClient;
    settings.params.setValue(QStringLiteral("HostName"), serverVariable("QUENDRA_TEST_MYSQL_HOST") + QLatin1Char(':')
                                                             + serverVariable("QUENDRA_TEST_MYSQL_PORT"));
    settings.params.setValue(QStringLiteral("DataBase"), database);
    settings.params.setValue(QStringLiteral("User_Name"), serverVariable("QUENDRA_TEST_MYSQL_USER"));
    settings.params.setValue(QStringLiteral("Password"), serverVariable("QUENDRA_TEST_MYSQL_PASSWORD"));
    settings.params.setValue(QStringLiteral("OdbcDriver"), QStringLiteral("MariaDB Unicode"));
    return settings;
}

enum class Call { Query, Command, PreparedQuery };

} // namespace

Q_DECLARE_METATYPE(Call)

class TestOdbcCancel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void longStatementStops_data();
    void longStatementStops();
    void cancelWhileIdleKeepsTheOpenResult();

private:
    // Whether the server runs a statement with this marker text now (seen
    // from a second connection).
    bool serverRuns(const QString &marker);

    QString m_database;
    std::unique_ptr<MariaDbTestServer::ScratchDatabase> m_scratch;
    std::unique_ptr<DriverConnection> m_connection;
    std::unique_ptr<DriverConnection> m_observer;
};

void TestOdbcCancel::initTestCase()
{
    QUENDRA_SKIP_WITHOUT_MARIADB();
    m_scratch = std::make_unique<MariaDbTestServer::ScratchDatabase>(QStringLiteral("i_odbcstop"));
    m_database = m_scratch->name();
    m_connection = CreateOdbcBackend()->connect(serverSettings(m_database));
    m_observer = CreateOdbcBackend()->connect(serverSettings(m_database));
    QVERIFY(dynamic_cast<DriverCancel *>(m_connection.get()));
    m_connection->executeDirect(QStringLiteral("create table T (A bigint)"));
    m_connection->executeDirect(QStringLiteral("insert into T values (1)"));
}

void TestOdbcCancel::cleanupTestCase()
{
    m_connection.reset();
    m_observer.reset();
    m_scratch.reset();
}

bool TestOdbcCancel::serverRuns(const QString &marker)
{
    return scalar(*m_observer, QStringLiteral("select count(*) from information_schema.processlist "
                                              "where info like '%%1%' and info not like '%processlist%'")
                                   .arg(marker))
               .toInt()
        > 0;
}

void TestOdbcCancel::longStatementStops_data()
{
    QTest::addColumn<Call>("call");
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("marker");
    QTest::newRow("query") << Call::Query << QStringLiteral("select sleep(30) as stop_query") << "stop_query";
    // Minutes of counting; an update the server stopped always fails.
    QTest::newRow("command") << Call::Command
                             << QStringLiteral("update T set A = (select count(*) from seq_1_to_100000 stop_a, "
                                               "seq_1_to_100000 stop_command)")
                             << "stop_command";
    QTest::newRow("prepared query") << Call::PreparedQuery << QStringLiteral("select sleep(30) as stop_prepared")
                                    << "stop_prepared";
}

void TestOdbcCancel::longStatementStops()
{
    QFETCH(Call, call);
    QFETCH(QString, statement);
    QFETCH(QString, marker);

    std::atomic_bool finished = false;
    std::optional<DbError> error;
    QElapsedTimer running;
    running.start();
    std::thread worker([&] {
        error = errorOf([&] {
            switch (call) {
            case Call::Query: {
                auto cursor = m_connection->openDirect(statement);
                while (cursor->next()) {
                }
                break;
            }
            case Call::Command:
                m_connection->executeDirect(statement);
                break;
            case Call::PreparedQuery: {
                auto prepared = m_connection->prepare(positional(statement, 0));
                auto cursor = prepared->executeQuery(SqlParams());
                while (cursor->next()) {
                }
                break;
            }
            }
        });
        finished = true;
    });
    const auto joinWorker = qScopeGuard([&] { worker.join(); });

    // The statement must have reached the server before it can be stopped there.
    QTRY_VERIFY_WITH_TIMEOUT(serverRuns(marker), 10000);
    QVERIFY(!finished);
    QElapsedTimer stopping;
    stopping.start();
    dynamic_cast<DriverCancel &>(*m_connection).cancel();
    QTRY_VERIFY_WITH_TIMEOUT(finished, 20000);
    qInfo("stopped %lld ms after SQLCancel", stopping.elapsed());
    // Stopped, not finished: the statement would have run for 30 seconds.
    QVERIFY2(running.elapsed() < 25000, qPrintable(QString::number(running.elapsed())));
    QVERIFY(error.has_value());
    QVERIFY(!error->message().isEmpty());
    // The client hears of the stop first; the server ends the statement (an
    // update rolls back) a moment later.
    QTRY_VERIFY_WITH_TIMEOUT(!serverRuns(marker), 10000);

    // The connection serves the next statement; the stopped update changed nothing.
    QCOMPARE(scalar(*m_connection, QStringLiteral("select A from T")).toInt(), 1);
}

void TestOdbcCancel::cancelWhileIdleKeepsTheOpenResult()
{
    auto cursor = m_connection->openDirect(QStringLiteral("select seq from seq_1_to_3"));
    QVERIFY(cursor->next());
    QCOMPARE(cursor->value(0).toInt(), 1);
    // Nothing waits for the server: the result is not touched.
    dynamic_cast<DriverCancel &>(*m_connection).cancel();
    QVERIFY(cursor->next());
    QCOMPARE(cursor->value(0).toInt(), 2);
    QVERIFY(cursor->next());
    QCOMPARE(cursor->value(0).toInt(), 3);
    QVERIFY(!cursor->next());
    QCOMPARE(scalar(*m_connection, QStringLiteral("select 1")).toInt(), 1);
}

QTEST_GUILESS_MAIN(TestOdbcCancel)
#include "tst_odbccancel.moc"
