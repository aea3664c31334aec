/*
 * Exercises ConnectionHistory against real ini files. Each test builds a history from a section
 * prefix and a kind suffix. It feeds the history typed connection texts through add, or an IniFile
 * through load. It then checks entries, displayText, or what save wrote back into the IniFile.
 * Saving changes only the IniFile in memory, so tests that look at the disk call IniFile::save and
 * reread the file with a second IniFile. init gives every test function a new temporary directory,
 * so quendra.ini is absent unless writeIni seeds it, and load is expected to succeed on an absent
 * file.
 */
#include "common/IniFile.h"
#include "profiles/ConnectionHistory.h"
#include "profiles/ProfileKey.h"

#include <QTemporaryDir>
#include <QTest>

// The per-kind dialogs' histories: order, the 25-entry cut, renumbering,
// one section per user and kind, and the password field, which is stored
// scrambled and shown masked.
class TstConnectionHistory : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this before each test function; replacing m_dir deletes the previous directory
    // with its file, so no test sees another's history.
    void init();

    void addMovesAnEntryTyped_inOtherCaseToTheTop();
    void addIgnoresCaseOfAsciiLettersOnly();
    void fullHistoryDropsTheOldest();
    void addEmptyTextChangesNothing();

    void loadFollowsFileOrderAndSkipsEmptyValues();
    void saveRenumbersInListOrder();
    void saveLeavesOtherSectionsAlone();
    void usersAndKindsAreSeparate();

    void passwordIsStoredScrambled_data();
    void passwordIsStoredScrambled();
    void plainHistoriesAreStillRead();
    void passwordWithoutWindows1252FormIsNotStored();
    void displayMasksThePassword();

private:
    QString iniPath() const { return m_dir->filePath(QStringLiteral("quendra.ini")); }
    // Writes the bytes unchanged, CRLF line ends included; the QFile closes when the call ends, so
    // the content is on disk before an IniFile loads it.
    void writeIni(const QByteArray &content) const;
    std::unique_ptr<QTemporaryDir> m_dir;
};

namespace {

const QString kUser = QStringLiteral("anna");

// History of the Interbase kind, whose password is the third field of the text; the section is the
// prefix followed by the user, e.g. LastIBDB_anna.
ConnectionHistory ibHistory()
{
    return ConnectionHistory(QStringLiteral("LastIBDB_"), QStringLiteral(".ib"));
}

} // namespace

