/*
 * Checks the structure rows and the index statistics against an embedded Firebird database built
 * once in initTestCase inside a temporary directory. Every slot wraps the one shared open
 * connection in a TCustomDataAccess and passes a list of tables made with listed() to
 * TableStructure::Load or IndexStatistics::Run. It then checks the rows or treated indexes, the
 * done and total counts, the stopped flag, the skipped names and the progress texts. The slots
 * only read, so they rely on the tables created at start and on cleanupTestCase closing the
 * connection last.
 */
#include "StructureTestSupport.h"
#include "common/Error.h"
#include "db/ConnectionSetup.h"
#include "db/SqlConnection.h"
#include "db/firebird/FirebirdBackend.h"
#include "exchange/CustomDataAccess.h"
#include "tables/IndexStatistics.h"
#include "tables/TableStructure.h"

#include <QTemporaryDir>
#include <QTest>

// The structure rows and the index statistics on an embedded Firebird
// database: type texts with the numeric simplification and sizes, the
// capitalised field names, tables whose catalogue spelling needs quotes,
// a table whose select fails, and the stop between tables.

using namespace StructureTestSupport;

// All slots share one temporary directory and one connection, which stay alive for the whole run
// because they are members of the test object.
class TestTableStructureFirebird : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void typeTextOfEveryType_data();
    void typeTextOfEveryType();
    void rowsOfTheMarkedTablesInListOrder();
    void tableWhoseSelectFailsIsLeftOut();
    void namesNeedingQuotesAreRead();
    void stopEndsBeforeTheNextTable();
    void noTableGivesNoRows();

    void statisticsTreatEveryIndexOfTheTables();
    void statisticsFindTablesByTheirCatalogueSpelling();
    void statisticsStopBeforeTheNextTable();

private:
    // Holds both the lock directory and the database file, so nothing the run creates is left
    // outside it.
    QTemporaryDir m_dir;
    SqlConnection m_connection;
};

void TestTableStructureFirebird::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("lock")));
    // Points Firebird's lock directory into the temporary directory before the database is
    // created, so the embedded server keeps its lock files there.
    qputenv("FIREBIRD_LOCK", QFile::encodeName(m_dir.filePath(QStringLiteral("lock"))));
    const QString path = m_dir.filePath(QStringLiteral("structure.fdb"));
    // The database is created with the WIN1252 character set before any connection to it is set
    // up.
    CreateFirebirdDatabase(path, QStringLiteral("WIN1252"));
    // Opened as the Interbase kind with the server's default administrator login and an empty host
    // argument; the path alone names the file.
    SetupConnection(m_connection, dkInterbase, path, QStringLiteral("SYSDBA"), QStringLiteral("masterkey"), QString(),
                    ConnectionDefaults());
    m_connection.open();
    // KUNDEN has one column of each type the rows check, plus an extra index. "kleine tabelle" has
    // a lower-case, blank-containing quoted name and its own quoted index. "O'NEIL" has a quote in
    // its name, and LEER is never filled.
    const QStringList statements{
        QStringLiteral("create table KUNDEN (KUNDENNR integer not null primary key, NAME varchar(40), "
                       "BETRAG numeric(9,2), SUMME numeric(15,2), KURS double precision, GEBOREN date, "
                       "ERFASST timestamp, NOTIZ blob sub_type text, BILD blob sub_type binary, KLEIN smallint)"),
        QStringLiteral("create index IDX_KUNDEN_NAME on KUNDEN (NAME)"),
        QStringLiteral("create table AUFTRAG (AUFTRAGNR integer not null primary key, KUNDENNR integer)"),
        QStringLiteral("create table \"kleine tabelle\" (\"wert\" varchar(10) not null primary key)"),
        QStringLiteral("create index \"idx klein\" on \"kleine tabelle\" (\"wert\")"),
        QStringLiteral("create table \"O'NEIL\" (ID integer not null primary key)"),
        QStringLiteral("create table LEER (ID integer)"),
    };
    // Run in list order, because each create index needs its table to exist already.
    for (const QString &statement : statements)
        m_connection.executeDirect(statement);
}

