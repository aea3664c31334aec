// The table transfer object on an embedded Firebird database: reading a
// query, counting and executing, the table export's file form, the import
// with its error file and log, the query exports to CSV and XML, and the
// safety of the files it writes.

#include "db/DatabaseKind.h"
#include "db/DbError.h"
#include "db/TableNameResolver.h"
#include "exchange/CustomDataAccess.h"

#include "TransferTestSupport.h"

#include <QTemporaryDir>
#include <QTest>

using namespace TransferTestSupport;

namespace {

// Path of a file in the transfer fixture folder of the test data.
QString fixture(const QString &name)
{
    return QStringLiteral(QUENDRA_TEST_DATA "/transfer/") + name;
}

// Missing parts default to zero, so a date alone means midnight; UTC keeps the value independent
// of the machine's time zone.
QDateTime wallClock(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC);
}

// A table of every column type the Interbase kind knows, with rows that
// test the edges of each value form.
const QString AllTypesColumns = QStringLiteral(
    "(ID INTEGER NOT NULL PRIMARY KEY, S SMALLINT, I INTEGER, B BIGINT, N10 NUMERIC(10,2), N18 NUMERIC(18,4), "
    "D DOUBLE PRECISION, F FLOAT, VC VARCHAR(40), CH CHAR(5), DT DATE, TM TIME, TS TIMESTAMP, "
    "MEMO BLOB SUB_TYPE TEXT, BIN BLOB SUB_TYPE BINARY, BOOL BOOLEAN, OCT VARCHAR(8) CHARACTER SET OCTETS)");

// Four rows in the column order above: minimums with awkward text, maximums with empty text, zeros
// with padded text and the date 30.12.1899, and a row that is NULL apart from ID.
const QStringList AllTypesRows = {
    QStringLiteral("(1, -32768, -2147483648, -9223372036854775808, -12345678.99, -99999999999999.9999, "
                   "-1234.5, 0.5, 'Müller; \"zitiert\"', '007', '2004-03-05', '00:00:00', '2004-03-05 00:00:00', "
                   "'Zeile 1' || ASCII_CHAR(13) || ASCII_CHAR(10) || 'Zeile 2 äöüß€', x'01020380FF', TRUE, x'00FF0D0A')"),
    QStringLiteral("(2, 32767, 2147483647, 9223372036854775807, 12345678.99, 99999999999999.9999, "
                   "1.0E300, -3.25, '', 'ID', '1900-01-01', '23:59:59.999', '2024-02-29 14:05:09.123', "
                   "'', x'7F', FALSE, x'41')"),
    QStringLiteral("(3, 0, 0, 0, 0, 0.0001, 1.0E-7, 0, '  vorne und hinten  ', 'a', '9999-12-31', '14:05:09', "
                   "'1899-12-30 00:00:00', 'x', x'0102', NULL, NULL)"),
    QStringLiteral("(4, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL)"),
};

} // namespace

// init gives each test a fresh temporary folder, a Firebird database inside it and a
// TCustomDataAccess on that connection; cleanup removes them.
class TestCustomDataAccessFirebird : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void openWalksTheResult();
    void openReportsErrors();
    void fieldDescriptions();
    void execAndCount();

    void exportWritesTheFileForm();
    void exportFormsOfEveryType();
    void exportOfAnEmptyTableWritesNoFile();
    void exportRefusesCharactersOutsideWindows1252();
    void failedExportKeepsTheOlderFile();
    void tableNamesThatLeaveTheFolderAreRefused_data();
    void tableNamesThatLeaveTheFolderAreRefused();

    void queryExportRows_data();
    void queryExportRows();
    void queryExportAppendsTheExtension();
    void queryExportQuotesAnotherSeparator();

    void importEdgeCases();
    void importCountsUniqueKeyFailures();
    void importCountsForeignKeyFailures();
    void importOfAMissingFileDoesNothing();
    void importStopsAtAnImpossibleDate();
    void importOfAnUnknownTableFails();

    void roundTripOfEveryType();
    void xmlPacketOfEveryType();
    void xmlPacketMaxRows_data();
    void xmlPacketMaxRows();
    void xmlPacketNamesThatAreNoXmlNames();
    void xmlPacketRefusesControlCharacters();

    void resolverLeavesFirebirdNamesAlone();

private:
    void createAllTypes(const QString &table);
    // Ends in a slash so a file name can be appended directly.
    QString folder() const { return m_dir->path() + u'/'; }

    // Created in this order and released in reverse, so no object outlives what it uses.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<SqlConnection> m_connection;
    std::unique_ptr<TCustomDataAccess> m_access;
};

void TestCustomDataAccessFirebird::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // The database lives in its own subfolder, so export folders list it only as "db".
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("db")));
    m_connection = std::make_unique<SqlConnection>();
    openFirebird(*m_connection, m_dir->filePath(QStringLiteral("db/test.fdb")));
    m_access = std::make_unique<TCustomDataAccess>(m_connection.get());
    // Sets the database kind for the code under test.
    SetCurrentDatabaseKind(dkInterbase);
    // The expected files use a decimal comma and German dates, so the default locale is German.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

void TestCustomDataAccessFirebird::cleanup()
{
    // The access object goes first, as it works on the connection; the folder holding the database
    // file goes last.
    m_access.reset();
    m_connection.reset();
    m_dir.reset();
}

void TestCustomDataAccessFirebird::createAllTypes(const QString &table)
{
    exec(*m_connection, QStringLiteral("create table %1 %2").arg(table, AllTypesColumns));
    for (const QString &row : AllTypesRows)
        exec(*m_connection, QStringLiteral("insert into %1 values %2").arg(table, row));
}

// ---- Reading ------------------------------------------------------------------

