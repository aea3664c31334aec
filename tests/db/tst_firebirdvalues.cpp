// The conversions of the Firebird backend that need no database: exact
// decimals, the server's date and time counts, text in its character sets
// and the transaction options.
#include "db/DbError.h"
#include "db/firebird/FirebirdDateTime.h"
#include "db/firebird/FirebirdDecimal.h"
#include "db/firebird/FirebirdTextCodec.h"
#include "db/firebird/FirebirdTransactionOptions.h"

#include <QTest>

#include <ibase.h>
#include <limits>

namespace {

constexpr qint64 Int64Min = std::numeric_limits<qint64>::min();
constexpr qint64 Int64Max = std::numeric_limits<qint64>::max();

} // namespace

// Qt Test runs every private slot below as a test, and a slot ending in _data fills the table of
// rows for the slot of the same name, which reads each column with QFETCH. The tests fall into
// four groups: decimals, dates and times, text codecs, and transaction options.
class TestFirebirdValues : public QObject
{
    Q_OBJECT

private slots:
    void decimalToText_data();
    void decimalToText();
    void decimalFromText_data();
    void decimalFromText();
    void decimalFromTextRefuses_data();
    void decimalFromTextRefuses();
    void decimalFromVariant_data();
    void decimalFromVariant();
    void decimalRoundTripsEveryScaleOfTheExtremes();

    void dateCounts_data();
    void dateCounts();
    void timeKeepsMilliseconds_data();
    void timeKeepsMilliseconds();
    void timestampIsAWallClock();

    void codecRoundTrips_data();
    void codecRoundTrips();
    void codecRefusesCharactersOutsideTheSet_data();
    void codecRefusesCharactersOutsideTheSet();
    void codecNoneReadsWindows1252();
    void codecUnknownSetIsReported();

    void transactionOptions_data();
    void transactionOptions();
    void transactionOptionsRefuseUnknownValues_data();
    void transactionOptionsRefuseUnknownValues();
    void explicitIsolationOverridesTheConnection();
};

// The value is the unscaled integer, and the scale says how many of its digits sit behind the
// separator. For example, -12345600 at scale 4 is -1234.5600: trailing zeros are kept, so the text
// always has exactly scale decimals.
void TestFirebirdValues::decimalToText_data()
{
    QTest::addColumn<qint64>("value");
    QTest::addColumn<int>("scale");
    QTest::addColumn<QString>("text");

    QTest::newRow("negative with zeros kept") << qint64(-12345600) << 4 << "-1234.5600";
    QTest::newRow("zero keeps the scale") << qint64(0) << 4 << "0.0000";
    QTest::newRow("below one") << qint64(5) << 4 << "0.0005";
    QTest::newRow("negative below one") << qint64(-5) << 2 << "-0.05";
    QTest::newRow("scale zero has no separator") << qint64(-42) << 0 << "-42";
    // The extremes check that the sign is handled without negating Int64Min, whose magnitude is
    // one more than Int64Max can hold.
    QTest::newRow("largest") << Int64Max << 4 << "922337203685477.5807";
    QTest::newRow("smallest") << Int64Min << 4 << "-922337203685477.5808";
    QTest::newRow("smallest integer") << Int64Min << 0 << "-9223372036854775808";
    // Scale 19 puts all nineteen digits of Int64Max behind the separator, so the text needs a
    // leading zero. This row is checked only one way, since the round-trip test stops at scale 18.
    QTest::newRow("all digits behind the separator") << Int64Max << 19 << "0.9223372036854775807";
}

void TestFirebirdValues::decimalToText()
{
    QFETCH(qint64, value);
    QFETCH(int, scale);
    QFETCH(QString, text);
    QCOMPARE(FirebirdDecimal::toText(value, scale), text);
}

