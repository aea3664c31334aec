// The ODBC backend against a running server, reached through MariaDB's ODBC
// driver ("MariaDB Unicode" in odbcinst.ini): connecting and its failures,
// statements and their errors, transactions, the table list, and streaming
// cursors (long results, interleaved commands, early close, a connection
// closed while rows are read). The server comes from the QUENDRA_TEST_MYSQL_*
// variables; every run works in a database of its own. SQL Server (through
// FreeTDS) and Oracle do not run on the test machines: the same code serves
// them, and their connection texts are checked in tst_odbcconnectionstring.

#include "db/BackendNames.h"
#include "db/Catalogue.h"
#include "db/ConnectionSetup.h"
#include "db/DbError.h"
#include "db/SqlConnection.h"
#include "db/SqlQuery.h"
#include "db/TransactionDesc.h"
#include "db/odbc/OdbcBackend.h"

#include "DriverTestSupport.h"

#include <QCoreApplication>
#include <QTest>
#include <arpa/inet.h>
#include <functional>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace DriverTestSupport;

namespace {

// The ODBC driver name every connection here asks for. It must name a driver the driver manager
// knows; the "driver not installed" row of connectFails shows what happens otherwise.
const QString TestDriver = QStringLiteral("MariaDB Unicode");

// The settings of the SQL Server kind, pointed at MariaDB's ODBC driver.
TConnectionSettings serverSettings(const QString &database)
{
    // Builds settings of the SQL Server kind (driver name, library, vendor library) and fills each
    // parameter from the MariaDB test variables, so the shared ODBC code runs against MariaDB.
    // connectFails and tableNamesWithoutDatabase later overwrite single parameters by these same
    // names.
    TConnectionSettings settings;
    settings.driverName = QStringLiteral("SQLServer");
    settings.libraryName = BackendNames::OdbcMssqlLibrary;
    settings.vendorLib = BackendNames::OdbcClient;
    // Host and port are joined with a colon here. The "bad port" row of connectFails shows that a
    // non-numeric part after the colon is refused as a port number.
    settings.params.setValue(QStringLiteral("HostName"), serverVariable("QUENDRA_TEST_MYSQL_HOST") + QLatin1Char(':')
                                                             + serverVariable("QUENDRA_TEST_MYSQL_PORT"));
    // An empty name is accepted: passwordWithSeparatorsConnects and tableNamesWithoutDatabase
    // connect without a database.
    settings.params.setValue(QStringLiteral("DataBase"), database);
    settings.params.setValue(QStringLiteral("User_Name"), serverVariable("QUENDRA_TEST_MYSQL_USER"));
    settings.params.setValue(QStringLiteral("Password"), serverVariable("QUENDRA_TEST_MYSQL_PASSWORD"));
    settings.params.setValue(QStringLiteral("OdbcDriver"), TestDriver);
    return settings;
}

// Each call creates a new backend and opens a separate session. Tests use it for observer sessions
// that must not share m_connection's transaction or its open cursors.
std::unique_ptr<DriverConnection> connectTo(const QString &database)
{
    return CreateOdbcBackend()->connect(serverSettings(database));
}

// Chooses how openRows obtains a cursor, so each streaming test runs once through a direct query
// and once through a prepared statement.
enum class ReadPath { Direct, Prepared };

// Drains the cursor from its current position, not from the start, and collects the first column
// as text. reexecutingKeepsEarlierCursor relies on this to read the rest after one row was already
// taken. A cursor with no further rows gives an empty list.
QStringList allRows(DriverCursor &cursor)
{
    QStringList rows;
    while (cursor.next())
        rows.append(cursor.value(0).toString());
    return rows;
}

} // namespace

// Registers ReadPath with Qt's meta-type system so QTest::addColumn<ReadPath> and QFETCH can carry
// it in the data tables.
Q_DECLARE_METATYPE(ReadPath)

class TestOdbc : public QObject
{
    Q_OBJECT

private slots:
    // Run once before and once after all test functions. QTest calls the private slots in
    // declaration order, and several tests depend on tables that earlier ones left in the shared
    // database.
    void initTestCase();
    void cleanupTestCase();

    // Each _data function fills a row table; QTest calls the matching test function once per row.
    void connectFails_data();
    void connectFails();
    void passwordWithSeparatorsConnects();
    void statementErrors_data();
    void statementErrors();
    void preparedErrors_data();
    void preparedErrors();
    void affectedRows_data();
    void affectedRows();
    void preparedAffectedRows();
    void markerCountMustMatch();
    void missingParameterRefused();
    void openDirectWithoutRows();
    void procedureResultFollowsCount();

    void transactionCommitAndRollback();
    void secondTransactionRefused();
    void transactionIsolation_data();
    void transactionIsolation();
    void closingConnectionRollsBack();

    void tableNames();
    void tableNamesWithoutDatabase();

