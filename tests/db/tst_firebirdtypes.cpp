// Values written through prepared statements into an embedded Firebird
// database and read back: no digit, byte or character may change. Also the
// field descriptions and the character sets of database and connection.
#include "db/BackendNames.h"
#include "support/FirebirdTestFolder.h"
#include "db/DbError.h"
#include "db/Driver.h"
#include "db/firebird/FirebirdBackend.h"

#include <QTemporaryDir>
#include <QTest>

#include <limits>

namespace {

// Builds the settings for one attachment; the character set varies so the text tests can pair each
// database set with each connection set.
TConnectionSettings settingsFor(const QString &database, const QString &charset)
{
    TConnectionSettings settings;
    settings.driverName = QStringLiteral("Interbase");
    settings.libraryName = BackendNames::FirebirdLibrary;
    settings.vendorLib = BackendNames::FirebirdClient;
    settings.params.setValue(QStringLiteral("Database"), database);
    settings.params.setValue(QStringLiteral("User_Name"), QStringLiteral("sysdba"));
    settings.params.setValue(QStringLiteral("Password"), QStringLiteral("masterkey"));
    settings.params.setValue(QStringLiteral("BlobSize"), QStringLiteral("-1"));
    settings.params.setValue(QStringLiteral("ServerCharSet"), charset);
    settings.params.setValue(QStringLiteral("Interbase TransIsolation"), QStringLiteral("readcommited"));
    return settings;
}

// WIN1252 by default, the set initTestCase creates the shared database with.
std::unique_ptr<DriverConnection> connectTo(const QString &database, const QString &charset = QStringLiteral("WIN1252"))
{
    return CreateFirebirdBackend()->connect(settingsFor(database, charset));
}

// A statement with "?" markers and one parameter per marker.
struct Bound {
    // Its markerParams list holds, for each "?" in order, the index of the parameter that supplies
    // it.
    ParsedStatement statement;
    SqlParams params;
};

// Adds one parameter P0, P1, ... per value and binds the i-th "?" to it; bind("... values (?, ?)",
// {7, "x"}) gives P0 = 7 and P1 = "x", with their two indices in marker order.
Bound bind(const QString &sql, const QVariantList &values)
{
    Bound bound;
    bound.statement.text = sql;
    for (int i = 0; i < values.size(); ++i) {
        // The index that add returns is used, not i, so the binding holds whatever numbering add
        // hands out.
        const int index = bound.params.add(QStringLiteral("P%1").arg(i));
        bound.params[index].value = values[i];
        bound.statement.markerParams.push_back(index);
    }
    return bound;
}

// Prepares and executes once and returns the number of rows the statement changed.
qint64 execute(DriverConnection &connection, const QString &sql, const QVariantList &values)
{
    Bound bound = bind(sql, values);
    return connection.prepare(bound.statement)->execute(bound.params);
}

// Returns every column of the first row, or an empty list when there is no row; callers read it
// with value(n), which yields an invalid QVariant on an empty list, so a missing row fails a
// comparison instead of reading past the end.
QVariantList firstRow(DriverConnection &connection, const QString &sql, const QVariantList &values = {})
{
    Bound bound = bind(sql, values);
    const auto cursor = connection.prepare(bound.statement)->executeQuery(bound.params);
    if (!cursor->next())
        return {};
    QVariantList row;
    for (int i = 0; i < int(cursor->fields().size()); ++i)
        row.append(cursor->value(i));
    return row;
}

// Repeats a pattern full of non-ASCII characters and cuts it to exactly length characters; it is
// deterministic, so two calls with 102400 give equal text for the written and the expected side.
QString umlautText(int length)
{
    const QString pattern = QStringLiteral("Grüße aus Köln: ÄÖÜäöüß €uro ‚x‘ – ");
    QString text;
    while (text.size() < length)
        text += pattern;
    text.truncate(length);
    return text;
}

QByteArray allBytes(int size)
{
    // Fills every byte from its position: at i = 300, 300 * 7 + 300 / 256 = 2101, and 2101 & 0xFF
    // = 53.
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + i / 256) & 0xFF);
    // Every byte value at least once, in order, at the start.
    for (int b = 0; b < 256 && b < size; ++b)
        bytes[b] = char(b);
    return bytes;
}

