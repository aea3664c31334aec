/*
 * Exercises ProfileEditorController with no window, on ini files copied or written into a fresh
 * temporary folder. load reads the profiles of the [Datenbanken] section into the model in file
 * order, numbered from 1, and shows the first row in the fields; a key's suffix gives its kind.
 * Edits follow a fixed order: newEntry or change enters Edit mode, setFields hands in the edited
 * fields, beginTest builds the connection text or throws QuendraError, takeTested stores the row
 * and returns to Browse, and save writes the section back. The tests check modes, enabled actions,
 * scrambled passwords and file bytes.
 */
#include "common/Error.h"
#include "db/DatabaseKind.h"
#include "profiles/ConnectionProfile.h"
#include "profiles/ProfileEditorController.h"
#include "profiles/ProfileKey.h"
#include "profiles/ProfileTypeName.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// The profile editor's controller without a window: loading the section,
// showing a row in the fields of its kind, the connection text each tab
// makes, the modes, and saving with the file's other bytes untouched.
class TstProfileEditorController : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test. It makes a fresh folder and resets the program-wide current database
    // kind to Interbase. One test sets that kind to MySQL, and without the reset the setting would
    // carry over into later tests.
    void init();

    void typeNamesAndSuffixes_data();
    void typeNamesAndSuffixes();
    void loadListsEveryKeyInFileOrder();
    void loadOfASecondFileStartsAgainAtOne();
    void loadOfAFileWithoutSectionGivesAnEmptyListAndKeepsTheFile();
    void loadOfAnUnreadableFileKeepsTheList();
    void showingARowFillsItsTab_data();
    void showingARowFillsItsTab();
    void showingARowKeepsTheProgramsCurrentKind();
    void buildingTheConnectionText_data();
    void buildingTheConnectionText();
    void enablingFollowsTheMode();
    void newEntryEmptiesTheFieldsAndShowsAllTabs();
    void emptyNameIsRefused();
    void takenProfileIsAppendedOrChanged();
    void deleteMovesToTheNextRow();
    void abortShowsTheRowAgain();
    void saveWritesOnlyTheSectionAndDropsTheIbSuffix();
    void saveOfAnUnchangedListKeepsTheFileByteForByte();
    void saveRefusesRepeatedNames_data();
    void saveRefusesRepeatedNames();
    void keyRepeatedInAnotherLetterCaseIsListedAndKept();
    void saveWithAMissingSectionAddsItAtTheEnd();
    void saveToAFileThatCannotBeWrittenReportsIt();
    void typedPasswordIsStoredScrambled();
    void storedPasswordStaysAsItWas_data();
    void storedPasswordStaysAsItWas();
    void fieldHoldingSeparatorIsQuoted();

private:
    // The target is removed first because QFile::copy does not overwrite. Owner read and write are
    // then set so that save can write to the copy even if the source was read-only. A missing
    // fixture stops the whole run.
    QString copyFixture(const QString &name);
    // Writes exactly the given bytes, so the test chooses the line endings and encoding; a short
    // write stops the run.
    QString writeFile(const QByteArray &bytes, const QString &name = QStringLiteral("profile.ini"));
    // Returns an empty array for a file that cannot be opened, so a comparison fails instead of
    // the test stopping.
    static QByteArray readFile(const QString &path);
    std::unique_ptr<QTemporaryDir> m_dir;
};

namespace {

// A distinct default password per kind lets the tests see whether a stored default is hidden in
// the fields or shown. No default is set for Microsoft SQL.
ConnectionDefaults testDefaults()
{
    ConnectionDefaults defaults;
    defaults.interbasePassword = QStringLiteral("ib-default");
    defaults.oraclePassword = QStringLiteral("ora-default");
    defaults.mySqlPassword = QStringLiteral("my-default");
    return defaults;
}

// One "id|name|type|data" string per model row, so a whole list compares in one go.
QStringList rowTexts(const ProfileEditorController &controller)
{
    QStringList texts;
    for (const ProfileRow &row : controller.model().rows())
        texts << QStringLiteral("%1|%2|%3|%4").arg(row.id).arg(row.name, row.type, row.data);
    return texts;
}

} // namespace

void TstProfileEditorController::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    SetCurrentDatabaseKind(dkInterbase);
}

QString TstProfileEditorController::copyFixture(const QString &name)
{
    const QString target = m_dir->filePath(name);
    QFile::remove(target);
    if (!QFile::copy(QStringLiteral(QUENDRA_TEST_DATA "/profileeditor/") + name, target))
        qFatal("fixture %s missing", qPrintable(name));
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    return target;
}

