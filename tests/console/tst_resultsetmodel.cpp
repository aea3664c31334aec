// The console's result model on embedded Firebird and on MariaDB: packets
// of 100 rows as the view asks, fetching all, the texts and values it shows,
// its columns, and the editing contract (buffering a row, posting, reverting,
// inserting and removing) under QAbstractItemModelTester.
#include "console/ResultSetModel.h"
#include "db/DbError.h"
#include "db/SqlConnection.h"

#include "tst_resultsetmodel_backends.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace ResultSetTest;

namespace {

// Sets the default locale, which the model reads when it opens, for one scope.
class LocaleScope
{
public:
    // m_previous is a member, so it is constructed before this body runs and holds the default
    // that was in force until now; only then does setDefault switch to the given locale.
    explicit LocaleScope(const QLocale &locale) { QLocale::setDefault(locale); }
    // Restores that earlier default when the scope ends, so a locale set by one test does not
    // reach the next.
    ~LocaleScope() { QLocale::setDefault(m_previous); }
    // Copying is forbidden so that only one object restores the saved default.
    LocaleScope(const LocaleScope &) = delete;
    LocaleScope &operator=(const LocaleScope &) = delete;

private:
    QLocale m_previous;
};

} // namespace

class TestResultSetModel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data();
    void initTestCase();
    void init();
    void cleanup();

    void packetsOfHundredRows_data();
    void packetsOfHundredRows();
    void fetchAllAnnouncesTheRestAtOnce();
    void textsValuesAndColumns();
    void numbersInTheUsersForm_data();
    void numbersInTheUsersForm();
    void statementRunsAsTyped();
    void failedOpenLeavesTheModelEmpty();
    void closeRemovesRowsAndColumns();
    void sortingOrdersAllRows();
    void brokenConnectionEndsFetchingWithItsError();

    void editsWaitForSubmit();
    void revertRestoresTheRow();
    void editingAnotherRowPostsThePendingOne();
    void unchangedValueWritesNothing();
    void unfitInputIsRefused_data();
    void unfitInputIsRefused();
    void newRowLeftEmptyDisappears();
    void removingThePendingNewRowWritesNothing();
    void removingSeveralRows();
    void insertOneRowAtATime();
    void writingWhileRowsAreStillComing();

private:
    void createCustomers(int rows);
    QVariant nameOf(int id);
    int countRows(const QString &table);
    std::unique_ptr<ResultSetModel> openModel(const QString &statement);

    // One temporary directory for the whole run; it holds each test's database files and the
    // Firebird lock folder set in initTestCase.
    QTemporaryDir m_dir;
    // Incremented in init(), so every test function and backend row gets a database of its own,
    // numbered 1, 2, 3 and so on.
    int m_number = 0;
    std::unique_ptr<TestDatabase> m_db;
    // The connection the model runs its statements and writes on.
    std::unique_ptr<SqlConnection> m_connection;
    // A second connection for reading back, so checks see the database rather than what the
    // model's own connection has in hand; in the MariaDB break test it also kills the first
    // connection.
    std::unique_ptr<SqlConnection> m_check;
};

void TestResultSetModel::initTestCase_data()
{
    // Each backend becomes a global data row, so every test function below runs once per backend;
    // init() reads the row back with QFETCH_GLOBAL.
    addBackendRows();
}

void TestResultSetModel::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Points the embedded Firebird lock folder into the temporary directory; if that fails, QtTest
    // runs none of the tests.
    QVERIFY(FirebirdTestFolder::useLockFolderIn(m_dir.path()));
}

void TestResultSetModel::init()
{
    QFETCH_GLOBAL(Backend, backend);
    // For the MariaDB row the macro may skip the test; this happens before any database is
    // created.
    if (backend == Backend::MariaDb)
        QUENDRA_SKIP_WITHOUT_MARIADB();
    m_db = std::make_unique<TestDatabase>(backend, m_dir.path(), ++m_number);
    m_connection = m_db->connect();
    m_check = m_db->connect();
}

