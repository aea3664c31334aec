// The MariaDB backend against a running server: connecting and its
// failures, statements and their errors, transactions, the table list, and
// streaming cursors (interleaved commands, early close, a connection killed
// while rows are read). The server comes from the QUENDRA_TEST_MYSQL_*
// variables; every run works in a database of its own.

#include "db/DbError.h"
#include "db/TransactionDesc.h"
#include "db/mariadb/MariaDbBackend.h"

#include "DriverTestSupport.h"

#include <QCoreApplication>
#include <QTemporaryFile>
#include <QTest>
#include <arpa/inet.h>
#include <functional>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace DriverTestSupport;

namespace {

// Builds the settings for one connection to the test server. Host and port are joined as
// "host:port" in HostName, and user, password and host come straight from the QUENDRA_TEST_MYSQL_*
// variables. Tests override single params on the result to provoke one failure at a time.
TConnectionSettings serverSettings(const QString &database)
{
    TConnectionSettings settings;
    settings.driverName = QStringLiteral("OpenMySQL50");
    settings.libraryName = QStringLiteral("quendra-mariadb");
    settings.params.setValue(QStringLiteral("DriverName"), QStringLiteral("OpenMySQL50"));
    settings.params.setValue(QStringLiteral("HostName"), serverVariable("QUENDRA_TEST_MYSQL_HOST") + QLatin1Char(':')
                                                             + serverVariable("QUENDRA_TEST_MYSQL_PORT"));
    settings.params.setValue(QStringLiteral("Database"), database);
    settings.params.setValue(QStringLiteral("User_Name"), serverVariable("QUENDRA_TEST_MYSQL_USER"));
    settings.params.setValue(QStringLiteral("Password"), serverVariable("QUENDRA_TEST_MYSQL_PASSWORD"));
    settings.params.setValue(QStringLiteral("BlobSize"), QStringLiteral("-1"));
    return settings;
}

// Each call creates a fresh backend and a new session, so tests that need a second party
// (observer, writer, victim, reader) get one that is independent of m_connection.
std::unique_ptr<DriverConnection> connectTo(const QString &database)
{
    return CreateMariaDbBackend()->connect(serverSettings(database));
}

// Chooses how openBigResult and the streaming tests run their query: as plain text through
// openDirect, or as a prepared statement with one bound parameter.
enum class ReadPath { Text, Prepared };

} // namespace

// Registered so that ReadPath can serve as a column type in the data-driven tests.
Q_DECLARE_METATYPE(ReadPath)

class TestMariaDb : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void connectFails_data();
    void connectFails();
    void statementErrors_data();
    void statementErrors();
    void duplicateKey_data();
    void duplicateKey();
    void affectedRows_data();
    void affectedRows();
    void localFilesCannotBeRead();
    void parameterMarkersMustMatch();
    void openDirectWithoutRows();
    void procedureResults();

    void transactionCommitAndRollback();
    void secondTransactionRefused();
    void transactionIsolation_data();
    void transactionIsolation();
    void definitionStatementEndsTransaction();

    void tableNames();
    void tableNamesWithoutDatabase();

    void cursorStreams_data();
    void cursorStreams();
    void commandDuringStreamKeepsEveryRow_data();
    void commandDuringStreamKeepsEveryRow();
    void closedCursorFreesConnection_data();
    void closedCursorFreesConnection();
    void killedConnectionFailsNextFetch_data();
    void killedConnectionFailsNextFetch();
    void closingConnectionEndsItsCursorsAndStatements();

private:
    // Starts a result far larger than the socket buffers on the given connection. On the prepared
    // path the statement is stored in the caller's pointer, so the caller keeps it and can execute
    // it again, as closedCursorFreesConnection does. On the text path the pointer is left
    // untouched.
    std::unique_ptr<DriverCursor> openBigResult(DriverConnection &connection, ReadPath path,
                                                std::unique_ptr<DriverStatement> &statement);
    // Server-side id of the session, asked for through that same connection.
    qlonglong connectionId(DriverConnection &connection);
    // Reads another session's current command from the process list. The query goes through
    // m_connection, so the session being watched is not disturbed.
    QString commandOf(qlonglong connectionId);

    // Stays empty when initTestCase skips for lack of a server, and cleanupTestCase then does
    // nothing.
    QString m_database;
    // Held for the whole run and released in cleanupTestCase, after the connection.
    std::unique_ptr<MariaDbTestServer::ScratchDatabase> m_scratch;
    // Shared by most tests. Each test leaves it with no open result so that the next one can use
    // it.
    std::unique_ptr<DriverConnection> m_connection;
};

