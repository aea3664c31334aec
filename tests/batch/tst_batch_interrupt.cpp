// Ctrl+C (SIGINT) and SIGTERM while quendra-batch waits for the server: the
// statement is stopped on the server, the tool ends with 130 or 143 and
// "Die Ausführung wurde abgebrochen.", and no export file is left behind.
// On MariaDB the test waits until the server shows the statement running;
// on Firebird (whose embedded database the tool holds alone) until the
// script's first statement has reported. A multi-table export stopped while
// it reads a slow view keeps the file of the table before and writes none
// for that view or the tables after it; an import stopped in its second
// table keeps exactly the records before the line it names.
#include "BatchDataSupport.h"

#include "db/SqlConnection.h"
#include "db/firebird/FirebirdBackend.h"
#include "profiles/ConnectionProfile.h"
#include "support/MariaDbTestServer.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>
#include <unistd.h>

namespace {

enum class Backend { Firebird, MariaDb };

// Sends the signal once the condition holds and waits for the tool's end;
// the time from the signal to the end goes to the test's output.
struct StoppedRun {
    int exitCode = -1;
    QByteArray out;
    QString err;
    qint64 endedAfterMs = -1;
};

} // namespace

Q_DECLARE_METATYPE(Backend)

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
    void exportKeepsOnlyFinishedFiles_data();
    void exportKeepsOnlyFinishedFiles();
    void importStopsBetweenRecords_data();
    void importStopsBetweenRecords();

private:
    // A database of the backend with the tables KLEIN (3 rows), GROSS
    // (`bigRows` rows, ID 1…) and NACHHER (1 row) and the view LANGSAM,
    // whose rows after the first ones take minutes; the tool's connection
    // arguments to it.
    QStringList transferDatabase(Backend backend, int bigRows, bool withView);
    // Runs the tool until `ready` finds what it waits for in the output read
    // so far (standard output, standard error), then sends the signal.
    // Runs the tool until `ready` holds and, when cpuTicksAfterReady is
    // given, until the tool has used that much processor time more; then
    // sends the signal.
    void runUntilStopped(const QStringList &args, int signalNumber,
                         const std::function<bool(const QByteArray &, const QByteArray &)> &ready, StoppedRun &run,
                         qint64 cpuTicksAfterReady = 0);
    qint64 scalarOf(Backend backend, const QStringList &connectArgs, const QString &query);

    bool mariaDbShowsSleeping();

    QTemporaryDir m_dir;
    QString m_firebird;
    int m_number = 0;
    std::unique_ptr<MariaDbTestServer::ScratchDatabase> m_scratch;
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

bool TestBatchInterrupt::mariaDbShowsSleeping()
{
    SqlConnection connection;
    if (!PrepareConnection(connection, QStringLiteral(".my"), MariaDbTestServer::connectionText()))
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
    BatchEnvironment::addSignalRows();
}

