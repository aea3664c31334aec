// Statements the Firebird backend runs directly (executeDirect, what the
// console and quendra-batch run use): which ones take the one-call path of a
// single-row INSERT ... VALUES, that every path reports what the server
// counts, fails with the server's error and commits or rolls back as before,
// and that a statement outside a transaction costs one transaction only.
#include "db/BackendNames.h"
#include "db/DbError.h"
#include "db/Driver.h"
#include "db/firebird/FirebirdBackend.h"
#include "db/firebird/FirebirdSingleRowInsert.h"
#include "support/FirebirdTestFolder.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

// Builds the connection settings for every attachment in these tests, with only the database file
// varying, so an attachment opened inside a test from the same path reaches the very file m_db
// uses.
TConnectionSettings settingsFor(const QString &database)
{
    TConnectionSettings settings;
    settings.driverName = QStringLiteral("Interbase");
    settings.libraryName = BackendNames::FirebirdLibrary;
    settings.vendorLib = BackendNames::FirebirdClient;
    settings.params.setValue(QStringLiteral("Database"), database);
    settings.params.setValue(QStringLiteral("User_Name"), QStringLiteral("sysdba"));
    settings.params.setValue(QStringLiteral("Password"), QStringLiteral("masterkey"));
    // The connection's set matches the WIN1252 set init creates each database with, so connection
    // and database agree on how literal text is encoded.
    settings.params.setValue(QStringLiteral("ServerCharSet"), QStringLiteral("WIN1252"));
    settings.params.setValue(QStringLiteral("Interbase TransIsolation"), QStringLiteral("readcommited"));
    return settings;
}

// Runs a query directly and returns the first column of its first row, or an invalid QVariant when
// there is no row; the tests compare that invalid value with their empty expectation for a missing
// ID 3.
QVariant scalar(DriverConnection &connection, const QString &sql)
{
    const auto cursor = connection.openDirect(sql);
    return cursor->next() ? cursor->value(0) : QVariant();
}

// Runs action and returns the DbError it throws; exceptions of any other type are not caught and
// leave the test.
DbError errorOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const DbError &error) {
        return error;
    }
    // Reached only when action threw nothing: this placeholder has native code 0 and a message
    // matching no expected text, so a statement that wrongly succeeds fails the comparisons that
    // follow instead of passing silently.
    return DbError(QStringLiteral("<no error>"), 0);
}

} // namespace

class TestFirebirdDirect : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void singleRowInsertIsRecognised_data();
    void singleRowInsertIsRecognised();

    void directStatementsReportWhatTheServerCounts_data();
    void directStatementsReportWhatTheServerCounts();
    void failingInsertGivesTheServersErrorAndKeepsNothing_data();
    void failingInsertGivesTheServersErrorAndKeepsNothing();
    void insertsInAnExplicitTransactionRollBack();
    void directStatementOutsideATransactionUsesOneTransaction_data();
    void directStatementOutsideATransactionUsesOneTransaction();
    void questionMarkInALiteralIsNoMarker();

private:
    // Holds the lock folder and every database file of the run; it lives as long as the test
    // object, so the files outlive each single test.
    QTemporaryDir m_dir;
    QString m_path;
    std::unique_ptr<DriverConnection> m_db;
    // Counts the databases made so far; init raises it before use, so the first test row gets
    // db1.fdb, the next db2.fdb, and no row sees tables or rows that another left behind.
    int m_databaseNumber = 0;
};

void TestFirebirdDirect::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(FirebirdTestFolder::useLockFolderIn(m_dir.path()));
}

void TestFirebirdDirect::init()
{
    m_path = m_dir.filePath(QStringLiteral("db%1.fdb").arg(++m_databaseNumber));
    // Each data row starts on a new database holding only the empty table T made below, so counts
    // and IDs in the checks start from zero.
    CreateFirebirdDatabase(m_path, QStringLiteral("WIN1252"));
    m_db = CreateFirebirdBackend()->connect(settingsFor(m_path));
    m_db->executeDirect(QStringLiteral("create table T (ID integer not null primary key, NAME varchar(40))"));
}

void TestFirebirdDirect::cleanup()
{
    // Closes the attachment before the next init creates a new database; attachments that a test
    // opens itself are locals and close at the end of that test.
    m_db.reset();
}

