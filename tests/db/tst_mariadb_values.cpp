// Values through the MariaDB backend: written with prepared inserts, read
// back through both the text protocol and prepared statements, exact in
// every type, and found again by their own values (as the grid's write-back
// finds its rows). Also the field descriptions of both read paths.

#include "db/DbError.h"
#include "db/mariadb/MariaDbBackend.h"

#include "DriverTestSupport.h"

#include <QCoreApplication>
#include <QTest>
#include <functional>
#include <limits>

using DriverTestSupport::positional;
using DriverTestSupport::serverConfigured;
using DriverTestSupport::serverVariable;

namespace {

// Opens a connection to the given database, using the host, port, user and password that
// serverVariable returns. The key here is spelled "Database".
std::unique_ptr<DriverConnection> connectTo(const QString &database)
{
    TConnectionSettings settings;
    settings.params.setValue(QStringLiteral("HostName"), serverVariable("QUENDRA_TEST_MYSQL_HOST"));
    settings.params.setValue(QStringLiteral("Port"), serverVariable("QUENDRA_TEST_MYSQL_PORT"));
    settings.params.setValue(QStringLiteral("Database"), database);
    settings.params.setValue(QStringLiteral("User_Name"), serverVariable("QUENDRA_TEST_MYSQL_USER"));
    settings.params.setValue(QStringLiteral("Password"), serverVariable("QUENDRA_TEST_MYSQL_PASSWORD"));
    return CreateMariaDbBackend()->connect(settings);
}

// Turns (type, value) pairs into parameters named p0, p1, … in order. add returns the index
// through which each entry's type and value are set; roundTrip passes an invalid QVariant to write
// NULL.
SqlParams paramsOf(const QList<std::pair<TFieldType, QVariant>> &values)
{
    SqlParams params;
    for (qsizetype i = 0; i < values.size(); ++i) {
        const int index = params.add(QStringLiteral("p%1").arg(i));
        params[index].type = values[i].first;
        params[index].value = values[i].second;
    }
    return params;
}

// The two ways a SELECT is read: the text protocol through openDirect, or a prepared statement.
enum class ReadPath { Text, Prepared };

// statement is filled only on the prepared path. It is handed back so the caller holds it while
// reading the cursor it produced. The query is prepared with 0 as the positional count, where
// other calls pass 2 or 1 for their ? marks, and runs with empty SqlParams.
std::unique_ptr<DriverCursor> openQuery(DriverConnection &connection, ReadPath path, const QString &query,
                                        std::unique_ptr<DriverStatement> &statement)
{
    if (path == ReadPath::Text)
        return connection.openDirect(query);
    statement = connection.prepare(positional(query, 0));
    return statement->executeQuery(SqlParams());
}

// Fills the bytes so every value 0..255 occurs. Because 7 is odd, i * 7 mod 256 runs through all
// 256 values in each block of 256, and i / 256 shifts each later block. For example, i = 1 gives
// 7, and i = 256 gives 1792 + 1, masked to 1.
QByteArray everyByte(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + i / 256) & 0xff);
    return bytes;
}

// Repeats the pattern until it is long enough, then cuts it to exactly the given number of UTF-16
// units. Each call with the same count therefore builds identical text for written and expected.
QString longUmlautText(qsizetype characters)
{
    const QString pattern = QStringLiteral(u"Äpfel, Öfen & Übermaß – 100 € für Größen; ");
    QString text;
    while (text.size() < characters)
        text += pattern;
    text.truncate(characters);
    return text;
}

// Text for failure messages: NULL, or the type name plus a short form. Byte arrays show their size
// and first 16 bytes in hex, times show milliseconds, doubles show 17 significant digits so
// differing bits are visible, and other values are cut to 60 characters.
QString describe(const QVariant &value)
{
    if (!value.isValid())
        return QStringLiteral("NULL");
    QString text = value.metaType().name() + QStringLiteral(": ");
    if (value.metaType().id() == QMetaType::QByteArray)
        return text + QString::number(value.toByteArray().size()) + QStringLiteral(" Bytes ")
             + QString::fromLatin1(value.toByteArray().left(16).toHex());
    if (value.metaType().id() == QMetaType::QDateTime)
        return text + value.toDateTime().toString(Qt::ISODateWithMs);
    if (value.metaType().id() == QMetaType::QTime)
        return text + value.toTime().toString(Qt::ISODateWithMs);
    if (value.metaType().id() == QMetaType::Double)
        return text + QString::number(value.toDouble(), 'g', 17);
    return text + value.toString().left(60);
}

