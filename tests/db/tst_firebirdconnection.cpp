// The Firebird backend against embedded databases: connecting and its
// failures, statements, cursors that stream, transactions, the table list and
// the lifetime of handles.
#include "db/BackendNames.h"
#include "support/FirebirdTestFolder.h"
#include "db/DbError.h"
#include "db/Driver.h"
#include "db/firebird/FirebirdBackend.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

// Builds settings for attaching to the given database file with the fixed test account. They
// include BlobSize -1, the WIN1252 server character set and read-committed isolation, and single
// tests override one entry at a time from here.
TConnectionSettings settingsFor(const QString &database)
{
    TConnectionSettings settings;
    settings.driverName = QStringLiteral("Interbase");
    settings.libraryName = BackendNames::FirebirdLibrary;
    settings.vendorLib = BackendNames::FirebirdClient;
    settings.params.setValue(QStringLiteral("Database"), database);
    settings.params.setValue(QStringLiteral("User_Name"), QStringLiteral("sysdba"));
    settings.params.setValue(QStringLiteral("Password"), QStringLiteral("masterkey"));
    settings.params.setValue(QStringLiteral("BlobSize"), QStringLiteral("-1"));
    settings.params.setValue(QStringLiteral("ServerCharSet"), QStringLiteral("WIN1252"));
    settings.params.setValue(QStringLiteral("Interbase TransIsolation"), QStringLiteral("readcommited"));
    return settings;
}

std::unique_ptr<DriverConnection> connectWith(const TConnectionSettings &settings)
{
    // A new backend object is created for every connection, and connection failures come back as
    // DbError, which errorOf catches.
    return CreateFirebirdBackend()->connect(settings);
}

// Holds a statement together with the parameter list that its markerParams index into. Both must
// stay together until execute has run.
struct Bound {
    ParsedStatement statement;
    SqlParams params;
};

// Adds one parameter per value, named P0, P1 and so on, and appends each returned index to
// markerParams. The i-th ? marker therefore reads the i-th value.
Bound bind(const QString &sql, const QVariantList &values)
{
    Bound bound;
    bound.statement.text = sql;
    for (int i = 0; i < values.size(); ++i) {
        const int index = bound.params.add(QStringLiteral("P%1").arg(i));
        bound.params[index].value = values[i];
        bound.statement.markerParams.push_back(index);
    }
    return bound;
}

qint64 execute(DriverConnection &connection, const QString &sql, const QVariantList &values)
{
    Bound bound = bind(sql, values);
    // Prepares and runs in one step and returns the affected-row count. The prepared statement is
    // dropped when this returns.
    return connection.prepare(bound.statement)->execute(bound.params);
}

QVariant scalar(DriverConnection &connection, const QString &sql)
{
    const auto cursor = connection.openDirect(sql);
    // Gives the first column of the first row, or an invalid QVariant when the query has no row.
    // The cursor is released on return.
    return cursor->next() ? cursor->value(0) : QVariant();
}

int countRows(DriverConnection &connection, const QString &table)
{
    return scalar(connection, QStringLiteral("select count(*) from %1").arg(table)).toInt();
}

// Returns the DbError the action throws. When nothing is thrown it returns an error with message
// <no error> and code 0, so message checks then fail with visible text. Other exception types
// propagate.
DbError errorOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const DbError &error) {
        return error;
    }
    return DbError(QStringLiteral("<no error>"), 0);
}

} // namespace

class TestFirebirdConnection : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void connectFailuresAreCleanErrors_data();
    void connectFailuresAreCleanErrors();
    void networkAttachWithoutServerFailsCleanly();
    void databasePathWithUmlautsAndQuote();
    void createDatabaseRefusesABadCharacterSet();

    void syntaxErrorCarriesServerTextAndCode();
    void longStatementsAreNotCut();
    void constraintViolationReachesTheCaller();
    void affectedRows();
    void preparedStatementRunsManyTimes();
    void markersFollowTheParameterOrder();
    void markerCountMustMatch();
    void singletonResults();

    void queriesStreamRowByRow();
    void valueNeedsACurrentRowAndAColumn();
    void statementsAutocommit();
    void queryCommitsWhenItsCursorEnds_data();
    void queryCommitsWhenItsCursorEnds();
    void explicitTransaction();
    void secondTransactionIsRefused();
    void transactionStatementsInSql();
    void isolationOfExplicitTransactions_data();
    void isolationOfExplicitTransactions();
    void lockConflictWithoutWaiting();
    void definitionsRollBackWithTheTransaction();

    void cutOffCursorsSayWhy();
    void closingTheConnectionFreesEverything();

    void tableNames();