void TestFirebirdDirect::singleRowInsertIsRecognised_data()
{
    QTest::addColumn<QString>("sql");
    // single tells whether IsFirebirdSingleRowInsert accepts the statement for the one-call path.
    QTest::addColumn<bool>("single");

    QTest::newRow("plain") << "insert into T values (1, 'a')" << true;
    QTest::newRow("columns, upper case") << "INSERT INTO T (ID, NAME) VALUES (1, 'a')" << true;
    // A leading block comment, a quoted table name and a literal holding "values (", a doubled
    // quote and "--" must all be read through, so none of them ends the statement early.
    QTest::newRow("quoted name, tricky literal")
        << "/* lead */ insert into \"T\" values (1, 'x) values (2'' -- ')" << true;
    QTest::newRow("comment behind") << "insert into T values (1, 'a') -- note" << true;
    QTest::newRow("closed block comment behind") << "insert into T values (1, 'a') /* ok */" << true;
    // Parentheses nest inside VALUES, so the check has to balance them instead of stopping at the
    // first closing one.
    QTest::newRow("subquery in the values") << "insert into T (ID) values ((select max(ID) from T) + 1)" << true;
    QTest::newRow("line break everywhere") << "insert\ninto\nT\n(ID)\nvalues\n(1)\n" << true;

    // Anything after the closing parenthesis other than a comment rejects the statement, so
    // RETURNING goes the general way.
    QTest::newRow("returning") << "insert into T values (1, 'a') returning ID" << false;
    // q-literals reject the statement outright; here a plain quote scanner would take the quote
    // inside q'{'}' for the start of a literal and miss the RETURNING.
    QTest::newRow("returning behind a q-literal with a quote")
        << "insert into T values (1, q'{'}') returning q'{)'}'" << false;
    QTest::newRow("q-literal, which the one-call path cannot read")
        << "insert into T values (1, q'{it's (a)}')" << false;
    QTest::newRow("select as source") << "insert into T select ID, NAME from U" << false;
    QTest::newRow("default values") << "insert into T default values" << false;
    QTest::newRow("update or insert") << "update or insert into T values (1, 'a') matching (ID)" << false;
    // A "?" outside a literal rejects; questionMarkInALiteralIsNoMarker covers a "?" inside one.
    QTest::newRow("marker") << "insert into T values (?, 'a')" << false;
    QTest::newRow("two statements") << "insert into T values (1, 'a'); insert into T values (2, 'b')" << false;
    // Even a lone trailing semicolon rejects the statement, just like a second statement does.
    QTest::newRow("terminator") << "insert into T values (1, 'a');" << false;
    QTest::newRow("unclosed comment") << "insert into T values (1, 'a') /* open" << false;
    QTest::newRow("unclosed literal") << "insert into T values (1, 'open)" << false;
    QTest::newRow("extra parenthesis") << "insert into T values (1, 'a'))" << false;
    // INSERT and INTO must be separate words; "insertinto" is no keyword.
    QTest::newRow("keyword glued to a name") << "insertinto T values (1)" << false;
    QTest::newRow("not an insert") << "delete from T" << false;
    QTest::newRow("empty") << "" << false;
}

void TestFirebirdDirect::singleRowInsertIsRecognised()
{
    QFETCH(QString, sql);
    QFETCH(bool, single);
    QCOMPARE(IsFirebirdSingleRowInsert(sql), single);
}