void TestBatchInterrupt::mariaDbQueryStops()
{
    QFETCH(int, signalNumber);
    QFETCH(int, exitCode);
    QUENDRA_SKIP_WITHOUT_MARIADB();
    const QString file = m_dir.filePath(QStringLiteral("abfrage%1.csv").arg(signalNumber));
    QProcess process;
    process.start(QStringLiteral(QUENDRA_BATCH_EXE),
                  {QStringLiteral("query"), QStringLiteral("--sql"), QStringLiteral("select sleep(31) as S"),
                   QStringLiteral("--csv"), file, QStringLiteral("--kind"), QStringLiteral("my"),
                   QStringLiteral("--connect"), MariaDbTestServer::connectionText()});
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
    BatchEnvironment::addSignalRows();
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

QStringList TestBatchInterrupt::transferDatabase(Backend backend, int bigRows, bool withView)
{
    QStringList connectArgs;
    SqlConnection connection;
    if (backend == Backend::Firebird) {
        const QString path = m_dir.filePath(QStringLiteral("transfer%1.fdb").arg(++m_number));
        CreateFirebirdDatabase(path, QStringLiteral("WIN1252"));
        connectArgs = {QStringLiteral("--kind"), QStringLiteral("ib"), QStringLiteral("--connect"), path};
        if (!PrepareConnection(connection, QStringLiteral(".ib"), path))
            return {};
    } else {
        m_scratch = std::make_unique<MariaDbTestServer::ScratchDatabase>(QStringLiteral("stop"), ++m_number);
        const QString text = MariaDbTestServer::connectionText(m_scratch->name());
        connectArgs = {QStringLiteral("--kind"), QStringLiteral("my"), QStringLiteral("--connect"), text};
        if (!PrepareConnection(connection, QStringLiteral(".my"), text))
            return {};
    }
    connection.open();
    connection.executeDirect(QStringLiteral("create table KLEIN (ID integer not null primary key)"));
    connection.executeDirect(QStringLiteral("create table GROSS (ID integer not null primary key, NAME varchar(40))"));
    connection.executeDirect(QStringLiteral("create table NACHHER (ID integer not null primary key)"));
    connection.executeDirect(QStringLiteral("insert into NACHHER values (1)"));
    if (withView) {
        for (int id = 1; id <= 3; ++id)
            connection.executeDirect(QStringLiteral("insert into KLEIN values (%1)").arg(id));
    }
    if (backend == Backend::Firebird) {
        connection.executeDirect(QStringLiteral("execute block as declare i integer = 1; begin "
                                                "while (i <= %1) do begin insert into GROSS values (:i, 'Name ' || :i); "
                                                "i = i + 1; end end")
                                     .arg(bigRows));
        // The big table's rows, then a count over a cross join that takes minutes.
        if (withView)
            connection.executeDirect(QStringLiteral("create view LANGSAM (ID) as select ID from GROSS union all "
                                                    "select count(*) from rdb$types a, rdb$types b, rdb$types c, rdb$types d"));
    } else {
        if (bigRows > 0)
            connection.executeDirect(
                QStringLiteral("insert into GROSS select seq, concat('Name ', seq) from seq_1_to_%1").arg(bigRows));
        // The big table's rows, then one row after another that each sleep half a minute.
        if (withView)
            connection.executeDirect(QStringLiteral("create view LANGSAM as select ID from GROSS "
                                                    "where ID <= %1 or sleep(30) = 1")
                                         .arg(bigRows - 1));
    }
    connection.close();
    return connectArgs;
}

void TestBatchInterrupt::runUntilStopped(const QStringList &args, int signalNumber,
                                         const std::function<bool(const QByteArray &, const QByteArray &)> &ready,
                                         StoppedRun &run, qint64 cpuTicksAfterReady)
{
    QProcess process;
    BatchEnvironment::prepare(process);
    process.start(QStringLiteral(QUENDRA_BATCH_EXE), args);
    QVERIFY(process.waitForStarted());
    QByteArray out;
    QByteArray err;
    const auto reached = [&] {
        out += process.readAllStandardOutput();
        err += process.readAllStandardError();
        return ready(out, err);
    };
    QTRY_VERIFY2_WITH_TIMEOUT(reached() || process.state() == QProcess::NotRunning,
                              "the tool did not reach the point to stop it", 60000);
    QVERIFY2(process.state() == QProcess::Running, (out + err).constData());
    if (cpuTicksAfterReady > 0) {
        const qint64 readyTicks = cpuTicksOf(process.processId());
        QVERIFY(readyTicks >= 0);
        QTRY_VERIFY_WITH_TIMEOUT(cpuTicksOf(process.processId()) - readyTicks >= cpuTicksAfterReady
                                     || process.state() == QProcess::NotRunning,
                                 60000);
        QVERIFY2(process.state() == QProcess::Running, "the tool ended before the signal");
    }
    QElapsedTimer stopping;
    stopping.start();
    ::kill(pid_t(process.processId()), signalNumber);
    QVERIFY(process.waitForFinished(25000));
    run.endedAfterMs = stopping.elapsed();
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    run.exitCode = process.exitCode();
    run.out = out + process.readAllStandardOutput();
    run.err = QString::fromUtf8(err + process.readAllStandardError());
}

qint64 TestBatchInterrupt::scalarOf(Backend backend, const QStringList &connectArgs, const QString &query)
{
    SqlConnection connection;
    if (!PrepareConnection(connection, backend == Backend::Firebird ? QStringLiteral(".ib") : QStringLiteral(".my"),
                           connectArgs.last()))
        return -1;
    connection.open();
    auto cursor = connection.openDirect(query);
    const qint64 value = cursor->next() ? cursor->value(0).toLongLong() : -1;
    cursor->close();
    connection.close();
    return value;
}

namespace {

void addTransferRows()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<int>("signalNumber");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("firebird Ctrl+C") << Backend::Firebird << int(SIGINT) << 130;
    QTest::newRow("firebird SIGTERM") << Backend::Firebird << int(SIGTERM) << 143;
    QTest::newRow("mariadb Ctrl+C") << Backend::MariaDb << int(SIGINT) << 130;
    QTest::newRow("mariadb SIGTERM") << Backend::MariaDb << int(SIGTERM) << 143;
}

} // namespace