void TestTableStructureFirebird::cleanupTestCase()
{
    m_connection.close();
}

// Each row gives a field type as int, a size and the expected cell text. Sizes are only non-zero
// where a text shows them: ftString with 40 gives "String (40)", and ftFixedChar with 5 gives
// "Unbekannt (5)", while ftWideString with 0 gives plain "Unbekannt". ftTimeStamp shares the text
// of ftDateTime.
void TestTableStructureFirebird::typeTextOfEveryType_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("text");
    QTest::newRow("string") << int(ftString) << 40 << "String (40)";
    QTest::newRow("integer") << int(ftInteger) << 0 << "Integer";
    QTest::newRow("smallint") << int(ftSmallint) << 0 << "SmallInt";
    QTest::newRow("word") << int(ftWord) << 0 << "Word";
    QTest::newRow("boolean") << int(ftBoolean) << 0 << "Boolean";
    QTest::newRow("float") << int(ftFloat) << 0 << "Float";
    QTest::newRow("currency") << int(ftCurrency) << 0 << "Currency";
    QTest::newRow("date") << int(ftDate) << 0 << "Date";
    QTest::newRow("time") << int(ftTime) << 0 << "Time";
    QTest::newRow("datetime") << int(ftDateTime) << 0 << "DateTime";
    QTest::newRow("timestamp") << int(ftTimeStamp) << 0 << "DateTime";
    QTest::newRow("bytes") << int(ftBytes) << 8 << "Bytes (8)";
    QTest::newRow("varbytes") << int(ftVarBytes) << 16 << "VarBytes (16)";
    QTest::newRow("autoinc") << int(ftAutoInc) << 0 << "AutoInc";
    QTest::newRow("blob") << int(ftBlob) << 0 << "BLOB";
    QTest::newRow("memo") << int(ftMemo) << 0 << "Memo";
    QTest::newRow("graphic") << int(ftGraphic) << 0 << "Graphic";
    QTest::newRow("fmtmemo") << int(ftFmtMemo) << 0 << "FmtMeno";
    QTest::newRow("paradox ole") << int(ftParadoxOle) << 0 << "ParadoxOLE";
    QTest::newRow("dbase ole") << int(ftDBaseOle) << 0 << "dBASEOLE";
    QTest::newRow("typed binary") << int(ftTypedBinary) << 0 << "TypedBinary";
    QTest::newRow("fixed char") << int(ftFixedChar) << 5 << "Unbekannt (5)";
    QTest::newRow("wide string") << int(ftWideString) << 0 << "Unbekannt";
    QTest::newRow("largeint") << int(ftLargeint) << 0 << "Unbekannt";
    QTest::newRow("oracle clob") << int(ftOraClob) << 0 << "Unbekannt";
    QTest::newRow("unknown") << int(ftUnknown) << 0 << "Unbekannt";
}

void TestTableStructureFirebird::typeTextOfEveryType()
{
    QFETCH(int, type);
    QFETCH(int, size);
    QFETCH(QString, text);
    // The type column is int, so it is cast back to TFieldType before the call.
    QCOMPARE(TableStructure::TypeCell(TFieldType(type), size), text);
}

