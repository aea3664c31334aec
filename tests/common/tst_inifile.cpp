/*
 * Tests IniFile, a reader and writer of INI text files. Most tests write bytes to a per-test file
 * in a temporary folder, load it, query or change entries, save, and compare the written bytes
 * exactly. Fixture files under the test data folder are used too. The expectations fix the lookup
 * rules, the choice between Windows-1252 and UTF-8, CRLF output and the preservation of unchanged
 * lines. The lookup rules are case-insensitive names, first occurrence wins, trimmed blanks and
 * skipped comments. Other tests check the German error texts, refused input, stop checks, and that
 * a failed save keeps the old file and leaves no temporary file behind.
 */
#include "common/Error.h"
#include "common/IniFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

namespace {

// Returns a marker instead of an empty array on failure, so an unreadable file never equals an
// expected empty content.
QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// Returns false if the file cannot be opened or fewer bytes were written than given. Callers wrap
// it in QVERIFY.
bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Joins QUENDRA_TEST_DATA to "/ini/" by adjacent literal concatenation, which requires that macro
// to expand to a string literal.
QString fixture(const QString &name)
{
    return QStringLiteral(QUENDRA_TEST_DATA "/ini/") + name;
}

using Entries = std::vector<std::pair<QString, QString>>;

} // namespace

// QTest calls init before every test function, and before each data row of a data-driven one.
class TestIniFile : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void lookup_data();
    void lookup();
    void fixtureContents();
    void entriesKeepFileOrderFirstWins();
    void unchangedFileIsWrittenBackByteForByte_data();
    void unchangedFileIsWrittenBackByteForByte();
    void lfOnlyFileIsWrittenWithCrLf();
    void changesKeepTheRestOfTheFile();
    void newFileIsUtf8();
    void windows1252FileStaysWindows1252();
    void windows1252FileSwitchesToUtf8ForForeignCharacter();
    void quotedValueIsKeptRaw();
    void boolValues_data();
    void boolValues();
    void intValues_data();
    void intValues();
    void setBoolAndInt();
    void removeKeyAndSection();
    void refusesWhatCannotStandInALine_data();
    void refusesWhatCannotStandInALine();
    void missingFileIsEmpty();
    void loadFailure_data();
    void loadFailure();
    void saveFailureLeavesOldFile_data();
    void saveFailureLeavesOldFile();
    void manyEntriesAreListedOnceEach();
    void stopCheckEndsReading();

private:
    // m_dir holds the files of all tests side by side, and init sets m_path afresh for each test.
    QTemporaryDir m_dir;
    QString m_path;
};

void TestIniFile::init()
{
    QVERIFY(m_dir.isValid());
    // Naming the file after the running test function keeps tests from reading each other's files.
    m_path = m_dir.filePath(QStringLiteral("%1.ini").arg(QString::fromLatin1(QTest::currentTestFunction())));
    // Rows of the same function share the file name, so any leftover file is removed. Tests that
    // expect a new file, such as newFileIsUtf8, then start from nothing.
    QFile::remove(m_path);
}