void TestCustomDataAccessFirebird::openWalksTheResult()
{
    exec(*m_connection, QStringLiteral("create table T (NR INTEGER, NAME VARCHAR(20))"));
    exec(*m_connection, QStringLiteral("insert into T values (1, 'eins')"));
    exec(*m_connection, QStringLiteral("insert into T values (2, NULL)"));

    // Before any Open there is no result: it counts as empty and Next is false.
    QVERIFY(m_access->IsEmpty());
    QVERIFY(!m_access->Next());
    // Open returns true when the result has at least one row and places the object on the first.
    QVERIFY(m_access->Open(QStringLiteral("select NR, NAME from T order by NR")));
    QVERIFY(!m_access->IsEmpty());
    QCOMPARE(m_access->FieldCount(), 2);
    QCOMPARE(m_access->FieldAsString(0), QStringLiteral("1"));
    QCOMPARE(m_access->FieldAsString(1), QStringLiteral("eins"));
    QVERIFY(!m_access->FieldIsNull(1));
    QVERIFY(m_access->Next());
    QVERIFY(m_access->FieldIsNull(1));
    // A NULL value reads as a null QString.
    QCOMPARE(m_access->FieldAsString(1), QString());
    QVERIFY(!m_access->Next());
    QVERIFY(!m_access->Next());
    // Past the end reading fails quietly.
    QCOMPARE(m_access->FieldAsString(0), QString());
    QVERIFY(m_access->FieldIsNull(0));

    // An empty result makes Open return false without an error text, yet its column count is still
    // known; only CloseQuery drops it to 0.
    QVERIFY(!m_access->Open(QStringLiteral("select NR from T where NR > 5")));
    QVERIFY(m_access->LastError.isEmpty());
    QVERIFY(m_access->IsEmpty());
    QCOMPARE(m_access->FieldCount(), 1);
    m_access->CloseQuery();
    QVERIFY(m_access->IsEmpty());
    QCOMPARE(m_access->FieldCount(), 0);
}

void TestCustomDataAccessFirebird::openReportsErrors()
{
    QVERIFY(!m_access->Open(QStringLiteral("selct * from NIRGENDS")));
    // The database's own message is passed on in LastError.
    QVERIFY2(m_access->LastError.contains(QStringLiteral("Token unknown"), Qt::CaseInsensitive), qPrintable(m_access->LastError));
    QVERIFY(m_access->IsEmpty());
    // The next Open empties LastError.
    QVERIFY(m_access->Open(QStringLiteral("select 1 from RDB$DATABASE")));
    QVERIFY(m_access->LastError.isEmpty());
}

void TestCustomDataAccessFirebird::fieldDescriptions()
{
    exec(*m_connection, QStringLiteral("create table T (NR INTEGER, NAME VARCHAR(20), P10 NUMERIC(10,2), "
                                       "P12 NUMERIC(12,2), D DOUBLE PRECISION, DT DATE)"));
    // The table is empty, so Open returns false, yet the column descriptions are still available.
    QVERIFY(!m_access->Open(QStringLiteral("select * from T")));
    QCOMPARE(m_access->FieldName(1), QStringLiteral("NAME"));
    // There are six columns, so index 6 and index -1 are out of range and raise an error, unlike
    // FieldType below.
    QVERIFY(errorOf([&] { m_access->FieldName(6); }).has_value());
    QVERIFY(errorOf([&] { m_access->FieldName(-1); }).has_value());
    // With the second argument true, NUMERIC(10,2) is reported as ftInteger, while NUMERIC(12,2)
    // and DOUBLE come back as ftFloat.
    QCOMPARE(m_access->FieldType(2, false), ftBCD);
    QCOMPARE(m_access->FieldType(2, true), ftInteger);
    QCOMPARE(m_access->FieldType(3, true), ftFloat);
    QCOMPARE(m_access->FieldType(4, true), ftFloat);
    // Name lookup ignores case; an unknown name, or index 17, falls back to ftString.
    QCOMPARE(m_access->FieldTypeByName(QStringLiteral("dt"), false), ftDate);
    QCOMPARE(m_access->FieldTypeByName(QStringLiteral("FEHLT"), false), ftString);
    QCOMPARE(m_access->FieldType(17, false), ftString);
    // FieldSize gives the VARCHAR length and 0 for the numeric and floating columns.
    QCOMPARE(m_access->FieldSize(1), 20);
    QCOMPARE(m_access->FieldSize(2), 0);
    QCOMPARE(m_access->FieldSize(4), 0);
    QVERIFY(m_access->HasField(QStringLiteral("name")));
    QVERIFY(!m_access->HasField(QStringLiteral("NAM")));
}

void TestCustomDataAccessFirebird::execAndCount()
{
    // ExecSQL returns the rows affected: 0 for an empty statement, DDL or a failing statement,
    // which raises nothing.
    QCOMPARE(m_access->ExecSQL(QString()), 0);
    QCOMPARE(m_access->ExecSQL(QStringLiteral("create table T (NR INTEGER)")), 0);
    QCOMPARE(m_access->ExecSQL(QStringLiteral("insert into T values (1)")), 1);
    QCOMPARE(m_access->ExecSQL(QStringLiteral("insert into T select NR + 1 from T")), 1);
    QCOMPARE(m_access->ExecSQL(QStringLiteral("update T set NR = NR * 10")), 2);
    QCOMPARE(m_access->ExecSQL(QStringLiteral("update NIRGENDS set X = 1")), 0);
    QCOMPARE(m_access->CountRecords(QStringLiteral("T")), 2);
    QCOMPARE(m_access->CountRecords(QString()), 0);
    // Unlike ExecSQL, CountRecords raises DbError for an unknown table; an empty name gives 0.
    QVERIFY_THROWS_EXCEPTION(DbError, m_access->CountRecords(QStringLiteral("NIRGENDS")));
    // Counting closes the walked result.
    QVERIFY(m_access->Open(QStringLiteral("select NR from T")));
    m_access->CountRecords(QStringLiteral("T"));
    QVERIFY(m_access->IsEmpty());
}

