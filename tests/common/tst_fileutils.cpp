/*
 * Tests the file helpers FindFiles, BytesToDecimalText, DecimalTextToBytes and ScrambleText with
 * Qt Test. initTestCase builds one temporary tree that all the FindFiles cases share. The tree
 * holds files and folders in mixed letter case, dot names and a subfolder, and each case lists it
 * through a mask appended to its path. The data functions feed rows to the slot of the same name.
 * The decimal tests fix the three-digits-per-byte format and the German messages for refused
 * input. The scramble tests check that ScrambleText undoes itself and check the layout of the key
 * it XORs with. main forces the C locale before Qt starts so the date texts come out the same on
 * every machine.
 */
#include "common/Error.h"
#include "common/FileUtils.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// QTest runs the private slots in declaration order, after initTestCase. Each _data slot supplies
// the rows for the slot whose name lacks that suffix.
class TstFileUtils : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void findFiles_data();
    void findFiles();
    void findFilesAppendsWithoutClear();
    void findFilesSizesAndDatesAlign();
    void findFilesMissingFolder_data();
    void findFilesMissingFolder();

    void bytesToDecimalText_data();
    void bytesToDecimalText();
    void everyByteRoundTrips();
    void decimalTextToBytes_data();
    void decimalTextToBytes();
    void decimalTextToBytesRejects_data();
    void decimalTextToBytesRejects();

    void scrambleRoundTrip_data();
    void scrambleRoundTrip();
    void scrambleKeyCharacterGivesZero();
    void scrambleChangesEveryPosition();

private:
    // The default one-byte content is why d.txt is reported with size "1" in
    // findFilesAppendsWithoutClear.
    void makeFile(const QString &relative, const QByteArray &content = "x");

    // Lives as long as the test object and is filled once by initTestCase, so the FindFiles rows
    // all expect the same fixed set of entries.
    QTemporaryDir m_dir;
};

void TstFileUtils::makeFile(const QString &relative, const QByteArray &content)
{
    QFile f(m_dir.filePath(relative));
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(f.fileName()));
    QCOMPARE(f.write(content), content.size());
}

void TstFileUtils::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The names mix the letter case of the .csv extension and include dot-prefixed files, a double
    // extension and a name without any dot. This lets the masks tell case-insensitive and
    // dot-aware matching apart.
    const QStringList files = {"a.csv", "B.CSV", "c.Csv", "d.txt", "e.txt.bak", ".hidden.csv", ".profile",
                               "noext", "readme.md"};
    for (const QString &name : files)
        makeFile(name);
    QDir root(m_dir.path());
    // "sub.csv" is a folder that matches *.csv and ".git" is a dot folder, so the folder modes
    // have entries to separate from files.
    QVERIFY(root.mkdir("sub"));
    QVERIFY(root.mkdir("sub.csv"));
    QVERIFY(root.mkdir(".git"));
    // These files must never appear in the root listings, which shows that FindFiles does not
    // descend into subfolders.
    makeFile("sub/x.csv");
    makeFile("sub/Y.TXT");
}

void TstFileUtils::findFiles_data()
{
    QTest::addColumn<QString>("mask");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("expected");

    // A mask matching everything in the root gives all nine files and no "." or ".." entries.
    const QStringList allFiles = {".hidden.csv", ".profile", "B.CSV", "a.csv", "c.Csv", "d.txt", "e.txt.bak",
                                  "noext", "readme.md"};
    // Folders come back with a trailing backslash, which is how the expectations tell them from
    // files.
    const QStringList allFolders = {".git\\", "sub.csv\\", "sub\\"};
    QStringList everything = allFiles + allFolders;

    QTest::newRow("csv files, any case, dot files too")
        << "/*.csv" << int(ffFilesOnly) << QStringList{".hidden.csv", "B.CSV", "a.csv", "c.Csv"};
    QTest::newRow("csv entries with folder") << "/*.csv" << int(ffAll)
                                             << QStringList{".hidden.csv", "B.CSV", "a.csv", "c.Csv", "sub.csv\\"};
    QTest::newRow("csv folders only") << "/*.csv" << int(ffFoldersOnly) << QStringList{"sub.csv\\"};
    // "*.*" also matches names with no dot at all, such as "noext" and the folder "sub".
    QTest::newRow("star dot star lists names without dot") << "/*.*" << int(ffAll) << everything;
    // An empty name after the last separator is treated as "*.*", with either kind of separator.
    QTest::newRow("trailing slash means star dot star") << "/" << int(ffAll) << everything;
    QTest::newRow("trailing backslash means star dot star") << "\\" << int(ffAll) << everything;
    QTest::newRow("files only never lists folders") << "/*" << int(ffFilesOnly) << allFiles;
    QTest::newRow("folders only") << "/*" << int(ffFoldersOnly) << allFolders;
    // "?" stands for exactly one character before ".csv", so ".hidden.csv" is left out.
    QTest::newRow("question mark is exactly one character")
        << "/?.csv" << int(ffFilesOnly) << QStringList{"B.CSV", "a.csv", "c.Csv"};
    // The mask has to match the whole name, so "e.txt.bak" is not found by "*.txt".
    QTest::newRow("txt does not find txt.bak") << "/*.txt" << int(ffAll) << QStringList{"d.txt"};
    // "NAME.*" also accepts the bare name without a dot, compared without regard to case.
    QTest::newRow("name dot star finds name without extension") << "/NOEXT.*" << int(ffAll) << QStringList{"noext"};
    QTest::newRow("exact name without regard to case") << "/A.CSV" << int(ffAll) << QStringList{"a.csv"};
    QTest::newRow("backslash separates the folder") << "\\*.md" << int(ffAll) << QStringList{"readme.md"};
    // A subfolder listing has no "." or ".." entries either.
    QTest::newRow("subfolder has no dot entries") << "/sub/*.*" << int(ffAll) << QStringList{"Y.TXT", "x.csv"};
    QTest::newRow("subfolder with backslashes") << "\\sub\\*.txt" << int(ffAll) << QStringList{"Y.TXT"};
    QTest::newRow("nothing matches") << "/*.xls" << int(ffAll) << QStringList{};
    // A mode value not used by the other rows yields an empty list, and the clear flag still
    // removes the stale line.
    QTest::newRow("unknown mode lists nothing") << "/*.*" << 7 << QStringList{};
}

