// The ODBC backend's pieces that need no server: the mapping of ODBC column
// descriptions onto field types, the reading of the drivers' decimal and
// time texts, and the choice and loading of the driver manager.

#include "db/BackendNames.h"
#include "db/DbError.h"
#include "db/odbc/OdbcApi.h"
#include "db/odbc/OdbcBackend.h"
#include "db/odbc/OdbcColumn.h"
#include "db/odbc/OdbcValueText.h"

#include <QTest>
#include <sql.h>
#include <sqlext.h>

// Registers OdbcValueKind and TFieldType with Qt's meta-type system, so addColumn and QFETCH can
// carry them in the test rows.
Q_DECLARE_METATYPE(OdbcValueKind)
Q_DECLARE_METATYPE(TFieldType)

class TestOdbcMapping : public QObject
{
    Q_OBJECT

private slots:
    // describe checks OdbcColumn::describe row by row, decimal and time check the readers of
    // driver texts, and the last three slots check how the driver manager is chosen and loaded.
    void describe_data();
    void describe();
    void describeKeepsNameAndNullability();
    void decimal_data();
    void decimal();
    void time_data();
    void time();
    void managerLibrary_data();
    void managerLibrary();
    void missingManagerIsGermanError();
    void badPortReportedBeforeLoading();
};

