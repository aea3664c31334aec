// The export's fast path: numbers and dates written straight as bytes must
// give exactly the text the general path (Qt's formatting) gives, and the
// transfer file's encoding of text must give exactly the Windows-1252 bytes,
// across block boundaries and after a refused character.

#include "common/Error.h"
#include "common/Windows1252.h"
#include "exchange/TableCsvFormat.h"
#include "exchange/TransferFile.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Returned by asciiText when the fast path declines a value, so a row can state that the value
// must go through Qt's writer; the angle brackets appear in no number or date text the rows
// expect.
const QString General = QStringLiteral("<allgemein>");

QString asciiText(const QVariant &value, TFieldType type)
{
    // AsciiFieldText writes into a buffer of exactly the capacity TableCsvFormat declares for one
    // field and returns the byte count, or a negative value when it declines the value.
    char buffer[TableCsvFormat::AsciiFieldCapacity];
    const qsizetype length = TableCsvFormat::AsciiFieldText(value, type, buffer);
    // Latin-1 maps each byte to one character, so the comparison with the expected text is byte
    // for byte.
    return length < 0 ? General : QString::fromLatin1(buffer, length);
}

// The text form of a double as Qt writes it, the reference of the fast path.
QString qtShortest(double value, bool decimalComma)
{
    // FloatingPointShortest gives the fewest digits that read back to the same double, and 'f'
    // keeps it out of exponent form: 0.1 + 0.2 gives 0.30000000000000004.
    QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
    // The 'f' form has no grouping, so the decimal point is the only point to turn into a comma.
    if (decimalComma)
        text.replace(u'.', u',');
    return text;
}

// The file form of a date and time built with Qt's own formatting.
QString qtDateTime(const QDate &date, const QTime &time)
{
    QString text = date.toString(QStringLiteral("dd.MM.yyyy"));
    // Midnight gets no time part at all; any other time always shows seconds, and milliseconds
    // follow after a colon only when non-zero, as in 08:00:00:250.
    if (time.msecsSinceStartOfDay() != 0)
        text += time.toString(QStringLiteral(" HH:mm:ss"));
    if (time.msec() != 0)
        text += time.toString(QStringLiteral(":zzz"));
    return text;
}

QByteArray readBytes(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened reads as a marker text, so a comparison fails with a visible
    // value rather than an empty array.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<fehlt>");
}

} // namespace

class TestTableCsvFastPath : public QObject
{
    Q_OBJECT

private slots:
    void asciiField_data();
    void asciiField();
    void randomDoublesMatchQt();
    void randomDatesMatchQt();

    void transferFileEncodesAcrossBlocks();
    void refusedCharacterLeavesNoPartialField();
};

