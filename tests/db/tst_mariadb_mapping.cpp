// The MariaDB backend's pieces that need no server: the mapping of column
// metadata onto field types, the reading of text-protocol values, the
// connection parameters and the loading of the client library.

#include "db/DbError.h"
#include "db/mariadb/MariaDbBackend.h"
#include "db/mariadb/MariaDbColumn.h"
#include "db/mariadb/MariaDbConnectParams.h"
#include "db/mariadb/MariaDbValueDecoder.h"

#include <QTest>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Type codes and flags of the client protocol, as the server sends them.
enum ProtocolType {
    // The enum lists only the protocol codes that the rows below use, so its values are not
    // contiguous. For example, it jumps from 16 to 245.
    TypeTiny = 1,
    TypeShort = 2,
    TypeLong = 3,
    TypeFloat = 4,
    TypeDouble = 5,
    TypeNull = 6,
    TypeTimestamp = 7,
    TypeLongLong = 8,
    TypeInt24 = 9,
    TypeDate = 10,
    TypeTime = 11,
    TypeDateTime = 12,
    TypeYear = 13,
    TypeBit = 16,
    TypeJson = 245,
    TypeNewDecimal = 246,
    TypeBlob = 252,
    TypeVarString = 253,
    TypeString = 254,
    TypeGeometry = 255,
};
// These are column flag bits, combined with | in the flags argument of field(). The rows expect
// FlagNotNull to turn desc.nullable off, FlagUnsigned to widen integer mappings, and FlagEnum to
// mark an ENUM that arrives as TypeString.
constexpr unsigned int FlagNotNull = 1;
constexpr unsigned int FlagUnsigned = 32;
constexpr unsigned int FlagEnum = 256;
// With CharsetUtf8mb4, field() sets four bytes per character; any other number gives one.
// CharsetBinary is the default, and with it the string protocol types are expected to map to byte
// types.
constexpr unsigned int CharsetUtf8mb4 = 45;
constexpr unsigned int CharsetBinary = 63;

// Builds the metadata the server would send for one column. Every column is named "Spalte", so
// refusal messages can be checked for that name. The length is in bytes, as the protocol sends it:
// VARCHAR(20) in utf8mb4 arrives as 80, and describe() must turn that into size 20.
MariaDbFieldInfo field(int type, unsigned long length, unsigned int decimals = 0, unsigned int flags = 0,
                       unsigned int charset = CharsetBinary)
{
    MariaDbFieldInfo info;
    info.name = QStringLiteral("Spalte");
    info.type = type;
    info.length = length;
    info.decimals = decimals;
    info.flags = flags;
    info.charsetNumber = charset;
    // Only utf8mb4 counts four bytes per character. With any other charset, length and character
    // count coincide, so VARBINARY(10) with length 10 gives size 10.
    info.bytesPerChar = charset == CharsetUtf8mb4 ? 4 : 1;
    return info;
}

// A TCP port on 127.0.0.1 on which nothing listens.
quint16 closedPort()
{
    // Binding to port 0 lets the kernel choose a free loopback port, and getsockname then reads
    // which one it chose. The socket is closed without ever calling listen(), so a connection
    // attempt to that port finds nothing listening and is refused.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t size = sizeof address;
    // A failure of socket, bind or getsockname ends the whole run through qFatal, because no port
    // number could be returned.
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
        || ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &size) != 0)
        qFatal("Kein freier Port gefunden");
    // sin_port is in network byte order; ntohs turns it into the host-order number that is
    // returned.
    const quint16 port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

} // namespace

// Registers MariaDbFieldInfo with Qt's meta-type system so it can serve as a QTest data column and
// be read back with QFETCH.
Q_DECLARE_METATYPE(MariaDbFieldInfo)

class TestMariaDbMapping : public QObject
{
    Q_OBJECT

private slots:
    void describeColumn_data();
    void describeColumn();
    void notNullFlag();
    void textValue_data();
    void textValue();
    void textValueRefused_data();
    void textValueRefused();
    void connectParams_data();
    void connectParams();
    void connectParamsRefusePort_data();
    void connectParamsRefusePort();
    void clientLibraryMissing_data();
    void clientLibraryMissing();
    void defaultClientLibraryIsLoaded();
};