// ---- Table export -------------------------------------------------------------

void TestCustomDataAccessFirebird::exportWritesTheFileForm()
{
    // One row per edge case: NULL date, a text with leading zeros, a timestamp with and without a
    // time, and a negative fraction.
    exec(*m_connection, QStringLiteral("create table EDGE (ID INTEGER, TXT VARCHAR(10), DATUM DATE, ZEIT TIMESTAMP, "
                                       "BETRAG DOUBLE PRECISION)"));
    exec(*m_connection, QStringLiteral("insert into EDGE values (1, '007', NULL, '2004-03-05 14:05:09', 1234.5)"));
    exec(*m_connection, QStringLiteral("insert into EDGE values (2, 'Straße', '2004-03-05', '2004-03-05 00:00:00', -0.25)"));

    // Folder, table, order clause and whether to write the header line.
    QVERIFY(m_access->ExportTableToCSV(folder(), QStringLiteral("EDGE"), QStringLiteral("ID"), true));
    // "ID" and "007" are quoted by the field rules, NULL is empty, and a midnight timestamp is
    // written as the date alone.
    QCOMPARE(readBytes(folder() + QStringLiteral("EDGE.csv")),
             cp1252(QStringLiteral("\"ID\";TXT;DATUM;ZEIT;BETRAG\r\n"
                                   "1;\"007\";;05.03.2004 14:05:09;1234,5\r\n"
                                   "2;Straße;05.03.2004;05.03.2004;-0,25\r\n")));
    QVERIFY(m_access->IsEmpty());

    // Without the header, in the order asked for, replacing the file.
    QVERIFY(m_access->ExportTableToCSV(m_dir->path(), QStringLiteral("EDGE"), QStringLiteral("ID desc"), false));
    QCOMPARE(readBytes(folder() + QStringLiteral("EDGE.csv")),
             cp1252(QStringLiteral("2;Straße;05.03.2004;05.03.2004;-0,25\r\n"
                                   "1;\"007\";;05.03.2004 14:05:09;1234,5\r\n")));
    // Only the file itself remains beside the database folder.
    QCOMPARE(entriesOf(m_dir->path()), QStringList({QStringLiteral("EDGE.csv"), QStringLiteral("db")}));
}

void TestCustomDataAccessFirebird::exportFormsOfEveryType()
{
    createAllTypes(QStringLiteral("ALLTYPES"));
    QVERIFY(m_access->ExportTableToCSV(folder(), QStringLiteral("ALLTYPES"), QStringLiteral("ID"), false));
    const QString text = Windows1252::decode(readBytes(folder() + QStringLiteral("ALLTYPES.csv")));
    const QString expected =
        // Decimals with a comma and every digit, text quoted where needed
        // (a line break inside as LF alone), a time of day on day zero, a
        // midnight date and time as the date alone, bytes as Windows-1252
        // characters without NUL and bare CR.
        QStringLiteral("1;-32768;-2147483648;-9223372036854775808;-12345678,99;-99999999999999,9999;-1234,5;0,5;"
                       "\"Müller; \"\"zitiert\"\"\";\"007  \";05.03.2004;30.12.1899;05.03.2004;"
                       "\"Zeile 1\nZeile 2 äöüß€\";")
        + Windows1252::decode(QByteArray::fromHex("01020380FF")) + QStringLiteral(";True;\"")
        + Windows1252::decode(QByteArray::fromHex("FF0A")) + QStringLiteral("\"\r\n")
        // Extremes, the empty text quoted, milliseconds behind a colon.
        + QStringLiteral("2;32767;2147483647;9223372036854775807;12345678,99;99999999999999,9999;1e+300;-3,25;"
                         "\"\";\"ID   \";01.01.1900;30.12.1899 23:59:59:999;29.02.2024 14:05:09:123;\"\";\x7F;False;A\r\n")
        // Zeros keep their scale; blanks at the end are quoted, in front not.
        + QStringLiteral("3;0;0;0;0,00;0,0001;1e-07;0;\"  vorne und hinten  \";\"a    \";31.12.9999;30.12.1899 14:05:09;"
                         "30.12.1899;x;")
        + QStringLiteral("\"\x01\x02\";;\r\n")   // ends with a control character: quoted
        // NULL is the empty field.
        + QStringLiteral("4;;;;;;;;;;;;;;;;\r\n");
    // Both texts end in CR LF, so each split ends in an empty element; comparing line by line
    // names the line that differs.
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    const QStringList expectedLines = expected.split(QStringLiteral("\r\n"));
    QCOMPARE(lines.size(), expectedLines.size());
    for (qsizetype i = 0; i < lines.size(); ++i)
        QCOMPARE(lines[i], expectedLines[i]);
}

void TestCustomDataAccessFirebird::exportOfAnEmptyTableWritesNoFile()
{
    exec(*m_connection, QStringLiteral("create table LEER (NR INTEGER)"));
    // An empty table counts as success, yet no file is written.
    QVERIFY(m_access->ExportTableToCSV(folder(), QStringLiteral("LEER"), QString(), true));
    QVERIFY(!QFile::exists(folder() + QStringLiteral("LEER.csv")));
    // A table that cannot be read: the count's error reaches the caller.
    QVERIFY_THROWS_EXCEPTION(DbError, m_access->ExportTableToCSV(folder(), QStringLiteral("NIRGENDS"), QString(), true));
    // The failed export left nothing behind.
    QCOMPARE(entriesOf(m_dir->path()), QStringList{QStringLiteral("db")});
}