QString TstProfileEditorController::writeFile(const QByteArray &bytes, const QString &name)
{
    const QString path = m_dir->filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

QByteArray TstProfileEditorController::readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

void TstProfileEditorController::typeNamesAndSuffixes_data()
{
    QTest::addColumn<QString>("typeName");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<bool>("both");   // the pair converts in both directions
    QTest::newRow("interbase") << "Interbase" << ".ib" << true;
    QTest::newRow("oracle") << "Oracle" << ".ora" << true;
    QTest::newRow("mssql") << "Microsoft SQL" << ".ms" << true;
    // Type names are matched in their letter case, so a lower-case name gets no suffix and is not
    // checked in the other direction.
    QTest::newRow("type in other case is unknown") << "oracle" << "" << false;
    // The tab caption differs from the type name only in letter case, and it gets no suffix
    // either.
    QTest::newRow("tab caption is no type name") << "Microsoft Sql" << "" << false;
    QTest::newRow("mysql") << "MySQL" << ".my" << true;
}

void TstProfileEditorController::typeNamesAndSuffixes()
{
    QFETCH(QString, typeName);
    QFETCH(QString, suffix);
    QFETCH(bool, both);
    QCOMPARE(TypeNameToSuffix(typeName), suffix);
    if (both)
        QCOMPARE(SuffixToTypeName(suffix), typeName);
    // Suffixes are matched in letter case here too, although load accepts keys such as "C.MS" and
    // "D.MY", as showingARowFillsItsTab_data shows.
    QCOMPARE(SuffixToTypeName(QStringLiteral(".ORA")), QString());
    QCOMPARE(SuffixToTypeName(QStringLiteral(".MY")), QString());
}

// The fixture holds five profiles covering all four kinds. Loading numbers them 1 to 5 in file
// order, so nextId is 6. It selects row 0 and shows it in Browse mode, and the file's bytes stay
// as they were.
void TstProfileEditorController::loadListsEveryKeyInFileOrder()
{
    ProfileEditorController controller(testDefaults());
    const QString path = copyFixture(QStringLiteral("mixed_kinds_1252.ini"));
    const QByteArray before = readFile(path);
    controller.load(path);
    QCOMPARE(rowTexts(controller),
             QStringList({QStringLiteral("1|Zentrale|Interbase|C:\\daten\\zentrale.gdb"),
                          QStringLiteral("2|Filiale München|Oracle|srv1:1521:ORCL;scott;tiger"),
                          QStringLiteral("3|Lager|Microsoft SQL|sqlsrv;lager;verwalter;lagerpw"),
                          QStringLiteral("4|Alt|Interbase|host:C:\\db\\alt.gdb;SYSDBA;"),
                          QStringLiteral("5|Demo|MySQL|myhost;demo")}));
    QCOMPARE(controller.nextId(), 6);
    QCOMPARE(controller.currentRow(), 0);
    QCOMPARE(controller.fields().name, QStringLiteral("Zentrale"));
    QCOMPARE(controller.mode(), ProfileEditorController::Mode::Browse);
    QCOMPARE(readFile(path), before);
}

// A second load replaces the list and the file name, and numbering starts again at 1, so nextId is
// one past the second file's two rows.
void TstProfileEditorController::loadOfASecondFileStartsAgainAtOne()
{
    ProfileEditorController controller(testDefaults());
    controller.load(copyFixture(QStringLiteral("mixed_kinds_1252.ini")));
    const QString second = copyFixture(QStringLiteral("second_utf8.ini"));
    controller.load(second);
    QCOMPARE(rowTexts(controller), QStringList({QStringLiteral("1|Test|Interbase|/tmp/test.gdb"),
                                                QStringLiteral("2|Test2|Oracle|lsnr")}));
    QCOMPARE(controller.fileName(), second);
    QCOMPARE(controller.nextId(), 3);
}

// Without the section the model is empty and no row is current (-1). New is enabled but Change is
// not, since there is no row, and load writes nothing.
void TstProfileEditorController::loadOfAFileWithoutSectionGivesAnEmptyListAndKeepsTheFile()
{
    const QByteArray bytes("[Andere]\r\nA=1\r\n");
    const QString path = writeFile(bytes);
    ProfileEditorController controller(testDefaults());
    controller.load(path);
    QCOMPARE(controller.model().size(), 0);
    QCOMPARE(controller.currentRow(), -1);
    QVERIFY(controller.enabling().newEntry);
    QVERIFY(!controller.enabling().change);
    QCOMPARE(readFile(path), bytes);
}

// A folder named like an ini file cannot be read, so load throws with a message about reading. The
// list and file name from the earlier load stay, so the new file is read before anything is
// replaced.
void TstProfileEditorController::loadOfAnUnreadableFileKeepsTheList()
{
    ProfileEditorController controller(testDefaults());
    const QString good = copyFixture(QStringLiteral("second_utf8.ini"));
    controller.load(good);
    QDir(m_dir->path()).mkdir(QStringLiteral("folder.ini"));
    try {
        controller.load(m_dir->filePath(QStringLiteral("folder.ini")));
        QFAIL("a folder was loaded");
    } catch (const QuendraError &error) {
        QVERIFY2(error.message().contains(QStringLiteral("konnte nicht gelesen werden")), qPrintable(error.message()));
    }
    QCOMPARE(controller.model().size(), 2);
    QCOMPARE(controller.fileName(), good);
}

// The key's suffix picks the kind and the tab: no suffix or ".ib" means Interbase, and suffixes
// are recognised in any letter case. The expected text lists the tab's fields in the shape the
// test method formats them.
void TstProfileEditorController::showingARowFillsItsTab_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("expected");   // the filled fields of the row's tab

    // A text with no server part puts the whole path, drive letter included, into the file field.
    QTest::newRow("ib local path with drive letter")
        << "A" << "C:\\daten\\a.gdb" << "Interbase|server=|file=C:\\daten\\a.gdb|user=|pass=";
    // A server before a drive letter is split off into the server field, and the user and password
    // follow after ';'.
    QTest::newRow("ib server and drive letter")
        << "A" << "srv:C:\\daten\\a.gdb;anna;geheim" << "Interbase|server=srv|file=C:\\daten\\a.gdb|user=anna|pass=geheim";
    // Before a path that does not start with a drive letter, "srv:" stays part of the file field.
    QTest::newRow("ib unix path on a server")
        << "A.ib" << "srv:/daten/a.gdb" << "Interbase|server=|file=srv:/daten/a.gdb|user=|pass=";
    // The user SYSDBA, here in capitals, and the Interbase default password are both left out of
    // the fields; any other password is shown.
    QTest::newRow("ib sysdba in capitals and default password hidden")
        << "A" << "/a.gdb;SYSDBA;ib-default" << "Interbase|server=|file=/a.gdb|user=|pass=";
    QTest::newRow("ib other password shown") << "A" << "/a.gdb;;pw" << "Interbase|server=|file=/a.gdb|user=|pass=pw";
    QTest::newRow("ib scrambled password in clear")
        << "A" << QStringLiteral("/a.gdb;anna;") + EncodeProfilePassword(QStringLiteral("geheim"))
        << "Interbase|server=|file=/a.gdb|user=anna|pass=geheim";
    // A single field means listener access (type 1). The listener name also fills the user field.
    // With no stored password the Oracle default fills the password field, while the Interbase and
    // MySQL rows without a password show it empty.
    QTest::newRow("ora listener with defaults")
        << "B.ora" << "lsnr" << "Oracle|type=1|listener=lsnr|server=|port=|sid=|user=lsnr|pass=ora-default";
    // server:port:SID means direct access (type 0).
    QTest::newRow("ora direct")
        << "B.ora" << "srv:1522:ORCL;scott;tiger" << "Oracle|type=0|listener=|server=srv|port=1522|sid=ORCL|user=scott|pass=tiger";
    // With only server:SID the port field stays empty, and the missing password again shows the
    // Oracle default.
    QTest::newRow("ora direct without port")
        << "B.ora" << "srv:ORCL;scott" << "Oracle|type=0|listener=|server=srv|port=|sid=ORCL|user=scott|pass=ora-default";
    QTest::newRow("ms with user and password")
        << "C.ms" << "sqlsrv;lager;verwalter;pw" << "Microsoft SQL|server=sqlsrv|db=lager|user=verwalter|pass=pw";
    // A Microsoft SQL text without a user shows the user sa and no password.
    QTest::newRow("ms without user shows sa")
        << "C.MS" << "sqlsrv;lager" << "Microsoft SQL|server=sqlsrv|db=lager|user=sa|pass=";
    QTest::newRow("my with user and password")
        << "D.my" << "myhost:3307;shop;anna;pw" << "MySQL|server=myhost:3307|db=shop|user=anna|pass=pw";
    // The kind's defaults are not shown.
    QTest::newRow("my defaults hidden") << "D.MY" << "myhost;shop" << "MySQL|server=myhost|db=shop|user=|pass=";
}