// Every column of T except ID, in table order; nullInEveryColumn makes one data row per name.
const QStringList AllColumns = {
    QStringLiteral("N18"), QStringLiteral("D18"), QStringLiteral("N92"), QStringLiteral("N90"),
    QStringLiteral("N42"), QStringLiteral("BI"),  QStringLiteral("I"),   QStringLiteral("SI"),
    QStringLiteral("DT"),  QStringLiteral("TM"),  QStringLiteral("TS"),  QStringLiteral("VC"),
    QStringLiteral("CH"),  QStringLiteral("MEMO"), QStringLiteral("BIN"), QStringLiteral("DBL"),
    QStringLiteral("FL"),  QStringLiteral("BO"),  QStringLiteral("OCT"),
};

} // namespace

class TestFirebirdTypes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void roundTrip_data();
    void roundTrip();
    void nullInEveryColumn_data();
    void nullInEveryColumn();
    void fieldDescriptions_data();
    void fieldDescriptions();
    void declaredPrecisionFollowsAlterTable();
    void expressionsGetTheirStoragePrecision();

    void textInEveryCharacterSet_data();
    void textInEveryCharacterSet();
    void textCrossesConnectionCharacterSets_data();
    void textCrossesConnectionCharacterSets();
    void varcharSizeIsInCharacters_data();
    void varcharSizeIsInCharacters();
    void charOfAMultiByteSetKeepsItsDeclaredLength();
    void columnNamesWithUmlauts_data();
    void columnNamesWithUmlauts();

    void valuesThatDoNotFitAreRefused_data();
    void valuesThatDoNotFitAreRefused();
    void dialectOneDecimalsComeBackAsDecimalText();

private:
    QString createDatabase(const QString &name, const QString &charset, int dialect = 3);
    // Every row of roundTrip, nullInEveryColumn and valuesThatDoNotFitAreRefused takes the next ID
    // in the one shared table T, so rows never collide on the primary key and each lookup finds
    // only its own row.
    int m_nextId = 1;
    QTemporaryDir m_dir;
    // One attachment to types.fdb for the whole class; the character set tests create their own
    // databases and connections.
    std::unique_ptr<DriverConnection> m_db;
};

QString TestFirebirdTypes::createDatabase(const QString &name, const QString &charset, int dialect)
{
    const QString path = m_dir.filePath(name);
    CreateFirebirdDatabase(path, charset, QStringLiteral("SYSDBA"), dialect);
    return path;
}

void TestFirebirdTypes::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // A private lock folder: the tests need no shared /tmp/firebird.
    QVERIFY(FirebirdTestFolder::useLockFolderIn(m_dir.path()));

    // T is created once here and shared by all rows of all tests that use m_db.
    m_db = connectTo(createDatabase(QStringLiteral("types.fdb"), QStringLiteral("WIN1252")));
    m_db->executeDirect(QStringLiteral(
        "create table T (ID integer not null primary key, N18 numeric(18,4), D18 decimal(18,4), "
        "N92 numeric(9,2), N90 numeric(9,0), N42 numeric(4,2), BI bigint, I integer, SI smallint, DT date, "
        "TM time, TS timestamp, VC varchar(20), CH char(10), MEMO blob sub_type 1, BIN blob sub_type 0, "
        "DBL double precision, FL float, BO boolean, OCT varchar(8) character set octets)"));
}

void TestFirebirdTypes::cleanupTestCase()
{
    m_db.reset();
}