    void cursorStreamsManyRows_data();
    void cursorStreamsManyRows();
    void commandDuringStreamKeepsEveryRow_data();
    void commandDuringStreamKeepsEveryRow();
    void reexecutingKeepsEarlierCursor();
    void closedCursorFreesConnection();
    void closingConnectionEndsCursorsAndStatements();
    void sqlServerKindThroughConnectionLayer();

private:
    // statement is an out-parameter. On the prepared path it must outlive the cursor it produced,
    // so the caller keeps it in its own unique_ptr for as long as rows are read.
    std::unique_ptr<DriverCursor> openRows(DriverConnection &connection, ReadPath path, const QString &query,
                                           std::unique_ptr<DriverStatement> &statement);

    // Stays empty if initTestCase ends before the scratch database exists; cleanupTestCase then
    // has nothing to release.
    QString m_database;
    std::unique_ptr<MariaDbTestServer::ScratchDatabase> m_scratch;
    // Session shared by most tests. Every test that starts a transaction on it ends that
    // transaction again, so the next test finds it in autocommit.
    std::unique_ptr<DriverConnection> m_connection;
};

void TestOdbc::initTestCase()
{
    // Runs before anything is created. If it ends the case early, every member keeps its empty
    // state.
    QUENDRA_SKIP_WITHOUT_MARIADB();
    // The scratch object owns the database for the whole case. The name read back from it, not the
    // prefix, is what every later connection uses.
    m_scratch = std::make_unique<MariaDbTestServer::ScratchDatabase>(QStringLiteral("i_odbc"));
    m_database = m_scratch->name();
    // Opened only after the database exists, because the connection names it as its database.
    m_connection = connectTo(m_database);
}

void TestOdbc::cleanupTestCase()
{
    if (m_database.isEmpty())
        return;
    // The connection is closed before the scratch object is released, so no session of this test
    // still uses the database when the scratch object goes.
    m_connection.reset();
    m_scratch.reset();
}

std::unique_ptr<DriverCursor> TestOdbc::openRows(DriverConnection &connection, ReadPath path, const QString &query,
                                                 std::unique_ptr<DriverStatement> &statement)
{
    // The direct path runs the text as is and leaves statement untouched.
    if (path == ReadPath::Direct)
        return connection.openDirect(query);
    // positional(query, 0) declares the text to have no markers, and the empty SqlParams below
    // matches that. The statement goes into the caller's pointer so it stays alive while the
    // cursor reads.
    statement = connection.prepare(positional(query, 0));
    return statement->executeQuery(SqlParams());
}

void TestOdbc::connectFails_data()
{
    // Each row replaces one connection parameter with a bad value. Rows with native code 0 expect
    // an error from the backend itself and check the exact start of its message. For server errors
    // messageStart is empty, so startsWith always passes and only messagePart decides.
    QTest::addColumn<QString>("param");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("nativeCode");
    QTest::addColumn<QString>("messageStart");
    QTest::addColumn<QString>("messagePart");

    QTest::newRow("wrong password") << "Password" << "falsch" << 1045 << "" << "Access denied";
    QTest::newRow("unknown database") << "DataBase" << "quendra_gibt_es_nicht" << 1049 << ""
                                      << "quendra_gibt_es_nicht";
    // The host gets the port returned by closedPort(); the row expects native code 2002 and a
    // message naming the address.
    QTest::newRow("nobody listens") << "HostName" << QStringLiteral("127.0.0.1:%1").arg(closedPort()) << 2002 << ""
                                    << "127.0.0.1";
    // The message must begin with this sentence and a line break, and must name the driver asked
    // for.
    QTest::newRow("driver not installed") << "OdbcDriver" << "NoSuchDriver" << 0
                                          << "Der ODBC-Treiber „NoSuchDriver“ ist nicht installiert.\n"
                                          << "NoSuchDriver";
    QTest::newRow("bad port") << "HostName" << "127.0.0.1:port" << 0
                              << "Ungültige Portnummer „port“ in der Verbindung." << "port";
}

void TestOdbc::connectFails()
{
    QFETCH(QString, param);
    QFETCH(QString, value);
    QFETCH(int, nativeCode);
    QFETCH(QString, messageStart);
    QFETCH(QString, messagePart);

    // Starts from working settings so only the parameter under test is wrong. For example, the
    // "wrong password" row keeps the real scratch database and user.
    TConnectionSettings settings = serverSettings(m_database);
    settings.params.setValue(param, value);
    // The result of connect is thrown away; only the error raised, if any, is checked.
    const std::optional<DbError> error = errorOf([&] { CreateOdbcBackend()->connect(settings); });
    QVERIFY(error.has_value());
    QCOMPARE(error->nativeCode(), nativeCode);
    QVERIFY2(error->message().startsWith(messageStart), qPrintable(error->message()));
    QVERIFY2(error->message().contains(messagePart), qPrintable(error->message()));
    // The password never appears in a message.
    QVERIFY(!error->message().contains(serverVariable("QUENDRA_TEST_MYSQL_PASSWORD")));
}

