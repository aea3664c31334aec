// The table transfer object on the MariaDB test server: the round trip of
// every column type through the table file and the XML packet, table names
// passed upper-cased finding tables created in lower or mixed case on a
// server that compares them case-sensitively, the import's error classes,
// and exports that fail without touching the older file.

#include "db/DatabaseKind.h"
#include "db/DbError.h"
#include "db/TableNameResolver.h"
#include "exchange/CustomDataAccess.h"

#include "TransferTestSupport.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>

using namespace TransferTestSupport;

namespace {

// QUENDRA_TEST_DATA is a string literal that the compiler joins with the sub-folder.
QString fixture(const QString &name)
{
    return QStringLiteral(QUENDRA_TEST_DATA "/transfer/") + name;
}

// Builds the date-time in UTC so expected values do not shift with the machine's time zone.
QDateTime wallClock(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC);
}

// One column per MariaDB type, used both for the source and the target of the round trip so each
// column is read back into its own type.
const QString AllTypesColumns = QStringLiteral(
    "(id INT NOT NULL PRIMARY KEY, ti TINYINT, si SMALLINT, usi SMALLINT UNSIGNED, mi MEDIUMINT, i INT, bi BIGINT, "
    "ubi BIGINT UNSIGNED, d10 DECIMAL(10,2), d30 DECIMAL(30,10), f FLOAT, db DOUBLE, ch CHAR(5), vc VARCHAR(40), "
    "tx TEXT, bl BLOB, vb VARBINARY(8), dt DATE, tm TIME(3), dtm DATETIME(3), ts TIMESTAMP NULL, bo BOOLEAN)");

// Row 1 holds lower bounds, a separator, quotes, CR LF and characters outside ASCII but within
// Windows-1252; row 2 holds upper bounds, empty text and binary values, a leap day and midnight
// cases; row 3 is null throughout.
const QStringList AllTypesRows = {
    QStringLiteral("(1, -128, -32768, 65535, -8388608, -2147483648, -9223372036854775808, 18446744073709551615, "
                   "-12345678.99, -12345678901234567890.0123456789, 0.5, -1234.5, '007', 'Müller; \"zitiert\"', "
                   "CONCAT('Zeile 1', CHAR(13), CHAR(10), 'Zeile 2 äöüß€'), x'01020380FF', x'FF41', '2004-03-05', "
                   "'00:00:00', '2004-03-05 00:00:00', '2004-03-05 14:05:09', 1)"),
    QStringLiteral("(2, 127, 32767, 0, 8388607, 2147483647, 9223372036854775807, 0, 12345678.99, 0.0000000001, "
                   "-3.25, 1e300, 'ID', '', '', x'7F', x'', '1900-01-01', '23:59:59.999', '2024-02-29 14:05:09.123', "
                   "'2038-01-19 03:14:07', 0)"),
    QStringLiteral("(3, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, "
                   "NULL, NULL, NULL, NULL, NULL, NULL)"),
};

} // namespace

// init runs before each test and each data row: it drops every table and the view, then opens a
// fresh connection and access object; cleanup releases them again.
class TestCustomDataAccessMariaDb : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void roundTripOfEveryType();
    void xmlPacketOfEveryType();
    void importEdgeCases();
    void importCountsRefusedRecords();

    void upperCaseNamesFindTheTables();
    void resolveTableName_data();
    void resolveTableName();

    void exportRefusesCharactersOutsideWindows1252();
    void failedWriteKeepsTheOlderFile();

private:
    // Carries a trailing slash, so callers append only the file name.
    QString folder() const { return m_dir->path() + u'/'; }

    QString m_database;
    // Owns the scratch database for the whole run; cleanupTestCase releases it.
    std::unique_ptr<MariaDbTestServer::ScratchDatabase> m_scratch;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<SqlConnection> m_connection;
    std::unique_ptr<TCustomDataAccess> m_access;
};

