// Ctrl+C (SIGINT) and SIGTERM while quendra-batch waits for the server: the
// statement is stopped on the server, the tool ends with 130 or 143 and
// "Die Ausführung wurde abgebrochen.", and no export file is left behind.
// On MariaDB the test waits until the server shows the statement running;
// on Firebird (whose embedded database the tool holds alone) until the
// script's first statement has reported.
#include "BatchDataSupport.h"

#include "db/SqlConnection.h"
#include "db/firebird/FirebirdBackend.h"
#include "profiles/ConnectionProfile.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

using namespace BatchDataSupport;

class TestBatchInterrupt : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void mariaDbQueryStops_data();
    void mariaDbQueryStops();
    void firebirdScriptStops_data();
    void firebirdScriptStops();

private:
    static bool mariaDbConfigured();
    QString mariaDbConnectText() const;
    bool mariaDbShowsSleeping();

    QTemporaryDir m_dir;
    QString m_firebird;
};

void TestBatchInterrupt::initTestCase()
{
    QVERIFY(m_dir.isValid());
    qputenv("FIREBIRD_LOCK", QFile::encodeName(m_dir.filePath(QStringLiteral("lock"))));
    m_firebird = m_dir.filePath(QStringLiteral("stop.fdb"));
    CreateFirebirdDatabase(m_firebird, QStringLiteral("WIN1252"));
    SqlConnection connection;
    QVERIFY(PrepareConnection(connection, QStringLiteral(".ib"), m_firebird));
    connection.open();
    connection.executeDirect(QStringLiteral("create table T (A integer)"));
    connection.executeDirect(QStringLiteral("insert into T values (1)"));
    connection.close();
}

bool TestBatchInterrupt::mariaDbConfigured()
{
    return !qEnvironmentVariable("QUENDRA_TEST_MYSQL_HOST").isEmpty()
        && !qEnvironmentVariable("QUENDRA_TEST_MYSQL_PORT").isEmpty();
}

QString TestBatchInterrupt::mariaDbConnectText() const
{
    return QStringList{qEnvironmentVariable("QUENDRA_TEST_MYSQL_HOST") + QLatin1Char(':')
                           + qEnvironmentVariable("QUENDRA_TEST_MYSQL_PORT"),
                       qEnvironmentVariable("QUENDRA_TEST_MYSQL_DATABASE"),
                       qEnvironmentVariable("QUENDRA_TEST_MYSQL_USER"),
                       qEnvironmentVariable("QUENDRA_TEST_MYSQL_PASSWORD")}
        .join(QLatin1Char(';'));
}

bool TestBatchInterrupt::mariaDbShowsSleeping()
{
    SqlConnection connection;
    if (!PrepareConnection(connection, QStringLiteral(".my"), mariaDbConnectText()))
        return false;
    connection.open();
    auto cursor = connection.openDirect(
        QStringLiteral("select count(*) from information_schema.processlist where info like 'select sleep(3%'"));
    const bool running = cursor->next() && cursor->value(0).toInt() > 0;
    cursor->close();
    return running;
}

void TestBatchInterrupt::mariaDbQueryStops_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("Ctrl+C") << int(SIGINT) << 130;
    QTest::newRow("SIGTERM") << int(SIGTERM) << 143;
}

void TestBatchInterrupt::mariaDbQueryStops()
{
    QFETCH(int, signalNumber);
    QFETCH(int, exitCode);
    if (!mariaDbConfigured())
        QSKIP("Kein MariaDB-Testserver (QUENDRA_TEST_MYSQL_* nicht gesetzt).");
    const QString file = m_dir.filePath(QStringLiteral("abfrage%1.csv").arg(signalNumber));
    QProcess process;
    process.start(QStringLiteral(QUENDRA_BATCH_EXE),
                  {QStringLiteral("query"), QStringLiteral("--sql"), QStringLiteral("select sleep(31) as S"),
                   QStringLiteral("--csv"), file, QStringLiteral("--kind"), QStringLiteral("my"),
                   QStringLiteral("--connect"), mariaDbConnectText()});
    QVERIFY(process.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(mariaDbShowsSleeping(), 20000);
    QElapsedTimer stopping;
    stopping.start();
    ::kill(pid_t(process.processId()), signalNumber);
    QVERIFY(process.waitForFinished(25000));
    qInfo("ended %lld ms after the signal", stopping.elapsed());
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), exitCode);
    QVERIFY(QString::fromUtf8(process.readAllStandardError()).contains(QStringLiteral("Die Ausführung wurde abgebrochen.")));
    QVERIFY(!QFile::exists(file));
    QVERIFY(QDir(m_dir.path()).entryList({QStringLiteral("abfrage*")}, QDir::Files).isEmpty());
    // The server ended the statement too.
    QTRY_VERIFY_WITH_TIMEOUT(!mariaDbShowsSleeping(), 5000);
}

void TestBatchInterrupt::firebirdScriptStops_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("Ctrl+C") << int(SIGINT) << 130;
    QTest::newRow("SIGTERM") << int(SIGTERM) << 143;
}

void TestBatchInterrupt::firebirdScriptStops()
{
    QFETCH(int, signalNumber);
    QFETCH(int, exitCode);
    const QString script = m_dir.filePath(QStringLiteral("lang%1.sql").arg(signalNumber));
    QVERIFY(writeBytes(script, "update T set A = 2;\n"
                               "select count(*) from rdb$types a, rdb$types b, rdb$types c, rdb$types d;\n"
                               "update T set A = 3;\n"));
    QProcess process;
    process.start(QStringLiteral(QUENDRA_BATCH_EXE), {QStringLiteral("run"), QStringLiteral("--continue"), script,
                                                      QStringLiteral("--kind"), QStringLiteral("ib"),
                                                      QStringLiteral("--connect"), m_firebird});
    QVERIFY(process.waitForStarted());
    QByteArray out;
    QTRY_VERIFY_WITH_TIMEOUT((out += process.readAllStandardOutput()).contains("SQL erfolgreich"), 20000);
    ::kill(pid_t(process.processId()), signalNumber);
    QVERIFY(process.waitForFinished(25000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), exitCode);
    QVERIFY(QString::fromUtf8(process.readAllStandardError()).contains(QStringLiteral("Die Ausführung wurde abgebrochen.")));
    // The statement after the stopped one did not run, --continue or not.
    SqlConnection connection;
    QVERIFY(PrepareConnection(connection, QStringLiteral(".ib"), m_firebird));
    connection.open();
    auto cursor = connection.openDirect(QStringLiteral("select A from T"));
    QVERIFY(cursor->next());
    QCOMPARE(cursor->value(0).toInt(), 2);
    cursor->close();
    connection.close();
}

QTEST_GUILESS_MAIN(TestBatchInterrupt)
#include "tst_batch_interrupt.moc"