// A password made of the connection text's own separators reaches the
// server as one value: the user can log in with it.
void TestOdbc::passwordWithSeparatorsConnects()
{
    // The value mixes ';', '{', '}' and '=' and ends in a doubled closing brace, characters that
    // separate or quote parts of a connection text. Logging in succeeds only if the backend passes
    // the value through unchanged.
    const QString password = QStringLiteral("a;b}c{d=e}}");
    // The process id keeps the user name apart from other test processes on the same server.
    const QString user = QStringLiteral("quendra_i_%1").arg(QCoreApplication::applicationPid());
    // Doubles single quotes for the SQL literal in CREATE USER. This password contains none, so
    // quotedPassword equals password, but the literal stays valid if the value changes.
    const QString quotedPassword = QString(password).replace(QLatin1Char('\''), QLatin1String("''"));
    // Removes a user with the same name left over from an earlier run before creating it.
    m_connection->executeDirect(QStringLiteral("DROP USER IF EXISTS '%1'@'%'").arg(user));
    m_connection->executeDirect(QStringLiteral("CREATE USER '%1'@'%' IDENTIFIED BY '%2'").arg(user, quotedPassword));
    // The guard drops the user when the function returns, including the early return after a
    // failed QCOMPARE.
    const auto dropUser = qScopeGuard([&] { m_connection->executeDirect(QStringLiteral("DROP USER '%1'@'%'").arg(user)); });
    // Without a database: the new user has no rights on any.
    TConnectionSettings settings = serverSettings(QString());
    settings.params.setValue(QStringLiteral("User_Name"), user);
    settings.params.setValue(QStringLiteral("Password"), password);
    {
        std::unique_ptr<DriverConnection> connection = CreateOdbcBackend()->connect(settings);
        // CURRENT_USER() yields user@host; SUBSTRING_INDEX keeps the part before the first '@',
        // which must equal the new user. The block closes this connection before the next attempt.
        QCOMPARE(scalar(*connection, QStringLiteral("SELECT SUBSTRING_INDEX(CURRENT_USER(), '@', 1)")).toString(), user);
    }
    // The same password with one trailing brace removed must be refused with native code 1045.
    // This shows the server compared the full value, not a shortened one.
    settings.params.setValue(QStringLiteral("Password"), QStringLiteral("a;b}c{d=e}"));
    const std::optional<DbError> error = errorOf([&] { CreateOdbcBackend()->connect(settings); });
    QVERIFY(error.has_value());
    QCOMPARE(error->nativeCode(), 1045);
}

void TestOdbc::statementErrors_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<int>("nativeCode");
    QTest::addColumn<QString>("sqlState");
    QTest::addColumn<QString>("messagePart");

    // Each statement runs twice below, as a command and as a query, and must report the same
    // native code and SQLSTATE both times.
    QTest::newRow("syntax error") << "SELEKT 1" << 1064 << "42000" << "SQL syntax";
    QTest::newRow("unknown table") << "SELECT * FROM gibt_es_nicht" << 1146 << "42S02" << "gibt_es_nicht";
    // Depends on err_dup already holding id 1, which statementErrors inserts before running the
    // statement.
    QTest::newRow("duplicate key") << "INSERT INTO err_dup VALUES (1)" << 1062 << "23000" << "Duplicate entry '1'";
}

void TestOdbc::statementErrors()
{
    QFETCH(QString, statement);
    QFETCH(int, nativeCode);
    QFETCH(QString, sqlState);
    QFETCH(QString, messagePart);

    // IF NOT EXISTS and INSERT IGNORE let every row here, and preparedErrors after it, repeat
    // these steps on the same table without error.
    m_connection->executeDirect(QStringLiteral("CREATE TABLE IF NOT EXISTS err_dup (id INT PRIMARY KEY)"));
    m_connection->executeDirect(QStringLiteral("INSERT IGNORE INTO err_dup VALUES (1)"));
    // false runs executeDirect and true runs openDirect, so the command path and the cursor path
    // must both deliver the error with the same fields.
    for (const bool query : {false, true}) {
        const std::optional<DbError> error = errorOf([&] {
            if (query)
                m_connection->openDirect(statement);
            else
                m_connection->executeDirect(statement);
        });
        QVERIFY(error.has_value());
        QCOMPARE(error->nativeCode(), nativeCode);
        QCOMPARE(error->sqlState(), sqlState);
        QVERIFY2(error->message().contains(messagePart), qPrintable(error->message()));
    }
    // The connection goes on after the error.
    QCOMPARE(scalar(*m_connection, QStringLiteral("SELECT 7")).toLongLong(), 7);
}

void TestOdbc::preparedErrors_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<bool>("atPrepare");
    QTest::addColumn<int>("nativeCode");
    QTest::addColumn<QString>("messagePart");

    // atPrepare says where the error must arise. The syntax error comes from prepare; the key and
    // null errors come only when execute sends values.
    QTest::newRow("syntax error") << "SELEKT ?" << QVariantList{1} << true << 1064 << "SQL syntax";
    QTest::newRow("duplicate key") << "INSERT INTO err_dup VALUES (?)" << QVariantList{1} << false << 1062
                                   << "Duplicate entry '1'";
    // The invalid QVariant must reach the server as NULL for the primary-key column to refuse it
    // with native code 1048.
    QTest::newRow("null into not null") << "INSERT INTO err_dup VALUES (?)" << QVariantList{QVariant()} << false
                                        << 1048 << "cannot be null";
}