void TestCustomDataAccessMariaDb::initTestCase()
{
    QUENDRA_SKIP_WITHOUT_MARIADB();
    m_scratch = std::make_unique<MariaDbTestServer::ScratchDatabase>(QStringLiteral("transfer"));
    m_database = m_scratch->name();
    SqlConnection admin;
    openMariaDb(admin);
    // The case tests need the server's default on Linux.
    QCOMPARE(rowsOf(admin, QStringLiteral("select @@lower_case_table_names")).front().front().toInt(), 0);
}

void TestCustomDataAccessMariaDb::cleanupTestCase()
{
    m_scratch.reset();
}

void TestCustomDataAccessMariaDb::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_connection = std::make_unique<SqlConnection>();
    openMariaDb(*m_connection, m_database);
    // The view from resolveTableName is dropped too, so each test starts from an empty database.
    exec(*m_connection, QStringLiteral("DROP VIEW IF EXISTS sicht"));
    for (const QString &table : m_connection->tableNames(false))
        exec(*m_connection, QStringLiteral("DROP TABLE `%1`").arg(table));
    // The access object only gets the raw connection, so cleanup resets it before the connection
    // it uses.
    m_access = std::make_unique<TCustomDataAccess>(m_connection.get());
    // What the profile sets when it opens a MySQL database.
    SetCurrentDatabaseKind(dkMySQL);
}

void TestCustomDataAccessMariaDb::cleanup()
{
    m_access.reset();
    m_connection.reset();
    m_dir.reset();
    // Puts back the database kind the format tests use, since the setting is process-wide.
    SetCurrentDatabaseKind(dkInterbase);
}

void TestCustomDataAccessMariaDb::roundTripOfEveryType()
{
    exec(*m_connection, QStringLiteral("create table quelle %1").arg(AllTypesColumns));
    exec(*m_connection, QStringLiteral("create table Ziel %1").arg(AllTypesColumns));
    for (const QString &row : AllTypesRows)
        exec(*m_connection, QStringLiteral("insert into quelle values %1").arg(row));

    // Export asks for QUELLE while the table was created as quelle, so the name lookup is tested
    // too.
    QVERIFY(m_access->ExportTableToCSV(folder(), QStringLiteral("QUELLE"), QStringLiteral("id"), true));
    QVERIFY(QFile::exists(folder() + QStringLiteral("QUELLE.csv")));
    // Renamed so the same file is imported into Ziel, whose name differs in case from ZIEL.
    QVERIFY(QFile::rename(folder() + QStringLiteral("QUELLE.csv"), folder() + QStringLiteral("ZIEL.csv")));
    TImportResult result;
    m_access->ImportTableFromCSV(folder(), QStringLiteral("ZIEL"), true, result);
    // No log file means no record failed; if one exists its content becomes the failure message.
    QVERIFY2(!QFile::exists(folder() + QStringLiteral("ZIEL.Log")), readBytes(folder() + QStringLiteral("ZIEL.Log")).constData());
    QCOMPARE(result.Imported, AllTypesRows.size());

    const QList<QVariantList> source = rowsOf(*m_connection, QStringLiteral("select * from quelle order by id"));
    const QList<QVariantList> target = rowsOf(*m_connection, QStringLiteral("select * from Ziel order by id"));
    QCOMPARE(target.size(), source.size());
    for (qsizetype r = 0; r < source.size(); ++r)
        QCOMPARE(target[r], source[r]);
}

