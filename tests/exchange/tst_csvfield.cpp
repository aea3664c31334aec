/*
 * Tests the CSV field helpers: QuoteCsvField and UnquoteCsvField on single values, ReadCsvField
 * pulling raw byte fields from a CsvByteReader over a QIODevice, and ExtractCsvField cutting
 * fields off the front of a QString. Byte-level cases go through readAll, which turns each
 * CsvFieldRead into one printable string with describe, so a whole stream compares as a single
 * QStringList. readRecords adds Windows1252::decode and UnquoteCsvField on top to rebuild records
 * from fixture files. The round-trip tests send seeded random values through quoting, joining,
 * reading and unquoting. FailingDevice and an unopened QFile check that read failures surface as
 * QuendraError.
 */
#include "common/Error.h"
#include "common/Windows1252.h"
#include "exchange/CsvField.h"

#include <QBuffer>
#include <QFile>
#include <QRandomGenerator>
#include <QTest>

namespace {

// One field as ReadCsvField reports it, in a form QCOMPARE can print.
QString describe(const CsvFieldRead &r)
{
    // The argument of toPercentEncoding lists the bytes left as they are, so blank, semicolon and
    // quote stay readable while CR, LF, NUL and high bytes show as %XX; "x\ny" prints as [x%0Ay].
    // The flags follow in the fixed order EOL, EOF, OPEN, so "[] EOL EOF" means an empty last
    // field.
    return QStringLiteral("[%1]%2%3%4")
        .arg(QString::fromLatin1(r.fieldText.toPercentEncoding(" ;\"")),
             r.endOfLine ? QStringLiteral(" EOL") : QString(),
             r.endOfFile ? QStringLiteral(" EOF") : QString(),
             r.openQuote ? QStringLiteral(" OPEN") : QString());
}

// Reads fields until endOfFile. A reader that never reports the end would
// loop for ever; the cap turns that into a visible failure.
QStringList readAll(QIODevice &device, char separator, qsizetype bufferSize = 1 << 16)
{
    // The buffer size is passed through so the same input can be read with different refill
    // boundaries.
    CsvByteReader reader(device, bufferSize);
    QStringList fields;
    for (int guard = 0; guard < 100000; ++guard) {
        const CsvFieldRead r = ReadCsvField(reader, separator);
        fields << describe(r);
        // The field that carries endOfFile is appended before returning, so the last entry of a
        // finished read always shows EOF.
        if (r.endOfFile)
            return fields;
    }
    // A marker entry rather than an abort, so QCOMPARE prints the fields read so far next to the
    // expected list.
    fields << QStringLiteral("<no end of file>");
    return fields;
}

// Wraps the bytes in a read-only QBuffer that lives only for this call.
QStringList readAll(const QByteArray &bytes, char separator, qsizetype bufferSize = 1 << 16)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return readAll(buffer, separator, bufferSize);
}

// Reads a whole file into records of unquoted values.
QList<QStringList> readRecords(QIODevice &device)
{
    CsvByteReader reader(device, 7); // a small buffer also crosses refills
    QList<QStringList> records;
    QStringList record;
    // Declared outside the loop so the in-place overload of ReadCsvField refills the same object
    // on each pass.
    CsvFieldRead r;
    for (int guard = 0; guard < 100000; ++guard) {
        ReadCsvField(reader, ';', r);
        // A stream that ends in a line break yields one more empty EOL EOF read; "a;b\r\n" reads
        // [a], [b] EOL, [] EOL EOF, and only that third read is skipped. A pending record blocks
        // the skip, so an empty last field after "a;" is still kept, and an empty file yields no
        // records at all.
        if (r.endOfFile && r.fieldText.isEmpty() && record.isEmpty())
            break; // the empty read after the last line break
        // The raw bytes are Windows-1252 text; they are decoded before UnquoteCsvField, which
        // works on QString.
        record << UnquoteCsvField(Windows1252::decode(r.fieldText));
        if (r.endOfLine) {
            records << record;
            record.clear();
        }
        // In every read case tested an EOF read also carries EOL, so its record was already stored
        // above.
        if (r.endOfFile)
            break;
    }
    return records;
}

