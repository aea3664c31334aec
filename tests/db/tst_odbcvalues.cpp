// Values through the ODBC backend and back, against MariaDB's ODBC driver:
// every type written with a prepared INSERT (and as NULL), read with both
// read paths (direct text and prepared statement), found again with the
// value as a parameter, and the field descriptions of the results. The
// server comes from the QUENDRA_TEST_MYSQL_* variables.

#include "db/BackendNames.h"
#include "db/DbError.h"
#include "db/odbc/OdbcBackend.h"

#include "DriverTestSupport.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTest>
#include <limits>

// Checks values through the ODBC backend against a MariaDB scratch database, with one connection
// opened in initTestCase and shared by every case. roundTrip creates one table per data row,
// inserts the value and two NULLs with a prepared statement, and reads them back on both read
// paths through open(). Where a row is marked comparable, it also finds the row again with the
// value as a parameter. fieldDescriptions checks the column metadata of an empty table on both
// paths. emptyTextAndBytesAreNotNull checks that empty text and bytes are stored and read as
// values rather than NULL. The metatype declarations let TFieldType and ReadPath serve as
// data-table columns.
Q_DECLARE_METATYPE(TFieldType)

using DriverTestSupport::positional;
using DriverTestSupport::serverVariable;

namespace {

// Host and port are joined into one HostName entry, e.g. host "db" and port "3306" give "db:3306";
// the ODBC driver itself is chosen by its name.
TConnectionSettings serverSettings(const QString &database)
{
    TConnectionSettings settings;
    settings.libraryName = BackendNames::OdbcMssqlLibrary;
    settings.vendorLib = BackendNames::OdbcClient;
    settings.params.setValue(QStringLiteral("HostName"), serverVariable("QUENDRA_TEST_MYSQL_HOST") + QLatin1Char(':')
                                                             + serverVariable("QUENDRA_TEST_MYSQL_PORT"));
    settings.params.setValue(QStringLiteral("DataBase"), database);
    settings.params.setValue(QStringLiteral("User_Name"), serverVariable("QUENDRA_TEST_MYSQL_USER"));
    settings.params.setValue(QStringLiteral("Password"), serverVariable("QUENDRA_TEST_MYSQL_PASSWORD"));
    settings.params.setValue(QStringLiteral("OdbcDriver"), QStringLiteral("MariaDB Unicode"));
    return settings;
}

// Names the parameters p0, p1, … in list order and sets both the declared type and the value of
// each, so a NULL (an invalid QVariant) still carries a type, as the second insert in roundTrip
// needs.
SqlParams typedParams(const QList<std::pair<TFieldType, QVariant>> &values)
{
    SqlParams params;
    for (qsizetype i = 0; i < values.size(); ++i) {
        const int index = params.add(QStringLiteral("p%1").arg(i));
        params[index].type = values[i].first;
        params[index].value = values[i].second;
    }
    return params;
}

// Text for failure messages. An invalid QVariant prints as NULL, and a byte array prints as the
// hex of its first 20 bytes. Any text over 60 characters is cut to 60 plus its full length. The
// type name is appended, so a value read with the wrong type shows up, e.g. "1 (qlonglong)"
// against "1 (int)".
QString describe(const QVariant &value)
{
    if (!value.isValid())
        return QStringLiteral("NULL");
    QString text = value.toString();
    if (value.metaType().id() == QMetaType::QByteArray)
        text = QString::fromLatin1(value.toByteArray().left(20).toHex());
    if (text.size() > 60)
        text = text.left(60) + QStringLiteral("… (%1 Zeichen)").arg(text.size());
    return QStringLiteral("%1 (%2)").arg(text, QString::fromLatin1(value.metaType().name()));
}

// Stricter than QVariant equality: both must be NULL or both not, and the meta types must match,
// so a qlonglong 1 does not equal an int 1. A date-time must also come back as UTC, because
// QDateTime equality alone accepts the same instant in another time spec.
bool sameValue(const QVariant &actual, const QVariant &expected)
{
    if (actual.isValid() != expected.isValid())
        return false;
    if (!actual.isValid())
        return true;
    if (actual.metaType() != expected.metaType())
        return false;
    if (expected.metaType().id() == QMetaType::QDateTime)
        return actual.toDateTime() == expected.toDateTime() && actual.toDateTime().timeSpec() == Qt::UTC;
    return actual == expected;
}

// Text of 100 kB and more: every piece of the driver's reading holds
// umlauts, the euro sign and characters outside the 16-bit range.
QString longText(qsizetype characters)
{
    const QString pattern = QStringLiteral("Grüße 😀 zum € — ");
    QString text;
    // The pattern is appended whole, so the result can be longer than asked for by less than one
    // pattern; the reserve covers that overshoot.
    text.reserve(characters + pattern.size());
    while (text.size() < characters)
        text += pattern;
    return text;
}

// All 256 byte values from 0 to 255 in order, the zero byte included, so a blob cut at a zero or
// altered by a text conversion shows up.
QByteArray allByteValues()
{
    QByteArray bytes;
    for (int value = 0; value < 256; ++value)
        bytes.append(char(value));
    return bytes;
}

// Deterministic filler: a fixed seed and a linear congruential step, taking the top 8 bits of each
// state. Two calls with the same size give the same bytes, which is why roundTrip_data can build
// input and expected separately.
QByteArray pseudoRandomBytes(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    quint32 state = 0x12345678u;
    for (qsizetype i = 0; i < size; ++i) {
        state = state * 1664525u + 1013904223u;
        bytes[i] = char(state >> 24);
    }
    return bytes;
}

// Built in UTC, which sameValue demands of every date-time read back; UTC has no daylight-saving
// gaps, so a wall-clock time that falls in a local gap is still a valid value.
QDateTime wallClock(int year, int month, int day, int hour, int minute, int second, int msec)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, msec), Qt::UTC);
}

