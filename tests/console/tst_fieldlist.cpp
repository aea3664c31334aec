/*
 * Tests FieldList's type naming, its per-kind one-row probe statement, and Load, which lists a
 * table's fields as numbered rows. Load runs against a SqlConnection whose backend is replaced by
 * a RecordingDriver. That driver answers a given statement with canned field descriptions or an
 * error and logs what the connection sends. Load also runs against real tables on embedded
 * Firebird and MariaDB. Each listed row is flattened to number|text|value, so whole listings
 * compare as string lists.
 */
#include "console/FieldList.h"
#include "db/ConnectionSetup.h"
#include "db/DbError.h"
#include "db/SqlConnection.h"
#include "support/RecordingDriver.h"

#include "tst_resultsetmodel_backends.h"

#include <QTemporaryDir>
#include <QTest>

// The console's field list: the type names, the one-row probe per kind
// (SQL Server and Oracle through the recording driver, which stands in for
// servers that do not run here), and the rows it lists for real tables on
// embedded Firebird and on MariaDB.

using namespace ResultSetTest;

namespace {

// Builds a field description where size, precision and scale default to zero, so each call sets
// only what the type name depends on.
TFieldDesc described(const QString &name, TFieldType type, int size = 0, int precision = 0, int scale = 0)
{
    TFieldDesc field;
    field.name = name;
    field.type = type;
    field.size = size;
    field.precision = precision;
    field.scale = scale;
    return field;
}

// driver is declared before connection, so it already exists when the constructor hands it to the
// connection.
struct RecordedConnection {
    std::shared_ptr<RecordingDriver> driver = std::make_shared<RecordingDriver>();
    SqlConnection connection;

    explicit RecordedConnection(DatabaseKind kind)
    {
        SetupConnection(connection, kind, QStringLiteral("db"), QStringLiteral("scott"), QStringLiteral("pw"),
                        QString(), ConnectionDefaults());
        // The override goes in before open, so opening also runs through the recording driver.
        // Clearing the log afterwards leaves only what the test itself sends.
        connection.setBackendOverride(driver);
        connection.open();
        driver->clearLog();
    }
};

// Joins each row's number, text and value with bars, e.g. 2|Name String (30)|Name.
QStringList texts(const QList<ListedField> &rows)
{
    QStringList result;
    for (const ListedField &row : rows)
        result << QString::number(row.number) + u'|' + row.text + u'|' + row.value;
    return result;
}

} // namespace

class TestFieldList : public QObject
{
    Q_OBJECT

private slots:
    void typeNames_data();
    void typeNames();
    void probeStatementPerKind_data();
    void probeStatementPerKind();
    void recordedProbe_data();
    void recordedProbe();
    void probeErrorReachesTheCaller();
    void realTables_data();
    void realTables();

private:
    // m_dir holds the Firebird lock folder and the databases for every realTables row. m_number is
    // incremented per row, so each row gets its own database number.
    QTemporaryDir m_dir;
    int m_number = 0;
};

void TestFieldList::typeNames_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("precision");
    QTest::addColumn<QString>("name");

    // Precision matters only for the decimal types here. ftBCD up to precision 10 is named Integer
    // and from 11 Float, while ftFMTBcd is Float even at precision 30. Types without a name of
    // their own, such as 64-bit integers and wide text, fall back to Unbekannt.
    const struct {
        const char *row;
        TFieldType type;
        int precision;
        const char *name;
    } cases[] = {
        {"text", ftString, 0, "String"},
        {"16-bit integer", ftSmallint, 0, "SmallInt"},
        {"32-bit integer", ftInteger, 0, "Integer"},
        {"unsigned 16-bit", ftWord, 0, "Word"},
        {"boolean", ftBoolean, 0, "Boolean"},
        {"floating point", ftFloat, 0, "Float"},
        {"large-precision decimal", ftFMTBcd, 30, "Float"},
        {"fixed decimal of precision 9 (NUMERIC(9,2))", ftBCD, 9, "Integer"},
        {"fixed decimal of precision 10", ftBCD, 10, "Integer"},
        {"fixed decimal of precision 11", ftBCD, 11, "Float"},
        {"currency", ftCurrency, 0, "Currency"},
        {"date", ftDate, 0, "Date"},
        {"time", ftTime, 0, "Time"},
        {"date and time", ftDateTime, 0, "DateTime"},
        {"timestamp", ftTimeStamp, 0, "DateTime"},
        {"fixed bytes", ftBytes, 0, "Bytes"},
        {"variable bytes", ftVarBytes, 0, "VarBytes"},
        {"auto-increment", ftAutoInc, 0, "AutoInc"},
        {"blob", ftBlob, 0, "BLOB"},
        {"memo", ftMemo, 0, "Memo"},
        {"graphic", ftGraphic, 0, "Graphic"},
        {"formatted memo keeps its old spelling", ftFmtMemo, 0, "FmtMeno"},
        {"paradox ole", ftParadoxOle, 0, "ParadoxOLE"},
        {"dbase ole", ftDBaseOle, 0, "dBASEOLE"},
        {"typed binary", ftTypedBinary, 0, "TypedBinary"},
        {"oracle blob", ftOraBlob, 0, "Blob"},
        {"oracle clob", ftOraClob, 0, "Clob"},
        {"64-bit integer", ftLargeint, 0, "Unbekannt"},
        {"fixed-length character", ftFixedChar, 0, "Unbekannt"},
        {"wide text", ftWideString, 0, "Unbekannt"},
        {"undetermined", ftUnknown, 0, "Unbekannt"},
    };
    for (const auto &c : cases)
        QTest::newRow(c.row) << int(c.type) << c.precision << QString::fromUtf8(c.name);
}