// A device that delivers some bytes and then fails.
class FailingDevice : public QIODevice
{
public:
    // Holds the bytes that are handed out before the device starts failing.
    explicit FailingDevice(QByteArray good) : m_good(std::move(good)) {}

protected:
    // Hands out the good bytes in chunks of at most maxSize, removing them as it goes; once they
    // are used up, every read fails with -1 and a German error string that readErrorThrows looks
    // for in the exception text.
    qint64 readData(char *data, qint64 maxSize) override
    {
        if (m_good.isEmpty()) {
            setErrorString(QStringLiteral("Lesefehler im Ger\u00E4t"));
            return -1;
        }
        const qint64 n = qMin<qint64>(maxSize, m_good.size());
        memcpy(data, m_good.constData(), size_t(n));
        m_good.remove(0, n);
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }
    // Reports the device as sequential, like a pipe, with no size known in advance.
    bool isSequential() const override { return true; }

private:
    QByteArray m_good;
};

} // namespace

// Each slot named X_data fills the QTest data table for the slot X, which runs once per row.
class TestCsvField : public QObject
{
    Q_OBJECT

private slots:
    void quote_data();
    void quote();
    void unquote_data();
    void unquote();
    void readField_data();
    void readField();
    void readFieldWithTinyBuffers_data();
    void readFieldWithTinyBuffers();
    void readFieldInPlaceLeavesCopiesAlone();
    void readFixture_data();
    void readFixture();
    void writerReproducesFixture();
    void readErrorThrows();
    void unopenedDeviceThrows();
    void extract_data();
    void extract();
    void extractLimit_data();
    void extractLimit();
    void roundTripThroughFile();
    void roundTripThroughConnectionText();
};