// Chooses how open() runs a query: Direct through openDirect, Prepared through a prepared
// statement without parameters.
enum class ReadPath { Direct, Prepared };

} // namespace

Q_DECLARE_METATYPE(ReadPath)

class TestOdbcValues : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void roundTrip_data();
    void roundTrip();
    void fieldDescriptions_data();
    void fieldDescriptions();
    void emptyTextAndBytesAreNotNull();

private:
    // Runs a query on the chosen read path; on the prepared path the statement is handed back
    // through the reference, so it lives as long as the caller's pointer.
    std::unique_ptr<DriverCursor> open(ReadPath path, const QString &query, std::unique_ptr<DriverStatement> &statement);

    QString m_database;
    // Owns the scratch database; cleanupTestCase releases it only after the connection.
    std::unique_ptr<MariaDbTestServer::ScratchDatabase> m_scratch;
    std::unique_ptr<DriverConnection> m_connection;
    // Counts roundTrip rows so each gets its own table v_1, v_2, …; the tables stay until the
    // scratch database goes, so a name must not repeat.
    int m_tableNumber = 0;
};

void TestOdbcValues::initTestCase()
{
    // m_database is set only after this check; cleanupTestCase relies on it staying empty when no
    // scratch database was made.
    QUENDRA_SKIP_WITHOUT_MARIADB();
    m_scratch = std::make_unique<MariaDbTestServer::ScratchDatabase>(QStringLiteral("i_values"));
    m_database = m_scratch->name();
    m_connection = CreateOdbcBackend()->connect(serverSettings(m_database));
}

void TestOdbcValues::cleanupTestCase()
{
    // Empty when initTestCase did not get as far as creating the scratch database, so there is
    // nothing to release.
    if (m_database.isEmpty())
        return;
    // The connection is released before the scratch database object, so no session to that
    // database is still open when that object is destroyed.
    m_connection.reset();
    m_scratch.reset();
}

std::unique_ptr<DriverCursor> TestOdbcValues::open(ReadPath path, const QString &query,
                                                   std::unique_ptr<DriverStatement> &statement)
{
    if (path == ReadPath::Direct)
        return m_connection->openDirect(query);
    // positional(query, 0) declares no markers, matching the empty SqlParams given to
    // executeQuery.
    statement = m_connection->prepare(positional(query, 0));
    return statement->executeQuery(SqlParams());
}