// The rows follow the order of the given list (KUNDEN, LEER, AUFTRAG), not any alphabetical order.
// Within a table they follow the column order of its create statement.
void TestTableStructureFirebird::rowsOfTheMarkedTablesInListOrder()
{
    TCustomDataAccess access(&m_connection);
    const TableStructure::Result result
        = TableStructure::Load(access, {listed(QStringLiteral("KUNDEN")), listed(QStringLiteral("LEER")),
                                        listed(QStringLiteral("AUFTRAG"))});
    // Table names come back with only the first letter upper-case, and field names the same way
    // with one trailing blank, e.g. KUNDENNR becomes "Kundennr ".
    const QList<StructureRow> expected{
        {"Kunden", "Kundennr ", "Integer"},
        {"Kunden", "Name ", "String (40)"},
        {"Kunden", "Betrag ", "Integer"},   // NUMERIC(9,2): precision up to 10 counts as Integer
        {"Kunden", "Summe ", "Float"},      // NUMERIC(15,2)
        {"Kunden", "Kurs ", "Float"},
        {"Kunden", "Geboren ", "Date"},
        {"Kunden", "Erfasst ", "DateTime"},
        {"Kunden", "Notiz ", "Memo"},
        {"Kunden", "Bild ", "BLOB"},
        {"Kunden", "Klein ", "SmallInt"},
        // A table without records is listed with all its fields.
        {"Leer", "Id ", "Integer"},
        {"Auftrag", "Auftragnr ", "Integer"},
        {"Auftrag", "Kundennr ", "Integer"},
    };
    QCOMPARE(result.rows, expected);
    // done counts every table in the list, the empty LEER included.
    QCOMPARE(result.done, 3);
    QVERIFY(!result.stopped);
    QVERIFY(result.skipped.isEmpty());
}

// A table that does not exist sits in front of one that does, to show the failure does not end the
// run.
void TestTableStructureFirebird::tableWhoseSelectFailsIsLeftOut()
{
    TCustomDataAccess access(&m_connection);
    const TableStructure::Result result = TableStructure::Load(
        access, {listed(QStringLiteral("GIBT_ES_NICHT")), listed(QStringLiteral("AUFTRAG"))});
    // Only AUFTRAG's two columns come back; the missing table adds no rows.
    QCOMPARE(result.rows.size(), 2);
    QCOMPARE(result.rows.front().Tabelle, QStringLiteral("Auftrag"));
    // The skipped table is reported in the same capitalised form as listed table names, and it
    // still counts in done (2 of 2).
    QCOMPARE(result.skipped, QStringList{QStringLiteral("Gibt_es_nicht")});
    QCOMPARE(result.done, 2);
}

// Both names only work if they are read with their exact catalogue spelling, quoted: one is lower
// case with a blank, the other contains a quote.
void TestTableStructureFirebird::namesNeedingQuotesAreRead()
{
    TCustomDataAccess access(&m_connection);
    const TableStructure::Result result = TableStructure::Load(
        access, {listed(QStringLiteral("kleine tabelle")), listed(QStringLiteral("O'NEIL"))});
    const QList<StructureRow> expected{
        {"Kleine tabelle", "Wert ", "String (10)"},
        {"O'neil", "Id ", "Integer"},
    };
    QCOMPARE(result.rows, expected);
    QVERIFY(result.skipped.isEmpty());
}

// The progress texts show the second table being announced. The load then stops before reading it,
// so done is 1 and only AUFTRAG's two rows remain.
void TestTableStructureFirebird::stopEndsBeforeTheNextTable()
{
    TCustomDataAccess access(&m_connection);
    StoppingWork work(2);
    const TableStructure::Result result = TableStructure::Load(
        access, {listed(QStringLiteral("AUFTRAG")), listed(QStringLiteral("KUNDEN")), listed(QStringLiteral("LEER"))},
        work);
    QVERIFY(result.stopped);
    QCOMPARE(result.done, 1);
    QCOMPARE(result.rows.size(), 2);
    QCOMPARE(work.progress,
             (QStringList{QStringLiteral("Struktur: Tabelle 1 von 3: Auftrag"),
                          QStringLiteral("Struktur: Tabelle 2 von 3: Kunden")}));
    // The stop message is built from done and total, here 1 of 3.
    QCOMPARE(TableStructure::stoppedText(result.done, result.total),
             QStringLiteral("Die Struktur wurde nach 1 von 3 Tabellen abgebrochen."));
}