void TestFieldList::typeNames()
{
    QFETCH(int, type);
    QFETCH(int, precision);
    QFETCH(QString, name);
    QCOMPARE(FieldList::TypeName(TFieldType(type), precision), name);
}

void TestFieldList::probeStatementPerKind_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("statement");
    // Each clause is its own line joined by CR LF. SQL Server limits with top 1, Oracle with
    // rownum, MySQL with limit 1, and InterBase sends the plain select.
    QTest::newRow("sql server") << int(dkMSSQL) << QStringLiteral("Select top 1\r\n * from KUNDEN");
    QTest::newRow("oracle") << int(dkOracle) << QStringLiteral("Select\r\n * from KUNDEN\r\nwhere rownum = 1");
    QTest::newRow("interbase") << int(dkInterbase) << QStringLiteral("Select\r\n * from KUNDEN");
    QTest::newRow("mysql sends one row") << int(dkMySQL) << QStringLiteral("Select\r\n * from KUNDEN\r\nlimit 1");
}

void TestFieldList::probeStatementPerKind()
{
    QFETCH(int, kind);
    QFETCH(QString, statement);
    QCOMPARE(FieldList::ProbeStatement(DatabaseKind(kind), QStringLiteral("KUNDEN")), statement);
}

void TestFieldList::recordedProbe_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("statement");
    QTest::newRow("sql server") << int(dkMSSQL) << QStringLiteral("KUNDEN")
                                << QStringLiteral("Select top 1\r\n * from KUNDEN");
    // A SQL Server table name containing a blank is enclosed in brackets in the probe.
    QTest::newRow("sql server, name with a blank in brackets")
        << int(dkMSSQL) << QStringLiteral("Order Details") << QStringLiteral("Select top 1\r\n * from [Order Details]");
    QTest::newRow("oracle") << int(dkOracle) << QStringLiteral("KUNDEN")
                            << QStringLiteral("Select\r\n * from KUNDEN\r\nwhere rownum = 1");
}

void TestFieldList::recordedProbe()
{
    QFETCH(int, kind);
    QFETCH(QString, table);
    QFETCH(QString, statement);
    RecordedConnection recorded{DatabaseKind(kind)};
    // The driver answers only this exact statement, with five described fields and no data rows,
    // so the listing comes from the field descriptions alone. KUNDEN_NR as ftBCD of precision 10
    // becomes Integer, NAME's size 30 is shown in parentheses, and BETRAG's ftFMTBcd of precision
    // 38 gives Float.
    recorded.driver->answer(statement, CannedResult::rowsOf({described(QStringLiteral("KUNDEN_NR"), ftBCD, 0, 10),
                                                             described(QStringLiteral("NAME"), ftString, 30),
                                                             described(QStringLiteral("BETRAG"), ftFMTBcd, 0, 38, 2),
                                                             described(QStringLiteral("NOTIZ"), ftOraClob),
                                                             described(QStringLiteral("WERT"), ftFloat, 8)},
                                                            {}));
    const QList<ListedField> rows = FieldList::Load(recorded.connection, table);
    // One statement, opened as it is, and its cursor released.
    QCOMPARE(recorded.driver->log(), (QStringList{QStringLiteral("open: ") + statement, QStringLiteral("close")}));
    // Row 0 is the * entry in both listings. After it each field is numbered from 1, with its name
    // written as first letter upper and the rest lower, followed by its type name. The value holds
    // the name alone.
    QCOMPARE(texts(rows), (QStringList{
                              QStringLiteral("0|*|*"),
                              QStringLiteral("1|Kunden_nr Integer|Kunden_nr"),
                              QStringLiteral("2|Name String (30)|Name"),
                              QStringLiteral("3|Betrag Float|Betrag"),
                              QStringLiteral("4|Notiz Clob|Notiz"),
                              QStringLiteral("5|Wert Float|Wert"),
                          }));
}