// The rows fix when QuoteCsvField adds quotes: an empty value, a separator or quote (quotes are
// doubled), ID in any case, a number with a leading zero that fits in 32 bits (decimal or 0x hex),
// and a trailing blank, tab or control character. Line breaks are normalised to LF, and bare CR
// and NUL are removed first.
void TestCsvField::quote_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("field");

    // Built from a QChar, because an embedded NUL would end a string literal.
    const QChar nul(0);
    QTest::newRow("plain") << "abc" << "abc";
    QTest::newRow("empty") << "" << "\"\"";
    QTest::newRow("separator") << "a;b" << "\"a;b\"";
    QTest::newRow("quotes doubled") << "say \"hi\"" << "\"say \"\"hi\"\"\"";
    QTest::newRow("lone quote") << "\"" << "\"\"\"\"";
    // Only the whole word ID counts, in any case; "IDs" and " ID" stay bare.
    QTest::newRow("ID") << "ID" << "\"ID\"";
    QTest::newRow("id") << "id" << "\"id\"";
    QTest::newRow("Id") << "Id" << "\"Id\"";
    QTest::newRow("IDs is no ID") << "IDs" << "IDs";
    QTest::newRow("ID with blank before") << " ID" << " ID";
    // A leading zero asks for quotes so the zeros are not lost as a number; "0" alone, "7" and
    // decimals with a comma stay bare.
    QTest::newRow("007") << "007" << "\"007\"";
    QTest::newRow("00") << "00" << "\"00\"";
    QTest::newRow("0x1F") << "0x1F" << "\"0x1F\"";
    QTest::newRow("0X1f") << "0X1f" << "\"0X1f\"";
    QTest::newRow("7") << "7" << "7";
    QTest::newRow("0") << "0" << "0";
    QTest::newRow("0,5") << "0,5" << "0,5";
    QTest::newRow("010,5") << "010,5" << "010,5";
    QTest::newRow("date") << "05.03.2004" << "05.03.2004";
    QTest::newRow("date and time") << "05.03.2004 14:05:09" << "05.03.2004 14:05:09";
    // 2147483647 is the largest value that counts; one more ("02147483648") is left bare, as is
    // hex past 0xFFFFFFFF.
    QTest::newRow("largest decimal with zero") << "02147483647" << "\"02147483647\"";
    QTest::newRow("decimal beyond 32 bits") << "02147483648" << "02147483648";
    QTest::newRow("many leading zeros") << "0000000000000000000001" << "\"0000000000000000000001\"";
    // Without digits after the prefix, "0x" is no number.
    QTest::newRow("0x alone") << "0x" << "0x";
    QTest::newRow("0xFFFFFFFF") << "0xFFFFFFFF" << "\"0xFFFFFFFF\"";
    QTest::newRow("hex beyond 32 bits") << "0x100000000" << "0x100000000";
    QTest::newRow("hex with zeros") << "0x0000000000ff" << "\"0x0000000000ff\"";
    QTest::newRow("hex with bad digit") << "0x1G" << "0x1G";
    QTest::newRow("zero then letter") << "0a" << "0a";
    QTest::newRow("zero then minus") << "0-1" << "0-1";
    QTest::newRow("negative with zero") << "-007" << "-007";
    // Only ASCII digits count, so a zero followed by an Arabic-Indic digit stays bare.
    QTest::newRow("arabic-indic digits are no number") << QString::fromUtf16(u"0\u0661") << QString::fromUtf16(u"0\u0661");
    // Trailing blank, tab and unit separator need quotes; a trailing no-break space does not.
    QTest::newRow("trailing blank") << "abc " << "\"abc \"";
    QTest::newRow("trailing tab") << "abc\t" << "\"abc\t\"";
    QTest::newRow("trailing unit separator") << "abc\x1F" << "\"abc\x1F\"";
    QTest::newRow("trailing nbsp is no blank") << QString::fromUtf16(u"abc\u00A0") << QString::fromUtf16(u"abc\u00A0");
    QTest::newRow("leading blank") << " abc" << " abc";
    QTest::newRow("tab inside") << "a\tb" << "a\tb";
    QTest::newRow("CR LF between lines") << "eins\r\nzwei" << "\"eins\nzwei\"";
    QTest::newRow("LF alone") << "eins\nzwei" << "\"eins\nzwei\"";
    // A bare CR is dropped; "\r" alone thus becomes the empty value and is written as "".
    QTest::newRow("bare CR is dropped") << "a\rb" << "\"ab\"";
    QTest::newRow("CR only") << "\r" << "\"\"";
    QTest::newRow("trailing line break") << "abc\r\n" << "\"abc\n\"";
    // NULs are removed before the other checks: "a \0" then ends in a blank and is quoted, and
    // "0\07" becomes "07", a zero-led number, so it is quoted too.
    QTest::newRow("only NULs") << QString(3, nul) << "\"\"";
    QTest::newRow("NUL inside") << QString(QStringLiteral("a") + nul + QStringLiteral("b")) << "ab";
    QTest::newRow("NUL before trailing blank") << QString(QStringLiteral("a ") + nul) << "\"a \"";
    QTest::newRow("NUL inside a number") << QString(QStringLiteral("0") + nul + QStringLiteral("7")) << "\"07\"";
    QTest::newRow("quote and NUL") << QString(QStringLiteral("a\"") + nul) << "\"a\"\"\"";
    QTest::newRow("everything") << "x;\"y\"\r\nz " << "\"x;\"\"y\"\"\nz \"";
    QTest::newRow("umlauts") << QString::fromUtf16(u"M\u00FCller \u20AC") << QString::fromUtf16(u"M\u00FCller \u20AC");
}

void TestCsvField::quote()
{
    QFETCH(QString, value);
    QFETCH(QString, field);
    QCOMPARE(QuoteCsvField(value), field);
}

// UnquoteCsvField strips only a value that starts and ends with a quote. Inside, quote pairs
// collapse from the left, LF becomes CR LF and a bare CR is removed; any other value comes back
// unchanged.
void TestCsvField::unquote_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");

    QTest::newRow("doubled quote") << "\"a\"\"b\"" << "a\"b";
    QTest::newRow("LF becomes CR LF") << "\"x\ny\"" << "x\r\ny";
    QTest::newRow("CR LF stays CR LF") << "\"x\r\ny\"" << "x\r\ny";
    QTest::newRow("bare CR removed") << "\"x\ry\"" << "xy";
    // A single quote counts as both the opening and the closing quote, leaving nothing.
    QTest::newRow("one quote alone") << "\"" << "";
    QTest::newRow("two quotes") << "\"\"" << "";
    // Three quotes lose the outer pair and keep one; four lose the outer pair and collapse the
    // inner pair to one.
    QTest::newRow("three quotes") << "\"\"\"" << "\"";
    QTest::newRow("four quotes") << "\"\"\"\"" << "\"";
    // The inner text a"""""b has five quotes: two pairs collapse to two quotes and the fifth
    // stays, giving a"""b.
    QTest::newRow("pairs from the left") << "\"a\"\"\"\"\"b\"" << "a\"\"\"b";
    QTest::newRow("lone inner quote stays") << "\"a\"b\"" << "a\"b";
    QTest::newRow("separator inside") << "\"a;b\"" << "a;b";
    QTest::newRow("plain") << "abc" << "abc";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("unclosed") << "\"abc" << "\"abc";
    QTest::newRow("quote only at end") << "abc\"" << "abc\"";
    // A leading blank means the value does not start with a quote, so nothing is stripped or
    // trimmed.
    QTest::newRow("no trimming") << " \"a\" " << " \"a\" ";
    QTest::newRow("unquoted keeps LF") << "a\nb" << "a\nb";
    QTest::newRow("unquoted doubled quotes stay") << "a\"\"b" << "a\"\"b";
    QTest::newRow("trailing blank kept") << "\"abc \"" << "abc ";
}