void TestResultSetModel::cleanup()
{
    // Connections are dropped before the database object they were opened through, in the reverse
    // order of init().
    m_check.reset();
    m_connection.reset();
    m_db.reset();
}

void TestResultSetModel::createCustomers(int rows)
{
    // NOTIZ takes the backend's text blob type, which the model later reports as ftMemo; ID is the
    // only NOT NULL column.
    m_connection->executeDirect(QStringLiteral("create table KUNDEN (ID integer not null primary key, NAME varchar(40), "
                                               "BETRAG numeric(12,2), GEBOREN date, NOTIZ %1)")
                                    .arg(m_db->textBlobType()));
    // With zero rows the table stays empty; otherwise, as the checks below rely on, rows get IDs
    // from 1 upward and names of the form "Name n".
    if (rows > 0)
        m_db->fillNumbered(*m_connection, QStringLiteral("KUNDEN"), rows);
}

QVariant TestResultSetModel::nameOf(int id)
{
    // Reads through m_check; when no row has that ID, the tests compare the result with an invalid
    // QVariant.
    return scalar(*m_check, QStringLiteral("select NAME from KUNDEN where ID = %1").arg(id));
}

int TestResultSetModel::countRows(const QString &table)
{
    return scalar(*m_check, QStringLiteral("select count(*) from %1").arg(table)).toInt();
}

std::unique_ptr<ResultSetModel> TestResultSetModel::openModel(const QString &statement)
{
    auto model = std::make_unique<ResultSetModel>();
    // open() throws DbError on failure, and the exception passes on to the caller of openModel.
    model->open(*m_connection, statement);
    return model;
}

void TestResultSetModel::packetsOfHundredRows_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("afterOpen");
    QTest::addColumn<QList<int>>("afterEachFetch");

    QTest::newRow("empty") << 0 << 0 << QList<int>{};
    QTest::newRow("one") << 1 << 1 << QList<int>{};
    QTest::newRow("99") << 99 << 99 << QList<int>{};
    // Exactly 100 rows need no further fetch: canFetchMore must already be false after open, so
    // the end of the rows is known without another packet.
    QTest::newRow("exactly one packet") << 100 << 100 << QList<int>{};
    QTest::newRow("101") << 101 << 100 << QList<int>{101};
    QTest::newRow("250") << 250 << 100 << QList<int>{200, 250};
    QTest::newRow("300") << 300 << 100 << QList<int>{200, 300};
}

void TestResultSetModel::packetsOfHundredRows()
{
    QFETCH(int, rows);
    QFETCH(int, afterOpen);
    QFETCH(QList<int>, afterEachFetch);

    createCustomers(rows);
    ResultSetModel model;
    // The tester checks the model's consistency on every signal it emits and reports breaches as
    // test failures.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.open(*m_connection, QStringLiteral("select * from KUNDEN order by ID"));
    QCOMPARE(model.rowCount(), afterOpen);
    QCOMPARE(model.columnCount(), 5);
    for (const int expected : afterEachFetch) {
        QVERIFY(model.canFetchMore());
        model.fetchMore();
        QCOMPARE(model.rowCount(), expected);
    }
    QVERIFY(!model.canFetchMore());
    // One more fetchMore after the end must change nothing.
    model.fetchMore();
    QCOMPARE(model.rowCount(), rows);
    // The rows arrive in order, none twice.
    for (int row = 0; row < rows; ++row)
        QCOMPARE(model.data(model.index(row, 0), Qt::EditRole).toString(), QString::number(row + 1));
    QVERIFY(model.fetchError().isEmpty());
}