void TstProfileEditorController::showingARowFillsItsTab()
{
    QFETCH(QString, key);
    QFETCH(QString, data);
    QFETCH(QString, expected);
    // Writes a one-key file in UTF-8 with CR LF endings, so each data row is loaded alone and
    // becomes row 0.
    const QString path = writeFile((QStringLiteral("[Datenbanken]\r\n") + key + u'=' + data + QStringLiteral("\r\n")).toUtf8());
    ProfileEditorController controller(testDefaults());
    controller.load(path);
    const ProfileEditorFields &f = controller.fields();
    // A loaded row shows only its own kind's tab.
    QCOMPARE(f.visibleTypes, QStringList{f.activeType});
    QString shown;
    // Formats the active tab in the same shape as the expected column. Microsoft SQL and MySQL
    // share the four-field format but read different members.
    if (f.activeType == ProfileTypeName::Interbase)
        shown = QStringLiteral("Interbase|server=%1|file=%2|user=%3|pass=%4").arg(f.ibServer, f.ibFilename, f.ibUser, f.ibPass);
    else if (f.activeType == ProfileTypeName::Oracle)
        shown = QStringLiteral("Oracle|type=%1|listener=%2|server=%3|port=%4|sid=%5|user=%6|pass=%7")
                    .arg(QString::number(f.oraAccessType), f.oraListener, f.oraServer, f.oraPort, f.oraSid, f.oraUser, f.oraPass);
    else if (f.activeType == ProfileTypeName::MySql)
        shown = QStringLiteral("%1|server=%2|db=%3|user=%4|pass=%5").arg(f.activeType, f.myServer, f.myDatabase, f.myUser, f.myPass);
    else
        shown = QStringLiteral("%1|server=%2|db=%3|user=%4|pass=%5").arg(f.activeType, f.msServer, f.msDatabase, f.msUser, f.msPass);
    QCOMPARE(shown, expected);
}

// Showing the Oracle row while the program-wide kind is MySQL switches the fields to Oracle and
// leaves the program-wide kind as it was.
void TstProfileEditorController::showingARowKeepsTheProgramsCurrentKind()
{
    SetCurrentDatabaseKind(dkMySQL);
    ProfileEditorController controller(testDefaults());
    controller.load(copyFixture(QStringLiteral("mixed_kinds_1252.ini")));
    controller.setCurrentRow(1);
    QCOMPARE(controller.fields().activeType, ProfileTypeName::Oracle);
    QCOMPARE(CurrentDatabaseKind(), dkMySQL);
    // The editor's own connection was prepared for the row.
    QCOMPARE(controller.connection().settings().params.value(QStringLiteral("User_Name")), QStringLiteral("scott"));
}