void TestCustomDataAccessMariaDb::xmlPacketOfEveryType()
{
    exec(*m_connection, QStringLiteral("create table alle %1").arg(AllTypesColumns));
    for (const QString &row : AllTypesRows)
        exec(*m_connection, QStringLiteral("insert into alle values %1").arg(row));
    const QList<QVariantList> rows = rowsOf(*m_connection, QStringLiteral("select * from alle order by id"));

    // The field types are read from the opened query, because packetValue needs them to turn the
    // packet text back into values.
    QVERIFY(m_access->Open(QStringLiteral("select * from alle order by id")));
    std::vector<TFieldType> types;
    for (int i = 0; i < m_access->FieldCount(); ++i)
        types.push_back(m_access->FieldType(i, false));
    QString errorText;
    m_access->ExportQueryToXML(folder() + QStringLiteral("alle.xml"), -1, errorText);
    QCOMPARE(errorText, QString());

    const Packet packet = readPacket(readBytes(folder() + QStringLiteral("alle.xml")));
    QCOMPARE(packet.error, QString());
    QCOMPARE(packet.version, QStringLiteral("2.0"));
    QCOMPARE(packet.fields.size(), qsizetype(types.size()));
    QCOMPARE(packet.rows.size(), rows.size());
    for (qsizetype r = 0; r < rows.size(); ++r) {
        for (qsizetype c = 0; c < packet.fields.size(); ++c) {
            // Each cell read back from the packet must equal the value the server returns
            // directly; the message names row, field, type and both values.
            const QVariant value = packetValue(packet.rows[r][c], packet.fields[c], types[std::size_t(c)]);
            QVERIFY2(value == rows[r][c], qPrintable(QStringLiteral("row %1, %2 (%3): %4 against %5")
                                                         .arg(r)
                                                         .arg(packet.fields[c].fieldname, packet.fields[c].fieldtype,
                                                              packet.rows[r][c], rows[r][c].toString())));
        }
    }
}

void TestCustomDataAccessMariaDb::importEdgeCases()
{
    exec(*m_connection, QStringLiteral("create table edge (nr INT, name VARCHAR(40), menge INT, preis DECIMAL(10,2), "
                                       "datum DATETIME)"));
    QVERIFY(QFile::copy(fixture(QStringLiteral("EDGE.csv")), folder() + QStringLiteral("EDGE.csv")));
    TImportResult result;
    m_access->ImportTableFromCSV(folder(), QStringLiteral("EDGE"), true, result);
    QCOMPARE(result.Imported, 5);
    // With ascending order MariaDB sorts NULL first, so the record without a number comes first
    // here.
    const QList<QVariantList> expected = {
        {QVariant(), QVariant(), QVariant(), QVariant(), QVariant()},
        {1, QStringLiteral("Müller"), 5, QStringLiteral("12.50"), wallClock(2004, 3, 5)},
        {2, QStringLiteral("a;b"), 0, QStringLiteral("1234.50"), QVariant()},
        {3, QStringLiteral("kurz"), QVariant(), QVariant(), QVariant()},
        {4, QStringLiteral("Ende"), 7, QStringLiteral("-0.05"), wallClock(2000, 1, 1, 10, 11, 12)},
    };
    QCOMPARE(rowsOf(*m_connection, QStringLiteral("select * from edge order by nr")), expected);
}

void TestCustomDataAccessMariaDb::importCountsRefusedRecords()
{
    // Row 10 exists before the import, so records with that key are refused.
    exec(*m_connection, QStringLiteral("create table Uniq (ID INT NOT NULL PRIMARY KEY, NAME VARCHAR(10))"));
    exec(*m_connection, QStringLiteral("insert into Uniq values (10, 'vorher')"));
    QVERIFY(QFile::copy(fixture(QStringLiteral("UNIQ.csv")), folder() + QStringLiteral("UNIQ.csv")));

    TImportResult result;
    m_access->ImportTableFromCSV(folder(), QStringLiteral("UNIQ"), true, result);
    // Three records are stored and two refused ones count as other errors.
    QCOMPARE(result.Imported, 3);
    // The error classes know no MySQL message: duplicates count as other errors.
    QCOMPARE(result.OtherErrors, 2);
    // Refused records go to the _Error file under a header line, and the log gives each one's
    // number and the server's message.
    QCOMPARE(readBytes(folder() + QStringLiteral("UNIQ_Error.csv")), QByteArray("\"ID\";NAME\r\n10;b\r\n1;d\r\n"));
    QCOMPARE(readBytes(folder() + QStringLiteral("UNIQ.Log")),
             QByteArray("RecordNr: 1 - Error: Duplicate entry '10' for key 'PRIMARY'\r\n"
                        "RecordNr: 2 - Error: Duplicate entry '1' for key 'PRIMARY'\r\n"));
}