void TestFirebirdTypes::roundTrip_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("written");
    QTest::addColumn<QVariant>("read");

    const auto text = [](const char *s) { return QVariant(QString::fromUtf8(s)); };
    // Scaled by 10^4 these are the 64-bit limits 9223372036854775807 and -9223372036854775808;
    // they have 19 digits, more than a double carries, so they survive only if no double lies on
    // the way.
    QTest::newRow("NUMERIC(18,4) largest") << "N18" << text("922337203685477.5807") << text("922337203685477.5807");
    QTest::newRow("NUMERIC(18,4) negative largest") << "N18" << text("-922337203685477.5807") << text("-922337203685477.5807");
    QTest::newRow("NUMERIC(18,4) smallest") << "N18" << text("-922337203685477.5808") << text("-922337203685477.5808");
    // The value comes back padded to the column's scale of four decimals.
    QTest::newRow("NUMERIC(18,4) scale filled") << "N18" << text("-1234.56") << text("-1234.5600");
    QTest::newRow("NUMERIC(18,4) tiny") << "N18" << text("0.0001") << text("0.0001");
    QTest::newRow("NUMERIC(18,4) zero") << "N18" << text("0") << text("0.0000");
    // A double parameter is accepted and comes back as text at the column's scale.
    QTest::newRow("NUMERIC(18,4) from a double") << "N18" << QVariant(0.1) << text("0.1000");
    // Scaled by 10^4 the integer becomes 9007199254740990000, still inside the 64-bit range.
    QTest::newRow("NUMERIC(18,4) from an integer") << "N18" << QVariant(qlonglong(900719925474099LL)) << text("900719925474099.0000");
    QTest::newRow("DECIMAL(18,4) largest") << "D18" << text("922337203685477.5807") << text("922337203685477.5807");
    QTest::newRow("DECIMAL(18,4) negative largest") << "D18" << text("-922337203685477.5807") << text("-922337203685477.5807");
    // Scaled by 10^2 these are 2147483647 and -2147483648, the 32-bit limits.
    QTest::newRow("NUMERIC(9,2) 32-bit limit") << "N92" << text("21474836.47") << text("21474836.47");
    QTest::newRow("NUMERIC(9,2) 32-bit lower limit") << "N92" << text("-21474836.48") << text("-21474836.48");
    QTest::newRow("NUMERIC(9,0)") << "N90" << text("-123456789") << text("-123456789");
    // Scaled by 10^2 this is -32768, the 16-bit minimum.
    QTest::newRow("NUMERIC(4,2) in 16 bits") << "N42" << text("-327.68") << text("-327.68");
    QTest::newRow("BIGINT largest") << "BI" << QVariant(std::numeric_limits<qlonglong>::max())
                                    << QVariant(std::numeric_limits<qlonglong>::max());
    QTest::newRow("BIGINT negative largest") << "BI" << QVariant(-std::numeric_limits<qlonglong>::max())
                                             << QVariant(-std::numeric_limits<qlonglong>::max());
    // The minimum has no positive counterpart, so it gets its own row next to the negated maximum.
    QTest::newRow("BIGINT smallest") << "BI" << QVariant(std::numeric_limits<qlonglong>::min())
                                     << QVariant(std::numeric_limits<qlonglong>::min());
    // Text is accepted for a BIGINT and comes back as qlonglong, which roundTrip checks through
    // the type as well as the value.
    QTest::newRow("BIGINT from text") << "BI" << text("-9223372036854775808") << QVariant(std::numeric_limits<qlonglong>::min());
    QTest::newRow("INTEGER largest") << "I" << QVariant(std::numeric_limits<int>::max()) << QVariant(std::numeric_limits<int>::max());
    QTest::newRow("INTEGER smallest") << "I" << QVariant(std::numeric_limits<int>::min()) << QVariant(std::numeric_limits<int>::min());
    QTest::newRow("SMALLINT largest") << "SI" << QVariant(32767) << QVariant(32767);
    QTest::newRow("SMALLINT smallest") << "SI" << QVariant(-32768) << QVariant(-32768);
    QTest::newRow("DATE leap day") << "DT" << QVariant(QDate(2024, 2, 29)) << QVariant(QDate(2024, 2, 29));
    QTest::newRow("DATE first") << "DT" << QVariant(QDate(1, 1, 1)) << QVariant(QDate(1, 1, 1));
    QTest::newRow("DATE last") << "DT" << QVariant(QDate(9999, 12, 31)) << QVariant(QDate(9999, 12, 31));
    // Day.month.year text is read as a date.
    QTest::newRow("DATE from German text") << "DT" << text("29.02.2024") << QVariant(QDate(2024, 2, 29));
    QTest::newRow("TIME milliseconds") << "TM" << QVariant(QTime(23, 59, 59, 999)) << QVariant(QTime(23, 59, 59, 999));
    QTest::newRow("TIME one millisecond") << "TM" << QVariant(QTime(0, 0, 0, 1)) << QVariant(QTime(0, 0, 0, 1));
    const QDateTime stamp(QDate(2024, 2, 29), QTime(13, 14, 15, 678), Qt::UTC);
    QTest::newRow("TIMESTAMP milliseconds") << "TS" << QVariant(stamp) << QVariant(stamp);
    // A bare date written into a timestamp comes back at midnight.
    QTest::newRow("TIMESTAMP from a date") << "TS" << QVariant(QDate(2000, 1, 1))
                                           << QVariant(QDateTime(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC));
    QTest::newRow("VARCHAR umlauts and euro") << "VC" << text("Größe äöü ÄÖÜ ß €") << text("Größe äöü ÄÖÜ ß €");
    // Empty text stays empty and does not turn into NULL.
    QTest::newRow("VARCHAR empty stays empty") << "VC" << text("") << text("");
    QTest::newRow("VARCHAR blanks kept") << "VC" << text("  a  ") << text("  a  ");
    // Six characters are written, so CHAR(10) returns them with four blanks added.
    QTest::newRow("CHAR padded as stored") << "CH" << text("Äpfel€") << text("Äpfel€    ");
    // 102400 characters of non-ASCII text in a text blob.
    QTest::newRow("text BLOB 100 kB") << "MEMO" << QVariant(umlautText(100 * 1024)) << QVariant(umlautText(100 * 1024));
    QTest::newRow("text BLOB empty") << "MEMO" << text("") << text("");
    // Exactly each byte value once, in order, see allBytes.
    QTest::newRow("binary BLOB 256 bytes") << "BIN" << QVariant(allBytes(256)) << QVariant(allBytes(256));
    QTest::newRow("binary BLOB 1 MB") << "BIN" << QVariant(allBytes(1024 * 1024)) << QVariant(allBytes(1024 * 1024));
    QTest::newRow("DOUBLE tenth") << "DBL" << QVariant(0.1) << QVariant(0.1);
    // The largest finite double and the negated smallest normal double must both pass unchanged.
    QTest::newRow("DOUBLE huge") << "DBL" << QVariant(1.7976931348623157e308) << QVariant(1.7976931348623157e308);
    QTest::newRow("DOUBLE tiny negative") << "DBL" << QVariant(-2.2250738585072014e-308) << QVariant(-2.2250738585072014e-308);
    QTest::newRow("DOUBLE from text") << "DBL" << text("-1234.5") << QVariant(-1234.5);
    // 1.5 is exact in 32 bits, so an exact comparison is fair for FLOAT.
    QTest::newRow("FLOAT exact in 32 bits") << "FL" << QVariant(1.5) << QVariant(1.5);
    QTest::newRow("BOOLEAN true") << "BO" << QVariant(true) << QVariant(true);
    QTest::newRow("BOOLEAN false") << "BO" << QVariant(false) << QVariant(false);
    // Zero byte, 0xFF, 0x80, CR and LF in an octets column must come back unchanged, with no
    // conversion by character set.
    QTest::newRow("OCTETS bytes") << "OCT" << QVariant(QByteArray("\x00\xff\x80\x0d\x0a", 5)) << QVariant(QByteArray("\x00\xff\x80\x0d\x0a", 5));
}

