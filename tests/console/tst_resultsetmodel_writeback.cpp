// Writing the result model's rows back, on embedded Firebird and on MariaDB:
// edits, new and deleted rows of a single-table query land in the table,
// rows with NULLs are found, names are quoted and values bound; a join, a row
// changed or deleted by someone else, a constraint violation and a statement
// that would change more than one row each fail, leave the table as it was,
// drop the change and make the set read-only until it is opened again.
#include "console/ResultSetModel.h"
#include "db/SqlConnection.h"

#include "tst_resultsetmodel_backends.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace ResultSetTest;

// Each test gets its own numbered database and two connections: m_connection carries every read
// and write of the model, and m_other reads back or changes data as a separate client, so checks
// see what reached the table rather than what the model holds. Tests run once per backend row from
// initTestCase_data, and init builds the KUNDEN and AUFTRAG fixture before each one. cleanup
// releases both connections before the database. Failure cases share expectFailure, which checks
// the writeFailed signal, the stored error text and that every editing path is refused afterwards.
class TestResultSetWriteBack : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data();
    void initTestCase();
    void init();
    void cleanup();

    void editWritesTheTypedValues();
    void insertWritesTheAssignedColumns();
    void newRowShowsWhatTheServerFilledIn();
    void deleteRemovesTheRow();
    void editWhileLaterPacketsAreUnfetched();
    void rowsWithNullsAreFound();
    void largeTextColumnsDoNotStopTheWrite();
    void rowsWithFloatColumnsAreFound();
    void quotedNamesAndHostileValues();

    void failedWrites_data();
    void failedWrites();
    void failedInsertLeavesNoRow();
    void duplicateRowsAreNotChangedTogether();
    void readOnlyLastsUntilTheNextOpen();

private:
    void createCustomers();
    std::vector<QVariant> rowOf(int id);
    int countRows(const QString &table);
    void expectFailure(ResultSetModel &model, QSignalSpy &failed, const QString &detailPart);

    // Holds the database files and the lock folder for the whole run; each test's database is
    // created inside it.
    QTemporaryDir m_dir;
    // Raised before every test, so each test opens a database of its own.
    int m_number = 0;
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<SqlConnection> m_connection;
    // Second client on the same database: it changes rows behind the model's back and reads
    // results that do not depend on the model's cache.
    std::unique_ptr<SqlConnection> m_other;
};

void TestResultSetWriteBack::initTestCase_data()
{
    // Adds one row per backend; every test function runs for each, read through QFETCH_GLOBAL.
    addBackendRows();
}

void TestResultSetWriteBack::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Done once, before init creates the first TestDatabase in this folder.
    QVERIFY(FirebirdTestFolder::useLockFolderIn(m_dir.path()));
}

void TestResultSetWriteBack::init()
{
    QFETCH_GLOBAL(Backend, backend);
    if (backend == Backend::MariaDb)
        QUENDRA_SKIP_WITHOUT_MARIADB();
    // A new number per test means rows written or left behind by one test, failed ones included,
    // never reach the next.
    m_db = std::make_unique<TestDatabase>(backend, m_dir.path(), ++m_number);
    m_connection = m_db->connect();
    // A separate connection, so m_other's reads and changes go through a client other than the
    // model's.
    m_other = m_db->connect();
    createCustomers();
}

void TestResultSetWriteBack::cleanup()
{
    // Connections are released before the database they were opened on.
    m_other.reset();
    m_connection.reset();
    m_db.reset();
}

void TestResultSetWriteBack::createCustomers()
{
    // NOTIZ takes the backend's large text type, and unique (NAME) gives the "unique key" case a
    // constraint to break.
    m_connection->executeDirect(
        QStringLiteral("create table KUNDEN (ID integer not null primary key, NAME varchar(40), "
                       "BETRAG numeric(12,2), GEBOREN date, NOTIZ %1, unique (NAME))")
            .arg(m_db->textBlobType()));
    m_connection->executeDirect(QStringLiteral("create table AUFTRAG (NR integer not null primary key, KD integer)"));
    m_connection->executeDirect(QStringLiteral("insert into KUNDEN values (1, 'Müller', 10.50, '2001-02-03', 'eins')"));
    m_connection->executeDirect(QStringLiteral("insert into KUNDEN values (2, 'Meier', 20.00, '2002-03-04', NULL)"));
    // Row 3 sets only ID, so NAME, BETRAG, GEBOREN and NOTIZ are NULL; rowsWithNullsAreFound
    // relies on this.
    m_connection->executeDirect(QStringLiteral("insert into KUNDEN (ID) values (3)"));
    // One order for customer 1, so the join queries return exactly the Müller row.
    m_connection->executeDirect(QStringLiteral("insert into AUFTRAG values (100, 1)"));
}