void TestCustomDataAccessMariaDb::upperCaseNamesFindTheTables()
{
    exec(*m_connection, QStringLiteral("create table artikel (nr INT, bez VARCHAR(20))"));
    exec(*m_connection, QStringLiteral("create table KundenListe (nr INT)"));
    exec(*m_connection, QStringLiteral("insert into artikel values (1, 'Schraube'), (2, 'Mutter')"));
    // The server itself keeps the cases apart.
    QVERIFY(!m_access->Open(QStringLiteral("select * from ARTIKEL")));
    QVERIFY(!m_access->LastError.isEmpty());

    // CountRecords, export and import all find tables given upper-case names, whereas the plain
    // query above failed.
    QCOMPARE(m_access->CountRecords(QStringLiteral("ARTIKEL")), 2);
    QVERIFY(m_access->ExportTableToCSV(folder(), QStringLiteral("ARTIKEL"), QStringLiteral("nr"), true));
    QCOMPARE(readBytes(folder() + QStringLiteral("ARTIKEL.csv")), QByteArray("nr;bez\r\n1;Schraube\r\n2;Mutter\r\n"));
    QVERIFY(QFile::copy(folder() + QStringLiteral("ARTIKEL.csv"), folder() + QStringLiteral("KUNDENLISTE.csv")));
    TImportResult result;
    m_access->ImportTableFromCSV(folder(), QStringLiteral("KUNDENLISTE"), true, result);
    QCOMPARE(result.Imported, 2);
    QCOMPARE(m_access->CountRecords(QStringLiteral("KUNDENLISTE")), 2);
    QCOMPARE(m_access->CountRecords(QStringLiteral("KundenListe")), 2);
    // An empty table under an upper-case name: no file, no error.
    exec(*m_connection, QStringLiteral("create table leer (nr INT)"));
    QVERIFY(m_access->ExportTableToCSV(folder(), QStringLiteral("LEER"), QString(), true));
    QVERIFY(!QFile::exists(folder() + QStringLiteral("LEER.csv")));
}

// ResolveTableName returns the single case-blind match, prefers an exact match among several,
// includes views, and returns the name unchanged when several or none match.
void TestCustomDataAccessMariaDb::resolveTableName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("resolved");
    QTest::newRow("exact") << "artikel" << "artikel";
    QTest::newRow("upper-cased") << "ARTIKEL" << "artikel";
    QTest::newRow("mixed case") << "KUNDEN" << "Kunden";
    QTest::newRow("exact among several") << "Doppelt" << "Doppelt";
    QTest::newRow("several match: unchanged") << "DOPPELT" << "DOPPELT";
    QTest::newRow("none matches: unchanged") << "FEHLT" << "FEHLT";
    QTest::newRow("a view") << "SICHT" << "sicht";
    QTest::newRow("empty") << "" << "";
}

void TestCustomDataAccessMariaDb::resolveTableName()
{
    QFETCH(QString, name);
    QFETCH(QString, resolved);
    // The tables are created for each row, because init drops all of them before every row.
    for (const char *table : {"artikel", "Kunden", "doppelt", "Doppelt"})
        exec(*m_connection, QStringLiteral("create table %1 (nr INT)").arg(QLatin1String(table)));
    exec(*m_connection, QStringLiteral("create view sicht as select nr from artikel"));
    // The connection must count as MySQL before the name is resolved.
    QVERIFY(IsMySqlConnection(*m_connection));
    QCOMPARE(ResolveTableName(*m_connection, name), resolved);
}