void TestOdbcMapping::describe_data()
{
    // The first four columns are the inputs: ODBC type, column size, decimal digits and unsigned
    // flag. The rest are the expected field type, size, precision, scale and value kind.
    QTest::addColumn<int>("sqlType");
    QTest::addColumn<qulonglong>("columnSize");
    QTest::addColumn<int>("decimalDigits");
    QTest::addColumn<bool>("isUnsigned");
    QTest::addColumn<TFieldType>("type");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("precision");
    QTest::addColumn<int>("scale");
    QTest::addColumn<OdbcValueKind>("kind");

    using K = OdbcValueKind;
    // Text types keep the column size as their field size.
    QTest::newRow("CHAR(5)") << SQL_CHAR << 5ull << 0 << false << ftString << 5 << 0 << 0 << K::Text;
    QTest::newRow("VARCHAR(20)") << SQL_VARCHAR << 20ull << 0 << false << ftString << 20 << 0 << 0 << K::Text;
    QTest::newRow("NVARCHAR(40)") << SQL_WVARCHAR << 40ull << 0 << false << ftString << 40 << 0 << 0 << K::Text;
    QTest::newRow("NCHAR(3)") << SQL_WCHAR << 3ull << 0 << false << ftString << 3 << 0 << 0 << K::Text;
    // A column size of 0 means no declared limit: VARCHAR then maps to ftMemo, and VARBINARY below
    // maps to ftBlob. The long types always give size 0, whatever column size the driver reports.
    QTest::newRow("VARCHAR(MAX) as size 0") << SQL_VARCHAR << 0ull << 0 << false << ftMemo << 0 << 0 << 0 << K::Text;
    QTest::newRow("LONGVARCHAR") << SQL_LONGVARCHAR << 65535ull << 0 << false << ftMemo << 0 << 0 << 0 << K::Text;
    QTest::newRow("WLONGVARCHAR") << SQL_WLONGVARCHAR << 4294967295ull << 0 << false << ftMemo << 0 << 0 << 0
                                  << K::Text;
    QTest::newRow("SQL Server XML") << OdbcColumn::SqlServerXml << 0ull << 0 << false << ftMemo << 0 << 0 << 0
                                    << K::Text;
    // Signed integers map by their width. The unsigned flag leaves TINYINT at ftSmallint, but
    // moves SMALLINT to ftWord and INTEGER to ftLargeint, read as 64-bit. It moves BIGINT to
    // ftFMTBcd with precision 20, read as text, since an unsigned 64-bit value can exceed the
    // signed range.
    QTest::newRow("TINYINT") << SQL_TINYINT << 3ull << 0 << false << ftSmallint << 0 << 0 << 0 << K::Int;
    QTest::newRow("TINYINT UNSIGNED") << SQL_TINYINT << 3ull << 0 << true << ftSmallint << 0 << 0 << 0 << K::Int;
    QTest::newRow("SMALLINT") << SQL_SMALLINT << 5ull << 0 << false << ftSmallint << 0 << 0 << 0 << K::Int;
    QTest::newRow("SMALLINT UNSIGNED") << SQL_SMALLINT << 5ull << 0 << true << ftWord << 0 << 0 << 0 << K::Int;
    QTest::newRow("INTEGER") << SQL_INTEGER << 10ull << 0 << false << ftInteger << 0 << 0 << 0 << K::Int;
    QTest::newRow("INTEGER UNSIGNED") << SQL_INTEGER << 10ull << 0 << true << ftLargeint << 0 << 0 << 0 << K::Int64;
    QTest::newRow("BIGINT") << SQL_BIGINT << 19ull << 0 << false << ftLargeint << 0 << 0 << 0 << K::Int64;
    QTest::newRow("BIGINT UNSIGNED") << SQL_BIGINT << 20ull << 0 << true << ftFMTBcd << 0 << 20 << 0
                                     << K::UInt64Text;
    // Precision up to 18 gives ftBCD, and 19 or more gives ftFMTBcd, as DECIMAL(18,4) and
    // NUMERIC(19,2) show. Precision 0 is taken as 38, and a negative scale as 0.
    QTest::newRow("DECIMAL(18,4)") << SQL_DECIMAL << 18ull << 4 << false << ftBCD << 0 << 18 << 4 << K::Decimal;
    QTest::newRow("NUMERIC(19,2)") << SQL_NUMERIC << 19ull << 2 << false << ftFMTBcd << 0 << 19 << 2
                                   << K::Decimal;
    QTest::newRow("DECIMAL(30,10)") << SQL_DECIMAL << 30ull << 10 << false << ftFMTBcd << 0 << 30 << 10
                                    << K::Decimal;
    QTest::newRow("NUMBER without precision") << SQL_NUMERIC << 0ull << 0 << false << ftFMTBcd << 0 << 38 << 0
                                              << K::Decimal;
    QTest::newRow("negative scale counts as 0") << SQL_DECIMAL << 10ull << -2 << false << ftBCD << 0 << 10 << 0
                                                << K::Decimal;
    // REAL is read as single precision, and FLOAT and DOUBLE as double precision; all three are
    // typed ftFloat.
    QTest::newRow("REAL") << SQL_REAL << 7ull << 0 << false << ftFloat << 0 << 0 << 0 << K::Real;
    QTest::newRow("FLOAT") << SQL_FLOAT << 15ull << 0 << false << ftFloat << 0 << 0 << 0 << K::Double;
    QTest::newRow("DOUBLE") << SQL_DOUBLE << 15ull << 0 << false << ftFloat << 0 << 0 << 0 << K::Double;
    // BIT maps to ftBoolean; this row sets the unsigned flag.
    QTest::newRow("BIT") << SQL_BIT << 1ull << 0 << true << ftBoolean << 0 << 0 << 0 << K::Boolean;
    QTest::newRow("DATE") << SQL_TYPE_DATE << 10ull << 0 << false << ftDate << 0 << 0 << 0 << K::Date;
    QTest::newRow("TIME") << SQL_TYPE_TIME << 12ull << 3 << false << ftTime << 0 << 0 << 0 << K::Time;
    // The vendor type code SqlServerTime2 is mapped like TIME.
    QTest::newRow("SQL Server TIME") << OdbcColumn::SqlServerTime2 << 16ull << 7 << false << ftTime << 0 << 0 << 0
                                     << K::Time;
    QTest::newRow("TIMESTAMP") << SQL_TYPE_TIMESTAMP << 23ull << 3 << false << ftTimeStamp << 0 << 0 << 0
                               << K::TimeStamp;
    // Fixed binary maps to ftBytes and varying binary to ftVarBytes, both with the column size as
    // field size.
    QTest::newRow("BINARY(4)") << SQL_BINARY << 4ull << 0 << false << ftBytes << 4 << 0 << 0 << K::Bytes;
    QTest::newRow("VARBINARY(10)") << SQL_VARBINARY << 10ull << 0 << false << ftVarBytes << 10 << 0 << 0
                                   << K::Bytes;
    QTest::newRow("VARBINARY(MAX) as size 0") << SQL_VARBINARY << 0ull << 0 << false << ftBlob << 0 << 0 << 0
                                              << K::Bytes;
    QTest::newRow("LONGVARBINARY") << SQL_LONGVARBINARY << 4294967295ull << 0 << false << ftBlob << 0 << 0 << 0
                                   << K::Bytes;
    // GUIDs, offset timestamps and intervals are read as text, with the column size as field size.
    QTest::newRow("GUID") << SQL_GUID << 36ull << 0 << false << ftString << 36 << 0 << 0 << K::Text;
    QTest::newRow("SQL Server DATETIMEOFFSET as text")
        << OdbcColumn::SqlServerTimestampOffset << 34ull << 7 << false << ftString << 34 << 0 << 0 << K::Text;
    QTest::newRow("interval as text") << SQL_INTERVAL_DAY << 10ull << 0 << false << ftString << 10 << 0 << 0
                                      << K::Text;
}