void TestResultSetModel::fetchAllAnnouncesTheRestAtOnce()
{
    createCustomers(250);
    ResultSetModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.open(*m_connection, QStringLiteral("select ID, NAME from KUNDEN order by ID"));
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    model.fetchAll();
    QCOMPARE(inserted.count(), 1);
    // The spy is created after open, so only fetchAll's insertion counts; arguments 1 and 2 of
    // rowsInserted are the first and last row, here 100 and 249 for the 150 missing rows.
    QCOMPARE(inserted.at(0).at(1).toInt(), 100);
    QCOMPARE(inserted.at(0).at(2).toInt(), 249);
    QCOMPARE(model.rowCount(), 250);
    QVERIFY(!model.canFetchMore());
    QCOMPARE(model.data(model.index(249, 1)).toString(), QStringLiteral("Name 250"));
    // A second fetchAll on a complete result must emit no further rowsInserted.
    model.fetchAll();
    QCOMPARE(inserted.count(), 1);

    auto counted = openModel(QStringLiteral("select ID from KUNDEN"));
    QCOMPARE(counted->rowCount(), 100);
    // Asking for the total count reads the remaining rows, so rowCount is 250 afterwards instead
    // of 100.
    QCOMPARE(counted->totalRowCount(), 250);
    QCOMPARE(counted->rowCount(), 250);
}

void TestResultSetModel::textsValuesAndColumns()
{
    // German formats give a decimal comma and dd.MM.yyyy: "-12,50" for -12.5 with scale 2, and
    // "01.02.2003" for the date.
    const LocaleScope german{QLocale(QLocale::German, QLocale::Germany)};
    createCustomers(0);
    m_connection->executeDirect(QStringLiteral("insert into KUNDEN values (1, 'Müller', -12.5, '2003-02-01', 'Notiz')"));
    // The second row sets only ID, so columns 1 to 4 of row 1 are NULL.
    m_connection->executeDirect(QStringLiteral("insert into KUNDEN (ID) values (2)"));
    ResultSetModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.open(*m_connection, QStringLiteral("select ID, NAME, BETRAG, GEBOREN, NOTIZ from KUNDEN order by ID"));

    const QStringList shown = {model.data(model.index(0, 0)).toString(), model.data(model.index(0, 1)).toString(),
                               model.data(model.index(0, 2)).toString(), model.data(model.index(0, 3)).toString(),
                               model.data(model.index(0, 4)).toString()};
    QCOMPARE(shown, (QStringList{"1", "Müller", "-12,50", "01.02.2003", "Notiz"}));
    // The editor gets the decimal in the same localised form as the display, with both digits of
    // the scale.
    QCOMPARE(model.data(model.index(0, 2), Qt::EditRole).toString(), QStringLiteral("-12,50"));
    for (int column = 1; column < 5; ++column) {
        // NULL shows as an empty text and is an invalid value.
        QCOMPARE(model.data(model.index(1, column)), QVariant(QString()));
        QVERIFY(!model.data(model.index(1, column), ResultSetModel::ValueRole).isValid());
    }
    QCOMPARE(model.data(model.index(0, 3), ResultSetModel::ValueRole), QVariant(QDate(2003, 2, 1)));
    // ValueRole keeps the decimal as text in C form, "-12.50", while SortRole gives the double
    // -12.5 for ordering.
    QCOMPARE(model.data(model.index(0, 2), ResultSetModel::ValueRole), QVariant(QStringLiteral("-12.50")));
    QCOMPARE(model.data(model.index(0, 2), ResultSetModel::SortRole), QVariant(-12.5));
    // Numeric columns are right-aligned; the text column gives no alignment at all.
    QCOMPARE(model.data(model.index(0, 0), Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));
    QVERIFY(!model.data(model.index(0, 1), Qt::TextAlignmentRole).isValid());

    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("NAME"));
    QCOMPARE(model.headerData(4, Qt::Horizontal).toString(), QStringLiteral("NOTIZ"));
    // The lookup ignores case: "geboren" finds GEBOREN at 3.
    QCOMPARE(model.fieldIndex(QStringLiteral("geboren")), 3);
    QCOMPARE(model.fieldType(0), ftInteger);
    QCOMPARE(model.fieldType(1), ftString);
    // Size, precision and scale come from varchar(40) and numeric(12,2) in createCustomers.
    QCOMPARE(model.fieldSize(1), 40);
    QCOMPARE(model.field(2).scale, 2);
    QCOMPARE(model.field(2).precision, 12);
    QCOMPARE(model.fieldType(3), ftDate);
    QCOMPARE(model.fieldType(4), ftMemo);
    // Nullability follows the NOT NULL on ID.
    QVERIFY(!model.fieldNullable(0));
    QVERIFY(model.fieldNullable(1));
    // The table name comes from the single table in the select.
    QCOMPARE(model.tableName(), QStringLiteral("KUNDEN"));
    QVERIFY(model.flags(model.index(0, 1)).testFlag(Qt::ItemIsEditable));
}