void TestCustomDataAccessFirebird::exportRefusesCharactersOutsideWindows1252()
{
    // A UTF-8 connection lets characters arrive that Windows-1252 has no byte for.
    SqlConnection utf8;
    // The extra arguments open the connection with the UTF8 character set.
    openFirebird(utf8, m_dir->filePath(QStringLiteral("db/utf8.fdb")), QStringLiteral("UTF8"), QStringLiteral("UTF8"));
    exec(utf8, QStringLiteral("create table GRIECHISCH (NR INTEGER, WORT VARCHAR(20))"));
    exec(utf8, QStringLiteral("insert into GRIECHISCH values (1, 'Straße €')"));
    exec(utf8, QStringLiteral("insert into GRIECHISCH values (2, 'Ωmega')"));
    // A file already in place must survive the refused export.
    const QByteArray older("older file\r\n");
    QVERIFY(writeBytes(folder() + QStringLiteral("GRIECHISCH.csv"), older));

    TCustomDataAccess access(&utf8);
    const std::optional<QString> error =
        errorOf([&] { access.ExportTableToCSV(folder(), QStringLiteral("GRIECHISCH"), QStringLiteral("NR"), true); });
    QVERIFY(error.has_value());
    // The error names table, column, record number and the code point that has no Windows-1252
    // byte.
    QVERIFY2(error->contains(QStringLiteral("„GRIECHISCH“")) && error->contains(QStringLiteral("„WORT“"))
                 && error->contains(QStringLiteral("Datensatz 2")) && error->contains(QStringLiteral("U+03A9")),
             qPrintable(*error));
    // The older file is unchanged, and no partial file is left.
    QCOMPARE(readBytes(folder() + QStringLiteral("GRIECHISCH.csv")), older);
    QCOMPARE(entriesOf(m_dir->path()), QStringList({QStringLiteral("GRIECHISCH.csv"), QStringLiteral("db")}));

    // The query export says the same in its error text and writes nothing either.
    QVERIFY(access.Open(QStringLiteral("select * from GRIECHISCH order by NR")));
    QString errorText;
    // The query export reports through errorText instead of throwing; -1 asks for every row.
    access.ExportQueryToCSV(folder() + QStringLiteral("abfrage.csv"), -1, QStringLiteral(";"), true, errorText);
    QVERIFY2(errorText.contains(QStringLiteral("„WORT“")) && errorText.contains(QStringLiteral("Datensatz 2")), qPrintable(errorText));
    QVERIFY(!QFile::exists(folder() + QStringLiteral("abfrage.csv")));
}

void TestCustomDataAccessFirebird::failedExportKeepsTheOlderFile()
{
    exec(*m_connection, QStringLiteral("create table T (NR INTEGER)"));
    exec(*m_connection, QStringLiteral("insert into T values (1)"));
    // The place of the file is taken by a folder with content: renaming onto it fails.
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("T.csv/inhalt")));
    // The failure comes back as false, not as an exception.
    QVERIFY(!m_access->ExportTableToCSV(folder(), QStringLiteral("T"), QString(), true));
    QVERIFY(QFileInfo(folder() + QStringLiteral("T.csv/inhalt")).isDir());
    // The folder with content is unharmed and no temporary file remains.
    QCOMPARE(entriesOf(m_dir->path()), QStringList({QStringLiteral("T.csv"), QStringLiteral("db")}));

    // A folder that does not exist: nothing is created.
    QVERIFY(!m_access->ExportTableToCSV(folder() + QStringLiteral("fehlt/"), QStringLiteral("T"), QString(), true));
    // The missing folder is not created.
    QVERIFY(!QFileInfo::exists(folder() + QStringLiteral("fehlt")));
}

void TestCustomDataAccessFirebird::tableNamesThatLeaveTheFolderAreRefused_data()
{
    // Each name holds a path separator or is "..", so used as a file name it would point outside
    // the given folder.
    QTest::addColumn<QString>("table");
    QTest::newRow("slash") << "../T";
    QTest::newRow("backslash") << "..\\T";
    QTest::newRow("inner slash") << "db/T";
    QTest::newRow("two dots alone") << "..";
    QTest::newRow("absolute") << "/tmp/T";
}

void TestCustomDataAccessFirebird::tableNamesThatLeaveTheFolderAreRefused()
{
    QFETCH(QString, table);
    exec(*m_connection, QStringLiteral("create table T (NR INTEGER)"));
    exec(*m_connection, QStringLiteral("insert into T values (1)"));
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("sub")));
    const QString sub = folder() + QStringLiteral("sub/");
    // A file in the parent folder that a name such as "../T" could reach from sub.
    QVERIFY(writeBytes(folder() + QStringLiteral("T.csv"), "NR\r\n5\r\n"));

    const std::optional<QString> exportError = errorOf([&] { m_access->ExportTableToCSV(sub, table, QString(), true); });
    QVERIFY(exportError.has_value());
    QVERIFY2(exportError->contains(QStringLiteral("nicht zulässig")), qPrintable(*exportError));
    TImportResult result;
    // Preset so the test shows the import resets the counter before refusing.
    result.Imported = 99;
    QVERIFY(errorOf([&] { m_access->ImportTableFromCSV(sub, table, true, result); }).has_value());
    QCOMPARE(result.Imported, 0);
    // Neither call touched the table, the parent file or the sub folder.
    QCOMPARE(m_access->CountRecords(QStringLiteral("T")), 1);
    QCOMPARE(entriesOf(sub), QStringList());
    QCOMPARE(readBytes(folder() + QStringLiteral("T.csv")), QByteArray("NR\r\n5\r\n"));
}