void TestOdbcMapping::describe()
{
    QFETCH(int, sqlType);
    QFETCH(qulonglong, columnSize);
    QFETCH(int, decimalDigits);
    QFETCH(bool, isUnsigned);
    QFETCH(TFieldType, type);
    QFETCH(int, size);
    QFETCH(int, precision);
    QFETCH(int, scale);
    QFETCH(OdbcValueKind, kind);

    OdbcColumnInfo info;
    info.name = QStringLiteral("Spalte");
    info.sqlType = sqlType;
    info.columnSize = columnSize;
    info.decimalDigits = decimalDigits;
    info.isUnsigned = isUnsigned;
    const OdbcColumn column = OdbcColumn::describe(info);

    // Types are compared through FieldTypeName so a failing row shows type names. The kind is cast
    // to int so it can be compared and printed.
    QCOMPARE(FieldTypeName(column.desc.type), FieldTypeName(type));
    QCOMPARE(column.desc.size, size);
    QCOMPARE(column.desc.precision, precision);
    QCOMPARE(column.desc.scale, scale);
    QCOMPARE(int(column.kind), int(kind));
}

void TestOdbcMapping::describeKeepsNameAndNullability()
{
    // The same info is described twice, and only nullable changes between the calls.
    OdbcColumnInfo info;
    info.name = QStringLiteral("Größe");
    info.sqlType = SQL_INTEGER;
    info.nullable = false;
    OdbcColumn column = OdbcColumn::describe(info);
    QCOMPARE(column.desc.name, QStringLiteral("Größe"));
    QCOMPARE(column.desc.nullable, false);

    info.nullable = true;
    column = OdbcColumn::describe(info);
    QCOMPARE(column.desc.nullable, true);
}