void TestBatchInterrupt::exportKeepsOnlyFinishedFiles_data()
{
    addTransferRows();
}

void TestBatchInterrupt::exportKeepsOnlyFinishedFiles()
{
    QFETCH(Backend, backend);
    QFETCH(int, signalNumber);
    QFETCH(int, exitCode);
    if (backend == Backend::MariaDb)
        QUENDRA_SKIP_WITHOUT_MARIADB();
    const QStringList connectArgs = transferDatabase(backend, 30000, true);
    QVERIFY(!connectArgs.isEmpty());
    QDir folder(m_dir.filePath(QStringLiteral("export%1").arg(m_number)));
    QVERIFY(folder.mkpath(QStringLiteral(".")));
    QVERIFY(writeBytes(folder.filePath(QStringLiteral("NACHHER.csv")), "ID\r\n7\r\n"));
    const QByteArray olderNachher = readBytes(folder.filePath(QStringLiteral("NACHHER.csv")));

    StoppedRun run;
    // The export says nothing while it works, and the embedded database
    // cannot be watched from outside: the table that does not exist reports
    // itself between KLEIN and the view. Once that is out, the tool is on
    // its way into the view, which takes minutes.
    runUntilStopped(QStringList{QStringLiteral("export"), QStringLiteral("--dir"), folder.path(), QStringLiteral("KLEIN"),
                                QStringLiteral("FEHLT"), QStringLiteral("LANGSAM"), QStringLiteral("NACHHER")}
                        + connectArgs,
                    signalNumber,
                    [](const QByteArray &, const QByteArray &err) {
                        return err.contains("Die Tabelle FEHLT gibt es nicht.");
                    },
                    run);
    if (QTest::currentTestFailed())
        return;
    qInfo("ended %lld ms after the signal", run.endedAfterMs);
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(run.err.contains(QStringLiteral("Die Ausführung wurde abgebrochen.")), qPrintable(run.err));
    // KLEIN's file is complete, the view left no file and no temporary one,
    // NACHHER's older file was not touched.
    QCOMPARE(folder.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name),
             (QStringList{QStringLiteral("KLEIN.csv"), QStringLiteral("NACHHER.csv")}));
    QCOMPARE(readBytes(folder.filePath(QStringLiteral("KLEIN.csv"))), QByteArray("1\r\n2\r\n3\r\n"));
    QCOMPARE(readBytes(folder.filePath(QStringLiteral("NACHHER.csv"))), olderNachher);
}