// ---- Query export -------------------------------------------------------------

void TestCustomDataAccessFirebird::queryExportRows_data()
{
    QTest::addColumn<int>("maxRows");
    QTest::addColumn<bool>("withHeader");
    QTest::addColumn<QByteArray>("expected");

    // The header quotes ID by the field rules. The query export writes NULL as "", where the table
    // export leaves the field empty.
    const QByteArray header = "\"ID\";NAME;BETRAG\r\n";
    // Numbers in the user's form: the test runs under a German locale (init).
    const QByteArray rows[] = {"1;eins;1,5\r\n", "2;\"\";\"\"\r\n", "3;\"007\";-2\r\n"};
    QTest::newRow("all rows with header") << -1 << true << header + rows[0] + rows[1] + rows[2];
    QTest::newRow("all rows without header") << -1 << false << rows[0] + rows[1] + rows[2];
    // A maximum of 0 still writes one row.
    QTest::newRow("0 still writes one row") << 0 << true << header + rows[0];
    QTest::newRow("two rows") << 2 << true << header + rows[0] + rows[1];
    QTest::newRow("more than there are") << 10 << false << rows[0] + rows[1] + rows[2];
}

void TestCustomDataAccessFirebird::queryExportRows()
{
    QFETCH(int, maxRows);
    QFETCH(bool, withHeader);
    QFETCH(QByteArray, expected);
    exec(*m_connection, QStringLiteral("create table T (ID INTEGER, NAME VARCHAR(10), BETRAG DOUBLE PRECISION)"));
    exec(*m_connection, QStringLiteral("insert into T values (1, 'eins', 1.5)"));
    exec(*m_connection, QStringLiteral("insert into T values (2, NULL, NULL)"));
    exec(*m_connection, QStringLiteral("insert into T values (3, '007', -2)"));
    // An older file at the target is replaced.
    QVERIFY(writeBytes(folder() + QStringLiteral("q.csv"), "older\r\n"));

    QVERIFY(m_access->Open(QStringLiteral("select * from T order by ID")));
    // Preset so the test shows a success clears errorText.
    QString errorText = QStringLiteral("vorher");
    m_access->ExportQueryToCSV(folder() + QStringLiteral("q.csv"), maxRows, QStringLiteral(";"), withHeader, errorText);
    QCOMPARE(errorText, QString());
    QCOMPARE(readBytes(folder() + QStringLiteral("q.csv")), expected);
}

void TestCustomDataAccessFirebird::queryExportAppendsTheExtension()
{
    QVERIFY(m_access->Open(QStringLiteral("select 1 as EINS from RDB$DATABASE")));
    QString errorText;
    // A name without an extension gets ".csv".
    m_access->ExportQueryToCSV(folder() + QStringLiteral("ohne"), -1, QStringLiteral(";"), true, errorText);
    QCOMPARE(errorText, QString());
    QCOMPARE(readBytes(folder() + QStringLiteral("ohne.csv")), QByteArray("EINS\r\n1\r\n"));

    // A file that cannot be written gives the fixed text.
    QVERIFY(m_access->Open(QStringLiteral("select 1 as EINS from RDB$DATABASE")));
    // A missing folder cannot be written; errorText gets a fixed message.
    m_access->ExportQueryToCSV(folder() + QStringLiteral("fehlt/datei.csv"), -1, QStringLiteral(";"), true, errorText);
    QCOMPARE(errorText, QStringLiteral("Die CSV-Datei konnte nicht geschrieben werden."));
}

void TestCustomDataAccessFirebird::queryExportQuotesAnotherSeparator()
{
    QVERIFY(m_access->Open(QStringLiteral("select 'a,b' as X, 'c' as Y from RDB$DATABASE")));
    QString errorText;
    // With a comma as separator, a value holding a comma is quoted; no header is asked for.
    m_access->ExportQueryToCSV(folder() + QStringLiteral("komma.csv"), -1, QStringLiteral(","), false, errorText);
    QCOMPARE(errorText, QString());
    QCOMPARE(readBytes(folder() + QStringLiteral("komma.csv")), QByteArray("\"a,b\",c\r\n"));
}

// ---- Import -------------------------------------------------------------------

void TestCustomDataAccessFirebird::importEdgeCases()
{
    exec(*m_connection, QStringLiteral("create table EDGE (NR INTEGER, NAME VARCHAR(40), MENGE INTEGER, "
                                       "PREIS NUMERIC(10,2), DATUM TIMESTAMP)"));
    // Copied into the temporary folder, because the import writes its log beside the file.
    QVERIFY(QFile::copy(fixture(QStringLiteral("EDGE.csv")), folder() + QStringLiteral("EDGE.csv")));

    TImportResult result;
    m_access->ImportTableFromCSV(folder(), QStringLiteral("EDGE"), true, result);
    QCOMPARE(result.Imported, 5);
    QCOMPARE(result.OtherErrors + result.DuplicateKeyErrors + result.ForeignKeyErrors, 0);

    const QList<QVariantList> rows =
        rowsOf(*m_connection, QStringLiteral("select NR, NAME, MENGE, PREIS, DATUM from EDGE order by NR nulls first"));
    const QList<QVariantList> expected = {
        {QVariant(), QVariant(), QVariant(), QVariant(), QVariant()},   // the empty line
        {1, QStringLiteral("Müller"), 5, QStringLiteral("12.50"), wallClock(2004, 3, 5)},
        {2, QStringLiteral("a;b"), 0, QStringLiteral("1234.50"), QVariant()},
        {3, QStringLiteral("kurz"), QVariant(), QVariant(), QVariant()},   // fewer fields
        {4, QStringLiteral("Ende"), 7, QStringLiteral("-0.05"), wallClock(2000, 1, 1, 10, 11, 12)},   // no line break
    };
    QCOMPARE(rows, expected);
    // The header's column FEHLT is left out, and the log says so.
    const QString note = QStringLiteral("Spalte FEHLT gibt es in der Tabelle nicht; ihre Werte wurden übergangen.");
    // The note about the unknown column goes both into result.Notes and into EDGE.Log, ended by CR
    // LF.
    QCOMPARE(result.Notes, QStringList{note});
    QCOMPARE(Windows1252::decode(readBytes(folder() + QStringLiteral("EDGE.Log"))), note + QStringLiteral("\r\n"));
    // With no failed record, no error file is written.
    QCOMPARE(entriesOf(m_dir->path()),
             QStringList({QStringLiteral("EDGE.Log"), QStringLiteral("EDGE.csv"), QStringLiteral("db")}));
    QVERIFY(m_access->IsEmpty());
}