void TestMariaDb::initTestCase()
{
    // Skips the whole test case when no server is configured, leaving m_database empty.
    QUENDRA_SKIP_WITHOUT_MARIADB();
    m_scratch = std::make_unique<MariaDbTestServer::ScratchDatabase>(QStringLiteral("h_conn"));
    m_database = m_scratch->name();
    m_connection = connectTo(m_database);
}

void TestMariaDb::cleanupTestCase()
{
    if (m_database.isEmpty())
        return;
    // The shared connection is closed before the scratch database is released.
    m_connection.reset();
    m_scratch.reset();
}

void TestMariaDb::connectFails_data()
{
    QTest::addColumn<QString>("param");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("nativeCode");
    QTest::addColumn<QString>("messagePart");

    // Each row replaces one parameter of otherwise working settings. The native code and a part of
    // the message identify which failure was reported.
    QTest::newRow("wrong password") << "Password" << "falsch" << 1045 << "Access denied";
    QTest::newRow("unknown user") << "User_Name" << "niemand" << 1045 << "Access denied";
    QTest::newRow("unknown database") << "Database" << "quendra_gibt_es_nicht" << 1049 << "quendra_gibt_es_nicht";
    // The failure comes before any login here, and the message only needs to name the host.
    QTest::newRow("nobody listens") << "HostName" << QStringLiteral("127.0.0.1:%1").arg(closedPort()) << 2002
                                    << "127.0.0.1";
    // A port that is not a number is rejected by the client itself, so the native code is 0 and
    // the message is the client's own.
    QTest::newRow("bad port") << "HostName" << "127.0.0.1:port" << 0 << "Ungültige Portnummer „port“";
}

void TestMariaDb::connectFails()
{
    QFETCH(QString, param);
    QFETCH(QString, value);
    QFETCH(int, nativeCode);
    QFETCH(QString, messagePart);

    TConnectionSettings settings = serverSettings(m_database);
    settings.params.setValue(param, value);
    // errorOf captures the DbError raised inside the lambda. A connect that succeeded would leave
    // it empty and fail the check below.
    const std::optional<DbError> error = errorOf([&] { CreateMariaDbBackend()->connect(settings); });
    QVERIFY(error.has_value());
    QCOMPARE(error->nativeCode(), nativeCode);
    QVERIFY2(error->message().contains(messagePart), qPrintable(error->message()));
}

void TestMariaDb::statementErrors_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("statement");
    QTest::addColumn<int>("nativeCode");
    QTest::addColumn<QString>("messagePart");

    // The same syntax error code is expected whichever way the text reaches the server: executed,
    // opened as a cursor, or prepared.
    QTest::newRow("syntax, executed") << "execute" << "SELEC 1" << 1064 << "SQL syntax";
    QTest::newRow("syntax, opened") << "open" << "SELECT FROM WHERE" << 1064 << "SQL syntax";
    QTest::newRow("syntax, prepared") << "prepare" << "SELEC ?" << 1064 << "SQL syntax";
    QTest::newRow("unknown table") << "open" << "SELECT * FROM gibt_es_nicht" << 1146 << "gibt_es_nicht";
    // Several statements in one text are refused: the client never sends them as a batch.
    QTest::newRow("two statements") << "execute" << "SELECT 1; SELECT 2" << 1064 << "SQL syntax";
}

void TestMariaDb::statementErrors()
{
    QFETCH(QString, how);
    QFETCH(QString, statement);
    QFETCH(int, nativeCode);
    QFETCH(QString, messagePart);

    const std::optional<DbError> error = errorOf([&] {
        if (how == QLatin1String("execute"))
            m_connection->executeDirect(statement);
        else if (how == QLatin1String("open"))
            m_connection->openDirect(statement);
        else
            m_connection->prepare(positional(statement, int(statement.count(QLatin1Char('?')))));
    });
    QVERIFY(error.has_value());
    QCOMPARE(error->nativeCode(), nativeCode);
    QVERIFY2(error->message().contains(messagePart), qPrintable(error->message()));
    // SQLSTATE always has five characters. Checking the size shows that the state is filled in
    // without pinning a particular value.
    QCOMPARE(error->sqlState().size(), 5);
    // The connection goes on working after the error.
    QCOMPARE(scalar(*m_connection, QStringLiteral("SELECT 41 + 1")), QVariant(qlonglong(42)));
}

void TestMariaDb::duplicateKey_data()
{
    QTest::addColumn<bool>("prepared");
    // The same collision is raised both through the text protocol and through a prepared
    // statement.
    QTest::newRow("direct") << false;
    QTest::newRow("prepared") << true;
}