void TestOdbcMapping::decimal_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("scale");
    QTest::addColumn<QString>("expected");

    // The expected text is normalized: the point is the separator, and zeros are padded up to the
    // scale, so "-1234.56" at scale 4 becomes "-1234.5600".
    QTest::newRow("as the server sends it") << QByteArray("-1234.5600") << 4 << "-1234.5600";
    QTest::newRow("padded to the scale") << QByteArray("-1234.56") << 4 << "-1234.5600";
    QTest::newRow("integer padded") << QByteArray("12") << 2 << "12.00";
    QTest::newRow("scale 0 stays integer") << QByteArray("12") << 0 << "12";
    // A missing integer part gets a 0, so ".5" at scale 2 becomes "0.50".
    QTest::newRow("leading point") << QByteArray(".5") << 2 << "0.50";
    QTest::newRow("negative leading point") << QByteArray("-.5") << 1 << "-0.5";
    // A comma is read as the decimal point.
    QTest::newRow("comma separator") << QByteArray("-1234,5") << 2 << "-1234.50";
    // Blanks and a plus sign are dropped and leading zeros are stripped, and "-0.00" loses its
    // minus sign.
    QTest::newRow("plus sign and blanks") << QByteArray("  +7.25 ") << 2 << "7.25";
    QTest::newRow("leading zeros") << QByteArray("007.5") << 1 << "7.5";
    QTest::newRow("negative zero") << QByteArray("-0.00") << 2 << "0.00";
    // Digits beyond the scale are kept and never rounded, so "1.23456" at scale 2 stays as it is.
    QTest::newRow("more digits than the scale are kept") << QByteArray("1.23456") << 2 << "1.23456";
    // Thirty significant digits come back unchanged, which is more than a double holds.
    QTest::newRow("30 digits exact") << QByteArray("12345678901234567890.0123456789") << 10
                                     << "12345678901234567890.0123456789";
    QTest::newRow("18 digits at the limit") << QByteArray("-99999999999999.9999") << 4 << "-99999999999999.9999";
    // The exponent shifts the point. "1.5E+3" gives 1500, padded to "1500.00". "-12.5e-3" gives
    // "-0.0125", already longer than scale 0. "2E5" fills zeros past its digits to give "200000".
    QTest::newRow("exponent up") << QByteArray("1.5E+3") << 2 << "1500.00";
    QTest::newRow("exponent down") << QByteArray("-12.5e-3") << 0 << "-0.0125";
    QTest::newRow("exponent beyond the digits") << QByteArray("2E5") << 0 << "200000";
    // The explicit length 4 keeps the trailing NUL of a fixed buffer in the array, which the plain
    // char pointer constructor would cut off. decimal must ignore that NUL.
    QTest::newRow("terminator of a fixed buffer") << QByteArray("3.1\0", 4) << 1 << "3.1";
}

void TestOdbcMapping::decimal()
{
    QFETCH(QByteArray, text);
    QFETCH(int, scale);
    QFETCH(QString, expected);

    const std::optional<QString> value = OdbcValueText::decimal(text, scale);
    // Every row here must be readable, so an empty optional fails the row.
    QVERIFY(value.has_value());
    QCOMPARE(*value, expected);
}

void TestOdbcMapping::time_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<bool>("negative");
    QTest::addColumn<qulonglong>("hours");
    QTest::addColumn<int>("minutes");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<int>("milliseconds");

    // The fraction is turned into milliseconds: ".789" gives 789 and ".5" gives 500. Seven digits
    // ".9999999" are cut to 999, not rounded up.
    QTest::newRow("plain") << QByteArray("12:34:56") << true << false << 12ull << 34 << 56 << 0;
    QTest::newRow("milliseconds") << QByteArray("12:34:56.789") << true << false << 12ull << 34 << 56 << 789;
    QTest::newRow("seven digits") << QByteArray("23:59:59.9999999") << true << false << 23ull << 59 << 59 << 999;
    QTest::newRow("one digit") << QByteArray("00:00:01.5") << true << false << 0ull << 0 << 1 << 500;
    // Hours are not limited to a day, so 838 is accepted. A leading minus sets negative, and hours
    // hold the magnitude, here 1.
    QTest::newRow("duration beyond a day") << QByteArray("838:59:59") << true << false << 838ull << 59 << 59 << 0;
    QTest::newRow("negative duration") << QByteArray("-01:00:00") << true << true << 1ull << 0 << 0 << 0;
    // Minutes of 60, missing seconds, a point without digits, trailing text and an empty text are
    // all rejected.
    QTest::newRow("minutes out of range") << QByteArray("12:60:00") << false << false << 0ull << 0 << 0 << 0;
    QTest::newRow("missing seconds") << QByteArray("12:34") << false << false << 0ull << 0 << 0 << 0;
    QTest::newRow("point without digits") << QByteArray("12:34:56.") << false << false << 0ull << 0 << 0 << 0;
    QTest::newRow("trailing text") << QByteArray("12:34:56 PM") << false << false << 0ull << 0 << 0 << 0;
    QTest::newRow("empty") << QByteArray("") << false << false << 0ull << 0 << 0 << 0;
}

