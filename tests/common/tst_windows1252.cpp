/*
 * Windows1252 turns bytes into text and back. decode maps every byte to one character, and the
 * five bytes without a Windows-1252 meaning go to the C1 control of the same number, so all 256
 * bytes round-trip. encode, canEncode and encodeOrThrow accept exactly those 256 characters:
 * encode reports the UTF-16 index of the first refused one, and encodeOrThrow names it in a German
 * QuendraError. decodeUtf8OrWindows1252 reads the input as UTF-8 when it is strictly valid,
 * dropping a leading BOM, and otherwise decodes all of it as Windows-1252, telling the caller
 * which through an optional flag.
 */
#include "common/Error.h"
#include "common/Windows1252.h"

#include <QRandomGenerator>
#include <QSet>
#include <QTest>

class TestWindows1252 : public QObject
{
    Q_OBJECT

private slots:
    void decodeSingleByte_data();
    void decodeSingleByte();
    void everyByteRoundTrips();
    void randomBytesRoundTrip();
    void encodeAcceptsExactlyTheDecodedCharacters();
    void encodeRefuses_data();
    void encodeRefuses();
    void encodeOrThrowNamesTheCharacter_data();
    void encodeOrThrowNamesTheCharacter();
    void encodeOrThrowReturnsBytes();
    void detectEncoding_data();
    void detectEncoding();
};

void TestWindows1252::decodeSingleByte_data()
{
    QTest::addColumn<int>("byte");
    QTest::addColumn<int>("codePoint");

    QTest::newRow("NUL") << 0x00 << 0x0000;
    QTest::newRow("A") << 0x41 << 0x0041;
    QTest::newRow("DEL") << 0x7F << 0x007F;
    // 0x80 decodes to the euro sign U+20AC, so U+0080 itself has no byte.
    QTest::newRow("euro") << 0x80 << 0x20AC;
    // 0x81, 0x8D, 0x8F, 0x90 and 0x9D have no character in Windows-1252 and decode to the code
    // point with the same number.
    QTest::newRow("undefined 81") << 0x81 << 0x0081;
    QTest::newRow("low quote") << 0x84 << 0x201E;
    QTest::newRow("ellipsis") << 0x85 << 0x2026;
    QTest::newRow("S caron") << 0x8A << 0x0160;
    QTest::newRow("undefined 8D") << 0x8D << 0x008D;
    QTest::newRow("Z caron") << 0x8E << 0x017D;
    QTest::newRow("undefined 8F") << 0x8F << 0x008F;
    QTest::newRow("undefined 90") << 0x90 << 0x0090;
    QTest::newRow("left double quote") << 0x93 << 0x201C;
    QTest::newRow("en dash") << 0x96 << 0x2013;
    QTest::newRow("trade mark") << 0x99 << 0x2122;
    QTest::newRow("undefined 9D") << 0x9D << 0x009D;
    QTest::newRow("Y diaeresis") << 0x9F << 0x0178;
    QTest::newRow("nbsp") << 0xA0 << 0x00A0;
    QTest::newRow("a umlaut") << 0xE4 << 0x00E4;
    QTest::newRow("sharp s") << 0xDF << 0x00DF;
    QTest::newRow("y diaeresis") << 0xFF << 0x00FF;
}

void TestWindows1252::decodeSingleByte()
{
    QFETCH(int, byte);
    QFETCH(int, codePoint);
    // A single byte, decoded and encoded again, must give back that same byte.
    const QByteArray bytes(1, static_cast<char>(byte));
    const QString text = Windows1252::decode(bytes);
    QCOMPARE(text.size(), 1);
    QCOMPARE(int(text.at(0).unicode()), codePoint);
    QCOMPARE(Windows1252::encodeOrThrow(text), bytes);
}

void TestWindows1252::everyByteRoundTrips()
{
    // Every byte value from 0 to 255 in order, so index b holds byte b.
    QByteArray all(256, Qt::Uninitialized);
    for (int b = 0; b < 256; ++b)
        all[b] = static_cast<char>(b);
    const QString text = Windows1252::decode(all);
    QCOMPARE(text.size(), 256);
    // Lossless means injective: 256 different characters.
    QSet<char16_t> distinct;
    for (QChar c : text)
        distinct.insert(c.unicode());
    // 256 different characters for 256 bytes show that no two bytes decode to the same character.
    QCOMPARE(distinct.size(), 256);

    QByteArray back;
    // Starts at -1; on success the reported index is not checked here.
    qsizetype bad = -1;
    QVERIFY(Windows1252::encode(text, back, &bad));
    QCOMPARE(back, all);
    QVERIFY(Windows1252::canEncode(text));
}

