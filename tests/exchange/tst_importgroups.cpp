#include "TransferTestSupport.h"
#include "common/Error.h"
#include "db/SqlConnection.h"
#include "exchange/CustomDataAccess.h"
#include "db/DriverCancel.h"
#include "db/TransactionDesc.h"
#include "support/MariaDbTestServer.h"

#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <memory>
#include <thread>

// The import's commits in groups on the real servers, embedded Firebird and
// MariaDB (InnoDB): refused records in several groups take no other record
// with them, and every record counted as imported is in the table after
// the import, also when a bad date or a stop ends it in the middle of a
// group (checked on a new connection, so only committed rows count). On
// MariaDB InnoDB tables the records go several per statement; a MyISAM
// table keeps one per statement.

using namespace TransferTestSupport;

namespace {

constexpr int GroupSize = 1000;

QByteArray fileOf(int records, int badDateAt = 0)
{
    QByteArray bytes = "ID;NAME;GEBOREN\r\n";
    for (int i = 1; i <= records; ++i) {
        const QByteArray date = i == badDateAt ? "31.04.2004" : "05.03.2004";
        bytes += QByteArray::number(i) + ";\"Kunde " + QByteArray::number(i) + "\";" + date + "\r\n";
    }
    return bytes;
}

} // namespace

class TestImportGroups : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void initTestCase_data();
    void init();
    void cleanup();

    void refusedRecordsInSeveralGroups();
    void badDateKeepsTheRecordsBefore();
    void stopKeepsTheRecordsBefore();

    void refusedRecordInTheMiddleOfAStatement_data();
    void refusedRecordInTheMiddleOfAStatement();
    void stopThatCancelsAStatementDropsItsRecords();
    void missingValueWithoutStrictModeIsRefused();

private:
    qint64 statementsExecuted();
    void openDatabase(SqlConnection &connection);
    void writeFile(const QByteArray &bytes);
    qint64 committedRows();
    TImportResult import();

    QTemporaryDir m_dir;
    std::unique_ptr<MariaDbTestServer::ScratchDatabase> m_scratch;
    std::unique_ptr<SqlConnection> m_connection;
    std::unique_ptr<TCustomDataAccess> m_access;
    bool m_mariaDb = false;
    int m_run = 0;
    QString m_firebirdPath;
};

void TestImportGroups::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("lock")));
    qputenv("FIREBIRD_LOCK", QFile::encodeName(m_dir.filePath(QStringLiteral("lock"))));
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    if (MariaDbTestServer::configured())
        m_scratch = std::make_unique<MariaDbTestServer::ScratchDatabase>(QStringLiteral("importgroups"));
}

void TestImportGroups::cleanupTestCase()
{
    m_scratch.reset();
}

void TestImportGroups::initTestCase_data()
{
    QTest::addColumn<bool>("mariaDb");
    QTest::newRow("firebird") << false;
    QTest::newRow("mariadb") << true;
}

void TestImportGroups::openDatabase(SqlConnection &connection)
{
    if (m_mariaDb)
        openMariaDb(connection, m_scratch->name());
    else {
        SetupConnection(connection, dkInterbase, m_firebirdPath, QStringLiteral("SYSDBA"), QStringLiteral("masterkey"),
                        QString(), ConnectionDefaults());
        connection.open();
    }
}

void TestImportGroups::init()
{
    QFETCH_GLOBAL(bool, mariaDb);
    m_mariaDb = mariaDb;
    if (m_mariaDb)
        QUENDRA_SKIP_WITHOUT_MARIADB();
    m_connection = std::make_unique<SqlConnection>();
    if (m_mariaDb) {
        openDatabase(*m_connection);
        exec(*m_connection, QStringLiteral("DROP TABLE IF EXISTS KUNDEN"));
        exec(*m_connection, QStringLiteral("CREATE TABLE KUNDEN (ID int not null primary key, NAME varchar(20), "
                                           "GEBOREN date) ENGINE=InnoDB"));
        SetCurrentDatabaseKind(dkMySQL);
    } else {
        m_firebirdPath = m_dir.filePath(QStringLiteral("import%1.fdb").arg(++m_run));
        CreateFirebirdDatabase(m_firebirdPath, QStringLiteral("WIN1252"));
        openDatabase(*m_connection);
        exec(*m_connection, QStringLiteral("CREATE TABLE KUNDEN (ID integer not null primary key, NAME varchar(20), "
                                           "GEBOREN date)"));
        SetCurrentDatabaseKind(dkInterbase);
    }
    m_access = std::make_unique<TCustomDataAccess>(m_connection.get());
    m_access->setImportCommitGroupSize(GroupSize);
}