void TestMariaDb::duplicateKey()
{
    QFETCH(bool, prepared);

    // The table is recreated on every row, so each path starts from the same single row with id 7.
    m_connection->executeDirect(QStringLiteral("DROP TABLE IF EXISTS dup_key"));
    m_connection->executeDirect(QStringLiteral("CREATE TABLE dup_key (id INT PRIMARY KEY, name VARCHAR(10))"));
    m_connection->executeDirect(QStringLiteral("INSERT INTO dup_key VALUES (7, 'erste')"));
    const std::optional<DbError> error = errorOf([&] {
        if (prepared) {
            m_connection->prepare(positional(QStringLiteral("INSERT INTO dup_key VALUES (?, ?)"), 2))
                ->execute(paramsOf({7, QStringLiteral("zweite")}));
        } else {
            m_connection->executeDirect(QStringLiteral("INSERT INTO dup_key VALUES (7, 'zweite')"));
        }
    });
    QVERIFY(error.has_value());
    QCOMPARE(error->nativeCode(), 1062);
    // startsWith keeps the check independent of how the server words the rest of the message about
    // the key.
    QVERIFY2(error->message().startsWith(QStringLiteral("Duplicate entry '7' for key")), qPrintable(error->message()));
    // The failed insert left the first row as it was.
    QCOMPARE(scalar(*m_connection, QStringLiteral("SELECT name FROM dup_key")), QVariant(QStringLiteral("erste")));
}

void TestMariaDb::affectedRows_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QVariantList>("params");
    QTest::addColumn<qint64>("affected");

    // The write-back relies on a matched row counting even when nothing changes.
    QTest::newRow("update with unchanged values") << "UPDATE counted SET v = 'b' WHERE id = 2" << QVariantList() << 1ll;
    // With a parameter list the row is prepared. With an empty one it is executed directly, as
    // affectedRows chooses.
    QTest::newRow("update with unchanged values, prepared")
        << "UPDATE counted SET v = ? WHERE id = ?" << QVariantList{QStringLiteral("b"), 2} << 1ll;
    QTest::newRow("update of three rows") << "UPDATE counted SET v = 'x'" << QVariantList() << 3ll;
    QTest::newRow("delete nothing") << "DELETE FROM counted WHERE id = 99" << QVariantList() << 0ll;
    QTest::newRow("delete two, prepared") << "DELETE FROM counted WHERE id > ?" << QVariantList{1} << 2ll;
    QTest::newRow("insert two") << "INSERT INTO counted VALUES (4, 'd'), (5, 'e')" << QVariantList() << 2ll;
    // A query run through execute counts no changed rows, so the result is 0 and not the three
    // rows it returns.
    QTest::newRow("query executed") << "SELECT * FROM counted" << QVariantList() << 0ll;
    QTest::newRow("query executed, prepared") << "SELECT * FROM counted WHERE id < ?" << QVariantList{3} << 0ll;
}

void TestMariaDb::affectedRows()
{
    QFETCH(QString, statement);
    QFETCH(QVariantList, params);
    QFETCH(qint64, affected);

    m_connection->executeDirect(QStringLiteral("DROP TABLE IF EXISTS counted"));
    m_connection->executeDirect(QStringLiteral("CREATE TABLE counted (id INT PRIMARY KEY, v VARCHAR(5))"));
    m_connection->executeDirect(QStringLiteral("INSERT INTO counted VALUES (1, 'a'), (2, 'b'), (3, 'c')"));
    // The table is refilled with rows 1 to 3 for every data row, so each expected count starts
    // from the same state.
    if (params.isEmpty()) {
        QCOMPARE(m_connection->executeDirect(statement), affected);
    } else {
        std::unique_ptr<DriverStatement> prepared =
            m_connection->prepare(positional(statement, int(params.size())));
        QCOMPARE(prepared->execute(paramsOf(params)), affected);
        // A second execution of the same statement counts again.
        QCOMPARE(prepared->execute(paramsOf(params)), statement.startsWith(QLatin1String("DELETE")) ? 0 : affected);
    }
    // Whatever the statement was, the connection is free for the next one.
    QCOMPARE(scalar(*m_connection, QStringLiteral("SELECT COUNT(*) > 0 FROM counted")), QVariant(1));
}

void TestMariaDb::localFilesCannotBeRead()
{
    // LOAD DATA LOCAL would let the server read any file of the client.
    QTemporaryFile file;
    // The file exists and holds a line, so the failure can only come from the refusal and not from
    // a missing file.
    QVERIFY(file.open());
    file.write("geheim\n");
    file.close();
    m_connection->executeDirect(QStringLiteral("DROP TABLE IF EXISTS loaded"));
    m_connection->executeDirect(QStringLiteral("CREATE TABLE loaded (line VARCHAR(100))"));
    const std::optional<DbError> error = errorOf([&] {
        m_connection->executeDirect(
            QStringLiteral("LOAD DATA LOCAL INFILE '%1' INTO TABLE loaded").arg(file.fileName()));
    });
    QVERIFY(error.has_value());
    // Any nonzero native code is accepted. What matters is that the statement failed and, below,
    // that no row was loaded.
    QVERIFY(error->nativeCode() != 0);
    QCOMPARE(scalar(*m_connection, QStringLiteral("SELECT COUNT(*) FROM loaded")), QVariant(qlonglong(0)));
}

