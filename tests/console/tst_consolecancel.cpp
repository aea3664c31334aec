// Stopping a long statement of the console on the server, on embedded
// Firebird and on MariaDB: a query and a command that would run for many
// seconds each end with "Die Ausführung wurde abgebrochen." once the
// connection's cancel() is called from another thread, a script then stops
// without asking, and the connection serves the next statement.
#include "console/ConsoleSession.h"
#include "console/ExecutionCancelled.h"
#include "console/ResultSetModel.h"
#include "db/DriverCancel.h"
#include "exchange/CustomDataAccess.h"

#include "ConsoleSessionFixture.h"
#include "ConsoleTestFrontend.h"
#include "tst_resultsetmodel_backends.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <thread>

using namespace ResultSetTest;

namespace {

// Runs the work on a thread, as the console's wait window does, and presses
// "Abbrechen" when the work is still running after a moment (again until it
// has ended, so that a stop that came before the server started the
// statement is repeated). Quick statements of a script run undisturbed.
class StoppingWork : public BlockingWork
{
public:
    void run(SqlConnection &connection, const std::function<void()> &work) override
    {
        std::exception_ptr error;
        std::atomic_bool finished = false;
        std::thread worker([&] {
            try {
                work();
            } catch (...) {
                error = std::current_exception();
            }
            finished = true;
        });
        QElapsedTimer running;
        running.start();
        QElapsedTimer sinceFirstStop;
        m_cancelled = false;
        // Waits on the condition "work ended", stopping long work meanwhile.
        while (!finished) {
            if (running.elapsed() > 300) {
                if (!sinceFirstStop.isValid())
                    sinceFirstStop.start();
                m_cancelled = true;
                CancelRunningStatement(connection);
            }
            QTest::qWait(20);
        }
        worker.join();
        stoppedAfterMs = sinceFirstStop.isValid() ? sinceFirstStop.elapsed() : 0;
        if (error && m_cancelled) {
            try {
                std::rethrow_exception(error);
            } catch (const DbError &) {
                throw ExecutionCancelled();
            }
        }
        if (error)
            std::rethrow_exception(error);
    }
    bool cancelled() const override { return m_cancelled; }

    qint64 stoppedAfterMs = 0;

private:
    bool m_cancelled = false;
};

} // namespace

class TestConsoleCancel : public QObject, private ConsoleSessionFixture
{
    Q_OBJECT

private slots:
    void initTestCase_data();
    void initTestCase();
    void init();
    void cleanup();

    void longStatementStops_data();
    void longStatementStops();
    void scriptStopsWithoutAsking();

private:
    QString longQuery() const;
    QString longCommand() const;

};

void TestConsoleCancel::initTestCase_data()
{
    addBackendRows();
}

void TestConsoleCancel::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(FirebirdTestFolder::useLockFolderIn(m_dir.path()));
}

void TestConsoleCancel::init()
{
    QFETCH_GLOBAL(Backend, backend);
    if (backend == Backend::MariaDb)
        QUENDRA_SKIP_WITHOUT_MARIADB();
    openSession(backend);
    m_connection->executeDirect(QStringLiteral("create table T (A integer)"));
    m_connection->executeDirect(QStringLiteral("insert into T values (1)"));
}

void TestConsoleCancel::cleanup()
{
    m_session.reset();
    m_access.reset();
    m_connection.reset();
    m_db.reset();
}

QString TestConsoleCancel::longQuery() const
{
    // Minutes of work on either server unless stopped.
    if (m_db->backend() == Backend::MariaDb)
        return QStringLiteral("select sleep(30)");
    return QStringLiteral("select count(*) from rdb$types a, rdb$types b, rdb$types c, rdb$types d");
}

QString TestConsoleCancel::longCommand() const
{
    if (m_db->backend() == Backend::MariaDb)
        return QStringLiteral("update T set A = (select count(*) from seq_1_to_100000 a, seq_1_to_100000 b)");
    return QStringLiteral("execute block as declare i bigint = 0; begin while (i < 100000000000) do i = i + 1; end");
}

void TestConsoleCancel::longStatementStops_data()
{
    QTest::addColumn<bool>("query");
    QTest::newRow("query") << true;
    QTest::newRow("command") << false;
}

void TestConsoleCancel::longStatementStops()
{
    QFETCH(bool, query);
    StoppingWork stopping;
    m_session->setBlockingWork(&stopping);
    ConsoleTestFrontend frontend;
    QElapsedTimer total;
    total.start();
    // The script splitter would cut the block at its semicolons: run it as one statement.
    QVERIFY(!m_session->ExecuteStatement(query ? longQuery() : longCommand()));
    QCOMPARE(m_session->statementMessage(), QStringLiteral("Die Ausführung wurde abgebrochen."));
    QVERIFY(m_session->lastWasCancelled());
    QVERIFY(!m_session->result().isOpen());
    // Stopped, not finished: the statement would have run for half a minute at least.
    QVERIFY2(total.elapsed() < 25000, qPrintable(QString::number(total.elapsed())));
    qInfo("stopped %lld ms after the first request", stopping.stoppedAfterMs);

    // The connection stays usable.
    m_session->setBlockingWork(nullptr);
    m_session->Run(QStringLiteral("update T set A = 2"), frontend);
    QCOMPARE(frontend.errors, QStringList());
    m_session->Run(QStringLiteral("select A from T"), frontend);
    QCOMPARE(m_session->result().index(0, 0).data().toString(), QStringLiteral("2"));
}

void TestConsoleCancel::scriptStopsWithoutAsking()
{
    StoppingWork stopping;
    m_session->setBlockingWork(&stopping);
    ConsoleTestFrontend frontend;
    frontend.answers = {true, true};
    m_session->Run(QStringLiteral("update T set A = 5;\n%1;\nupdate T set A = 7").arg(longQuery()), frontend);
    QVERIFY(frontend.questions.isEmpty());
    QCOMPARE(frontend.informations.size(), 1);
    QVERIFY2(frontend.informations[0].startsWith(QStringLiteral("Es wurden 1 Sql's ausgeführt:\rSQL erfolgreich: 1 Records")),
             qPrintable(frontend.informations[0]));
    QCOMPARE(frontend.informations[0].split(u'\r').size(), 2);
    QCOMPARE(scalar(*m_connection, QStringLiteral("select A from T")).toInt(), 5);
    QCOMPARE(m_session->history().count(), 1);
}

QTEST_GUILESS_MAIN(TestConsoleCancel)
#include "tst_consolecancel.moc"
