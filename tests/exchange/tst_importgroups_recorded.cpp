#include "TransferTestSupport.h"
#include "common/Error.h"
#include "db/ConnectionSetup.h"
#include "db/SqlConnection.h"
#include "exchange/CustomDataAccess.h"
#include "exchange/MultiRowInsert.h"
#include "support/RecordingDriver.h"

#include <QTemporaryDir>
#include <QTest>

// The import's commits in groups, statement by statement through the
// recording driver: one transaction per group, a group the server rolled
// back as a whole (a MySQL deadlock) run again from its first record, and
// no transaction of its own inside the caller's. On MySQL tables of a
// transactional engine several records go in one statement; a refused one
// is run again record by record.

namespace {

struct Fixture {
    std::shared_ptr<RecordingDriver> driver = std::make_shared<RecordingDriver>();
    SqlConnection connection;
    QTemporaryDir dir;

    // `engine`: what the catalogue names as the table's engine (none: no
    // answer); `sqlMode` the session's SQL mode.
    explicit Fixture(DatabaseKind kind, const QString &engine = QString(),
                     const QString &sqlMode = QStringLiteral("STRICT_TRANS_TABLES,NO_ENGINE_SUBSTITUTION"))
    {
        SetupConnection(connection, kind, QStringLiteral("db"), QStringLiteral("scott"), QStringLiteral("pw"), QString(),
                        ConnectionDefaults());
        connection.setBackendOverride(driver);
        connection.open();
        SetCurrentDatabaseKind(kind);
        driver->setTables({QStringLiteral("KUNDEN")});
        if (!engine.isEmpty())
            driver->answerMatching(QRegularExpression(QStringLiteral("SELECT ENGINE")),
                                   CannedResult::rowsOf({CannedResult::textColumn(QStringLiteral("ENGINE")),
                                                         CannedResult::textColumn(QStringLiteral("PACKET")),
                                                         CannedResult::textColumn(QStringLiteral("MODE"))},
                                                        {{engine, QStringLiteral("16777216"), sqlMode}}));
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
    void lostConnectionEndsTheImportAtOnce_data();
    void lostConnectionEndsTheImportAtOnce();
    void lostReplyToACommitLeavesItsGroupUncertain();

    void severalRecordsPerStatementOnInnoDb();
    void oneRecordPerStatement_data();
    void oneRecordPerStatement();
    void refusedBatchRunsRecordByRecord();
    void deadlockedBatchRunsTheGroupAgain();
    void stopThatCancelsABatchDropsIt();
    void stopBetweenRecordsSendsThePendingBatch();
    void recordsPerStatementWithinServerLimits_data();
    void recordsPerStatementWithinServerLimits();
};

namespace {

const DbError duplicateKey(QStringLiteral("Duplicate entry for key 'PRIMARY'"), 1062, QStringLiteral("23000"));

// Imports KUNDEN with `records` records into the fixture's table and returns
// the stop's text, if any.
QString importRecords(Fixture &fixture, int records, int groupSize, int perStatement, TImportResult &result,
                      std::function<bool()> stopCheck = {})
{
    fixture.writeFile(records);
    TCustomDataAccess access(&fixture.connection);
    access.setImportCommitGroupSize(groupSize);
    access.setImportRecordsPerStatement(perStatement);
    if (stopCheck)
        access.setStopCheck(std::move(stopCheck));
    try {
        access.ImportTableFromCSV(fixture.dir.path(), QStringLiteral("KUNDEN"), true, result);
    } catch (const QuendraError &error) {
        return error.message();
    }
    return QString();
}

QString stopText(int line, int imported)
{
    return QStringLiteral("Der Import wurde in Zeile %1 abgebrochen; %2 Sätze sind importiert, der Satz dieser Zeile "
                          "und die folgenden nicht.")
        .arg(line)
        .arg(imported);
}

} // namespace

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
    Fixture fixture(dkMySQL, QStringLiteral("InnoDB"));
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

void TestImportGroupsRecorded::lostConnectionEndsTheImportAtOnce_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("nativeCode");
    QTest::addColumn<QString>("sqlState");
    QTest::newRow("MySQL: server lost") << int(dkMySQL) << "Lost connection to server during query" << 2013 << "HY000";
    QTest::newRow("MySQL: server gone") << int(dkMySQL) << "Server has gone away" << 2006 << "HY000";
    QTest::newRow("Firebird: connection exception")
        << int(dkInterbase) << "Error writing data to the connection." << -902 << "08006";
}

void TestImportGroupsRecorded::lostConnectionEndsTheImportAtOnce()
{
    QFETCH(int, kind);
    QFETCH(QString, message);
    QFETCH(int, nativeCode);
    QFETCH(QString, sqlState);
    Fixture fixture{DatabaseKind(kind)};
    fixture.writeFile(6);
    fixture.driver->failExecuteOnce(QStringLiteral("4, 'N4'"), DbError(message, nativeCode, sqlState));
    TImportResult result;
    const QString text = importRecords(fixture, 6, 2, 1, result);
    // Nothing more is sent once the connection is gone: the rest of the
    // file is neither tried nor counted as refused.
    QCOMPARE(fixture.work(), (QStringList{"start transaction", "1, 'N1'", "2, 'N2'", "commit", "start transaction",
                                          "3, 'N3'", "4, 'N4'"}));
    QCOMPARE(result.Imported, 2);
    QCOMPARE(result.OtherErrors + result.DuplicateKeyErrors + result.ForeignKeyErrors, 0);
    const QString expected = QStringLiteral("Die Verbindung zur Datenbank ist abgebrochen. 2 Sätze importiert; Abbruch "
                                            "in Zeile 4.\nMeldung des Servers: ")
        + message;
    QCOMPARE(text, expected);
    QVERIFY(!QFileInfo::exists(fixture.dir.filePath(QStringLiteral("KUNDEN_Error.csv"))));
    const QByteArray log = TestFiles::readBytes(fixture.dir.filePath(QStringLiteral("KUNDEN.Log")));
    QVERIFY2(log.startsWith("Die Verbindung zur Datenbank ist abgebrochen. 2 S"), log.constData());
}

void TestImportGroupsRecorded::lostReplyToACommitLeavesItsGroupUncertain()
{
    Fixture fixture(dkMySQL);
    fixture.driver->failCommitOnce(DbError(QStringLiteral("Lost connection to server during query"), 2013));
    TImportResult result;
    const QString text = importRecords(fixture, 5, 2, 1, result);
    QCOMPARE(fixture.work(), (QStringList{"start transaction", "1, 'N1'", "2, 'N2'", "commit"}));
    QCOMPARE(result.Imported, 0);
    QCOMPARE(text, QStringLiteral("Die Verbindung zur Datenbank ist beim Abschließen einer Gruppe abgebrochen. 0 Sätze "
                                  "importiert; ob die 2 Sätze der Zeilen 2 bis 3 gespeichert sind, ist ungewiss. "
                                  "Abbruch in Zeile 2.\nMeldung des Servers: Lost connection to server during query"));
}

void TestImportGroupsRecorded::severalRecordsPerStatementOnInnoDb()
{
    Fixture fixture(dkMySQL, QStringLiteral("InnoDB"));
    TImportResult result;
    QCOMPARE(importRecords(fixture, 7, 4, 2, result), QString());
    QCOMPARE(result.Imported, 7);
    // Full statements of two, the rest of a group or of the file as it is; a
    // single record in the insert of one.
    QCOMPARE(fixture.work(),
             (QStringList{"start transaction", "1, 'N1', 2, 'N2'", "3, 'N3', 4, 'N4'", "commit", "start transaction",
                          "5, 'N5', 6, 'N6'", "7, 'N7'", "commit"}));
    // Each statement is prepared once, whatever number of records it runs with.
    const QStringList prepared = fixture.driver->log().filter(QStringLiteral("prepare: insert into"));
    QCOMPARE(prepared.size(), 2);
    QVERIFY2(prepared.at(0).endsWith(QLatin1String("values (?, ?)")), qPrintable(prepared.at(0)));
    QVERIFY2(prepared.at(1).endsWith(QLatin1String("values (?, ?), (?, ?)")), qPrintable(prepared.at(1)));
}

void TestImportGroupsRecorded::oneRecordPerStatement_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("sqlMode");
    const QString strict = QStringLiteral("STRICT_TRANS_TABLES");
    // A failing multi-row insert keeps the rows before the error on MyISAM.
    QTest::newRow("mysql myisam") << int(dkMySQL) << QStringLiteral("MyISAM") << strict;
    QTest::newRow("mysql unknown engine") << int(dkMySQL) << QString() << strict;
    // Without a strict mode a multi-row insert stores what one record's insert refuses.
    QTest::newRow("mysql innodb, not strict") << int(dkMySQL) << QStringLiteral("InnoDB")
                                              << QStringLiteral("NO_ENGINE_SUBSTITUTION");
    QTest::newRow("mysql innodb, no mode") << int(dkMySQL) << QStringLiteral("InnoDB") << QString();
    // The embedded engine has no round trip to save.
    QTest::newRow("firebird") << int(dkInterbase) << QStringLiteral("InnoDB") << strict;
}

