// quendra-batch import when the MariaDB server fails under it: a server
// killed in the middle of an import, a server that stops answering (frozen
// with SIGSTOP), and Ctrl+C or SIGTERM while every insert is slow. Killing
// and freezing happen to a server of the test's own, started in a temporary
// folder with the test command's script, never to the shared one; a frozen
// server is always let go again (SIGCONT) before the test function ends.
// Each case checks that the tool ends, says how far the import came, and
// that the table holds exactly the records before the line it names. A
// record larger than the server's packet limit is refused by itself, with
// its line, instead of making the server close the connection.
#include "BatchDataSupport.h"

#include "db/SqlConnection.h"
#include "profiles/ConnectionProfile.h"
#include "support/MariaDbTestServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>

using namespace BatchDataSupport;

namespace {

// A MariaDB server for one test program, in a temporary folder, on a free
// port of 127.0.0.1, started and stopped with the test command's script.
class PrivateMariaDb
{
public:
    ~PrivateMariaDb() { stop(); }

    bool start()
    {
        if (!m_dir.isValid())
            return false;
        if (runScript(QStringLiteral("start")) != 0)
            return false;
        QFile env(m_dir.filePath(QStringLiteral("env")));
        if (!env.open(QIODevice::ReadOnly))
            return false;
        const QRegularExpression port(QStringLiteral("QUENDRA_TEST_MYSQL_PORT=(\\d+)"));
        m_port = port.match(QString::fromUtf8(env.readAll())).captured(1);
        m_running = !m_port.isEmpty();
        return m_running;
    }

    // Starts the server again on its data and port after it was killed.
    bool restart()
    {
        if (!m_killed)
            return true;
        QStringList args{QStringLiteral("--no-defaults"), QStringLiteral("--datadir=") + m_dir.filePath(QStringLiteral("data")),
                         QStringLiteral("--socket=") + socket(), QStringLiteral("--port=") + m_port,
                         QStringLiteral("--bind-address=127.0.0.1"), QStringLiteral("--skip-name-resolve"),
                         QStringLiteral("--pid-file=") + m_dir.filePath(QStringLiteral("mysqld.pid")),
                         QStringLiteral("--log-error=") + m_dir.filePath(QStringLiteral("error.log")),
                         QStringLiteral("--character-set-server=utf8mb4"),
                         QStringLiteral("--collation-server=utf8mb4_general_ci")};
        if (::geteuid() == 0)
            args.append(QStringLiteral("--user=root"));
        if (!QProcess::startDetached(QStringLiteral("mariadbd"), args))
            return false;
        m_running = true;
        m_killed = false;
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 60000) {
            if (QProcess::execute(QStringLiteral("mariadb-admin"),
                                  {QStringLiteral("--no-defaults"), QStringLiteral("--socket=") + socket(),
                                   QStringLiteral("-uroot"), QStringLiteral("ping"), QStringLiteral("--silent")})
                == 0)
                return true;
            QTest::qWait(100);
        }
        return false;
    }

    void stop()
    {
        if (!m_running)
            return;
        resume();
        runScript(QStringLiteral("stop"));
        m_running = false;
    }

    pid_t pid() const
    {
        QFile file(m_dir.filePath(QStringLiteral("mysqld.pid")));
        return file.open(QIODevice::ReadOnly) ? pid_t(file.readAll().trimmed().toInt()) : 0;
    }

    void kill()
    {
        const pid_t server = pid();
        if (server > 0 && ::kill(server, SIGKILL) == 0) {
            m_killed = true;
            // Gone once its port no longer answers.
            QTRY_VERIFY_WITH_TIMEOUT(::kill(server, 0) != 0, 20000);
        }
    }

    void freeze()
    {
        if (const pid_t server = pid(); server > 0 && ::kill(server, SIGSTOP) == 0)
            m_frozen = true;
    }

    void resume()
    {
        if (m_frozen)
            ::kill(pid(), SIGCONT);
        m_frozen = false;
    }