void TestIniFile::lookup_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value"); // a null string: the key is not found

    // A well-formed CRLF file whose section and key are looked up in several letter cases below.
    const QByteArray basic = "[Datenbanken]\r\nZentrale=zentrale.gdb\r\n";
    QTest::newRow("exact") << basic << "Datenbanken" << "Zentrale" << "zentrale.gdb";
    QTest::newRow("section case") << basic << "DATENBANKEN" << "Zentrale" << "zentrale.gdb";
    QTest::newRow("key case") << basic << "Datenbanken" << "zENTRALE" << "zentrale.gdb";
    QTest::newRow("missing key") << basic << "Datenbanken" << "Filiale" << QString();
    QTest::newRow("missing section") << basic << "Andere" << "Zentrale" << QString();
    // A UTF-8 key starting with an upper-case umlaut is found through a different case form, so
    // case folding covers non-ASCII letters.
    QTest::newRow("umlaut key case") << QByteArray("[S]\r\n\xC3\x84nderung=1\r\n") << "s" << QString::fromUtf16(u"\u00E4NDERUNG") << "1";
    // Keys that differ only in case count as one, and the first wins. The next row shows that a
    // repeated section header is not merged, so its keys stay unreachable.
    QTest::newRow("first key wins") << QByteArray("[S]\r\nk=1\r\nK=2\r\n") << "S" << "k" << "1";
    QTest::newRow("first section wins") << QByteArray("[S]\r\na=1\r\n[s]\r\nb=2\r\n") << "S" << "b" << QString();
    QTest::newRow("blanks around key and value")
        << QByteArray("[S]\r\n \t key \t=  a b \t\r\n") << "S" << "key" << "a b";
    // Only spaces and tabs are trimmed, so the no-break spaces around the value stay.
    QTest::newRow("no-break space is no blank")
        << QByteArray("[S]\r\nk=\xC2\xA0x\xC2\xA0\r\n") << "S" << "k" << QString::fromUtf16(u"\u00A0x\u00A0");
    QTest::newRow("blanks around section name") << QByteArray("[ S ]\r\nk=v\r\n") << "s" << "k" << "v";
    QTest::newRow("value with equals sign") << QByteArray("[S]\r\nk=a=b\r\n") << "S" << "k" << "a=b";
    QTest::newRow("empty value") << QByteArray("[S]\r\nk=\r\n") << "S" << "k" << "";
    // Values are returned raw, and quotes are never stripped, even when one pair encloses the
    // whole value.
    QTest::newRow("quotes are kept") << QByteArray("[S]\r\nk=\"db\";user;\"pw\"\r\n") << "S" << "k" << "\"db\";user;\"pw\"";
    QTest::newRow("one pair of quotes is kept") << QByteArray("[S]\r\nk=\"x\"\r\n") << "S" << "k" << "\"x\"";
    // A line whose first non-blank character is ';' is a comment, so ";k" never becomes a key.
    QTest::newRow("comment is no entry") << QByteArray("[S]\r\n;k=v\r\n") << "S" << ";k" << QString();
    QTest::newRow("indented comment") << QByteArray("[S]\r\n  ;k=v\r\n") << "S" << ";k" << QString();
    // A line without '=' is skipped, and the next line still yields k.
    QTest::newRow("line without equals") << QByteArray("[S]\r\nk\r\nk=v\r\n") << "S" << "k" << "v";
    // Entries before the first header belong to no section, and even the empty section name cannot
    // reach them.
    QTest::newRow("entry before any section not readable")
        << QByteArray("k=v\r\n[S]\r\n") << "" << "k" << QString();
    // Lone LF and lone CR both end lines, as does the end of the file.
    QTest::newRow("LF line ends") << QByteArray("[S]\na=1\nb=2\n") << "S" << "b" << "2";
    QTest::newRow("CR line ends") << QByteArray("[S]\ra=1\rb=2\r") << "S" << "b" << "2";
    QTest::newRow("no final line break") << QByteArray("[S]\r\nb=2") << "S" << "b" << "2";
    // Text that is not valid UTF-8 is read as Windows-1252, where 0x80 is the euro sign.
    QTest::newRow("Windows-1252 value") << QByteArray("[S]\r\nk=M\xFCller \x80\r\n") << "S" << "k" << QString::fromUtf16(u"M\u00FCller \u20AC");
    QTest::newRow("UTF-8 value") << QByteArray("[S]\r\nk=M\xC3\xBCller \xE2\x82\xAC\r\n") << "S" << "k" << QString::fromUtf16(u"M\u00FCller \u20AC");
    QTest::newRow("UTF-8 with BOM") << QByteArray("\xEF\xBB\xBF[S]\r\nk=\xC3\xBC\r\n") << "S" << "k" << QString::fromUtf16(u"\u00FC");
    // A BOM alone does not force UTF-8. Text after it that is not valid UTF-8 is still read as
    // Windows-1252.
    QTest::newRow("BOM before Windows-1252 text") << QByteArray("\xEF\xBB\xBF[S]\r\nk=\xFC\r\n") << "S" << "k" << QString::fromUtf16(u"\u00FC");
    // A header missing its closing bracket still opens section "S".
    QTest::newRow("header without closing bracket") << QByteArray("[S\r\nk=v\r\n") << "S" << "k" << "v";
}