// An empty list gives total 0 and no rows rather than an error.
void TestTableStructureFirebird::noTableGivesNoRows()
{
    TCustomDataAccess access(&m_connection);
    const TableStructure::Result result = TableStructure::Load(access, {});
    QVERIFY(result.rows.isEmpty());
    QCOMPARE(result.total, 0);
}

// KUNDEN has its primary key index and IDX_KUNDEN_NAME, AUFTRAG has its primary key index and LEER
// has none, so three indexes over three tables.
void TestTableStructureFirebird::statisticsTreatEveryIndexOfTheTables()
{
    TCustomDataAccess access(&m_connection);
    IndexStatistics statistics(access);
    const IndexStatistics::Result result
        = statistics.Run({listed(QStringLiteral("KUNDEN")), listed(QStringLiteral("LEER")),
                          listed(QStringLiteral("AUFTRAG"))});
    QCOMPARE(result.kind, dkInterbase);
    QCOMPARE(result.done, 3);
    QStringList treated;
    for (const TreatedIndex &index : result.treated)
        treated << index.table + u';' + index.index;
    // The primary keys' indexes carry names the server chose.
    QCOMPARE(treated.size(), 3);
    QVERIFY(treated.contains(QStringLiteral("Kunden;IDX_KUNDEN_NAME")));
    // Matched by prefix, because the server appends its own suffix to the RDB$PRIMARY names.
    QCOMPARE(treated.filter(QStringLiteral("Kunden;RDB$PRIMARY")).size(), 1);
    QCOMPARE(treated.filter(QStringLiteral("Auftrag;RDB$PRIMARY")).size(), 1);
    // The names come without the catalogue's padding.
    for (const TreatedIndex &index : result.treated)
        QVERIFY(!index.index.endsWith(u' '));
}

// "kleine tabelle" gives its primary key index and "idx klein", and O'NEIL gives its primary key
// index: 3 in all. They come in list order, but the order within a table is not fixed, so "idx
// klein" is checked with contains.
void TestTableStructureFirebird::statisticsFindTablesByTheirCatalogueSpelling()
{
    TCustomDataAccess access(&m_connection);
    IndexStatistics statistics(access);
    const IndexStatistics::Result result
        = statistics.Run({listed(QStringLiteral("kleine tabelle")), listed(QStringLiteral("O'NEIL"))});
    QCOMPARE(result.treated.size(), 3);
    QCOMPARE(result.treated.at(0).table, QStringLiteral("Kleine tabelle"));
    QCOMPARE(result.treated.at(1).table, QStringLiteral("Kleine tabelle"));
    QVERIFY(result.treated.contains(TreatedIndex{QStringLiteral("Kleine tabelle"), QStringLiteral("idx klein")}));
    QCOMPARE(result.treated.at(2).table, QStringLiteral("O'neil"));
}

// Same stop as the structure rows: the second table is announced, then the run ends with done 1
// and only AUFTRAG's primary key index treated.
void TestTableStructureFirebird::statisticsStopBeforeTheNextTable()
{
    TCustomDataAccess access(&m_connection);
    IndexStatistics statistics(access);
    StoppingWork work(2);
    const IndexStatistics::Result result
        = statistics.Run({listed(QStringLiteral("AUFTRAG")), listed(QStringLiteral("KUNDEN"))}, work);
    QVERIFY(result.stopped);
    QCOMPARE(result.done, 1);
    QCOMPARE(result.treated.size(), 1);
    QCOMPARE(result.treated.front().table, QStringLiteral("Auftrag"));
    QCOMPARE(work.progress.last(), QStringLiteral("Neuberechnen der Indizes: Tabelle 2 von 2: Kunden"));
}

QTEST_GUILESS_MAIN(TestTableStructureFirebird)
#include "tst_tablestructure_firebird.moc"