std::vector<QVariant> TestResultSetWriteBack::rowOf(int id)
{
    // The column list is fixed, so index 1 is always NAME and 4 is NOTIZ, whatever query the model
    // was opened with.
    std::unique_ptr<DriverCursor> cursor = m_other->openDirect(
        QStringLiteral("select ID, NAME, BETRAG, GEBOREN, NOTIZ from KUNDEN where ID = %1").arg(id));
    std::vector<QVariant> row;
    // No matching row gives an empty vector; tests use empty() to prove a delete reached the
    // table.
    if (cursor->next()) {
        for (int column = 0; column < 5; ++column)
            row.push_back(cursor->value(column));
    }
    cursor->close();
    return row;
}

int TestResultSetWriteBack::countRows(const QString &table)
{
    // The table name is inserted as given, so quoted names must be passed already quoted.
    return scalar(*m_other, QStringLiteral("select count(*) from %1").arg(table)).toInt();
}

void TestResultSetWriteBack::expectFailure(ResultSetModel &model, QSignalSpy &failed, const QString &detailPart)
{
    // Exactly one writeFailed: argument 0 is the fixed headline, argument 1 the detail. An empty
    // detailPart matches any detail, since every string contains the empty string.
    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed.at(0).at(0).toString(), QStringLiteral("Diese Datenmenge kann nicht bearbeitet werden"));
    QVERIFY2(failed.at(0).at(1).toString().contains(detailPart, Qt::CaseInsensitive),
             qPrintable(failed.at(0).at(1).toString()));
    // The model keeps the same detail text that the signal carried.
    QCOMPARE(model.lastWriteError(), failed.at(0).at(1).toString());
    QVERIFY(model.isReadOnly());
    QVERIFY(!model.hasPendingRow());
    // After a failure cells stay enabled, so they can still be selected and read, but are no
    // longer editable.
    QVERIFY(!model.flags(model.index(0, 0)).testFlag(Qt::ItemIsEditable));
    QVERIFY(model.flags(model.index(0, 0)).testFlag(Qt::ItemIsEnabled));
    // Each editing path (setData, insertRows, removeRows) must refuse once the set is read-only.
    QVERIFY(!model.setData(model.index(0, 1), QStringLiteral("noch einmal")));
    QVERIFY(!model.insertRows(0, 1));
    QVERIFY(!model.removeRows(0, 1));
}

void TestResultSetWriteBack::editWritesTheTypedValues()
{
    ResultSetModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // select * with order by: the model must find the single table behind a star query.
    model.open(*m_connection, QStringLiteral("select * from KUNDEN order by ID"));
    QVERIFY(model.setData(model.index(0, 1), QStringLiteral("Müller-Lüdenscheidt")));
    // A comma decimal is accepted and stored into numeric(12,2); it reads back with a dot as
    // "1234567890.12".
    QVERIFY(model.setData(model.index(0, 2), QStringLiteral("1234567890,12")));
    // Day.month.year input; 29.02.2004 is a valid leap day and must reach the table as a date.
    QVERIFY(model.setData(model.index(0, 3), QStringLiteral("29.02.2004")));
    QVERIFY(model.submit());
    const std::vector<QVariant> written = rowOf(1);
    QCOMPARE(written.at(1).toString(), QStringLiteral("Müller-Lüdenscheidt"));
    QCOMPARE(written.at(2).toString(), QStringLiteral("1234567890.12"));
    QCOMPARE(written.at(3).toDate(), QDate(2004, 2, 29));
    // Columns not edited keep their values, and the neighbouring row 2 is untouched.
    QCOMPARE(written.at(4).toString(), QStringLiteral("eins"));
    QCOMPARE(rowOf(2).at(1).toString(), QStringLiteral("Meier"));
    QVERIFY(!model.isReadOnly());
}