void TestResultSetModel::numbersInTheUsersForm_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("stored");

    // A German comma is the decimal separator, never a thousands separator.
    QTest::newRow("German comma") << "de_DE" << QStringList{"1,25", "1234,5"} << "1,234" << 1.234;
    // With de_DE a dot groups digits, so "1.234" stores 1234, while "1,234" in the row above
    // stores 1.234.
    QTest::newRow("German grouping") << "de_DE" << QStringList{"1,25", "1234,5"} << "1.234" << 1234.0;
    // Under de_DE, "0.125" is expected to store 0.125, read in the C form.
    QTest::newRow("German reads the C form it cannot read itself")
        << "de_DE" << QStringList{"1,25", "1234,5"} << "0.125" << 0.125;
    // With en_US the comma groups digits, so "1,234" stores 1234.
    QTest::newRow("US") << "en_US" << QStringList{"1.25", "1234.5"} << "1,234" << 1234.0;
}

void TestResultSetModel::numbersInTheUsersForm()
{
    QFETCH(QString, locale);
    QFETCH(QStringList, shown);
    QFETCH(QString, typed);
    QFETCH(double, stored);
    const LocaleScope scope{QLocale(locale)};
    // This test uses its own table, with a numeric and a double column, instead of KUNDEN.
    m_connection->executeDirect(
        QStringLiteral("create table ZAHLEN (ID integer not null primary key, BETRAG numeric(12,2), D double precision)"));
    m_connection->executeDirect(QStringLiteral("insert into ZAHLEN values (1, 1.25, 1234.5)"));
    auto model = openModel(QStringLiteral("select ID, BETRAG, D from ZAHLEN"));
    QCOMPARE(model->data(model->index(0, 1)).toString(), shown.at(0));
    // Shown with the thousands separator; the editor gets the number without it.
    const QString grouped = QLocale(locale).toString(1234.5, 'f', 1);
    QCOMPARE(model->data(model->index(0, 2)).toString(), grouped);
    QVERIFY(grouped.size() == shown.at(1).size() + 1);
    QCOMPARE(model->data(model->index(0, 2), Qt::EditRole).toString(), shown.at(1));

    // The shown texts read back as the same values: closing an editor unchanged writes nothing.
    QVERIFY(model->setData(model->index(0, 1), model->data(model->index(0, 1), Qt::EditRole)));
    QVERIFY(model->setData(model->index(0, 2), model->data(model->index(0, 2), Qt::EditRole)));
    QVERIFY(!model->hasPendingRow());

    // The typed text is parsed in the current locale as the data rows list, then written by submit
    // and read back through m_check.
    QVERIFY(model->setData(model->index(0, 2), typed));
    QVERIFY(model->submit());
    QCOMPARE(scalar(*m_check, QStringLiteral("select D from ZAHLEN where ID = 1")).toDouble(), stored);
}

void TestResultSetModel::statementRunsAsTyped()
{
    createCustomers(3);
    // Colons belong to the server: no parameters are looked for.
    const QString statement = QStringLiteral("select ID, ':name' as T from KUNDEN where NAME <> ':x' order by ID");
    auto model = openModel(statement);
    QCOMPARE(model->statement(), statement);
    QCOMPARE(model->rowCount(), 3);
    QCOMPARE(model->data(model->index(2, 1)).toString(), QStringLiteral(":name"));
}