void TstConnectionHistory::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TstConnectionHistory::writeIni(const QByteArray &content) const
{
    QFile file(iniPath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// The loop adds db6 down to db1, each going to the top, so the list reads db1 to db6 and db5 sits
// at index 4. Adding "/DATA/DB5.FDB" matches db5 when ASCII case is ignored: the old spelling
// goes, the new one takes the top, the size stays 6 and db1 moves to index 1.
void TstConnectionHistory::addMovesAnEntryTyped_inOtherCaseToTheTop()
{
    ConnectionHistory history = ibHistory();
    for (int i = 6; i >= 1; --i)
        history.add(QStringLiteral("/data/db%1.fdb").arg(i));
    QCOMPARE(history.entries().at(4), QStringLiteral("/data/db5.fdb"));
    history.add(QStringLiteral("/DATA/DB5.FDB"));
    QCOMPARE(history.entries().size(), 6);
    QCOMPARE(history.entries().first(), QStringLiteral("/DATA/DB5.FDB"));
    QVERIFY(!history.entries().contains(QStringLiteral("/data/db5.fdb")));
    QCOMPARE(history.entries().at(1), QStringLiteral("/data/db1.fdb"));
}

// ü and Ü differ outside ASCII, so the second add is a new entry rather than a duplicate of the
// first.
void TstConnectionHistory::addIgnoresCaseOfAsciiLettersOnly()
{
    ConnectionHistory history = ibHistory();
    history.add(QStringLiteral("/data/müller.fdb"));
    history.add(QStringLiteral("/data/MÜLLER.fdb"));
    QCOMPARE(history.entries().size(), 2);
}

// Adding db25 down to db1 fills the history with db25 as the oldest, last entry. The 26th add
// drops db25 and leaves db24 last. Checking the size against both 25 and MaxEntries pins that
// constant to 25, and save then writes exactly the keys 1 to 25.
void TstConnectionHistory::fullHistoryDropsTheOldest()
{
    ConnectionHistory history = ibHistory();
    for (int i = 25; i >= 1; --i)
        history.add(QStringLiteral("db%1").arg(i));
    QCOMPARE(history.entries().size(), 25);
    QCOMPARE(history.entries().last(), QStringLiteral("db25"));
    history.add(QStringLiteral("neu"));
    QCOMPARE(history.entries().size(), ConnectionHistory::MaxEntries);
    QCOMPARE(history.entries().first(), QStringLiteral("neu"));
    QCOMPARE(history.entries().last(), QStringLiteral("db24"));

    IniFile ini(iniPath());
    QVERIFY(ini.load());
    history.save(ini, kUser);
    QStringList expectedKeys;
    for (int i = 1; i <= 25; ++i)
        expectedKeys.append(QString::number(i));
    QCOMPARE(ini.keys(QStringLiteral("LastIBDB_anna")), expectedKeys);
}

// A null text is ignored rather than stored as an empty entry.
void TstConnectionHistory::addEmptyTextChangesNothing()
{
    ConnectionHistory history = ibHistory();
    history.add(QStringLiteral("db"));
    history.add(QString());
    QCOMPARE(history.entries(), QStringList({"db"}));
}

// Keys come in file order 2, 1, 3, 4, not numeric order, and key 3 has an empty value, so the list
// is zwei, eins, vier.
void TstConnectionHistory::loadFollowsFileOrderAndSkipsEmptyValues()
{
    writeIni("[LastIBDB_anna]\r\n2=/zwei.fdb\r\n1=/eins.fdb\r\n3=\r\n4=/vier.fdb\r\n");
    IniFile ini(iniPath());
    QVERIFY(ini.load());
    ConnectionHistory history = ibHistory();
    history.load(ini, kUser);
    QCOMPARE(history.entries(), QStringList({"/zwei.fdb", "/eins.fdb", "/vier.fdb"}));
}

// The loaded list is zwei, eins, vier, and add puts neu first. Save rewrites the section as keys 1
// to 4 in list order, so the empty key 3 and the old numbering are gone.
void TstConnectionHistory::saveRenumbersInListOrder()
{
    writeIni("[LastIBDB_anna]\r\n2=/zwei.fdb\r\n1=/eins.fdb\r\n3=\r\n4=/vier.fdb\r\n");
    IniFile ini(iniPath());
    QVERIFY(ini.load());
    ConnectionHistory history = ibHistory();
    history.load(ini, kUser);
    history.add(QStringLiteral("/neu.fdb"));
    history.save(ini, kUser);
    QVERIFY(ini.save());

    IniFile reread(iniPath());
    QVERIFY(reread.load());
    const auto entries = reread.entries(QStringLiteral("LastIBDB_anna"));
    QCOMPARE(entries.size(), size_t(4));
    const QStringList expected = {"/neu.fdb", "/zwei.fdb", "/eins.fdb", "/vier.fdb"};
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(entries[size_t(i)].first, QString::number(i + 1));
        QCOMPARE(entries[size_t(i)].second, expected[i]);
    }
}

// Only the history's own section is rewritten: /alt.fdb moves from key 1 to key 2 behind the new
// entry, while [Common] and [LastINI_anna] keep their values.
void TstConnectionHistory::saveLeavesOtherSectionsAlone()
{
    writeIni("[Common]\r\nNoPassword=-1\r\n[LastIBDB_anna]\r\n1=/alt.fdb\r\n[LastINI_anna]\r\n0=/p.ini\r\n");
    IniFile ini(iniPath());
    QVERIFY(ini.load());
    ConnectionHistory history = ibHistory();
    history.load(ini, kUser);
    history.add(QStringLiteral("/neu.fdb"));
    history.save(ini, kUser);
    QCOMPARE(ini.value(QStringLiteral("Common"), QStringLiteral("NoPassword")), QStringLiteral("-1"));
    QCOMPARE(ini.value(QStringLiteral("LastINI_anna"), QStringLiteral("0")), QStringLiteral("/p.ini"));
    QCOMPARE(ini.value(QStringLiteral("LastIBDB_anna"), QStringLiteral("2")), QStringLiteral("/alt.fdb"));
}

// Three histories share one IniFile: LastIBDB_anna, LastORACLEDB_anna and LastIBDB_bernd. The same
// text in two kinds is kept once per kind, and the Oracle list is newest first.
void TstConnectionHistory::usersAndKindsAreSeparate()
{
    IniFile ini(iniPath());
    QVERIFY(ini.load());
    ConnectionHistory ib = ibHistory();
    ib.add(QStringLiteral("gemeinsam"));
    ib.save(ini, kUser);
    ConnectionHistory ora(QStringLiteral("LastORACLEDB_"), QStringLiteral(".ora"));
    ora.add(QStringLiteral("gemeinsam"));
    ora.add(QStringLiteral("orcl"));
    ora.save(ini, kUser);
    ConnectionHistory other = ibHistory();
    other.add(QStringLiteral("bernds"));
    other.save(ini, QStringLiteral("bernd"));

    ConnectionHistory readIb = ibHistory();
    readIb.load(ini, kUser);
    QCOMPARE(readIb.entries(), QStringList({"gemeinsam"}));
    ConnectionHistory readOra(QStringLiteral("LastORACLEDB_"), QStringLiteral(".ora"));
    readOra.load(ini, kUser);
    QCOMPARE(readOra.entries(), QStringList({"orcl", "gemeinsam"}));
    ConnectionHistory readBernd = ibHistory();
    readBernd.load(ini, QStringLiteral("bernd"));
    QCOMPARE(readBernd.entries(), QStringList({"bernds"}));
}

// Each row gives the typed text, the password field as the history sees it, and the stored text
// before that field. The quoted row shows the quotes removed before scrambling, so a;b is what
// gets encoded. The # row shows that a leading # is scrambled like any other password.
void TstConnectionHistory::passwordIsStoredScrambled_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("storedFront");   // the stored text up to the password field

    QTest::newRow("interbase") << "LastIBDB_" << ".ib" << "/d/k.fdb;sysdba;geheim" << "geheim" << "/d/k.fdb;sysdba;";
    QTest::newRow("oracle") << "LastORACLEDB_" << ".ora" << "orcl;scott;tiger" << "tiger" << "orcl;scott;";
    QTest::newRow("mssql") << "LastMSSQLDB_" << ".ms" << "h;db;sa;Passwört" << "Passwört" << "h;db;sa;";
    QTest::newRow("mysql") << "LastMySQLDB_" << ".my" << "h:3306;shop;root;x" << "x" << "h:3306;shop;root;";
    QTest::newRow("quoted with ;") << "LastIBDB_" << ".ib" << "db;u;\"a;b\"" << "a;b" << "db;u;";
    QTest::newRow("starts with #") << "LastIBDB_" << ".ib" << "db;u;#123" << "#123" << "db;u;";
}