void TestResultSetWriteBack::insertWritesTheAssignedColumns()
{
    ResultSetModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // NOTIZ is left out of the query, so the insert must name only the columns the set shows.
    model.open(*m_connection, QStringLiteral("select ID, NAME, BETRAG, GEBOREN from KUNDEN order by ID"));
    // rowCount is 3 here, so the pending row lands at index 3.
    QVERIFY(model.insertRows(model.rowCount(), 1));
    QVERIFY(model.setData(model.index(3, 0), QStringLiteral("4")));
    QVERIFY(model.setData(model.index(3, 1), QStringLiteral("Neu")));
    // "-0,5" stored in numeric(12,2) reads back as "-0.50".
    QVERIFY(model.setData(model.index(3, 2), QStringLiteral("-0,5")));
    QVERIFY(model.submit());
    const std::vector<QVariant> written = rowOf(4);
    QCOMPARE(written.size(), std::size_t(5));
    QCOMPARE(written.at(1).toString(), QStringLiteral("Neu"));
    QCOMPARE(written.at(2).toString(), QStringLiteral("-0.50"));
    // GEBOREN was never assigned, so the table holds NULL, seen as an invalid QVariant.
    QVERIFY(!written.at(3).isValid());
    QCOMPARE(countRows(QStringLiteral("KUNDEN")), 4);
    // The new row can be edited further: it is found by the values written.
    QVERIFY(model.setData(model.index(3, 1), QStringLiteral("Neuer")));
    QVERIFY(model.submit());
    QCOMPARE(rowOf(4).at(1).toString(), QStringLiteral("Neuer"));
}

void TestResultSetWriteBack::newRowShowsWhatTheServerFilledIn()
{
    QFETCH_GLOBAL(Backend, backend);
    // Each backend spells an automatically numbered key differently.
    const QString key = backend == Backend::Firebird ? QStringLiteral("integer generated by default as identity")
                                                     : QStringLiteral("integer auto_increment");
    m_connection->executeDirect(QStringLiteral("create table POSTEN (NR %1 primary key, TEXT varchar(20), "
                                               "MENGE integer default 7)")
                                    .arg(key));
    ResultSetModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.open(*m_connection, QStringLiteral("select NR, TEXT, MENGE from POSTEN"));
    QSignalSpy failed(&model, &ResultSetModel::writeFailed);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QVERIFY(model.insertRows(0, 1));
    QVERIFY(model.setData(model.index(0, 1), QStringLiteral("neu")));
    // Cleared so that only the dataChanged sent by submit is counted.
    changed.clear();
    QVERIFY(model.submit());
    QVERIFY2(failed.isEmpty(), failed.isEmpty() ? "" : qPrintable(failed.at(0).at(1).toString()));
    // The generated key and the default are shown, and the view is told.
    QCOMPARE(model.data(model.index(0, 0)).toString(), QStringLiteral("1"));
    QCOMPARE(model.data(model.index(0, 2)).toString(), QStringLiteral("7"));
    // A single dataChanged covers the refreshed row.
    QCOMPARE(changed.count(), 1);
    // So the new row is found again for the next change and for deleting it.
    QVERIFY(model.setData(model.index(0, 1), QStringLiteral("neuer")));
    QVERIFY(model.submit());
    QVERIFY2(failed.isEmpty(), failed.isEmpty() ? "" : qPrintable(failed.at(0).at(1).toString()));
    QCOMPARE(scalar(*m_other, QStringLiteral("select TEXT from POSTEN where NR = 1")).toString(), QStringLiteral("neuer"));
    QVERIFY(model.removeRows(0, 1));
    QCOMPARE(countRows(QStringLiteral("POSTEN")), 0);
    QVERIFY(!model.isReadOnly());
}