// Each row pairs column metadata with the TFieldDesc values that describe() must produce. In these
// rows, precision and scale are non-zero only for decimal-backed types, and size only for FLOAT,
// strings and byte types.
void TestMariaDbMapping::describeColumn_data()
{
    QTest::addColumn<MariaDbFieldInfo>("info");
    QTest::addColumn<TFieldType>("type");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("precision");
    QTest::addColumn<int>("scale");

    // Decimal lengths count the digits, the sign and the point.
    QTest::newRow("DECIMAL(18,4)") << field(TypeNewDecimal, 20, 4) << ftBCD << 0 << 18 << 4;
    // Precision 18 is the last that stays ftBCD; 19 digits go to ftFMTBcd. Here length 21 minus
    // the sign and the point gives 19.
    QTest::newRow("DECIMAL(19,4)") << field(TypeNewDecimal, 21, 4) << ftFMTBcd << 0 << 19 << 4;
    // With scale 0 there is no point in the length: 19 minus the sign gives precision 18.
    QTest::newRow("DECIMAL(18,0)") << field(TypeNewDecimal, 19, 0) << ftBCD << 0 << 18 << 0;
    // An unsigned decimal has no sign byte, and scale 0 has no point, so length 5 gives precision
    // 5 directly.
    QTest::newRow("DECIMAL(5,0) UNSIGNED") << field(TypeNewDecimal, 5, 0, FlagUnsigned) << ftBCD << 0 << 5 << 0;
    // Unsigned drops only the sign: 19 minus the point gives precision 18.
    QTest::newRow("DECIMAL(18,2) UNSIGNED") << field(TypeNewDecimal, 19, 2, FlagUnsigned) << ftBCD << 0 << 18 << 2;
    // 6 minus the sign and the point gives 4, so precision may equal scale, leaving no integer
    // digits.
    QTest::newRow("DECIMAL(4,4)") << field(TypeNewDecimal, 6, 4) << ftBCD << 0 << 4 << 4;
    QTest::newRow("DECIMAL(30,10)") << field(TypeNewDecimal, 32, 10) << ftFMTBcd << 0 << 30 << 10;
    // The reported length here is 42, beyond that of a declared DECIMAL(18,4): 42 minus 2 gives 40
    // digits, which only ftFMTBcd can carry.
    QTest::newRow("SUM of DECIMAL(18,4)") << field(TypeNewDecimal, 42, 4) << ftFMTBcd << 0 << 40 << 4;
    // The chosen integer type must hold the column's whole range. TINYINT in either form fits
    // ftSmallint.
    QTest::newRow("TINYINT") << field(TypeTiny, 4) << ftSmallint << 0 << 0 << 0;
    QTest::newRow("TINYINT UNSIGNED") << field(TypeTiny, 3, 0, FlagUnsigned) << ftSmallint << 0 << 0 << 0;
    QTest::newRow("SMALLINT") << field(TypeShort, 6) << ftSmallint << 0 << 0 << 0;
    // SMALLINT UNSIGNED reaches 65535, past the signed 16-bit range, so it maps to ftWord.
    QTest::newRow("SMALLINT UNSIGNED") << field(TypeShort, 5, 0, FlagUnsigned) << ftWord << 0 << 0 << 0;
    QTest::newRow("MEDIUMINT UNSIGNED") << field(TypeInt24, 8, 0, FlagUnsigned) << ftInteger << 0 << 0 << 0;
    QTest::newRow("INT") << field(TypeLong, 11) << ftInteger << 0 << 0 << 0;
    // INT UNSIGNED reaches 4294967295, which does not fit int, so it widens to ftLargeint.
    QTest::newRow("INT UNSIGNED") << field(TypeLong, 10, 0, FlagUnsigned) << ftLargeint << 0 << 0 << 0;
    QTest::newRow("BIGINT") << field(TypeLongLong, 20) << ftLargeint << 0 << 0 << 0;
    // BIGINT UNSIGNED reaches the 20-digit 18446744073709551615, past qlonglong, so it becomes a
    // 20-digit ftFMTBcd with scale 0.
    QTest::newRow("BIGINT UNSIGNED") << field(TypeLongLong, 20, 0, FlagUnsigned) << ftFMTBcd << 0 << 20 << 0;
    // YEAR arrives flagged unsigned and still maps to ftSmallint.
    QTest::newRow("YEAR") << field(TypeYear, 4, 0, FlagUnsigned) << ftSmallint << 0 << 0 << 0;
    // FLOAT and DOUBLE both map to ftFLOAT, and only FLOAT reports size 4. Their non-zero decimals
    // value must not leak into precision or scale.
    QTest::newRow("FLOAT") << field(TypeFloat, 12, 31) << ftFloat << 4 << 0 << 0;
    QTest::newRow("DOUBLE") << field(TypeDouble, 22, 31) << ftFloat << 0 << 0 << 0;
    QTest::newRow("DATE") << field(TypeDate, 10) << ftDate << 0 << 0 << 0;
    // The count of fractional-second digits (3 here) shows in none of size, precision or scale.
    QTest::newRow("TIME(3)") << field(TypeTime, 14, 3) << ftTime << 0 << 0 << 0;
    QTest::newRow("DATETIME(3)") << field(TypeDateTime, 23, 3) << ftDateTime << 0 << 0 << 0;
    QTest::newRow("TIMESTAMP") << field(TypeTimestamp, 19) << ftTimeStamp << 0 << 0 << 0;
    // A BIT length counts bits. Ten bits fit ftLargeint, while 64 bits can exceed qlonglong and so
    // take the same 20-digit ftFMTBcd as BIGINT UNSIGNED.
    QTest::newRow("BIT(10)") << field(TypeBit, 10, 0, FlagUnsigned) << ftLargeint << 0 << 0 << 0;
    QTest::newRow("BIT(64)") << field(TypeBit, 64, 0, FlagUnsigned) << ftFMTBcd << 0 << 20 << 0;
    // Size counts characters, not bytes: 80 / 4 = 20 here, and for CHAR(3) in the next row 12 / 4
    // = 3.
    QTest::newRow("VARCHAR(20) utf8mb4") << field(TypeVarString, 80, 0, 0, CharsetUtf8mb4) << ftString << 20 << 0 << 0;
    QTest::newRow("CHAR(3)") << field(TypeString, 12, 0, 0, CharsetUtf8mb4) << ftString << 3 << 0 << 0;
    // ENUM comes as TypeString with FlagEnum; its byte length 8 / 4 gives size 2.
    QTest::newRow("ENUM") << field(TypeString, 8, 0, FlagEnum, CharsetUtf8mb4) << ftString << 2 << 0 << 0;
    // With the binary charset, the same protocol types become byte types: the variable one maps to
    // ftVarBytes and the fixed one to ftBytes, each sized in bytes.
    QTest::newRow("VARBINARY(10)") << field(TypeVarString, 10) << ftVarBytes << 10 << 0 << 0;
    QTest::newRow("BINARY(4)") << field(TypeString, 4) << ftBytes << 4 << 0 << 0;
    // Blob-typed columns split by charset: a text charset gives ftMemo and binary gives ftBlob. In
    // neither case does the reported length become a size.
    QTest::newRow("TEXT") << field(TypeBlob, 262140, 0, 0, CharsetUtf8mb4) << ftMemo << 0 << 0 << 0;
    QTest::newRow("BLOB") << field(TypeBlob, 65535) << ftBlob << 0 << 0 << 0;
    // TypeJson with the largest 32-bit length and a text charset must become ftMemo. The GEOMETRY
    // row with the binary charset must become ftBlob.
    QTest::newRow("JSON of a MySQL server") << field(TypeJson, 4294967295ul, 0, 0, CharsetUtf8mb4) << ftMemo << 0 << 0
                                            << 0;
    QTest::newRow("GEOMETRY") << field(TypeGeometry, 4294967295ul) << ftBlob << 0 << 0 << 0;
    // A column of bare NULL has no real type and is expected to fall back to ftString with size 0.
    QTest::newRow("bare NULL") << field(TypeNull, 0) << ftString << 0 << 0 << 0;
}