void TestIniFile::lookup()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QVERIFY(writeBytes(m_path, bytes));
    IniFile ini(m_path);
    QVERIFY2(ini.load(), qPrintable(ini.errorText()));
    // contains and value must agree: a null expected value means not found, and then the given
    // default comes back.
    QCOMPARE(ini.contains(section, key), !value.isNull());
    QCOMPARE(ini.value(section, key, QStringLiteral("<default>")), value.isNull() ? QStringLiteral("<default>") : value);
}

void TestIniFile::fixtureContents()
{
    // The fixture is only loaded here, never saved, so it can be read in place.
    IniFile ini(fixture(QStringLiteral("windows1252.ini")));
    QVERIFY2(ini.load(), qPrintable(ini.errorText()));
    QVERIFY(!ini.isUtf8());
    QCOMPARE(ini.sections(), (QStringList{"Datenbanken", "Einstellungen"}));
    const Entries expected{
        {"Zentrale", "/daten/zentrale.gdb;sysdba;"},
        {QString::fromUtf16(u"Filiale M\u00FCnchen.ora"), QString::fromUtf16(u"\"M\u00FCnchen\";scott;\"ti;ger\"")},
        {"Kasse.ms", "kasse01;warenwirtschaft"}};
    // entries keeps file order and the key spelling of the file, though the section is asked for
    // in lower case.
    QCOMPARE(ini.entries(QStringLiteral("datenbanken")), expected);
    QCOMPARE(ini.value(QStringLiteral("Einstellungen"), QStringLiteral("zeichensatz")), QStringLiteral("WIN1252"));
    QCOMPARE(ini.value(QStringLiteral("Einstellungen"), QString::fromUtf16(u"W\u00C4HRUNG")), QString::fromUtf16(u"\u20AC"));
    // "Version=3" stands before the first section.
    QVERIFY(!ini.contains(QString(), QStringLiteral("Version")));

    // A UTF-8 file with a BOM reports isUtf8 and decodes multibyte values.
    IniFile utf8(fixture(QStringLiteral("utf8_bom.ini")));
    QVERIFY(utf8.load());
    QVERIFY(utf8.isUtf8());
    QCOMPARE(utf8.value(QStringLiteral("Datenbanken"), QString::fromUtf16(u"K\u00F6ln")), QString::fromUtf16(u"k\u00F6ln.gdb"));
    QCOMPARE(utf8.value(QStringLiteral("Datenbanken"), QStringLiteral("Test")), QString::fromUtf16(u"\u20AC"));
}

void TestIniFile::entriesKeepFileOrderFirstWins()
{
    // "[b]" repeats section "B" and "Z=3" repeats key "z". Neither is listed, and the repeated
    // section's key q is not merged in.
    QVERIFY(writeBytes(m_path, "[B]\r\nz=1\r\na=2\r\nZ=3\r\nm=4\r\n[A]\r\nx=1\r\n[b]\r\nq=9\r\n"));
    IniFile ini(m_path);
    QVERIFY(ini.load());
    QCOMPARE(ini.sections(), (QStringList{"B", "A"}));
    QCOMPARE(ini.keys(QStringLiteral("b")), (QStringList{"z", "a", "m"}));
    const Entries expected{{"z", "1"}, {"a", "2"}, {"m", "4"}};
    QCOMPARE(ini.entries(QStringLiteral("B")), expected);
    // An unknown section gives an empty list, not an error.
    QVERIFY(ini.keys(QStringLiteral("missing")).isEmpty());
}

void TestIniFile::unchangedFileIsWrittenBackByteForByte_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("utf8");
    QTest::newRow("Windows-1252 with comments and odd blanks") << "windows1252.ini" << false;
    QTest::newRow("UTF-8 with BOM") << "utf8_bom.ini" << true;
    QTest::newRow("BOM before Windows-1252 text") << "bom_windows1252.ini" << false;
}

void TestIniFile::unchangedFileIsWrittenBackByteForByte()
{
    QFETCH(QString, file);
    QFETCH(bool, utf8);
    const QByteArray original = readBytes(fixture(file));
    QVERIFY(writeBytes(m_path, original));
    IniFile ini(m_path);
    QVERIFY(ini.load());
    QCOMPARE(ini.isUtf8(), utf8);
    // Saving unchanged content must reproduce the original bytes, including comments, odd blanks
    // and any BOM.
    QVERIFY2(ini.save(), qPrintable(ini.errorText()));
    QCOMPARE(readBytes(m_path), original);

    // Setting every value to what it already is changes nothing either.
    for (const QString &section : ini.sections()) {
        // Setting values to what they already hold must leave each line's text as read, so the
        // second save matches as well.
        for (const auto &[key, value] : ini.entries(section))
            ini.setValue(section, key, value);
    }
    QVERIFY(ini.save());
    QCOMPARE(readBytes(m_path), original);
}