void TestResultSetWriteBack::editWhileLaterPacketsAreUnfetched()
{
    // Firebird's open cursor must survive the write's own transaction,
    // MariaDB's streaming result the write's statements on the same connection.
    m_connection->executeDirect(QStringLiteral("create table VIELE (ID integer not null primary key, NAME varchar(40))"));
    // Raised for this session only, and only on MariaDB, before fillNumbered fills 1000 rows.
    if (m_db->backend() == Backend::MariaDb)
        m_connection->executeDirect(QStringLiteral("set session max_recursive_iterations = 100000"));
    m_db->fillNumbered(*m_connection, QStringLiteral("VIELE"), 1000);
    ResultSetModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.open(*m_connection, QStringLiteral("select ID, NAME from VIELE order by ID"));
    // Only the first packet is fetched after open; the rest stays with the open cursor.
    QCOMPARE(model.rowCount(), ResultSetModel::PacketRows);
    QSignalSpy failed(&model, &ResultSetModel::writeFailed);
    // Ordered by ID, row 49 holds ID 50.
    QVERIFY(model.setData(model.index(49, 1), QStringLiteral("geändert")));
    QVERIFY(model.submit());
    QVERIFY2(failed.isEmpty(), failed.isEmpty() ? "" : qPrintable(failed.at(0).at(1).toString()));
    // Row 60 holds ID 61; it is deleted while later packets are still unfetched.
    QVERIFY(model.removeRows(60, 1));
    QVERIFY(model.canFetchMore());
    while (model.canFetchMore())
        model.fetchMore();
    QVERIFY2(model.fetchError().isEmpty(), qPrintable(model.fetchError()));
    // 1000 rows minus the one deleted leave 999.
    QCOMPARE(model.rowCount(), 999);
    // Indexed directly by ID (1 to 1000); with 999 distinct IDs in range, exactly one is missing,
    // and the next check proves it is 61.
    std::vector<bool> seen(1001, false);
    for (int row = 0; row < model.rowCount(); ++row) {
        const int id = model.data(model.index(row, 0), ResultSetModel::ValueRole).toInt();
        QVERIFY(id >= 1 && id <= 1000);
        QVERIFY2(!seen[std::size_t(id)], qPrintable(QString::number(id)));
        seen[std::size_t(id)] = true;
    }
    QVERIFY(!seen[61]);
    QCOMPARE(model.data(model.index(49, 1)).toString(), QStringLiteral("geändert"));
    QCOMPARE(scalar(*m_other, QStringLiteral("select NAME from VIELE where ID = 50")).toString(), QStringLiteral("geändert"));
    QCOMPARE(countRows(QStringLiteral("VIELE")), 999);
    // Editing a row of a later packet works the same.
    QVERIFY(model.setData(model.index(900, 1), QStringLiteral("spät")));
    QVERIFY(model.submit());
    QCOMPARE(scalar(*m_other, QStringLiteral("select NAME from VIELE where ID = 902")).toString(), QStringLiteral("spät"));
}

void TestResultSetWriteBack::deleteRemovesTheRow()
{
    ResultSetModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.open(*m_connection, QStringLiteral("select * from KUNDEN order by ID"));
    // removeRows writes at once without submit; row 1 is Meier (ID 2).
    QVERIFY(model.removeRows(1, 1));
    QCOMPARE(model.rowCount(), 2);
    QVERIFY(rowOf(2).empty());
    QCOMPARE(countRows(QStringLiteral("KUNDEN")), 2);
    // The row below moves up: index 1 now shows ID 3.
    QCOMPARE(model.data(model.index(1, 0)).toString(), QStringLiteral("3"));
}

void TestResultSetWriteBack::rowsWithNullsAreFound()
{
    auto model = std::make_unique<ResultSetModel>();
    model->open(*m_connection, QStringLiteral("select ID, NAME, BETRAG, GEBOREN from KUNDEN order by ID"));
    // Row 3 holds NULL in every column but the key: found through IS NULL.
    QVERIFY(model->setData(model->index(2, 3), QStringLiteral("01.01.1999")));
    QVERIFY(model->submit());
    QCOMPARE(rowOf(3).at(3).toDate(), QDate(1999, 1, 1));
    QVERIFY(model->setData(model->index(2, 1), QStringLiteral("Drei")));
    // An empty QVariant sets GEBOREN back to NULL; the row is now found by the date written by the
    // previous submit and by NAME still being NULL.
    QVERIFY(model->setData(model->index(2, 3), QVariant()));
    QVERIFY(model->submit());
    QCOMPARE(rowOf(3).at(1).toString(), QStringLiteral("Drei"));
    QVERIFY(!rowOf(3).at(3).isValid());
    QVERIFY(model->removeRows(2, 1));
    QVERIFY(rowOf(3).empty());
    QVERIFY(!model->isReadOnly());
}