void TestResultSetModel::failedOpenLeavesTheModelEmpty()
{
    createCustomers(3);
    ResultSetModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.open(*m_connection, QStringLiteral("select * from KUNDEN"));
    // The failed open must not leave the earlier result behind: the model ends up closed and
    // empty.
    QVERIFY_THROWS_EXCEPTION(DbError, model.open(*m_connection, QStringLiteral("select * from GIBT_ES_NICHT")));
    QVERIFY(!model.isOpen());
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.columnCount(), 0);
    QVERIFY(!model.canFetchMore());
    // A closed model refuses inserts and edits.
    QVERIFY(!model.insertRows(0, 1));
    QVERIFY(!model.setData(model.index(0, 0), 1));
    // The model can be opened again after the failure.
    model.open(*m_connection, QStringLiteral("select * from KUNDEN"));
    QCOMPARE(model.rowCount(), 3);
}

void TestResultSetModel::closeRemovesRowsAndColumns()
{
    // 150 rows leave 50 unfetched, so close() ends a result that is still being read.
    createCustomers(150);
    ResultSetModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.open(*m_connection, QStringLiteral("select * from KUNDEN"));
    model.close();
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.columnCount(), 0);
    QVERIFY(!model.canFetchMore());
    QVERIFY(!model.isOpen());
    // The connection is free for other work.
    QCOMPARE(scalar(*m_connection, QStringLiteral("select count(*) from KUNDEN")).toInt(), 150);
}

void TestResultSetModel::sortingOrdersAllRows()
{
    createCustomers(250);
    m_connection->executeDirect(QStringLiteral("update KUNDEN set NAME = NULL where ID = 7"));
    m_connection->executeDirect(QStringLiteral("update KUNDEN set BETRAG = 10.5 where ID < 5"));
    m_connection->executeDirect(QStringLiteral("update KUNDEN set BETRAG = 9.75 where ID = 5"));
    ResultSetModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Only the first 100 rows are loaded at this point, yet sorting has to order all 250.
    model.open(*m_connection, QStringLiteral("select ID, NAME, BETRAG from KUNDEN order by ID"));
    // A persistent index on "Name 2" must follow its row through the sort.
    const QPersistentModelIndex second(model.index(1, 1));
    model.sort(1, Qt::AscendingOrder);
    QCOMPARE(model.rowCount(), 250);
    // Names compare as text, so "Name 10" and "Name 100" come before "Name 2"; the NULL name of ID
    // 7 comes first.
    QCOMPARE(model.data(model.index(0, 0)).toString(), QStringLiteral("7"));
    QCOMPARE(model.data(model.index(1, 1)).toString(), QStringLiteral("Name 1"));
    QCOMPARE(model.data(model.index(2, 1)).toString(), QStringLiteral("Name 10"));
    QCOMPARE(model.data(model.index(3, 1)).toString(), QStringLiteral("Name 100"));
    QCOMPARE(model.data(model.index(249, 1)).toString(), QStringLiteral("Name 99"));
    QCOMPARE(second.data().toString(), QStringLiteral("Name 2"));
    model.sort(1, Qt::DescendingOrder);
    QCOMPARE(model.data(model.index(0, 1)).toString(), QStringLiteral("Name 99"));
    // Descending order puts the NULL name last, at row 249.
    QCOMPARE(model.data(model.index(249, 0)).toString(), QStringLiteral("7"));
    // Decimals by value, equal values keep their order, NULL first.
    model.sort(0);
    model.sort(2);
    // Amounts compare by value: 9.75 of ID 5 sorts before 10.5, though as text "10.5" would come
    // first; IDs 1 to 4, all 10.5, keep ID order in rows 246 to 249.
    QCOMPARE(model.data(model.index(245, 0)).toString(), QStringLiteral("5"));
    for (int row = 246; row < 250; ++row)
        QCOMPARE(model.data(model.index(row, 0), Qt::EditRole).toString(), QString::number(row - 245));
    QVERIFY(!model.data(model.index(0, 2), ResultSetModel::ValueRole).isValid());
    // Rows are still written back by their own values after sorting.
    QVERIFY(model.setData(model.index(249, 1), QStringLiteral("Vier")));
    QVERIFY(model.submit());
    QCOMPARE(nameOf(4).toString(), QStringLiteral("Vier"));
}