void TestFirebirdDirect::directStatementsReportWhatTheServerCounts_data()
{
    QTest::addColumn<QString>("sql");
    // affected is what executeDirect returns, rowsInT the count another attachment sees
    // afterwards, nameOf3 the NAME of ID 3 or an invalid QVariant when that row is absent.
    QTest::addColumn<qint64>("affected");
    QTest::addColumn<int>("rowsInT");
    QTest::addColumn<QVariant>("nameOf3");

    // T holds IDs 1 and 2 before each row; V is a view on T whose insert
    // trigger writes nothing (the server counts the row all the same).
    const QVariant none;
    // The literal text "values (4" is data: one row goes in, T grows from 2 to 3, and ID 3 holds
    // the literal's content.
    QTest::newRow("single-row insert")
        << "insert into T values (3, 'x) values (4')" << qint64(1) << 3 << QVariant(u"x) values (4"_qs);
    QTest::newRow("single-row insert, q-literal")
        << "insert into T values (3, q'{it's (a)}')" << qint64(1) << 3 << QVariant(u"it's (a)"_qs);
    QTest::newRow("single-row insert, quotes in comments")
        << "/* it's */ insert into T values (3, 'c') -- it's\n" << qint64(1) << 3 << QVariant(u"c"_qs);
    QTest::newRow("single-row insert, double-quoted name with a quote")
        << "insert into \"T\" (\"ID\", NAME) values (3, 'it''s')" << qint64(1) << 3 << QVariant(u"it's"_qs);
    QTest::newRow("single-row insert, umlauts")
        << "insert into T (ID, NAME) values (3, 'Köln')" << qint64(1) << 3 << QVariant(u"Köln"_qs);
    // The trigger writes nothing, so T keeps its 2 rows and ID 3 is absent, yet executeDirect must
    // still return 1.
    QTest::newRow("insert into a view whose trigger writes nothing")
        << "insert into V values (3, 'v')" << qint64(1) << 2 << none;
    // The select reads both existing rows and adds IDs 11 and 12: 2 affected, 4 rows in T.
    QTest::newRow("insert from a select") << "insert into T select ID + 10, NAME from T" << qint64(2) << 4 << none;
    QTest::newRow("insert returning")
        << "insert into T values (3, 'r') returning ID" << qint64(1) << 3 << QVariant(u"r"_qs);
    // Both rows change: 2 affected, still 2 rows, and no ID 3.
    QTest::newRow("update") << "update T set NAME = 'u'" << qint64(2) << 2 << none;
    // Only ID 1 goes: 1 affected, 1 row left.
    QTest::newRow("delete") << "delete from T where ID = 1" << qint64(1) << 1 << none;
}

void TestFirebirdDirect::directStatementsReportWhatTheServerCounts()
{
    QFETCH(QString, sql);
    QFETCH(qint64, affected);
    QFETCH(int, rowsInT);
    QFETCH(QVariant, nameOf3);

    // View and trigger are made again in every row, because init gives every row a new database.
    m_db->executeDirect(QStringLiteral("create view V (ID, NAME) as select ID, NAME from T"));
    m_db->executeDirect(QStringLiteral("create trigger V_BI for V before insert as begin end"));
    // These seed rows take the one-call path themselves, and must be committed before another
    // attachment can count them.
    m_db->executeDirect(QStringLiteral("insert into T values (1, 'a')"));
    m_db->executeDirect(QStringLiteral("insert into T values (2, 'b')"));

    QCOMPARE(m_db->executeDirect(sql), affected);
    // A statement outside a transaction must leave no transaction open behind it.
    QVERIFY(!m_db->inTransaction());
    // Committed: another attachment sees the change.
    const auto other = CreateFirebirdBackend()->connect(settingsFor(m_path));
    QCOMPARE(scalar(*other, QStringLiteral("select count(*) from T")).toInt(), rowsInT);
    QCOMPARE(scalar(*other, QStringLiteral("select NAME from T where ID = 3")), nameOf3);
}

void TestFirebirdDirect::failingInsertGivesTheServersErrorAndKeepsNothing_data()
{
    QTest::addColumn<bool>("explicitTransaction");
    QTest::newRow("own transaction") << false;
    QTest::newRow("explicit transaction") << true;
}

void TestFirebirdDirect::failingInsertGivesTheServersErrorAndKeepsNothing()
{
    QFETCH(bool, explicitTransaction);
    // Committed before any explicit transaction starts, so this row outlives everything that fails
    // later.
    m_db->executeDirect(QStringLiteral("insert into T values (1, 'a')"));
    if (explicitTransaction)
        m_db->startTransaction(TTransactionDesc{});

    // ID 1 exists already, so the server rejects this row for its primary key.
    const DbError duplicate = errorOf([&] { m_db->executeDirect(QStringLiteral("insert into T values (1, 'b')")); });
    QVERIFY2(duplicate.message().contains(QLatin1String("violation of PRIMARY or UNIQUE KEY constraint")),
             qPrintable(duplicate.message()));
    QCOMPARE(duplicate.nativeCode(), -803);
    QCOMPARE(duplicate.sqlState(), QStringLiteral("23000"));

    // NIX is no table in the database; the message must name it.
    const DbError unknownTable = errorOf([&] { m_db->executeDirect(QStringLiteral("insert into NIX values (1)")); });
    QVERIFY2(unknownTable.message().contains(QLatin1String("NIX")), qPrintable(unknownTable.message()));
    QCOMPARE(unknownTable.nativeCode(), -204);

    // The explicit transaction stays open and usable; outside one nothing is left open.
    QCOMPARE(m_db->inTransaction(), explicitTransaction);
    // After two failures the connection still takes an insert; in the explicit case it joins the
    // still-open transaction and is committed just below.
    QCOMPARE(m_db->executeDirect(QStringLiteral("insert into T values (2, 'c')")), 1);
    if (explicitTransaction)
        m_db->commit();
    // Two rows: ID 1 with 'a' from before and ID 2 with 'c'; the failed 'b' left nothing.
    QCOMPARE(scalar(*m_db, QStringLiteral("select count(*) from T")).toInt(), 2);
    QCOMPARE(scalar(*m_db, QStringLiteral("select NAME from T where ID = 1")), QVariant(QStringLiteral("a")));
    QCOMPARE(scalar(*m_db, QStringLiteral("select NAME from T where ID = 2")), QVariant(QStringLiteral("c")));
}

