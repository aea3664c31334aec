/*
 * Tests RecentIniFiles and WindowGeometry as they are kept in the program ini through IniFile. The
 * helpers listOf and lettersOf turn comma-separated letters into a nine-slot list and back, so
 * each update row reads as a before and after pair. The update rows expect the opened path at slot
 * 0, the entries that were in front of it shifted down one, and the ninth entry dropped. The
 * storage tests write and reload one LastINI_ section per user name. The geometry tests write four
 * keys under FernsterPosition and read them back over fallback values.
 */
#include "app/RecentIniFiles.h"
#include "app/WindowGeometry.h"
#include "common/IniFile.h"

#include <QTemporaryDir>
#include <QTest>

// The recently used profile files: the moves of the list, and how the list
// and the window geometry are kept in the program ini.
class TstRecentIniFiles : public QObject
{
    Q_OBJECT

private slots:
    void update_data();
    void update();
    void updateWithEmptyPathChangesNothing();
    void menuCaption_data();
    void menuCaption();

    void usersKeepSeparateListsInOneFile();
    void missingKeysGiveEmptySlots();
    void saveWritesAllNineKeys();

    void geometryRoundTrip();
    void geometryKeepsCurrentForBadValues();
};

namespace {

// "A,B,C" -> nine slots, the missing ones empty.
RecentIniFiles listOf(const QString &letters)
{
    // The list starts with every slot empty, and setSlot fills slots 0, 1, 2… in the order of the
    // letters.
    RecentIniFiles list;
    // Splitting "" yields one empty item, so the empty row is handled apart and no slot is written
    // for it.
    const QStringList items = letters.isEmpty() ? QStringList() : letters.split(QLatin1Char(','));
    for (int i = 0; i < items.size(); ++i)
        list.setSlot(i, items[i]);
    return list;
}

QString lettersOf(const RecentIniFiles &list)
{
    // Only trailing empty slots are trimmed, so {A, B, "", …} gives "A,B", while an empty slot in
    // the middle would show up as ",,".
    QStringList items = list.paths();
    while (!items.isEmpty() && items.last().isEmpty())
        items.removeLast();
    return items.join(QLatin1Char(','));
}

} // namespace

void TstRecentIniFiles::update_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("opened");
    QTest::addColumn<QString>("after");

    const QString full = QStringLiteral("A,B,C,D,E,F,G,H,I");
    QTest::newRow("A: the first stays first") << full << "A" << full;
    QTest::newRow("B: the second moves up") << full << "B" << "B,A,C,D,E,F,G,H,I";
    QTest::newRow("C: from the middle") << full << "C" << "C,A,B,D,E,F,G,H,I";
    QTest::newRow("D") << full << "D" << "D,A,B,C,E,F,G,H,I";
    QTest::newRow("E") << full << "E" << "E,A,B,C,D,F,G,H,I";
    QTest::newRow("F") << full << "F" << "F,A,B,C,D,E,G,H,I";
    QTest::newRow("G") << full << "G" << "G,A,B,C,D,E,F,H,I";
    QTest::newRow("H") << full << "H" << "H,A,B,C,D,E,F,G,I";
    QTest::newRow("I: the last moves to the front") << full << "I" << "I,A,B,C,D,E,F,G,H";
    // A path not in a full list takes slot 0, and the entry in the last slot (I) falls off the
    // end.
    QTest::newRow("new path drops the oldest") << full << "X" << "X,A,B,C,D,E,F,G,H";
    QTest::newRow("other letter case is another file") << full << "c" << "c,A,B,C,D,E,F,G,H";
    QTest::newRow("empty list") << "" << "X" << "X";
    QTest::newRow("partly filled, new") << "A,B,C" << "X" << "X,A,B,C";
    QTest::newRow("partly filled, known") << "A,B,C" << "C" << "C,A,B";
}

void TstRecentIniFiles::update()
{
    QFETCH(QString, before);
    QFETCH(QString, opened);
    QFETCH(QString, after);
    RecentIniFiles list = listOf(before);
    list.update(opened);
    QCOMPARE(lettersOf(list), after);
    // The list keeps exactly SlotCount entries whatever the row, so update never grows or shrinks
    // it.
    QCOMPARE(list.paths().size(), RecentIniFiles::SlotCount);
}

void TstRecentIniFiles::updateWithEmptyPathChangesNothing()
{
    RecentIniFiles list = listOf(QStringLiteral("A,B"));
    // An empty path is not moved to the front as an entry of its own.
    list.update(QString());
    QCOMPARE(lettersOf(list), QStringLiteral("A,B"));
}

void TstRecentIniFiles::menuCaption_data()
{
    QTest::addColumn<int>("slot");
    QTest::addColumn<QString>("caption");
    // Slot numbers are zero-based but the caption is one-based: slot 0 gives "&1" and slot 8 gives
    // "&9", the & marking Qt's menu accelerator.
    QTest::newRow("first") << 0 << "&1 /home/tech/kunden.ini";
    QTest::newRow("last") << 8 << "&9 /home/tech/kunden.ini";
}