void TestResultSetModel::brokenConnectionEndsFetchingWithItsError()
{
    // Only the MariaDB server lets a connection be ended from outside, so other backends skip this
    // test.
    if (m_db->backend() != Backend::MariaDb)
        QSKIP("Eine Verbindung von außen zu beenden geht nur beim Server.");
    // The server's ID for the model's connection, used below to kill it from m_check.
    const qlonglong id = scalar(*m_connection, QStringLiteral("select connection_id()")).toLongLong();
    // Raises the session's limit on recursive steps so that the statement below can count to
    // 200000.
    m_connection->executeDirect(QStringLiteral("set session max_recursive_iterations = 1000000"));
    // Far more data than the socket buffers hold, so that the rows still
    // have to come from the server when the connection is gone.
    ResultSetModel model;
    model.open(*m_connection, QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n "
                                             "where i < 200000) select i, repeat('x', 200) from n"));
    // The spy starts after open, so only failures during fetchAll count.
    QSignalSpy failed(&model, &ResultSetModel::fetchFailed);
    QCOMPARE(model.rowCount(), 100);
    // After the first packet, the second connection ends the first while most rows are still on
    // the server.
    m_check->executeDirect(QStringLiteral("kill %1").arg(id));
    model.fetchAll();
    // The error is reported exactly once and fetchAll ends instead of throwing; the signal's text
    // equals fetchError().
    QCOMPARE(failed.count(), 1);
    QVERIFY(!model.fetchError().isEmpty());
    QCOMPARE(failed.at(0).at(0).toString(), model.fetchError());
    // Some rows beyond the first packet may have been read before the break, but never all 200000.
    QVERIFY(model.rowCount() >= 100);
    QVERIFY(model.rowCount() < 200000);
    QVERIFY(!model.canFetchMore());
    // The rows read before the break stay, complete.
    const int last = model.rowCount() - 1;
    // The last row kept has its full ID and all 200 characters of its text.
    QCOMPARE(model.data(model.index(last, 0), Qt::EditRole).toString(), QString::number(last + 1));
    QCOMPARE(model.data(model.index(last, 1)).toString(), QString(200, u'x'));
}

void TestResultSetModel::editsWaitForSubmit()
{
    createCustomers(3);
    ResultSetModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.open(*m_connection, QStringLiteral("select ID, NAME from KUNDEN order by ID"));
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // The edit emits one dataChanged for the cell and makes the row pending, while the database
    // keeps "Name 2" until submit.
    QVERIFY(model.setData(model.index(1, 1), QStringLiteral("Neu")));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(model.pendingRow(), 1);
    QCOMPARE(model.data(model.index(1, 1)).toString(), QStringLiteral("Neu"));
    QCOMPARE(nameOf(2).toString(), QStringLiteral("Name 2"));
    QVERIFY(model.submit());
    QVERIFY(!model.hasPendingRow());
    QCOMPARE(nameOf(2).toString(), QStringLiteral("Neu"));
    QCOMPARE(model.data(model.index(1, 1)).toString(), QStringLiteral("Neu"));
    // The written row is found by its new values the next time.
    QVERIFY(model.setData(model.index(1, 1), QStringLiteral("Neuer")));
    QVERIFY(model.submit());
    QCOMPARE(nameOf(2).toString(), QStringLiteral("Neuer"));
}

void TestResultSetModel::revertRestoresTheRow()
{
    createCustomers(3);
    ResultSetModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.open(*m_connection, QStringLiteral("select ID, NAME from KUNDEN order by ID"));
    QVERIFY(model.setData(model.index(0, 1), QStringLiteral("Weg")));
    // The spy starts after the edit, so it counts only the dataChanged from revert.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.revert();
    QCOMPARE(changed.count(), 1);
    QVERIFY(!model.hasPendingRow());
    QCOMPARE(model.data(model.index(0, 1)).toString(), QStringLiteral("Name 1"));
    // submit with nothing pending succeeds and writes nothing.
    QVERIFY(model.submit());
    QCOMPARE(nameOf(1).toString(), QStringLiteral("Name 1"));
}