    QString connectionText() const
    {
        return QStringLiteral("127.0.0.1:%1;quendra_test;quendra;quendra-test").arg(m_port);
    }

private:
    QString socket() const { return m_dir.filePath(QStringLiteral("mysqld.sock")); }

    int runScript(const QString &action)
    {
        QProcess script;
        // The server the script starts keeps its output: a file, never a
        // pipe that closes with this object.
        script.setStandardOutputFile(m_dir.filePath(QStringLiteral("script.log")), QIODevice::Append);
        script.setStandardErrorFile(m_dir.filePath(QStringLiteral("script.log")), QIODevice::Append);
        script.start(QStringLiteral(QT_TESTCASE_SOURCEDIR "/../scripts/mariadb-test-server.sh"),
                     {action, m_dir.path()});
        if (!script.waitForFinished(120000))
            return -1;
        return script.exitCode();
    }

    QTemporaryDir m_dir;
    QString m_port;
    bool m_running = false;
    bool m_frozen = false;
    bool m_killed = false;
};

// Lets a frozen server go again whatever way the test function ends.
struct ResumeAtEnd {
    PrivateMariaDb &server;
    ~ResumeAtEnd() { server.resume(); }
};

// Whether the process has ended within `ms` (it may have ended already
// while the test's event loop ran).
bool ended(QProcess &process, int ms)
{
    return process.state() == QProcess::NotRunning || process.waitForFinished(ms);
}

QByteArray numberedRecords(int count)
{
    QByteArray file("ID;NAME\r\n");
    file.reserve(count * 16);
    for (int i = 1; i <= count; ++i)
        file += QByteArray::number(i) + ";Satz " + QByteArray::number(i) + "\r\n";
    return file;
}

} // namespace

class TestBatchServerFaults : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void lostConnectionEndsImport();
    void frozenServerEndsImport();
    void signalEndsImportOnFrozenServer_data();
    void signalEndsImportOnFrozenServer();
    void stopDuringSlowInsertsLeavesNoGap_data();
    void stopDuringSlowInsertsLeavesNoGap();
    void recordAbovePacketLimitIsRefused();

private:
    void execute(const QString &connectionText, const QStringList &statements);
    qint64 scalar(const QString &connectionText, const QString &query);
    // Starts an import of T from a file of `records` numbered records and
    // waits until `ready` holds.
    void startImport(QProcess &process, const QString &connectionText, int records, const QStringList &extraArgs,
                     const std::function<bool()> &ready);
    // The records of T, those of open transactions included.
    qint64 uncommittedRecords(const QString &connectionText);
    // Checks that T holds exactly the records 1 … n, and returns n.
    qint64 recordsWithoutGap(const QString &connectionText);

    PrivateMariaDb m_server;
    QTemporaryDir m_dir;
    QString m_folder;
    int m_number = 0;
};

void TestBatchServerFaults::initTestCase()
{
    QUENDRA_SKIP_WITHOUT_MARIADB();
    QVERIFY(m_dir.isValid());
    QVERIFY2(m_server.start(), "the private MariaDB server did not start");
}

void TestBatchServerFaults::cleanupTestCase()
{
    m_server.stop();
}

void TestBatchServerFaults::init()
{
    // A test that failed after killing the server leaves it to the next.
    QVERIFY2(m_server.restart(), "the private MariaDB server did not start again");
    m_folder = m_dir.filePath(QStringLiteral("ordner%1").arg(++m_number));
    QVERIFY(QDir().mkpath(m_folder));
    execute(m_server.connectionText(), {QStringLiteral("drop table if exists T"),
                                        QStringLiteral("create table T (ID integer primary key, NAME varchar(40))")});
}

void TestBatchServerFaults::execute(const QString &connectionText, const QStringList &statements)
{
    SqlConnection connection;
    QVERIFY(PrepareConnection(connection, QStringLiteral(".my"), connectionText));
    connection.open();
    for (const QString &statement : statements)
        connection.executeDirect(statement);
    connection.close();
}