private:
    // File of the database used by the current test, set by init.
    QString m_path;
    // Temporary folder holding every test database and the lock folder. It is removed when the
    // test object is destroyed.
    QTemporaryDir m_dir;
    // Connection opened in init and closed in cleanup.
    std::unique_ptr<DriverConnection> m_db;
    // Incremented by each init, so test n gets the file dbn.fdb and no test reuses another's
    // database.
    int m_databaseNumber = 0;
};

void TestFirebirdConnection::initTestCase()
{
    // Runs once before all tests: every later database lives in m_dir, and
    // FirebirdTestFolder::useLockFolderIn is pointed at it first.
    QVERIFY(m_dir.isValid());
    QVERIFY(FirebirdTestFolder::useLockFolderIn(m_dir.path()));
}

void TestFirebirdConnection::init()
{
    // A fresh database per test keeps the tests independent.
    m_path = m_dir.filePath(QStringLiteral("db%1.fdb").arg(++m_databaseNumber));
    // The database must exist before the attach. Every test then starts with the table T, with ID
    // as primary key and NAME up to 20 characters.
    CreateFirebirdDatabase(m_path, QStringLiteral("WIN1252"));
    m_db = connectWith(settingsFor(m_path));
    m_db->executeDirect(QStringLiteral("create table T (ID integer not null primary key, NAME varchar(20))"));
}

void TestFirebirdConnection::cleanup()
{
    // Closes the connection after each test, before the next init opens a new file.
    m_db.reset();
}

void TestFirebirdConnection::connectFailuresAreCleanErrors_data()
{
    QTest::addColumn<QString>("parameter");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("messagePart");

    // Each row changes one setting and names a fragment the error message must contain. A library
    // that loads but lacks the client entry points must report the same load failure as a missing
    // file.
    QTest::newRow("missing client library")
        << "vendorLib" << "libquendra-missing.so.9"
        << "Die Client-Bibliothek „libquendra-missing.so.9“ konnte nicht geladen werden: ";
    QTest::newRow("library without the entry points")
        << "vendorLib" << "libc.so.6" << "Die Client-Bibliothek „libc.so.6“ konnte nicht geladen werden: ";
    QTest::newRow("missing database file") << "Database" << "<dir>/fehlt.fdb" << "fehlt.fdb";
    QTest::newRow("no database") << "Database" << "" << "Es ist keine Datenbank angegeben.";
    QTest::newRow("unknown character set") << "ServerCharSet" << "KLINGON" << "Der Zeichensatz „KLINGON“ wird nicht unterstützt.";
    QTest::newRow("unknown isolation") << "Interbase TransIsolation" << "chaos" << "Unbekannte Transaktionsisolation „chaos“.";
}

void TestFirebirdConnection::connectFailuresAreCleanErrors()
{
    QFETCH(QString, parameter);
    QFETCH(QString, value);
    QFETCH(QString, messagePart);

    TConnectionSettings settings = settingsFor(m_path);
    // Rows cannot know the temporary path, so the <dir> marker is replaced here.
    value.replace(QStringLiteral("<dir>"), m_dir.path());
    // The client library is a field of the settings rather than a connection parameter, so it is
    // set directly.
    if (parameter == QLatin1String("vendorLib"))
        settings.vendorLib = value;
    else
        settings.params.setValue(parameter, value);
    // Any connection returned is dropped at once; only the thrown error is examined.
    const DbError error = errorOf([&] { connectWith(settings); });
    QVERIFY2(error.message().contains(messagePart), qPrintable(error.message()));
}

void TestFirebirdConnection::networkAttachWithoutServerFailsCleanly()
{
    // No Firebird server listens here; the client must report, not hang.
    TConnectionSettings settings = settingsFor(QStringLiteral("127.0.0.1:/nonexistent.fdb"));
    // A host:path database name makes the client try a network attach to the local host, which
    // must end in a DbError rather than a connection.
    const DbError error = errorOf([&] { connectWith(settings); });
    // This separates success, which errorOf reports as <no error>, from an error that merely has
    // empty text; both cases are checked.
    QVERIFY2(error.message() != QLatin1String("<no error>"), "attached to a server that does not exist");
    QVERIFY(!error.message().isEmpty());
    QVERIFY(error.nativeCode() != 0);
}

