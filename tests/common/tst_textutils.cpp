/*
 * Trims, capitalizes and matches identifiers and SQL text. TrimControlChars and
 * TrimControlCharsView cut characters with codes up to 32 from both ends and keep everything
 * inside, with the view pointing into the given string. CapitalizeName upper-cases the first
 * character and lower-cases the rest by the default QLocale. MatchesAsciiNoCase compares a word at
 * a position, folding only ASCII letters. Since CapitalizeName depends on the default locale,
 * initTestCase and cleanup set it to German before the first slot and after each one.
 */
#include "common/TextUtils.h"

#include <QLocale>
#include <QTest>

class TestTextUtils : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void trimControlChars_data();
    void trimControlChars();
    void trimControlCharsViewStaysInsideTheText();
    void capitalizeName_data();
    void capitalizeName();
    void capitalizeNameFollowsTheLocale();
    void matchesAsciiNoCase_data();
    void matchesAsciiNoCase();
};

void TestTextUtils::initTestCase()
{
    // The program runs with German as its locale when the system names none.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

// cleanup runs after every test function, so the Turkish locale set in
// capitalizeNameFollowsTheLocale does not reach later slots, even when a compare there fails.
void TestTextUtils::cleanup()
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

void TestTextUtils::trimControlChars_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("trimmed");

    QTest::newRow("empty") << QString() << QString();
    // Blanks alone trim to nothing. QCOMPARE treats a null and an empty QString as equal, so the
    // rows do not tell them apart.
    QTest::newRow("only blanks") << u"   "_qs << QString();
    QTest::newRow("only control characters") << u"\t\r\n\x01\x1f"_qs << QString();
    QTest::newRow("nothing to trim") << u"abc"_qs << u"abc"_qs;
    QTest::newRow("blanks on both sides") << u"  abc  "_qs << u"abc"_qs;
    QTest::newRow("tabs and line breaks") << u"\t\r\nabc\r\n\t"_qs << u"abc"_qs;
    QTest::newRow("control characters 1 and 31") << u"\x01" "abc\x1f"_qs << u"abc"_qs;
    QTest::newRow("NUL character") << QString(QChar(0)) + u"abc"_qs + QChar(0) << u"abc"_qs;
    QTest::newRow("inner blanks and breaks kept") << u" a b\r\nc "_qs << u"a b\r\nc"_qs;
    // DEL (127) and the no-break space (U+00A0) lie above 32 and stay, as does the exclamation
    // mark at 33, the first code that is kept.
    QTest::newRow("DEL is not a control character here") << u"\x7f" "abc\x7f"_qs << u"\x7f" "abc\x7f"_qs;
    QTest::newRow("no-break space is kept") << u"\u00A0abc\u00A0"_qs << u"\u00A0abc\u00A0"_qs;
    QTest::newRow("exclamation mark (code 33) is kept") << u" !abc! "_qs << u"!abc!"_qs;
    QTest::newRow("umlauts") << u"\tÄrger \r\n"_qs << u"Ärger"_qs;
}

void TestTextUtils::trimControlChars()
{
    QFETCH(QString, text);
    QFETCH(QString, trimmed);

    QCOMPARE(TrimControlChars(text), trimmed);
    // Both forms must agree on every row.
    QCOMPARE(TrimControlCharsView(text).toString(), trimmed);
}

void TestTextUtils::trimControlCharsViewStaysInsideTheText()
{
    const QString text = u"\r\n  select 1\t"_qs;
    const QStringView view = TrimControlCharsView(text);
    // The view starts four code units in, after CR, LF and two blanks, inside the same buffer, so
    // nothing is copied.
    QCOMPARE(view.data(), text.constData() + 4);
    // The 8 units are "select 1"; the trailing tab is cut.
    QCOMPARE(view.size(), 8);
}

void TestTextUtils::capitalizeName_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("capitalized");

    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("upper case") << u"ARTIKEL"_qs << u"Artikel"_qs;
    QTest::newRow("lower case") << u"artikel"_qs << u"Artikel"_qs;
    QTest::newRow("mixed case") << u"aRtIkEl"_qs << u"Artikel"_qs;
    QTest::newRow("one letter") << u"a"_qs << u"A"_qs;
    QTest::newRow("umlaut in front") << u"ÄRGER"_qs << u"Ärger"_qs;
    QTest::newRow("umlauts inside") << u"GRÖSSE_MÜLL"_qs << u"Grösse_müll"_qs;
    // Upper-casing ß as a string gives "SS", but the expected result keeps ß, so the length stays
    // the same.
    QTest::newRow("sharp s in front stays one character") << u"ßTRASSE"_qs << u"ßtrasse"_qs;
    QTest::newRow("underscore and digits") << u"KUNDEN_NR2"_qs << u"Kunden_nr2"_qs;
    QTest::newRow("digit in front") << u"1ABC"_qs << u"1abc"_qs;
    QTest::newRow("blank in front is kept") << u" NAME"_qs << u" name"_qs;
    // U+10428 and U+10400 are the lower and capital forms of one Deseret letter, each two UTF-16
    // units. The first whole code point is upper-cased and the next one lower-cased, not the
    // single surrogate units.
    QTest::newRow("character outside the basic plane") << u"\U00010428\U00010400X"_qs << u"\U00010400\U00010428x"_qs;
}

void TestTextUtils::capitalizeName()
{
    QFETCH(QString, text);
    QFETCH(QString, capitalized);

    QCOMPARE(CapitalizeName(text), capitalized);
}

// A Turkish user sees the dotless i of the Turkish alphabet.
void TestTextUtils::capitalizeNameFollowsTheLocale()
{
    QCOMPARE(CapitalizeName(u"KIRMIZI"_qs), u"Kirmizi"_qs);
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    QCOMPARE(CapitalizeName(u"KIRMIZI"_qs), u"Kırmızı"_qs);
    // The small i raises to the dotted İ.
    QCOMPARE(CapitalizeName(u"iSTANBUL"_qs), u"İstanbul"_qs);
}

void TestTextUtils::matchesAsciiNoCase_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("pos");
    QTest::addColumn<QString>("word");
    QTest::addColumn<bool>("matches");
    QTest::newRow("upper case at the start") << u"SELECT 1"_qs << 0 << u"select"_qs << true;
    QTest::newRow("mixed case inside") << u"x /Begin/"_qs << 2 << u"/begin/"_qs << true;
    QTest::newRow("other letters") << u"selekt"_qs << 0 << u"select"_qs << false;
    // A word longer than the rest of the text is no match, and nothing is read past the end.
    QTest::newRow("runs past the end") << u"sel"_qs << 0 << u"select"_qs << false;
    QTest::newRow("before the start") << u"select"_qs << -1 << u"select"_qs << false;
    // Only ASCII letters fold: a German upper-case umlaut is another letter.
    QTest::newRow("umlaut does not fold") << u"\u00C4nd"_qs << 0 << u"\u00E4nd"_qs << false;
    // '@' is 0x40 and '`' is 0x60, 32 apart just as upper- and lower-case letters are, so the fold
    // must be limited to A–Z and a–z to refuse this pair.
    QTest::newRow("the letter before a is no letter") << u"@"_qs << 0 << u"`"_qs << false;
}

void TestTextUtils::matchesAsciiNoCase()
{
    QFETCH(QString, text);
    QFETCH(int, pos);
    QFETCH(QString, word);
    QFETCH(bool, matches);
    QCOMPARE(MatchesAsciiNoCase(text, pos, word), matches);
}

QTEST_GUILESS_MAIN(TestTextUtils)
#include "tst_textutils.moc"