void TestCsvField::unquote()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QCOMPARE(UnquoteCsvField(field), value);
}

// Each expected entry is describe's form of one ReadCsvField result, with %XX for bytes outside
// the kept set.
void TestCsvField::readField_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<char>("separator");
    QTest::addColumn<QStringList>("fields");

    // ReadCsvField only splits; a quoted field keeps its quotes in fieldText.
    QTest::newRow("two lines, last without break")
        << QByteArray("1;\"a;b\";3\r\n4") << ';'
        << QStringList{"[1]", "[\"a;b\"]", "[3] EOL", "[4] EOL EOF"};
    // A final CR LF yields an extra empty EOL EOF field, which readRecords drops.
    QTest::newRow("file ending with CR LF")
        << QByteArray("a;b\r\n") << ';'
        << QStringList{"[a]", "[b] EOL", "[] EOL EOF"};
    // An empty stream still yields one read, and it is flagged as both line end and file end.
    QTest::newRow("empty stream") << QByteArray() << ';' << QStringList{"[] EOL EOF"};
    QTest::newRow("last field quoted, no break")
        << QByteArray("a;\"b c\"") << ';'
        << QStringList{"[a]", "[\"b c\"] EOL EOF"};
    QTest::newRow("LF alone ends the line")
        << QByteArray("a;b\nc;d\n") << ';'
        << QStringList{"[a]", "[b] EOL", "[c]", "[d] EOL", "[] EOL EOF"};
    QTest::newRow("LF inside quotes stays in the value")
        << QByteArray("\"x\ny\";z\nw") << ';'
        << QStringList{"[\"x%0Ay\"]", "[z] EOL", "[w] EOL EOF"};
    QTest::newRow("CR LF and LF mixed")
        << QByteArray("a\r\nb\nc\r\n") << ';'
        << QStringList{"[a] EOL", "[b] EOL", "[c] EOL", "[] EOL EOF"};
    // CR LF is one line end, but LF followed by CR is two, with an empty field between them.
    QTest::newRow("LF CR is two line ends")
        << QByteArray("a\n\rb") << ';'
        << QStringList{"[a] EOL", "[] EOL", "[b] EOL EOF"};
    QTest::newRow("empty LF lines")
        << QByteArray("\n\n") << ';'
        << QStringList{"[] EOL", "[] EOL", "[] EOL EOF"};
    QTest::newRow("CR LF inside quotes")
        << QByteArray("\"x\r\ny\";z\r\n") << ';'
        << QStringList{"[\"x%0D%0Ay\"]", "[z] EOL", "[] EOL EOF"};
    // An unclosed quote runs to the end of the stream, separators and line breaks included, and
    // the read reports OPEN.
    QTest::newRow("unbalanced quote takes the rest")
        << QByteArray("a;\"bc;d\r\ne") << ';'
        << QStringList{"[a]", "[\"bc;d%0D%0Ae] EOL EOF OPEN"};
    QTest::newRow("quote closed at the very end is not open")
        << QByteArray("a;\"b\nc\"") << ';'
        << QStringList{"[a]", "[\"b%0Ac\"] EOL EOF"};
    // Outside quotes a NUL byte is dropped; inside quotes it stays in the text.
    QTest::newRow("NUL outside quotes dropped")
        << QByteArray("a\0b;c", 5) << ';'
        << QStringList{"[ab]", "[c] EOL EOF"};
    QTest::newRow("NUL inside quotes kept")
        << QByteArray("\"a\0b\"", 5) << ';'
        << QStringList{"[\"a%00b\"] EOL EOF"};
    // Only the given separator splits fields; here the semicolon is ordinary text.
    QTest::newRow("tab as separator")
        << QByteArray("a;b\tc\r\n") << '\t'
        << QStringList{"[a;b]", "[c] EOL", "[] EOL EOF"};
    QTest::newRow("empty fields")
        << QByteArray(";;\r\n") << ';'
        << QStringList{"[]", "[]", "[] EOL", "[] EOL EOF"};
    QTest::newRow("doubled quotes stay in the text")
        << QByteArray("\"say \"\"hi\"\"\";x") << ';'
        << QStringList{"[\"say \"\"hi\"\"\"]", "[x] EOL EOF"};
    // A quote in the middle of a field still protects the separator up to the next quote.
    QTest::newRow("quotes in the middle of a field")
        << QByteArray("ab\"c;d\"e;f") << ';'
        << QStringList{"[ab\"c;d\"e]", "[f] EOL EOF"};
    QTest::newRow("CR alone ends the line")
        << QByteArray("a\rb") << ';'
        << QStringList{"[a] EOL", "[b] EOL EOF"};
    QTest::newRow("empty lines")
        << QByteArray("\r\n\r\n") << ';'
        << QStringList{"[] EOL", "[] EOL", "[] EOL EOF"};
    // Bytes above 0x7F pass through unchanged; decoding is left to the caller.
    QTest::newRow("high bytes kept")
        << QByteArray("\xE4\xF6;\x80\xFF") << ';'
        << QStringList{"[%E4%F6]", "[%80%FF] EOL EOF"};
    QTest::newRow("separator at the very end")
        << QByteArray("a;") << ';'
        << QStringList{"[a]", "[] EOL EOF"};
    QTest::newRow("LF right before the end")
        << QByteArray("a\n") << ';'
        << QStringList{"[a] EOL", "[] EOL EOF"};
}