// Compares the type as well as the value, so a numeric column returned as a double fails even
// where a loose comparison with the expected text would pass.
void TestFirebirdTypes::roundTrip()
{
    QFETCH(QString, column);
    QFETCH(QVariant, written);
    QFETCH(QVariant, read);

    const int id = m_nextId++;
    QCOMPARE(execute(*m_db, QStringLiteral("insert into T (ID, %1) values (?, ?)").arg(column), {id, written}), 1);
    const QVariantList row = firstRow(*m_db, QStringLiteral("select %1 from T where ID = ?").arg(column), {id});
    QCOMPARE(row.size(), 1);
    QCOMPARE(row[0].metaType(), read.metaType());
    QCOMPARE(row[0], read);
}

void TestFirebirdTypes::nullInEveryColumn_data()
{
    QTest::addColumn<QString>("column");
    for (const QString &column : AllColumns)
        QTest::newRow(qPrintable(column)) << column;
}

void TestFirebirdTypes::nullInEveryColumn()
{
    QFETCH(QString, column);
    const int id = m_nextId++;
    QCOMPARE(execute(*m_db, QStringLiteral("insert into T (ID, %1) values (?, ?)").arg(column), {id, QVariant()}), 1);
    // The second column is the server's own null test, so a NULL turned into 0 or an empty string
    // is caught even when the first column reads back invalid.
    const QVariantList row = firstRow(*m_db, QStringLiteral("select %1, %1 is null from T where ID = ?").arg(column), {id});
    QCOMPARE(row.size(), 2);
    QVERIFY2(!row[0].isValid(), qPrintable(row[0].toString()));
    QCOMPARE(row[1], QVariant(true)); // stored as NULL, not as 0 or ''
}