void TestMariaDb::parameterMarkersMustMatch()
{
    // positional() is told of 1 parameter for a text with 2 markers, and prepare itself raises the
    // mismatch.
    ParsedStatement tooFew = positional(QStringLiteral("SELECT ? + ?"), 1);
    std::optional<DbError> error = errorOf([&] { m_connection->prepare(tooFew); });
    QVERIFY(error.has_value());
    QCOMPARE(error->message(), QStringLiteral("Die Anweisung hat 2 Parameterstellen, angegeben sind 1."));

    // A marker that points past the parameter list.
    std::unique_ptr<DriverStatement> statement = m_connection->prepare(positional(QStringLiteral("SELECT ?"), 1));
    // The statement was prepared for one parameter, but executing it with an empty SqlParams
    // leaves marker 1 without a value.
    error = errorOf([&] { statement->executeQuery(SqlParams()); });
    QVERIFY(error.has_value());
    QCOMPARE(error->message(), QStringLiteral("Für die Parameterstelle Nr. 1 gibt es keinen Parameter."));

    // One parameter bound to two markers.
    ParsedStatement twice = positional(QStringLiteral("SELECT ? * 10 + ?"), 0);
    // markerParams gives each marker the index of its parameter. {0, 0} binds the single parameter
    // 4 to both markers, so the query computes 4 * 10 + 4 = 44.
    twice.markerParams = {0, 0};
    std::unique_ptr<DriverCursor> cursor = m_connection->prepare(twice)->executeQuery(paramsOf({4}));
    QVERIFY(cursor->next());
    QCOMPARE(cursor->value(0), QVariant(qlonglong(44)));
}

void TestMariaDb::openDirectWithoutRows()
{
    m_connection->executeDirect(QStringLiteral("DROP TABLE IF EXISTS no_rows"));
    m_connection->executeDirect(QStringLiteral("CREATE TABLE no_rows (id INT)"));
    // openDirect with a statement that returns no rows still gives a cursor, one with no fields
    // that ends at once.
    std::unique_ptr<DriverCursor> cursor = m_connection->openDirect(QStringLiteral("INSERT INTO no_rows VALUES (1)"));
    QVERIFY(cursor->fields().empty());
    QVERIFY(!cursor->next());
    // The statement ran all the same.
    QCOMPARE(scalar(*m_connection, QStringLiteral("SELECT COUNT(*) FROM no_rows")), QVariant(qlonglong(1)));

    // The prepared path behaves the same way: its cursor is empty, and the insert of 2 brings the
    // count to 2.
    std::unique_ptr<DriverCursor> prepared =
        m_connection->prepare(positional(QStringLiteral("INSERT INTO no_rows VALUES (?)"), 1))
            ->executeQuery(paramsOf({2}));
    QVERIFY(prepared->fields().empty());
    QVERIFY(!prepared->next());
    QCOMPARE(scalar(*m_connection, QStringLiteral("SELECT COUNT(*) FROM no_rows")), QVariant(qlonglong(2)));
}

void TestMariaDb::procedureResults()
{
    m_connection->executeDirect(QStringLiteral("DROP PROCEDURE IF EXISTS two_results"));
    // The procedure gives two results: first the rows start and start + 1 (5 and 6 for a start of
    // 5), then a single row 'b'.
    m_connection->executeDirect(QStringLiteral(
        "CREATE PROCEDURE two_results(IN start INT) BEGIN SELECT start AS n UNION SELECT start + 1; SELECT 'b'; END"));

    // The first result's rows, then the further results are read away.
    std::unique_ptr<DriverCursor> cursor = m_connection->openDirect(QStringLiteral("CALL two_results(5)"));
    QVERIFY(cursor->next());
    QCOMPARE(cursor->value(0), QVariant(qlonglong(5)));
    QVERIFY(cursor->next());
    // The cursor ends after the two rows of the first result. The second result is not offered
    // through it.
    QVERIFY(!cursor->next());
    // The next command can only run once the rest of the call's results are off the connection.
    QCOMPARE(scalar(*m_connection, QStringLiteral("SELECT 'frei'")), QVariant(QStringLiteral("frei")));

    // executeDirect on a CALL counts 0 affected rows and still leaves no result pending.
    QCOMPARE(m_connection->executeDirect(QStringLiteral("CALL two_results(1)")), 0);
    QCOMPARE(scalar(*m_connection, QStringLiteral("SELECT 'frei'")), QVariant(QStringLiteral("frei")));

    std::unique_ptr<DriverStatement> statement =
        m_connection->prepare(positional(QStringLiteral("CALL two_results(?)"), 1));
    std::unique_ptr<DriverCursor> prepared = statement->executeQuery(paramsOf({10}));
    QVERIFY(prepared->next());
    QCOMPARE(prepared->value(0), QVariant(qlonglong(10)));
    // Closed after one of the two rows. The execute with 20 then shows that the statement can
    // still be used.
    prepared->close();
    QCOMPARE(statement->execute(paramsOf({20})), 0);
    QCOMPARE(scalar(*m_connection, QStringLiteral("SELECT 'frei'")), QVariant(QStringLiteral("frei")));
}