// Each row fills one tab and gives the text beginTest must build. For Oracle the order is access
// type, listener, server, port, SID, user, password.
void TstProfileEditorController::buildingTheConnectionText_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QStringList>("values");   // the tab's fields in screen order
    QTest::addColumn<QString>("text");         // built with the password in clear

    QTest::newRow("ib local") << "Interbase" << QStringList{"", "/daten/a.gdb", "", ""} << "/daten/a.gdb";
    QTest::newRow("ib server") << "Interbase" << QStringList{"srv", "C:\\a.gdb", "", ""} << "srv:C:\\a.gdb";
    // An Interbase user with no password keeps a trailing empty field, so the text ends in ';'.
    // The Microsoft SQL row below instead ends right after the user.
    QTest::newRow("ib user without password keeps the empty field")
        << "Interbase" << QStringList{"", "/a.gdb", "anna", ""} << "/a.gdb;anna;";
    // A password without a user is dropped, as the Oracle, Microsoft SQL and MySQL rows below show
    // too.
    QTest::newRow("ib password without user is dropped") << "Interbase" << QStringList{"", "/a.gdb", "", "pw"} << "/a.gdb";
    QTest::newRow("ib user and password") << "Interbase" << QStringList{"srv", "/a.gdb", "anna", "pw"} << "srv:/a.gdb;anna;pw";
    // Direct Oracle access with an empty port gets 1521, and the test method also checks that the
    // port field itself is filled.
    QTest::newRow("ora direct empty port gets 1521")
        << "Oracle" << QStringList{"0", "", "srv", "", "ORCL", "scott", "tiger"} << "srv:1521:ORCL;scott;tiger";
    QTest::newRow("ora listener") << "Oracle" << QStringList{"1", "lsnr", "", "", "", "scott", ""} << "lsnr;scott";
    // Access type -1, meaning nothing chosen, is built as a listener: only the listener goes in,
    // and server, port and SID are ignored.
    QTest::newRow("ora no access type is the listener")
        << "Oracle" << QStringList{"-1", "lsnr", "srv", "1521", "X", "", ""} << "lsnr";
    QTest::newRow("ora password without user is dropped")
        << "Oracle" << QStringList{"1", "lsnr", "", "", "", "", "tiger"} << "lsnr";
    QTest::newRow("ms four fields") << "Microsoft SQL" << QStringList{"sqlsrv", "lager", "sa", "pw"} << "sqlsrv;lager;sa;pw";
    QTest::newRow("ms no user") << "Microsoft SQL" << QStringList{"sqlsrv", "lager", "", "pw"} << "sqlsrv;lager";
    QTest::newRow("ms user no password") << "Microsoft SQL" << QStringList{"sqlsrv", "lager", "u", ""} << "sqlsrv;lager;u";
    QTest::newRow("my four fields") << "MySQL" << QStringList{"myhost:3307", "shop", "anna", "pw"} << "myhost:3307;shop;anna;pw";
    QTest::newRow("my no user") << "MySQL" << QStringList{"myhost", "shop", "", "pw"} << "myhost;shop";
}

void TstProfileEditorController::buildingTheConnectionText()
{
    QFETCH(QString, type);
    QFETCH(QStringList, values);
    QFETCH(QString, text);
    ProfileEditorController controller(testDefaults());
    // An empty section still counts as a loaded file, so New is enabled.
    controller.load(writeFile("[Datenbanken]\r\n"));
    controller.newEntry();
    ProfileEditorFields f = controller.fields();
    f.name = QStringLiteral("Neu");
    f.activeType = type;
    if (type == ProfileTypeName::Interbase) {
        // Comma-separated assignments, one tab per branch; the other tabs keep what newEntry left
        // in them.
        f.ibServer = values[0], f.ibFilename = values[1], f.ibUser = values[2], f.ibPass = values[3];
    } else if (type == ProfileTypeName::Oracle) {
        f.oraAccessType = values[0].toInt();
        f.oraListener = values[1], f.oraServer = values[2], f.oraPort = values[3], f.oraSid = values[4];
        f.oraUser = values[5], f.oraPass = values[6];
    } else if (type == ProfileTypeName::MySql) {
        f.myServer = values[0], f.myDatabase = values[1], f.myUser = values[2], f.myPass = values[3];
    } else {
        f.msServer = values[0], f.msDatabase = values[1], f.msUser = values[2], f.msPass = values[3];
    }
    controller.setFields(f);
    // The request carries the built text with the password in clear, along with the active tab's
    // type name and its suffix.
    const ProfileEditorController::TestRequest request = controller.beginTest();
    QCOMPARE(request.testText, text);
    QCOMPARE(request.typeName, type);
    QCOMPARE(request.suffix, TypeNameToSuffix(type));
    // For direct Oracle access beginTest writes the port it used back into the fields, 1521 when
    // the field was empty.
    if (type == ProfileTypeName::Oracle && values[0] == QLatin1String("0"))
        QCOMPARE(controller.fields().oraPort, values[3].isEmpty() ? QStringLiteral("1521") : values[3]);
}