void TestMariaDbMapping::describeColumn()
{
    QFETCH(MariaDbFieldInfo, info);
    QFETCH(TFieldType, type);
    QFETCH(int, size);
    QFETCH(int, precision);
    QFETCH(int, scale);

    // Comparing FieldTypeName strings instead of raw enum values makes a failure print readable
    // type names.
    const MariaDbColumn column = MariaDbColumn::describe(info);
    QCOMPARE(FieldTypeName(column.desc.type), FieldTypeName(type));
    QCOMPARE(column.desc.size, size);
    QCOMPARE(column.desc.precision, precision);
    QCOMPARE(column.desc.scale, scale);
    // The column name must pass from info.name to desc.name unchanged.
    QCOMPARE(column.desc.name, QStringLiteral("Spalte"));
}

void TestMariaDbMapping::notNullFlag()
{
    // Without FlagNotNull a column counts as nullable; that flag alone turns nullable off.
    QVERIFY(MariaDbColumn::describe(field(TypeLong, 11)).desc.nullable);
    QVERIFY(!MariaDbColumn::describe(field(TypeLong, 11, 0, FlagNotNull)).desc.nullable);
}

// Each row gives raw text-protocol bytes and the exact QVariant expected. An invalid QVariant
// means the value must be read as NULL.
void TestMariaDbMapping::textValue_data()
{
    QTest::addColumn<MariaDbFieldInfo>("info");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QVariant>("expected");

    // The minimum is written as -2147483647 - 1 because the literal 2147483648 does not fit int;
    // the result must be an int variant.
    QTest::newRow("INT minimum") << field(TypeLong, 11) << QByteArray("-2147483648") << QVariant(int(-2147483647 - 1));
    // The expected variant is a qlonglong, matching the ftLargeint mapping of INT UNSIGNED.
    QTest::newRow("INT UNSIGNED maximum") << field(TypeLong, 10, 0, FlagUnsigned) << QByteArray("4294967295")
                                          << QVariant(qlonglong(4294967295LL));
    QTest::newRow("BIGINT minimum") << field(TypeLongLong, 20) << QByteArray("-9223372036854775808")
                                    << QVariant(std::numeric_limits<qlonglong>::min());
    // This value is beyond qlonglong, so it must come back as its decimal digits in a QString.
    QTest::newRow("BIGINT UNSIGNED maximum") << field(TypeLongLong, 20, 0, FlagUnsigned)
                                             << QByteArray("18446744073709551615")
                                             << QVariant(QStringLiteral("18446744073709551615"));
    QTest::newRow("DECIMAL as sent") << field(TypeNewDecimal, 20, 4) << QByteArray("-1234.5600")
                                     << QVariant(QStringLiteral("-1234.5600"));
    // The decoder pads to the column's scale: "-0.5" with scale 4 becomes "-0.5000", and "7" with
    // scale 2 gains a point and becomes "7.00".
    QTest::newRow("DECIMAL short of its scale") << field(TypeNewDecimal, 20, 4) << QByteArray("-0.5")
                                                << QVariant(QStringLiteral("-0.5000"));
    QTest::newRow("DECIMAL without point") << field(TypeNewDecimal, 10, 2) << QByteArray("7")
                                           << QVariant(QStringLiteral("7.00"));
    // Thirty digits must pass through as text unchanged; a double could not hold them.
    QTest::newRow("DECIMAL of 30 digits") << field(TypeNewDecimal, 32, 10)
                                          << QByteArray("-12345678901234567890.1234567890")
                                          << QVariant(QStringLiteral("-12345678901234567890.1234567890"));
    QTest::newRow("DOUBLE") << field(TypeDouble, 22, 31) << QByteArray("0.1") << QVariant(0.1);
    QTest::newRow("DOUBLE extreme") << field(TypeDouble, 22, 31) << QByteArray("-1.7976931348623157e308")
                                    << QVariant(-1.7976931348623157e308);
    // FLOAT text "0.1" must give the double 0.1, not a single-precision value widened to double.
    QTest::newRow("FLOAT") << field(TypeFloat, 12, 31) << QByteArray("0.1") << QVariant(0.1);
    QTest::newRow("DATE") << field(TypeDate, 10) << QByteArray("2024-02-29") << QVariant(QDate(2024, 2, 29));
    // Dates with a zero part have no QDate, so they read as NULL instead of raising an error.
    QTest::newRow("zero DATE is NULL") << field(TypeDate, 10) << QByteArray("0000-00-00") << QVariant();
    QTest::newRow("DATE with zero month is NULL") << field(TypeDate, 10) << QByteArray("2024-00-10") << QVariant();
    QTest::newRow("TIME with milliseconds") << field(TypeTime, 14, 3) << QByteArray("23:59:59.999")
                                            << QVariant(QTime(23, 59, 59, 999));
    // Fractions are cut, not rounded: .123999 gives 123 ms.
    QTest::newRow("TIME microseconds cut to milliseconds") << field(TypeTime, 17, 6) << QByteArray("12:00:00.123999")
                                                          << QVariant(QTime(12, 0, 0, 123));
    // A single fractional digit counts tenths, so .5 gives 500 ms.
    QTest::newRow("TIME one decimal") << field(TypeTime, 12, 1) << QByteArray("08:15:00.5")
                                      << QVariant(QTime(8, 15, 0, 500));
    // The expected value is in UTC, so the wall time is kept exactly as sent, even one that a
    // local daylight-saving change would skip.
    QTest::newRow("DATETIME in a daylight-saving gap")
        << field(TypeDateTime, 23, 3) << QByteArray("2024-03-31 02:30:00.125")
        << QVariant(QDateTime(QDate(2024, 3, 31), QTime(2, 30, 0, 125), Qt::UTC));
    QTest::newRow("zero TIMESTAMP is NULL") << field(TypeTimestamp, 19) << QByteArray("0000-00-00 00:00:00")
                                            << QVariant();
    // BIT values arrive as raw big-endian bytes: 0x02 then 0x01 gives 2 × 256 + 1 = 513.
    QTest::newRow("BIT(10)") << field(TypeBit, 10, 0, FlagUnsigned) << QByteArray("\x02\x01", 2)
                             << QVariant(qlonglong(513));
    // Eight 0xff bytes make 2^64 − 1, beyond qlonglong, so the digits come back as a QString.
    QTest::newRow("BIT(64) all ones") << field(TypeBit, 64, 0, FlagUnsigned) << QByteArray(8, '\xff')
                                      << QVariant(QStringLiteral("18446744073709551615"));
    QTest::newRow("YEAR") << field(TypeYear, 4, 0, FlagUnsigned) << QByteArray("2024") << QVariant(2024);
    // The utf8mb4 bytes, including a four-byte sequence, must decode to exactly the QString given
    // in this row.
    QTest::newRow("VARCHAR utf8mb4") << field(TypeVarString, 80, 0, 0, CharsetUtf8mb4)
                                     << QByteArray("Gr\xc3\xbc\xc3\x9f" "e \xe2\x82\xac \xf0\x9f\x98\x80")
                                     << QVariant(QStringLiteral(u"Grüße € 😀"));
    // Binary columns keep every byte, including zero and high bytes, and return a QByteArray, not
    // a string.
    QTest::newRow("VARBINARY keeps every byte") << field(TypeVarString, 10) << QByteArray("\x00\xff\x80", 3)
                                                << QVariant(QByteArray("\x00\xff\x80", 3));
    // Zero-length text is a valid empty QString, distinct from NULL.
    QTest::newRow("empty VARCHAR is not NULL") << field(TypeVarString, 80, 0, 0, CharsetUtf8mb4) << QByteArray()
                                               << QVariant(QString(""));
}