void TestOdbc::preparedErrors()
{
    QFETCH(QString, statement);
    QFETCH(QVariantList, values);
    QFETCH(bool, atPrepare);
    QFETCH(int, nativeCode);
    QFETCH(QString, messagePart);

    m_connection->executeDirect(QStringLiteral("CREATE TABLE IF NOT EXISTS err_dup (id INT PRIMARY KEY)"));
    m_connection->executeDirect(QStringLiteral("INSERT IGNORE INTO err_dup VALUES (1)"));
    std::unique_ptr<DriverStatement> prepared;
    const std::optional<DbError> prepareError =
        errorOf([&] { prepared = m_connection->prepare(positional(statement, int(values.size()))); });
    QCOMPARE(prepareError.has_value(), atPrepare);
    // When prepare already failed, prepared stays null and execute is skipped; the prepare error
    // is the one checked.
    std::optional<DbError> error = prepareError;
    if (!atPrepare)
        error = errorOf([&] { prepared->execute(paramsOf(values)); });
    QVERIFY(error.has_value());
    QCOMPARE(error->nativeCode(), nativeCode);
    QVERIFY2(error->message().contains(messagePart), qPrintable(error->message()));
}

void TestOdbc::affectedRows_data()
{
    QTest::addColumn<QString>("statement");
    // qlonglong matches executeDirect's result; the rows use 3ll so the stored type fits the
    // QFETCH type.
    QTest::addColumn<qlonglong>("affected");

    // "insert three" creates ids 1 to 3. "update two" then matches ids 2 and 3. "delete all"
    // removes all three rows. The SELECT and CREATE INDEX rows count 0.
    QTest::newRow("insert three") << "INSERT INTO rows_t VALUES (1, 'a'), (2, 'b'), (3, 'c')" << 3ll;
    QTest::newRow("update matching none") << "UPDATE rows_t SET name = 'x' WHERE id > 100" << 0ll;
    QTest::newRow("update two") << "UPDATE rows_t SET name = 'x' WHERE id >= 2" << 2ll;
    QTest::newRow("delete none") << "DELETE FROM rows_t WHERE id > 100" << 0ll;
    QTest::newRow("select counts nothing") << "SELECT * FROM rows_t" << 0ll;
    QTest::newRow("definition statement") << "CREATE INDEX rows_t_name ON rows_t (name)" << 0ll;
    QTest::newRow("delete all") << "DELETE FROM rows_t" << 3ll;
}

// The rows run in order on one table.
void TestOdbc::affectedRows()
{
    QFETCH(QString, statement);
    QFETCH(qlonglong, affected);

    // Only the first row actually creates the table; each later row sees the rows that earlier
    // rows left.
    m_connection->executeDirect(QStringLiteral("CREATE TABLE IF NOT EXISTS rows_t (id INT PRIMARY KEY, name VARCHAR(10))"));
    QCOMPARE(m_connection->executeDirect(statement), affected);
}

void TestOdbc::preparedAffectedRows()
{
    m_connection->executeDirect(QStringLiteral("CREATE TABLE prep_rows (id INT PRIMARY KEY, name VARCHAR(10))"));
    std::unique_ptr<DriverStatement> insert =
        m_connection->prepare(positional(QStringLiteral("INSERT INTO prep_rows VALUES (?, ?)"), 2));
    // returnsRows is known right after prepare, before any execution: false for this INSERT, true
    // for the SELECT below.
    QVERIFY(!insert->returnsRows());
    // One prepared statement is executed four times with new values; each run must report exactly
    // one affected row.
    for (int id = 1; id <= 4; ++id)
        QCOMPARE(insert->execute(paramsOf({id, QStringLiteral("n%1").arg(id)})), 1);
    std::unique_ptr<DriverStatement> update =
        m_connection->prepare(positional(QStringLiteral("UPDATE prep_rows SET name = ? WHERE id > ?"), 2));
    // id > 2 matches ids 3 and 4 of the four inserted, giving 2; with 10 nothing matches, giving
    // 0.
    QCOMPARE(update->execute(paramsOf({QStringLiteral("neu"), 2})), 2);
    QCOMPARE(update->execute(paramsOf({QStringLiteral("neu"), 10})), 0);
    std::unique_ptr<DriverStatement> select =
        m_connection->prepare(positional(QStringLiteral("SELECT name FROM prep_rows WHERE id = ?"), 1));
    QVERIFY(select->returnsRows());
    // Row 3 was renamed by the first update, so its only value is "neu".
    std::unique_ptr<DriverCursor> cursor = select->executeQuery(paramsOf({3}));
    QCOMPARE(allRows(*cursor), QStringList{QStringLiteral("neu")});
}