void TstFileUtils::findFiles()
{
    QFETCH(QString, mask);
    QFETCH(int, mode);
    QFETCH(QStringList, expected);

    // Because clear is true, the stale line must vanish in every row, including rows that expect
    // an empty list.
    QStringList list{"stale line"};
    FindFiles(list, m_dir.path() + mask, mode, true);
    // Sorting both sides makes the comparison independent of the order the directory returns its
    // entries in.
    list.sort();
    expected.sort();
    QCOMPARE(list, expected);
}

void TstFileUtils::findFilesAppendsWithoutClear()
{
    // With clear false, FindFiles must append to all three lists in step, so index 1 of each list
    // describes d.txt.
    QStringList list{"keep me"};
    QStringList sizes{"11"};
    QStringList dates{"01.01.00 00:00:00"};
    FindFiles(list, m_dir.path() + "/*.txt", ffFilesOnly, false, &sizes, &dates);
    QCOMPARE(list, (QStringList{"keep me", "d.txt"}));
    QCOMPARE(sizes, (QStringList{"11", "1"}));
    // Only the count is checked for the new date, because its value is the time initTestCase wrote
    // the file.
    QCOMPARE(dates.size(), 2);
    QCOMPARE(dates.first(), QString("01.01.00 00:00:00"));
}

void TstFileUtils::findFilesSizesAndDatesAlign()
{
    // A separate directory keeps the fixed modification times and the extra folder out of the
    // shared tree.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    struct Entry {
        QString name;
        QByteArray content;
        QDateTime written;
    };
    const QList<Entry> entries = {
        {"small.dat", "abc", QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9))},
        {"empty.dat", "", QDateTime(QDate(1999, 12, 31), QTime(23, 59, 58))},
        {"big.dat", QByteArray(70000, 'z'), QDateTime(QDate(2010, 7, 1), QTime(8, 0, 0))},
    };
    for (const Entry &e : entries) {
        QFile f(dir.filePath(e.name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(e.content), e.content.size());
        QVERIFY(f.flush()); // a later flush would set the time to now again
        QVERIFY(f.setFileTime(e.written, QFileDevice::FileModificationTime));
    }
    // A folder that matches the mask checks how folders are reported in the size and date lists.
    QVERIFY(QDir(dir.path()).mkdir("folder.dat"));

    QStringList list, sizes, dates;
    FindFiles(list, dir.path() + "/*.dat", ffAll, true, &sizes, &dates);
    // Three files plus the folder, and the three lists grow together, so one index refers to one
    // entry.
    QCOMPARE(list.size(), 4);
    QCOMPARE(sizes.size(), 4);
    QCOMPARE(dates.size(), 4);

    // The test runs in the C locale, so the texts are German.
    const QHash<QString, QPair<QString, QString>> expected = {
        {"small.dat", {"3", "05.03.24 14:07:09"}},
        {"empty.dat", {"0", "31.12.99 23:59:58"}},
        {"big.dat", {"70000", "01.07.10 08:00:00"}},
    };
    // The loop walks by index because the listing order is not fixed. Sizes are plain byte counts
    // and dates are dd.MM.yy hh:mm:ss, so 2024-03-05 14:07:09 becomes "05.03.24 14:07:09".
    for (int i = 0; i < list.size(); ++i) {
        if (list[i] == "folder.dat\\") {
            QCOMPARE(sizes[i], QString("0"));
            // The folder's time is the moment it was created, so only the shape of its date text
            // is checked.
            QVERIFY2(QRegularExpression("^\\d\\d\\.\\d\\d\\.\\d\\d \\d\\d:\\d\\d:\\d\\d$").match(dates[i]).hasMatch(),
                     qPrintable(dates[i]));
            continue;
        }
        QVERIFY2(expected.contains(list[i]), qPrintable(list[i]));
        QCOMPARE(sizes[i], expected[list[i]].first);
        QCOMPARE(dates[i], expected[list[i]].second);
    }
}