void TestWindows1252::randomBytesRoundTrip()
{
    // A fixed seed, so a failing round can be reproduced.
    QRandomGenerator rng(1252);
    for (int round = 0; round < 200; ++round) {
        // Lengths run from 0 to 299 because bounded excludes its upper end, so empty input is
        // tried too.
        QByteArray bytes(rng.bounded(0, 300), Qt::Uninitialized);
        for (auto &b : bytes)
            b = static_cast<char>(rng.bounded(256));
        QCOMPARE(Windows1252::encodeOrThrow(Windows1252::decode(bytes)), bytes);
    }
}

void TestWindows1252::encodeAcceptsExactlyTheDecodedCharacters()
{
    // The reverse lookup must agree with the decode table over the whole BMP:
    // every character that decoding produces encodes to its byte, and no other
    // UTF-16 code unit encodes at all.
    QByteArray all(256, Qt::Uninitialized);
    for (int b = 0; b < 256; ++b)
        all[b] = static_cast<char>(b);
    const QString decoded = Windows1252::decode(all);
    // A reverse table from each decoded character to its byte, the reference the encoder is
    // checked against.
    QHash<char16_t, int> byteOf;
    for (int b = 0; b < 256; ++b)
        byteOf.insert(decoded.at(b).unicode(), b);

    // All 65536 code units, surrogates included, are each encoded alone.
    for (int u = 0; u <= 0xFFFF; ++u) {
        const QChar c(static_cast<char16_t>(u));
        QByteArray out;
        const bool ok = Windows1252::encode(QStringView(&c, 1), out);
        if (byteOf.contains(char16_t(u))) {
            // The failure message names the code unit in hex.
            QVERIFY2(ok, qPrintable(QString::number(u, 16)));
            QCOMPARE(int(static_cast<unsigned char>(out.at(0))), byteOf.value(char16_t(u)));
        } else {
            QVERIFY2(!ok, qPrintable(QString::number(u, 16)));
            QVERIFY(!Windows1252::canEncode(QStringView(&c, 1)));
        }
    }
}

void TestWindows1252::encodeRefuses_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qsizetype>("badIndex");

    // U+0080 is refused because 0x80 decodes to the euro sign.
    QTest::newRow("C1 control without byte") << QStringLiteral("ab\u0080") << qsizetype(2);
    QTest::newRow("A macron") << QStringLiteral("\u0100") << qsizetype(0);
    // The capital sharp s at index 4 has no byte, although the small ß has one.
    QTest::newRow("capital sharp s") << QStringLiteral("Stra\u1E9Ee") << qsizetype(4);
    QTest::newRow("greek alpha after euro") << QStringLiteral("\u20AC\u03B1") << qsizetype(1);
    // The emoji is a surrogate pair at indexes 1 and 2, and the report names the index of its
    // first unit.
    QTest::newRow("emoji") << QStringLiteral("x\U0001F600y") << qsizetype(1);
    // A low surrogate without its high one is refused like any other code unit without a byte.
    QTest::newRow("lone low surrogate") << QString(QChar(0xDC00)) << qsizetype(0);
    QTest::newRow("replacement char") << QStringLiteral("ok\uFFFD") << qsizetype(2);
}

void TestWindows1252::encodeRefuses()
{
    QFETCH(QString, text);
    QFETCH(qsizetype, badIndex);
    QByteArray out;
    // Starts at -1, so the compare proves that the call wrote the index.
    qsizetype reported = -1;
    QVERIFY(!Windows1252::encode(text, out, &reported));
    QCOMPARE(reported, badIndex);
    QVERIFY(!Windows1252::canEncode(text));
    // The throwing form fails on the same texts.
    QVERIFY_THROWS_EXCEPTION(QuendraError, Windows1252::encodeOrThrow(text));
}

void TestWindows1252::encodeOrThrowNamesTheCharacter_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("A macron") << QStringLiteral("abc\u0100")
        << QStringLiteral("Das Zeichen \u201E\u0100\u201C (U+0100) kann im Zeichensatz Windows-1252 nicht dargestellt werden.");
    // The pair is named as one character, U+1F600, and not as two code units.
    QTest::newRow("emoji as one character") << QStringLiteral("\U0001F600")
        << QStringLiteral("Das Zeichen \u201E\U0001F600\u201C (U+1F600) kann im Zeichensatz Windows-1252 nicht dargestellt werden.");
    // Of two bad characters only the first, Ω at index 0, is named.
    QTest::newRow("first bad one wins") << QStringLiteral("\u03A9\u0100")
        << QStringLiteral("Das Zeichen \u201E\u03A9\u201C (U+03A9) kann im Zeichensatz Windows-1252 nicht dargestellt werden.");
}