void TstRecentIniFiles::menuCaption()
{
    QFETCH(int, slot);
    QFETCH(QString, caption);
    QCOMPARE(RecentIniFiles::menuCaption(slot, QStringLiteral("/home/tech/kunden.ini")), caption);
    // The path is the caption from its fourth character on.
    QCOMPARE(caption.mid(3), QStringLiteral("/home/tech/kunden.ini"));
}

void TstRecentIniFiles::usersKeepSeparateListsInOneFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("quendra.ini"));
    {
        // The inner scope ends the first IniFile before the file is read again, so only what
        // save() put on disk is seen.
        IniFile ini(path);
        QVERIFY(ini.load());
        listOf(QStringLiteral("/a.ini,/b.ini")).save(ini, QStringLiteral("anna"));
        listOf(QStringLiteral("/x.ini")).save(ini, QStringLiteral("bernd"));
        QVERIFY(ini.save());
    }
    IniFile ini(path);
    QVERIFY(ini.load());
    // The slots are stored as keys "0" to "8" in the section LastINI_ followed by the user name,
    // so key "1" holds the second path.
    QCOMPARE(ini.value(QStringLiteral("LastINI_anna"), QStringLiteral("1")), QStringLiteral("/b.ini"));
    RecentIniFiles anna;
    anna.load(ini, QStringLiteral("anna"));
    RecentIniFiles bernd;
    bernd.load(ini, QStringLiteral("BERND"));   // section names ignore letter case
    QCOMPARE(lettersOf(anna), QStringLiteral("/a.ini,/b.ini"));
    QCOMPARE(lettersOf(bernd), QStringLiteral("/x.ini"));
}

void TstRecentIniFiles::missingKeysGiveEmptySlots()
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("quendra.ini")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // A hand-written section with keys 2 and 0 only, not in order, and no key 1.
    file.write("[LastINI_anna]\r\n2=/c.ini\r\n0=/a.ini\r\n");
    file.close();
    IniFile ini(file.fileName());
    QVERIFY(ini.load());
    RecentIniFiles list;
    // Slot 1 is filled beforehand: load must clear it, not keep the old value where the file has
    // no key.
    list.setSlot(1, QStringLiteral("stale"));
    list.load(ini, QStringLiteral("anna"));
    QCOMPARE(list.paths(), QStringList({"/a.ini", "", "/c.ini", "", "", "", "", "", ""}));
}

void TstRecentIniFiles::saveWritesAllNineKeys()
{
    QTemporaryDir dir;
    IniFile ini(dir.filePath(QStringLiteral("quendra.ini")));
    QVERIFY(ini.load());
    listOf(QStringLiteral("/a.ini")).save(ini, QStringLiteral("anna"));
    // All nine keys are written even for a single path, the empty slots included.
    QCOMPARE(ini.keys(QStringLiteral("LastINI_anna")), QStringList({"0", "1", "2", "3", "4", "5", "6", "7", "8"}));
    QCOMPARE(ini.value(QStringLiteral("LastINI_anna"), QStringLiteral("0")), QStringLiteral("/a.ini"));
    QVERIFY(ini.contains(QStringLiteral("LastINI_anna"), QStringLiteral("8")));
}

void TstRecentIniFiles::geometryRoundTrip()
{
    QTemporaryDir dir;
    IniFile ini(dir.filePath(QStringLiteral("quendra.ini")));
    QVERIFY(ini.load());
    const WindowGeometry written{12, 34, 900, 700};
    written.write(ini, QStringLiteral("TfmMain"));
    // The section and the keys keep the exact spelling and mixed case the code writes, and they
    // are prefixed with the window name.
    QCOMPARE(ini.keys(QStringLiteral("FernsterPosition")),
             QStringList({"TfmMain.Left", "TfmMain.top", "TfmMain.width", "TfmMain.height"}));
    // The fallback 1,2,3,4 must not appear, since all four keys exist.
    const WindowGeometry read = WindowGeometry::read(ini, QStringLiteral("TfmMain"), WindowGeometry{1, 2, 3, 4});
    QCOMPARE(read.left, 12);
    QCOMPARE(read.top, 34);
    QCOMPARE(read.width, 900);
    QCOMPARE(read.height, 700);
}

void TstRecentIniFiles::geometryKeepsCurrentForBadValues()
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("quendra.ini")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Left is padded with blanks, top is not a number, width is empty and height is missing.
    file.write("[FernsterPosition]\r\nTfmMain.Left= 40 \r\nTfmMain.top=oben\r\nTfmMain.width=\r\n");
    file.close();
    IniFile ini(file.fileName());
    QVERIFY(ini.load());
    // Trace: Left " 40 " is read as 40; top falls back to 2; the empty width keeps 870; the
    // missing height keeps 640.
    const WindowGeometry read = WindowGeometry::read(ini, QStringLiteral("TfmMain"), WindowGeometry{1, 2, 870, 640});
    QCOMPARE(read.left, 40);
    QCOMPARE(read.top, 2);
    QCOMPARE(read.width, 870);
    QCOMPARE(read.height, 640);
}

// The guiless main is enough, since no widget is created.
QTEST_GUILESS_MAIN(TstRecentIniFiles)
#include "tst_recentinifiles.moc"