void TstFileUtils::findFilesMissingFolder_data()
{
    QTest::addColumn<bool>("clearFirst");
    QTest::addColumn<QStringList>("expected");
    // With clear true a missing folder leaves all three lists empty. With clear false the "old"
    // entries survive and nothing is appended.
    QTest::newRow("cleared") << true << QStringList{};
    QTest::newRow("kept") << false << QStringList{"old"};
}

void TstFileUtils::findFilesMissingFolder()
{
    QFETCH(bool, clearFirst);
    QFETCH(QStringList, expected);

    QStringList list{"old"}, sizes{"old"}, dates{"old"};
    FindFiles(list, m_dir.path() + "/does-not-exist/*.csv", ffAll, clearFirst, &sizes, &dates);
    QCOMPARE(list, expected);
    QCOMPARE(sizes, expected);
    QCOMPARE(dates, expected);

    // A file in place of the folder is no folder either.
    FindFiles(list, m_dir.path() + "/a.csv/*.*", ffAll, clearFirst);
    // list still holds the first call's result, so the same expectation applies after the second
    // call.
    QCOMPARE(list, expected);
}

void TstFileUtils::bytesToDecimalText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("digits");
    // Each byte becomes exactly three decimal digits with leading zeros, e.g. 'A' = 65 gives "065"
    // and 'B' = 66 gives "066".
    QTest::newRow("AB") << QByteArray("AB") << QByteArray("065066");
    QTest::newRow("empty") << QByteArray() << QByteArray();
    QTest::newRow("leading zeros") << QByteArray("\x07", 1) << QByteArray("007");
    // Explicit lengths keep the embedded zero byte, which is encoded as "000".
    QTest::newRow("zero byte") << QByteArray("\0a", 2) << QByteArray("000097");
    // Bytes are read as unsigned, so 0xff gives "255" rather than a negative number.
    QTest::newRow("high bytes") << QByteArray("\xff\x80\xe4") << QByteArray("255128228");
}

void TstFileUtils::bytesToDecimalText()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, digits);
    QCOMPARE(BytesToDecimalText(bytes), digits);
}

void TstFileUtils::everyByteRoundTrips()
{
    QByteArray all;
    for (int code = 0; code < 256; ++code)
        all.append(static_cast<char>(code));
    // 256 byte values give 3 * 256 = 768 digits. Each group reads back as its own code, and
    // decoding restores the original array.
    const QByteArray digits = BytesToDecimalText(all);
    QCOMPARE(digits.size(), 3 * 256);
    for (int code = 0; code < 256; ++code)
        QCOMPARE(digits.mid(code * 3, 3).toInt(), code);
    QCOMPARE(DecimalTextToBytes(digits), all);
}

void TstFileUtils::decimalTextToBytes_data()
{
    QTest::addColumn<QByteArray>("digits");
    QTest::addColumn<QByteArray>("bytes");
    // Decoding reads whole groups of three. "06506" yields the group "065" = 'A', and the trailing
    // "06" is dropped.
    QTest::newRow("remainder of two ignored") << QByteArray("06506") << QByteArray("A");
    QTest::newRow("remainder of one ignored") << QByteArray("0650661") << QByteArray("AB");
    QTest::newRow("too short for a group") << QByteArray("12") << QByteArray();
    QTest::newRow("empty") << QByteArray() << QByteArray();
    // Group values above 255 keep only their low eight bits: 256 gives 0, 321 - 256 = 65 gives
    // 'A', and 999 - 3 * 256 = 231 gives 0xe7.
    QTest::newRow("lowest eight bits") << QByteArray("256321999") << QByteArray("\x00\x41\xe7", 3);
    // "x" sits in the incomplete trailing group, which is never parsed, so no error is raised.
    QTest::newRow("bad remainder is not read") << QByteArray("065x") << QByteArray("A");
}

