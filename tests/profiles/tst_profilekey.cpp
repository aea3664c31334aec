/*
 * Data-driven QTest cases for the profile key helpers: SplitProfileKey separates a profile name
 * from its driver suffix, and EncodeProfilePassword and DecodeProfilePassword turn a password into
 * a stored field and back. Each _data slot fills a table, and QTest feeds its rows one by one
 * through QFETCH to the slot of the same name. The decode rows build their fields with
 * ScrambleText and BytesToDecimalText, so they hold whatever the scrambling key is.
 * storedFormIsStable pins one literal so the stored form cannot drift. Failures are expected as
 * QuendraError carrying the exact German message.
 */
#include "common/Error.h"
#include "common/FileUtils.h"
#include "profiles/ProfileKey.h"

#include <QTest>

class TstProfileKey : public QObject
{
    Q_OBJECT

private slots:
    void split_data();
    void split();

    void decode_data();
    void decode();
    void decodeRejects_data();
    void decodeRejects();

    void roundTrip_data();
    void roundTrip();
    void storedFormIsStable();
    void encodeRejectsForeignCharacters_data();
    void encodeRejectsForeignCharacters();
};

// Taken together, the rows require the suffixes to be tried in a fixed order (.ib, .ora, .ms, then
// .my), each matched without regard to case and cut from the end at most once. The last one cut is
// reported, in lower case. For x.ora.ib, .ib is cut first, leaving x.ora; then .ora is cut,
// leaving x, so the suffix is .ora.
void TstProfileKey::split_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("suffix");

    QTest::newRow("no suffix") << "Kunde" << "Kunde" << "";
    QTest::newRow("ib") << "Kunde.ib" << "Kunde" << ".ib";
    QTest::newRow("ora") << "Kunde.ora" << "Kunde" << ".ora";
    QTest::newRow("ms") << "Kunde.ms" << "Kunde" << ".ms";
    QTest::newRow("upper-case ora") << "Kunde.ORA" << "Kunde" << ".ora";
    QTest::newRow("mixed-case ib") << "Kunde.Ib" << "Kunde" << ".ib";
    // A MySQL profile is chosen like the others.
    QTest::newRow("my") << "Kunde.my" << "Kunde" << ".my";
    QTest::newRow("upper-case my") << "Kunde.MY" << "Kunde" << ".my";
    QTest::newRow("ms before my is checked too early") << "x.ms.my" << "x.ms" << ".my";
    QTest::newRow("ms then ora loses both, ms wins") << "x.ms.ora" << "x" << ".ms";
    QTest::newRow("ib before ora is checked too early") << "x.ib.ora" << "x.ib" << ".ora";
    QTest::newRow("ora then ib loses both, ora wins") << "x.ora.ib" << "x" << ".ora";
    QTest::newRow("all three in list order") << "x.ib.ora.ms" << "x.ib.ora" << ".ms";
    QTest::newRow("all three in reverse order") << "x.ms.ora.ib" << "x" << ".ms";
    QTest::newRow("ora then ms keeps ora") << "x.ora.ms" << "x.ora" << ".ms";
    QTest::newRow("ms then ib loses ib only") << "x.ms.ib" << "x" << ".ms";
    QTest::newRow("same suffix twice cut once") << "x.ib.ib" << "x.ib" << ".ib";
    // A suffix only counts after a dot, so Testms keeps its whole name.
    QTest::newRow("suffix without dot is no suffix") << "Testms" << "Testms" << "";
    QTest::newRow("suffix alone") << ".ora" << "" << ".ora";
    QTest::newRow("empty key") << "" << "" << "";
    QTest::newRow("dot inside name") << "Kunde.alt.ms" << "Kunde.alt" << ".ms";
}

void TstProfileKey::split()
{
    QFETCH(QString, key);
    QFETCH(QString, name);
    QFETCH(QString, suffix);
    const ProfileKeyParts parts = SplitProfileKey(key);
    QCOMPARE(parts.name, name);
    QCOMPARE(parts.suffix, suffix);
}

void TstProfileKey::decode_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("password");

    // After the leading #, the digits are read in groups of three, and a trailing group shorter
    // than three is dropped. So #12 and #9 decode to empty, as does stored abc followed by 07
    // below. A field without the leading # comes back unchanged.
    QTest::newRow("hash alone") << "#" << "";
    QTest::newRow("hash and two digits") << "#12" << "";
    QTest::newRow("hash and one digit") << "#9" << "";
    QTest::newRow("not scrambled") << "geheim" << "geheim";
    QTest::newRow("empty field") << "" << "";

    // Built from the scrambling itself, so these rows hold whatever the key is.
    const auto stored = [](const QByteArray &cp1252) {
        return QChar(u'#') + QString::fromLatin1(BytesToDecimalText(ScrambleText(cp1252)));
    };
    QTest::newRow("plain ASCII") << stored("sysdba") << "sysdba";
    QTest::newRow("umlauts from Windows-1252") << stored("M\xfc\x6cler\xdf") << "Müllerß";
    QTest::newRow("euro sign byte") << stored("\x80") << "€";
    QTest::newRow("trailing digits ignored") << stored("abc") + "07" << "abc";
    // Byte 0x81 has no Windows-1252 character, and the row expects the code point with the same
    // number.
    QTest::newRow("undefined byte keeps its code") << stored("\x81") << QString(QChar(0x81));
}