void TestIniFile::lfOnlyFileIsWrittenWithCrLf()
{
    // The fixture is copied first, because the save below would otherwise overwrite it.
    QVERIFY(writeBytes(m_path, readBytes(fixture(QStringLiteral("lf_only.ini")))));
    IniFile ini(m_path);
    QVERIFY(ini.load());
    QCOMPARE(ini.value(QStringLiteral("ALLGEMEIN"), QStringLiteral("letzte")), QStringLiteral("a.ini"));
    // "1" reads as true, and the lookup ignores the case of section and key.
    QCOMPARE(ini.boolValue(QStringLiteral("Allgemein"), QStringLiteral("Startpasswort"), false), true);
    QVERIFY(ini.save());
    // Every line now ends in CRLF, and the later "[allgemein]" block stays separate with its own
    // value.
    QCOMPARE(readBytes(m_path),
             QByteArray("[Allgemein]\r\nStartpasswort=1\r\nLetzte=a.ini\r\n[allgemein]\r\nLetzte=b.ini\r\n"));
}

void TestIniFile::changesKeepTheRestOfTheFile()
{
    QVERIFY(writeBytes(m_path,
                       "; Kopf\r\n"
                       "[Fenster]\r\n"
                       "  Links = 10  \r\n"
                       "Oben=20\r\n"
                       "; Ende Fenster\r\n"
                       "\r\n"
                       "[Zuletzt]\r\n"
                       "Datei1=a.ini\r\n"));
    IniFile ini(m_path);
    QVERIFY(ini.load());
    ini.setValue(QStringLiteral("FENSTER"), QStringLiteral("oben"), QStringLiteral("25"));   // changed, file spelling kept
    ini.setValue(QStringLiteral("Fenster"), QStringLiteral("Breite"), QStringLiteral("800")); // new key in a section
    ini.setValue(QStringLiteral("Neu"), QStringLiteral("Schalter"), QStringLiteral("1"));     // new section
    // A changed value is visible before saving, under any case of section and key.
    QCOMPARE(ini.value(QStringLiteral("fenster"), QStringLiteral("OBEN")), QStringLiteral("25"));
    QVERIFY(ini.save());
    // The changed line is rewritten in the file's key spelling. The new key goes after the
    // section's closing comment and before the blank line, and the new section is appended at the
    // end.
    QCOMPARE(readBytes(m_path),
             QByteArray("; Kopf\r\n"
                        "[Fenster]\r\n"
                        "  Links = 10  \r\n"
                        "Oben=25\r\n"
                        "; Ende Fenster\r\n"
                        "Breite=800\r\n"
                        "\r\n"
                        "[Zuletzt]\r\n"
                        "Datei1=a.ini\r\n"
                        "[Neu]\r\n"
                        "Schalter=1\r\n"));

    // Reloading shows the untouched line "  Links = 10  " still reads as "10", with the new key
    // after the old ones.
    IniFile again(m_path);
    QVERIFY(again.load());
    QCOMPARE(again.keys(QStringLiteral("Fenster")), (QStringList{"Links", "Oben", "Breite"}));
    QCOMPARE(again.value(QStringLiteral("Fenster"), QStringLiteral("Links")), QStringLiteral("10"));
}

void TestIniFile::newFileIsUtf8()
{
    // Loading a file that does not exist succeeds and starts in UTF-8 mode.
    IniFile ini(m_path);
    QVERIFY(ini.load());
    QVERIFY(ini.isUtf8());
    ini.setValue(QStringLiteral("S"), QString::fromUtf16(u"Schl\u00FCssel"), QString::fromUtf16(u"\u20AC"));
    QVERIFY2(ini.save(), qPrintable(ini.errorText()));
    // No BOM is written for a new UTF-8 file.
    QCOMPARE(readBytes(m_path), QByteArray("[S]\r\nSchl\xC3\xBCssel=\xE2\x82\xAC\r\n"));
}