// Parsing is the inverse of toText. The text is read as an exact decimal, shifted by the scale,
// rounded half away from zero, and checked against the given limits.
void TestFirebirdValues::decimalFromText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("scale");
    QTest::addColumn<qint64>("value");

    QTest::newRow("fewer decimals than the scale") << "-1234.56" << 4 << qint64(-12345600);
    QTest::newRow("plus sign and blanks") << "  +7 " << 2 << qint64(700);
    QTest::newRow("leading separator") << ".5" << 1 << qint64(5);
    QTest::newRow("trailing separator") << "12." << 0 << qint64(12);
    QTest::newRow("leading zeros") << "000123.4500" << 2 << qint64(12345);
    QTest::newRow("exponent") << "1.5e3" << 0 << qint64(1500);
    // 125E-2 is 1.25, and at scale 2 that is 125: the exponent and the scale are combined before
    // rounding.
    QTest::newRow("negative exponent") << "125E-2" << 2 << qint64(125);
    // 0.125 at scale 2 is 12.5 units, and a half is rounded away from zero, giving 13. The next
    // row gives -13 for the negative value.
    QTest::newRow("round half away from zero up") << "0.125" << 2 << qint64(13);
    QTest::newRow("round half away from zero down") << "-0.125" << 2 << qint64(-13);
    QTest::newRow("round below half") << "0.1249999" << 2 << qint64(12);
    QTest::newRow("rounds to zero") << "0.004" << 2 << qint64(0);
    QTest::newRow("far below the scale") << "0.0000001" << 2 << qint64(0);
    QTest::newRow("largest") << "922337203685477.5807" << 4 << Int64Max;
    QTest::newRow("smallest") << "-922337203685477.5808" << 4 << Int64Min;
    QTest::newRow("smallest integer") << "-9223372036854775808" << 0 << Int64Min;
    QTest::newRow("negative zero") << "-0.00" << 2 << qint64(0);
    // A long run of zeros after the digits must not count as overflow, since it adds no value.
    QTest::newRow("many zeros after the digits") << "1.000000000000000000000000000000000000000" << 0 << qint64(1);
}

void TestFirebirdValues::decimalFromText()
{
    QFETCH(QString, text);
    QFETCH(int, scale);
    QFETCH(qint64, value);
    QCOMPARE(FirebirdDecimal::fromText(text, scale, Int64Min, Int64Max), value);
}

// Each row expects a DbError whose message contains messagePart. Only a substring is compared, so
// the rest of the wording may change. The first seven rows are malformed text, and the rest are
// well-formed numbers outside the limits.
void TestFirebirdValues::decimalFromTextRefuses_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("scale");
    QTest::addColumn<qint64>("minimum");
    QTest::addColumn<qint64>("maximum");
    QTest::addColumn<QString>("messagePart");

    QTest::newRow("empty") << "" << 0 << Int64Min << Int64Max << "keine gültige Zahl";
    QTest::newRow("letters") << "abc" << 0 << Int64Min << Int64Max << "„abc“ ist keine gültige Zahl";
    // Only the point is a separator, so a comma makes the text invalid rather than being read as a
    // decimal mark.
    QTest::newRow("German separator") << "1,5" << 1 << Int64Min << Int64Max << "keine gültige Zahl";
    QTest::newRow("two separators") << "1.2.3" << 1 << Int64Min << Int64Max << "keine gültige Zahl";
    QTest::newRow("sign only") << "-" << 0 << Int64Min << Int64Max << "keine gültige Zahl";
    QTest::newRow("text after the number") << "12abc" << 0 << Int64Min << Int64Max << "keine gültige Zahl";
    QTest::newRow("broken exponent") << "1e" << 0 << Int64Min << Int64Max << "keine gültige Zahl";
    QTest::newRow("one above the largest") << "922337203685477.5808" << 4 << Int64Min << Int64Max << "außerhalb";
    QTest::newRow("one below the smallest") << "-922337203685477.5809" << 4 << Int64Min << Int64Max << "außerhalb";
    // 922337203685477.58075 at scale 4 is 9223372036854775807.5 units, which rounds away from zero
    // to one above Int64Max. The range check must therefore come after rounding.
    QTest::newRow("rounding crosses the limit") << "922337203685477.58075" << 4 << Int64Min << Int64Max << "außerhalb";
    QTest::newRow("huge exponent") << "1e30" << 0 << Int64Min << Int64Max << "außerhalb";
    // The limits are passed in by the caller. Here they are those of a 16-bit column, so 32768 is
    // refused even though it fits in 64 bits.
    QTest::newRow("small integer column") << "32768" << 0 << qint64(-32768) << qint64(32767) << "außerhalb";
    // 327.68 at scale 2 is 32768 units, one above the maximum. The limits apply to the scaled
    // integer, not to the written number.
    QTest::newRow("scaled small column") << "327.68" << 2 << qint64(-32768) << qint64(32767) << "außerhalb";
}