void TestMariaDb::transactionCommitAndRollback()
{
    m_connection->executeDirect(QStringLiteral("DROP TABLE IF EXISTS booked"));
    m_connection->executeDirect(QStringLiteral("CREATE TABLE booked (id INT PRIMARY KEY) ENGINE=InnoDB"));
    // A second session that sees only committed data, used to tell what m_connection has made
    // visible to others.
    std::unique_ptr<DriverConnection> observer = connectTo(m_database);
    TTransactionDesc desc;
    InitTransactionDesc(desc);

    QVERIFY(!m_connection->inTransaction());
    m_connection->startTransaction(desc);
    QVERIFY(m_connection->inTransaction());
    m_connection->executeDirect(QStringLiteral("INSERT INTO booked VALUES (1)"));
    m_connection->prepare(positional(QStringLiteral("INSERT INTO booked VALUES (?)"), 1))->execute(paramsOf({2}));
    // Both inserts, the direct one and the prepared one, belong to the open transaction, so the
    // observer counts 0.
    QCOMPARE(scalar(*observer, QStringLiteral("SELECT COUNT(*) FROM booked")), QVariant(qlonglong(0)));
    m_connection->rollback();
    QVERIFY(!m_connection->inTransaction());
    // The rollback took back both rows, even for the session that wrote them.
    QCOMPARE(scalar(*m_connection, QStringLiteral("SELECT COUNT(*) FROM booked")), QVariant(qlonglong(0)));

    m_connection->startTransaction(desc);
    m_connection->executeDirect(QStringLiteral("INSERT INTO booked VALUES (3)"));
    m_connection->commit();
    QVERIFY(!m_connection->inTransaction());
    // Only row 3 is committed. The rolled-back rows 1 and 2 stay gone.
    QCOMPARE(scalar(*observer, QStringLiteral("SELECT COUNT(*) FROM booked")), QVariant(qlonglong(1)));

    // Outside a transaction every statement commits by itself.
    m_connection->executeDirect(QStringLiteral("INSERT INTO booked VALUES (4)"));
    // Row 4 becomes visible at once, which brings the observer's count to 2.
    QCOMPARE(scalar(*observer, QStringLiteral("SELECT COUNT(*) FROM booked")), QVariant(qlonglong(2)));
}

void TestMariaDb::secondTransactionRefused()
{
    m_connection->executeDirect(QStringLiteral("DROP TABLE IF EXISTS booked_twice"));
    m_connection->executeDirect(QStringLiteral("CREATE TABLE booked_twice (id INT) ENGINE=InnoDB"));
    TTransactionDesc desc;
    InitTransactionDesc(desc);
    m_connection->startTransaction(desc);
    m_connection->executeDirect(QStringLiteral("INSERT INTO booked_twice VALUES (1)"));
    const std::optional<DbError> error = errorOf([&] { m_connection->startTransaction(desc); });
    QVERIFY(error.has_value());
    QCOMPARE(error->message(), QStringLiteral("Es ist bereits eine Transaktion aktiv."));
    // The first transaction was not committed by the refused start.
    QVERIFY(m_connection->inTransaction());
    m_connection->rollback();
    // The count of 0 shows that the row inserted before the refused start was never committed.
    QCOMPARE(scalar(*m_connection, QStringLiteral("SELECT COUNT(*) FROM booked_twice")), QVariant(qlonglong(0)));
}

void TestMariaDb::transactionIsolation_data()
{
    QTest::addColumn<int>("isolation");
    QTest::addColumn<qlonglong>("uncommittedSeen");
    QTest::addColumn<qlonglong>("committedSeen");

    // Each row gives what m_connection should count before and after writer commits one row. Read
    // committed sees the row only after the commit. Repeatable read keeps the snapshot of its
    // first count and sees it neither time. Dirty read sees it even before the commit.
    QTest::newRow("read committed") << int(tiReadCommitted) << 0ll << 1ll;
    QTest::newRow("repeatable read") << int(tiRepeatableRead) << 0ll << 0ll;
    QTest::newRow("dirty read") << int(tiDirtyRead) << 1ll << 1ll;
}