void TestTableCsvFastPath::asciiField_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("expected");

    // The minimum int is built as -2147483647 - 1 because 2147483648 alone does not fit an int;
    // the row checks the sign together with the largest magnitude.
    QTest::newRow("int") << QVariant(-2147483647 - 1) << int(ftInteger) << QStringLiteral("-2147483648");
    QTest::newRow("int zero") << QVariant(0) << int(ftInteger) << QStringLiteral("0");
    QTest::newRow("largeint") << QVariant(std::numeric_limits<qlonglong>::min()) << int(ftLargeint)
                              << QStringLiteral("-9223372036854775808");
    // An integer in a BCD column is written as an integer, with no decimal part.
    QTest::newRow("int in a decimal column") << QVariant(1234) << int(ftBCD) << QStringLiteral("1234");

    QTest::newRow("double") << QVariant(-1234.5) << int(ftFloat) << QStringLiteral("-1234,5");
    QTest::newRow("double shortest") << QVariant(0.1 + 0.2) << int(ftFloat) << QStringLiteral("0,30000000000000004");
    QTest::newRow("double zero") << QVariant(0.0) << int(ftFloat) << QStringLiteral("0");
    // The sign of negative zero is dropped.
    QTest::newRow("double negative zero") << QVariant(-0.0) << int(ftFloat) << QStringLiteral("0");
    // The plain range runs from 1e-5 up to just below 1e15; randomDoublesMatchQt checks against
    // the same bounds.
    QTest::newRow("double smallest plain") << QVariant(1e-5) << int(ftFloat) << QStringLiteral("0,00001");
    QTest::newRow("double largest plain") << QVariant(999999999999999.9) << int(ftFloat)
                                          << QStringLiteral("999999999999999,9");
    // The exponent forms stay with Qt's writer.
    QTest::newRow("double too small") << QVariant(1e-6) << int(ftFloat) << General;
    QTest::newRow("double too large") << QVariant(1e15) << int(ftFloat) << General;
    QTest::newRow("double infinite") << QVariant(std::numeric_limits<double>::infinity()) << int(ftFloat) << General;
    QTest::newRow("double nan") << QVariant(std::nan("")) << int(ftFloat) << General;
    // Outside the decimal types a double keeps its point, as its text form has it.
    QTest::newRow("double in a text column") << QVariant(2.5) << int(ftString) << QStringLiteral("2.5");

    // Decimal text keeps its trailing zeros; only the point becomes a comma.
    QTest::newRow("decimal text") << QVariant(QStringLiteral("-1234.5600")) << int(ftBCD)
                                  << QStringLiteral("-1234,5600");
    QTest::newRow("decimal zero") << QVariant(QStringLiteral("0.00")) << int(ftFMTBcd) << QStringLiteral("0,00");
    QTest::newRow("decimal plain zero") << QVariant(QStringLiteral("0")) << int(ftBCD) << QStringLiteral("0");
    // A leading zero before more digits is quoted by the writer's rules.
    QTest::newRow("decimal leading zero") << QVariant(QStringLiteral("007")) << int(ftBCD) << General;
    // Empty decimal text, decimal text with a blank and text in a string column are all declined
    // and left to the general writer.
    QTest::newRow("decimal empty") << QVariant(QString()) << int(ftBCD) << General;
    QTest::newRow("decimal with a blank") << QVariant(QStringLiteral("12 ")) << int(ftBCD) << General;
    QTest::newRow("text in a text column") << QVariant(QStringLiteral("12")) << int(ftString) << General;

    QTest::newRow("date") << QVariant(QDate(2004, 3, 5)) << int(ftDate) << QStringLiteral("05.03.2004");
    QTest::newRow("first year") << QVariant(QDate(1, 1, 1)) << int(ftDate) << QStringLiteral("01.01.0001");
    QTest::newRow("last year") << QVariant(QDate(9999, 12, 31)) << int(ftDate) << QStringLiteral("31.12.9999");
    // Only years 1 to 9999 fit the four-digit form; year 10000, negative years and an invalid date
    // are declined.
    QTest::newRow("year 10000") << QVariant(QDate(10000, 1, 1)) << int(ftDate) << General;
    QTest::newRow("year before 1") << QVariant(QDate(-5, 1, 1)) << int(ftDate) << General;
    QTest::newRow("invalid date") << QVariant(QDate()) << int(ftDate) << General;
    QTest::newRow("timestamp") << QVariant(QDateTime(QDate(2004, 3, 5), QTime(14, 5, 9), Qt::UTC))
                               << int(ftTimeStamp) << QStringLiteral("05.03.2004 14:05:09");
    // A timestamp at exact midnight loses its time part, in an ftDateTime column as in an
    // ftTimeStamp one.
    QTest::newRow("timestamp at midnight") << QVariant(QDateTime(QDate(2004, 3, 5), QTime(0, 0), Qt::UTC))
                                           << int(ftDateTime) << QStringLiteral("05.03.2004");
    QTest::newRow("timestamp with milliseconds")
        << QVariant(QDateTime(QDate(1899, 12, 30), QTime(8, 0, 0, 250), Qt::UTC)) << int(ftTimeStamp)
        << QStringLiteral("30.12.1899 08:00:00:250");
    QTest::newRow("milliseconds only") << QVariant(QDateTime(QDate(2020, 1, 2), QTime(0, 0, 0, 7), Qt::UTC))
                                       << int(ftTimeStamp) << QStringLiteral("02.01.2020 00:00:00:007");
    QTest::newRow("timestamp in a date column")
        << QVariant(QDateTime(QDate(2004, 3, 5), QTime(14, 5, 9), Qt::UTC)) << int(ftDate)
        << QStringLiteral("05.03.2004");
    // In a time column only the time of a timestamp is kept, written on 30.12.1899 like every bare
    // time below.
    QTest::newRow("timestamp in a time column")
        << QVariant(QDateTime(QDate(2004, 3, 5), QTime(14, 5, 9), Qt::UTC)) << int(ftTime)
        << QStringLiteral("30.12.1899 14:05:09");
    QTest::newRow("time") << QVariant(QTime(23, 59, 59, 999)) << int(ftTime)
                          << QStringLiteral("30.12.1899 23:59:59:999");
    QTest::newRow("time at midnight") << QVariant(QTime(0, 0)) << int(ftTime) << QStringLiteral("30.12.1899");
    // A date held as text is declined, not parsed.
    QTest::newRow("date as text") << QVariant(QStringLiteral("05.03.2004")) << int(ftDate) << General;

    // A null value, a boolean and a byte array are declined whatever the column type.
    QTest::newRow("null") << QVariant() << int(ftInteger) << General;
    QTest::newRow("null date") << QVariant() << int(ftDate) << General;
    QTest::newRow("boolean") << QVariant(true) << int(ftBoolean) << General;
    QTest::newRow("bytes") << QVariant(QByteArray("12")) << int(ftBlob) << General;
}