void TstProfileEditorController::enablingFollowsTheMode()
{
    ProfileEditorController controller(testDefaults());
    ProfileEditorController::Enabling e = controller.enabling();
    // Nothing loaded: only "Laden" and the list.
    QVERIFY(e.load && e.list && !e.newEntry && !e.save && !e.change && !e.remove && !e.testAndSave && !e.abort && !e.editArea);

    // After load the controller is in Browse mode: the list actions are on, while the edit area
    // and its buttons are off.
    controller.load(copyFixture(QStringLiteral("second_utf8.ini")));
    e = controller.enabling();
    QVERIFY(e.load && e.list && e.newEntry && e.save && e.change && e.remove);
    QVERIFY(!e.testAndSave && !e.abort && !e.editArea);

    // change enters Edit mode and signals it once. Every list action turns off, and the edit area,
    // Test-and-save and Abort turn on.
    QSignalSpy modes(&controller, &ProfileEditorController::modeChanged);
    controller.change();
    QCOMPARE(modes.count(), 1);
    e = controller.enabling();
    QVERIFY(!e.load && !e.list && !e.newEntry && !e.save && !e.change && !e.remove);
    QVERIFY(e.testAndSave && e.abort && e.editArea);

    controller.abort();
    QCOMPARE(controller.mode(), ProfileEditorController::Mode::Browse);
}

// New is pressed while the Oracle row is shown. All fields are emptied and all four tabs appear,
// with Interbase active. No Oracle access type is chosen (-1), and the port is preset to 1521.
void TstProfileEditorController::newEntryEmptiesTheFieldsAndShowsAllTabs()
{
    ProfileEditorController controller(testDefaults());
    controller.load(copyFixture(QStringLiteral("mixed_kinds_1252.ini")));
    controller.setCurrentRow(1);
    controller.newEntry();
    const ProfileEditorFields &f = controller.fields();
    QVERIFY(controller.isNewEntry());
    QCOMPARE(controller.mode(), ProfileEditorController::Mode::Edit);
    QCOMPARE(f.visibleTypes, QStringList({ProfileTypeName::Interbase, ProfileTypeName::Oracle, ProfileTypeName::MicrosoftSql,
                                          ProfileTypeName::MySql}));
    QCOMPARE(f.activeType, ProfileTypeName::Interbase);
    QCOMPARE(f.oraAccessType, -1);
    QCOMPARE(f.oraPort, QStringLiteral("1521"));
    QVERIFY(f.name.isEmpty() && f.oraServer.isEmpty() && f.oraUser.isEmpty() && f.oraPass.isEmpty());
}

// A new entry has a file but no name, so beginTest throws. The controller stays in Edit mode and
// the model keeps its two rows.
void TstProfileEditorController::emptyNameIsRefused()
{
    ProfileEditorController controller(testDefaults());
    controller.load(copyFixture(QStringLiteral("second_utf8.ini")));
    controller.newEntry();
    ProfileEditorFields f = controller.fields();
    f.ibFilename = QStringLiteral("/a.gdb");
    controller.setFields(f);
    // QVERIFY_THROWS_EXCEPTION checks only the exception type, so the call is repeated below to
    // read the message.
    QVERIFY_THROWS_EXCEPTION(QuendraError, controller.beginTest());
    try {
        controller.beginTest();
    } catch (const QuendraError &error) {
        QCOMPARE(error.message(), QStringLiteral("Der Name darf nicht leer sein."));
    }
    QCOMPARE(controller.mode(), ProfileEditorController::Mode::Edit);
    QCOMPARE(controller.model().size(), 2);
}

// takeTested after beginTest appends the new entry with the next number, 3. It makes that entry
// current, clears the new-entry state and returns to Browse.
void TstProfileEditorController::takenProfileIsAppendedOrChanged()
{
    ProfileEditorController controller(testDefaults());
    controller.load(copyFixture(QStringLiteral("second_utf8.ini")));

    controller.newEntry();
    ProfileEditorFields f = controller.fields();
    f.name = QStringLiteral("Neu");
    f.activeType = ProfileTypeName::MicrosoftSql;
    f.msServer = QStringLiteral("s"), f.msDatabase = QStringLiteral("d");
    controller.setFields(f);
    controller.takeTested(controller.beginTest());
    QCOMPARE(rowTexts(controller).last(), QStringLiteral("3|Neu|Microsoft SQL|s;d"));
    QCOMPARE(controller.currentRow(), 2);
    QVERIFY(!controller.isNewEntry());
    QCOMPARE(controller.mode(), ProfileEditorController::Mode::Browse);

    // "Ändern" of the first row changes it in place, keeping its number.
    controller.setCurrentRow(0);
    controller.change();
    f = controller.fields();
    f.ibFilename = QStringLiteral("/tmp/other.gdb");
    controller.setFields(f);
    controller.takeTested(controller.beginTest());
    QCOMPARE(rowTexts(controller),
             QStringList({QStringLiteral("1|Test|Interbase|/tmp/other.gdb"), QStringLiteral("2|Test2|Oracle|lsnr"),
                          QStringLiteral("3|Neu|Microsoft SQL|s;d")}));
    // Changing a row in place uses up no number, so nextId stays one past the added entry.
    QCOMPARE(controller.nextId(), 4);
}