void TestFirebirdConnection::databasePathWithUmlautsAndQuote()
{
    // Folder and file names combine non-ASCII letters and an apostrophe, and the database uses
    // UTF8, so the path must survive both creation and attach.
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("Bäcker's Daten")));
    const QString path = m_dir.filePath(QStringLiteral("Bäcker's Daten/Größe.fdb"));
    CreateFirebirdDatabase(path, QStringLiteral("UTF8"));
    QVERIFY(QFile::exists(path));
    const auto db = connectWith(settingsFor(path));
    QCOMPARE(scalar(*db, QStringLiteral("select 'ok' from rdb$database")), QVariant(QStringLiteral("ok")));
    // Creating it again must fail, not overwrite it.
    QVERIFY_THROWS_EXCEPTION(DbError, CreateFirebirdDatabase(path, QStringLiteral("UTF8")));
}

void TestFirebirdConnection::createDatabaseRefusesABadCharacterSet()
{
    const QString path = m_dir.filePath(QStringLiteral("bad.fdb"));
    // A character-set name containing a semicolon and a space is refused with a message of its
    // own.
    const DbError error = errorOf([&] { CreateFirebirdDatabase(path, QStringLiteral("UTF8; DROP")); });
    QCOMPARE(error.message(), QStringLiteral("Ungültiger Zeichensatz „UTF8; DROP“."));
    // The refused create leaves no file behind.
    QVERIFY(!QFile::exists(path));
}

void TestFirebirdConnection::syntaxErrorCarriesServerTextAndCode()
{
    // The server's own message text is passed through, and the native code and SQLSTATE are filled
    // in alongside it.
    const DbError error = errorOf([&] { m_db->executeDirect(QStringLiteral("selec 1 from rdb$database")); });
    QVERIFY2(error.message().contains(QLatin1String("Token unknown")), qPrintable(error.message()));
    // The whole status vector, one line per entry, down to the offending word.
    QVERIFY2(error.message().contains(QLatin1String("selec")), qPrintable(error.message()));
    QVERIFY(error.message().contains(QLatin1Char('\n')));
    QCOMPARE(error.nativeCode(), -104);
    QCOMPARE(error.sqlState(), QStringLiteral("42000"));
}

void TestFirebirdConnection::longStatementsAreNotCut()
{
    // Longer than the 16-bit length field of the client call: the part
    // that matters comes last.
    const QString comment = QStringLiteral("/* %1 */").arg(QString(70000, QLatin1Char('x')));
    // Both a query and an insert are checked, each with its meaningful part after 70000 comment
    // characters.
    QCOMPARE(scalar(*m_db, QStringLiteral("select %1 42 from rdb$database").arg(comment)), QVariant(42));
    QCOMPARE(m_db->executeDirect(QStringLiteral("insert into T values (%1 7, 'lang')").arg(comment)), 1);
    QCOMPARE(scalar(*m_db, QStringLiteral("select NAME from T where ID = 7")), QVariant(QStringLiteral("lang")));
}

void TestFirebirdConnection::constraintViolationReachesTheCaller()
{
    // The first insert succeeds. The second reuses ID 1, so it must fail with the server's
    // constraint text and codes.
    QCOMPARE(execute(*m_db, QStringLiteral("insert into T values (?, ?)"), {1, QStringLiteral("a")}), 1);
    const DbError error = errorOf([&] { execute(*m_db, QStringLiteral("insert into T values (?, ?)"), {1, QStringLiteral("b")}); });
    QVERIFY2(error.message().contains(QLatin1String("violation of PRIMARY or UNIQUE KEY constraint")),
             qPrintable(error.message()));
    QCOMPARE(error.nativeCode(), -803);
    QCOMPARE(error.sqlState(), QStringLiteral("23000"));
    // The failed statement's transaction was rolled back; the first row stays.
    QCOMPARE(scalar(*m_db, QStringLiteral("select NAME from T where ID = 1")), QVariant(QStringLiteral("a")));
}