void TestOdbc::markerCountMustMatch()
{
    const std::optional<DbError> error =
        errorOf([&] { m_connection->prepare(positional(QStringLiteral("SELECT ?, ?"), 1)); });
    QVERIFY(error.has_value());
    QCOMPARE(error->message(), QStringLiteral("Die Anweisung hat 2 Parameterstellen, angegeben sind 1."));
}

void TestOdbc::missingParameterRefused()
{
    ParsedStatement parsed = positional(QStringLiteral("SELECT ?"), 1);
    // Overrides the marker list so the only marker refers to index 3. prepare accepts this, but
    // executeQuery with a single value must refuse it, naming the marker counted from 1.
    parsed.markerParams = {3};
    std::unique_ptr<DriverStatement> statement = m_connection->prepare(parsed);
    const std::optional<DbError> error = errorOf([&] { statement->executeQuery(paramsOf({1})); });
    QVERIFY(error.has_value());
    QCOMPARE(error->message(), QStringLiteral("Für die Parameterstelle Nr. 1 gibt es keinen Parameter."));
}

void TestOdbc::openDirectWithoutRows()
{
    // A statement without a result set still yields a cursor with no fields and no rows. Its
    // effect, the session variable, is visible to the next query on the same session.
    std::unique_ptr<DriverCursor> cursor = m_connection->openDirect(QStringLiteral("SET @quendra_x = 5"));
    QVERIFY(cursor->fields().empty());
    QVERIFY(!cursor->next());
    QCOMPARE(scalar(*m_connection, QStringLiteral("SELECT @quendra_x")).toLongLong(), 5);
}