// Deleting the last row (4 of 0 to 4) selects the new last row, 3. Deleting row 0 then shows the
// row that moved up into its place, and Browse mode stays on throughout.
void TstProfileEditorController::deleteMovesToTheNextRow()
{
    ProfileEditorController controller(testDefaults());
    controller.load(copyFixture(QStringLiteral("mixed_kinds_1252.ini")));
    controller.setCurrentRow(4);
    controller.deleteEntry();
    QCOMPARE(controller.model().size(), 4);
    QCOMPARE(controller.currentRow(), 3);
    QCOMPARE(controller.fields().name, QStringLiteral("Alt"));
    controller.setCurrentRow(0);
    controller.deleteEntry();
    QCOMPARE(controller.fields().name, QStringLiteral("Filiale München"));
    QCOMPARE(controller.mode(), ProfileEditorController::Mode::Browse);
}

// Abort discards the fields handed in with setFields and shows the row's stored values again.
// setFields did not change the model row.
void TstProfileEditorController::abortShowsTheRowAgain()
{
    ProfileEditorController controller(testDefaults());
    controller.load(copyFixture(QStringLiteral("mixed_kinds_1252.ini")));
    controller.setCurrentRow(2);
    controller.change();
    ProfileEditorFields f = controller.fields();
    f.name = QStringLiteral("anders");
    f.msDatabase = QStringLiteral("anders");
    controller.setFields(f);
    controller.abort();
    QCOMPARE(controller.fields().name, QStringLiteral("Lager"));
    QCOMPARE(controller.fields().msDatabase, QStringLiteral("lager"));
    QCOMPARE(controller.model().row(2).data, QStringLiteral("sqlsrv;lager;verwalter;lagerpw"));
}

// Row 3 is current before save and row 0 after it, so save selects the first row again.
void TstProfileEditorController::saveWritesOnlyTheSectionAndDropsTheIbSuffix()
{
    const QString path = copyFixture(QStringLiteral("mixed_kinds_1252.ini"));
    QByteArray expected = readFile(path);
    ProfileEditorController controller(testDefaults());
    controller.load(path);
    controller.setCurrentRow(3);
    controller.save();
    QCOMPARE(controller.currentRow(), 0);
    // Windows-1252, CR LF, the comment and the other sections as they were;
    // the Interbase key lost its ".ib".
    expected.replace("Alt.ib=", "Alt=");
    QCOMPARE(readFile(path), expected);
}

// Loading and saving without any change writes the same bytes.
void TstProfileEditorController::saveOfAnUnchangedListKeepsTheFileByteForByte()
{
    const QString path = copyFixture(QStringLiteral("second_utf8.ini"));
    const QByteArray before = readFile(path);
    ProfileEditorController controller(testDefaults());
    controller.load(path);
    controller.save();
    QCOMPARE(readFile(path), before);

    // A deleted profile goes, the rest stays in its place.
    controller.setCurrentRow(0);
    controller.deleteEntry();
    controller.save();
    // The remaining key, the blank line before the next section, and that section's bytes are all
    // written unchanged.
    QCOMPARE(readFile(path), QByteArray("[Datenbanken]\r\nTest2.ora=lsnr\r\n\r\n[Ende]\r\nx=\xC3\xA4\r\n"));
}

void TstProfileEditorController::keyRepeatedInAnotherLetterCaseIsListedAndKept()
{
    // The ini functions see only the first of "Kunden" and "KUNDEN"; the
    // editor shows both, marks the second, and writes both back. So does a
    // second header of the section further down.
    const QByteArray file = "[Datenbanken]\r\nKunden=/a.gdb\r\nLager.ora=lsnr\r\nKUNDEN=/b.gdb\r\n\r\n"
                            "[Ende]\r\nx=1\r\n\r\n[datenbanken]\r\nSpaet.ms=s;d\r\n";
    const QString path = writeFile(file);
    ProfileEditorController controller(testDefaults());
    controller.load(path);
    // All four keys are listed in file order, including the key under the later lower-case header.
    QCOMPARE(rowTexts(controller), QStringList({"1|Kunden|Interbase|/a.gdb", "2|Lager|Oracle|lsnr",
                                                "3|KUNDEN|Interbase|/b.gdb", "4|Spaet|Microsoft SQL|s;d"}));
    const ProfileListModel &model = controller.model();
    // The display text marks the repeat, while the edit role gives the bare name; the saved file
    // below holds the name without the mark.
    QCOMPARE(model.index(2, ProfileListModel::ColName).data().toString(),
             QStringLiteral("KUNDEN (doppelter Schlüssel)"));
    QCOMPARE(model.index(2, ProfileListModel::ColName).data(Qt::EditRole).toString(), QStringLiteral("KUNDEN"));
    QCOMPARE(model.index(0, ProfileListModel::ColName).data().toString(), QStringLiteral("Kunden"));

    // Saving merges the later lower-case section into the first one. Its key moves up after the
    // others, its header is dropped, and the [Ende] section keeps its place.
    controller.save();
    QCOMPARE(readFile(path), QByteArray("[Datenbanken]\r\nKunden=/a.gdb\r\nLager.ora=lsnr\r\nKUNDEN=/b.gdb\r\n"
                                        "Spaet.ms=s;d\r\n\r\n[Ende]\r\nx=1\r\n\r\n"));

    // Changed in the editor it is a profile like any other: its key would
    // collide, so "Speichern" refuses it and the file stays.
    const QByteArray saved = readFile(path);
    controller.setCurrentRow(2);
    controller.change();
    ProfileEditorFields f = controller.fields();
    f.ibFilename = QStringLiteral("/c.gdb");
    controller.setFields(f);
    // takeTested accepts the changed duplicate; only save checks the names, and it refuses.
    controller.takeTested(controller.beginTest());
    try {
        controller.save();
        QFAIL("the changed duplicate was saved");
    } catch (const QuendraError &error) {
        QCOMPARE(error.message(), QStringLiteral("Der Name KUNDEN ist nicht eindeutig"));
    }
    QCOMPARE(readFile(path), saved);
}