void TestMariaDbMapping::textValue()
{
    QFETCH(MariaDbFieldInfo, info);
    QFETCH(QByteArray, text);
    QFETCH(QVariant, expected);

    const MariaDbColumn column = MariaDbColumn::describe(info);
    const QVariant value =
        MariaDbValueDecoder::fromText(column, text.constData(), static_cast<unsigned long>(text.size()));
    // NULL-ness is compared first. The meta type is then compared on its own, because QVariant
    // equality treats numerically equal int and qlonglong as the same.
    QCOMPARE(value.isValid(), expected.isValid());
    if (expected.isValid()) {
        QCOMPARE(value.metaType(), expected.metaType());
        QCOMPARE(value, expected);
    }
}

// These rows hold text that the decoder must reject with a DbError instead of returning a value.
void TestMariaDbMapping::textValueRefused_data()
{
    QTest::addColumn<MariaDbFieldInfo>("info");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("mentioned");

    // A duration has no time-of-day form; it must not turn into NULL or a wrong time.
    QTest::newRow("negative TIME") << field(TypeTime, 10) << QByteArray("-12:34:56") << QStringLiteral("-12:34:56");
    QTest::newRow("TIME past a day") << field(TypeTime, 10) << QByteArray("30:00:00") << QStringLiteral("30:00:00");
    QTest::newRow("TIME maximum") << field(TypeTime, 10) << QByteArray("838:59:59") << QStringLiteral("838:59:59");
    // Trailing letters are not ignored: "12a" is refused rather than read as 12.
    QTest::newRow("INT with letters") << field(TypeLong, 11) << QByteArray("12a") << QStringLiteral("12a");
    // An incomplete date is refused, while a complete zero date reads as NULL.
    QTest::newRow("DATE cut short") << field(TypeDate, 10) << QByteArray("2024-1") << QStringLiteral("2024-1");
}