void TestImportGroupsRecorded::oneRecordPerStatement()
{
    QFETCH(int, kind);
    QFETCH(QString, engine);
    QFETCH(QString, sqlMode);
    Fixture fixture(DatabaseKind(kind), engine, sqlMode);
    TImportResult result;
    QCOMPARE(importRecords(fixture, 3, 10, 2, result), QString());
    QCOMPARE(result.Imported, 3);
    QCOMPARE(fixture.work(), (QStringList{"start transaction", "1, 'N1'", "2, 'N2'", "3, 'N3'", "commit"}));
}

void TestImportGroupsRecorded::refusedBatchRunsRecordByRecord()
{
    Fixture fixture(dkMySQL, QStringLiteral("InnoDB"));
    fixture.driver->failExecuteOnce(QStringLiteral("4, 'N4', 5, 'N5', 6, 'N6'"), duplicateKey);
    fixture.driver->failExecuteOnce(QStringLiteral("5, 'N5'"), duplicateKey);
    TImportResult result;
    QCOMPARE(importRecords(fixture, 7, 10, 3, result), QString());
    // The server undid the refused statement whole (no rollback of the
    // group); its records are run one by one in the same transaction.
    QCOMPARE(fixture.work(),
             (QStringList{"start transaction", "1, 'N1', 2, 'N2', 3, 'N3'", "4, 'N4', 5, 'N5', 6, 'N6'", "4, 'N4'",
                          "5, 'N5'", "6, 'N6'", "7, 'N7'", "commit"}));
    QCOMPARE(result.Imported, 6);
    QCOMPARE(result.OtherErrors, 1);   // MySQL's duplicate entries count as other errors
    QCOMPARE(TestFiles::readBytes(fixture.dir.filePath(QStringLiteral("KUNDEN_Error.csv"))),
             QByteArray("\"ID\";NAME\r\n5;N5\r\n"));
}