void TestCsvField::readField()
{
    QFETCH(QByteArray, bytes);
    QFETCH(char, separator);
    QFETCH(QStringList, fields);
    QCOMPARE(readAll(bytes, separator), fields);
}

void TestCsvField::readFieldWithTinyBuffers_data()
{
    QTest::addColumn<qsizetype>("bufferSize");
    // A zero buffer size must still read the whole stream.
    QTest::newRow("0 (taken as 1)") << qsizetype(0);
    QTest::newRow("1") << qsizetype(1);
    QTest::newRow("2") << qsizetype(2);
    QTest::newRow("3") << qsizetype(3);
    QTest::newRow("7") << qsizetype(7);
    QTest::newRow("64") << qsizetype(64);
}

void TestCsvField::readFieldWithTinyBuffers()
{
    // A field longer than the reader's buffer and than the reader's internal
    // block must come out whole whatever the refill boundaries are.
    QFETCH(qsizetype, bufferSize);
    const QByteArray q(1500, 'q');
    const QByteArray u(700, 'u');
    // The quoted field holds 1500 bytes plus a separator and CR LF, longer than every buffer size
    // in the table. It is followed by a 700-byte field and by line ends in the forms LF, CR LF and
    // an empty CR LF line.
    const QByteArray bytes = "kurz;\"" + q + ";\r\n\";" + u + "\r\nende\nx\r\n\r\ny";
    const QStringList expected{
        "[kurz]",
        "[\"" + QString::fromLatin1(q) + ";%0D%0A\"]",
        "[" + QString::fromLatin1(u) + "] EOL",
        "[ende] EOL",
        "[x] EOL",
        "[] EOL",
        "[y] EOL EOF"};
    QCOMPARE(readAll(bytes, ';', bufferSize), expected);
}

// A QByteArray copied from r.fieldText must keep its content when the same r is refilled by the
// next read.
void TestCsvField::readFieldInPlaceLeavesCopiesAlone()
{
    QBuffer buffer;
    buffer.setData("erstes;zweites\r\n");
    buffer.open(QIODevice::ReadOnly);
    CsvByteReader reader(buffer);
    CsvFieldRead r;
    ReadCsvField(reader, ';', r);
    const QByteArray kept = r.fieldText;
    ReadCsvField(reader, ';', r);
    QCOMPARE(kept, QByteArray("erstes"));
    QCOMPARE(r.fieldText, QByteArray("zweites"));
    // "zweites" ends the line but not the file: the CR LF is consumed, and the file end is found
    // only by the third read, which comes back empty.
    QVERIFY(r.endOfLine);
    QVERIFY(!r.endOfFile);
    ReadCsvField(reader, ';', r);
    QCOMPARE(r.fieldText, QByteArray());
    QVERIFY(r.endOfLine && r.endOfFile);
}