void TestMariaDbMapping::textValueRefused()
{
    QFETCH(MariaDbFieldInfo, info);
    QFETCH(QByteArray, text);
    QFETCH(QString, mentioned);

    const MariaDbColumn column = MariaDbColumn::describe(info);
    try {
        MariaDbValueDecoder::fromText(column, text.constData(), static_cast<unsigned long>(text.size()));
        // Reaching QFAIL means a value was returned where an error was required.
        QFAIL("Der Wert wurde angenommen");
    } catch (const DbError &error) {
        // The message must quote the raw text and the column name in „…“ quotes.
        QVERIFY2(error.message().contains(mentioned), qPrintable(error.message()));
        QVERIFY2(error.message().contains(QStringLiteral("„Spalte“")), qPrintable(error.message()));
    }
}

// Each row gives the HostName and Port entries and the host and port that fromParams must produce.
// 3306 appears wherever neither entry supplies a port.
void TestMariaDbMapping::connectParams_data()
{
    QTest::addColumn<QString>("hostName");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("host");
    QTest::addColumn<uint>("expectedPort");

    QTest::newRow("host only") << "db.example" << "" << "db.example" << 3306u;
    QTest::newRow("host and port") << "db.example:3307" << "" << "db.example" << 3307u;
    QTest::newRow("address and port") << " 127.0.0.1:23210 " << "" << "127.0.0.1" << 23210u;
    // Brackets mark an IPv6 address and are stripped; a port may follow the closing bracket.
    QTest::newRow("IPv6 in brackets with port") << "[::1]:3310" << "" << "::1" << 3310u;
    QTest::newRow("IPv6 in brackets") << "[fe80::1]" << "" << "fe80::1" << 3306u;
    // Without brackets, an address with several colons is not split: "::1" stays whole and gets
    // the default port.
    QTest::newRow("bare IPv6") << "::1" << "" << "::1" << 3306u;
    // An empty HostName stays an empty host and gets the default port.
    QTest::newRow("empty: local server") << "" << "" << "" << 3306u;
    // A trailing colon with nothing after it is not an error; the default port applies.
    QTest::newRow("colon without port") << "db:" << "" << "db" << 3306u;
    QTest::newRow("Port entry") << "db" << "3308" << "db" << 3308u;
    // When both entries name a port, the one in HostName is used: 3307, not 3308.
    QTest::newRow("port in HostName wins") << "db:3307" << "3308" << "db" << 3307u;
}