void TestFirebirdValues::decimalFromTextRefuses()
{
    QFETCH(QString, text);
    QFETCH(int, scale);
    QFETCH(qint64, minimum);
    QFETCH(qint64, maximum);
    QFETCH(QString, messagePart);
    try {
        const qint64 value = FirebirdDecimal::fromText(text, scale, minimum, maximum);
        // Reaching this line means fromText returned instead of throwing. The accepted value is
        // printed to show what was produced.
        QFAIL(qPrintable(QStringLiteral("accepted as %1").arg(value)));
    } catch (const DbError &error) {
        QVERIFY2(error.message().contains(messagePart), qPrintable(error.message()));
    }
}

// fromVariant accepts integers, unsigned values, doubles, text, bytes and Booleans, and scales
// each to the given number of decimals.
void TestFirebirdValues::decimalFromVariant_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("scale");
    QTest::addColumn<qint64>("expected");

    QTest::newRow("int") << QVariant(-32768) << 0 << qint64(-32768);
    QTest::newRow("int scaled") << QVariant(12) << 4 << qint64(120000);
    QTest::newRow("long long") << QVariant(Int64Min) << 0 << Int64Min;
    // 4000000000 is above the range of a signed 32-bit integer, so the unsigned value must not be
    // read as a negative int.
    QTest::newRow("unsigned") << QVariant(quint32(4000000000u)) << 0 << qint64(4000000000LL);
    // A double is taken at its shortest decimal form, so 0.1 at scale 4 gives exactly 1000, not a
    // value off by the binary error.
    QTest::newRow("double at its shortest form") << QVariant(0.1) << 4 << qint64(1000);
    QTest::newRow("double with binary noise") << QVariant(1234.56) << 2 << qint64(123456);
    // The double nearest to 2.675 lies just below it. The expected -268 therefore comes only from
    // rounding the decimal form 2.675 half away from zero, not from rounding the binary product.
    QTest::newRow("negative double rounds away") << QVariant(-2.675) << 2 << qint64(-268);
    QTest::newRow("text") << QVariant(QStringLiteral("-1234.5")) << 4 << qint64(-12345000);
    QTest::newRow("bytes") << QVariant(QByteArray("99.99")) << 2 << qint64(9999);
    // true counts as 1, which at scale 2 is 100.
    QTest::newRow("Boolean") << QVariant(true) << 2 << qint64(100);
}

void TestFirebirdValues::decimalFromVariant()
{
    QFETCH(QVariant, value);
    QFETCH(int, scale);
    QFETCH(qint64, expected);
    QCOMPARE(FirebirdDecimal::fromVariant(value, scale, Int64Min, Int64Max), expected);
}

// Each value is written at each scale from 0 to 18 and parsed back. This shows that fromText
// accepts every text toText produces and loses no digit at the limits.
void TestFirebirdValues::decimalRoundTripsEveryScaleOfTheExtremes()
{
    for (int scale = 0; scale <= 18; ++scale) {
        for (const qint64 value : {Int64Min, Int64Min + 1, qint64(-1), qint64(0), qint64(1), Int64Max}) {
            const QString text = FirebirdDecimal::toText(value, scale);
            QCOMPARE(FirebirdDecimal::fromText(text, scale, Int64Min, Int64Max), value);
        }
    }
    // NaN has no decimal value, and a date is not a number. Both must throw DbError rather than
    // yield a number.
    QVERIFY_THROWS_EXCEPTION(DbError, FirebirdDecimal::fromVariant(QVariant(qQNaN()), 0, Int64Min, Int64Max));
    QVERIFY_THROWS_EXCEPTION(DbError, FirebirdDecimal::fromVariant(QVariant(QDate(2024, 1, 1)), 0, Int64Min, Int64Max));
}