// Expected records after unquoting and decoding, one QStringList for each line of the fixture.
void TestCsvField::readFixture_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QList<QStringList>>("records");

    QTest::newRow("export")
        << "export.csv"
        << QList<QStringList>{
               {"ID", "NAME", "BEMERKUNG", "PREIS", "DATUM"},
               {"1", QString::fromUtf16(u"M\u00FCller"), "Zeile eins\r\nZeile zwei", "1234,5", "05.03.2004 14:05:09"},
               {"2", QString::fromUtf16(u"Gro\u00DF; und \"klein\""), "", "007", ""},
               {"3", QString::fromUtf16(u"\u20AC Euro"), " ", "0,5", "01.01.2000"}};
    QTest::newRow("no final line break")
        << "no_final_break.csv"
        << QList<QStringList>{{"A", "B"}, {"1", "letzter; Wert"}};
    QTest::newRow("LF-only file, one record a line")
        << "lf_only.csv"
        << QList<QStringList>{{"A", "B"}, {"1", "2"}, {"3", "4"}};
    // An empty file gives no record, because readRecords skips the lone empty EOF read.
    QTest::newRow("empty file") << "empty.csv" << QList<QStringList>{};
}

void TestCsvField::readFixture()
{
    QFETCH(QString, file);
    QFETCH(QList<QStringList>, records);
    // QUENDRA_TEST_DATA is joined to the literal at compile time; on a failed open, the error
    // string is shown.
    QFile f(QStringLiteral(QUENDRA_TEST_DATA "/csv/") + file);
    QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(f.errorString()));
    QCOMPARE(readRecords(f), records);
}