void TestOdbcValues::roundTrip_data()
{
    QTest::addColumn<QString>("columnType");
    // paramType is the type a value is bound with, and fieldType is the type the cursor must
    // report. They differ for the first DATETIME(3) row, which is written as ftDateTime and
    // described as ftTimeStamp.
    QTest::addColumn<TFieldType>("paramType");
    QTest::addColumn<QVariant>("input");
    QTest::addColumn<QVariant>("expected");
    QTest::addColumn<TFieldType>("fieldType");
    // When false, roundTrip leaves out the WHERE v = ? lookup; only the FLOAT row sets it so.
    QTest::addColumn<bool>("comparable");

    const qlonglong maxBig = std::numeric_limits<qlonglong>::max();
    const qlonglong minBig = std::numeric_limits<qlonglong>::min();
    // Decimal and unsigned 64-bit values travel as text, so digits beyond what a double or
    // qlonglong holds are kept.
    auto text = [](const char *value) { return QVariant(QString::fromUtf8(value)); };

    QTest::newRow("DECIMAL(18,4) largest") << "DECIMAL(18,4)" << ftBCD << text("99999999999999.9999")
                                           << text("99999999999999.9999") << ftBCD << true;
    QTest::newRow("DECIMAL(18,4) smallest") << "DECIMAL(18,4)" << ftBCD << text("-99999999999999.9999")
                                            << text("-99999999999999.9999") << ftBCD << true;
    // The column's scale of 4 is filled out on reading, so -1234.56 reads back as -1234.5600 and 0
    // as 0.0000.
    QTest::newRow("DECIMAL(18,4) padded to its scale")
        << "DECIMAL(18,4)" << ftBCD << text("-1234.56") << text("-1234.5600") << ftBCD << true;
    QTest::newRow("DECIMAL(18,4) zero") << "DECIMAL(18,4)" << ftBCD << text("0") << text("0.0000") << ftBCD << true;
    QTest::newRow("DECIMAL(30,10) all digits")
        << "DECIMAL(30,10)" << ftFMTBcd << text("12345678901234567890.0123456789")
        << text("12345678901234567890.0123456789") << ftFMTBcd << true;
    QTest::newRow("DECIMAL(30,10) largest")
        << "DECIMAL(30,10)" << ftFMTBcd << text("99999999999999999999.9999999999")
        << text("99999999999999999999.9999999999") << ftFMTBcd << true;
    QTest::newRow("DECIMAL(30,10) smallest step")
        << "DECIMAL(30,10)" << ftFMTBcd << text("-0.0000000001") << text("-0.0000000001") << ftFMTBcd << true;
    QTest::newRow("BIGINT 2^63-1") << "BIGINT" << ftLargeint << QVariant(maxBig) << QVariant(maxBig) << ftLargeint
                                   << true;
    QTest::newRow("BIGINT -(2^63-1)") << "BIGINT" << ftLargeint << QVariant(-maxBig) << QVariant(-maxBig)
                                      << ftLargeint << true;
    QTest::newRow("BIGINT -2^63") << "BIGINT" << ftLargeint << QVariant(minBig) << QVariant(minBig) << ftLargeint
                                  << true;
    // 18446744073709551615 does not fit a qlonglong, so this column is bound and described as
    // ftFMTBcd text.
    QTest::newRow("BIGINT UNSIGNED largest") << "BIGINT UNSIGNED" << ftFMTBcd << text("18446744073709551615")
                                             << text("18446744073709551615") << ftFMTBcd << true;
    QTest::newRow("INT smallest") << "INT" << ftInteger << QVariant(std::numeric_limits<int>::min())
                                  << QVariant(std::numeric_limits<int>::min()) << ftInteger << true;
    // 4294967295 exceeds int, so INT UNSIGNED maps to ftLargeint with a qlonglong value; likewise
    // SMALLINT UNSIGNED's 65535 maps to ftWord.
    QTest::newRow("INT UNSIGNED largest") << "INT UNSIGNED" << ftLargeint << QVariant(qlonglong(4294967295ll))
                                          << QVariant(qlonglong(4294967295ll)) << ftLargeint << true;
    QTest::newRow("SMALLINT smallest") << "SMALLINT" << ftSmallint << QVariant(-32768) << QVariant(-32768)
                                       << ftSmallint << true;
    QTest::newRow("SMALLINT UNSIGNED largest") << "SMALLINT UNSIGNED" << ftWord << QVariant(65535)
                                               << QVariant(65535) << ftWord << true;
    QTest::newRow("DOUBLE 0.1") << "DOUBLE" << ftFloat << QVariant(0.1) << QVariant(0.1) << ftFloat << true;
    QTest::newRow("DOUBLE largest") << "DOUBLE" << ftFloat << QVariant(std::numeric_limits<double>::max())
                                    << QVariant(std::numeric_limits<double>::max()) << ftFloat << true;
    QTest::newRow("FLOAT keeps its shortest digits") << "FLOAT" << ftFloat << QVariant(0.1) << QVariant(0.1)
                                                     << ftFloat << false;
    QTest::newRow("BIT(1)") << "BIT(1)" << ftBoolean << QVariant(true) << QVariant(true) << ftBoolean << true;
    QTest::newRow("DATE leap day") << "DATE" << ftDate << QVariant(QDate(2024, 2, 29)) << QVariant(QDate(2024, 2, 29))
                                   << ftDate << true;
    QTest::newRow("DATE before 1900") << "DATE" << ftDate << QVariant(QDate(1899, 12, 30))
                                      << QVariant(QDate(1899, 12, 30)) << ftDate << true;
    QTest::newRow("TIME(3) with milliseconds") << "TIME(3)" << ftTime << QVariant(QTime(12, 34, 56, 789))
                                               << QVariant(QTime(12, 34, 56, 789)) << ftTime << true;
    QTest::newRow("TIME(3) whole seconds") << "TIME(3)" << ftTime << QVariant(QTime(23, 59, 59))
                                           << QVariant(QTime(23, 59, 59)) << ftTime << true;
    QTest::newRow("TIME midnight") << "TIME" << ftTime << QVariant(QTime(0, 0)) << QVariant(QTime(0, 0)) << ftTime
                                   << true;
    QTest::newRow("DATETIME(3) with milliseconds")
        << "DATETIME(3)" << ftDateTime << QVariant(wallClock(2024, 2, 29, 23, 59, 58, 123))
        << QVariant(wallClock(2024, 2, 29, 23, 59, 58, 123)) << ftTimeStamp << true;
    QTest::newRow("DATETIME(3) in a daylight-saving gap")
        << "DATETIME(3)" << ftTimeStamp << QVariant(wallClock(2024, 3, 31, 2, 30, 0, 5))
        << QVariant(wallClock(2024, 3, 31, 2, 30, 0, 5)) << ftTimeStamp << true;
    QTest::newRow("VARCHAR umlauts and euro") << "VARCHAR(20)" << ftString << text("Grüße € ÄÖÜß")
                                              << text("Grüße € ÄÖÜß") << ftString << true;
    QTest::newRow("VARCHAR beyond 16 bits") << "VARCHAR(20)" << ftString << text("😀 Lächeln")
                                            << text("😀 Lächeln") << ftString << true;
    // CHAR(5) pads "ab" on the server, yet the read must give back "ab" without trailing blanks.
    QTest::newRow("CHAR padded by the server") << "CHAR(5)" << ftString << text("ab") << text("ab") << ftString
                                               << true;
    QTest::newRow("TEXT of 100 kB") << "MEDIUMTEXT" << ftMemo << QVariant(longText(100 * 1024))
                                    << QVariant(longText(100 * 1024)) << ftMemo << true;
    // Text made only of surrogate pairs, 10000 UTF-16 units long, so a read split into pieces must
    // not break a pair where one piece ends.
    QTest::newRow("TEXT split inside a surrogate pair")
        << "MEDIUMTEXT" << ftMemo << QVariant(QString(QStringLiteral("😀")).repeated(5000))
        << QVariant(QString(QStringLiteral("😀")).repeated(5000)) << ftMemo << true;
    QTest::newRow("LONGBLOB all byte values") << "LONGBLOB" << ftBlob << QVariant(allByteValues())
                                              << QVariant(allByteValues()) << ftBlob << true;
    QTest::newRow("LONGBLOB 2 MB") << "LONGBLOB" << ftBlob << QVariant(pseudoRandomBytes(2 * 1024 * 1024))
                                   << QVariant(pseudoRandomBytes(2 * 1024 * 1024)) << ftBlob << true;
    // The byte arrays are built with an explicit length of 3 or 4 because the literals hold zero
    // bytes.
    QTest::newRow("VARBINARY") << "VARBINARY(10)" << ftVarBytes << QVariant(QByteArray("\x00\xff\x10", 3))
                               << QVariant(QByteArray("\x00\xff\x10", 3)) << ftVarBytes << true;
    QTest::newRow("BINARY") << "BINARY(4)" << ftBytes << QVariant(QByteArray("a\x00\x01z", 4))
                            << QVariant(QByteArray("a\x00\x01z", 4)) << ftBytes << true;
}