void TestFirebirdConnection::affectedRows()
{
    // Three rows go in through prepared statements, then direct statements report counts. Two rows
    // match ID > 1 and none match ID > 100; a select and a table definition report 0, and
    // insert-select and delete report all 3.
    for (int id = 1; id <= 3; ++id)
        QCOMPARE(execute(*m_db, QStringLiteral("insert into T values (?, 'x')"), {id}), 1);
    QCOMPARE(m_db->executeDirect(QStringLiteral("update T set NAME = 'y' where ID > 1")), 2);
    QCOMPARE(m_db->executeDirect(QStringLiteral("update T set NAME = 'y' where ID > 100")), 0);
    QCOMPARE(m_db->executeDirect(QStringLiteral("select * from T")), 0);
    QCOMPARE(m_db->executeDirect(QStringLiteral("create table U (A integer)")), 0);
    QCOMPARE(m_db->executeDirect(QStringLiteral("insert into U select ID from T")), 3);
    QCOMPARE(m_db->executeDirect(QStringLiteral("delete from T")), 3);
}

void TestFirebirdConnection::preparedStatementRunsManyTimes()
{
    // Both markers start as NULL. The statement is prepared once and reused with new values on
    // every pass.
    Bound bound = bind(QStringLiteral("insert into T values (?, ?)"), {QVariant(), QVariant()});
    const auto statement = m_db->prepare(bound.statement);
    QVERIFY(!statement->returnsRows());
    for (int id = 1; id <= 5; ++id) {
        bound.params[0].value = id;
        // Text and NULL alternate: the marker's type must be restored each time.
        bound.params[1].value = id % 2 ? QVariant(QStringLiteral("Nr. %1 ä").arg(id)) : QVariant();
        QCOMPARE(statement->execute(bound.params), 1);
    }
    QCOMPARE(countRows(*m_db, QStringLiteral("T")), 5);
    // Odd ids got text, so ids 2 and 4 are the two NULL rows.
    QCOMPARE(scalar(*m_db, QStringLiteral("select count(*) from T where NAME is null")), QVariant(2));
    QCOMPARE(scalar(*m_db, QStringLiteral("select NAME from T where ID = 5")), QVariant(QStringLiteral("Nr. 5 ä")));

    Bound query = bind(QStringLiteral("select NAME from T where ID = ?"), {1});
    // The same prepared select runs three times; each run opens a new cursor holding exactly one
    // row.
    const auto select = m_db->prepare(query.statement);
    QVERIFY(select->returnsRows());
    for (int id : {1, 3, 5}) {
        query.params[0].value = id;
        const auto cursor = select->executeQuery(query.params);
        QVERIFY(cursor->next());
        QCOMPARE(cursor->value(0), QVariant(QStringLiteral("Nr. %1 ä").arg(id)));
        QVERIFY(!cursor->next());
    }
}

void TestFirebirdConnection::markersFollowTheParameterOrder()
{
    m_db->executeDirect(QStringLiteral("create table P (A integer, B varchar(10), C integer)"));
    // ":c, :b, :c" -> markers 0, 1, 0 of the parameters (c, b).
    SqlParams params;
    const int c = params.add(QStringLiteral("c"));
    const int b = params.add(QStringLiteral("b"));
    params[c].value = 7;
    params[b].value = QStringLiteral("mitte");
    // markerParams names one parameter for each ? in order, so one parameter can feed several
    // markers.
    ParsedStatement parsed{QStringLiteral("insert into P (A, B, C) values (?, ?, ?)"), {c, b, c}};
    QCOMPARE(m_db->prepare(parsed)->execute(params), 1);
    const auto cursor = m_db->openDirect(QStringLiteral("select A, B, C from P"));
    QVERIFY(cursor->next());
    QCOMPARE(cursor->value(0), QVariant(7));
    QCOMPARE(cursor->value(1), QVariant(QStringLiteral("mitte")));
    QCOMPARE(cursor->value(2), QVariant(7));

    // A marker pointing past the parameters is reported, not read out of bounds.
    ParsedStatement broken{QStringLiteral("insert into P (A) values (?)"), {5}};
    // Preparing succeeds because the marker count matches; index 5 is only checked when the
    // statement executes.
    const auto statement = m_db->prepare(broken);
    const DbError error = errorOf([&] { statement->execute(params); });
    QVERIFY2(error.message().contains(QLatin1String("fehlt der Parameter")), qPrintable(error.message()));
}