void TestResultSetModel::editingAnotherRowPostsThePendingOne()
{
    createCustomers(3);
    auto model = openModel(QStringLiteral("select ID, NAME from KUNDEN order by ID"));
    QVERIFY(model->setData(model->index(0, 1), QStringLiteral("Erste")));
    // Both edits of row 0, the name and the ID from 1 to 10, are buffered in one pending row.
    QVERIFY(model->setData(model->index(0, 0), QStringLiteral("10")));
    QCOMPARE(nameOf(1).toString(), QStringLiteral("Name 1"));
    // Starting an edit on row 2 first posts row 0: the row found by ID 1 now has ID 10 and the
    // name "Erste", and ID 1 is gone.
    QVERIFY(model->setData(model->index(2, 1), QStringLiteral("Dritte")));
    QCOMPARE(nameOf(10).toString(), QStringLiteral("Erste"));
    QCOMPARE(nameOf(1), QVariant());
    // Row 2 is pending now and not yet written.
    QCOMPARE(model->pendingRow(), 2);
    QCOMPARE(nameOf(3).toString(), QStringLiteral("Name 3"));
}

void TestResultSetModel::unchangedValueWritesNothing()
{
    createCustomers(2);
    auto model = openModel(QStringLiteral("select ID, NAME, BETRAG from KUNDEN order by ID"));
    // Both values match what the cells already show, so neither starts a pending row.
    QVERIFY(model->setData(model->index(0, 1), QStringLiteral("Name 1")));
    QVERIFY(model->setData(model->index(0, 2), QString()));
    QVERIFY(!model->hasPendingRow());
}

void TestResultSetModel::unfitInputIsRefused_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QVariant>("value");

    // Each row must be refused: text for the integer ID, 41 characters for varchar(40), three
    // decimals for numeric(12,2) and a 32nd of January.
    QTest::newRow("letters for a number") << 0 << QVariant(QStringLiteral("zehn"));
    QTest::newRow("too long for the column") << 1 << QVariant(QString(41, u'x'));
    QTest::newRow("three decimals for two") << 2 << QVariant(QStringLiteral("1,234"));
    QTest::newRow("no date") << 3 << QVariant(QStringLiteral("32.01.2020"));
}

void TestResultSetModel::unfitInputIsRefused()
{
    QFETCH(int, column);
    QFETCH(QVariant, value);

    createCustomers(2);
    auto model = openModel(QStringLiteral("select ID, NAME, BETRAG, GEBOREN from KUNDEN order by ID"));
    const QString before = model->data(model->index(0, column)).toString();
    // A refused value leaves no pending row and keeps the shown text as before.
    QVERIFY(!model->setData(model->index(0, column), value));
    QVERIFY(!model->hasPendingRow());
    QCOMPARE(model->data(model->index(0, column)).toString(), before);
    // A refusal does not turn the model read-only.
    QVERIFY(!model->isReadOnly());
    // Only the edit role is accepted; the same valid text through DisplayRole is refused.
    QVERIFY(!model->setData(model->index(0, 1), QStringLiteral("x"), Qt::DisplayRole));
}

void TestResultSetModel::newRowLeftEmptyDisappears()
{
    createCustomers(2);
    ResultSetModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.open(*m_connection, QStringLiteral("select ID, NAME from KUNDEN order by ID"));
    // The new row is pending from the start and shows empty cells.
    QVERIFY(model.insertRows(1, 1));
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(model.pendingRow(), 1);
    QCOMPARE(model.data(model.index(1, 1)).toString(), QString());
    // Editing the row below first drops the empty new row, so "row 2" is now row 1.
    QVERIFY(model.setData(model.index(2, 1), QStringLiteral("Zwei")));
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.pendingRow(), 1);
    QCOMPARE(model.data(model.index(1, 1)).toString(), QStringLiteral("Zwei"));
    // Only the edited existing row is written; the dropped new row never reaches the table.
    QVERIFY(model.submit());
    QCOMPARE(nameOf(2).toString(), QStringLiteral("Zwei"));
    QCOMPARE(countRows(QStringLiteral("KUNDEN")), 2);

    // Row 2 equals rowCount, so this appends; submitting the untouched row removes it and writes
    // nothing.
    QVERIFY(model.insertRows(2, 1));
    QVERIFY(model.submit());
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(countRows(QStringLiteral("KUNDEN")), 2);
}