// Every value goes back through QuoteCsvField and is joined with ';'. Each record ends in CR LF,
// so the fixture must end with a line break too.
void TestCsvField::writerReproducesFixture()
{
    // Writing the values read from an export gives back the file byte for byte.
    QFile f(QStringLiteral(QUENDRA_TEST_DATA "/csv/export.csv"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray original = f.readAll();
    // readAll left the position at the end; readRecords must start from the beginning.
    f.seek(0);
    const QList<QStringList> records = readRecords(f);
    QCOMPARE(records.size(), 4);

    QString written;
    for (const QStringList &record : records) {
        QStringList fields;
        for (const QString &value : record)
            fields << QuoteCsvField(value);
        written += fields.join(u';') + QStringLiteral("\r\n");
    }
    // encodeOrThrow turns the text back into Windows-1252 bytes, which must match the file
    // exactly.
    QCOMPARE(Windows1252::encodeOrThrow(written), original);
}

// The first two fields come from the good bytes. The third read reaches the point where the device
// fails and must throw, with a message that starts with a fixed text and carries the device's
// error string.
void TestCsvField::readErrorThrows()
{
    FailingDevice device("a;b\r\nc");
    QVERIFY(device.open(QIODevice::ReadOnly));
    CsvByteReader reader(device, 4);
    QCOMPARE(ReadCsvField(reader, ';').fieldText, QByteArray("a"));
    QCOMPARE(ReadCsvField(reader, ';').fieldText, QByteArray("b"));
    try {
        ReadCsvField(reader, ';');
        // Reached only if the read above returned normally.
        QFAIL("no exception on a read error");
    } catch (const QuendraError &e) {
        QVERIFY2(e.message().contains(QStringLiteral("Lesefehler im Ger\u00E4t")), qPrintable(e.message()));
        QVERIFY2(e.message().startsWith(QStringLiteral("Die Daten konnten nicht gelesen werden")), qPrintable(e.message()));
    }
}

// The QFile is never opened, so reading from it fails at once.
void TestCsvField::unopenedDeviceThrows()
{
    QFile file(QStringLiteral(QUENDRA_TEST_DATA "/csv/export.csv"));
    CsvByteReader reader(file);
    // Qt warns with "device not open" when an unopened device is read; the expected warning is
    // registered so the test checks that it appears.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("device not open")));
    try {
        ReadCsvField(reader, ';');
        QFAIL("no exception on a closed device");
    } catch (const QuendraError &e) {
        // The message names the file, so it is built from the device's file name.
        QVERIFY2(e.message().contains(QStringLiteral("export.csv")), qPrintable(e.message()));
        QVERIFY2(e.message().contains(QStringLiteral("konnte nicht gelesen werden")), qPrintable(e.message()));
    }
}

// ExtractCsvField removes the returned field and its separator from the front of the line. It
// keeps quotes in the field and drops line breaks and NUL outside quotes.
void TestCsvField::extract_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<QStringList>("fields");

    QTest::newRow("connection text") << "db;\"us;er\";pw" << QChar(u';') << QStringList{"db", "\"us;er\"", "pw"};
    // An empty line still yields one empty field, because extract always calls once.
    QTest::newRow("empty line") << "" << QChar(u';') << QStringList{""};
    QTest::newRow("one field") << "abc" << QChar(u';') << QStringList{"abc"};
    QTest::newRow("separator alone") << ";" << QChar(u';') << QStringList{""};
    QTest::newRow("empty field in the middle") << "a;;b" << QChar(u';') << QStringList{"a", "", "b"};
    // A trailing separator yields no extra empty field: the line is empty after the first call.
    QTest::newRow("trailing separator") << "a;" << QChar(u';') << QStringList{"a"};
    QTest::newRow("line breaks and NUL outside quotes dropped")
        << QString(QStringLiteral("a\r\nb") + QChar(0) + QStringLiteral(";c")) << QChar(u';') << QStringList{"ab", "c"};
    QTest::newRow("line breaks inside quotes kept") << "\"a\r\nb\";c" << QChar(u';') << QStringList{"\"a\r\nb\"", "c"};
    QTest::newRow("doubled quotes") << "\"p\"\"w;d\";x" << QChar(u';') << QStringList{"\"p\"\"w;d\"", "x"};
    // An unclosed quote takes every remaining separator into the one field.
    QTest::newRow("unbalanced quote takes the rest") << "\"a;b;c" << QChar(u';') << QStringList{"\"a;b;c"};
    QTest::newRow("other separator") << "a;b,c" << QChar(u',') << QStringList{"a;b", "c"};
    QTest::newRow("quoted password") << "\"db\";user;\"pw\"" << QChar(u';') << QStringList{"\"db\"", "user", "\"pw\""};
}

// do-while makes the first call even for an empty line; the cap of 100 stops a function that never
// shortens the line.
void TestCsvField::extract()
{
    QFETCH(QString, line);
    QFETCH(QChar, separator);
    QFETCH(QStringList, fields);
    QStringList got;
    do {
        got << ExtractCsvField(line, separator);
    } while (!line.isEmpty() && got.size() < 100);
    QCOMPARE(got, fields);
    // Every character of the line must have been consumed.
    QVERIFY(line.isEmpty());
}

// One call returns at most 100,000 characters, and the separator counts against that limit.
void TestCsvField::extractLimit_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QList<int>>("fieldSizes"); // sizes of the fields of successive calls

    // The separator counts against the 100,000 characters of one call.
    QTest::newRow("separator as 100,000th") << 99999 << "" << QList<int>{99999, 1};
    // 100,000 x fill the limit before the separator, so the next call starts at ";y" and returns
    // an empty field, and a third call returns "y".
    QTest::newRow("separator as 100,001st") << 100000 << "" << QList<int>{100000, 0, 1};
    // 150,000 x come out as 100,000 and then 50,000 plus the separator, followed by "y".
    QTest::newRow("long field split") << 150000 << "" << QList<int>{100000, 50000, 1};
    // The opening quote and 99,999 x are cut at the limit. The quote does not carry over to the
    // next call, which sees ";y" and returns an empty field.
    QTest::newRow("quoted long field") << 100000 << "\"" << QList<int>{100000, 0, 1};
}

void TestCsvField::extractLimit()
{
    QFETCH(int, length);
    QFETCH(QString, prefix);
    QFETCH(QList<int>, fieldSizes);
    // The line: prefix + x... up to `length` characters, then ";" and "y".
    QString line = prefix + QString(length - prefix.size(), u'x') + QStringLiteral(";y");
    QList<int> got;
    while (!line.isEmpty() && got.size() < 10)
        got << int(ExtractCsvField(line, u';').size());
    QCOMPARE(got, fieldSizes);
}