void TstFileUtils::decimalTextToBytes()
{
    QFETCH(QByteArray, digits);
    QFETCH(QByteArray, bytes);
    QCOMPARE(DecimalTextToBytes(digits), bytes);
}

void TstFileUtils::decimalTextToBytesRejects_data()
{
    QTest::addColumn<QByteArray>("digits");
    QTest::addColumn<QString>("message");
    // A group that is not three plain decimal digits throws an error whose message quotes that
    // group. For "065ab1" the message quotes the second group, "ab1". Blanks, signs and a "$"
    // prefix are all refused.
    QTest::newRow("letters") << QByteArray("abc") << QString("Ungültige Zahl „abc“ im verschlüsselten Passwort");
    QTest::newRow("second group") << QByteArray("065ab1") << QString("Ungültige Zahl „ab1“ im verschlüsselten Passwort");
    QTest::newRow("blank") << QByteArray(" 12") << QString("Ungültige Zahl „ 12“ im verschlüsselten Passwort");
    QTest::newRow("plus sign") << QByteArray("+12") << QString("Ungültige Zahl „+12“ im verschlüsselten Passwort");
    QTest::newRow("minus sign") << QByteArray("-12") << QString("Ungültige Zahl „-12“ im verschlüsselten Passwort");
    QTest::newRow("hex") << QByteArray("$1F") << QString("Ungültige Zahl „$1F“ im verschlüsselten Passwort");
}

void TstFileUtils::decimalTextToBytesRejects()
{
    QFETCH(QByteArray, digits);
    QFETCH(QString, message);
    // QFAIL is reached only if decoding returns normally. Otherwise the thrown error's message is
    // compared.
    try {
        DecimalTextToBytes(digits);
        QFAIL("no error raised");
    } catch (const QuendraError &e) {
        QCOMPARE(e.message(), message);
    }
}

void TstFileUtils::scrambleRoundTrip_data()
{
    QTest::addColumn<QByteArray>("text");
    // The lengths cluster around 30, 61 and 123, the key positions that
    // scrambleKeyCharacterGivesZero examines, plus the empty and long cases.
    for (int length : {0, 1, 29, 30, 31, 60, 61, 62, 123, 124, 200, 1000}) {
        QByteArray text;
        for (int i = 0; i < length; ++i)
            text.append(static_cast<char>((i * 37 + 11) % 256));
        QTest::addRow("length %d", length) << text;
    }
}

void TstFileUtils::scrambleRoundTrip()
{
    QFETCH(QByteArray, text);
    const QByteArray scrambled = ScrambleText(text);
    QCOMPARE(scrambled.size(), text.size());
    // Even a one-byte text must change, so the first key byte cannot be zero.
    if (!text.isEmpty())
        QVERIFY(scrambled != text);
    // ScrambleText is its own inverse: applying it twice gives back the input.
    QCOMPARE(ScrambleText(scrambled), text);
}

void TstFileUtils::scrambleKeyCharacterGivesZero()
{
    // Scrambling zero bytes exposes the key; XOR-ing the key back gives zeros.
    const QByteArray key = ScrambleText(QByteArray(200, '\0'));
    QCOMPARE(ScrambleText(key), QByteArray(200, '\0'));

    // The key is 30 letters, then one separator, then the 30 letters again.
    for (int i = 0; i < 30; ++i) {
        // Each of the first 30 key bytes must be an ASCII letter. The failing index is printed.
        QVERIFY2(QChar(key[i]).isLetter() && uchar(key[i]) < 128, qPrintable(QString::number(i)));
        QCOMPARE(key[31 + i], key[i]);
    }
    // Position 30 holds a non-letter, position 61 holds the same byte, and the first 61 bytes then
    // repeat from position 62.
    QVERIFY(!QChar(key[30]).isLetter());
    QCOMPARE(key.mid(61, 1), key.mid(30, 1));
    QCOMPARE(key.mid(62, 61), key.left(61));
}

void TstFileUtils::scrambleChangesEveryPosition()
{
    // The key holds no zero byte, so no character ever survives unscrambled.
    const QByteArray text(300, 'Q');
    // 300 positions reach past the 200 key bytes examined above.
    const QByteArray scrambled = ScrambleText(text);
    for (int i = 0; i < text.size(); ++i)
        QVERIFY2(scrambled[i] != text[i], qPrintable(QString::number(i)));
}

// The date texts depend on the system locale; the C locale gives the program's
// German forms, whatever the machine running the test is set to.
int main(int argc, char *argv[])
{
    // Set first, before the application object and any test exist, so every test sees the C
    // locale.
    qputenv("LC_ALL", "C.UTF-8");
    QCoreApplication app(argc, argv);
    TstFileUtils test;
    // qExec runs every slot of the object and returns a nonzero exit code if any test failed.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_fileutils.moc"