void TestCustomDataAccessFirebird::importCountsUniqueKeyFailures()
{
    // The existing row with ID 10 makes a key clash for one of the imported records.
    exec(*m_connection, QStringLiteral("create table UNIQ (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(10))"));
    exec(*m_connection, QStringLiteral("insert into UNIQ values (10, 'vorher')"));
    QVERIFY(QFile::copy(fixture(QStringLiteral("UNIQ.csv")), folder() + QStringLiteral("UNIQ.csv")));
    // An older error file must be replaced.
    QVERIFY(writeBytes(folder() + QStringLiteral("UNIQ_Error.csv"), "alte Fehler\r\n"));

    TImportResult result;
    m_access->ImportTableFromCSV(folder(), QStringLiteral("UNIQ"), true, result);
    QCOMPARE(result.Imported, 3);
    QCOMPARE(result.DuplicateKeyErrors, 2);
    QCOMPARE(result.ForeignKeyErrors, 0);
    QCOMPARE(result.OtherErrors, 0);
    // The existing row plus the three imported ones.
    QCOMPARE(m_access->CountRecords(QStringLiteral("UNIQ")), 4);

    // The error file repeats the header in export form and lists the refused records.
    QCOMPARE(readBytes(folder() + QStringLiteral("UNIQ_Error.csv")), QByteArray("\"ID\";NAME\r\n10;b\r\n1;d\r\n"));
    const QString log = Windows1252::decode(readBytes(folder() + QStringLiteral("UNIQ.Log")));
    // The log ends in CR LF, so its split has an empty third element.
    const QStringList lines = log.split(QStringLiteral("\r\n"));
    QCOMPARE(lines.size(), 3);
    QVERIFY2(lines[0].startsWith(QStringLiteral("RecordNr: 1 - Error: violation of PRIMARY or UNIQUE KEY")), qPrintable(log));
    QVERIFY2(lines[1].startsWith(QStringLiteral("RecordNr: 2 - Error: violation of PRIMARY or UNIQUE KEY")), qPrintable(log));
    QCOMPARE(lines[2], QString());
}

void TestCustomDataAccessFirebird::importCountsForeignKeyFailures()
{
    exec(*m_connection, QStringLiteral("create table KOPF (ID INTEGER NOT NULL PRIMARY KEY)"));
    exec(*m_connection, QStringLiteral("create table POS (NR INTEGER NOT NULL, KOPF INTEGER REFERENCES KOPF(ID))"));
    exec(*m_connection, QStringLiteral("insert into KOPF values (1)"));
    // Three records: one valid, one pointing to a missing KOPF, one with NR empty.
    QVERIFY(writeBytes(folder() + QStringLiteral("POS.csv"), "NR;KOPF\r\n1;1\r\n2;7\r\n;1\r\n"));

    TImportResult result;
    m_access->ImportTableFromCSV(folder(), QStringLiteral("POS"), true, result);
    QCOMPARE(result.Imported, 1);
    QCOMPARE(result.ForeignKeyErrors, 1);
    QCOMPARE(result.OtherErrors, 1);   // NR may not be null
    QCOMPARE(result.DuplicateKeyErrors, 0);
    // The empty NR is written back as "" in the error file.
    QCOMPARE(readBytes(folder() + QStringLiteral("POS_Error.csv")), QByteArray("NR;KOPF\r\n2;7\r\n\"\";1\r\n"));
}

void TestCustomDataAccessFirebird::importOfAMissingFileDoesNothing()
{
    exec(*m_connection, QStringLiteral("create table T (NR INTEGER)"));
    TImportResult result;
    // Preset so the test shows the counters are reset even when there is no file.
    result.Imported = 7;
    result.OtherErrors = 7;
    m_access->ImportTableFromCSV(folder(), QStringLiteral("T"), true, result);
    QCOMPARE(result.Imported, 0);
    QCOMPARE(result.OtherErrors, 0);
    // An empty file neither.
    QVERIFY(writeBytes(folder() + QStringLiteral("T.csv"), QByteArray()));
    m_access->ImportTableFromCSV(folder(), QStringLiteral("T"), true, result);
    QCOMPARE(result.Imported, 0);
    QCOMPARE(m_access->CountRecords(QStringLiteral("T")), 0);
    // Neither call wrote a log or an error file.
    QCOMPARE(entriesOf(m_dir->path()), QStringList({QStringLiteral("T.csv"), QStringLiteral("db")}));
}