void TestImportGroupsRecorded::deadlockedBatchRunsTheGroupAgain()
{
    Fixture fixture(dkMySQL, QStringLiteral("InnoDB"));
    fixture.driver->failExecuteOnce(QStringLiteral("3, 'N3', 4, 'N4'"),
                                    DbError(QStringLiteral("Deadlock found when trying to get lock; try restarting "
                                                           "transaction"),
                                            1213, QStringLiteral("40001")));
    TImportResult result;
    QCOMPARE(importRecords(fixture, 4, 10, 2, result), QString());
    QCOMPARE(fixture.work(),
             (QStringList{"start transaction", "1, 'N1', 2, 'N2'", "3, 'N3', 4, 'N4'", "rollback", "start transaction",
                          "1, 'N1'", "2, 'N2'", "3, 'N3'", "4, 'N4'", "commit"}));
    QCOMPARE(result.Imported, 4);
    QCOMPARE(result.OtherErrors, 0);
}

void TestImportGroupsRecorded::stopThatCancelsABatchDropsIt()
{
    Fixture fixture(dkMySQL, QStringLiteral("InnoDB"));
    // The user's stop arrives while records 3 and 4 are inserted and cancels their statement.
    fixture.driver->failExecuteOnce(QStringLiteral("3, 'N3', 4, 'N4'"),
                                    DbError(QStringLiteral("Query execution was interrupted"), 1317,
                                            QStringLiteral("70100")));
    TImportResult result;
    const QString stopped = importRecords(fixture, 6, 10, 2, result, [&fixture] {
        return fixture.work().contains(QStringLiteral("3, 'N3', 4, 'N4'"));
    });
    // The group is run again without the dropped statement and committed;
    // the stop names the line of record 3 (the header is line 1).
    QCOMPARE(stopped, stopText(4, 2));
    QCOMPARE(result.Imported, 2);
    QCOMPARE(fixture.work(),
             (QStringList{"start transaction", "1, 'N1', 2, 'N2'", "3, 'N3', 4, 'N4'", "rollback", "start transaction",
                          "1, 'N1'", "2, 'N2'", "commit"}));
    QVERIFY(!QFileInfo::exists(fixture.dir.filePath(QStringLiteral("KUNDEN_Error.csv"))));
}