void TestTableCsvFastPath::asciiField()
{
    QFETCH(QVariant, value);
    QFETCH(int, type);
    QFETCH(QString, expected);
    QCOMPARE(asciiText(value, TFieldType(type)), expected);
    // Whichever path a value takes, FormatValue gives the file's text.
    if (expected != General)
        QCOMPARE(TableCsvFormat::FormatValue(value, TFieldType(type)), expected);
}

void TestTableCsvFastPath::randomDoublesMatchQt()
{
    // A fixed seed gives the same 200000 values on each run, so any failure can be repeated.
    QRandomGenerator random(20040305);
    int compared = 0;
    for (int i = 0; i < 200000; ++i) {
        // Every decade of the plain range, and the bit patterns of a random double.
        const double mantissa = random.generateDouble() * 10.0;
        // Exponents -6 to 15 with a mantissa in [0, 10) reach from below 1e-5 to past 1e15, so
        // both bounds of the plain range are crossed.
        const int exponent = int(random.bounded(-6, 16));
        double value = mantissa * std::pow(10.0, exponent);
        // Every fourth value takes raw random bits instead, which can also give subnormals,
        // infinities and NaN.
        if (i % 4 == 0) {
            const quint64 bits = random.generate64();
            std::memcpy(&value, &bits, sizeof value);
        }
        // Odd iterations flip the sign, so negative values are covered as often as positive ones.
        if (i % 2 == 1)
            value = -value;
        const QString fast = asciiText(value, ftFloat);
        const double magnitude = std::fabs(value);
        // Inside the plain range the fast text must equal Qt's shortest form with a comma, and
        // outside it every non-zero value must be declined; NaN fails both comparisons and so must
        // be declined too, while zero is skipped because it is written as 0.
        if (magnitude >= 1e-5 && magnitude < 1e15) {
            if (fast != qtShortest(value, true))
                QFAIL(qPrintable(QStringLiteral("%1: %2 statt %3").arg(value, 0, 'g', 17).arg(fast, qtShortest(value, true))));
            ++compared;
        } else if (value != 0.0) {
            QCOMPARE(fast, General);
        }
    }
    // At least half of the 200000 values must have landed in the plain range and been compared
    // with Qt.
    QVERIFY(compared > 100000);
    // In an ftInteger column a double keeps the point of its text form, not the comma.
    QCOMPARE(asciiText(1.0 / 7.0, ftInteger), qtShortest(1.0 / 7.0, false));
}