void TestImportGroups::cleanup()
{
    m_access.reset();
    m_connection.reset();
}

void TestImportGroups::writeFile(const QByteArray &bytes)
{
    QFile file(m_dir.filePath(QStringLiteral("KUNDEN.csv")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

qint64 TestImportGroups::committedRows()
{
    // A new connection sees only what was committed.
    m_access.reset();
    m_connection.reset();
    SqlConnection reader;
    openDatabase(reader);
    const qint64 rows = rowsOf(reader, QStringLiteral("select count(*) from KUNDEN")).front().front().toLongLong();
    reader.close();
    return rows;
}

TImportResult TestImportGroups::import()
{
    TImportResult result;
    m_access->ImportTableFromCSV(m_dir.path(), QStringLiteral("KUNDEN"), true, result);
    return result;
}

void TestImportGroups::refusedRecordsInSeveralGroups()
{
    for (int id : {2, 1500, 2400})
        exec(*m_connection, QStringLiteral("insert into KUNDEN (ID) values (%1)").arg(id));
    writeFile(fileOf(2500));
    const TImportResult result = import();
    QCOMPARE(result.Imported, 2497);
    // The program classes MySQL's duplicate entries as other errors.
    QCOMPARE(result.DuplicateKeyErrors, m_mariaDb ? 0 : 3);
    QCOMPARE(result.OtherErrors, m_mariaDb ? 3 : 0);
    QCOMPARE(result.ForeignKeyErrors, 0);
    // The refused records in file order, in the log and the error file.
    const QStringList log = QString::fromLatin1(TestFiles::readBytes(m_dir.filePath(QStringLiteral("KUNDEN.Log"))))
                                .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QCOMPARE(log.size(), 3);
    for (int i = 0; i < 3; ++i)
        QVERIFY2(log.at(i).startsWith(QStringLiteral("RecordNr: %1 - Error: ").arg(i + 1)), qPrintable(log.at(i)));
    QCOMPARE(TestFiles::readBytes(m_dir.filePath(QStringLiteral("KUNDEN_Error.csv"))),
             QByteArray("\"ID\";NAME;GEBOREN\r\n2;Kunde 2;05.03.2004\r\n1500;Kunde 1500;05.03.2004\r\n"
                        "2400;Kunde 2400;05.03.2004\r\n"));
    QCOMPARE(committedRows(), 2500);
}

void TestImportGroups::badDateKeepsTheRecordsBefore()
{
    writeFile(fileOf(2000, 1500));
    QVERIFY(errorOf([this] { import(); }).has_value());
    QVERIFY(!m_connection->inTransaction());
    QCOMPARE(committedRows(), 1499);
}

void TestImportGroups::stopKeepsTheRecordsBefore()
{
    writeFile(fileOf(2000));
    int asked = 0;
    m_access->setStopCheck([&asked] { return ++asked >= 1200; });
    const std::optional<QString> error = errorOf([this] { import(); });
    QVERIFY(error.has_value());
    QCOMPARE(*error, QStringLiteral("Der Import wurde in Zeile 1201 abgebrochen; 1199 Sätze sind importiert, der Satz "
                                    "dieser Zeile und die folgenden nicht."));
    QCOMPARE(committedRows(), 1199);
}

qint64 TestImportGroups::statementsExecuted()
{
    // Prepared statements the import's connection ran so far.
    return rowsOf(*m_connection, QStringLiteral("show session status like 'Com_stmt_execute'")).front().at(1).toLongLong();
}

void TestImportGroups::refusedRecordInTheMiddleOfAStatement_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<bool>("severalPerStatement");
    QTest::newRow("innodb") << QStringLiteral("InnoDB") << true;
    // A failing multi-row insert keeps the rows before the error on MyISAM.
    QTest::newRow("myisam") << QStringLiteral("MyISAM") << false;
}

void TestImportGroups::refusedRecordInTheMiddleOfAStatement()
{
    QFETCH(QString, engine);
    QFETCH(bool, severalPerStatement);
    if (!m_mariaDb)
        QSKIP("Table engines are MariaDB's.");
    exec(*m_connection, QStringLiteral("ALTER TABLE KUNDEN ENGINE=%1").arg(engine));
    exec(*m_connection, QStringLiteral("insert into KUNDEN (ID, NAME) values (150, 'schon da')"));
    writeFile(fileOf(300));
    const qint64 executedBefore = statementsExecuted();
    const TImportResult result = import();
    const qint64 executed = statementsExecuted() - executedBefore;
    QCOMPARE(result.Imported, 299);
    QCOMPARE(result.OtherErrors, 1);
    QCOMPARE(TestFiles::readBytes(m_dir.filePath(QStringLiteral("KUNDEN_Error.csv"))),
             QByteArray("\"ID\";NAME;GEBOREN\r\n150;Kunde 150;05.03.2004\r\n"));
    if (severalPerStatement) {
        // Three statements of 100 records, the refused one's records again
        // one by one, and the few catalogue questions before.
        QVERIFY2(executed >= 103 && executed <= 110, qPrintable(QString::number(executed)));
    } else {
        QVERIFY2(executed >= 300, qPrintable(QString::number(executed)));
    }
    // Every record but the refused one is in the table, the old row unchanged.
    SqlConnection reader;
    openDatabase(reader);
    const QList<QVariantList> rows = rowsOf(reader, QStringLiteral("select count(*), min(ID), max(ID), sum(ID) from KUNDEN"));
    QCOMPARE(rows.front().at(0).toLongLong(), 300);
    QCOMPARE(rows.front().at(1).toLongLong(), 1);
    QCOMPARE(rows.front().at(2).toLongLong(), 300);
    QCOMPARE(rows.front().at(3).toLongLong(), 300 * 301 / 2);
    QCOMPARE(rowsOf(reader, QStringLiteral("select NAME from KUNDEN where ID = 150")).front().front().toString(),
             QStringLiteral("schon da"));
}

void TestImportGroups::stopThatCancelsAStatementDropsItsRecords()
{
    if (!m_mariaDb)
        QSKIP("The statement of several records is MariaDB's.");
    // Another transaction holds the key 150: the statement with records 101
    // to 200 waits for it until the user's stop cancels it.
    SqlConnection holder;
    openDatabase(holder);
    TTransactionDesc desc;
    InitTransactionDesc(desc);
    holder.startTransaction(desc);
    exec(holder, QStringLiteral("insert into KUNDEN (ID) values (150)"));
    writeFile(fileOf(400));

    std::atomic_bool stop = false;
    m_access->setStopCheck([&stop] { return stop.load(); });
    std::optional<QString> error;
    std::thread importing([&] { error = errorOf([this] { import(); }); });
    const bool waiting = QTest::qWaitFor(
        [&holder] {
            // Far longer than an insert of 100 records takes by itself.
            return rowsOf(holder, QStringLiteral("select count(*) from information_schema.PROCESSLIST "
                                                 "where INFO like 'insert into%' and TIME_MS > 500"))
                       .front()
                       .front()
                       .toInt()
                > 0;
        },
        20000);
    stop = true;
    CancelRunningStatement(*m_connection);
    importing.join();
    holder.rollback();
    holder.close();
    QVERIFY2(waiting, qPrintable(error.value_or(QStringLiteral("(kein Fehler)"))));

    QVERIFY(error.has_value());
    // The header is line 1: record 101 is in line 102.
    QCOMPARE(*error, QStringLiteral("Der Import wurde in Zeile 102 abgebrochen; 100 Sätze sind importiert, der Satz "
                                    "dieser Zeile und die folgenden nicht."));
    QCOMPARE(committedRows(), 100);
}

void TestImportGroups::missingValueWithoutStrictModeIsRefused()
{
    if (!m_mariaDb)
        QSKIP("SQL modes are MariaDB's.");
    // Without a strict mode a statement of several records would store the
    // empty name as '' where the record's own insert is refused.
    exec(*m_connection, QStringLiteral("SET SESSION sql_mode = 'NO_ENGINE_SUBSTITUTION'"));
    exec(*m_connection, QStringLiteral("ALTER TABLE KUNDEN MODIFY NAME varchar(20) not null"));
    QByteArray bytes = fileOf(300);
    bytes.replace("150;\"Kunde 150\";", "150;;");
    writeFile(bytes);
    const TImportResult result = import();
    QCOMPARE(result.Imported, 299);
    QCOMPARE(result.OtherErrors, 1);
    QCOMPARE(committedRows(), 299);
}

QTEST_GUILESS_MAIN(TestImportGroups)
#include "tst_importgroups.moc"