// The same value in the same form: type and content (a QDateTime also in its time spec).
bool sameValue(const QVariant &actual, const QVariant &expected)
{
    // Validity is checked first, and two invalid variants count as equal NULLs.
    if (actual.isValid() != expected.isValid())
        return false;
    if (!expected.isValid())
        return true;
    // Types must match exactly, since QVariant equality alone would accept int 1 for qlonglong 1.
    if (actual.metaType() != expected.metaType())
        return false;
    // QDateTime equality compares instants, so a UTC value would equal the same moment in another
    // spec; the spec is compared as well.
    if (expected.metaType().id() == QMetaType::QDateTime)
        return actual.toDateTime() == expected.toDateTime()
            && actual.toDateTime().timeSpec() == expected.toDateTime().timeSpec();
    return actual == expected;
}

} // namespace

// Registers ReadPath with Qt's meta-type system.
Q_DECLARE_METATYPE(ReadPath)

class TestMariaDbValues : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void roundTrip_data();
    void roundTrip();
    void zeroDatesReadAsNull_data();
    void zeroDatesReadAsNull();
    void durationsRefused_data();
    void durationsRefused();
    void fieldDescriptions_data();
    void fieldDescriptions();
    void decimalParameterKeepsDigits();

private:
    // Name of the scratch database. It stays empty unless initTestCase reaches the point of
    // creating it, and cleanupTestCase relies on that.
    QString m_database;
    // Owns the scratch database in which every table of this test case is created.
    std::unique_ptr<MariaDbTestServer::ScratchDatabase> m_scratch;
    // One connection shared by all test functions, so a session setting changed in one row lasts
    // until it is set back.
    std::unique_ptr<DriverConnection> m_connection;
    // Incremented for each table, so every data row creates a table with a new name in the shared
    // database.
    int m_tableNumber = 0;
};

void TestMariaDbValues::initTestCase()
{
    QUENDRA_SKIP_WITHOUT_MARIADB();
    m_scratch = std::make_unique<MariaDbTestServer::ScratchDatabase>(QStringLiteral("h_values"));
    m_database = m_scratch->name();
    m_connection = connectTo(m_database);
}

void TestMariaDbValues::cleanupTestCase()
{
    if (m_database.isEmpty())
        return;
    // The connection is released before the scratch database object is destroyed.
    m_connection.reset();
    m_scratch.reset();
}