// A procedure's rows come after a result without rows; the cursor shows them.
void TestOdbc::procedureResultFollowsCount()
{
    // The procedure inserts and then selects. CALL therefore produces a result without rows first,
    // and the cursor must move on to the row set.
    m_connection->executeDirect(QStringLiteral("CREATE TABLE proc_t (id INT)"));
    m_connection->executeDirect(QStringLiteral("CREATE PROCEDURE proc_rows() BEGIN INSERT INTO proc_t VALUES (1), (2); "
                                               "SELECT id FROM proc_t ORDER BY id; END"));
    std::unique_ptr<DriverCursor> cursor = m_connection->openDirect(QStringLiteral("CALL proc_rows()"));
    QCOMPARE(cursor->fields().size(), size_t(1));
    QCOMPARE(allRows(*cursor), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    // Run as a command, CALL reports 0 affected rows but still inserts. After two calls the table
    // holds 4 rows.
    QCOMPARE(m_connection->executeDirect(QStringLiteral("CALL proc_rows()")), 0);
    QCOMPARE(scalar(*m_connection, QStringLiteral("SELECT COUNT(*) FROM proc_t")).toLongLong(), 4);
}

void TestOdbc::transactionCommitAndRollback()
{
    // InnoDB is asked for because rollback and session isolation need a transactional engine.
    m_connection->executeDirect(QStringLiteral("CREATE TABLE tx_t (id INT PRIMARY KEY) ENGINE=InnoDB"));
    // A separate session sees only committed rows; it is used to tell committed rows from
    // uncommitted ones.
    std::unique_ptr<DriverConnection> observer = connectTo(m_database);
    TTransactionDesc desc;
    InitTransactionDesc(desc);

    QVERIFY(!m_connection->inTransaction());
    m_connection->startTransaction(desc);
    QVERIFY(m_connection->inTransaction());
    m_connection->executeDirect(QStringLiteral("INSERT INTO tx_t VALUES (1)"));
    std::unique_ptr<DriverStatement> insert =
        m_connection->prepare(positional(QStringLiteral("INSERT INTO tx_t VALUES (?)"), 1));
    // Rows written through a prepared statement belong to the same transaction as direct commands,
    // so the rollback below removes ids 1 and 2 together.
    insert->execute(paramsOf({2}));
    // Another session does not see uncommitted rows.
    QCOMPARE(scalar(*observer, QStringLiteral("SELECT COUNT(*) FROM tx_t")).toLongLong(), 0);
    m_connection->rollback();
    QVERIFY(!m_connection->inTransaction());
    QCOMPARE(scalar(*m_connection, QStringLiteral("SELECT COUNT(*) FROM tx_t")).toLongLong(), 0);

    m_connection->startTransaction(desc);
    m_connection->executeDirect(QStringLiteral("INSERT INTO tx_t VALUES (3)"));
    m_connection->commit();
    QVERIFY(!m_connection->inTransaction());
    // After the commit only id 3 exists, so the count is 1. After the autocommit insert of id 4
    // below, the count is 2.
    QCOMPARE(scalar(*observer, QStringLiteral("SELECT COUNT(*) FROM tx_t")).toLongLong(), 1);

    // Back in autocommit: a statement is visible to others at once.
    m_connection->executeDirect(QStringLiteral("INSERT INTO tx_t VALUES (4)"));
    QCOMPARE(scalar(*observer, QStringLiteral("SELECT COUNT(*) FROM tx_t")).toLongLong(), 2);
}

void TestOdbc::secondTransactionRefused()
{
    TTransactionDesc desc;
    InitTransactionDesc(desc);
    // A second start on a session already in a transaction must raise an error and leave the first
    // transaction active. The rollback returns m_connection to autocommit for the tests after this
    // one.
    m_connection->startTransaction(desc);
    const std::optional<DbError> error = errorOf([&] { m_connection->startTransaction(desc); });
    QVERIFY(error.has_value());
    QCOMPARE(error->message(), QStringLiteral("Es ist bereits eine Transaktion aktiv."));
    QVERIFY(m_connection->inTransaction());
    m_connection->rollback();
    QVERIFY(!m_connection->inTransaction());
}

void TestOdbc::transactionIsolation_data()
{
    QTest::addColumn<int>("isolation");
    QTest::addColumn<QString>("expected");

    // Each level must show up in the session's @@tx_isolation while its transaction runs, spelled
    // with hyphens as the server reports it.
    QTest::newRow("dirty read") << int(tiDirtyRead) << "READ-UNCOMMITTED";
    QTest::newRow("read committed") << int(tiReadCommitted) << "READ-COMMITTED";
    QTest::newRow("repeatable read") << int(tiRepeatableRead) << "REPEATABLE-READ";
}

void TestOdbc::transactionIsolation()
{
    QFETCH(int, isolation);
    QFETCH(QString, expected);

    TTransactionDesc desc;
    InitTransactionDesc(desc);
    desc.IsolationLevel = TransactionIsolation(isolation);
    m_connection->startTransaction(desc);
    // The level is read while the transaction is open. Commit runs before the comparison so that a
    // failed QCOMPARE, which returns at once, does not leave m_connection inside a transaction.
    const QString level = scalar(*m_connection, QStringLiteral("SELECT @@tx_isolation")).toString();
    m_connection->commit();
    QCOMPARE(level, expected);
}

void TestOdbc::closingConnectionRollsBack()
{
    m_connection->executeDirect(QStringLiteral("CREATE TABLE tx_close (id INT) ENGINE=InnoDB"));
    {
        // The connection is destroyed at the end of the block with its transaction still open. Its
        // insert must be discarded, so m_connection counts 0 rows.
        std::unique_ptr<DriverConnection> connection = connectTo(m_database);
        TTransactionDesc desc;
        InitTransactionDesc(desc);
        connection->startTransaction(desc);
        connection->executeDirect(QStringLiteral("INSERT INTO tx_close VALUES (1)"));
    }
    QCOMPARE(scalar(*m_connection, QStringLiteral("SELECT COUNT(*) FROM tx_close")).toLongLong(), 0);
}

void TestOdbc::tableNames()
{
    // A database of its own keeps tables from earlier tests out of the list. It is created and
    // dropped through m_connection.
    const QString database = m_database + QStringLiteral("_list");
    m_connection->executeDirect(QStringLiteral("CREATE DATABASE %1").arg(database));
    {
        std::unique_ptr<DriverConnection> connection = connectTo(database);
        connection->executeDirect(QStringLiteral("CREATE TABLE Zeta (id INT)"));
        connection->executeDirect(QStringLiteral("CREATE TABLE alpha (id INT)"));
        connection->executeDirect(QStringLiteral("CREATE VIEW Mitte AS SELECT id FROM alpha"));
        // A non-ASCII table name checks that names come back as correct text.
        connection->executeDirect(QStringLiteral("CREATE TABLE Größe (id INT)"));
        // The expected list is in case-insensitive order and includes the view.
        QCOMPARE(connection->tableNames(false),
                 (QStringList{QStringLiteral("alpha"), QStringLiteral("Größe"), QStringLiteral("Mitte"),
                              QStringLiteral("Zeta")}));
        // The driver's filter lets ordinary tables through as system tables.
        QCOMPARE(connection->tableNames(true), QStringList());
    }
    // Dropped only after the inner connection using the database has closed at the end of the
    // block.
    m_connection->executeDirect(QStringLiteral("DROP DATABASE %1").arg(database));
}

void TestOdbc::tableNamesWithoutDatabase()
{
    // Starts from working settings and clears only the database. The session then has no current
    // database, and the table list must be empty rather than an error.
    TConnectionSettings settings = serverSettings(m_database);
    settings.params.setValue(QStringLiteral("DataBase"), QString());
    std::unique_ptr<DriverConnection> connection = CreateOdbcBackend()->connect(settings);
    QCOMPARE(connection->tableNames(false), QStringList());
}

void TestOdbc::cursorStreamsManyRows_data()
{
    QTest::addColumn<ReadPath>("path");
    QTest::newRow("direct") << ReadPath::Direct;
    QTest::newRow("prepared") << ReadPath::Prepared;
}

// 100,000 rows arrive one by one, each whole: the count and a checksum over
// every value match what the server computes.
void TestOdbc::cursorStreamsManyRows()
{
    QFETCH(ReadPath, path);

    std::unique_ptr<DriverStatement> statement;
    std::unique_ptr<DriverCursor> cursor = openRows(
        *m_connection, path, QStringLiteral("SELECT seq, CONCAT('Zeile ', seq) FROM seq_1_to_100000"), statement);
    QCOMPARE(cursor->fields().size(), size_t(2));
    // Summing the text lengths as well as the numbers catches texts that came back shortened. The
    // check in the loop also compares each text with the number from the same row.
    qlonglong rows = 0;
    qlonglong sum = 0;
    qlonglong textLength = 0;
    while (cursor->next()) {
        ++rows;
        sum += cursor->value(0).toLongLong();
        const QString text = cursor->value(1).toString();
        textLength += text.size();
        // QFAIL ends the test at the first wrong row and prints its text.
        if (text != QStringLiteral("Zeile %1").arg(cursor->value(0).toLongLong()))
            QFAIL(qPrintable(text));
    }
    QCOMPARE(rows, 100000);
    // The sum is queried only after the cursor is exhausted. 1 + … + 100000 = 5000050000, which
    // exceeds 32 bits, hence qlonglong.
    QCOMPARE(sum, scalar(*m_connection, QStringLiteral("SELECT SUM(seq) FROM seq_1_to_100000")).toLongLong());
    // Each text is "Zeile " (6 characters) followed by the digits. LENGTH counts bytes, which
    // equals the character count here because every character is ASCII.
    QCOMPARE(textLength, scalar(*m_connection, QStringLiteral("SELECT SUM(LENGTH(CONCAT('Zeile ', seq))) "
                                                              "FROM seq_1_to_100000"))
                             .toLongLong());
    // Once exhausted, the cursor keeps answering false.
    QVERIFY(!cursor->next());
}

void TestOdbc::commandDuringStreamKeepsEveryRow_data()
{
    QTest::addColumn<ReadPath>("path");
    QTest::newRow("direct") << ReadPath::Direct;
    QTest::newRow("prepared") << ReadPath::Prepared;
}

// Commands between two rows (a grid writing back while it reads) leave the
// cursor complete.
void TestOdbc::commandDuringStreamKeepsEveryRow()
{
    QFETCH(ReadPath, path);

    // stream_log only gives the interleaved INSERT a table to write to.
    m_connection->executeDirect(QStringLiteral("CREATE TABLE IF NOT EXISTS stream_log (id INT)"));
    std::unique_ptr<DriverStatement> statement;
    std::unique_ptr<DriverCursor> cursor =
        openRows(*m_connection, path, QStringLiteral("SELECT seq FROM seq_1_to_1000"), statement);
    QStringList seen;
    // Reads rows 1 to 10. Then an INSERT, a second complete query and an empty transaction run on
    // the same session while this cursor is still open.
    for (int i = 0; i < 10 && cursor->next(); ++i)
        seen.append(cursor->value(0).toString());
    m_connection->executeDirect(QStringLiteral("INSERT INTO stream_log VALUES (1)"));
    std::unique_ptr<DriverCursor> other = m_connection->openDirect(QStringLiteral("SELECT seq FROM seq_1_to_3"));
    QCOMPARE(allRows(*other), (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
    TTransactionDesc desc;
    InitTransactionDesc(desc);
    m_connection->startTransaction(desc);
    m_connection->commit();
    // allRows continues from row 11, so seen must end up with all 1000 numbers in order.
    seen += allRows(*cursor);

    QStringList expected;
    for (int i = 1; i <= 1000; ++i)
        expected.append(QString::number(i));
    QCOMPARE(seen, expected);
}

// Executing a prepared query again leaves the rows of its earlier cursor.
void TestOdbc::reexecutingKeepsEarlierCursor()
{
    std::unique_ptr<DriverStatement> statement =
        m_connection->prepare(positional(QStringLiteral("SELECT seq FROM seq_1_to_5 WHERE seq >= ?"), 1));
    // first stands on 2 before the second execution. Running the statement again with 4 must
    // neither reset nor replace it.
    std::unique_ptr<DriverCursor> first = statement->executeQuery(paramsOf({2}));
    QVERIFY(first->next());
    QCOMPARE(first->value(0).toLongLong(), 2);
    std::unique_ptr<DriverCursor> second = statement->executeQuery(paramsOf({4}));
    QCOMPARE(allRows(*second), (QStringList{QStringLiteral("4"), QStringLiteral("5")}));
    // first resumes after 2 with its own parameter and gives 3, 4, 5, even though second was read
    // to the end in between.
    QCOMPARE(allRows(*first), (QStringList{QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5")}));
}

void TestOdbc::closedCursorFreesConnection()
{
    // 50000 rows keep the cursor far from its end when it is closed after one row.
    std::unique_ptr<DriverCursor> cursor = m_connection->openDirect(QStringLiteral("SELECT seq FROM seq_1_to_50000"));
    QVERIFY(cursor->next());
    // After close, next answers false and value gives an invalid QVariant for column 0. The
    // session accepts a new query at once.
    cursor->close();
    QVERIFY(!cursor->next());
    QCOMPARE(cursor->value(0), QVariant());
    QCOMPARE(scalar(*m_connection, QStringLiteral("SELECT 42")).toLongLong(), 42);
    // Index 1 does not exist in this one-column result, even after close. The message counts
    // columns from 1, so it names number 2.
    const std::optional<DbError> error = errorOf([&] { cursor->value(1); });
    QVERIFY(error.has_value());
    QCOMPARE(error->message(), QStringLiteral("Die Spalte Nr. 2 gibt es im Ergebnis nicht."));
}

void TestOdbc::closingConnectionEndsCursorsAndStatements()
{
    std::unique_ptr<DriverConnection> connection = connectTo(m_database);
    // A prepared statement and an open cursor of a separate session are kept while the reset below
    // destroys their connection.
    std::unique_ptr<DriverStatement> statement = connection->prepare(positional(QStringLiteral("SELECT ?"), 1));
    std::unique_ptr<DriverCursor> cursor = connection->openDirect(QStringLiteral("SELECT seq FROM seq_1_to_1000"));
    QVERIFY(cursor->next());
    connection.reset();

    const QString closed = QStringLiteral("Die Verbindung zur Datenbank ist geschlossen.");
    // Reads until next raises. The error must carry the closed-connection message, and afterwards
    // next answers false without raising again.
    const std::optional<DbError> cursorError = errorOf([&] {
        while (cursor->next()) {
        }
    });
    QVERIFY(cursorError.has_value());
    QCOMPARE(cursorError->message(), closed);
    QVERIFY(!cursor->next());
    // The statement from the destroyed connection must refuse to run, with the same message.
    const std::optional<DbError> statementError = errorOf([&] { statement->executeQuery(paramsOf({1})); });
    QVERIFY(statementError.has_value());
    QCOMPARE(statementError->message(), closed);
}

// The path the program takes for an SQL Server profile: the kind's settings,
// the backend chosen by the driver library name, the session's driver
// options (accepted, no ODBC counterpart), a query with a named parameter
// used twice, and the table list with the kind's filter.
void TestOdbc::sqlServerKindThroughConnectionLayer()
{
    // layer_t is written through m_connection and read through a separate SqlConnection on the
    // same database.
    m_connection->executeDirect(QStringLiteral("CREATE TABLE IF NOT EXISTS layer_t (id INT, name VARCHAR(10))"));
    m_connection->executeDirect(QStringLiteral("INSERT INTO layer_t VALUES (1, 'eins'), (2, 'zwei'), (3, 'drei')"));

    SqlConnection connection;
    // Host and port are joined with a comma here, in the form this kind takes, whereas
    // serverSettings joins them with a colon for the backend directly.
    SetupConnection(connection, dkMSSQL, m_database, serverVariable("QUENDRA_TEST_MYSQL_USER"),
                    serverVariable("QUENDRA_TEST_MYSQL_PASSWORD"),
                    serverVariable("QUENDRA_TEST_MYSQL_HOST") + QLatin1Char(',') + serverVariable("QUENDRA_TEST_MYSQL_PORT"),
                    ConnectionDefaults());
    // The driver is set after SetupConnection and before open, so this SQL Server profile reaches
    // MariaDB's driver.
    connection.settings().params.setValue(QStringLiteral("OdbcDriver"), TestDriver);
    connection.open();
    SetupSession(connection);
    // The detected kind must be dkMSSQL even though the server behind it is MariaDB.
    QCOMPARE(DetectDatabaseKind(connection), dkMSSQL);

    SqlQuery query(connection);
    // :Grenze occurs twice and is set once by name. With 2 the condition becomes id >= 2 AND id <
    // 4, selecting zwei and drei in id order.
    query.setSql(QStringLiteral("SELECT name FROM layer_t WHERE id >= :Grenze AND id < :Grenze + 2 ORDER BY id"));
    query.params().byName(QStringLiteral("Grenze")).value = 2;
    query.open();
    QStringList names;
    // eof is checked before each read, so an empty result would give an empty list.
    for (; !query.eof(); query.next())
        names.append(query.value(0).toString());
    QCOMPARE(names, (QStringList{QStringLiteral("zwei"), QStringLiteral("drei")}));
    query.close();

    QStringList tables;
    // Only the presence of layer_t is checked, because earlier tests left other tables in the same
    // database.
    ListTableNames(&connection, tables, false);
    QVERIFY2(tables.contains(QStringLiteral("layer_t")), qPrintable(tables.join(QLatin1Char(','))));
}

// Runs the slots without a GUI; the moc include supplies the meta-object for the Q_OBJECT class
// defined in this file.
QTEST_GUILESS_MAIN(TestOdbc)
#include "tst_odbc.moc"