qint64 TestBatchServerFaults::scalar(const QString &connectionText, const QString &query)
{
    SqlConnection connection;
    if (!PrepareConnection(connection, QStringLiteral(".my"), connectionText))
        return -1;
    connection.open();
    auto cursor = connection.openDirect(query);
    const qint64 value = cursor->next() ? cursor->value(0).toLongLong() : -1;
    cursor->close();
    connection.close();
    return value;
}

void TestBatchServerFaults::startImport(QProcess &process, const QString &connectionText, int records,
                                        const QStringList &extraArgs, const std::function<bool()> &ready)
{
    QVERIFY(writeBytes(QDir(m_folder).filePath(QStringLiteral("T.csv")), numberedRecords(records)));
    BatchEnvironment::prepare(process);
    process.start(QStringLiteral(QUENDRA_BATCH_EXE),
                  QStringList{QStringLiteral("import"), QStringLiteral("--dir"), m_folder, QStringLiteral("T")}
                      + extraArgs
                      + QStringList{QStringLiteral("--kind"), QStringLiteral("my"), QStringLiteral("--connect"),
                                    connectionText});
    QVERIFY(process.waitForStarted());
    QTRY_VERIFY2_WITH_TIMEOUT(ready() || process.state() == QProcess::NotRunning,
                              "the import did not reach the point of the fault", 60000);
    QVERIFY2(process.state() == QProcess::Running,
             (process.readAllStandardOutput() + process.readAllStandardError()).constData());
}

qint64 TestBatchServerFaults::uncommittedRecords(const QString &connectionText)
{
    SqlConnection connection;
    if (!PrepareConnection(connection, QStringLiteral(".my"), connectionText))
        return -1;
    connection.open();
    connection.executeDirect(QStringLiteral("set session transaction isolation level read uncommitted"));
    auto cursor = connection.openDirect(QStringLiteral("select count(*) from T"));
    const qint64 value = cursor->next() ? cursor->value(0).toLongLong() : -1;
    cursor->close();
    return value;
}

qint64 TestBatchServerFaults::recordsWithoutGap(const QString &connectionText)
{
    const qint64 count = scalar(connectionText, QStringLiteral("select count(*) from T"));
    const qint64 highest = scalar(connectionText, QStringLiteral("select coalesce(max(ID), 0) from T"));
    if (count != highest)
        qWarning("T holds %lld records, the highest ID is %lld", count, highest);
    return count == highest ? count : -1;
}

void TestBatchServerFaults::lostConnectionEndsImport()
{
    const QString text = m_server.connectionText();
    QProcess process;
    // Killed once the first groups are committed.
    startImport(process, text, 400000, {}, [&] { return scalar(text, QStringLiteral("select count(*) from T")) > 0; });
    if (QTest::currentTestFailed())
        return;
    m_server.kill();
    QVERIFY(ended(process, 30000));
    const QString err = QString::fromUtf8(process.readAllStandardError());
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    QCOMPARE(process.exitCode(), 1);
    // Killed while a group ran, or while its commit waited for the reply:
    // then the message says which records may or may not be stored.
    const QRegularExpressionMatch match
        = QRegularExpression(QStringLiteral("T: Die Verbindung zur Datenbank ist (beim Abschließen einer Gruppe )?"
                                            "abgebrochen\\. (\\d+) Sätze importiert; (ob die (\\d+) Sätze der Zeilen "
                                            "(\\d+) bis (\\d+) gespeichert sind, ist ungewiss\\. )?Abbruch in Zeile (\\d+)\\."))
              .match(err);
    QVERIFY2(match.hasMatch(), qPrintable(out + err));
    // No record of the rest of the file is reported as refused.
    QVERIFY2(!out.contains(QStringLiteral("[UE")) && !err.contains(QStringLiteral("abgewiesen")), qPrintable(out + err));
    QVERIFY(!QFile::exists(QDir(m_folder).filePath(QStringLiteral("T_Error.csv"))));

    QVERIFY2(m_server.restart(), "the private MariaDB server did not start again");
    const qint64 imported = match.captured(2).toLongLong();
    const qint64 uncertain = match.captured(4).toLongLong();
    QVERIFY(imported > 0 && imported < 400000);
    // The records of the lines before the named one are stored (the header
    // is line 1); the uncertain ones follow them, all or none.
    QCOMPARE(match.captured(7).toLongLong(), imported + 2);
    if (uncertain > 0) {
        QCOMPARE(match.captured(5).toLongLong(), imported + 2);
        QCOMPARE(match.captured(6).toLongLong(), imported + 1 + uncertain);
    }
    const qint64 stored = recordsWithoutGap(text);
    QVERIFY2(stored == imported || (uncertain > 0 && stored == imported + uncertain),
             qPrintable(QStringLiteral("%1 stored").arg(stored)));
}