void TstProfileEditorController::saveRefusesRepeatedNames_data()
{
    QTest::addColumn<QByteArray>("section");
    QTest::addColumn<QString>("addedName");   // a profile added in the editor; empty: none
    QTest::addColumn<QString>("addedType");
    QTest::addColumn<QString>("refused");     // empty: saved
    // The row that is current after a refusal, which is the later of the two clashing profiles.
    QTest::addColumn<int>("row");

    // A and A.ib clash because both are Interbase keys.
    QTest::newRow("same name same kind") << QByteArray("A=/a.gdb\r\nB=/b.gdb\r\nA.ib=/c.gdb\r\n") << "" << "" << "A" << 2;
    // The same name clashes even across kinds, here Microsoft SQL and Oracle.
    QTest::newRow("same name other kinds") << QByteArray("A=/a.gdb\r\nX.ms=s;d\r\nX.ora=lsnr\r\n") << "" << "" << "X" << 2;
    // Within one kind, letter case does not tell names apart: lager and Lager.ib clash, and the
    // later spelling is reported.
    QTest::newRow("letter case interbase") << QByteArray("lager=/a.gdb\r\nLager.ib=/b.gdb\r\n") << "" << "" << "Lager" << 1;
    QTest::newRow("letter case same kind added")
        << QByteArray("Lager.ora=a\r\n") << "LAGER" << "Oracle" << "LAGER" << 1;
    // Across kinds, a name differing only in letter case is accepted and saved.
    QTest::newRow("letter case other kind is another key")
        << QByteArray("Lager.ora=a\r\n") << "LAGER" << "Microsoft SQL" << "" << 0;
}

void TstProfileEditorController::saveRefusesRepeatedNames()
{
    QFETCH(QByteArray, section);
    QFETCH(QString, addedName);
    QFETCH(QString, addedType);
    QFETCH(QString, refused);
    QFETCH(int, row);
    const QByteArray bytes = "[Datenbanken]\r\n" + section + "[Rest]\r\nk=v\r\n";
    const QString path = writeFile(bytes);
    ProfileEditorController controller(testDefaults());
    controller.load(path);
    // The added entry gets both Oracle and Microsoft SQL fields, so either type chosen in the data
    // row can be built.
    if (!addedName.isEmpty()) {
        controller.newEntry();
        ProfileEditorFields f = controller.fields();
        f.name = addedName;
        f.activeType = addedType;
        f.oraAccessType = 1;
        f.oraListener = QStringLiteral("b");
        f.msServer = QStringLiteral("s");
        f.msDatabase = QStringLiteral("d");
        controller.setFields(f);
        controller.takeTested(controller.beginTest());
    }
    const int rows = controller.model().size();
    QString message;
    try {
        controller.save();
    } catch (const QuendraError &error) {
        message = error.message();
    }
    if (refused.isEmpty()) {
        QCOMPARE(message, QString());
        // The added Microsoft SQL profile is written under its own spelling with the .ms suffix.
        QVERIFY(readFile(path).contains("LAGER.ms=s;d\r\n"));
        QCOMPARE(controller.model().size(), rows);
        return;
    }
    QCOMPARE(message, QStringLiteral("Der Name %1 ist nicht eindeutig").arg(refused));
    // On a refusal, save selects the later clashing row and shows it in the fields, and the file
    // keeps its exact bytes.
    QCOMPARE(controller.currentRow(), row);
    QCOMPARE(controller.fields().name, refused);
    QCOMPARE(readFile(path), bytes);
}

// Without the section, save appends the header and the new key straight after the last line with
// no blank line between them. The new Interbase key gets no suffix.
void TstProfileEditorController::saveWithAMissingSectionAddsItAtTheEnd()
{
    const QString path = writeFile("[Andere]\r\nA=1\r\n");
    ProfileEditorController controller(testDefaults());
    controller.load(path);
    controller.newEntry();
    ProfileEditorFields f = controller.fields();
    f.name = QStringLiteral("Neu");
    f.ibFilename = QStringLiteral("/neu.gdb");
    controller.setFields(f);
    controller.takeTested(controller.beginTest());
    controller.save();
    QCOMPARE(readFile(path), QByteArray("[Andere]\r\nA=1\r\n[Datenbanken]\r\nNeu=/neu.gdb\r\n"));
}

void TstProfileEditorController::saveToAFileThatCannotBeWrittenReportsIt()
{
    // The file's folder goes away after "Laden" (a removed share, say):
    // nothing can be written there, whoever runs the test.
    const QString sub = m_dir->filePath(QStringLiteral("weg"));
    QVERIFY(QDir().mkdir(sub));
    const QString path = sub + QStringLiteral("/p.ini");
    QVERIFY(QFile::copy(QStringLiteral(QUENDRA_TEST_DATA "/profileeditor/second_utf8.ini"), path));
    ProfileEditorController controller(testDefaults());
    controller.load(path);
    // Deleting the first row leaves one profile in the model.
    controller.deleteEntry();
    QVERIFY(QDir(sub).removeRecursively());
    QString message;
    try {
        controller.save();
    } catch (const QuendraError &error) {
        message = error.message();
    }
    // save reports the failure, does not create the folder again, and keeps the model's remaining
    // row.
    QVERIFY2(message.contains(QStringLiteral("konnte nicht geschrieben werden")), qPrintable(message));
    QVERIFY(!QFileInfo::exists(sub));
    QCOMPARE(controller.model().size(), 1);
}