// Row 1 holds the value, row 2 a NULL of the parameter's type, row 3 a NULL
// without a type.
void TestOdbcValues::roundTrip()
{
    QFETCH(QString, columnType);
    QFETCH(TFieldType, paramType);
    QFETCH(QVariant, input);
    QFETCH(QVariant, expected);
    QFETCH(TFieldType, fieldType);
    QFETCH(bool, comparable);

    // A new table per data row, e.g. v_1 for the first row and v_2 for the second.
    const QString table = QStringLiteral("v_%1").arg(++m_tableNumber);
    m_connection->executeDirect(QStringLiteral("CREATE TABLE %1 (id INT PRIMARY KEY, v %2)").arg(table, columnType));
    std::unique_ptr<DriverStatement> insert =
        m_connection->prepare(positional(QStringLiteral("INSERT INTO %1 VALUES (?, ?)").arg(table), 2));
    // Each execute must report one affected row. Row 2 binds NULL with the column's parameter type
    // and row 3 with ftUnknown, so both ways of binding NULL are checked.
    QCOMPARE(insert->execute(typedParams({{ftInteger, 1}, {paramType, input}})), 1);
    QCOMPARE(insert->execute(typedParams({{ftInteger, 2}, {paramType, QVariant()}})), 1);
    QCOMPARE(insert->execute(typedParams({{ftInteger, 3}, {ftUnknown, QVariant()}})), 1);

    // Both read paths must give the same field type and values; the statement declared in the loop
    // stays alive while its cursor is read.
    for (const ReadPath path : {ReadPath::Direct, ReadPath::Prepared}) {
        std::unique_ptr<DriverStatement> statement;
        std::unique_ptr<DriverCursor> cursor =
            open(path, QStringLiteral("SELECT v FROM %1 ORDER BY id").arg(table), statement);
        QCOMPARE(cursor->fields().size(), size_t(1));
        QCOMPARE(FieldTypeName(cursor->fields()[0].type), FieldTypeName(fieldType));
        QVERIFY(cursor->next());
        const QVariant value = cursor->value(0);
        // On failure, the message shows the read and the expected value with their type names.
        QVERIFY2(sameValue(value, expected),
                 qPrintable(QStringLiteral("gelesen %1, erwartet %2").arg(describe(value), describe(expected))));
        QVERIFY(cursor->next());
        QVERIFY2(!cursor->value(0).isValid(), qPrintable(describe(cursor->value(0))));
        QVERIFY(cursor->next());
        QVERIFY2(!cursor->value(0).isValid(), qPrintable(describe(cursor->value(0))));
        // Exactly three rows in id order: the value, then the two NULLs.
        QVERIFY(!cursor->next());
    }

    if (comparable) {
        // The write-back of a grid finds its row by the value as a parameter.
        std::unique_ptr<DriverStatement> find = m_connection->prepare(
            positional(QStringLiteral("SELECT id FROM %1 WHERE v = ?").arg(table), 1));
        // Bound with the same parameter type as the insert; only row 1 may match, since NULL never
        // equals a parameter.
        std::unique_ptr<DriverCursor> found = find->executeQuery(typedParams({{paramType, input}}));
        QVERIFY(found->next());
        QCOMPARE(found->value(0).toInt(), 1);
        QVERIFY(!found->next());
    }
}