void TestFieldList::probeErrorReachesTheCaller()
{
    // Load must let the DbError from a failing probe propagate; reaching QFAIL means it returned
    // normally instead.
    RecordedConnection recorded{dkOracle};
    recorded.driver->answer(QStringLiteral("Select\r\n * from GIBTS\r\nwhere rownum = 1"),
                            CannedResult::failure(QStringLiteral("ORA-00942: table or view does not exist"), 942));
    try {
        FieldList::Load(recorded.connection, QStringLiteral("GIBTS"));
        QFAIL("the probe's error was swallowed");
    } catch (const DbError &error) {
        QVERIFY2(error.message().contains(QStringLiteral("ORA-00942")), qPrintable(error.message()));
    }
}

void TestFieldList::realTables_data()
{
    // One data row per backend from the shared backend helpers.
    addBackendRows();
}

void TestFieldList::realTables()
{
    QFETCH(Backend, backend);
    // Only MariaDB rows are guarded by the skip macro.
    if (backend == Backend::MariaDb)
        QUENDRA_SKIP_WITHOUT_MARIADB();
    QVERIFY(m_dir.isValid());
    // The Firebird lock folder is pointed into the temporary directory before any database is
    // created.
    FirebirdTestFolder::useLockFolderIn(m_dir.path());
    TestDatabase database(backend, m_dir.path(), ++m_number);
    std::unique_ptr<SqlConnection> connection = database.connect();
    // One column per type of interest; the text blob type comes from the TestDatabase for the
    // backend in use.
    connection->executeDirect(
        QStringLiteral("create table ARTIKEL (ART_NR integer not null primary key, BEZ varchar(40), "
                       "KLEIN smallint, GROSS bigint, PREIS numeric(9,2), SUMME numeric(15,2), "
                       "WERT double precision, TAG date, ZEIT timestamp, NOTIZ %1)")
            .arg(database.textBlobType()));
    // Many rows: the probe still lists the fields from one.
    connection->executeDirect(QStringLiteral("insert into ARTIKEL (ART_NR, BEZ) values (1, 'Schraube')"));
    connection->executeDirect(QStringLiteral("insert into ARTIKEL (ART_NR, BEZ) values (2, 'Mutter')"));

    const QList<ListedField> rows = FieldList::Load(*connection, QStringLiteral("ARTIKEL"));
    // NUMERIC(9,2) is listed as Integer and NUMERIC(15,2) as Float. bigint gets Unbekannt,
    // timestamp becomes DateTime and the text blob becomes Memo.
    const QStringList expected{
        QStringLiteral("0|*|*"),
        QStringLiteral("1|Art_nr Integer|Art_nr"),
        QStringLiteral("2|Bez String (40)|Bez"),
        QStringLiteral("3|Klein SmallInt|Klein"),
        QStringLiteral("4|Gross Unbekannt|Gross"),
        QStringLiteral("5|Preis Integer|Preis"),
        QStringLiteral("6|Summe Float|Summe"),
        QStringLiteral("7|Wert Float|Wert"),
        QStringLiteral("8|Tag Date|Tag"),
        QStringLiteral("9|Zeit DateTime|Zeit"),
        QStringLiteral("10|Notiz Memo|Notiz"),
    };
    QCOMPARE(texts(rows), expected);
    // The connection is free again for the next statement.
    QCOMPARE(scalar(*connection, QStringLiteral("select count(*) from ARTIKEL")).toInt(), 2);
}

QTEST_GUILESS_MAIN(TestFieldList)
#include "tst_fieldlist.moc"