void TestMariaDbMapping::connectParams()
{
    QFETCH(QString, hostName);
    QFETCH(QString, port);
    QFETCH(QString, host);
    QFETCH(uint, expectedPort);

    ConnectionParams params;
    // DriverName and BlobSize are set as in a full parameter set, but only host, port, database,
    // user and password are checked.
    params.setValue(QStringLiteral("DriverName"), QStringLiteral("OpenMySQL50"));
    params.setValue(QStringLiteral("HostName"), hostName);
    params.setValue(QStringLiteral("Port"), port);
    params.setValue(QStringLiteral("DataBase"), QStringLiteral("lager"));
    params.setValue(QStringLiteral("User_Name"), QStringLiteral("root"));
    params.setValue(QStringLiteral("Password"), QStringLiteral("geheim"));
    params.setValue(QStringLiteral("BlobSize"), QStringLiteral("-1"));

    const MariaDbConnectParams result = MariaDbConnectParams::fromParams(params);
    QCOMPARE(result.host, host);
    QCOMPARE(result.port, expectedPort);
    QCOMPARE(result.database, QStringLiteral("lager"));
    QCOMPARE(result.user, QStringLiteral("root"));
    QCOMPARE(result.password, QStringLiteral("geheim"));
}

// Each row must fail with the exact port message naming the offending text. The rows include 0 and
// 70000, both refused like the letters.
void TestMariaDbMapping::connectParamsRefusePort_data()
{
    QTest::addColumn<QString>("hostName");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("badPort");

    QTest::newRow("letters") << "db:abc" << "" << "abc";
    QTest::newRow("zero") << "db:0" << "" << "0";
    QTest::newRow("too large") << "db:70000" << "" << "70000";
    // The Port entry is checked with the same rule and message as a port written in HostName.
    QTest::newRow("negative Port entry") << "db" << "-1" << "-1";
    QTest::newRow("IPv6 with bad port") << "[::1]:x" << "" << "x";
}