void TestBatchServerFaults::frozenServerEndsImport()
{
    const QString text = m_server.connectionText();
    ResumeAtEnd resume{m_server};
    QProcess process;
    startImport(process, text, 400000, {QStringLiteral("--connect-timeout"), QStringLiteral("2")},
                [&] { return scalar(text, QStringLiteral("select count(*) from T")) > 0; });
    if (QTest::currentTestFailed())
        return;
    m_server.freeze();
    QElapsedTimer waited;
    waited.start();
    // Two seconds per read or write, a few of them at most.
    QVERIFY2(ended(process, 30000), "the import waits for the frozen server");
    qInfo("ended %lld ms after the server froze", waited.elapsed());
    const QString err = QString::fromUtf8(process.readAllStandardError());
    QCOMPARE(process.exitCode(), 1);
    QVERIFY2(err.contains(QStringLiteral("T: Die Verbindung zur Datenbank ist abgebrochen.")), qPrintable(err));
    m_server.resume();
    const QRegularExpressionMatch match
        = QRegularExpression(QStringLiteral("(\\d+) Sätze importiert; Abbruch in Zeile (\\d+)\\.")).match(err);
    QVERIFY2(match.hasMatch(), qPrintable(err));
    // The server may still hold the import's last transaction open: the
    // records counted are stored, those after the named line are not.
    QTRY_COMPARE_WITH_TIMEOUT(recordsWithoutGap(text), match.captured(1).toLongLong(), 20000);
}

void TestBatchServerFaults::signalEndsImportOnFrozenServer_data()
{
    BatchEnvironment::addSignalRows();
}

void TestBatchServerFaults::signalEndsImportOnFrozenServer()
{
    QFETCH(int, signalNumber);
    QFETCH(int, exitCode);
    const QString text = m_server.connectionText();
    ResumeAtEnd resume{m_server};
    QProcess process;
    // A long timeout: the signal, not the timeout, ends the import.
    startImport(process, text, 400000, {QStringLiteral("--connect-timeout"), QStringLiteral("60")},
                [&] { return scalar(text, QStringLiteral("select count(*) from T")) > 0; });
    if (QTest::currentTestFailed())
        return;
    m_server.freeze();
    QElapsedTimer stopping;
    stopping.start();
    ::kill(pid_t(process.processId()), signalNumber);
    // The tool cuts the connection 1.5 s after the signal; the time it took
    // goes to the output (the wait is far below the 60 s timeout either way).
    QVERIFY2(ended(process, 10000), "the signal did not end the import");
    qInfo("ended %lld ms after the signal", stopping.elapsed());
    const QString err = QString::fromUtf8(process.readAllStandardError());
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), exitCode);
    // The count so far is told.
    QVERIFY2(QRegularExpression(QStringLiteral("\\d+ Sätze (sind )?importiert")).match(err).hasMatch(), qPrintable(err));
}

void TestBatchServerFaults::stopDuringSlowInsertsLeavesNoGap_data()
{
    BatchEnvironment::addSignalRows();
}