void TestOdbcValues::fieldDescriptions_data()
{
    QTest::addColumn<ReadPath>("path");
    QTest::newRow("direct") << ReadPath::Direct;
    QTest::newRow("prepared") << ReadPath::Prepared;
}

void TestOdbcValues::fieldDescriptions()
{
    QFETCH(ReadPath, path);

    // IF NOT EXISTS because the two data rows run this function against the same table. The table
    // stays empty, so only metadata is read and next() must fail at the end.
    m_connection->executeDirect(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS described (Name VARCHAR(20) NOT NULL, Betrag DECIMAL(18,4), "
        "Gross DECIMAL(30,10), Kennung CHAR(3), Notiz TEXT, Bild VARBINARY(16), Nummer BIGINT NOT NULL)"));
    std::unique_ptr<DriverStatement> statement;
    std::unique_ptr<DriverCursor> cursor = open(path, QStringLiteral("SELECT * FROM described"), statement);
    const std::vector<TFieldDesc> &fields = cursor->fields();
    QCOMPARE(fields.size(), size_t(7));

    struct Expected {
        const char *name;
        TFieldType type;
        int size, precision, scale;
        bool nullable;
    };
    // A size is expected only for the character and binary columns (20, 3, 16), and precision and
    // scale only for the two decimals; nullable follows the NOT NULL of the table definition.
    const Expected expected[] = {
        {"Name", ftString, 20, 0, 0, false},   {"Betrag", ftBCD, 0, 18, 4, true},
        {"Gross", ftFMTBcd, 0, 30, 10, true},  {"Kennung", ftString, 3, 0, 0, true},
        {"Notiz", ftMemo, 0, 0, 0, true},      {"Bild", ftVarBytes, 16, 0, 0, true},
        {"Nummer", ftLargeint, 0, 0, 0, false},
    };
    // Compared in column order, the order SELECT * returns from the definition.
    for (size_t i = 0; i < fields.size(); ++i) {
        QCOMPARE(fields[i].name, QString::fromLatin1(expected[i].name));
        QCOMPARE(FieldTypeName(fields[i].type), FieldTypeName(expected[i].type));
        QCOMPARE(fields[i].size, expected[i].size);
        QCOMPARE(fields[i].precision, expected[i].precision);
        QCOMPARE(fields[i].scale, expected[i].scale);
        QCOMPARE(fields[i].nullable, expected[i].nullable);
    }
    QVERIFY(!cursor->next());
}