void TestFirebirdConnection::markerCountMustMatch()
{
    ParsedStatement parsed{QStringLiteral("insert into T values (?, ?)"), {0}};
    // Two ? markers against one mapping: prepare refuses before the server runs anything, and the
    // message gives both counts.
    const DbError error = errorOf([&] { m_db->prepare(parsed); });
    QCOMPARE(error.message(), QStringLiteral("Die Anweisung hat 2 Platzhalter, zugeordnet sind 1 Parameter."));
    // Without a parameter list a statement with markers cannot run directly.
    const DbError direct = errorOf([&] { m_db->executeDirect(QStringLiteral("delete from T where ID = ?")); });
    QCOMPARE(direct.message(), QStringLiteral("Die Anweisung erwartet 1 Parameter, übergeben wurden 0."));
}

void TestFirebirdConnection::singletonResults()
{
    // INSERT ... RETURNING and EXECUTE PROCEDURE give their one row at once.
    Bound bound = bind(QStringLiteral("insert into T values (?, 'r') returning ID * 2, NAME"), {21});
    const auto statement = m_db->prepare(bound.statement);
    QVERIFY(statement->returnsRows());
    auto cursor = statement->executeQuery(bound.params);
    // fields() reports the two RETURNING columns.
    QCOMPARE(cursor->fields().size(), std::size_t(2));
    QVERIFY(cursor->next());
    QCOMPARE(cursor->value(0), QVariant(42));
    QCOMPARE(cursor->value(1), QVariant(QStringLiteral("r")));
    QVERIFY(!cursor->next());

    m_db->executeDirect(QStringLiteral("create procedure DOUBLED (X integer) returns (Y integer) as begin Y = X * 2; end"));
    // Opened as a query, EXECUTE PROCEDURE yields its output parameters as a single row.
    cursor = m_db->openDirect(QStringLiteral("execute procedure DOUBLED 8"));
    QVERIFY(cursor->next());
    QCOMPARE(cursor->value(0), QVariant(16));
    QVERIFY(!cursor->next());
    // Run as a plain statement it counts nothing and leaves nothing open.
    QCOMPARE(m_db->executeDirect(QStringLiteral("execute procedure DOUBLED 1")), 0);
}

void TestFirebirdConnection::queriesStreamRowByRow()
{
    // The second row divides by zero: a backend that read every row at open
    // would fail before handing out the first one.
    const auto cursor = m_db->openDirect(QStringLiteral(
        "execute block returns (N integer) as begin N = 1; suspend; N = 1 / 0; suspend; end"));
    QVERIFY(cursor->next());
    QCOMPARE(cursor->value(0), QVariant(1));
    // The failure of the second fetch is thrown from next, after the first row was already handed
    // out.
    const DbError error = errorOf([&] { cursor->next(); });
    QVERIFY2(error.message().contains(QLatin1String("divide by zero")) || error.message().contains(QLatin1String("Division by zero")),
             qPrintable(error.message()));
    // After the failure the cursor is finished and reports no more rows instead of throwing again.
    QVERIFY(!cursor->next());
}

void TestFirebirdConnection::valueNeedsACurrentRowAndAColumn()
{
    m_db->executeDirect(QStringLiteral("insert into T values (1, 'a')"));
    const auto cursor = m_db->openDirect(QStringLiteral("select ID, NAME from T"));
    // value throws both before the first next and after next has returned false. Column 2 is out
    // of range for a two-column result, and the message gives the column count.
    QCOMPARE(errorOf([&] { cursor->value(0); }).message(), QStringLiteral("Es gibt keinen aktuellen Datensatz."));
    QVERIFY(cursor->next());
    QCOMPARE(errorOf([&] { cursor->value(2); }).message(), QStringLiteral("Die Spalte 2 gibt es nicht (das Ergebnis hat 2)."));
    QVERIFY(!cursor->next());
    QCOMPARE(errorOf([&] { cursor->value(0); }).message(), QStringLiteral("Es gibt keinen aktuellen Datensatz."));
}