void TestBatchServerFaults::stopDuringSlowInsertsLeavesNoGap()
{
    QFETCH(int, signalNumber);
    QFETCH(int, exitCode);
    // Every insert takes a few milliseconds; the stop comes while a
    // statement of the group runs, after more than one statement.
    const QString text = m_server.connectionText();
    execute(text, {QStringLiteral("create trigger T_LANGSAM before insert on T for each row set @warte = sleep(0.004)")});
    for (int round = 0; round < 3; ++round) {
        execute(text, {QStringLiteral("delete from T")});
        QProcess process;
        startImport(process, text, 3000, {}, [&] {
            return uncommittedRecords(text) > 150 + round * 40;
        });
        if (QTest::currentTestFailed())
            return;
        ::kill(pid_t(process.processId()), signalNumber);
        QVERIFY(ended(process, 30000));
        const QString out = QString::fromUtf8(process.readAllStandardOutput());
        const QString err = QString::fromUtf8(process.readAllStandardError());
        QCOMPARE(process.exitCode(), exitCode);
        const QRegularExpressionMatch match
            = QRegularExpression(QStringLiteral("Der Import wurde in Zeile (\\d+) abgebrochen; (\\d+) Sätze sind importiert"))
                  .match(err);
        QVERIFY2(match.hasMatch(), qPrintable(out + err));
        // Nothing refused because of the stop, no gap before the line.
        QVERIFY2(!out.contains(QStringLiteral("[UE")) && !err.contains(QStringLiteral("abgewiesen")), qPrintable(out + err));
        QVERIFY(!QFile::exists(QDir(m_folder).filePath(QStringLiteral("T_Error.csv"))));
        const qint64 imported = match.captured(2).toLongLong();
        QCOMPARE(recordsWithoutGap(text), imported);
        QCOMPARE(match.captured(1).toLongLong(), imported + 2);
    }
}

void TestBatchServerFaults::recordAbovePacketLimitIsRefused()
{
    const QString text = m_server.connectionText();
    execute(text, {QStringLiteral("drop table if exists P"),
                   QStringLiteral("create table P (ID integer primary key, TXT longtext)"),
                   QStringLiteral("set global max_allowed_packet = 1048576")});
    struct PacketLimitBack {
        TestBatchServerFaults &test;
        QString text;
        ~PacketLimitBack() { test.execute(text, {QStringLiteral("set global max_allowed_packet = 16777216")}); }
    } back{*this, text};
    QByteArray file("ID;TXT\r\n");
    for (int id = 1; id <= 5; ++id)
        file += QByteArray::number(id) + ';' + (id == 3 ? QByteArray(2'000'000, 'x') : QByteArray("kurz")) + "\r\n";
    QVERIFY(writeBytes(QDir(m_folder).filePath(QStringLiteral("P.csv")), file));

    const BatchRun run = runBatch({QStringLiteral("import"), QStringLiteral("--dir"), m_folder, QStringLiteral("P"),
                                   QStringLiteral("--kind"), QStringLiteral("my"), QStringLiteral("--connect"), text});
    QVERIFY2(run.exitCode == 1, describe(run));
    QVERIFY2(run.out.startsWith(QStringLiteral("P: 4 Sätze importiert [UE 1] ")), describe(run));
    const QByteArray log = readBytes(QDir(m_folder).filePath(QStringLiteral("P.Log")));
    QVERIFY2(log.startsWith("RecordNr: 1 - Error: Zeile 4: Der Satz ist mit 2000001 Bytes gr"), log.left(200).constData());
    QVERIFY2(log.contains("(max_allowed_packet = 1048576 Bytes)"), log.left(200).constData());
    QCOMPARE(scalar(text, QStringLiteral("select count(*) from P where ID <> 3")), 4);
    QCOMPARE(scalar(text, QStringLiteral("select count(*) from P where ID = 3")), 0);
}

QTEST_GUILESS_MAIN(TestBatchServerFaults)
#include "tst_batch_server_faults.moc"