void TestOdbcValues::emptyTextAndBytesAreNotNull()
{
    m_connection->executeDirect(QStringLiteral("CREATE TABLE empties (t VARCHAR(5), m TEXT, b LONGBLOB)"));
    std::unique_ptr<DriverStatement> insert =
        m_connection->prepare(positional(QStringLiteral("INSERT INTO empties VALUES (?, ?, ?)"), 3));
    // The result of execute is not checked here; the COUNT query checks the stored row instead.
    insert->execute(typedParams({{ftString, QString(QLatin1String(""))},
                                 {ftMemo, QString(QLatin1String(""))},
                                 {ftBlob, QByteArray("")}}));
    // Checked on the server: a NULL column fails each of the three conditions, so a count of 1
    // means every column holds an empty value.
    std::unique_ptr<DriverCursor> count = m_connection->openDirect(
        QStringLiteral("SELECT COUNT(*) FROM empties WHERE t = '' AND m = '' AND LENGTH(b) = 0"));
    QVERIFY(count->next());
    QCOMPARE(count->value(0).toLongLong(), 1);
    // Closed before the next cursor is opened on the same connection.
    count->close();
    std::unique_ptr<DriverCursor> cursor = m_connection->openDirect(QStringLiteral("SELECT t, m, b FROM empties"));
    QVERIFY(cursor->next());
    for (int column = 0; column < 3; ++column) {
        // Each column must read as a valid but empty value; the message names the column from 1 to
        // 3.
        QVERIFY2(cursor->value(column).isValid(), qPrintable(QStringLiteral("Spalte %1 ist NULL").arg(column + 1)));
        QVERIFY(cursor->value(column).toByteArray().isEmpty());
    }
}

QTEST_GUILESS_MAIN(TestOdbcValues)
#include "tst_odbcvalues.moc"