void TestFirebirdConnection::statementsAutocommit()
{
    // A second attachment to the same file shows what has really been committed.
    const auto other = connectWith(settingsFor(m_path));
    QCOMPARE(execute(*m_db, QStringLiteral("insert into T values (?, ?)"), {1, QStringLiteral("a")}), 1);
    QCOMPARE(m_db->executeDirect(QStringLiteral("insert into T values (2, 'b')")), 1);
    QVERIFY(!m_db->inTransaction());
    // Another attachment sees both rows at once: each statement committed.
    QCOMPARE(countRows(*other, QStringLiteral("T")), 2);
}

void TestFirebirdConnection::queryCommitsWhenItsCursorEnds_data()
{
    QTest::addColumn<bool>("readToTheEnd");
    QTest::newRow("read to the end") << true;
    QTest::newRow("closed early") << false;
}

void TestFirebirdConnection::queryCommitsWhenItsCursorEnds()
{
    QFETCH(bool, readToTheEnd);
    const auto other = connectWith(settingsFor(m_path));
    // The block inserts a row and then yields two rows, so the insert belongs to the query's own
    // transaction.
    const auto cursor = m_db->openDirect(QStringLiteral(
        "execute block returns (N integer) as begin insert into T values (99, 'q'); "
        "N = 1; suspend; N = 2; suspend; end"));
    QVERIFY(cursor->next());
    // Still reading: the query's own transaction has not committed yet.
    QCOMPARE(countRows(*other, QStringLiteral("T")), 0);
    if (readToTheEnd) {
        QVERIFY(cursor->next());
        QVERIFY(!cursor->next());
    } else {
        // close ends the cursor early; next afterwards returns false instead of throwing.
        cursor->close();
        QVERIFY(!cursor->next());
    }
    // Either way of ending the cursor commits, so the other attachment now sees the inserted row.
    QCOMPARE(countRows(*other, QStringLiteral("T")), 1);
}

void TestFirebirdConnection::explicitTransaction()
{
    const auto other = connectWith(settingsFor(m_path));
    TTransactionDesc desc;
    // InitTransactionDesc fills the descriptor with defaults, which the tests use unchanged apart
    // from the isolation level.
    InitTransactionDesc(desc);

    m_db->startTransaction(desc);
    QVERIFY(m_db->inTransaction());
    QCOMPARE(execute(*m_db, QStringLiteral("insert into T values (?, 'a')"), {1}), 1);
    QCOMPARE(m_db->executeDirect(QStringLiteral("insert into T values (2, 'b')")), 1);
    QCOMPARE(countRows(*m_db, QStringLiteral("T")), 2);   // its own work is visible inside
    QCOMPARE(countRows(*other, QStringLiteral("T")), 0);  // and nowhere else
    // Rollback discards both inserts, the prepared one and the direct one alike.
    m_db->rollback();
    QVERIFY(!m_db->inTransaction());
    QCOMPARE(countRows(*m_db, QStringLiteral("T")), 0);

    m_db->startTransaction(desc);
    QCOMPARE(m_db->executeDirect(QStringLiteral("insert into T values (3, 'c')")), 1);
    m_db->commit();
    QVERIFY(!m_db->inTransaction());
    QCOMPARE(countRows(*other, QStringLiteral("T")), 1);

    // commit and rollback outside a transaction throw instead of doing nothing.
    QCOMPARE(errorOf([&] { m_db->commit(); }).message(), QStringLiteral("Es ist keine Transaktion aktiv."));
    QCOMPARE(errorOf([&] { m_db->rollback(); }).message(), QStringLiteral("Es ist keine Transaktion aktiv."));
}

void TestFirebirdConnection::secondTransactionIsRefused()
{
    TTransactionDesc desc;
    InitTransactionDesc(desc);
    m_db->startTransaction(desc);
    m_db->executeDirect(QStringLiteral("insert into T values (1, 'a')"));
    QCOMPARE(errorOf([&] { m_db->startTransaction(desc); }).message(),
             QStringLiteral("Es ist bereits eine Transaktion aktiv."));
    // The first transaction is untouched by the refusal.
    QVERIFY(m_db->inTransaction());
    m_db->commit();
    QCOMPARE(countRows(*m_db, QStringLiteral("T")), 1);
}