void TestResultSetWriteBack::largeTextColumnsDoNotStopTheWrite()
{
    auto model = std::make_unique<ResultSetModel>();
    model->open(*m_connection, QStringLiteral("select * from KUNDEN where ID = 1"));
    // 5000 non-ASCII characters go into the large NOTIZ column; the later edit and delete must
    // still locate the row with that value in it.
    QVERIFY(model->setData(model->index(0, 4), QString(5000, u'ä')));
    QVERIFY(model->submit());
    QCOMPARE(rowOf(1).at(4).toString(), QString(5000, u'ä'));
    QVERIFY(model->setData(model->index(0, 1), QStringLiteral("Nach der Notiz")));
    QVERIFY(model->submit());
    QCOMPARE(rowOf(1).at(1).toString(), QStringLiteral("Nach der Notiz"));
    QVERIFY(model->removeRows(0, 1));
    QVERIFY(rowOf(1).empty());
}

void TestResultSetWriteBack::rowsWithFloatColumnsAreFound()
{
    // Single precision cannot hold 1.1 or 0.3 exactly; the row must still be
    // found by what the set shows.
    m_connection->executeDirect(QStringLiteral("create table MESSUNG (ID integer not null primary key, "
                                               "EINFACH float, DOPPELT double precision, NAME varchar(10))"));
    m_connection->executeDirect(QStringLiteral("insert into MESSUNG values (1, 1.1, 0.1, 'a')"));
    // 1e-300 fits only in double precision; 0.3 has no exact float value either.
    m_connection->executeDirect(QStringLiteral("insert into MESSUNG values (2, 0.3, 1e-300, 'b')"));
    ResultSetModel model;
    model.open(*m_connection, QStringLiteral("select ID, EINFACH, DOPPELT, NAME from MESSUNG order by ID"));
    QSignalSpy failed(&model, &ResultSetModel::writeFailed);
    QVERIFY(model.setData(model.index(0, 3), QStringLiteral("eins")));
    QVERIFY(model.submit());
    QVERIFY(model.setData(model.index(1, 3), QStringLiteral("zwei")));
    QVERIFY(model.submit());
    QVERIFY2(failed.isEmpty(), failed.isEmpty() ? "" : qPrintable(failed.at(0).at(1).toString()));
    QCOMPARE(scalar(*m_other, QStringLiteral("select NAME from MESSUNG where ID = 1")).toString(), QStringLiteral("eins"));
    QCOMPARE(scalar(*m_other, QStringLiteral("select NAME from MESSUNG where ID = 2")).toString(), QStringLiteral("zwei"));
    // Deleting ID 1 also locates its row by the float columns, leaving one row.
    QVERIFY(model.removeRows(0, 1));
    QCOMPARE(countRows(QStringLiteral("MESSUNG")), 1);
}

void TestResultSetWriteBack::quotedNamesAndHostileValues()
{
    // The table name holds a blank, so it must be quoted everywhere the model writes it.
    const QString table = m_db->quoted(QStringLiteral("Kunden Liste"));
    m_connection->executeDirect(QStringLiteral("create table %1 (%2 integer not null primary key, %3 varchar(60), "
                                               "%4 integer)")
                                    .arg(table, m_db->quoted(QStringLiteral("Nr")),
                                         m_db->quoted(QStringLiteral("Größe Name")), m_db->quoted(QStringLiteral("ORDER"))));
    // The doubled quote stores a'b, so the row is located by a value that contains a quote.
    m_connection->executeDirect(QStringLiteral("insert into %1 values (1, 'a''b', 5)").arg(table));
    auto model = std::make_unique<ResultSetModel>();
    model->open(*m_connection, QStringLiteral("select * from %1").arg(table));
    QCOMPARE(model->tableName(), table);
    // Spliced into the statement text, this value would close the string and run a delete; the
    // count of 1 afterwards shows it went in as a bound value.
    const QString hostile = QStringLiteral("x'); delete from %1; --").arg(table);
    QVERIFY(model->setData(model->index(0, 1), hostile));
    QVERIFY(model->setData(model->index(0, 2), 6));
    QVERIFY(model->submit());
    QCOMPARE(scalar(*m_other, QStringLiteral("select %1 from %2").arg(m_db->quoted(QStringLiteral("Größe Name")), table))
                 .toString(),
             hostile);
    QCOMPARE(countRows(table), 1);
    // The new row sets only the key 2; the other columns stay NULL.
    QVERIFY(model->insertRows(1, 1));
    QVERIFY(model->setData(model->index(1, 0), 2));
    QVERIFY(model->submit());
    QCOMPARE(countRows(table), 2);
}