void TestOdbcMapping::time()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, valid);
    QFETCH(bool, negative);
    QFETCH(qulonglong, hours);
    QFETCH(int, minutes);
    QFETCH(int, seconds);
    QFETCH(int, milliseconds);

    const std::optional<OdbcValueText::TimeParts> parts = OdbcValueText::time(text);
    QCOMPARE(parts.has_value(), valid);
    // The part values of rejected rows are placeholders and are not checked.
    if (!valid)
        return;
    QCOMPARE(parts->negative, negative);
    QCOMPARE(qulonglong(parts->hours), hours);
    QCOMPARE(int(parts->minutes), minutes);
    QCOMPARE(int(parts->seconds), seconds);
    QCOMPARE(int(parts->milliseconds), milliseconds);
}

void TestOdbcMapping::managerLibrary_data()
{
    QTest::addColumn<QString>("vendorLib");
    QTest::addColumn<QString>("library");

    // An empty vendorLib gives BackendNames::OdbcClient. The names of the two managers are kept as
    // given, with or without a folder or a version. Any other name falls back to the standard
    // manager.
    const QString standard = BackendNames::OdbcClient;
    QTest::newRow("empty") << "" << standard;
    QTest::newRow("the standard manager") << "libodbc.so.2" << "libodbc.so.2";
    QTest::newRow("a manager with a folder") << "/opt/odbc/lib/libodbc.so.2" << "/opt/odbc/lib/libodbc.so.2";
    QTest::newRow("the other manager") << "libiodbc.so.2" << "libiodbc.so.2";
    QTest::newRow("manager without version") << "libodbc.so" << "libodbc.so";
    // The installer library shares the libodbc prefix but is not a manager, so it also falls back
    // to the standard one.
    QTest::newRow("installer library is no manager") << "libodbcinst.so.2" << standard;
    QTest::newRow("oracle direct mode names our backend") << BackendNames::OdbcOracleLibrary << standard;
    QTest::newRow("a client library of the other platform") << "sqloledb.dll" << standard;
    QTest::newRow("the other platform's manager") << "odbc32.dll" << standard;
}

void TestOdbcMapping::managerLibrary()
{
    QFETCH(QString, vendorLib);
    QFETCH(QString, library);
    QCOMPARE(OdbcApi::managerLibrary(vendorLib), library);
}

void TestOdbcMapping::missingManagerIsGermanError()
{
    TConnectionSettings settings;
    settings.libraryName = BackendNames::OdbcMssqlLibrary;
    // The manager path cannot be loaded, so connect must throw.
    settings.vendorLib = QStringLiteral("/nonexistent/quendra/libodbc.so.2");
    settings.params.setValue(QStringLiteral("HostName"), QStringLiteral("db"));
    try {
        CreateOdbcBackend()->connect(settings);
        QFAIL("Die fehlende Bibliothek wurde nicht gemeldet.");
    } catch (const DbError &error) {
        // Only the start of the message is compared, because the loader's own reason follows the
        // colon and differs between systems.
        QVERIFY2(error.message().startsWith(QStringLiteral("Die Client-Bibliothek „/nonexistent/quendra/libodbc.so.2“ "
                                                           "konnte nicht geladen werden: ")),
                 qPrintable(error.message()));
        QCOMPARE(error.nativeCode(), 0);
    }
}

void TestOdbcMapping::badPortReportedBeforeLoading()
{
    TConnectionSettings settings;
    settings.libraryName = BackendNames::OdbcMssqlLibrary;
    // Both the port and the manager are bad, yet the port error is the one thrown, so the host is
    // checked before the manager is loaded.
    settings.vendorLib = QStringLiteral("/nonexistent/quendra/libodbc.so.2");
    settings.params.setValue(QStringLiteral("HostName"), QStringLiteral("db:abc"));
    try {
        CreateOdbcBackend()->connect(settings);
        QFAIL("Die falsche Portnummer wurde nicht gemeldet.");
    } catch (const DbError &error) {
        QCOMPARE(error.message(), QStringLiteral("Ungültige Portnummer „abc“ in der Verbindung."));
    }
}

// Runs the tests under a QCoreApplication without a GUI. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestOdbcMapping)
#include "tst_odbcmapping.moc"