void TestFirebirdTypes::fieldDescriptions_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<int>("type");
    // size is filled only for text and byte columns, precision and scale only for the decimal
    // type; all else expects 0.
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("precision");
    QTest::addColumn<int>("scale");

    QTest::newRow("NUMERIC(18,4)") << "N18" << int(ftBCD) << 0 << 18 << 4;
    QTest::newRow("DECIMAL(18,4)") << "D18" << int(ftBCD) << 0 << 18 << 4;
    QTest::newRow("NUMERIC(9,2)") << "N92" << int(ftBCD) << 0 << 9 << 2;
    QTest::newRow("NUMERIC(9,0)") << "N90" << int(ftBCD) << 0 << 9 << 0;
    QTest::newRow("NUMERIC(4,2)") << "N42" << int(ftBCD) << 0 << 4 << 2;
    QTest::newRow("BIGINT") << "BI" << int(ftLargeint) << 0 << 0 << 0;
    QTest::newRow("INTEGER") << "I" << int(ftInteger) << 0 << 0 << 0;
    QTest::newRow("SMALLINT") << "SI" << int(ftSmallint) << 0 << 0 << 0;
    QTest::newRow("DATE") << "DT" << int(ftDate) << 0 << 0 << 0;
    QTest::newRow("TIME") << "TM" << int(ftTime) << 0 << 0 << 0;
    QTest::newRow("TIMESTAMP") << "TS" << int(ftTimeStamp) << 0 << 0 << 0;
    QTest::newRow("VARCHAR(20)") << "VC" << int(ftString) << 20 << 0 << 0;
    QTest::newRow("CHAR(10)") << "CH" << int(ftString) << 10 << 0 << 0;
    QTest::newRow("text BLOB") << "MEMO" << int(ftMemo) << 0 << 0 << 0;
    QTest::newRow("binary BLOB") << "BIN" << int(ftBlob) << 0 << 0 << 0;
    // DOUBLE PRECISION and FLOAT both map to ftFloat.
    QTest::newRow("DOUBLE PRECISION") << "DBL" << int(ftFloat) << 0 << 0 << 0;
    QTest::newRow("FLOAT") << "FL" << int(ftFloat) << 0 << 0 << 0;
    QTest::newRow("BOOLEAN") << "BO" << int(ftBoolean) << 0 << 0 << 0;
    QTest::newRow("VARCHAR(8) OCTETS") << "OCT" << int(ftVarBytes) << 8 << 0 << 0;
}

void TestFirebirdTypes::fieldDescriptions()
{
    QFETCH(QString, column);
    QFETCH(int, type);
    QFETCH(int, size);
    QFETCH(int, precision);
    QFETCH(int, scale);

    // The quoted alias keeps its mixed case, and ID, a primary key declared not null, must be
    // reported as not nullable.
    const auto cursor = m_db->openDirect(QStringLiteral("select ID, %1 as \"Alias\" from T").arg(column));
    const std::vector<TFieldDesc> &fields = cursor->fields();
    QCOMPARE(int(fields.size()), 2);
    QCOMPARE(fields[0].name, QStringLiteral("ID"));
    QVERIFY(!fields[0].nullable);
    const TFieldDesc &field = fields[1];
    QCOMPARE(field.name, QStringLiteral("Alias"));
    // Compares the type names, so a failure prints readable names instead of numbers.
    QCOMPARE(FieldTypeName(field.type), FieldTypeName(TFieldType(type)));
    QCOMPARE(field.size, size);
    QCOMPARE(field.precision, precision);
    QCOMPARE(field.scale, scale);
    QVERIFY(field.nullable);
}

void TestFirebirdTypes::declaredPrecisionFollowsAlterTable()
{
    m_db->executeDirect(QStringLiteral("create table GROWS (AMOUNT numeric(5,2))"));
    QCOMPARE(m_db->openDirect(QStringLiteral("select AMOUNT from GROWS"))->fields()[0].precision, 5);
    // The connection's cache of declared precisions must not outlive the change.
    m_db->executeDirect(QStringLiteral("alter table GROWS alter AMOUNT type numeric(8,2)"));
    // After the change the reported precision is 8, not the cached 5.
    QCOMPARE(m_db->openDirect(QStringLiteral("select AMOUNT from GROWS"))->fields()[0].precision, 8);
}

