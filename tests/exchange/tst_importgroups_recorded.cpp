#include "TransferTestSupport.h"
#include "common/Error.h"
#include "db/ConnectionSetup.h"
#include "db/SqlConnection.h"
#include "exchange/CustomDataAccess.h"
#include "support/RecordingDriver.h"

#include <QTemporaryDir>
#include <QTest>

// The import's commits in groups, statement by statement through the
// recording driver: one transaction per group, a group the server rolled
// back as a whole (a MySQL deadlock) run again from its first record, and
// no transaction of its own inside the caller's.

namespace {

struct Fixture {
    std::shared_ptr<RecordingDriver> driver = std::make_shared<RecordingDriver>();
    SqlConnection connection;
    QTemporaryDir dir;

    explicit Fixture(DatabaseKind kind)
    {
        SetupConnection(connection, kind, QStringLiteral("db"), QStringLiteral("scott"), QStringLiteral("pw"), QString(),
                        ConnectionDefaults());
        connection.setBackendOverride(driver);
        connection.open();
        SetCurrentDatabaseKind(kind);
        driver->setTables({QStringLiteral("KUNDEN")});
        // The catalogue spelling of the table, as a MySQL connection asks for it.
        driver->answerMatching(QRegularExpression(QStringLiteral("information_schema\\.TABLES")),
                               CannedResult::rowsOf({CannedResult::textColumn(QStringLiteral("TABLE_NAME"))},
                                                    {{QStringLiteral("KUNDEN")}}));
        TFieldDesc id;
        id.name = QStringLiteral("ID");
        id.type = ftInteger;
        driver->answer(QStringLiteral("Select * from KUNDEN"),
                       CannedResult::rowsOf({id, CannedResult::textColumn(QStringLiteral("NAME"))}, {}));
        driver->clearLog();
    }
    void writeFile(int records)
    {
        QByteArray bytes = "ID;NAME\r\n";
        for (int i = 1; i <= records; ++i)
            bytes += QByteArray::number(i) + ";\"N" + QByteArray::number(i) + "\"\r\n";
        QFile file(dir.filePath(QStringLiteral("KUNDEN.csv")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // The transaction and execute lines of the log.
    QStringList work() const
    {
        QStringList lines;
        for (const QString &line : driver->log()) {
            if (line.startsWith(QLatin1String("start transaction")) || line == QLatin1String("commit")
                || line == QLatin1String("rollback"))
                lines << line.section(u' ', 0, 1);
            else if (line.startsWith(QLatin1String("execute: ")))
                lines << line.mid(9);
        }
        return lines;
    }
};

} // namespace

class TestImportGroupsRecorded : public QObject
{
    Q_OBJECT

private slots:
    void commitsOncePerGroup();
    void deadlockedGroupIsRunAgain();
    void refusedRecordStaysAloneInItsGroup();
    void callersTransactionIsLeftToTheCaller();
    void stopThatCancelsTheCommitKeepsTheGroup();
};

void TestImportGroupsRecorded::commitsOncePerGroup()
{
    Fixture fixture(dkMySQL);
    fixture.writeFile(5);
    TCustomDataAccess access(&fixture.connection);
    access.setImportCommitGroupSize(2);
    TImportResult result;
    access.ImportTableFromCSV(fixture.dir.path(), QStringLiteral("KUNDEN"), true, result);
    QCOMPARE(result.Imported, 5);
    QCOMPARE(fixture.work(),
             (QStringList{"start transaction", "1, 'N1'", "2, 'N2'", "commit", "start transaction", "3, 'N3'",
                          "4, 'N4'", "commit", "start transaction", "5, 'N5'", "commit"}));
}

void TestImportGroupsRecorded::deadlockedGroupIsRunAgain()
{
    Fixture fixture(dkMySQL);
    fixture.writeFile(4);
    fixture.driver->failExecuteOnce(QStringLiteral("4, 'N4'"),
                                    DbError(QStringLiteral("Deadlock found when trying to get lock; try restarting "
                                                           "transaction"),
                                            1213, QStringLiteral("40001")));
    TCustomDataAccess access(&fixture.connection);
    access.setImportCommitGroupSize(3);
    TImportResult result;
    access.ImportTableFromCSV(fixture.dir.path(), QStringLiteral("KUNDEN"), true, result);
    // The second group lost its record 4 to the deadlock and is run again whole.
    QCOMPARE(fixture.work(),
             (QStringList{"start transaction", "1, 'N1'", "2, 'N2'", "3, 'N3'", "commit", "start transaction",
                          "4, 'N4'", "rollback", "start transaction", "4, 'N4'", "commit"}));
    QCOMPARE(result.Imported, 4);
    QCOMPARE(result.OtherErrors, 0);
    QVERIFY(!QFileInfo::exists(fixture.dir.filePath(QStringLiteral("KUNDEN.Log"))));
}

void TestImportGroupsRecorded::refusedRecordStaysAloneInItsGroup()
{
    Fixture fixture(dkMySQL);
    fixture.writeFile(3);
    fixture.driver->failExecuteOnce(QStringLiteral("2, 'N2'"),
                                    DbError(QStringLiteral("Duplicate entry '2' for key 'PRIMARY'"), 1062,
                                            QStringLiteral("23000")));
    TCustomDataAccess access(&fixture.connection);
    access.setImportCommitGroupSize(10);
    TImportResult result;
    access.ImportTableFromCSV(fixture.dir.path(), QStringLiteral("KUNDEN"), true, result);
    // No rollback: the server undid the one statement.
    QCOMPARE(fixture.work(), (QStringList{"start transaction", "1, 'N1'", "2, 'N2'", "3, 'N3'", "commit"}));
    QCOMPARE(result.Imported, 2);
    QCOMPARE(result.OtherErrors, 1);   // MySQL's duplicate entries count as other errors
}

void TestImportGroupsRecorded::callersTransactionIsLeftToTheCaller()
{
    Fixture fixture(dkMySQL);
    fixture.writeFile(3);
    TTransactionDesc desc;
    InitTransactionDesc(desc);
    fixture.connection.startTransaction(desc);
    fixture.driver->clearLog();
    TCustomDataAccess access(&fixture.connection);
    access.setImportCommitGroupSize(2);
    TImportResult result;
    access.ImportTableFromCSV(fixture.dir.path(), QStringLiteral("KUNDEN"), true, result);
    QCOMPARE(fixture.work(), (QStringList{"1, 'N1'", "2, 'N2'", "3, 'N3'"}));
    QCOMPARE(result.Imported, 3);
    QVERIFY(fixture.connection.inTransaction());
}

void TestImportGroupsRecorded::stopThatCancelsTheCommitKeepsTheGroup()
{
    Fixture fixture(dkInterbase);
    fixture.writeFile(4);
    // The user's stop arrives while the first group commits and cancels the commit.
    fixture.driver->failCommitOnce(DbError(QStringLiteral("operation was cancelled"), 335544794));
    TCustomDataAccess access(&fixture.connection);
    access.setImportCommitGroupSize(2);
    access.setStopCheck([&] { return fixture.work().contains(QStringLiteral("commit")); });
    TImportResult result;
    QString stopText;
    try {
        access.ImportTableFromCSV(fixture.dir.path(), QStringLiteral("KUNDEN"), true, result);
    } catch (const QuendraError &error) {
        stopText = error.message();
    }
    // The group is committed after all and counted; the stop names the next record's line.
    QCOMPARE(fixture.work(), (QStringList{"start transaction", "1, 'N1'", "2, 'N2'", "commit", "commit"}));
    QCOMPARE(result.Imported, 2);
    QCOMPARE(stopText, QStringLiteral("Der Import wurde in Zeile 4 abgebrochen; 2 Sätze sind importiert, der Satz "
                                      "dieser Zeile und die folgenden nicht."));
}

QTEST_GUILESS_MAIN(TestImportGroupsRecorded)
#include "tst_importgroups_recorded.moc"
