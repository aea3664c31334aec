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
#include "support/PrivateMariaDbServer.h"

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

    PrivateMariaDbServer m_server;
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
    m_server.resume();
    // Frozen while a group ran, or while its commit waited for the reply:
    // then the message says which records may or may not be stored.
    const QRegularExpressionMatch match
        = QRegularExpression(QStringLiteral("T: Die Verbindung zur Datenbank ist (beim Abschließen einer Gruppe )?"
                                            "abgebrochen\\. (\\d+) Sätze importiert; (ob die (\\d+) Sätze der Zeilen "
                                            "\\d+ bis \\d+ gespeichert sind, ist ungewiss\\. )?Abbruch in Zeile \\d+\\."))
              .match(err);
    QVERIFY2(match.hasMatch(), qPrintable(err));
    const qint64 imported = match.captured(2).toLongLong();
    const qint64 uncertain = match.captured(4).toLongLong();
    // The server may still hold the import's last transaction open: the
    // records counted are stored, those after the named line are not (the
    // uncertain ones, all or none).
    QTRY_VERIFY_WITH_TIMEOUT(recordsWithoutGap(text) == imported
                                 || (uncertain > 0 && recordsWithoutGap(text) == imported + uncertain),
                             20000);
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