void TestFirebirdConnection::transactionStatementsInSql()
{
    const auto other = connectWith(settingsFor(m_path));
    // SET TRANSACTION and COMMIT sent as SQL drive the same transaction state as startTransaction
    // and commit, including refusing a second start.
    m_db->executeDirect(QStringLiteral("set transaction"));
    QVERIFY(m_db->inTransaction());
    QCOMPARE(errorOf([&] { m_db->executeDirect(QStringLiteral("set transaction")); }).message(),
             QStringLiteral("Es ist bereits eine Transaktion aktiv."));
    m_db->executeDirect(QStringLiteral("insert into T values (1, 'a')"));
    QCOMPARE(countRows(*other, QStringLiteral("T")), 0);
    m_db->executeDirect(QStringLiteral("commit"));
    QVERIFY(!m_db->inTransaction());
    QCOMPARE(countRows(*other, QStringLiteral("T")), 1);
}

void TestFirebirdConnection::isolationOfExplicitTransactions_data()
{
    QTest::addColumn<int>("isolation");
    QTest::addColumn<int>("rowsSeenLater");
    // Read committed sees the row that another attachment commits meanwhile; repeatable read keeps
    // the count of 0 it saw first.
    QTest::newRow("read committed sees new commits") << int(tiReadCommitted) << 1;
    QTest::newRow("repeatable read keeps its snapshot") << int(tiRepeatableRead) << 0;
}

void TestFirebirdConnection::isolationOfExplicitTransactions()
{
    QFETCH(int, isolation);
    QFETCH(int, rowsSeenLater);
    const auto other = connectWith(settingsFor(m_path));
    TTransactionDesc desc;
    InitTransactionDesc(desc);
    desc.IsolationLevel = TransactionIsolation(isolation);
    m_db->startTransaction(desc);
    QCOMPARE(countRows(*m_db, QStringLiteral("T")), 0);
    // other runs in autocommit, so its insert is committed at once.
    other->executeDirect(QStringLiteral("insert into T values (1, 'a')"));
    QCOMPARE(countRows(*m_db, QStringLiteral("T")), rowsSeenLater);
    m_db->commit();
}

void TestFirebirdConnection::lockConflictWithoutWaiting()
{
    m_db->executeDirect(QStringLiteral("insert into T values (1, 'a')"));
    TConnectionSettings settings = settingsFor(m_path);
    // With WaitOnLocks False, the second connection's conflicting update fails at once instead of
    // blocking until the first transaction ends.
    settings.params.setValue(QStringLiteral("WaitOnLocks"), QStringLiteral("False"));
    const auto other = connectWith(settings);

    TTransactionDesc desc;
    InitTransactionDesc(desc);
    m_db->startTransaction(desc);
    m_db->executeDirect(QStringLiteral("update T set NAME = 'mine' where ID = 1"));
    const DbError error = errorOf([&] { other->executeDirect(QStringLiteral("update T set NAME = 'theirs' where ID = 1")); });
    // Either lock conflict or deadlock is accepted in the message.
    QVERIFY2(error.message().contains(QLatin1String("lock conflict")) || error.message().contains(QLatin1String("deadlock")),
             qPrintable(error.message()));
    m_db->commit();
    // After the commit, the first transaction's value is the one stored.
    QCOMPARE(scalar(*other, QStringLiteral("select NAME from T")), QVariant(QStringLiteral("mine")));
}

void TestFirebirdConnection::definitionsRollBackWithTheTransaction()
{
    TTransactionDesc desc;
    InitTransactionDesc(desc);
    m_db->startTransaction(desc);
    // A table created inside an explicit transaction is undone by rollback, so it must not appear
    // in the table list.
    m_db->executeDirect(QStringLiteral("create table GONE (A integer)"));
    m_db->rollback();
    QVERIFY(!m_db->tableNames(false).contains(QStringLiteral("GONE")));
}