// The password goes into testText in clear and into storedText scrambled. takeTested keeps it in
// clear in the fields, and save writes only storedText to the file.
void TstProfileEditorController::typedPasswordIsStoredScrambled()
{
    ProfileEditorController controller(testDefaults());
    controller.load(copyFixture(QStringLiteral("second_utf8.ini")));
    controller.newEntry();
    ProfileEditorFields f = controller.fields();
    f.name = QStringLiteral("Geheim");
    f.activeType = ProfileTypeName::Oracle;
    f.oraAccessType = 1;
    f.oraListener = QStringLiteral("lsnr");
    f.oraUser = QStringLiteral("scott");
    f.oraPass = QStringLiteral("tiger");
    controller.setFields(f);
    const ProfileEditorController::TestRequest request = controller.beginTest();
    QCOMPARE(request.testText, QStringLiteral("lsnr;scott;tiger"));
    QCOMPARE(request.storedText, QStringLiteral("lsnr;scott;") + EncodeProfilePassword(QStringLiteral("tiger")));
    QVERIFY(!request.storedText.contains(QStringLiteral("tiger")));

    // The test connection gets the password in clear.
    SqlConnection test;
    controller.prepareTest(test, request);
    QCOMPARE(test.settings().params.value(QStringLiteral("Password")), QStringLiteral("tiger"));

    controller.takeTested(request);
    QCOMPARE(controller.fields().oraPass, QStringLiteral("tiger"));
    const QString path = controller.fileName();
    controller.save();
    QVERIFY(!readFile(path).contains("tiger"));
    QVERIFY(readFile(path).contains(("Geheim.ora=" + request.storedText).toUtf8()));
}

// Stored passwords in three forms: plain, scrambled, and the Interbase default, which the fields
// show as empty.
void TstProfileEditorController::storedPasswordStaysAsItWas_data()
{
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("shownPassword");
    QTest::newRow("plain") << "/a.gdb;anna;klartext" << "klartext";
    QTest::newRow("scrambled") << QStringLiteral("/a.gdb;anna;") + EncodeProfilePassword(QStringLiteral("geheim")) << "geheim";
    QTest::newRow("default password") << "/a.gdb;anna;ib-default" << "";
}

void TstProfileEditorController::storedPasswordStaysAsItWas()
{
    QFETCH(QString, data);
    QFETCH(QString, shownPassword);
    ProfileEditorController controller(testDefaults());
    controller.load(writeFile((QStringLiteral("[Datenbanken]\r\nA=") + data + QStringLiteral("\r\n")).toUtf8()));
    QCOMPARE(controller.fields().ibPass, shownPassword);
    controller.change();
    ProfileEditorFields f = controller.fields();
    f.ibServer = QStringLiteral("srv");
    controller.setFields(f);
    ProfileEditorController::TestRequest request = controller.beginTest();
    // After a change to another field, the password part of storedText is the stored one byte for
    // byte, whatever its form; only the server prefix is new.
    QCOMPARE(request.storedText, QStringLiteral("srv:") + data);

    // A password typed anew is scrambled.
    f.ibPass = QStringLiteral("neu");
    controller.setFields(f);
    request = controller.beginTest();
    QCOMPARE(request.storedText, QStringLiteral("srv:/a.gdb;anna;") + EncodeProfilePassword(QStringLiteral("neu")));
}

// Fields containing ';' are put in double quotes with inner quotes doubled: the database a;b
// becomes "a;b" and the password p;"w becomes "p;""w". prepareTest removes the quoting again for
// the DataBase and Password parameters.
void TstProfileEditorController::fieldHoldingSeparatorIsQuoted()
{
    ProfileEditorController controller(testDefaults());
    controller.load(copyFixture(QStringLiteral("second_utf8.ini")));
    controller.newEntry();
    ProfileEditorFields f = controller.fields();
    f.name = QStringLiteral("Q");
    f.activeType = ProfileTypeName::MicrosoftSql;
    f.msServer = QStringLiteral("srv");
    f.msDatabase = QStringLiteral("a;b");
    f.msUser = QStringLiteral("u");
    f.msPass = QStringLiteral("p;\"w");
    controller.setFields(f);
    const ProfileEditorController::TestRequest request = controller.beginTest();
    QCOMPARE(request.testText, QStringLiteral("srv;\"a;b\";u;\"p;\"\"w\""));
    SqlConnection test;
    controller.prepareTest(test, request);
    QCOMPARE(test.settings().params.value(QStringLiteral("DataBase")), QStringLiteral("a;b"));
    QCOMPARE(test.settings().params.value(QStringLiteral("Password")), QStringLiteral("p;\"w"));
}

// QTEST_GUILESS_MAIN creates only a QCoreApplication, since neither the controller nor QSignalSpy
// needs widgets.
QTEST_GUILESS_MAIN(TstProfileEditorController)
#include "tst_profileeditorcontroller.moc"