void TestBatchInterrupt::importStopsBetweenRecords_data()
{
    addTransferRows();
}

void TestBatchInterrupt::importStopsBetweenRecords()
{
    QFETCH(Backend, backend);
    QFETCH(int, signalNumber);
    QFETCH(int, exitCode);
    if (backend == Backend::MariaDb)
        QUENDRA_SKIP_WITHOUT_MARIADB();
    const QStringList connectArgs = transferDatabase(backend, 0, false);
    QVERIFY(!connectArgs.isEmpty());
    QDir folder(m_dir.filePath(QStringLiteral("import%1").arg(m_number)));
    QVERIFY(folder.mkpath(QStringLiteral(".")));
    QVERIFY(writeBytes(folder.filePath(QStringLiteral("KLEIN.csv")), "ID\r\n1\r\n2\r\n3\r\n"));
    // Far more records than the tool inserts before the signal reaches it.
    constexpr int Records = 300000;
    QByteArray big = "ID;NAME\r\n";
    for (int id = 1; id <= Records; ++id)
        big += QByteArray::number(id) + ";\"Name " + QByteArray::number(id) + "\"\r\n";
    QVERIFY(writeBytes(folder.filePath(QStringLiteral("GROSS.csv")), big));
    QVERIFY(writeBytes(folder.filePath(QStringLiteral("NACHHER.csv")), "ID\r\n2\r\n"));

    StoppedRun run;
    // Stopped once the first table's log line is out: GROSS is being imported.
    runUntilStopped(QStringList{QStringLiteral("import"), QStringLiteral("--dir"), folder.path(), QStringLiteral("KLEIN"),
                                QStringLiteral("GROSS"), QStringLiteral("NACHHER")}
                        + connectArgs,
                    signalNumber,
                    [](const QByteArray &out, const QByteArray &) {
                        return out.contains(QStringLiteral("KLEIN: 3 Sätze importiert").toUtf8());
                    },
                    run,
                    // The embedded engine inserts inside the tool: a fifth of
                    // a second of its processor time later, GROSS has records.
                    backend == Backend::Firebird ? sysconf(_SC_CLK_TCK) / 5 : 0);
    if (QTest::currentTestFailed())
        return;
    qInfo("ended %lld ms after the signal", run.endedAfterMs);
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(run.err.contains(QStringLiteral("Die Ausführung wurde abgebrochen.")), qPrintable(run.err));

    // Standard error names the line; the table holds exactly the records before it.
    static const QRegularExpression stopped(QStringLiteral(
        "GROSS: Der Import wurde in Zeile (\\d+) abgebrochen; (\\d+) Sätze sind importiert, der Satz dieser Zeile "
        "und die folgenden nicht."));
    const QRegularExpressionMatch match = stopped.match(run.err);
    QVERIFY2(match.hasMatch(), qPrintable(run.err));
    const int line = match.captured(1).toInt();
    const int imported = match.captured(2).toInt();
    QVERIFY2(imported > 0 && imported < Records, qPrintable(run.err));
    // The header is line 1, the first record line 2.
    QCOMPARE(line, imported + 2);
    QCOMPARE(scalarOf(backend, connectArgs, QStringLiteral("select count(*) from GROSS")), qint64(imported));
    QCOMPARE(scalarOf(backend, connectArgs, QStringLiteral("select max(ID) from GROSS")), qint64(imported));
    QCOMPARE(scalarOf(backend, connectArgs, QStringLiteral("select count(*) from KLEIN")), 3);
    // The table after the stopped one was not imported.
    QCOMPARE(scalarOf(backend, connectArgs, QStringLiteral("select max(ID) from NACHHER")), 1);
    // Nothing was refused: no error file.
    QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("GROSS_Error.csv"))));
}

QTEST_GUILESS_MAIN(TestBatchInterrupt)
#include "tst_batch_interrupt.moc"