void TestResultSetModel::removingThePendingNewRowWritesNothing()
{
    createCustomers(2);
    ResultSetModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.open(*m_connection, QStringLiteral("select ID, NAME from KUNDEN order by ID"));
    QVERIFY(model.insertRows(0, 1));
    QVERIFY(model.setData(model.index(0, 0), 5));
    // Removing the pending new row just drops it from the model, even with an ID entered.
    QVERIFY(model.removeRows(0, 1));
    QCOMPARE(model.rowCount(), 2);
    QVERIFY(!model.hasPendingRow());
    QCOMPARE(countRows(QStringLiteral("KUNDEN")), 2);
    QCOMPARE(model.data(model.index(0, 1)).toString(), QStringLiteral("Name 1"));
}

void TestResultSetModel::removingSeveralRows()
{
    createCustomers(5);
    ResultSetModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.open(*m_connection, QStringLiteral("select ID, NAME from KUNDEN order by ID"));
    // A pending change of a row that is removed is moot: the row is found by its original values.
    QVERIFY(model.setData(model.index(2, 1), QStringLiteral("geändert")));
    // Removes IDs 2 to 4, including ID 3 with its unposted new name.
    QVERIFY(model.removeRows(1, 3));
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.data(model.index(1, 0)).toString(), QStringLiteral("5"));
    const std::vector<QVariant> left = columnValues(*m_check, QStringLiteral("select ID from KUNDEN order by ID"));
    QCOMPARE(left.size(), std::size_t(2));
    QCOMPARE(left[0].toInt(), 1);
    QCOMPARE(left[1].toInt(), 5);
    // Rows 1 and 2 reach past the two rows left, and a negative start is out of range, so both
    // calls are refused.
    QVERIFY(!model.removeRows(1, 2));
    QVERIFY(!model.removeRows(-1, 1));
}

void TestResultSetModel::insertOneRowAtATime()
{
    createCustomers(2);
    auto model = openModel(QStringLiteral("select ID, NAME from KUNDEN order by ID"));
    // Rows go in one at a time, only at positions 0 to rowCount, and only at top level.
    QVERIFY(!model->insertRows(0, 2));
    QVERIFY(!model->insertRows(3, 1));
    QVERIFY(!model->insertRows(0, 1, model->index(0, 0)));
    QCOMPARE(model->rowCount(), 2);
}

void TestResultSetModel::writingWhileRowsAreStillComing()
{
    createCustomers(250);
    ResultSetModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.open(*m_connection, QStringLiteral("select ID, NAME from KUNDEN order by ID"));
    // 150 rows are still unread when the write and the delete below go over the same connection.
    QVERIFY(model.canFetchMore());
    QVERIFY(model.setData(model.index(0, 1), QStringLiteral("Während")));
    QVERIFY(model.submit());
    QVERIFY(model.removeRows(1, 1));
    model.fetchAll();
    // 250 rows minus the deleted ID 2 leave 249, so row 99 now holds ID 101.
    QCOMPARE(model.rowCount(), 249);
    QCOMPARE(model.data(model.index(99, 0)).toString(), QStringLiteral("101"));
    QCOMPARE(model.data(model.index(248, 0)).toString(), QStringLiteral("250"));
    QCOMPARE(nameOf(1).toString(), QStringLiteral("Während"));
    QCOMPARE(countRows(QStringLiteral("KUNDEN")), 249);
    QVERIFY(model.fetchError().isEmpty());
}

// No widgets are created, so the guiless main is enough.
QTEST_GUILESS_MAIN(TestResultSetModel)
#include "tst_resultsetmodel.moc"