// The file read as UTF-8 must not hold the clear password anywhere. The stored value must be the
// front fields plus EncodeProfilePassword of the password. Loading must give back the text exactly
// as typed, quotes included, e.g. db;u;"a;b".
void TstConnectionHistory::passwordIsStoredScrambled()
{
    QFETCH(QString, prefix);
    QFETCH(QString, suffix);
    QFETCH(QString, typed);
    QFETCH(QString, password);
    QFETCH(QString, storedFront);

    IniFile ini(iniPath());
    QVERIFY(ini.load());
    ConnectionHistory history(prefix, suffix);
    history.add(typed);
    history.save(ini, kUser);
    QVERIFY(ini.save());

    QFile file(iniPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString content = QString::fromUtf8(file.readAll());
    QVERIFY2(!content.contains(password), qPrintable(content));
    const QString stored = ini.value(prefix + kUser, QStringLiteral("1"));
    QCOMPARE(stored, storedFront + EncodeProfilePassword(password));

    // Read back: the clear text as typed, for the edit.
    IniFile reread(iniPath());
    QVERIFY(reread.load());
    ConnectionHistory loaded(prefix, suffix);
    loaded.load(reread, kUser);
    QCOMPARE(loaded.entries(), QStringList({typed}));
}

// The second value's password "#12a" is no valid scrambled number, yet load keeps the text as it
// stands instead of failing, unlike the profile line table, where the same form raises an error.
void TstConnectionHistory::plainHistoriesAreStillRead()
{
    writeIni("[LastIBDB_anna]\r\n1=/d/k.fdb;sysdba;geheim\r\n2=/d/x.fdb;sysdba;#12a\r\n");
    IniFile ini(iniPath());
    QVERIFY(ini.load());
    ConnectionHistory history = ibHistory();
    history.load(ini, kUser);
    QCOMPARE(history.entries(), QStringList({"/d/k.fdb;sysdba;geheim", "/d/x.fdb;sysdba;#12a"}));
    // The next write scrambles them.
    history.save(ini, kUser);
    QVERIFY(!ini.value(QStringLiteral("LastIBDB_anna"), QStringLiteral("1")).contains(QStringLiteral("geheim")));
}

// 密码 has no Windows-1252 form, so save drops that whole entry. It was added last and so stood
// first, which lets /d/a.fdb move up to key 1. Its password is stored in the scrambled form that
// begins with #.
void TstConnectionHistory::passwordWithoutWindows1252FormIsNotStored()
{
    IniFile ini(iniPath());
    QVERIFY(ini.load());
    ConnectionHistory history = ibHistory();
    history.add(QStringLiteral("/d/a.fdb;u;ok"));
    history.add(QStringLiteral("/d/b.fdb;u;密码"));
    history.save(ini, kUser);
    QCOMPARE(ini.keys(QStringLiteral("LastIBDB_anna")), QStringList({"1"}));
    QVERIFY(ini.value(QStringLiteral("LastIBDB_anna"), QStringLiteral("1")).startsWith(QStringLiteral("/d/a.fdb;u;#")));
}

// The mask has five asterisks for the six letters of "geheim", so its length says nothing of the
// password's; entries still hold the clear text for editing.
void TstConnectionHistory::displayMasksThePassword()
{
    ConnectionHistory history(QStringLiteral("LastMSSQLDB_"), QStringLiteral(".ms"));
    history.add(QStringLiteral("host;db;sa;geheim"));
    QCOMPARE(history.displayText(0), QStringLiteral("host;db;sa;*****"));
    QCOMPARE(history.entries().first(), QStringLiteral("host;db;sa;geheim"));
}

// Runs the tests under a QCoreApplication, with no widgets.
QTEST_GUILESS_MAIN(TstConnectionHistory)
#include "tst_connectionhistory.moc"