// The date is stored as a signed count of days from 17 November 1858, which is day 0. Earlier
// dates are negative, and 2000-01-01 is day 51544.
void TestFirebirdValues::dateCounts_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<int>("days");

    QTest::newRow("day zero") << QDate(1858, 11, 17) << 0;
    QTest::newRow("day before") << QDate(1858, 11, 16) << -1;
    QTest::newRow("first of 2000") << QDate(2000, 1, 1) << 51544;
    QTest::newRow("leap day") << QDate(2024, 2, 29) << 60369;
    // The first and last dates of the calendar check the full range in both directions, down to
    // -678575 and up to 2973483.
    QTest::newRow("first day of the calendar") << QDate(1, 1, 1) << -678575;
    QTest::newRow("last day of the calendar") << QDate(9999, 12, 31) << 2973483;
}

void TestFirebirdValues::dateCounts()
{
    QFETCH(QDate, date);
    QFETCH(int, days);
    QCOMPARE(FirebirdDateTime::fromDate(date), ISC_DATE(days));
    QCOMPARE(FirebirdDateTime::toDate(ISC_DATE(days)), date);
}

// A time is counted in tenths of a millisecond since midnight. For example, 13:14:15.678 is
// (13*3600 + 14*60 + 15) * 10000 + 6780 = 476556780.
void TestFirebirdValues::timeKeepsMilliseconds_data()
{
    QTest::addColumn<QTime>("time");
    QTest::addColumn<uint>("units");

    QTest::newRow("midnight") << QTime(0, 0) << 0u;
    QTest::newRow("one millisecond") << QTime(0, 0, 0, 1) << 10u;
    // 86399 seconds times 10000, plus 9990 for 999 ms, gives 863999990. Adding 9 in the test stays
    // within the same day.
    QTest::newRow("last millisecond") << QTime(23, 59, 59, 999) << 863999990u;
    QTest::newRow("afternoon") << QTime(13, 14, 15, 678) << 476556780u;
}

void TestFirebirdValues::timeKeepsMilliseconds()
{
    QFETCH(QTime, time);
    QFETCH(uint, units);
    QCOMPARE(FirebirdDateTime::fromTime(time), ISC_TIME(units));
    QCOMPARE(FirebirdDateTime::toTime(ISC_TIME(units)), time);
    // The server's tenth of a millisecond is cut, never rounded up to the next day.
    QCOMPARE(FirebirdDateTime::toTime(ISC_TIME(units + 9)), time);
}

void TestFirebirdValues::timestampIsAWallClock()
{
    // The stamp pairs the day count and the time count from the rows above. It reads back as
    // 2024-02-29 13:14:15.678.
    const ISC_TIMESTAMP stamp{60369, 476556780u};
    const QDateTime read = FirebirdDateTime::toDateTime(stamp);
    // The value is marked UTC so that reading applies no local offset. The server's fields come
    // back exactly as stored.
    QCOMPARE(read.timeSpec(), Qt::UTC);
    QCOMPARE(read.date(), QDate(2024, 2, 29));
    QCOMPARE(read.time(), QTime(13, 14, 15, 678));

    // A local value is written as the clock shows it, not moved to UTC.
    const QDateTime local(QDate(2024, 3, 31), QTime(2, 30), Qt::LocalTime);
    // The written stamp is compared field by field against the local date and time. This shows
    // that no conversion to UTC happens when writing.
    const ISC_TIMESTAMP written = FirebirdDateTime::fromDateTime(local);
    QCOMPARE(FirebirdDateTime::toDate(written.timestamp_date), local.date());
    QCOMPARE(FirebirdDateTime::toTime(written.timestamp_time), local.time());
}