void TstProfileKey::decode()
{
    QFETCH(QString, field);
    QFETCH(QString, password);
    QCOMPARE(DecodeProfilePassword(field), password);
}

void TstProfileKey::decodeRejects_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("message");
    // Each three-character group is checked as it stands, and the message quotes the bad group.
    // #065ab1 splits into 065 and ab1, so ab1 is named. A second # or a minus sign fails the same
    // way, so no sign is accepted.
    QTest::newRow("letters") << "#abc" << "Ungültige Zahl „abc“ im verschlüsselten Passwort";
    QTest::newRow("second group") << "#065ab1" << "Ungültige Zahl „ab1“ im verschlüsselten Passwort";
    QTest::newRow("umlaut in a group") << "#0ä5" << "Ungültige Zahl „0ä5“ im verschlüsselten Passwort";
    QTest::newRow("second hash") << "##65" << "Ungültige Zahl „#65“ im verschlüsselten Passwort";
    QTest::newRow("sign") << "#-12" << "Ungültige Zahl „-12“ im verschlüsselten Passwort";
}

void TstProfileKey::decodeRejects()
{
    QFETCH(QString, field);
    QFETCH(QString, message);
    try {
        DecodeProfilePassword(field);
        QFAIL("no error raised");
    } catch (const QuendraError &e) {
        QCOMPARE(e.message(), message);
    }
}

void TstProfileKey::roundTrip_data()
{
    QTest::addColumn<QString>("password");
    QTest::newRow("one letter") << "a";
    QTest::newRow("simple") << "masterkey";
    QTest::newRow("umlauts") << "Grüße aus Köln ÄÖÜ";
    QTest::newRow("signs of Windows-1252") << "€‚ƒ„…†‡ˆ‰Š‹ŒŽ‘’“”•–—˜™š›œžŸ";
    QTest::newRow("hash and semicolon") << "#1;2\"3";
    // Per the row names, these rows cover a password reaching and then passing the key's length.
    QTest::newRow("key length") << QString(30, u'k');
    QTest::newRow("longer than the key") << QString(31, u'x') + "ÿ";
    QTest::newRow("long") << QString(200, u'ä');
}

void TstProfileKey::roundTrip()
{
    QFETCH(QString, password);
    const QString stored = EncodeProfilePassword(password);
    QVERIFY(stored.startsWith(u'#'));
    // Each character becomes exactly three ASCII digits, so n characters are stored as 1 + 3n. For
    // example, masterkey (9 characters) gives 28.
    QCOMPARE(stored.size(), 1 + 3 * password.size());
    for (qsizetype i = 1; i < stored.size(); ++i)
        QVERIFY2(stored[i].isDigit() && stored[i].unicode() < 128, qPrintable(stored));
    QVERIFY(!stored.contains(password));
    QCOMPARE(DecodeProfilePassword(stored), password);
}

// Profile files written by other builds must still be read: the stored form
// of a password never changes.
void TstProfileKey::storedFormIsStable()
{
    QCOMPARE(EncodeProfilePassword("geheim"), QString("#054016030049027008"));
    QCOMPARE(DecodeProfilePassword("#054016030049027008"), QString("geheim"));
    // An empty password encodes to an empty string, not to a lone #.
    QCOMPARE(EncodeProfilePassword(""), QString());
}

void TstProfileKey::encodeRejectsForeignCharacters_data()
{
    QTest::addColumn<QString>("password");
    QTest::newRow("Polish l") << "Łódź";
    QTest::newRow("Greek") << "pass\u03a9";
    QTest::newRow("emoji") << "ab\U0001F600";
}

void TstProfileKey::encodeRejectsForeignCharacters()
{
    QFETCH(QString, password);
    // Characters outside Windows-1252 must raise QuendraError, including one beyond the BMP held
    // as a surrogate pair.
    QVERIFY_THROWS_EXCEPTION(QuendraError, EncodeProfilePassword(password));
}

QTEST_APPLESS_MAIN(TstProfileKey)

#include "tst_profilekey.moc"