void TestFirebirdTypes::expressionsGetTheirStoragePrecision()
{
    const auto cursor = m_db->openDirect(
        QStringLiteral("select cast(1 as numeric(15,3)), cast(2 as numeric(4,1)), 1.5 from rdb$database"));
    const auto &fields = cursor->fields();
    QCOMPARE(fields[0].type, ftBCD);
    QCOMPARE(fields[0].precision, 18); // no table column to ask: the 64-bit storage's digits
    QCOMPARE(fields[0].scale, 3);
    // Unlike the cast to numeric(15,3), the cast to numeric(4,1) reports its declared 4.
    QCOMPARE(fields[1].precision, 4);
    QCOMPARE(fields[1].scale, 1);
    QVERIFY(cursor->next());
    // Decimal values come back as text with the scale's digits: 1 at scale 3 reads "1.000".
    QCOMPARE(cursor->value(0), QVariant(QStringLiteral("1.000")));
    QCOMPARE(cursor->value(1), QVariant(QStringLiteral("2.0")));
    QCOMPARE(cursor->value(2), QVariant(QStringLiteral("1.5")));
}

void TestFirebirdTypes::textInEveryCharacterSet_data()
{
    QTest::addColumn<QString>("databaseCharset");
    QTest::addColumn<QString>("connectionCharset");

    // Three database sets times two connection sets give six rows.
    for (const char *database : {"WIN1252", "UTF8", "NONE"}) {
        for (const char *connection : {"WIN1252", "UTF8"}) {
            QTest::addRow("database %s, connection %s", database, connection)
                << QString::fromLatin1(database) << QString::fromLatin1(connection);
        }
    }
}

void TestFirebirdTypes::textInEveryCharacterSet()
{
    QFETCH(QString, databaseCharset);
    QFETCH(QString, connectionCharset);

    const QString path = createDatabase(QStringLiteral("text-%1-%2.fdb").arg(databaseCharset, connectionCharset),
                                        databaseCharset);
    const auto db = connectTo(path, connectionCharset);
    // CHAR(40): in a NONE database the length counts bytes, and UTF-8 needs more.
    db->executeDirect(QStringLiteral("create table TXT (ID integer, VC varchar(30), CH char(40), MEMO blob sub_type 1)"));

    // Each character of the text exists in Windows-1252, so a WIN1252 connection can carry it as
    // well as a UTF8 one.
    const QString text = QStringLiteral("Grüße ÄÖÜ äöü ß €");
    // First path: the text travels as parameters, one for each of the three columns.
    QCOMPARE(execute(*db, QStringLiteral("insert into TXT values (1, ?, ?, ?)"), {text, text, text}), 1);
    QList<int> ids{1};
    // A literal in the statement text reaches a NONE column as the bytes of
    // the connection's set, unconverted; in UTF-8 those are no Windows-1252
    // text. Everywhere else a literal must come back like a parameter.
    if (!(databaseCharset == QLatin1String("NONE") && connectionCharset == QLatin1String("UTF8"))) {
        // Second path: the text sits in the statement as literals; it contains no quote, so no
        // escaping is needed.
        QCOMPARE(db->executeDirect(QStringLiteral("insert into TXT values (2, '%1', '%1', '%1')").arg(text)), 1);
        ids.append(2);
    }

    for (const int id : ids) {
        const QVariantList row = firstRow(*db, QStringLiteral("select VC, CH, MEMO from TXT where ID = ?"), {id});
        QCOMPARE(row.value(0).toString(), text);
        const QString fixed = row.value(1).toString();
        QVERIFY2(fixed.startsWith(text), qPrintable(fixed));
        // How many blanks fill CHAR(40) depends on how the column's set counts the length, so only
        // that the rest is blank is checked.
        QCOMPARE(fixed.mid(text.size()).trimmed(), QString()); // the rest is padding
        QCOMPARE(row.value(2).toString(), text);
    }
    // The server compares what it stored with a parameter sent the same way.
    QCOMPARE(firstRow(*db, QStringLiteral("select count(*) from TXT where VC = ?"), {text}).value(0),
             QVariant(qlonglong(ids.size())));
}

void TestFirebirdTypes::textCrossesConnectionCharacterSets_data()
{
    QTest::addColumn<QString>("databaseCharset");
    QTest::newRow("WIN1252 database") << "WIN1252";
    QTest::newRow("UTF8 database") << "UTF8";
}