// Each row creates a column of columnType, writes written bound as paramType, and expects expected
// with field type fieldType on both read paths.
void TestMariaDbValues::roundTrip_data()
{
    QTest::addColumn<QString>("columnType");
    QTest::addColumn<TFieldType>("paramType");
    QTest::addColumn<QVariant>("written");
    QTest::addColumn<QVariant>("expected");
    QTest::addColumn<TFieldType>("fieldType");
    // Whether "column = value read" finds the row again (not for FLOAT: the
    // server compares the stored float with a double).
    QTest::addColumn<bool>("findable");

    const qlonglong maxInt64 = std::numeric_limits<qlonglong>::max();
    const qlonglong minInt64 = std::numeric_limits<qlonglong>::min();
    const QString maxUInt64 = QStringLiteral("18446744073709551615");

    // Decimal values travel as strings, so all 18 digits survive both ways.
    QTest::newRow("DECIMAL(18,4) largest") << "DECIMAL(18,4)" << ftBCD << QVariant("99999999999999.9999")
                                           << QVariant("99999999999999.9999") << ftBCD << true;
    QTest::newRow("DECIMAL(18,4) smallest") << "DECIMAL(18,4)" << ftBCD << QVariant("-99999999999999.9999")
                                            << QVariant("-99999999999999.9999") << ftBCD << true;
    // The value comes back padded to scale 4: "-0.5" is read as "-0.5000".
    QTest::newRow("DECIMAL(18,4) padded") << "DECIMAL(18,4)" << ftBCD << QVariant("-0.5") << QVariant("-0.5000")
                                          << ftBCD << true;
    // A double bound to a DECIMAL column is read back as the padded decimal string "1234.5000".
    QTest::newRow("DECIMAL(18,4) from a double") << "DECIMAL(18,4)" << ftFloat << QVariant(1234.5)
                                                 << QVariant("1234.5000") << ftBCD << true;
    QTest::newRow("DECIMAL(30,10)") << "DECIMAL(30,10)" << ftFMTBcd
                                    << QVariant("12345678901234567890.1234567891")
                                    << QVariant("12345678901234567890.1234567891") << ftFMTBcd << true;
    QTest::newRow("DECIMAL(30,10) tiny negative") << "DECIMAL(30,10)" << ftFMTBcd << QVariant("-0.0000000001")
                                                  << QVariant("-0.0000000001") << ftFMTBcd << true;
    QTest::newRow("BIGINT largest") << "BIGINT" << ftLargeint << QVariant(maxInt64) << QVariant(maxInt64)
                                    << ftLargeint << true;
    // These check both BIGINT ends: −(2^63 − 1) here and −2^63 in the next row, which has no
    // positive counterpart in qlonglong.
    QTest::newRow("BIGINT -(2^63-1)") << "BIGINT" << ftLargeint << QVariant(-maxInt64) << QVariant(-maxInt64)
                                      << ftLargeint << true;
    QTest::newRow("BIGINT -2^63") << "BIGINT" << ftLargeint << QVariant(minInt64) << QVariant(minInt64)
                                  << ftLargeint << true;
    // The value is written as qulonglong max with ftLargeint, but read back as a 20-digit string
    // under ftFMTBcd because it exceeds qlonglong. The next row writes the same value as text.
    QTest::newRow("BIGINT UNSIGNED largest") << "BIGINT UNSIGNED" << ftLargeint
                                             << QVariant(std::numeric_limits<qulonglong>::max()) << QVariant(maxUInt64)
                                             << ftFMTBcd << true;
    QTest::newRow("BIGINT UNSIGNED as text") << "BIGINT UNSIGNED" << ftFMTBcd << QVariant(maxUInt64)
                                             << QVariant(maxUInt64) << ftFMTBcd << true;
    QTest::newRow("INT smallest") << "INT" << ftInteger << QVariant(std::numeric_limits<int>::min())
                                  << QVariant(std::numeric_limits<int>::min()) << ftInteger << true;
    // 4294967295 is written and read as qlonglong because it does not fit int.
    QTest::newRow("INT UNSIGNED largest") << "INT UNSIGNED" << ftLargeint << QVariant(qlonglong(4294967295LL))
                                          << QVariant(qlonglong(4294967295LL)) << ftLargeint << true;
    QTest::newRow("MEDIUMINT") << "MEDIUMINT" << ftInteger << QVariant(-8388608) << QVariant(-8388608) << ftInteger
                               << true;
    QTest::newRow("SMALLINT smallest") << "SMALLINT" << ftSmallint << QVariant(-32768) << QVariant(-32768)
                                       << ftSmallint << true;
    QTest::newRow("SMALLINT UNSIGNED largest") << "SMALLINT UNSIGNED" << ftWord << QVariant(65535) << QVariant(65535)
                                               << ftWord << true;
    QTest::newRow("TINYINT smallest") << "TINYINT" << ftSmallint << QVariant(-128) << QVariant(-128) << ftSmallint
                                      << true;
    // true is stored as 1 and comes back as an int under ftSmallint; no boolean field type
    // appears.
    QTest::newRow("TINYINT(1) from bool") << "TINYINT(1)" << ftBoolean << QVariant(true) << QVariant(1) << ftSmallint
                                          << true;
    QTest::newRow("YEAR") << "YEAR" << ftSmallint << QVariant(2024) << QVariant(2024) << ftSmallint << true;
    QTest::newRow("DOUBLE 0.1") << "DOUBLE" << ftFloat << QVariant(0.1) << QVariant(0.1) << ftFloat << true;
    QTest::newRow("DOUBLE extreme") << "DOUBLE" << ftFloat << QVariant(-1.7976931348623157e308)
                                    << QVariant(-1.7976931348623157e308) << ftFloat << true;
    // The column stores 0.1 in single precision, yet both read paths must return the double 0.1.
    QTest::newRow("FLOAT 0.1") << "FLOAT" << ftFloat << QVariant(0.1) << QVariant(0.1) << ftFloat << false;
    QTest::newRow("DATE leap day") << "DATE" << ftDate << QVariant(QDate(2024, 2, 29)) << QVariant(QDate(2024, 2, 29))
                                   << ftDate << true;
    // These rows cover the first and last days that the DATE rows use, together with a leap day.
    QTest::newRow("DATE first") << "DATE" << ftDate << QVariant(QDate(1000, 1, 1)) << QVariant(QDate(1000, 1, 1))
                                << ftDate << true;
    QTest::newRow("DATE last") << "DATE" << ftDate << QVariant(QDate(9999, 12, 31)) << QVariant(QDate(9999, 12, 31))
                               << ftDate << true;
    QTest::newRow("TIME(3) last millisecond") << "TIME(3)" << ftTime << QVariant(QTime(23, 59, 59, 999))
                                              << QVariant(QTime(23, 59, 59, 999)) << ftTime << true;
    QTest::newRow("TIME midnight") << "TIME" << ftTime << QVariant(QTime(0, 0)) << QVariant(QTime(0, 0)) << ftTime
                                   << true;
    // Written and expected in UTC, so a wall time that a local daylight-saving change would skip
    // is checked as sent; sameValue also checks the spec.
    QTest::newRow("DATETIME(3) in a daylight-saving gap")
        << "DATETIME(3)" << ftDateTime << QVariant(QDateTime(QDate(2024, 3, 31), QTime(2, 30, 0, 123), Qt::UTC))
        << QVariant(QDateTime(QDate(2024, 3, 31), QTime(2, 30, 0, 123), Qt::UTC)) << ftDateTime << true;
    // A column without fractional seconds must return a value without milliseconds that still
    // compares equal.
    QTest::newRow("DATETIME without fraction keeps no milliseconds")
        << "DATETIME" << ftDateTime << QVariant(QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59), Qt::UTC))
        << QVariant(QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59), Qt::UTC)) << ftDateTime << true;
    // The column type includes NULL so that the NULL row written by roundTrip is accepted.
    QTest::newRow("TIMESTAMP(3)") << "TIMESTAMP(3) NULL" << ftTimeStamp
                                  << QVariant(QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5, 678), Qt::UTC))
                                  << QVariant(QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5, 678), Qt::UTC))
                                  << ftTimeStamp << true;
    QTest::newRow("VARCHAR umlauts, euro, emoji") << "VARCHAR(20)" << ftString << QVariant(QStringLiteral(u"Grüße € 😀"))
                                                  << QVariant(QStringLiteral(u"Grüße € 😀")) << ftString << true;
    QTest::newRow("VARCHAR empty is not NULL") << "VARCHAR(20)" << ftString << QVariant(QString(""))
                                               << QVariant(QString("")) << ftString << true;
    // The value is written as ftFixedChar but described as ftString. CHAR(5) must return exactly
    // "äöü", without trailing padding.
    QTest::newRow("CHAR") << "CHAR(5)" << ftFixedChar << QVariant(QStringLiteral(u"äöü")) << QVariant(QStringLiteral(u"äöü"))
                          << ftString << true;
    QTest::newRow("ENUM") << "ENUM('klein','groß')" << ftString << QVariant(QStringLiteral(u"groß"))
                          << QVariant(QStringLiteral(u"groß")) << ftString << true;
    QTest::newRow("TEXT of 100 kB with umlauts") << "MEDIUMTEXT" << ftMemo << QVariant(longUmlautText(100 * 1024))
                                                 << QVariant(longUmlautText(100 * 1024)) << ftMemo << true;
    QTest::newRow("JSON") << "JSON" << ftMemo << QVariant(QStringLiteral(u"{\"Größe\": 1}"))
                          << QVariant(QStringLiteral(u"{\"Größe\": 1}")) << ftMemo << true;
    QTest::newRow("VARBINARY every byte") << "VARBINARY(300)" << ftVarBytes << QVariant(everyByte(256))
                                          << QVariant(everyByte(256)) << ftVarBytes << true;
    // BINARY(4) pads "ab" with two zero bytes, and those bytes come back as part of the value.
    QTest::newRow("BINARY padded with zero bytes") << "BINARY(4)" << ftBytes << QVariant(QByteArray("ab"))
                                                   << QVariant(QByteArray("ab\0\0", 4)) << ftBytes << true;
    // A 2 MB value of every byte checks large blobs on both read paths.
    QTest::newRow("LONGBLOB of 2 MB, every byte") << "LONGBLOB" << ftBlob << QVariant(everyByte(2 * 1024 * 1024))
                                                  << QVariant(everyByte(2 * 1024 * 1024)) << ftBlob << true;
    QTest::newRow("BLOB empty is not NULL") << "BLOB" << ftBlob << QVariant(QByteArray("")) << QVariant(QByteArray(""))
                                            << ftBlob << true;
    QTest::newRow("BIT(10)") << "BIT(10)" << ftLargeint << QVariant(qlonglong(513)) << QVariant(qlonglong(513))
                             << ftLargeint << true;
    // As with BIGINT UNSIGNED, all 64 bits set comes back as the decimal string under ftFMTBcd.
    QTest::newRow("BIT(64) all ones") << "BIT(64)" << ftLargeint << QVariant(std::numeric_limits<qulonglong>::max())
                                      << QVariant(maxUInt64) << ftFMTBcd << true;
}

