// Scripts of the kinds that cannot run here (SQL Server's GO batches,
// Oracle's "/" lines and PL/SQL blocks) through the console, and the
// transaction quendra-batch run groups data changes in, on the recording
// driver: the statements and transaction calls as the server would get
// them. Firebird and MariaDB run the same rules for real in
// tst_consolescripts and tst_batch_scripts.
#include "console/ConsoleSession.h"
#include "console/ScriptTransaction.h"
#include "db/ConnectionSetup.h"
#include "db/SqlConnection.h"
#include "exchange/CustomDataAccess.h"
#include "support/RecordingDriver.h"

#include "ConsoleTestFrontend.h"

#include <QTest>

#include <memory>

namespace {

struct Recorded {
    std::shared_ptr<RecordingDriver> driver = std::make_shared<RecordingDriver>();
    SqlConnection connection;

    explicit Recorded(DatabaseKind kind)
    {
        SetupConnection(connection, kind, u"db"_qs, u"scott"_qs, u"pw"_qs, kind == dkMSSQL ? u"server"_qs : QString());
        connection.setBackendOverride(driver);
        connection.open();
        driver->clearLog();
    }
    QStringList log() const
    {
        QStringList lines;
        for (const QString &line : driver->log()) {
            if (line != u"close"_qs)
                lines << line;
        }
        return lines;
    }
};

} // namespace

class TestScriptsRecorded : public QObject
{
    Q_OBJECT

private slots:
    void consoleSendsWhatTheClientWould_data();
    void consoleSendsWhatTheClientWould();
    void runGroupsDataChangesBetweenDefinitions();
};

void TestScriptsRecorded::consoleSendsWhatTheClientWould_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("sent");

    QTest::newRow("sql server: GO batches keep their semicolons")
        << int(dkMSSQL)
        << u"-- Prozedur; it's T-SQL\r\ncreate procedure p as begin select 1; select 2; end\r\nGO\r\n"
           "insert into t values (1);\r\ninsert into t values (2);\r\n  go  \r\n"_qs
        << QStringList{u"direct: -- Prozedur; it's T-SQL\r\ncreate procedure p as begin select 1; select 2; end"_qs,
                       u"direct: insert into t values (1);\r\ninsert into t values (2);"_qs};
    QTest::newRow("oracle: slash lines end PL/SQL blocks, semicolons the rest")
        << int(dkOracle)
        << u"create or replace procedure p as\nbegin\n  null;\nend;\n/\nupdate t set a = 1;\n"
           "/* Block */\nbegin\n  x := 1;\nend;\n/\n"_qs
        << QStringList{u"direct: create or replace procedure p as\nbegin\n  null;\nend;"_qs,
                       u"direct: update t set a = 1"_qs,
                       u"direct: /* Block */\nbegin\n  x := 1;\nend;"_qs};
    QTest::newRow("oracle: COMMIT without a transaction sends nothing")
        << int(dkOracle) << u"update t set a = 1;\ncommit;"_qs << QStringList{u"direct: update t set a = 1"_qs};
}

void TestScriptsRecorded::consoleSendsWhatTheClientWould()
{
    QFETCH(int, kind);
    QFETCH(QString, script);
    QFETCH(QStringList, sent);

    Recorded recorded{DatabaseKind(kind)};
    TCustomDataAccess access(&recorded.connection);
    ConsoleSession session(recorded.connection, access);
    ConsoleTestFrontend frontend;
    session.Run(script, frontend);
    QVERIFY2(frontend.questions.isEmpty(), qPrintable(frontend.questions.join(u'\n')));
    QCOMPARE(recorded.log(), sent);
}

// Data changes run in one transaction; a definition commits what is open
// and runs by itself; COMMIT-like statements of the script start their own.
void TestScriptsRecorded::runGroupsDataChangesBetweenDefinitions()
{
    Recorded recorded{dkInterbase};
    ScriptTransaction transaction(recorded.connection, ScriptDialect::Firebird);
    transaction.beforeStatement(u"create table T (N integer)");
    transaction.beforeStatement(u"insert into T values (1)");
    transaction.beforeStatement(u"insert into T values (2)");
    transaction.beforeStatement(u"select * from T");
    transaction.beforeStatement(u"create index I on T (N)");
    transaction.beforeStatement(u"execute block as begin end");
    transaction.finish();
    transaction.finish();
    QCOMPARE(recorded.log(), (QStringList{u"start transaction 1 isolation 1"_qs, u"commit"_qs,
                                          u"start transaction 1 isolation 1"_qs, u"commit"_qs}));
}

QTEST_GUILESS_MAIN(TestScriptsRecorded)
#include "tst_scripts_recorded.moc"