// Each row is checked both ways: the text must encode to exactly these bytes and decode back to
// the same text.
void TestFirebirdValues::codecRoundTrips_data()
{
    QTest::addColumn<QString>("charset");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");

    const QString umlauts = QStringLiteral("Grüße ÄÖÜ € ‚");
    // Each string is split after \xdf because a following e is a hex digit and would otherwise be
    // read as part of the escape.
    QTest::newRow("WIN1252") << "WIN1252" << umlauts << QByteArray("Gr\xfc\xdf" "e \xc4\xd6\xdc \x80 \x82");
    // The set name is given in lower case here, so this row also checks that names are matched
    // without regard to case.
    QTest::newRow("NONE as Windows-1252") << "none" << umlauts << QByteArray("Gr\xfc\xdf" "e \xc4\xd6\xdc \x80 \x82");
    QTest::newRow("UTF8") << "UTF8" << umlauts << umlauts.toUtf8();
    QTest::newRow("UNICODE_FSS") << "UNICODE_FSS" << umlauts << umlauts.toUtf8();
    QTest::newRow("ISO8859_1") << "ISO8859_1" << QStringLiteral("Grüße") << QByteArray("Gr\xfc\xdf" "e");
    // The d is written as \x64 because a literal d right after \xf3 would extend that hex escape.
    QTest::newRow("WIN1250 through the platform") << "WIN1250" << QStringLiteral("Łódź") << QByteArray("\xa3\xf3\x64\x9f");
}

void TestFirebirdValues::codecRoundTrips()
{
    QFETCH(QString, charset);
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    const FirebirdTextCodec codec(charset);
    QVERIFY(codec.isSupported());
    QCOMPARE(codec.encode(text), bytes);
    QCOMPARE(codec.decode(bytes), text);
}

// Each text holds a character with no byte in the named set. Encoding must throw DbError rather
// than substitute a replacement character.
void TestFirebirdValues::codecRefusesCharactersOutsideTheSet_data()
{
    QTest::addColumn<QString>("charset");
    QTest::addColumn<QString>("text");

    QTest::newRow("Greek in WIN1252") << "WIN1252" << QStringLiteral("αβγ");
    QTest::newRow("euro in ISO8859_1") << "ISO8859_1" << QStringLiteral("5 €");
    QTest::newRow("Greek in NONE") << "NONE" << QStringLiteral("Ω");
    QTest::newRow("Greek in WIN1250 through the platform") << "WIN1250" << QStringLiteral("aΩb");
}

void TestFirebirdValues::codecRefusesCharactersOutsideTheSet()
{
    QFETCH(QString, charset);
    QFETCH(QString, text);
    QVERIFY_THROWS_EXCEPTION(DbError, FirebirdTextCodec(charset).encode(text));
}

void TestFirebirdValues::codecNoneReadsWindows1252()
{
    // Every byte reads as a character and writes back to itself.
    QByteArray all;
    // The buffer holds all 256 byte values once, including those Windows-1252 leaves unassigned,
    // which must still survive the round trip.
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    const FirebirdTextCodec codec(QStringLiteral("NONE"));
    QCOMPARE(codec.encode(codec.decode(all)), all);
    QCOMPARE(codec.decode(QByteArray("\x80")), QStringLiteral("€"));
}

void TestFirebirdValues::codecUnknownSetIsReported()
{
    // Constructing a codec for an unknown set does not throw. It is reported by isSupported, and
    // the error comes only when the codec is used.
    const FirebirdTextCodec codec(QStringLiteral("KLINGON"));
    QVERIFY(!codec.isSupported());
    try {
        codec.decode(QByteArray("x"));
        QFAIL("decoded in an unknown character set");
    } catch (const DbError &error) {
        QCOMPARE(error.message(), QStringLiteral("Der Zeichensatz „KLINGON“ wird nicht unterstützt."));
    }
}