void TestResultSetWriteBack::failedWrites_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("detailPart");

    // action: "edit NAME", "delete", or the other connection's change first ("other: ...").
    QTest::newRow("join") << "select k.ID, k.NAME, a.NR from KUNDEN k join AUFTRAG a on a.KD = k.ID"
                          << "edit" << "genau einer Tabelle";
    QTest::newRow("join, delete") << "select k.ID, k.NAME, a.NR from KUNDEN k, AUFTRAG a where a.KD = k.ID"
                                  << "delete" << "genau einer Tabelle";
    QTest::newRow("union") << "select ID, NAME from KUNDEN where ID = 1 union select ID, NAME from KUNDEN where ID = 2"
                           << "edit" << "genau einer Tabelle";
    // BETRAG changed behind the model, so the row no longer matches what the set shows and cannot
    // be found.
    QTest::newRow("changed meanwhile") << "select * from KUNDEN order by ID"
                                       << "other: update KUNDEN set BETRAG = 99 where ID = 1; edit"
                                       << "nicht gefunden";
    QTest::newRow("deleted meanwhile") << "select * from KUNDEN order by ID"
                                       << "other: delete from KUNDEN where ID = 1; edit" << "nicht gefunden";
    QTest::newRow("changed meanwhile, delete") << "select * from KUNDEN order by ID"
                                               << "other: update KUNDEN set NAME = 'Fremd' where ID = 1; delete"
                                               << "nicht gefunden";
    // "edit: Meier" writes Meier into row 0's NAME, breaking unique (NAME); an empty detailPart
    // accepts whatever error text the server gives.
    QTest::newRow("unique key") << "select * from KUNDEN order by ID" << "edit: Meier" << "";
    // Setting ID to an empty string sends no value to a not null primary key.
    QTest::newRow("not null key") << "select * from KUNDEN order by ID" << "edit ID: " << "";
}

void TestResultSetWriteBack::failedWrites()
{
    QFETCH(QString, query);
    QFETCH(QString, action);
    QFETCH(QString, detailPart);

    ResultSetModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.open(*m_connection, query);
    QSignalSpy failed(&model, &ResultSetModel::writeFailed);
    QSignalSpy readOnly(&model, &ResultSetModel::readOnlyChanged);

    // "other: STATEMENT; ACTION" is split: mid(7) skips "other: ", the statement ends before ';',
    // and end + 2 skips "; ". For "other: delete from KUNDEN where ID = 1; edit" this runs the
    // delete and leaves "edit".
    if (action.startsWith(QLatin1String("other: "))) {
        const qsizetype end = action.indexOf(u';');
        m_other->executeDirect(action.mid(7, end - 7));
        action = action.mid(end + 2);
    }
    // Taken after the other client's change, so the comparison later checks only what the model's
    // failed write did.
    const std::vector<QVariant> before = rowOf(1);
    const QString shownBefore = model.data(model.index(0, 1)).toString();
    const int rowsBefore = model.rowCount();
    bool written = true;
    // A delete writes at once; edits are written only by submit.
    if (action == QLatin1String("delete")) {
        written = model.removeRows(0, 1);
    } else {
        if (action == QLatin1String("edit ID: "))
            QVERIFY(model.setData(model.index(0, 0), QString()));
        else
            QVERIFY(model.setData(model.index(0, 1),
                                  action.startsWith(QLatin1String("edit: ")) ? action.mid(6) : QStringLiteral("Neu")));
        written = model.submit();
    }
    QVERIFY(!written);
    expectFailure(model, failed, detailPart);
    // Exactly one readOnlyChanged, sent when the set became read-only.
    QCOMPARE(readOnly.count(), 1);
    // The grid shows the row as before the edit, the table is as it was.
    QCOMPARE(model.rowCount(), rowsBefore);
    QCOMPARE(model.data(model.index(0, 1)).toString(), shownBefore);
    QCOMPARE(rowOf(1), before);
    // KUNDEN holds 3 rows unless the other client deleted row 1, which leaves 2.
    QCOMPARE(countRows(QStringLiteral("KUNDEN")), int(before.empty() ? 2 : 3));
}