void TestCustomDataAccessFirebird::importStopsAtAnImpossibleDate()
{
    exec(*m_connection, QStringLiteral("create table BADDATE (NR INTEGER NOT NULL PRIMARY KEY, DATUM DATE)"));
    // The existing row with NR 1 makes the fixture's first record fail before the bad date is
    // reached.
    exec(*m_connection, QStringLiteral("insert into BADDATE values (1, NULL)"));
    QVERIFY(QFile::copy(fixture(QStringLiteral("BADDATE.csv")), folder() + QStringLiteral("BADDATE.csv")));

    TImportResult result;
    const std::optional<QString> error =
        errorOf([&] { m_access->ImportTableFromCSV(folder(), QStringLiteral("BADDATE"), true, result); });
    QVERIFY(error.has_value());
    // The error names the impossible date as it appears in the file.
    QVERIFY2(error->contains(QStringLiteral("31.04.2004")), qPrintable(*error));
    // The first record was refused before: it is in the error file; no log.
    QCOMPARE(readBytes(folder() + QStringLiteral("BADDATE_Error.csv")), QByteArray("NR;DATUM\r\n1;01.04.2004\r\n"));
    QVERIFY(!QFile::exists(folder() + QStringLiteral("BADDATE.Log")));
    // Only the row from before remains.
    QCOMPARE(m_access->CountRecords(QStringLiteral("BADDATE")), 1);
    // The statement was given up: the object goes on working.
    QVERIFY(m_access->Open(QStringLiteral("select * from BADDATE")));
}

void TestCustomDataAccessFirebird::importOfAnUnknownTableFails()
{
    QVERIFY(writeBytes(folder() + QStringLiteral("NIRGENDS.csv"), "NR\r\n1\r\n"));
    TImportResult result;
    // An unknown table raises QuendraError and imports nothing.
    QVERIFY_THROWS_EXCEPTION(QuendraError, m_access->ImportTableFromCSV(folder(), QStringLiteral("NIRGENDS"), true, result));
    QCOMPARE(result.Imported, 0);
}

// ---- Round trips ------------------------------------------------------------------

void TestCustomDataAccessFirebird::roundTripOfEveryType()
{
    createAllTypes(QStringLiteral("QUELLE"));
    exec(*m_connection, QStringLiteral("create table ZIEL %1").arg(AllTypesColumns));
    // With the header written, the import can match the columns by name.
    QVERIFY(m_access->ExportTableToCSV(folder(), QStringLiteral("QUELLE"), QStringLiteral("ID"), true));
    // The import reads the file named after the target table.
    QVERIFY(QFile::rename(folder() + QStringLiteral("QUELLE.csv"), folder() + QStringLiteral("ZIEL.csv")));

    TImportResult result;
    m_access->ImportTableFromCSV(folder(), QStringLiteral("ZIEL"), true, result);
    QCOMPARE(result.Imported, AllTypesRows.size());
    // No log means no notes and no failures.
    QVERIFY(!QFile::exists(folder() + QStringLiteral("ZIEL.Log")));

    QList<QVariantList> source = rowsOf(*m_connection, QStringLiteral("select * from QUELLE order by ID"));
    const QList<QVariantList> target = rowsOf(*m_connection, QStringLiteral("select * from ZIEL order by ID"));
    // What the file form cannot carry: a NUL byte and a bare CR are dropped,
    // a bare LF comes back as CR LF (the CSV field format), and dates on or
    // before 30.12.1899 mean "no date".
    source[0][16] = QByteArray::fromHex("FF0D0A");
    source[2][12] = QVariant();
    QCOMPARE(target, source);
}