// The parameter block is compared byte for byte, so the order in which options are written is part
// of the rule.
void TestFirebirdValues::transactionOptions_data()
{
    QTest::addColumn<QString>("isolation");
    QTest::addColumn<QString>("wait");
    QTest::addColumn<QByteArray>("block");

    // version3, write, isolation..., then wait with a 60 s lock timeout or nowait.
    const QByteArray waiting("\x06\x15\x04\x3c\x00\x00\x00", 7);
    const QByteArray readCommitted("\x03\x09\x0f\x11", 4);
    // The misspelt value readcommited is accepted as it stands. An empty isolation and an empty
    // wait fall back to read committed and waiting.
    QTest::newRow("established spelling") << "readcommited" << "" << readCommitted + waiting;
    QTest::newRow("absent") << "" << "" << readCommitted + waiting;
    QTest::newRow("letter case ignored") << "ReadCommitted" << "True" << readCommitted + waiting;
    QTest::newRow("dirty read is read committed") << "DirtyRead" << "" << readCommitted + waiting;
    QTest::newRow("repeatable read") << "RepeatableRead" << "" << QByteArray("\x03\x09\x02", 3) + waiting;
    // With False, the lock-timeout bytes are dropped entirely and one nowait byte takes their
    // place.
    QTest::newRow("no waiting") << "readcommited" << "False" << readCommitted + QByteArray("\x07");
}

void TestFirebirdValues::transactionOptions()
{
    QFETCH(QString, isolation);
    QFETCH(QString, wait);
    QFETCH(QByteArray, block);
    QCOMPARE(FirebirdTransactionOptions::fromParameters(isolation, wait).parameterBlock(), block);
}

void TestFirebirdValues::transactionOptionsRefuseUnknownValues_data()
{
    QTest::addColumn<QString>("isolation");
    QTest::addColumn<QString>("wait");
    QTest::addColumn<QString>("message");

    // Both rows compare the whole message, which names the refused value and, for the wait option,
    // the values that are allowed.
    QTest::newRow("isolation") << "chaos" << "" << "Unbekannte Transaktionsisolation „chaos“.";
    QTest::newRow("wait") << "" << "sometimes" << "Ungültiger Wert „sometimes“ für „WaitOnLocks“ (erlaubt: True, False).";
}

void TestFirebirdValues::transactionOptionsRefuseUnknownValues()
{
    QFETCH(QString, isolation);
    QFETCH(QString, wait);
    QFETCH(QString, message);
    try {
        FirebirdTransactionOptions::fromParameters(isolation, wait);
        QFAIL("accepted");
    } catch (const DbError &error) {
        QCOMPARE(error.message(), message);
    }
}

// withIsolation replaces only the isolation. The wait choice from the connection, here False, is
// kept, as the last check shows.
void TestFirebirdValues::explicitIsolationOverridesTheConnection()
{
    const auto options = FirebirdTransactionOptions::fromParameters(QStringLiteral("readcommited"), QStringLiteral("False"));
    // tiRepeatableRead maps to Snapshot, while both tiReadCommitted and tiDirtyRead map to
    // ReadCommitted.
    QCOMPARE(options.withIsolation(tiRepeatableRead).isolation(), FirebirdTransactionOptions::Isolation::Snapshot);
    QCOMPARE(options.withIsolation(tiReadCommitted).isolation(), FirebirdTransactionOptions::Isolation::ReadCommitted);
    QCOMPARE(options.withIsolation(tiDirtyRead).isolation(), FirebirdTransactionOptions::Isolation::ReadCommitted);
    QVERIFY(!options.withIsolation(tiRepeatableRead).waitsOnLocks());
}

// The test runs without a GUI application. The moc include is needed because the Q_OBJECT class is
// declared in this .cpp file.
QTEST_GUILESS_MAIN(TestFirebirdValues)
#include "tst_firebirdvalues.moc"