void TestTableCsvFastPath::randomDatesMatchQt()
{
    QRandomGenerator random(18991230);
    // Julian day numbers let one draw pick any day of years 1 to 9999; bounded excludes its limit,
    // so adding 1 to the span includes the last day.
    const qint64 firstDay = QDate(1, 1, 1).toJulianDay();
    const qint64 lastDay = QDate(9999, 12, 31).toJulianDay();
    for (int i = 0; i < 20000; ++i) {
        const QDate date = QDate::fromJulianDay(firstDay + qint64(random.bounded(quint64(lastDay - firstDay + 1))));
        // A quarter at midnight, a quarter on whole seconds, the rest with milliseconds.
        int msecs = int(random.bounded(86400000));
        if (i % 4 == 0)
            msecs = 0;
        else if (i % 4 == 1)
            msecs -= msecs % 1000;
        const QTime time = QTime::fromMSecsSinceStartOfDay(msecs);
        const QString expected = qtDateTime(date, time);
        // Each day is checked three ways: as a UTC timestamp, as a bare date in the midnight form,
        // and as a bare time on 30.12.1899.
        QCOMPARE(asciiText(QDateTime(date, time, Qt::UTC), ftTimeStamp), expected);
        QCOMPARE(asciiText(date, ftDate), qtDateTime(date, QTime(0, 0)));
        QCOMPARE(asciiText(time, ftTime), qtDateTime(QDate(1899, 12, 30), time));
    }
}

void TestTableCsvFastPath::transferFileEncodesAcrossBlocks()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("T.csv"));
    // Fields of ASCII, of Windows-1252 letters at the start, middle and end,
    // and bytes between them, over several of the file's write blocks.
    const QStringList fields{QStringLiteral("Artikel Nr. 1"), QStringLiteral("Köln"), QStringLiteral("€uro"),
                             QStringLiteral("Straße„“"), QString(), QStringLiteral("ÿ")};
    QByteArray expected;
    {
        TransferFile file(path);
        QVERIFY(file.open());
        // Each line is 42 bytes in Windows-1252, so 40000 lines make 1680000 bytes, well above the
        // 786432 checked below.
        for (int line = 0; line < 40000; ++line) {
            for (const QString &field : fields) {
                file.appendText(field);
                // The expected bytes come from the encoder the file must match, one field at a
                // time.
                expected += Windows1252::encodeOrThrow(field);
                file.appendByte(';');
                expected += ';';
            }
            file.appendBytes(QByteArrayView("12,5", 4));
            expected += "12,5";
            file.endLine();
            expected += "\r\n";
        }
        // The file is read back only after commit returned true and the file object has been
        // destroyed at the end of the block.
        QVERIFY(file.commit());
    }
    QVERIFY(expected.size() > 3 * (1 << 18));
    const QByteArray written = readBytes(path);
    QCOMPARE(written.size(), expected.size());
    // The sizes are compared first so a length mismatch shows as numbers; the full arrays are then
    // compared without printing them.
    QVERIFY(written == expected);
}

void TestTableCsvFastPath::refusedCharacterLeavesNoPartialField()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("T.csv"));
    TransferFile file(path);
    QVERIFY(file.open());
    // The semicolon here is part of the text, not a separator written with appendByte.
    file.appendText(u"a;");
    // The refused character comes after ASCII and after a Windows-1252 letter.
    for (const QString &bad : {QStringLiteral("xyz\u2603"), QStringLiteral("Kö\u0100ln")}) {
        try {
            file.appendText(bad);
            // Reaching this line means the text was accepted, which fails the test.
            QFAIL("Ein Zeichen außerhalb von Windows-1252 wurde angenommen.");
        } catch (const QuendraError &error) {
            QVERIFY(error.message().contains(QStringLiteral("Windows-1252")));
        }
    }
    file.appendText(u"b");
    file.endLine();
    QVERIFY(file.commit());
    // Only a;b and the line end reach the file: neither xyz nor Kö from before a refused character
    // is left behind.
    QCOMPARE(readBytes(path), QByteArray("a;b\r\n"));
}

QTEST_APPLESS_MAIN(TestTableCsvFastPath)
#include "tst_tablecsvfastpath.moc"