void TestMariaDbValues::roundTrip()
{
    QFETCH(QString, columnType);
    QFETCH(TFieldType, paramType);
    QFETCH(QVariant, written);
    QFETCH(QVariant, expected);
    QFETCH(TFieldType, fieldType);
    QFETCH(bool, findable);

    // A fresh table per row keeps rows independent; id 1 holds the value and id 2 the NULL.
    const QString table = QStringLiteral("round_trip_%1").arg(++m_tableNumber);
    m_connection->executeDirect(QStringLiteral("CREATE TABLE %1 (id INT PRIMARY KEY, v %2)").arg(table, columnType));
    std::unique_ptr<DriverStatement> insert =
        m_connection->prepare(positional(QStringLiteral("INSERT INTO %1 VALUES (?, ?)").arg(table), 2));
    // execute returns the affected row count, which is 1 for each insert.
    QCOMPARE(insert->execute(paramsOf({{ftInteger, 1}, {paramType, written}})), 1);
    // NULL in every type, with the parameter's type set as a program sets it.
    QCOMPARE(insert->execute(paramsOf({{ftInteger, 2}, {paramType, QVariant()}})), 1);

    // Both read paths must agree on the field type, the value, the NULL and the end of rows.
    for (ReadPath path : {ReadPath::Text, ReadPath::Prepared}) {
        const char *pathName = path == ReadPath::Text ? "Textprotokoll" : "vorbereitet";
        std::unique_ptr<DriverStatement> statement;
        std::unique_ptr<DriverCursor> cursor =
            openQuery(*m_connection, path, QStringLiteral("SELECT v FROM %1 ORDER BY id").arg(table), statement);
        // Only one column was selected, so exactly one field description must come back.
        QCOMPARE(cursor->fields().size(), size_t(1));
        QVERIFY2(cursor->fields()[0].type == fieldType,
                 qPrintable(QStringLiteral("%1: %2 statt %3")
                                .arg(QLatin1String(pathName), FieldTypeName(cursor->fields()[0].type),
                                     FieldTypeName(fieldType))));
        QVERIFY(cursor->next());
        const QVariant value = cursor->value(0);
        QVERIFY2(sameValue(value, expected), qPrintable(QStringLiteral("%1: %2 statt %3")
                                                            .arg(QLatin1String(pathName), describe(value),
                                                                 describe(expected))));
        QVERIFY(cursor->next());
        QVERIFY2(!cursor->value(0).isValid(), qPrintable(QLatin1String(pathName) + QStringLiteral(": ")
                                                         + describe(cursor->value(0))));
        QVERIFY(!cursor->next());
    }

    if (findable) {
        // The value read back, bound with the column's field type, finds its row.
        std::unique_ptr<DriverStatement> find = m_connection->prepare(
            positional(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE v = ?").arg(table), 1));
        // The expected value, bound with the column's field type, must match exactly one row; the
        // NULL row never matches "=". COUNT(*) arrives as a qlonglong.
        std::unique_ptr<DriverCursor> cursor = find->executeQuery(paramsOf({{fieldType, expected}}));
        QVERIFY(cursor->next());
        QCOMPARE(cursor->value(0), QVariant(qlonglong(1)));
    }
}

// Zero dates, including a zero day in an otherwise ordinary date.
void TestMariaDbValues::zeroDatesReadAsNull_data()
{
    QTest::addColumn<QString>("columnType");
    QTest::addColumn<QString>("zero");

    QTest::newRow("DATE") << "DATE" << "0000-00-00";
    QTest::newRow("DATE with zero day") << "DATE" << "2024-05-00";
    QTest::newRow("DATETIME") << "DATETIME" << "0000-00-00 00:00:00";
    QTest::newRow("TIMESTAMP") << "TIMESTAMP NULL" << "0000-00-00 00:00:00";
}

void TestMariaDbValues::zeroDatesReadAsNull()
{
    QFETCH(QString, columnType);
    QFETCH(QString, zero);

    const QString table = QStringLiteral("zero_date_%1").arg(++m_tableNumber);
    m_connection->executeDirect(QStringLiteral("SET SESSION sql_mode = ''"));
    m_connection->executeDirect(QStringLiteral("CREATE TABLE %1 (v %2)").arg(table, columnType));
    m_connection->executeDirect(QStringLiteral("INSERT INTO %1 VALUES ('%2')").arg(table, zero));
    m_connection->executeDirect(QStringLiteral("SET SESSION sql_mode = DEFAULT"));
    for (ReadPath path : {ReadPath::Text, ReadPath::Prepared}) {
        std::unique_ptr<DriverStatement> statement;
        std::unique_ptr<DriverCursor> cursor =
            openQuery(*m_connection, path, QStringLiteral("SELECT v, v IS NULL FROM %1").arg(table), statement);
        QVERIFY(cursor->next());
        // Stored as a zero date, not as NULL, but read as NULL: no calendar date stands for it.
        QCOMPARE(cursor->value(1), QVariant(0));
        QVERIFY2(!cursor->value(0).isValid(), qPrintable(describe(cursor->value(0))));
    }
}

// TIME values that are durations outside a single day's clock, or negative.
void TestMariaDbValues::durationsRefused_data()
{
    QTest::addColumn<QString>("duration");
    QTest::newRow("negative") << "-12:34:56";
    QTest::newRow("past a day") << "30:00:00";
    QTest::newRow("largest") << "838:59:59";
}

void TestMariaDbValues::durationsRefused()
{
    QFETCH(QString, duration);

    const QString table = QStringLiteral("duration_%1").arg(++m_tableNumber);
    m_connection->executeDirect(QStringLiteral("CREATE TABLE %1 (v TIME)").arg(table));
    // These values are stored under the default sql_mode; only reading them must fail.
    m_connection->executeDirect(QStringLiteral("INSERT INTO %1 VALUES ('%2')").arg(table, duration));
    for (ReadPath path : {ReadPath::Text, ReadPath::Prepared}) {
        std::unique_ptr<DriverStatement> statement;
        std::unique_ptr<DriverCursor> cursor =
            openQuery(*m_connection, path, QStringLiteral("SELECT v FROM %1").arg(table), statement);
        try {
            // Reading the row must throw. If it returns instead, the value read is reported
            // through describe.
            cursor->next();
            QFAIL(qPrintable(QStringLiteral("Gelesen als %1").arg(describe(cursor->value(0)))));
        } catch (const DbError &error) {
            // The message must quote the raw duration in „…“ quotes.
            QVERIFY2(error.message().contains(QStringLiteral("„%1“").arg(duration)), qPrintable(error.message()));
        }
        // The connection stays usable.
        std::unique_ptr<DriverCursor> check = m_connection->openDirect(QStringLiteral("SELECT 1"));
        QVERIFY(check->next());
    }
}

// Expected descriptions of real columns, checked on both read paths.
void TestMariaDbValues::fieldDescriptions_data()
{
    QTest::addColumn<QString>("columnType");
    QTest::addColumn<TFieldType>("type");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("precision");
    QTest::addColumn<int>("scale");
    QTest::addColumn<bool>("nullable");

    QTest::newRow("VARCHAR(20)") << "VARCHAR(20)" << ftString << 20 << 0 << 0 << true;
    // A Latin-1 CHAR(3) must also report 3 characters, just as VARCHAR(20) in utf8mb4 reports 20.
    QTest::newRow("CHAR(3) in Latin-1") << "CHAR(3) CHARACTER SET latin1" << ftString << 3 << 0 << 0 << true;
    QTest::newRow("VARCHAR(100) NOT NULL") << "VARCHAR(100) NOT NULL" << ftString << 100 << 0 << 0 << false;
    QTest::newRow("DECIMAL(18,4)") << "DECIMAL(18,4)" << ftBCD << 0 << 18 << 4 << true;
    QTest::newRow("DECIMAL(19,2)") << "DECIMAL(19,2)" << ftFMTBcd << 0 << 19 << 2 << true;
    QTest::newRow("DECIMAL(10,0) UNSIGNED") << "DECIMAL(10,0) UNSIGNED" << ftBCD << 0 << 10 << 0 << true;
    // Precision 65 with scale 30 is far beyond 18 digits, so it is ftFMTBcd.
    QTest::newRow("DECIMAL(65,30)") << "DECIMAL(65,30)" << ftFMTBcd << 0 << 65 << 30 << true;
    QTest::newRow("VARBINARY(16)") << "VARBINARY(16)" << ftVarBytes << 16 << 0 << 0 << true;
    QTest::newRow("BINARY(8)") << "BINARY(8)" << ftBytes << 8 << 0 << 0 << true;
    QTest::newRow("TEXT") << "TEXT" << ftMemo << 0 << 0 << 0 << true;
    QTest::newRow("LONGBLOB") << "LONGBLOB" << ftBlob << 0 << 0 << 0 << true;
    QTest::newRow("INT NOT NULL") << "INT NOT NULL" << ftInteger << 0 << 0 << 0 << false;
    QTest::newRow("DATETIME(3)") << "DATETIME(3)" << ftDateTime << 0 << 0 << 0 << true;
}

void TestMariaDbValues::fieldDescriptions()
{
    QFETCH(QString, columnType);
    QFETCH(TFieldType, type);
    QFETCH(int, size);
    QFETCH(int, precision);
    QFETCH(int, scale);
    QFETCH(bool, nullable);

    const QString table = QStringLiteral("described_%1").arg(++m_tableNumber);
    // The column name contains umlauts and is quoted in backticks; the table's charset is utf8mb4.
    m_connection->executeDirect(
        QStringLiteral("CREATE TABLE %1 (`Größe` %2) CHARACTER SET utf8mb4").arg(table, columnType));
    for (ReadPath path : {ReadPath::Text, ReadPath::Prepared}) {
        std::unique_ptr<DriverStatement> statement;
        std::unique_ptr<DriverCursor> cursor =
            openQuery(*m_connection, path, QStringLiteral("SELECT * FROM %1").arg(table), statement);
        QCOMPARE(cursor->fields().size(), size_t(1));
        const TFieldDesc &field = cursor->fields()[0];
        // The column name must decode to the same umlaut text on both read paths.
        QCOMPARE(field.name, QStringLiteral(u"Größe"));
        QCOMPARE(FieldTypeName(field.type), FieldTypeName(type));
        QCOMPARE(field.size, size);
        QCOMPARE(field.precision, precision);
        QCOMPARE(field.scale, scale);
        QCOMPARE(field.nullable, nullable);
        // The table is empty, so only the metadata is checked.
        QVERIFY(!cursor->next());
    }
}

void TestMariaDbValues::decimalParameterKeepsDigits()
{
    // 30 significant digits: a double on the way would keep only about 16.
    std::unique_ptr<DriverStatement> statement =
        m_connection->prepare(positional(QStringLiteral("SELECT ? + 0, ? = 0.1"), 2));
    // The first parameter is returned through "? + 0" as the server computes it. The second is
    // compared with 0.1 by "? = 0.1".
    std::unique_ptr<DriverCursor> cursor = statement->executeQuery(
        paramsOf({{ftFMTBcd, QStringLiteral("12345678901234567890.1234567891")}, {ftBCD, QStringLiteral("0.1")}}));
    QVERIFY(cursor->next());
    // All 30 digits must come back, as a string.
    QCOMPARE(cursor->value(0), QVariant(QStringLiteral("12345678901234567890.1234567891")));
    // Compared as a decimal, not as a double.
    QCOMPARE(cursor->value(1), QVariant(1));
}

// QTEST_GUILESS_MAIN supplies main with a QCoreApplication. The .moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestMariaDbValues)
#include "tst_mariadb_values.moc"