void TestFirebirdTypes::textCrossesConnectionCharacterSets()
{
    QFETCH(QString, databaseCharset);
    const QString path = createDatabase(QStringLiteral("cross-%1.fdb").arg(databaseCharset), databaseCharset);
    const QString text = QStringLiteral("Maß €1 Öl");
    {
        // The block closes the WIN1252 writer before the UTF8 reader attaches, so the reader must
        // convert from the stored set to its own.
        const auto writer = connectTo(path, QStringLiteral("WIN1252"));
        writer->executeDirect(QStringLiteral("create table X (VC varchar(20), MEMO blob sub_type 1)"));
        QCOMPARE(execute(*writer, QStringLiteral("insert into X values (?, ?)"), {text, text}), 1);
    }
    const auto reader = connectTo(path, QStringLiteral("UTF8"));
    const QVariantList row = firstRow(*reader, QStringLiteral("select VC, MEMO from X"));
    QCOMPARE(row.value(0).toString(), text);
    QCOMPARE(row.value(1).toString(), text);
}

void TestFirebirdTypes::varcharSizeIsInCharacters_data()
{
    QTest::addColumn<QString>("databaseCharset");
    QTest::addColumn<QString>("connectionCharset");
    QTest::newRow("WIN1252 via WIN1252") << "WIN1252" << "WIN1252";
    QTest::newRow("WIN1252 via UTF8") << "WIN1252" << "UTF8";
    QTest::newRow("UTF8 via WIN1252") << "UTF8" << "WIN1252";
    QTest::newRow("UTF8 via UTF8") << "UTF8" << "UTF8";
    QTest::newRow("UTF8 via NONE") << "UTF8" << "NONE";
}

void TestFirebirdTypes::varcharSizeIsInCharacters()
{
    QFETCH(QString, databaseCharset);
    QFETCH(QString, connectionCharset);
    const QString path = createDatabase(QStringLiteral("size-%1-%2.fdb").arg(databaseCharset, connectionCharset),
                                        databaseCharset);
    const auto db = connectTo(path, connectionCharset);
    db->executeDirect(QStringLiteral("create table S (VC varchar(20), CH char(7))"));
    const auto cursor = db->openDirect(QStringLiteral("select VC, CH from S"));
    // The sizes stay 20 and 7 whatever the number of bytes per character in database and
    // connection.
    QCOMPARE(cursor->fields()[0].size, 20);
    QCOMPARE(cursor->fields()[1].size, 7);
}

void TestFirebirdTypes::charOfAMultiByteSetKeepsItsDeclaredLength()
{
    const QString path = createDatabase(QStringLiteral("char-utf8.fdb"), QStringLiteral("UTF8"));
    const auto db = connectTo(path, QStringLiteral("UTF8"));
    db->executeDirect(QStringLiteral("create table C (CH char(5))"));
    // A character outside the 16-bit plane counts once, as the server counts it.
    const QString text = QStringLiteral("ä€") + QString::fromUcs4(U"\U0001F600");
    QCOMPARE(execute(*db, QStringLiteral("insert into C values (?)"), {text}), 1);
    // The text is three characters but four QChar units; CHAR(5) must add two blanks, not one as
    // counting units would give.
    QCOMPARE(firstRow(*db, QStringLiteral("select CH from C")).value(0).toString(), text + QStringLiteral("  "));
}

void TestFirebirdTypes::columnNamesWithUmlauts_data()
{
    QTest::addColumn<QString>("connectionCharset");
    QTest::newRow("WIN1252") << "WIN1252";
    QTest::newRow("UTF8") << "UTF8";
    QTest::newRow("NONE") << "NONE";
}

void TestFirebirdTypes::columnNamesWithUmlauts()
{
    QFETCH(QString, connectionCharset);
    const QString path = createDatabase(QStringLiteral("names-%1.fdb").arg(connectionCharset), QStringLiteral("UTF8"));
    // Names are created through UTF-8: with the set NONE a statement's bytes
    // are Windows-1252, which the server refuses in names.
    {
        const auto creator = connectTo(path, QStringLiteral("UTF8"));
        // Quoted names keep their case, the ß and the umlauts.
        creator->executeDirect(QStringLiteral("create table \"MAßE\" (\"GRÖSSE\" numeric(9,0), \"LÄNGE\" numeric(5,1))"));
        creator->executeDirect(QStringLiteral("create view MV as select * from \"MAßE\""));
    }
    const auto db = connectTo(path, connectionCharset);
    // With NONE the statement cannot name the table; its view can.
    const auto cursor = db->openDirect(connectionCharset == QLatin1String("NONE")
                                           ? QStringLiteral("select * from MV")
                                           : QStringLiteral("select * from \"MAßE\""));
    const auto &fields = cursor->fields();
    // select * returns the table's two columns in the order they were declared, so GRÖSSE comes
    // second to last and LÄNGE last.
    QCOMPARE(fields.back().name, QStringLiteral("LÄNGE"));
    QCOMPARE(fields[fields.size() - 2].name, QStringLiteral("GRÖSSE"));
    // The declared precision is found through the names, umlauts and all.
    QCOMPARE(fields[fields.size() - 2].type, ftBCD);
    QCOMPARE(fields[fields.size() - 2].precision, 9);
    QCOMPARE(fields.back().precision, 5);
    QCOMPARE(fields.back().scale, 1);
}