void TestImportGroupsRecorded::stopBetweenRecordsSendsThePendingBatch()
{
    Fixture fixture(dkMySQL, QStringLiteral("InnoDB"));
    int asked = 0;
    TImportResult result;
    // Asked before each record: the stop comes before record 4, with 1 to 3 waiting for their statement.
    const QString stopped = importRecords(fixture, 8, 10, 5, result, [&asked] { return ++asked >= 4; });
    QCOMPARE(stopped, stopText(5, 3));
    QCOMPARE(result.Imported, 3);
    QCOMPARE(fixture.work(), (QStringList{"start transaction", "1, 'N1', 2, 'N2', 3, 'N3'", "commit"}));
}

void TestImportGroupsRecorded::recordsPerStatementWithinServerLimits_data()
{
    QTest::addColumn<int>("columns");
    QTest::addColumn<qint64>("maxPacket");
    QTest::addColumn<int>("records");
    QTest::newRow("default packet") << 6 << qint64(0) << 100;
    QTest::newRow("16 MiB") << 6 << qint64(16 * 1024 * 1024) << 100;
    // Half the packet for records of up to 64 KiB each.
    QTest::newRow("4 MiB") << 6 << qint64(4 * 1024 * 1024) << 32;
    QTest::newRow("1 MiB") << 6 << qint64(1024 * 1024) << 8;
    QTest::newRow("64 KiB: one per statement") << 6 << qint64(64 * 1024) << 1;
    // At most 65,535 parameter markers in one statement.
    QTest::newRow("1000 columns") << 1000 << qint64(1024 * 1024 * 1024) << 65;
    QTest::newRow("no columns") << 0 << qint64(0) << 1;
}

void TestImportGroupsRecorded::recordsPerStatementWithinServerLimits()
{
    QFETCH(int, columns);
    QFETCH(qint64, maxPacket);
    QFETCH(int, records);
    QCOMPARE(MultiRowInsert::rowsFor(columns, maxPacket), records);
}

QTEST_GUILESS_MAIN(TestImportGroupsRecorded)
#include "tst_importgroups_recorded.moc"