void TestIniFile::windows1252FileStaysWindows1252()
{
    // A lone 0xE4 is not valid UTF-8, so the file loads as Windows-1252.
    QVERIFY(writeBytes(m_path, "[S]\r\nalt=\xE4\r\n"));
    IniFile ini(m_path);
    QVERIFY(ini.load());
    QVERIFY(!ini.isUtf8());
    ini.setValue(QStringLiteral("S"), QStringLiteral("neu"), QString::fromUtf16(u"\u00DF\u20AC"));
    QVERIFY(ini.save());
    QVERIFY(!ini.isUtf8());
    // Both new characters exist in Windows-1252, so they are written as the single bytes 0xDF and
    // 0x80, and the encoding is kept.
    QCOMPARE(readBytes(m_path), QByteArray("[S]\r\nalt=\xE4\r\nneu=\xDF\x80\r\n"));
}

void TestIniFile::windows1252FileSwitchesToUtf8ForForeignCharacter()
{
    QVERIFY(writeBytes(m_path, "[S]\r\nalt=\xE4\r\n"));
    IniFile ini(m_path);
    QVERIFY(ini.load());
    // These characters have no Windows-1252 form, so saving switches the whole file to UTF-8.
    ini.setValue(QStringLiteral("S"), QStringLiteral("neu"), QString::fromUtf16(u"\u0141\u00F3d\u017A"));
    QVERIFY(ini.save());
    QVERIFY(ini.isUtf8());
    // The existing line is re-encoded too: 0xE4 becomes its two-byte UTF-8 form, and no BOM is
    // added.
    QCOMPARE(readBytes(m_path), QByteArray("[S]\r\nalt=\xC3\xA4\r\nneu=\xC5\x81\xC3\xB3\x64\xC5\xBA\r\n"));

    // A fresh load recognises the file as UTF-8 from its content.
    IniFile again(m_path);
    QVERIFY(again.load());
    QVERIFY(again.isUtf8());
    QCOMPARE(again.value(QStringLiteral("S"), QStringLiteral("alt")), QString::fromUtf16(u"\u00E4"));
    QCOMPARE(again.value(QStringLiteral("S"), QStringLiteral("neu")), QString::fromUtf16(u"\u0141\u00F3d\u017A"));
}

void TestIniFile::quotedValueIsKeptRaw()
{
    const QString text = QStringLiteral("\"db\";user;\"pw\"");
    // No load happens first. setValue and save work on a file that does not exist yet.
    IniFile ini(m_path);
    ini.setValue(QStringLiteral("Datenbanken"), QStringLiteral("Zentrale"), text);
    QVERIFY(ini.save());
    // Quotes and semicolons are written as given, without escaping, and read back unchanged.
    QCOMPARE(readBytes(m_path), QByteArray("[Datenbanken]\r\nZentrale=\"db\";user;\"pw\"\r\n"));
    IniFile again(m_path);
    QVERIFY(again.load());
    QCOMPARE(again.value(QStringLiteral("Datenbanken"), QStringLiteral("Zentrale")), text);
}

void TestIniFile::boolValues_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("defaultValue");
    QTest::addColumn<bool>("expected");

    // boolValue understands 1/0, true/false and Ja/Nein in any letter case.
    QTest::newRow("1") << QByteArray("b=1") << false << true;
    QTest::newRow("0") << QByteArray("b=0") << true << false;
    QTest::newRow("true") << QByteArray("b=true") << false << true;
    QTest::newRow("FALSE") << QByteArray("b=FALSE") << true << false;
    QTest::newRow("Ja") << QByteArray("b=Ja") << false << true;
    QTest::newRow("NEIN") << QByteArray("b=NEIN") << true << false;
    // Any other number, negative ones included, counts as true.
    QTest::newRow("other number") << QByteArray("b=2") << false << true;
    QTest::newRow("minus one") << QByteArray("b=-1") << false << true;
    // Blanks around key and value are trimmed before the value is parsed.
    QTest::newRow("blanks") << QByteArray("b =  0 ") << true << false;
    // An unrecognised word, an empty value or a missing key all return the default.
    QTest::newRow("word keeps default true") << QByteArray("b=vielleicht") << true << true;
    QTest::newRow("word keeps default false") << QByteArray("b=vielleicht") << false << false;
    QTest::newRow("empty keeps default") << QByteArray("b=") << true << true;
    QTest::newRow("missing keeps default") << QByteArray("c=0") << true << true;
}