void TestFirebirdTypes::valuesThatDoNotFitAreRefused_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("messagePart");

    // "12,5" uses a decimal comma and is refused as no valid number.
    QTest::newRow("text into a number") << "N18" << QVariant(QStringLiteral("12,5")) << "„12,5“ ist keine gültige Zahl";
    // Scaled by 10^4 this is one past the 64-bit maximum.
    QTest::newRow("beyond NUMERIC(18,4)") << "N18" << QVariant(QStringLiteral("922337203685477.5808")) << "außerhalb des Wertebereichs";
    QTest::newRow("beyond SMALLINT") << "SI" << QVariant(32768) << "außerhalb des Wertebereichs";
    // 1 << 31 is 2147483648, one past the INTEGER maximum.
    QTest::newRow("beyond INTEGER") << "I" << QVariant(qlonglong(1) << 31) << "außerhalb des Wertebereichs";
    QTest::newRow("date into an integer") << "I" << QVariant(QDate(2024, 1, 1)) << "keine Zahl";
    QTest::newRow("number into a date") << "DT" << QVariant(12) << "passt nicht zu einer Spalte vom Typ DATE";
    QTest::newRow("invalid date") << "DT" << QVariant(QDate()) << "Ungültiger Wert";
    // Ω has no Windows-1252 code, so the message must name the character.
    QTest::newRow("Greek into WIN1252") << "VC" << QVariant(QStringLiteral("Ωmega")) << "Ω";
    // 21 characters for a column declared with 20.
    QTest::newRow("too long for VARCHAR(20)") << "VC" << QVariant(QString(21, QLatin1Char('x'))) << "truncation";
    QTest::newRow("nonsense into a date") << "DT" << QVariant(QStringLiteral("gestern")) << "conversion error";
}

void TestFirebirdTypes::valuesThatDoNotFitAreRefused()
{
    QFETCH(QString, column);
    QFETCH(QVariant, value);
    QFETCH(QString, messagePart);

    const int id = m_nextId++;
    try {
        execute(*m_db, QStringLiteral("insert into T (ID, %1) values (?, ?)").arg(column), {id, value});
        // Reached only if the insert went through; the test stops here.
        QFAIL("the value was accepted");
    } catch (const DbError &error) {
        QVERIFY2(error.message().contains(messagePart), qPrintable(error.message()));
    }
    // Nothing half-written stays behind.
    QCOMPARE(firstRow(*m_db, QStringLiteral("select count(*) from T where ID = ?"), {id}).value(0), QVariant(0));
}

void TestFirebirdTypes::dialectOneDecimalsComeBackAsDecimalText()
{
    // Old databases keep NUMERIC(15,2) as a double with a scale.
    const auto db = connectTo(createDatabase(QStringLiteral("dialect1.fdb"), QStringLiteral("WIN1252"), 1));
    db->executeDirect(QStringLiteral("create table OLD (AMOUNT numeric(15,2), SMALL numeric(9,2))"));
    // 1234567890123.45 has 15 significant digits, the most a double keeps exactly through a trip
    // back to decimal text.
    QCOMPARE(execute(*db, QStringLiteral("insert into OLD values (?, ?)"),
                     {QStringLiteral("1234567890123.45"), QStringLiteral("-1234567.89")}),
             1);
    const auto cursor = db->openDirect(QStringLiteral("select AMOUNT, SMALL from OLD"));
    // The double column is reported as a decimal with the declared precision 15 and scale 2, not
    // as a floating type.
    QCOMPARE(cursor->fields()[0].type, ftBCD);
    QCOMPARE(cursor->fields()[0].precision, 15);
    QCOMPARE(cursor->fields()[0].scale, 2);
    QVERIFY(cursor->next());
    QCOMPARE(cursor->value(0), QVariant(QStringLiteral("1234567890123.45")));
    QCOMPARE(cursor->value(1), QVariant(QStringLiteral("-1234567.89")));
}

QTEST_GUILESS_MAIN(TestFirebirdTypes)
#include "tst_firebirdtypes.moc"