void TestMariaDb::transactionIsolation()
{
    QFETCH(int, isolation);
    QFETCH(qlonglong, uncommittedSeen);
    QFETCH(qlonglong, committedSeen);

    m_connection->executeDirect(QStringLiteral("DROP TABLE IF EXISTS isolated"));
    m_connection->executeDirect(QStringLiteral("CREATE TABLE isolated (id INT) ENGINE=InnoDB"));
    std::unique_ptr<DriverConnection> writer = connectTo(m_database);
    TTransactionDesc desc;
    InitTransactionDesc(desc);
    desc.IsolationLevel = TransactionIsolation(isolation);
    const QString count = QStringLiteral("SELECT COUNT(*) FROM isolated");

    m_connection->startTransaction(desc);
    // This first count takes place before writer inserts, so under repeatable read it fixes the
    // snapshot that the later counts keep.
    QCOMPARE(scalar(*m_connection, count), QVariant(qlonglong(0)));
    // writer uses the same isolation level. Only its insert and the moment of its commit matter
    // here.
    writer->startTransaction(desc);
    writer->executeDirect(QStringLiteral("INSERT INTO isolated VALUES (1)"));
    const QVariant beforeCommit = scalar(*m_connection, count);
    writer->commit();
    const QVariant afterCommit = scalar(*m_connection, count);
    // m_connection only read, so the rollback just ends its transaction.
    m_connection->rollback();

    QCOMPARE(beforeCommit, QVariant(uncommittedSeen));
    QCOMPARE(afterCommit, QVariant(committedSeen));
}

void TestMariaDb::definitionStatementEndsTransaction()
{
    TTransactionDesc desc;
    InitTransactionDesc(desc);
    m_connection->startTransaction(desc);
    QVERIFY(m_connection->inTransaction());
    // The server commits implicitly before a definition statement.
    m_connection->executeDirect(QStringLiteral("CREATE TABLE IF NOT EXISTS ends_transaction (id INT)"));
    // The connection must notice the server's implicit commit and stop reporting an open
    // transaction.
    QVERIFY(!m_connection->inTransaction());
    // A new transaction can be started and committed afterwards, which shows that the connection's
    // state matches the server's again.
    m_connection->startTransaction(desc);
    m_connection->commit();
}

void TestMariaDb::tableNames()
{
    // A separate database holds only the objects created below, so the expected list is exact.
    const QString database = m_database + QStringLiteral("_list");
    m_connection->executeDirect(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(database));
    m_connection->executeDirect(QStringLiteral("CREATE DATABASE %1").arg(database));
    {
        std::unique_ptr<DriverConnection> connection = connectTo(database);
        connection->executeDirect(QStringLiteral("CREATE TABLE kunde (id INT)"));
        connection->executeDirect(QStringLiteral("CREATE TABLE Artikel (id INT)"));
        connection->executeDirect(QStringLiteral("CREATE VIEW lager_sicht AS SELECT id FROM Artikel"));
        connection->executeDirect(QStringLiteral("CREATE TEMPORARY TABLE nur_hier (id INT)"));
        // The temporary table and the sequence must not appear among the names, while the view
        // does.
        connection->executeDirect(QStringLiteral("CREATE SEQUENCE zaehler"));

        QCOMPARE(connection->tableNames(false),
                 QStringList({QStringLiteral("Artikel"), QStringLiteral("kunde"), QStringLiteral("lager_sicht")}));
        QCOMPARE(connection->tableNames(true), QStringList());
    }
    // The inner connection closed when its block ended, before its database is dropped.
    m_connection->executeDirect(QStringLiteral("DROP DATABASE %1").arg(database));
}

void TestMariaDb::tableNamesWithoutDatabase()
{
    // An empty database name connects without selecting any database.
    std::unique_ptr<DriverConnection> connection = connectTo(QString());
    // With no current database there are no table names, and no error is raised.
    QCOMPARE(connection->tableNames(false), QStringList());
    // Driver options of other servers are accepted and change nothing.
    connection->setOption(102, 0);
    connection->setOption(301, 1);
    // DATABASE() IS NULL confirms that no database got selected, even after the options were set.
    QCOMPARE(scalar(*connection, QStringLiteral("SELECT DATABASE() IS NULL")), QVariant(1));
}