void TestIniFile::boolValues()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, defaultValue);
    QFETCH(bool, expected);
    QVERIFY(writeBytes(m_path, "[S]\r\n" + line + "\r\n"));
    IniFile ini(m_path);
    QVERIFY(ini.load());
    QCOMPARE(ini.boolValue(QStringLiteral("S"), QStringLiteral("b"), defaultValue), expected);
}

void TestIniFile::intValues_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("expected");

    QTest::newRow("number") << QByteArray("i=42") << 42;
    // Blanks are trimmed and a minus sign is accepted.
    QTest::newRow("negative with blanks") << QByteArray("i = -7 ") << -7;
    // Trailing text, an empty value and a number above 2147483647 all return the default.
    QTest::newRow("trailing text") << QByteArray("i=12abc") << -1;
    QTest::newRow("empty") << QByteArray("i=") << -1;
    QTest::newRow("too large") << QByteArray("i=99999999999") << -1;
    QTest::newRow("missing") << QByteArray("j=5") << -1;
}

void TestIniFile::intValues()
{
    QFETCH(QByteArray, line);
    QFETCH(int, expected);
    QVERIFY(writeBytes(m_path, "[S]\r\n" + line + "\r\n"));
    IniFile ini(m_path);
    QVERIFY(ini.load());
    QCOMPARE(ini.intValue(QStringLiteral("S"), QStringLiteral("i"), -1), expected);
}

void TestIniFile::setBoolAndInt()
{
    IniFile ini(m_path);
    ini.setBoolValue(QStringLiteral("S"), QStringLiteral("an"), true);
    ini.setBoolValue(QStringLiteral("S"), QStringLiteral("aus"), false);
    ini.setIntValue(QStringLiteral("S"), QStringLiteral("zahl"), -12345);
    QVERIFY(ini.save());
    // setBoolValue writes "1" or "0" and setIntValue writes plain decimal. Keys of a new section
    // appear in the order they were set.
    QCOMPARE(readBytes(m_path), QByteArray("[S]\r\nan=1\r\naus=0\r\nzahl=-12345\r\n"));
}

void TestIniFile::removeKeyAndSection()
{
    // Section A holds k and K, and "[a]" later repeats the section.
    QVERIFY(writeBytes(m_path, "[A]\r\nk=1\r\nx=2\r\nK=3\r\n[B]\r\ny=1\r\n[a]\r\nz=1\r\n"));
    IniFile ini(m_path);
    QVERIFY(ini.load());
    // Removing "K" from "a" removes k, and the expected bytes show the line "K=3" is dropped as
    // well.
    ini.removeKey(QStringLiteral("a"), QStringLiteral("K"));
    QVERIFY(!ini.contains(QStringLiteral("A"), QStringLiteral("k")));
    QCOMPARE(ini.value(QStringLiteral("A"), QStringLiteral("x")), QStringLiteral("2"));
    // Removing from a section that does not exist changes nothing and raises no error.
    ini.removeKey(QStringLiteral("nicht da"), QStringLiteral("k"));
    QVERIFY(ini.save());
    QCOMPARE(readBytes(m_path), QByteArray("[A]\r\nx=2\r\n[B]\r\ny=1\r\n[a]\r\nz=1\r\n"));

    // The expected bytes show both the "[A]" block and the later "[a]" block removed.
    ini.removeSection(QStringLiteral("A"));
    QVERIFY(!ini.sectionExists(QStringLiteral("a")));
    QCOMPARE(ini.sections(), QStringList{"B"});
    QVERIFY(ini.save());
    QCOMPARE(readBytes(m_path), QByteArray("[B]\r\ny=1\r\n"));
}

