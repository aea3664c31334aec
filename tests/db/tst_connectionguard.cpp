// The watch over a window's long work on a healthy MariaDB server: a long
// statement is never cut by the watchdog, and a stop that got through keeps
// the connection even when the work goes on for longer than the grace
// (a server busy rolling back answers a login). The frozen server's cut is
// tested through the real wait window (tst_gui_frozenserver).
#include "db/ConnectionGuard.h"
#include "db/SqlConnection.h"
#include "support/MariaDbTestServer.h"

#include <QTest>

#include <thread>

class TstConnectionGuard : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void healthyServerKeepsItsConnection_data();
    void healthyServerKeepsItsConnection();

private:
    // Whether the server runs `statement` for some connection now.
    static bool serverRuns(const QString &statement);
};

void TstConnectionGuard::initTestCase()
{
    QUENDRA_SKIP_WITHOUT_MARIADB();
}

bool TstConnectionGuard::serverRuns(const QString &statement)
{
    SqlConnection probe;
    probe.settings() = MariaDbTestServer::settings(MariaDbTestServer::variable("DATABASE"));
    probe.open();
    // The probe's own statement names the text too: it runs under another id.
    auto cursor = probe.openDirect(QStringLiteral("select count(*) from information_schema.PROCESSLIST where INFO = "
                                                  "'%1' and ID <> connection_id()")
                                       .arg(QString(statement).replace(u'\'', QStringLiteral("''"))));
    const bool runs = cursor->next() && cursor->value(0).toLongLong() > 0;
    cursor->close();
    probe.close();
    return runs;
}

void TstConnectionGuard::healthyServerKeepsItsConnection_data()
{
    QTest::addColumn<bool>("stop");
    // Three seconds of a statement against a watchdog that asks every second.
    QTest::newRow("lange Anweisung") << false;
    // The stopped statement ends at once, the work goes on for three seconds.
    QTest::newRow("Abbrechen, danach beschäftigt") << true;
}

void TstConnectionGuard::healthyServerKeepsItsConnection()
{
    QFETCH(bool, stop);
    SqlConnection connection;
    connection.settings() = MariaDbTestServer::settings(MariaDbTestServer::variable("DATABASE"));
    connection.settings().connectTimeoutSeconds = 1;
    connection.open();
    // Runs for 20 s unless it is stopped.
    const QString stopped = QStringLiteral("select sleep(20) as stopped");
    bool stoppedRan = false;
    bool stoppedEnded = false;
    QString busyError;
    {
        ConnectionGuard guard(connection);
        std::thread worker([&] {
            if (stop) {
                try {
                    connection.executeDirect(stopped);
                } catch (const QuendraError &) {
                    // A stopped statement may fail (a stopped sleep() ends with 1).
                }
            }
            try {
                connection.executeDirect(QStringLiteral("do sleep(3)"));
            } catch (const QuendraError &error) {
                busyError = error.message();
            }
            guard.workEnded();
        });
        if (stop) {
            // The worker must be joined whatever happens here.
            stoppedRan = QTest::qWaitFor([&] { return serverRuns(stopped); }, 10000);
            if (stoppedRan) {
                guard.requestStop();
                // 20 s otherwise.
                stoppedEnded = QTest::qWaitFor([&] { return !serverRuns(stopped); }, 10000);
            }
        }
        worker.join();
        QCOMPARE(stoppedRan, stop);
        QVERIFY(!guard.cut());
    }
    QCOMPARE(stoppedEnded, stop);
    QCOMPARE(busyError, QString());
    auto cursor = connection.openDirect(QStringLiteral("select 41 + 1"));
    QVERIFY(cursor->next());
    QCOMPARE(cursor->value(0).toInt(), 42);
    cursor->close();
    connection.close();
}

QTEST_GUILESS_MAIN(TstConnectionGuard)
#include "tst_connectionguard.moc"