std::unique_ptr<DriverCursor> TestMariaDb::openBigResult(DriverConnection &connection, ReadPath path,
                                                         std::unique_ptr<DriverStatement> &statement)
{
    // Far more data than any socket buffer holds: the server is still
    // sending while the first rows are read.
    const QString query = QStringLiteral("SELECT seq, REPEAT('x', 200) FROM seq_1_to_200000");
    if (path == ReadPath::Text)
        return connection.openDirect(query);
    // The prepared variant adds a condition with one marker so that a parameter gets bound. seq >
    // 0 still keeps all 200000 rows.
    statement = connection.prepare(positional(query + QStringLiteral(" WHERE seq > ?"), 1));
    return statement->executeQuery(paramsOf({0}));
}

qlonglong TestMariaDb::connectionId(DriverConnection &connection)
{
    return scalar(connection, QStringLiteral("SELECT CONNECTION_ID()")).toLongLong();
}

QString TestMariaDb::commandOf(qlonglong id)
{
    // %1 takes the numeric id, so the query text needs no quoting.
    return scalar(*m_connection,
                  QStringLiteral("SELECT COMMAND FROM information_schema.PROCESSLIST WHERE ID = %1").arg(id))
        .toString();
}

void TestMariaDb::cursorStreams_data()
{
    QTest::addColumn<ReadPath>("path");
    QTest::newRow("text protocol") << ReadPath::Text;
    QTest::newRow("prepared") << ReadPath::Prepared;
}

void TestMariaDb::cursorStreams()
{
    QFETCH(ReadPath, path);

    // A connection of its own, so its process list entry reflects only this streaming query.
    std::unique_ptr<DriverConnection> reader = connectTo(m_database);
    const qlonglong id = connectionId(*reader);
    std::unique_ptr<DriverStatement> statement;
    std::unique_ptr<DriverCursor> cursor = openBigResult(*reader, path, statement);
    QVERIFY(cursor->next());
    QCOMPARE(cursor->value(0), QVariant(qlonglong(1)));
    // The first row is there while the server still works on the query: the
    // result was not read into memory before it.
    const QString command = commandOf(id);
    // The text path shows up as Query and the prepared path as Execute, so either is accepted.
    QVERIFY2(command == QLatin1String("Query") || command == QLatin1String("Execute"), qPrintable(command));
    cursor->close();
    // After close() the connection accepts the next command, although most of the result was never
    // read.
    QCOMPARE(scalar(*reader, QStringLiteral("SELECT 'frei'")), QVariant(QStringLiteral("frei")));
}

void TestMariaDb::commandDuringStreamKeepsEveryRow_data()
{
    QTest::addColumn<ReadPath>("path");
    QTest::newRow("text protocol") << ReadPath::Text;
    QTest::newRow("prepared") << ReadPath::Prepared;
}

void TestMariaDb::commandDuringStreamKeepsEveryRow()
{
    QFETCH(ReadPath, path);

    m_connection->executeDirect(QStringLiteral("DROP TABLE IF EXISTS written_meanwhile"));
    m_connection->executeDirect(QStringLiteral("CREATE TABLE written_meanwhile (id INT)"));
    // Rows 1 to 50000 in order, so each value equals its position and a lost or repeated row shows
    // up.
    const QString query = QStringLiteral("SELECT seq FROM seq_1_to_50000");
    std::unique_ptr<DriverStatement> statement;
    std::unique_ptr<DriverCursor> cursor;
    if (path == ReadPath::Text) {
        cursor = m_connection->openDirect(query);
    } else {
        statement = m_connection->prepare(positional(query + QStringLiteral(" WHERE seq >= ?"), 1));
        cursor = statement->executeQuery(paramsOf({1}));
    }
    // expected holds the next sequence number the cursor should give.
    qlonglong expected = 1;
    for (; expected <= 10; ++expected) {
        QVERIFY(cursor->next());
        QCOMPARE(cursor->value(0), QVariant(expected));
    }
    // Other commands while the cursor is open, as the grid's write-back does.
    QCOMPARE(m_connection->executeDirect(QStringLiteral("INSERT INTO written_meanwhile VALUES (1)")), 1);
    m_connection->prepare(positional(QStringLiteral("INSERT INTO written_meanwhile VALUES (?)"), 1))
        ->execute(paramsOf({2}));
    // The sum of 1 and 2 is expected as the string "3", the form in which it comes back.
    QCOMPARE(scalar(*m_connection, QStringLiteral("SELECT SUM(id) FROM written_meanwhile")),
             QVariant(QStringLiteral("3")));
    // Even a table-list query may run between two fetches of the open cursor.
    QCOMPARE(m_connection->tableNames(false).contains(QStringLiteral("written_meanwhile")), true);

    // The stream must continue at 11 with no gap, although the commands above ran on the same
    // connection in between.
    while (cursor->next()) {
        if (cursor->value(0) != QVariant(expected))
            QFAIL(qPrintable(QStringLiteral("Zeile %1 fehlt").arg(expected)));
        ++expected;
    }
    // The loop leaves expected one past the last row, so 50001 - 1 = 50000 rows arrived in all.
    QCOMPARE(expected - 1, 50000);
}