void TestIniFile::refusesWhatCannotStandInALine_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");

    // Each row would break the line structure if it were written: a line break, a '=' or leading
    // '[' or ';' in a key, an empty or blank key, or a ']' or line break in a section name.
    QTest::newRow("value with LF") << "S" << "k" << "a\n[Andere]\nk=b";
    QTest::newRow("value with CR") << "S" << "k" << "a\rb";
    QTest::newRow("key with equals") << "S" << "a=b" << "v";
    QTest::newRow("empty key") << "S" << "" << "v";
    QTest::newRow("blank key") << "S" << "  " << "v";
    QTest::newRow("key starting with bracket") << "S" << "[k" << "v";
    QTest::newRow("key starting with semicolon") << "S" << " ;k" << "v";
    QTest::newRow("key with LF") << "S" << "k\nx" << "v";
    QTest::newRow("section with bracket") << "S]x" << "k" << "v";
    QTest::newRow("section with LF") << "S\nx" << "k" << "v";
}

void TestIniFile::refusesWhatCannotStandInALine()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    const QByteArray original("[S]\r\nk=alt\r\n");
    QVERIFY(writeBytes(m_path, original));
    IniFile ini(m_path);
    QVERIFY(ini.load());
    // setValue throws on refused input and leaves the stored value untouched.
    QVERIFY_THROWS_EXCEPTION(QuendraError, ini.setValue(section, key, value));
    QCOMPARE(ini.value(QStringLiteral("S"), QStringLiteral("k")), QStringLiteral("alt"));
    // Saving after the refused call writes the original bytes unchanged.
    QVERIFY(ini.save());
    QCOMPARE(readBytes(m_path), original);
}

void TestIniFile::missingFileIsEmpty()
{
    // A missing file is no error: load succeeds, there are no sections, defaults come back, and
    // errorText stays empty.
    IniFile ini(m_dir.filePath(QStringLiteral("gibt-es-nicht.ini")));
    QVERIFY(ini.load());
    QVERIFY(ini.sections().isEmpty());
    QCOMPARE(ini.value(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("d")), QStringLiteral("d"));
    QVERIFY(ini.errorText().isEmpty());
}

void TestIniFile::loadFailure_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("folder") << "folder";
    if (::geteuid() != 0) // root reads every file
        QTest::newRow("unreadable file") << "unreadable";
}

void TestIniFile::loadFailure()
{
    QFETCH(QString, kind);
    QString path = m_path;
    if (kind == QLatin1String("folder")) {
        // A folder at the file's path cannot be read as a file.
        QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("ordner.ini")));
        path = m_dir.filePath(QStringLiteral("ordner.ini"));
    } else {
        QVERIFY(writeBytes(path, "[S]\r\nk=v\r\n"));
        // The owner may only write, so reading fails, which is why this row is skipped for root.
        QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
    }
    IniFile ini(path);
    QVERIFY(!ini.load());
    // The error text names the path that failed.
    QVERIFY2(ini.errorText().contains(QStringLiteral("konnte nicht gelesen werden")), qPrintable(ini.errorText()));
    QVERIFY(ini.errorText().contains(path));
}

void TestIniFile::saveFailureLeavesOldFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("folder missing") << "missing";
    QTest::newRow("folder is a file") << "file";
    QTest::newRow("target is a folder") << "target folder";
    if (::geteuid() != 0) // root writes into read-only folders
        QTest::newRow("read-only folder") << "read-only";
}

