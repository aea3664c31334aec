// quendra-batch empty stopped by Ctrl+C (SIGINT) or SIGTERM while the server
// deletes a large table: the delete is stopped on the server and rolled
// back, the tool ends with 130 or 143, says which table it left as it was,
// and every record is still there; the table after it is not touched.
//
// The signal goes out only once the delete is known to be under way: on
// MariaDB when a reader of uncommitted records sees the first ones gone;
// on embedded Firebird (which the tool holds alone, so nothing can watch it
// from outside) when the tool, idle at its question before, has spent a
// good share of a second of processor time in the engine after the answer.

#include "BatchDataSupport.h"
#include "exchange/TransferTestSupport.h"
#include "support/FirebirdTestFolder.h"
#include "support/MariaDbTestServer.h"

#include "db/SqlConnection.h"
#include "db/firebird/FirebirdBackend.h"
#include "profiles/ConnectionProfile.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>
#include <unistd.h>

using namespace BatchDataSupport;
using namespace TransferTestSupport;

namespace {

enum class Backend { Firebird, MariaDb };

constexpr int BigRows = 1000000;

} // namespace

Q_DECLARE_METATYPE(Backend)

class TestBatchEmptyInterrupt : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void stopLeavesTheTableAsItWas_data();
    void stopLeavesTheTableAsItWas();

private:
    // BIG (BigRows rows) and KLEIN (3 rows); the tool's connection arguments.
    QStringList createDatabase(Backend backend);
    qint64 countOf(Backend backend, const QStringList &connectArgs, const QString &table);
    bool mariaDbDeleteUnderWay();

    QTemporaryDir m_dir;
    int m_number = 0;
    std::unique_ptr<MariaDbTestServer::ScratchDatabase> m_scratch;
};

void TestBatchEmptyInterrupt::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(FirebirdTestFolder::useLockFolderIn(m_dir.path()));
}

QStringList TestBatchEmptyInterrupt::createDatabase(Backend backend)
{
    SqlConnection connection;
    QStringList connectArgs;
    if (backend == Backend::Firebird) {
        const QString path = m_dir.filePath(QStringLiteral("empty%1.fdb").arg(++m_number));
        CreateFirebirdDatabase(path, QStringLiteral("WIN1252"));
        connectArgs = {QStringLiteral("--kind"), QStringLiteral("ib"), QStringLiteral("--connect"), path};
        if (!PrepareConnection(connection, QStringLiteral(".ib"), path))
            return {};
    } else {
        m_scratch = std::make_unique<MariaDbTestServer::ScratchDatabase>(QStringLiteral("emptystop"), ++m_number);
        const QString text = MariaDbTestServer::connectionText(m_scratch->name());
        connectArgs = {QStringLiteral("--kind"), QStringLiteral("my"), QStringLiteral("--connect"), text};
        if (!PrepareConnection(connection, QStringLiteral(".my"), text))
            return {};
    }
    connection.open();
    connection.executeDirect(QStringLiteral("create table BIG (ID integer not null primary key, TXT varchar(30))"));
    connection.executeDirect(QStringLiteral("create table KLEIN (ID integer not null primary key)"));
    connection.executeDirect(QStringLiteral("insert into KLEIN values (1)"));
    connection.executeDirect(QStringLiteral("insert into KLEIN values (2)"));
    connection.executeDirect(QStringLiteral("insert into KLEIN values (3)"));
    if (backend == Backend::Firebird)
        connection.executeDirect(QStringLiteral("execute block as declare i integer = 0; begin while (i < %1) do "
                                                "begin insert into BIG values (:i, 'abcdefghijklmnopqrstuvwxyz'); "
                                                "i = i + 1; end end")
                                     .arg(BigRows));
    else
        connection.executeDirect(
            QStringLiteral("insert into BIG select seq, 'abcdefghijklmnopqrstuvwxyz' from seq_1_to_%1").arg(BigRows));
    connection.close();
    return connectArgs;
}