void TestMariaDbMapping::connectParamsRefusePort()
{
    QFETCH(QString, hostName);
    QFETCH(QString, port);
    QFETCH(QString, badPort);

    ConnectionParams params;
    params.setValue(QStringLiteral("HostName"), hostName);
    params.setValue(QStringLiteral("Port"), port);
    try {
        MariaDbConnectParams::fromParams(params);
        QFAIL("Der Port wurde angenommen");
    } catch (const DbError &error) {
        // The message is compared exactly, wording and quotes included.
        QCOMPARE(error.message(), QStringLiteral("Ungültige Portnummer „%1“ in der Verbindung.").arg(badPort));
    }
}

// The library name goes into settings.vendorLib, and reason is text that must appear in the
// message after its fixed prefix.
void TestMariaDbMapping::clientLibraryMissing_data()
{
    QTest::addColumn<QString>("library");
    QTest::addColumn<QString>("reason");

    // For a missing file, the reason must name the file itself.
    QTest::newRow("no such file") << "libquendra-gibt-es-nicht.so.3" << "libquendra-gibt-es-nicht.so.3";
    // A library that loads but is no MariaDB client.
    QTest::newRow("functions missing") << "libz.so.1" << "mysql_server_init";
}

void TestMariaDbMapping::clientLibraryMissing()
{
    QFETCH(QString, library);
    QFETCH(QString, reason);

    TConnectionSettings settings;
    settings.vendorLib = library;
    try {
        // No host is set. The DbError expected here is the library failure, raised by connect.
        CreateMariaDbBackend()->connect(settings);
        QFAIL("Die Verbindung wurde ohne Client-Bibliothek geöffnet");
    } catch (const DbError &error) {
        const QString prefix = QStringLiteral("Die Client-Bibliothek „%1“ konnte nicht geladen werden: ").arg(library);
        QVERIFY2(error.message().startsWith(prefix), qPrintable(error.message()));
        // The reason is searched only after the prefix. Otherwise the library name in the prefix
        // would satisfy the "no such file" row by itself.
        QVERIFY2(error.message().mid(prefix.size()).contains(reason), qPrintable(error.message()));
        // A library failure carries native code 0.
        QCOMPARE(error.nativeCode(), 0);
    }
}

void TestMariaDbMapping::defaultClientLibraryIsLoaded()
{
    // Without a client library named, libmariadb.so.3 is loaded: the attempt
    // gets as far as the network, where nobody listens.
    TConnectionSettings settings;
    // closedPort supplies a port with nothing listening, so the attempt fails only after the
    // library has loaded.
    settings.params.setValue(QStringLiteral("HostName"), QStringLiteral("127.0.0.1:%1").arg(closedPort()));
    try {
        CreateMariaDbBackend()->connect(settings);
        QFAIL("Die Verbindung zu einem geschlossenen Port gelang");
    } catch (const DbError &error) {
        // The error must not be the library-load message that clientLibraryMissing expects.
        QVERIFY2(!error.message().startsWith(QStringLiteral("Die Client-Bibliothek")), qPrintable(error.message()));
        // The native code must lie in 2000..2999, unlike the 0 of a library failure.
        QVERIFY2(error.nativeCode() >= 2000 && error.nativeCode() < 3000, qPrintable(error.message()));
    }
}

// QTEST_GUILESS_MAIN supplies main with a QCoreApplication. The .moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestMariaDbMapping)
#include "tst_mariadb_mapping.moc"