void TestWindows1252::encodeOrThrowNamesTheCharacter()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    try {
        Windows1252::encodeOrThrow(text);
        QFAIL("no exception");
    } catch (const QuendraError &e) {
        QCOMPARE(e.message(), expected);
    }
}

void TestWindows1252::encodeOrThrowReturnsBytes()
{
    QCOMPARE(Windows1252::encodeOrThrow(QStringLiteral("Gr\u00FC\u00DFe \u20AC\u2122")),
             QByteArray("Gr\xFC\xDF" "e \x80\x99"));
    // Empty text encodes to empty bytes without throwing.
    QCOMPARE(Windows1252::encodeOrThrow(QString()), QByteArray());
}

void TestWindows1252::detectEncoding_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("utf8");
    QTest::addColumn<QString>("text");

    QTest::newRow("empty") << QByteArray() << true << QString();
    QTest::newRow("ascii") << QByteArray("key=value\r\n") << true << QStringLiteral("key=value\r\n");
    QTest::newRow("utf8 umlauts") << QByteArray("\xC3\xA4\xC3\xB6\xC3\xBC") << true << QStringLiteral("\u00E4\u00F6\u00FC");
    QTest::newRow("utf8 euro") << QByteArray("\xE2\x82\xAC") << true << QStringLiteral("\u20AC");
    QTest::newRow("utf8 four bytes") << QByteArray("\xF0\x9F\x98\x80") << true << QStringLiteral("\U0001F600");
    // The UTF-8 BOM is dropped from the text, so input made only of the BOM gives empty text.
    QTest::newRow("utf8 with BOM") << QByteArray("\xEF\xBB\xBF" "a\xC3\xA4") << true << QStringLiteral("a\u00E4");
    QTest::newRow("BOM only") << QByteArray("\xEF\xBB\xBF") << true << QString();
    QTest::newRow("cp1252 umlauts") << QByteArray("\xE4\xF6\xFC") << false << QStringLiteral("\u00E4\u00F6\u00FC");
    QTest::newRow("cp1252 euro") << QByteArray("5 \x80") << false << QStringLiteral("5 \u20AC");
    // Invalid UTF-8 after a BOM sends the whole input to Windows-1252, with the three BOM bytes
    // kept as characters.
    QTest::newRow("BOM then cp1252 keeps BOM bytes")
        << QByteArray("\xEF\xBB\xBF\xE4") << false << QStringLiteral("\u00EF\u00BB\u00BF\u00E4");
    // Overlong forms, encoded surrogates, code points above U+10FFFF and sequences cut off at the
    // end all count as invalid UTF-8, and each byte then decodes on its own.
    QTest::newRow("overlong slash") << QByteArray("\xC0\xAF") << false << QStringLiteral("\u00C0\u00AF");
    QTest::newRow("overlong three bytes") << QByteArray("\xE0\x80\xAF") << false << QStringLiteral("\u00E0\u20AC\u00AF");
    QTest::newRow("encoded surrogate") << QByteArray("\xED\xA0\x80") << false << QStringLiteral("\u00ED\u00A0\u20AC");
    QTest::newRow("above U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << false << QStringLiteral("\u00F4\u0090\u20AC\u20AC");
    QTest::newRow("truncated at end") << QByteArray("abcdefgh\xE2\x82") << false << QStringLiteral("abcdefgh\u00E2\u201A");
    // A continuation byte with no lead byte is still caught when it comes after sixteen ASCII
    // bytes.
    QTest::newRow("lone continuation after ascii run")
        << QByteArray("0123456789abcdef\x80") << false << QStringLiteral("0123456789abcdef\u20AC");
    QTest::newRow("bad continuation") << QByteArray("\xC3\x28") << false << QStringLiteral("\u00C3(");
    // NUL is a valid one-byte UTF-8 sequence and is kept in the text.
    QTest::newRow("NUL is valid utf8") << QByteArray("a\0b", 3) << true << QString(QStringLiteral("a") + QChar(0) + QStringLiteral("b"));
}

void TestWindows1252::detectEncoding()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, utf8);
    QFETCH(QString, text);
    // Starts as the opposite of the expected flag, so the compare fails unless the call set it.
    bool wasUtf8 = !utf8;
    QCOMPARE(Windows1252::decodeUtf8OrWindows1252(bytes, &wasUtf8), text);
    QCOMPARE(wasUtf8, utf8);
    // Without the flag pointer the call returns the same text.
    QCOMPARE(Windows1252::decodeUtf8OrWindows1252(bytes), text);
}

QTEST_APPLESS_MAIN(TestWindows1252)
#include "tst_windows1252.moc"