void TestIniFile::saveFailureLeavesOldFile()
{
    QFETCH(QString, kind);
    // Each row gets its own folder so the check for leftover files at the end sees only this row's
    // files.
    const QString base = m_dir.filePath(QStringLiteral("save-") + kind);
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("save-") + kind));
    QString path;
    QByteArray oldBytes;
    if (kind == QLatin1String("missing")) {
        // The parent folders do not exist, and the save is expected to fail rather than create
        // them.
        path = base + QStringLiteral("/nicht/da/x.ini");
    } else if (kind == QLatin1String("file")) {
        QVERIFY(writeBytes(base + QStringLiteral("/datei"), "kein Ordner"));
        // A plain file stands where the folder should be.
        path = base + QStringLiteral("/datei/x.ini");
    } else if (kind == QLatin1String("target folder")) {
        path = base + QStringLiteral("/x.ini");
        // The target name is taken by a folder, which must still be there afterwards.
        QVERIFY(QDir(base).mkdir(QStringLiteral("x.ini")));
    } else {
        path = base + QStringLiteral("/x.ini");
        oldBytes = "[S]\r\nk=alt\r\n";
        QVERIFY(writeBytes(path, oldBytes));
        // The folder becomes read-only with an old file inside. The save must fail and leave the
        // old bytes.
        QVERIFY(QFile::setPermissions(base, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    }

    IniFile ini(path);
    // Only the read-only row has content to load first.
    if (!oldBytes.isEmpty())
        QVERIFY(ini.load());
    ini.setValue(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("neu"));
    const bool saved = ini.save();
    // Write access is restored right after the save and before the checks. This way the temporary
    // folder can still be removed even if a check below fails.
    if (kind == QLatin1String("read-only"))
        QFile::setPermissions(base, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QVERIFY(!saved);
    QVERIFY2(ini.errorText().startsWith(QStringLiteral("Die Inidatei \u201E") + path + QStringLiteral("\u201C konnte nicht geschrieben werden")),
             qPrintable(ini.errorText()));
    if (!oldBytes.isEmpty())
        QCOMPARE(readBytes(path), oldBytes);
    if (kind == QLatin1String("target folder"))
        QVERIFY(QFileInfo(path).isDir());
    // No temporary file is left behind.
    QStringList left = QDir(base).entryList(QDir::Files | QDir::Hidden);
    // "datei" and "x.ini" are files the row created itself. Any other file, hidden ones included,
    // is a leftover temporary file.
    left.removeAll(QStringLiteral("datei"));
    left.removeAll(QStringLiteral("x.ini"));
    QCOMPARE(left, QStringList());
}

void TestIniFile::manyEntriesAreListedOnceEach()
{
    // 100,000 profiles, every tenth key repeated further down in other
    // letter case: each key once, with its first value, in file order.
    QByteArray file("[Datenbanken]\r\n");
    // Writes 100,000 keys Profil0 to Profil99999, then 10,000 upper-case repeats with another
    // value.
    for (int i = 0; i < 100000; ++i)
        file += "Profil" + QByteArray::number(i) + "=/db/" + QByteArray::number(i) + ".fdb\r\n";
    for (int i = 0; i < 100000; i += 10)
        file += "PROFIL" + QByteArray::number(i) + "=/anders.fdb\r\n";
    QVERIFY(writeBytes(m_path, file));
    IniFile ini(m_path);
    QVERIFY(ini.load());
    const Entries entries = ini.entries(QStringLiteral("datenbanken"));
    // The repeats are neither added nor allowed to replace the first value, so index 99990 keeps
    // "/db/99990.fdb".
    QCOMPARE(entries.size(), std::size_t(100000));
    QCOMPARE(entries.front(), (std::pair<QString, QString>{QStringLiteral("Profil0"), QStringLiteral("/db/0.fdb")}));
    QCOMPARE(entries[99990], (std::pair<QString, QString>{QStringLiteral("Profil99990"), QStringLiteral("/db/99990.fdb")}));
    QCOMPARE(entries.back(), (std::pair<QString, QString>{QStringLiteral("Profil99999"), QStringLiteral("/db/99999.fdb")}));
}

void TestIniFile::stopCheckEndsReading()
{
    QByteArray file("[Datenbanken]\r\n");
    for (int i = 0; i < 20000; ++i)
        file += "P" + QByteArray::number(i) + "=x\r\n";
    QVERIFY(writeBytes(m_path, file));

    IniFile stopped(m_path);
    int asked = 0;
    // The check returns true on its second call. load then fails with the abort message and keeps
    // no sections.
    stopped.setStopCheck([&asked] { return ++asked == 2; });
    QVERIFY(!stopped.load());
    // load stops asking once the check has returned true.
    QCOMPARE(asked, 2);
    QCOMPARE(stopped.errorText(), QStringLiteral("Das Lesen der Inidatei \u201E%1\u201C wurde abgebrochen.").arg(m_path));
    QVERIFY(stopped.sections().isEmpty());

    IniFile read(m_path);
    // A check that always returns false lets all 20,000 keys load.
    read.setStopCheck([] { return false; });
    QVERIFY(read.load());
    QCOMPARE(read.keys(QStringLiteral("Datenbanken")).size(), 20000);
}

// QTEST_GUILESS_MAIN creates a QCoreApplication and runs the tests, with no locale setting of its
// own.
QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