void TestMariaDb::closedCursorFreesConnection_data()
{
    QTest::addColumn<ReadPath>("path");
    QTest::newRow("text protocol") << ReadPath::Text;
    QTest::newRow("prepared") << ReadPath::Prepared;
}

void TestMariaDb::closedCursorFreesConnection()
{
    QFETCH(ReadPath, path);

    std::unique_ptr<DriverStatement> statement;
    std::unique_ptr<DriverCursor> cursor = openBigResult(*m_connection, path, statement);
    QVERIFY(cursor->next());
    cursor->close();
    // After close(), next() reports the end instead of raising an error.
    QVERIFY(!cursor->next());
    QCOMPARE(scalar(*m_connection, QStringLiteral("SELECT 'frei'")), QVariant(QStringLiteral("frei")));

    // A cursor given up without close() frees the connection as well.
    cursor = openBigResult(*m_connection, path, statement);
    QVERIFY(cursor->next());
    cursor.reset();
    QCOMPARE(scalar(*m_connection, QStringLiteral("SELECT 'frei'")), QVariant(QStringLiteral("frei")));
    // statement is only set on the prepared path.
    if (statement) {
        // The prepared statement can run again.
        cursor = statement->executeQuery(paramsOf({199999}));
        QVERIFY(cursor->next());
        QCOMPARE(cursor->value(0), QVariant(qlonglong(200000)));
        QVERIFY(!cursor->next());
    }
}

void TestMariaDb::killedConnectionFailsNextFetch_data()
{
    QTest::addColumn<ReadPath>("path");
    QTest::newRow("text protocol") << ReadPath::Text;
    QTest::newRow("prepared") << ReadPath::Prepared;
}

void TestMariaDb::killedConnectionFailsNextFetch()
{
    QFETCH(ReadPath, path);

    // victim is a separate session, so the KILL sent through m_connection ends only this session.
    std::unique_ptr<DriverConnection> victim = connectTo(m_database);
    const qlonglong id = connectionId(*victim);
    std::unique_ptr<DriverStatement> statement;
    std::unique_ptr<DriverCursor> cursor = openBigResult(*victim, path, statement);
    QVERIFY(cursor->next());
    // The session is ended on the server while its result is still streaming.
    m_connection->executeDirect(QStringLiteral("KILL %1").arg(id));

    // The rows already on their way may still arrive; then the loss must
    // show as an error, never as the end of the rows.
    qlonglong rows = 1;
    const std::optional<DbError> error = errorOf([&] {
        while (cursor->next())
            ++rows;
    });
    QVERIFY2(error.has_value(), qPrintable(QStringLiteral("%1 Zeilen ohne Fehler").arg(rows)));
    // Fewer than all 200000 rows arrived, so the error struck in the middle of the result.
    QVERIFY(rows < 200000);
    QVERIFY2(error->nativeCode() != 0, qPrintable(error->message()));
    // Once it has failed, the cursor stays at its end instead of raising again.
    QVERIFY(!cursor->next());
    // The dead connection reports an error for the next command too.
    QVERIFY(errorOf([&] { victim->executeDirect(QStringLiteral("SELECT 1")); }).has_value());
}

void TestMariaDb::closingConnectionEndsItsCursorsAndStatements()
{
    std::unique_ptr<DriverConnection> connection = connectTo(m_database);
    // other is prepared but never executed before the connection goes, and it must still refuse to
    // run afterwards.
    std::unique_ptr<DriverStatement> other =
        connection->prepare(positional(QStringLiteral("SELECT ? + 1"), 1));
    std::unique_ptr<DriverStatement> statement;
    std::unique_ptr<DriverCursor> cursor = openBigResult(*connection, ReadPath::Prepared, statement);
    QVERIFY(cursor->next());
    // Closed while the cursor streams: the rest of the result is not read first.
    connection.reset();

    // The cursor, the unused statement and the statement behind the cursor all outlive the
    // connection, and each must raise this same message.
    const QString closed = QStringLiteral("Die Verbindung zur Datenbank ist geschlossen.");
    std::optional<DbError> error = errorOf([&] { cursor->next(); });
    QVERIFY(error.has_value());
    QCOMPARE(error->message(), closed);
    error = errorOf([&] { other->executeQuery(paramsOf({1})); });
    QVERIFY(error.has_value());
    QCOMPARE(error->message(), closed);
    error = errorOf([&] { statement->execute(paramsOf({1})); });
    QVERIFY(error.has_value());
    QCOMPARE(error->message(), closed);
}

QTEST_GUILESS_MAIN(TestMariaDb)
#include "tst_mariadb.moc"