void TestCustomDataAccessFirebird::xmlPacketOfEveryType()
{
    createAllTypes(QStringLiteral("ALLTYPES"));
    // Reference values read straight from the table.
    const QList<QVariantList> rows = rowsOf(*m_connection, QStringLiteral("select * from ALLTYPES order by ID"));
    QVERIFY(m_access->Open(QStringLiteral("select * from ALLTYPES order by ID")));
    // Types are taken before the export, which closes the result.
    std::vector<TFieldType> types;
    for (int i = 0; i < m_access->FieldCount(); ++i)
        types.push_back(m_access->FieldType(i, false));
    QString errorText = QStringLiteral("vorher");
    m_access->ExportQueryToXML(folder() + QStringLiteral("alle.xml"), -1, errorText);
    QCOMPARE(errorText, QString());
    QVERIFY(m_access->IsEmpty());

    const QByteArray bytes = readBytes(folder() + QStringLiteral("alle.xml"));
    QVERIFY(bytes.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"));
    const Packet packet = readPacket(bytes);
    QCOMPARE(packet.error, QString());
    QCOMPARE(packet.version, QStringLiteral("2.0"));
    QVERIFY(packet.standalone);
    QVERIFY(packet.hasParams);
    QStringList codes;
    for (const PacketField &field : packet.fields)
        codes.append(field.fieldtype);
    // One code per column in table order: both NUMERICs are fixed, DOUBLE and FLOAT are r8,
    // VARCHAR and CHAR are string, and both blobs and the octet column are bin.hex.
    QCOMPARE(codes, QStringList({"i4", "i2", "i4", "i8", "fixed", "fixed", "r8", "r8", "string", "string", "date", "time",
                                 "SQLdateTime", "bin.hex", "bin.hex", "boolean", "bin.hex"}));
    // NUMERIC(10,2) carries its precision as width and its scale as decimals.
    QCOMPARE(packet.fields[4].decimals, QStringLiteral("2"));
    QCOMPARE(packet.fields[4].width, QStringLiteral("10"));
    QCOMPARE(packet.fields[8].width, QStringLiteral("40"));
    QCOMPARE(packet.fields[13].subtype, QStringLiteral("Text"));
    QCOMPARE(packet.fields[14].subtype, QStringLiteral("Binary"));

    QCOMPARE(packet.rows.size(), rows.size());
    for (qsizetype r = 0; r < rows.size(); ++r) {
        for (qsizetype c = 0; c < packet.fields.size(); ++c) {
            // Converts the packet's text back with the column's type so it compares with the
            // database value.
            const QVariant value = packetValue(packet.rows[r][c], packet.fields[c], types[std::size_t(c)]);
            QVERIFY2(value == rows[r][c], qPrintable(QStringLiteral("row %1, %2: %3 against %4")
                                                         .arg(r)
                                                         .arg(packet.fields[c].fieldname, packet.rows[r][c],
                                                              rows[r][c].toString())));
        }
    }
    // An empty text is kept apart from NULL.
    QCOMPARE(packet.rows[1][8], QStringLiteral(""));
    QVERIFY(!packet.rows[1][8].isNull());
    QVERIFY(packet.rows[3][8].isNull());
}

void TestCustomDataAccessFirebird::xmlPacketMaxRows_data()
{
    QTest::addColumn<int>("maxRows");
    QTest::addColumn<int>("rows");
    QTest::newRow("all") << -1 << 3;
    QTest::newRow("0 still writes one") << 0 << 1;
    QTest::newRow("two") << 2 << 2;
    QTest::newRow("more than there are") << 9 << 3;
}

void TestCustomDataAccessFirebird::xmlPacketMaxRows()
{
    QFETCH(int, maxRows);
    QFETCH(int, rows);
    // The system table yields relation ids 0 to 2 without creating a table.
    QVERIFY(m_access->Open(QStringLiteral("select RDB$RELATION_ID as NR from RDB$RELATIONS where RDB$RELATION_ID < 3 "
                                          "order by 1")));
    QString errorText;
    m_access->ExportQueryToXML(folder() + QStringLiteral("n.xml"), maxRows, errorText);
    QCOMPARE(errorText, QString());
    const Packet packet = readPacket(readBytes(folder() + QStringLiteral("n.xml")));
    QCOMPARE(packet.rows.size(), rows);
    // Whatever the limit, the first row is the first row of the result.
    QCOMPARE(packet.rows.front().front(), QStringLiteral("0"));
}

void TestCustomDataAccessFirebird::xmlPacketNamesThatAreNoXmlNames()
{
    // Column names that are not valid XML names: a blank, a leading digit, names differing only in
    // case, non-ASCII letters and a leading "_x".
    QVERIFY(m_access->Open(QStringLiteral("select 1 as \"a b\", 2 as \"1X\", 3 as \"X\", 4 as \"x\", 'ü' as \"Größe\", "
                                          "5 as \"_x_\" from RDB$DATABASE")));
    QString errorText;
    m_access->ExportQueryToXML(folder() + QStringLiteral("namen.xml"), -1, errorText);
    QCOMPARE(errorText, QString());
    const Packet packet = readPacket(readBytes(folder() + QStringLiteral("namen.xml")));
    QCOMPARE(packet.error, QString());
    QStringList names;
    QStringList attributes;
    for (const PacketField &field : packet.fields) {
        names.append(field.fieldname);
        attributes.append(field.attrname);
    }
    QCOMPARE(names, QStringList({"a b", "1X", "X", "x", "Größe", "_x_"}));
    // Invalid characters become _xHHHH_ with their hex code, and a leading "_x" is escaped itself.
    // "x" gets the suffix _2 because it clashes with "X", and fieldname keeps the original name.
    QCOMPARE(attributes, QStringList({"a_x0020_b", "_x0031_X", "X", "x_2", "Größe", "_x005F_x_"}));
    QCOMPARE(packet.rows, QList<QStringList>({QStringList({"1", "2", "3", "4", "ü", "5"})}));
}

void TestCustomDataAccessFirebird::xmlPacketRefusesControlCharacters()
{
    QVERIFY(writeBytes(folder() + QStringLiteral("alt.xml"), "<alt/>"));
    // ASCII_CHAR(7) puts a control character into the second row.
    QVERIFY(m_access->Open(QStringLiteral("select 'gut' as A from RDB$DATABASE union all "
                                          "select 'Glocke' || ASCII_CHAR(7) from RDB$DATABASE")));
    QString errorText;
    m_access->ExportQueryToXML(folder() + QStringLiteral("alt.xml"), -1, errorText);
    QVERIFY2(errorText.startsWith(QStringLiteral("Die XML-Datei konnte nicht geschrieben werden.")), qPrintable(errorText));
    QVERIFY2(errorText.contains(QStringLiteral("Datensatz 2")) && errorText.contains(QStringLiteral("„A“")), qPrintable(errorText));
    // The older file is kept, no partial file remains and the result is closed.
    QCOMPARE(readBytes(folder() + QStringLiteral("alt.xml")), QByteArray("<alt/>"));
    QCOMPARE(entriesOf(m_dir->path()), QStringList({QStringLiteral("alt.xml"), QStringLiteral("db")}));
    QVERIFY(m_access->IsEmpty());
}

void TestCustomDataAccessFirebird::resolverLeavesFirebirdNamesAlone()
{
    // Only a quoted lower-case table exists, yet both names are returned as given.
    exec(*m_connection, QStringLiteral("create table \"klein\" (NR INTEGER)"));
    QCOMPARE(ResolveTableName(*m_connection, QStringLiteral("KLEIN")), QStringLiteral("KLEIN"));
    QCOMPARE(ResolveTableName(*m_connection, QStringLiteral("artikel")), QStringLiteral("artikel"));
    QVERIFY(!IsMySqlConnection(*m_connection));
}

// Supplies main with a QCoreApplication, as the tests need no GUI.
QTEST_GUILESS_MAIN(TestCustomDataAccessFirebird)
#include "tst_customdataaccess_firebird.moc"