void TestFirebirdConnection::cutOffCursorsSayWhy()
{
    // Three rows, so a cursor that has read one still has rows pending.
    for (int id = 1; id <= 3; ++id)
        m_db->executeDirect(QStringLiteral("insert into T values (%1, 'x')").arg(id));

    // The transaction it reads in ends.
    TTransactionDesc desc;
    InitTransactionDesc(desc);
    m_db->startTransaction(desc);
    auto cursor = m_db->openDirect(QStringLiteral("select ID from T"));
    QVERIFY(cursor->next());
    // Committing ends the transaction that the open cursor reads in.
    m_db->commit();
    QCOMPARE(errorOf([&] { cursor->next(); }).message(),
             QStringLiteral("Die Transaktion wurde beendet, bevor alle Datensätze gelesen waren."));

    // Its statement runs again.
    Bound bound = bind(QStringLiteral("select ID from T where ID >= ?"), {1});
    const auto statement = m_db->prepare(bound.statement);
    auto first = statement->executeQuery(bound.params);
    QVERIFY(first->next());
    // Running the prepared statement again cuts off the first cursor, while the second cursor
    // reads all three rows.
    auto second = statement->executeQuery(bound.params);
    QCOMPARE(errorOf([&] { first->next(); }).message(),
             QStringLiteral("Die Anweisung wurde erneut ausgeführt, bevor alle Datensätze gelesen waren."));
    int rows = 0;
    while (second->next())
        ++rows;
    QCOMPARE(rows, 3);
}

void TestFirebirdConnection::closingTheConnectionFreesEverything()
{
    // Sets up committed rows 1 and 2, a prepared statement, an open cursor and an uncommitted
    // insert of row 4 before the connection closes.
    m_db->executeDirect(QStringLiteral("insert into T values (1, 'a')"));
    m_db->executeDirect(QStringLiteral("insert into T values (2, 'b')"));
    Bound bound = bind(QStringLiteral("insert into T values (?, 'c')"), {3});
    const auto statement = m_db->prepare(bound.statement);
    const auto cursor = m_db->openDirect(QStringLiteral("select ID from T"));
    QVERIFY(cursor->next());
    TTransactionDesc desc;
    InitTransactionDesc(desc);
    m_db->startTransaction(desc);
    m_db->executeDirect(QStringLiteral("insert into T values (4, 'uncommitted')"));

    // The connection goes first; statement and cursor outlive it.
    m_db.reset();
    QCOMPARE(errorOf([&] { cursor->next(); }).message(),
             QStringLiteral("Die Verbindung zur Datenbank wurde geschlossen, bevor alle Datensätze gelesen waren."));
    QCOMPARE(errorOf([&] { statement->execute(bound.params); }).message(),
             QStringLiteral("Die Verbindung zur Datenbank ist geschlossen."));

    // Everything was released: the file opens again, the open transaction
    // was rolled back, not committed.
    const auto again = connectWith(settingsFor(m_path));
    // Only the committed rows 1 and 2 remain: the prepared insert of 3 never ran and row 4 was
    // rolled back.
    QCOMPARE(countRows(*again, QStringLiteral("T")), 2);
}

void TestFirebirdConnection::tableNames()
{
    m_db->executeDirect(QStringLiteral("create table ZETA (A integer)"));
    m_db->executeDirect(QStringLiteral("create table ALPHA (A integer)"));
    m_db->executeDirect(QStringLiteral("create view MIDDLE as select A from ALPHA"));
    m_db->executeDirect(QStringLiteral("create table \"Größe\" (A integer)"));

    // User tables and views come back sorted, with the quoted name kept as written next to the
    // upper-case unquoted ones.
    const QStringList user = m_db->tableNames(false);
    QCOMPARE(user, (QStringList{QStringLiteral("ALPHA"), QStringLiteral("Größe"), QStringLiteral("MIDDLE"),
                                QStringLiteral("T"), QStringLiteral("ZETA")}));

    // With true, only system relations are listed: none of the user names appear, the list is
    // sorted, and no name ends in a space.
    const QStringList system = m_db->tableNames(true);
    QVERIFY(system.contains(QStringLiteral("RDB$RELATIONS")));
    QVERIFY(system.contains(QStringLiteral("MON$ATTACHMENTS")));
    for (const QString &name : user)
        QVERIFY2(!system.contains(name), qPrintable(name));
    QStringList sorted = system;
    std::sort(sorted.begin(), sorted.end());
    QCOMPARE(system, sorted);
    for (const QString &name : system)
        QVERIFY2(!name.endsWith(QLatin1Char(' ')), qPrintable(name));
}

// Runs the tests without a GUI application object. The moc include supplies the meta-object for
// the class declared in this file.
QTEST_GUILESS_MAIN(TestFirebirdConnection)
#include "tst_firebirdconnection.moc"