qint64 TestBatchEmptyInterrupt::countOf(Backend backend, const QStringList &connectArgs, const QString &table)
{
    SqlConnection connection;
    if (!PrepareConnection(connection, backend == Backend::Firebird ? QStringLiteral(".ib") : QStringLiteral(".my"),
                           connectArgs.last()))
        return -1;
    connection.open();
    auto cursor = connection.openDirect(QStringLiteral("select count(*) from ") + table);
    const qint64 count = cursor->next() ? cursor->value(0).toLongLong() : -1;
    cursor->close();
    connection.close();
    return count;
}

bool TestBatchEmptyInterrupt::mariaDbDeleteUnderWay()
{
    SqlConnection connection;
    openMariaDb(connection, m_scratch->name());
    // Reading what is not committed yet shows the records the delete has removed so far.
    exec(connection, QStringLiteral("set session transaction isolation level read uncommitted"));
    const qint64 left = rowsOf(connection, QStringLiteral("select count(*) from BIG")).front().front().toLongLong();
    return left < BigRows;
}

void TestBatchEmptyInterrupt::stopLeavesTheTableAsItWas_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<int>("signalNumber");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("firebird Ctrl+C") << Backend::Firebird << int(SIGINT) << 130;
    QTest::newRow("firebird SIGTERM") << Backend::Firebird << int(SIGTERM) << 143;
    QTest::newRow("mariadb Ctrl+C") << Backend::MariaDb << int(SIGINT) << 130;
    QTest::newRow("mariadb SIGTERM") << Backend::MariaDb << int(SIGTERM) << 143;
}

void TestBatchEmptyInterrupt::stopLeavesTheTableAsItWas()
{
    QFETCH(Backend, backend);
    QFETCH(int, signalNumber);
    QFETCH(int, exitCode);
    if (backend == Backend::MariaDb)
        QUENDRA_SKIP_WITHOUT_MARIADB();
    const QStringList connectArgs = createDatabase(backend);
    QVERIFY(!connectArgs.isEmpty());
    QCOMPARE(countOf(backend, connectArgs, QStringLiteral("BIG")), qint64(BigRows));

    QProcess process;
    BatchEnvironment::prepare(process);
    process.start(QStringLiteral(QUENDRA_BATCH_EXE),
                  QStringList{QStringLiteral("empty"), QStringLiteral("BIG"), QStringLiteral("KLEIN")} + connectArgs);
    QVERIFY(process.waitForStarted());
    QByteArray out;
    QTRY_VERIFY_WITH_TIMEOUT((out += process.readAllStandardOutput()).contains("(j/n)"), 20000);
    // Idle at the question: what it spends from here on is the delete.
    const qint64 idleTicks = cpuTicksOf(process.processId());
    QVERIFY(idleTicks >= 0);
    process.write("j\n");
    if (backend == Backend::Firebird) {
        const qint64 perSecond = sysconf(_SC_CLK_TCK);
        QTRY_VERIFY_WITH_TIMEOUT(cpuTicksOf(process.processId()) - idleTicks > perSecond / 2
                                     || process.state() == QProcess::NotRunning,
                                 30000);
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(mariaDbDeleteUnderWay() || process.state() == QProcess::NotRunning, 30000);
    }
    QVERIFY2(process.state() == QProcess::Running,
             qPrintable(QStringLiteral("the delete ended before the signal: ")
                        + QString::fromUtf8(out + process.readAllStandardOutput() + process.readAllStandardError())
                        + QString::number(process.exitCode())));
    ::kill(pid_t(process.processId()), signalNumber);
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    const QString err = QString::fromUtf8(process.readAllStandardError());
    QCOMPARE(process.exitCode(), exitCode);
    QVERIFY2(err.contains(QStringLiteral("Abgebrochen: BIG wurde nicht geleert.")), qPrintable(err));
    QVERIFY2(err.contains(QStringLiteral("Die Ausführung wurde abgebrochen.")), qPrintable(err));
    QCOMPARE(countOf(backend, connectArgs, QStringLiteral("BIG")), qint64(BigRows));
    QCOMPARE(countOf(backend, connectArgs, QStringLiteral("KLEIN")), qint64(3));
}

QTEST_GUILESS_MAIN(TestBatchEmptyInterrupt)
#include "tst_batch_empty_interrupt.moc"