void TestResultSetWriteBack::failedInsertLeavesNoRow()
{
    ResultSetModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.open(*m_connection, QStringLiteral("select ID, NAME from KUNDEN order by ID"));
    QSignalSpy failed(&model, &ResultSetModel::writeFailed);
    QVERIFY(model.insertRows(1, 1));
    // ID 2 already belongs to Meier, so the insert breaks the primary key.
    QVERIFY(model.setData(model.index(1, 0), 2));
    QVERIFY(model.setData(model.index(1, 1), QStringLiteral("Doppelt")));
    QVERIFY(!model.submit());
    expectFailure(model, failed, QString());
    // The pending row is dropped, so index 1 shows Meier again and the table keeps its 3 rows.
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(model.data(model.index(1, 1)).toString(), QStringLiteral("Meier"));
    QCOMPARE(countRows(QStringLiteral("KUNDEN")), 3);
    QCOMPARE(rowOf(2).at(1).toString(), QStringLiteral("Meier"));
}

void TestResultSetWriteBack::duplicateRowsAreNotChangedTogether()
{
    // Without a key two equal rows cannot be told apart: changing "one" of
    // them would change both, so the statement is taken back.
    m_connection->executeDirect(QStringLiteral("create table LOSE (A integer, B varchar(10))"));
    m_connection->executeDirect(QStringLiteral("insert into LOSE values (1, 'x')"));
    m_connection->executeDirect(QStringLiteral("insert into LOSE values (1, 'x')"));
    m_connection->executeDirect(QStringLiteral("insert into LOSE values (2, 'y')"));
    ResultSetModel model;
    model.open(*m_connection, QStringLiteral("select A, B from LOSE order by A"));
    QSignalSpy failed(&model, &ResultSetModel::writeFailed);
    QVERIFY(model.setData(model.index(0, 1), QStringLiteral("z")));
    QVERIFY(!model.submit());
    // The detail names the two rows the statement would have changed.
    expectFailure(model, failed, QStringLiteral("2 Datensätze"));
    const std::vector<QVariant> values = columnValues(*m_other, QStringLiteral("select B from LOSE order by A, B"));
    QCOMPARE(values.size(), std::size_t(3));
    QCOMPARE(values[0].toString(), QStringLiteral("x"));
    QCOMPARE(values[1].toString(), QStringLiteral("x"));
    QCOMPARE(values[2].toString(), QStringLiteral("y"));

    // Opening again makes the set editable; the delete then fails for the same reason and leaves
    // all 3 rows.
    model.open(*m_connection, QStringLiteral("select A, B from LOSE order by A"));
    QVERIFY(!model.removeRows(0, 1));
    QCOMPARE(countRows(QStringLiteral("LOSE")), 3);
}

void TestResultSetWriteBack::readOnlyLastsUntilTheNextOpen()
{
    ResultSetModel model;
    QSignalSpy readOnly(&model, &ResultSetModel::readOnlyChanged);
    // A join, so the first submit fails and the set turns read-only.
    model.open(*m_connection, QStringLiteral("select k.ID, k.NAME from KUNDEN k join AUFTRAG a on a.KD = k.ID"));
    QVERIFY(model.setData(model.index(0, 1), QStringLiteral("x")));
    QVERIFY(!model.submit());
    QVERIFY(model.isReadOnly());
    // Fetching the remaining rows does not end read-only; only open does.
    model.fetchAll();
    QVERIFY(model.isReadOnly());
    model.open(*m_connection, QStringLiteral("select ID, NAME from KUNDEN order by ID"));
    QVERIFY(!model.isReadOnly());
    // Two changes: into read-only at the failed submit, and out of it at the second open.
    QCOMPARE(readOnly.count(), 2);
    // open also clears the stored error, and cells become editable again.
    QVERIFY(model.lastWriteError().isEmpty());
    QVERIFY(model.flags(model.index(0, 1)).testFlag(Qt::ItemIsEditable));
    QVERIFY(model.setData(model.index(0, 1), QStringLiteral("Wieder")));
    QVERIFY(model.submit());
    QCOMPARE(rowOf(1).at(1).toString(), QStringLiteral("Wieder"));
}

QTEST_GUILESS_MAIN(TestResultSetWriteBack)
#include "tst_resultsetmodel_writeback.moc"
