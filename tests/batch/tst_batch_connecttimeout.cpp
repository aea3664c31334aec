/*
 * Checks two things about the --connect-timeout option of the batch program. A server object from
 * DeadServers supplies a port that the connection text points at for both database kinds. A
 * "tables" run against it with a two-second limit must end with status 1, the German timeout
 * message and empty standard output. Values the option does not accept (zero, a word, a decimal
 * comma) must end with usage status 2 and name the rejected value.
 */
#include "batch/BatchDataSupport.h"
#include "db/DeadServers.h"

#include <QTest>

using BatchDataSupport::describe;
using BatchDataSupport::runBatch;

// quendra-batch gives up on a server that does not answer after
// --connect-timeout seconds, with the German message and exit status 1;
// a wrong value is a usage error.
class TstBatchConnectTimeout : public QObject
{
    Q_OBJECT

private slots:
    void silentServerEndsWithTheGermanTimeout_data();
    void silentServerEndsWithTheGermanTimeout();
    void wrongValueIsAUsageError_data();
    void wrongValueIsAUsageError();
};

void TstBatchConnectTimeout::silentServerEndsWithTheGermanTimeout_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("connect");   // %1: the port
    // "%1" is filled with the silent server's port, once in the Firebird host/port form and once
    // in the semicolon-separated MariaDB form.
    QTest::newRow("firebird") << "ib" << "127.0.0.1/%1:/daten/a.fdb";
    QTest::newRow("mariadb") << "my" << "127.0.0.1:%1;test;anna;pw";
}

void TstBatchConnectTimeout::silentServerEndsWithTheGermanTimeout()
{
    QFETCH(QString, kind);
    QFETCH(QString, connect);
    // Kept alive for the whole test, so its port stays held while the child process tries to
    // connect.
    const DeadServers::SilentServer silent;
    const BatchDataSupport::BatchRun run =
        runBatch({QStringLiteral("tables"), QStringLiteral("--kind"), kind, QStringLiteral("--connect"),
                  connect.arg(silent.port()), QStringLiteral("--connect-timeout"), QStringLiteral("2")});
    // describe(run) puts the child's output into the failure message.
    QVERIFY2(run.exitCode == 1, describe(run));
    QVERIFY2(run.err.contains(QStringLiteral("Der Datenbankserver hat nicht innerhalb von 2 Sekunden geantwortet")),
             describe(run));
    QVERIFY2(run.out.isEmpty(), describe(run));
}

void TstBatchConnectTimeout::wrongValueIsAUsageError_data()
{
    QTest::addColumn<QString>("value");
    // Zero, a non-number and a comma fraction are each to be refused as an option value.
    QTest::newRow("zero") << "0";
    QTest::newRow("word") << "kurz";
    QTest::newRow("fraction") << "1,5";
}

void TstBatchConnectTimeout::wrongValueIsAUsageError()
{
    QFETCH(QString, value);
    // The database path does not matter, since the option value is to be refused with status 2,
    // and the message must quote it unchanged.
    const BatchDataSupport::BatchRun run =
        runBatch({QStringLiteral("tables"), QStringLiteral("--kind"), QStringLiteral("ib"), QStringLiteral("--connect"),
                  QStringLiteral("/tmp/nichts.fdb"), QStringLiteral("--connect-timeout"), value});
    QVERIFY2(run.exitCode == 2, describe(run));
    QVERIFY2(run.err.contains(QStringLiteral("Ungültige Wartezeit für --connect-timeout: %1").arg(value)), describe(run));
}

QTEST_GUILESS_MAIN(TstBatchConnectTimeout)
#include "tst_batch_connecttimeout.moc"