namespace {

// Builds short values that hit the quoting rules: separator, quote, tab, LF, digits, letters for
// ID, and characters Windows-1252 can encode.
QString randomValue(QRandomGenerator &rng)
{
    static const QString alphabet = QString::fromUtf16(u"aZ09 ;\"\t\n.,x\u00E4\u00DF\u20ACIDid-");
    QString v;
    // The upper bound is exclusive, so a value has 0 to 11 characters.
    const int n = rng.bounded(0, 12);
    for (int i = 0; i < n; ++i) {
        // One pick past the alphabet's end appends CR LF as a unit, so a random value never holds
        // a bare CR.
        const int pick = rng.bounded(alphabet.size() + 1);
        if (pick == alphabet.size())
            v += QStringLiteral("\r\n");
        else
            v += alphabet.at(pick);
    }
    // Some values that need quotes for their own reasons.
    switch (rng.bounded(12)) {
    case 0: return QStringLiteral("ID");
    // Always a leading zero: 5 gives "05", 0 gives "00".
    case 1: return QStringLiteral("0") + QString::number(rng.bounded(1000));
    // Hex text after "0x", e.g. 255 gives "0xff".
    case 2: return QStringLiteral("0x") + QString::number(rng.bounded(100000), 16);
    default: return v;
    }
}

// What a value reads back as: a bare LF becomes CR LF.
QString expectedAfterRoundTrip(const QString &value)
{
    QString out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        // An LF already preceded by CR is left alone; the i == 0 check keeps the look-back in
        // range. "a\nb" becomes "a\r\nb".
        if (value[i] == u'\n' && (i == 0 || value[i - 1] != u'\r'))
            out += u'\r';
        out += value[i];
    }
    return out;
}

} // namespace

void TestCsvField::roundTripThroughFile()
{
    // A fixed seed makes every run produce the same records, so a failure can be repeated.
    QRandomGenerator rng(20040305);
    QList<QStringList> records;
    QString fileText;
    for (int r = 0; r < 500; ++r) {
        QStringList values;
        QStringList fields;
        // bounded's upper bound is exclusive: 1 to 6 fields per record.
        const int count = rng.bounded(1, 7);
        for (int f = 0; f < count; ++f) {
            values << randomValue(rng);
            fields << QuoteCsvField(values.last());
        }
        // An empty value is written as "", so even a one-field record never makes a blank line
        // that readRecords would skip.
        fileText += fields.join(u';') + QStringLiteral("\r\n");
        QStringList expected;
        for (const QString &v : values)
            expected << expectedAfterRoundTrip(v);
        records << expected;
    }

    QBuffer buffer;
    buffer.setData(Windows1252::encodeOrThrow(fileText));
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    // readRecords reads with a 7-byte buffer, so quoted line breaks also cross refills here.
    const QList<QList<QString>> got = readRecords(buffer);
    QCOMPARE(got.size(), records.size());
    // Comparing record by record makes a failure name the first record that differs.
    for (qsizetype i = 0; i < records.size(); ++i)
        QCOMPARE(got.at(i), records.at(i));
}

// The same values go through one joined line without a line ending, read by ExtractCsvField
// instead of the file reader.
void TestCsvField::roundTripThroughConnectionText()
{
    QRandomGenerator rng(4711);
    for (int round = 0; round < 500; ++round) {
        QStringList values;
        QStringList fields;
        const int count = rng.bounded(1, 5);
        for (int f = 0; f < count; ++f) {
            values << randomValue(rng);
            fields << QuoteCsvField(values.last());
        }
        QString line = fields.join(u';');
        QStringList got;
        for (int f = 0; f < count; ++f)
            got << UnquoteCsvField(ExtractCsvField(line, u';'));
        // After exactly count calls, the line must be used up.
        QVERIFY2(line.isEmpty(), qPrintable(line));
        QStringList expected;
        for (const QString &v : values)
            expected << expectedAfterRoundTrip(v);
        QCOMPARE(got, expected);
    }
}

// Supplies main with a QCoreApplication, as the tests need no GUI.
QTEST_GUILESS_MAIN(TestCsvField)
#include "tst_csvfield.moc"