// Record 3 holds characters with no Windows-1252 form; the export fails, and the error names the
// requested and the actual table, the record and the first code point that cannot be written.
void TestCustomDataAccessMariaDb::exportRefusesCharactersOutsideWindows1252()
{
    exec(*m_connection, QStringLiteral("create table wort (nr INT, wort VARCHAR(20))"));
    exec(*m_connection, QStringLiteral("insert into wort values (1, 'Straße €'), (2, 'gut'), (3, '日本')"));
    QVERIFY(writeBytes(folder() + QStringLiteral("WORT.csv"), "older\r\n"));
    const std::optional<QString> error =
        errorOf([&] { m_access->ExportTableToCSV(folder(), QStringLiteral("WORT"), QStringLiteral("nr"), false); });
    QVERIFY(error.has_value());
    QVERIFY2(error->contains(QStringLiteral("„WORT“")) && error->contains(QStringLiteral("„wort“"))
                 && error->contains(QStringLiteral("Datensatz 3")) && error->contains(QStringLiteral("U+65E5")),
             qPrintable(*error));
    // The older file is untouched and no other file remains.
    QCOMPARE(readBytes(folder() + QStringLiteral("WORT.csv")), QByteArray("older\r\n"));
    QCOMPARE(entriesOf(m_dir->path()), QStringList{QStringLiteral("WORT.csv")});
}

void TestCustomDataAccessMariaDb::failedWriteKeepsTheOlderFile()
{
    exec(*m_connection, QStringLiteral("create table gross (nr INT, txt VARCHAR(200))"));
    // The recursive query yields 1000 rows of 100 characters each, well beyond the 64 KB limit set
    // below.
    exec(*m_connection, QStringLiteral("insert into gross with recursive n(i) as (select 1 union all select i + 1 from n "
                                       "where i < 1000) select i, repeat('x', 100) from n"));
    const QByteArray older("older\r\n");
    QVERIFY(writeBytes(folder() + QStringLiteral("GROSS.csv"), older));
    QVERIFY(writeBytes(folder() + QStringLiteral("abfrage.xml"), older));

    // Files of this process may not grow beyond 64 KB while the exports run:
    // the writes fail as on a full disk (the server is another process).
    struct rlimit saved {};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit small = saved;
    small.rlim_cur = 64 * 1024;
    // Ignoring SIGXFSZ makes the oversized writes fail with an error instead of ending the
    // process.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool exported = m_access->ExportTableToCSV(folder(), QStringLiteral("GROSS"), QStringLiteral("nr"), true);
    QString errorText;
    const bool opened = m_access->Open(QStringLiteral("select * from gross order by nr"));
    // The XML export runs only when the query opened; opened is checked after the limit is
    // restored.
    if (opened)
        m_access->ExportQueryToXML(folder() + QStringLiteral("abfrage.xml"), -1, errorText);
    // Restored before any check, because a failing check returns at once and would leave the limit
    // for later tests.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    QVERIFY(!exported);
    QVERIFY(opened);
    // The CSV export reports failure through its result, the XML export through this text; both
    // older files stay as they were, and no other files remain.
    QCOMPARE(errorText, QStringLiteral("Die XML-Datei konnte nicht geschrieben werden."));
    QCOMPARE(readBytes(folder() + QStringLiteral("GROSS.csv")), older);
    QCOMPARE(readBytes(folder() + QStringLiteral("abfrage.xml")), older);
    QCOMPARE(entriesOf(m_dir->path()), QStringList({QStringLiteral("GROSS.csv"), QStringLiteral("abfrage.xml")}));
    // Without the limit the same export succeeds.
    QVERIFY(m_access->ExportTableToCSV(folder(), QStringLiteral("GROSS"), QStringLiteral("nr"), true));
    // 1000 rows with 100 characters each give more than 100000 bytes.
    QVERIFY(QFileInfo(folder() + QStringLiteral("GROSS.csv")).size() > 100000);
}

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication; the moc include is needed because
// the Q_OBJECT class is declared in this file.
QTEST_GUILESS_MAIN(TestCustomDataAccessMariaDb)
#include "tst_customdataaccess_mariadb.moc"