void TestFirebirdDirect::insertsInAnExplicitTransactionRollBack()
{
    // Opened before the transaction starts, so its reads come from a separate attachment that sees
    // only committed rows.
    const auto other = CreateFirebirdBackend()->connect(settingsFor(m_path));
    m_db->startTransaction(TTransactionDesc{});
    for (int id = 1; id <= 3; ++id)
        QCOMPARE(m_db->executeDirect(QStringLiteral("insert into T values (%1, 'a')").arg(id)), 1);
    // Inside the transaction the rows are there, for others not yet.
    QCOMPARE(scalar(*m_db, QStringLiteral("select count(*) from T")).toInt(), 3);
    QCOMPARE(scalar(*other, QStringLiteral("select count(*) from T")).toInt(), 0);
    m_db->rollback();
    // After the rollback even m_db counts 0, so executeDirect inside an explicit transaction
    // committed none of the three rows on its own.
    QCOMPARE(scalar(*m_db, QStringLiteral("select count(*) from T")).toInt(), 0);
}

void TestFirebirdDirect::directStatementOutsideATransactionUsesOneTransaction_data()
{
    QTest::addColumn<QString>("sql");
    // A single-row insert, an update and a table definition, so each kind of direct statement is
    // held to the same count.
    QTest::newRow("single-row insert") << "insert into T values (1, 'a')";
    QTest::newRow("update") << "update T set NAME = 'b'";
    QTest::newRow("definition") << "create table U (A integer)";
}

void TestFirebirdDirect::directStatementOutsideATransactionUsesOneTransaction()
{
    // Every transaction start writes the database header, with forced
    // writes a synchronous disk write. A query outside a transaction takes
    // two (a read-only one to prepare, one to read), so two queries around
    // the statement are four transactions apart plus what it took.
    QFETCH(QString, sql);
    // current_transaction gives the number of the transaction the query runs in, and that number
    // grows with each transaction started.
    const QString current = QStringLiteral("select current_transaction from rdb$database");
    // The first query of an attachment may take one more to read the catalogue.
    scalar(*m_db, current);
    const qint64 before = scalar(*m_db, current).toLongLong();
    m_db->executeDirect(sql);
    const qint64 after = scalar(*m_db, current).toLongLong();
    // The difference is pinned at 3 for every row, so each kind of statement must cost the same
    // number of transactions; any extra one shows up as 4.
    QCOMPARE(after - before, qint64(3));
}

void TestFirebirdDirect::questionMarkInALiteralIsNoMarker()
{
    // The "?" sits inside a literal, so no parameter is expected and both statements change one
    // row.
    QCOMPARE(m_db->executeDirect(QStringLiteral("insert into T values (1, 'wer?')")), 1);
    QCOMPARE(m_db->executeDirect(QStringLiteral("update T set NAME = 'wie?' where NAME = 'wer?'")), 1);
    QCOMPARE(scalar(*m_db, QStringLiteral("select NAME from T where ID = 1")), QVariant(QStringLiteral("wie?")));
    // A real marker still fails as before: nothing can give it a value.
    const DbError error = errorOf([&] { m_db->executeDirect(QStringLiteral("insert into T values (?, 'a')")); });
    // The backend's own message: the statement expects 1 parameter and 0 were given.
    QCOMPARE(error.message(), QStringLiteral("Die Anweisung erwartet 1 Parameter, übergeben wurden 0."));
}

QTEST_GUILESS_MAIN(TestFirebirdDirect)
#include "tst_firebirddirect.moc"
