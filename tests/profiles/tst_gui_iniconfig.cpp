/*
 * Exercises TfmIniConfig through its widgets as a user would. Files are loaded through a real
 * QFileDialog answered by whenModal, rows are picked in the grouped grid and fields typed with
 * QTest. The test-and-save button runs real connection attempts against an embedded Firebird
 * database, an optional MariaDB server, or DeadServers helpers that refuse, stay silent or keep a
 * full queue. Checks cover which buttons each mode enables, which tab each profile kind shows,
 * password masking and scrambling, and that saving rewrites only the [Datenbanken] section. All
 * files live in one temporary directory for the whole run.
 */
#include "app/GuiTestSupport.h"
#include "db/DeadServers.h"
#include "profiles/gui/ConnectionTestDialog.h"
#include "profiles/ProfileKey.h"
#include "profiles/ProfileTypeName.h"
#include "profiles/gui/TfmIniConfig.h"
#include "support/MariaDbTestServer.h"
#include "ui/DataGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QImage>
#include <QTest>
#include <QTreeView>

using GuiTestSupport::MessageBoxAnswer;
using GuiTestSupport::whenModal;

// The window "Inidatei Konfiguration" driven like a user does: "Laden"
// through the file dialog, rows chosen in the grid, fields typed, the
// connection test against an embedded Firebird database and against local
// stand-ins for dead servers, "Speichern" and the file's bytes afterwards.
class TstGuiIniConfig : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before any test. The directory lives for the entire run, and FIREBIRD_LOCK points
    // Firebird's lock files into it before the first database is created or opened.
    void initTestCase();
    // Only checks the shared directory. Files from earlier tests stay there, which is why
    // copyFixture and the database tests remove their targets first.
    void init();

    void windowLayoutAndStartState();
    void loadThroughTheFileDialogShowsTheGroupedList();
    void cancelledFileDialogChangesNothing();
    void choosingARowShowsItsTabOnly();
    void oracleAccessTypeRuleFollowsTheChoice();
    void buttonsFollowTheModes();
    void passwordsAreMaskedUntilShown();
    void emptyNameIsRefused();
    void newFirebirdProfileIsTestedTakenAndSaved();
    void newMySqlProfileIsTestedTakenAndSaved();
    void refusedConnectionShowsTheErrorAndTakesNothing();
    void silentServerEndsWithTheGermanTimeout();
    void waitWindowKeepsPaintingAndAbbrechenTakesNothing();
    void repeatedNameIsRefusedOnSave();
    void changedRowKeepsItsStoredPassword();

private:
    QString copyFixture(const QString &name);
    static QByteArray readFile(const QString &path);
    void loadWithDialog(TfmIniConfig &window, const QString &path);
    static void typeInto(QLineEdit *edit, const QString &text);
    std::unique_ptr<QTemporaryDir> m_dir;
};

namespace {

ConnectionDefaults testDefaults()
{
    ConnectionDefaults defaults;
    defaults.interbasePassword = QStringLiteral("ib-default");
    defaults.oraclePassword = QStringLiteral("ora-default");
    defaults.mySqlPassword = QStringLiteral("my-default");
    return defaults;
}

const QString FailurePrefix = QStringLiteral("Die Verbindung konnte nicht hergestellt werden. Fehler:\r\n");

} // namespace

void TstGuiIniConfig::initTestCase()
{
    m_dir = std::make_unique<QTemporaryDir>();
    qputenv("FIREBIRD_LOCK", QFile::encodeName(m_dir->filePath(QStringLiteral("lock"))));
}

void TstGuiIniConfig::init()
{
    QVERIFY(m_dir->isValid());
}

QString TstGuiIniConfig::copyFixture(const QString &name)
{
    const QString target = m_dir->filePath(name);
    // QFile::copy refuses to overwrite, so a copy left by an earlier test is removed first.
    QFile::remove(target);
    // A missing fixture aborts the whole run, since every later comparison would be meaningless
    // without it.
    if (!QFile::copy(QStringLiteral(QUENDRA_TEST_DATA "/profileeditor/") + name, target))
        qFatal("fixture %s missing", qPrintable(name));
    // QFile::copy keeps the source's permissions, so the copy is made writable for the owner
    // before the window saves into it.
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    return target;
}

QByteArray TstGuiIniConfig::readFile(const QString &path)
{
    QFile file(path);
    // An unreadable file reads as an empty array, so before/after comparisons fail instead of
    // crashing.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The dialog is modal, so the answer is queued before Laden is clicked. The captured filter proves
// only .ini files are offered, and the controller's fileName proves the choice reached the window.
void TstGuiIniConfig::loadWithDialog(TfmIniConfig &window, const QString &path)
{
    QString filter;
    whenModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        if (!dialog)
            return false;
        filter = dialog->nameFilters().join(u'|');
        dialog->selectFile(path);
        // QFileDialog declares accept as protected. Calling it through QDialog, where it is public
        // and virtual, still runs the file dialog's own accept.
        static_cast<QDialog *>(dialog)->accept();
        return true;
    });
    QTest::mouseClick(window.btLoad, Qt::LeftButton);
    QCOMPARE(filter, QStringLiteral("Inidatei (*.ini)"));
    QCOMPARE(window.controller().fileName(), path);
}

// Clearing and then typing key by key makes the window's text-change handlers run as they would
// for a user.
void TstGuiIniConfig::typeInto(QLineEdit *edit, const QString &text)
{
    edit->clear();
    QTest::keyClicks(edit, text);
}

// Besides fixed captions and size, this checks that with nothing loaded only Laden and the grid
// are enabled.
void TstGuiIniConfig::windowLayoutAndStartState()
{
    TfmIniConfig window(2, testDefaults());
    window.show();
    QCOMPARE(window.windowTitle(), QStringLiteral("Inidatei Konfiguration"));
    QCOMPARE(window.size(), QSize(870, 640));
    QCOMPARE(window.cxPC->tabText(0), QStringLiteral("Interbase"));
    QCOMPARE(window.cxPC->tabText(1), QStringLiteral("Oracle"));
    QCOMPARE(window.cxPC->tabText(2), QStringLiteral("Microsoft Sql"));
    QCOMPARE(window.cbOraAccessType->itemText(0), QStringLiteral("Ohne Clientinstallation (Servername + Port + SID)"));
    QCOMPARE(window.cbOraAccessType->itemText(1), QStringLiteral("Über Listener (Listenername)"));
    // Nothing loaded: only "Laden" and the list.
    QVERIFY(window.btLoad->isEnabled());
    QVERIFY(window.cxG->isEnabled());
    // QVERIFY2 names the widget through its objectName, so a failure tells which one was wrongly
    // enabled.
    for (QWidget *w : std::initializer_list<QWidget *>{window.btNew, window.btChange, window.btDel, window.btSave,
                                                       window.btTestAndSave, window.btAbort, window.edName, window.cxPC})
        QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
}

void TstGuiIniConfig::loadThroughTheFileDialogShowsTheGroupedList()
{
    TfmIniConfig window(2, testDefaults());
    window.show();
    const QString path = copyFixture(QStringLiteral("mixed_kinds_1252.ini"));
    const QByteArray before = readFile(path);
    loadWithDialog(window, path);
    // Five profiles are grouped by the type column, and only name and connection data stay visible
    // as columns.
    QCOMPARE(window.cxG->model()->rowCount(), 5);
    QCOMPARE(window.cxG->groupColumns(), QList<int>{ProfileListModel::ColType});
    QCOMPARE(window.cxG->visibleColumns(), QList<int>({ProfileListModel::ColName, ProfileListModel::ColData}));
    // The grouped rows show in the tree; its header holds the widths.
    QHeaderView *header = window.cxG->activeHeader();
    // QTRY_VERIFY processes events and retries until the header widths show up, rather than
    // reading them before layout.
    QTRY_VERIFY(header->sectionSize(ProfileListModel::ColName) >= 200);
    QTRY_VERIFY(header->sectionSize(ProfileListModel::ColData) >= 400);
    // The first row is current and shown.
    QCOMPARE(window.cxG->currentModelRow(), 0);
    QCOMPARE(window.edName->text(), QStringLiteral("Zentrale"));
    QCOMPARE(window.edIBFilename->text(), QStringLiteral("C:\\daten\\zentrale.gdb"));
    // The grid shows no password in the connection text.
    const QModelIndex lager = window.cxG->model()->index(2, ProfileListModel::ColData);
    // The connection text in the grid replaces the password with five asterisks.
    QCOMPARE(lager.data().toString(), QStringLiteral("sqlsrv;lager;verwalter;*****"));
    // Loading alone must not write to the file.
    QCOMPARE(readFile(path), before);

    // Each group row names its kind, and is painted: a blank row would be one colour.
    QTreeView *tree = window.cxG->treeView();
    QVERIFY(tree->isVisible());
    QStringList groups;
    // One grab serves all group rows. A row counts as painted when more than 20 pixels in its
    // band, across the whole viewport width, are darker than grey level 110.
    const QImage shot = tree->viewport()->grab().toImage();
    for (int r = 0; r < tree->model()->rowCount(); ++r) {
        const QModelIndex group = tree->model()->index(r, ProfileListModel::ColName);
        groups << group.data().toString();
        QVERIFY(tree->isFirstColumnSpanned(r, QModelIndex()));
        const QRect rect = tree->visualRect(group);
        QVERIFY2(rect.isValid() && rect.width() > 0, "the group row's first column is hidden");
        int dark = 0;
        for (int y = rect.top(); y <= rect.bottom() && y < shot.height(); ++y) {
            for (int x = 0; x < shot.width(); ++x)
                dark += qGray(shot.pixel(x, y)) < 110 ? 1 : 0;
        }
        QVERIFY2(dark > 20, qPrintable(group.data().toString()));
    }
    // Five profiles fall into four kind groups, listed in alphabetical order.
    QCOMPARE(groups, QStringList({"Type : Interbase", "Type : Microsoft SQL", "Type : MySQL", "Type : Oracle"}));
}

void TstGuiIniConfig::cancelledFileDialogChangesNothing()
{
    TfmIniConfig window(2, testDefaults());
    window.show();
    const QString path = copyFixture(QStringLiteral("second_utf8.ini"));
    loadWithDialog(window, path);
    // After a successful first load, rejecting the second dialog must keep the old file name and
    // its two rows.
    whenModal([](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        if (dialog)
            dialog->reject();
        return dialog != nullptr;
    });
    QTest::mouseClick(window.btLoad, Qt::LeftButton);
    QCOMPARE(window.controller().fileName(), path);
    QCOMPARE(window.cxG->model()->rowCount(), 2);
}

void TstGuiIniConfig::choosingARowShowsItsTabOnly()
{
    TfmIniConfig window(2, testDefaults());
    window.show();
    // LoadFile skips the dialog when the loading path itself is not what is tested.
    window.LoadFile(copyFixture(QStringLiteral("mixed_kinds_1252.ini")));

    window.cxG->setCurrentModelRow(1);
    QCOMPARE(window.edName->text(), QStringLiteral("Filiale München"));
    QVERIFY(!window.cxPC->isTabVisible(0));
    QVERIFY(window.cxPC->isTabVisible(1));
    QVERIFY(!window.cxPC->isTabVisible(2));
    QCOMPARE(window.cxPC->currentWidget(), window.cxTsOracle);
    // Index 0 is the server, port and SID variant, matching the three filled fields below.
    QCOMPARE(window.cbOraAccessType->currentIndex(), 0);
    QCOMPARE(window.edOraServer->text(), QStringLiteral("srv1"));
    QCOMPARE(window.edOraPort->text(), QStringLiteral("1521"));
    QCOMPARE(window.edOraSid->text(), QStringLiteral("ORCL"));
    QCOMPARE(window.edOraUser->text(), QStringLiteral("scott"));

    window.cxG->setCurrentModelRow(2);
    QCOMPARE(window.cxPC->currentWidget(), window.cxTsMSSql);
    QVERIFY(window.cxPC->isTabVisible(2) && !window.cxPC->isTabVisible(0));
    QCOMPARE(window.edMSSQLServerName->text(), QStringLiteral("sqlsrv"));
    QCOMPARE(window.edMSSQLDatabase->text(), QStringLiteral("lager"));
    QCOMPARE(window.edMSSqlUser->text(), QStringLiteral("verwalter"));

    window.cxG->setCurrentModelRow(3);
    QCOMPARE(window.edIBServer->text(), QStringLiteral("host"));
    QCOMPARE(window.edIBFilename->text(), QStringLiteral("C:\\db\\alt.gdb"));
    QCOMPARE(window.edIBUser->text(), QString());   // SYSDBA is not shown

    // A key ending in ".my" is a MySQL profile with a tab of its own.
    window.cxG->setCurrentModelRow(4);
    QCOMPARE(window.edName->text(), QStringLiteral("Demo"));
    QCOMPARE(window.cxPC->currentWidget(), window.cxTsMySql);
    QCOMPARE(window.cxPC->tabText(window.cxPC->indexOf(window.cxTsMySql)), QStringLiteral("MySQL"));
    // The MySQL tab sits at index 3, and choosing it hides the Interbase and Microsoft SQL tabs.
    QVERIFY(window.cxPC->isTabVisible(3) && !window.cxPC->isTabVisible(2) && !window.cxPC->isTabVisible(0));
    QCOMPARE(window.edMySQLServerName->text(), QStringLiteral("myhost"));
    QCOMPARE(window.edMySQLDatabase->text(), QStringLiteral("demo"));
    QCOMPARE(window.edMySqlUser->text(), QString());   // root is not shown
}

void TstGuiIniConfig::oracleAccessTypeRuleFollowsTheChoice()
{
    TfmIniConfig window(2, testDefaults());
    window.show();
    window.LoadFile(copyFixture(QStringLiteral("second_utf8.ini")));
    // The second row of this fixture uses the listener variant, so after Change only the listener
    // field is enabled.
    window.cxG->setCurrentModelRow(1);   // a listener profile
    QTest::mouseClick(window.btChange, Qt::LeftButton);
    QCOMPARE(window.cbOraAccessType->currentIndex(), 1);
    QVERIFY(window.edOraListener->isEnabled());
    QVERIFY(!window.edOraServer->isEnabled() && !window.edOraPort->isEnabled() && !window.edOraSid->isEnabled());

    // Picking an item as the user does runs the rule.
    window.cbOraAccessType->setFocus();
    QTest::keyClick(window.cbOraAccessType, Qt::Key_Up);
    QCOMPARE(window.cbOraAccessType->currentIndex(), 0);
    QVERIFY(!window.edOraListener->isEnabled());
    QVERIFY(window.edOraServer->isEnabled() && window.edOraPort->isEnabled() && window.edOraSid->isEnabled());
}

void TstGuiIniConfig::buttonsFollowTheModes()
{
    TfmIniConfig window(2, testDefaults());
    window.show();
    window.LoadFile(copyFixture(QStringLiteral("second_utf8.ini")));
    // The two lambdas are complementary: browse enables the list and record buttons and locks the
    // editor, while edit does the reverse.
    const auto browse = [&] {
        return window.btNew->isEnabled() && window.btChange->isEnabled() && window.btDel->isEnabled()
               && window.btSave->isEnabled() && window.btLoad->isEnabled() && window.cxG->isEnabled()
               && !window.btTestAndSave->isEnabled() && !window.btAbort->isEnabled() && !window.edName->isEnabled()
               && !window.cxPC->isEnabled();
    };
    const auto edit = [&] {
        return !window.btNew->isEnabled() && !window.btChange->isEnabled() && !window.btDel->isEnabled()
               && !window.btSave->isEnabled() && !window.btLoad->isEnabled() && !window.cxG->isEnabled()
               && window.btTestAndSave->isEnabled() && window.btAbort->isEnabled() && window.edName->isEnabled()
               && window.cxPC->isEnabled();
    };
    QVERIFY(browse());
    QTest::mouseClick(window.btNew, Qt::LeftButton);
    QVERIFY(edit());
    QCOMPARE(window.edName->text(), QString());
    QCOMPARE(window.edOraPort->text(), QStringLiteral("1521"));
    // A new profile starts with no Oracle access type chosen, but the Oracle port already shows
    // 1521.
    QCOMPARE(window.cbOraAccessType->currentIndex(), -1);
    // With no kind fixed yet, the Interbase, Oracle and Microsoft SQL tabs are offered, Interbase
    // in front.
    QVERIFY(window.cxPC->isTabVisible(0) && window.cxPC->isTabVisible(1) && window.cxPC->isTabVisible(2));
    QCOMPARE(window.cxPC->currentWidget(), window.cxTsInterbase);
    // Abort returns to the row that was current before New, which shows Test and hides the Oracle
    // tab again.
    QTest::mouseClick(window.btAbort, Qt::LeftButton);
    QVERIFY(browse());
    QCOMPARE(window.edName->text(), QStringLiteral("Test"));
    QVERIFY(!window.cxPC->isTabVisible(1));

    // "Eintrag Löschen" asks nothing and stays in browse mode.
    QTest::mouseClick(window.btDel, Qt::LeftButton);
    QCOMPARE(window.cxG->model()->rowCount(), 1);
    QVERIFY(browse());
    QTest::mouseClick(window.btDel, Qt::LeftButton);
    QCOMPARE(window.cxG->model()->rowCount(), 0);
    // With the list empty, only New remains available among the record buttons.
    QVERIFY(!window.btChange->isEnabled() && !window.btDel->isEnabled() && window.btNew->isEnabled());
}

void TstGuiIniConfig::passwordsAreMaskedUntilShown()
{
    TfmIniConfig window(2, testDefaults());
    window.show();
    window.LoadFile(copyFixture(QStringLiteral("mixed_kinds_1252.ini")));
    // Row 2 is the Microsoft SQL profile, whose stored password is filled in as plain text behind
    // the mask.
    window.cxG->setCurrentModelRow(2);
    QCOMPARE(window.edMSSQLPass->text(), QStringLiteral("lagerpw"));
    for (QLineEdit *edit : {window.edIBPass, window.edOraPass, window.edMSSQLPass})
        QCOMPARE(edit->echoMode(), QLineEdit::Password);
    QCOMPARE(window.edMSSQLPass->displayText().contains(QStringLiteral("lagerpw")), false);
    // The checkbox toggles all three password fields at once; a second click masks them again.
    window.cbShowPasswords->click();
    for (QLineEdit *edit : {window.edIBPass, window.edOraPass, window.edMSSQLPass})
        QCOMPARE(edit->echoMode(), QLineEdit::Normal);
    QCOMPARE(window.edMSSQLPass->displayText(), QStringLiteral("lagerpw"));
    window.cbShowPasswords->click();
    QCOMPARE(window.edMSSQLPass->echoMode(), QLineEdit::Password);
}

void TstGuiIniConfig::emptyNameIsRefused()
{
    TfmIniConfig window(2, testDefaults());
    window.show();
    window.LoadFile(copyFixture(QStringLiteral("second_utf8.ini")));
    QTest::mouseClick(window.btNew, Qt::LeftButton);
    typeInto(window.edIBFilename, QStringLiteral("/tmp/x.fdb"));
    MessageBoxAnswer answer;
    answer.expectOne();
    // An empty name fails before any connection attempt. The critical box appears, the window
    // stays in edit mode, and no row is added.
    QTest::mouseClick(window.btTestAndSave, Qt::LeftButton);
    QCOMPARE(answer.texts, QStringList{QStringLiteral("Der Name darf nicht leer sein.")});
    QCOMPARE(answer.icons, QList<QMessageBox::Icon>{QMessageBox::Critical});
    QVERIFY(window.btTestAndSave->isEnabled());
    QCOMPARE(window.cxG->model()->rowCount(), 2);
}

void TstGuiIniConfig::newFirebirdProfileIsTestedTakenAndSaved()
{
    const QString database = m_dir->filePath(QStringLiteral("editor.fdb"));
    QFile::remove(database);
    // A real database file is needed because the test-and-save button only takes the profile after
    // a successful connection.
    GuiTestSupport::createFirebirdDatabase(database, {QStringLiteral("create table T (A integer)")});

    TfmIniConfig window(2, testDefaults());
    window.show();
    const QString path = copyFixture(QStringLiteral("mixed_kinds_1252.ini"));
    QByteArray expected = readFile(path);
    loadWithDialog(window, path);

    QTest::mouseClick(window.btNew, Qt::LeftButton);
    typeInto(window.edName, QStringLiteral("Lokal"));
    typeInto(window.edIBFilename, database);
    typeInto(window.edIBUser, QStringLiteral("anna"));
    typeInto(window.edIBPass, QStringLiteral("geheim"));
    QTest::mouseClick(window.btTestAndSave, Qt::LeftButton);

    // Taken: a new row with the next number, current, browse mode.
    QCOMPARE(window.cxG->model()->rowCount(), 6);
    const ProfileRow &row = window.controller().model().row(5);
    // The new row's id is one past the five loaded rows.
    QCOMPARE(row.id, 6);
    QCOMPARE(row.name, QStringLiteral("Lokal"));
    QCOMPARE(row.type, ProfileTypeName::Interbase);
    const QString stored = database + QStringLiteral(";anna;") + EncodeProfilePassword(QStringLiteral("geheim"));
    // The stored data is file, user and scrambled password joined by semicolons.
    QCOMPARE(row.data, stored);
    QCOMPARE(window.cxG->currentModelRow(), 5);
    // After taking the row the window is back in browse mode: Save is enabled, test-and-save
    // disabled.
    QVERIFY(window.btSave->isEnabled() && !window.btTestAndSave->isEnabled());

    QTest::mouseClick(window.btSave, Qt::LeftButton);
    // Only the section changed: the ".ib" of "Alt" went, the new profile
    // came at its end; encoding, CR LF and the other sections as they were.
    expected.replace("Alt.ib=", "Alt=");
    expected.replace("Demo.my=myhost;demo\r\n", "Demo.my=myhost;demo\r\nLokal=" + stored.toLocal8Bit() + "\r\n");
    QCOMPARE(readFile(path), expected);
    // The plain password never reaches the file.
    QVERIFY(!readFile(path).contains("geheim"));
}

void TstGuiIniConfig::newMySqlProfileIsTestedTakenAndSaved()
{
    // Skipped when no MariaDB test server is configured.
    QUENDRA_SKIP_WITHOUT_MARIADB();
    TfmIniConfig window(2, testDefaults());
    window.show();
    const QString path = copyFixture(QStringLiteral("mixed_kinds_1252.ini"));
    loadWithDialog(window, path);

    QTest::mouseClick(window.btNew, Qt::LeftButton);
    typeInto(window.edName, QStringLiteral("Shop"));
    const int tab = window.cxPC->indexOf(window.cxTsMySql);
    QVERIFY(window.cxPC->isTabVisible(tab));
    // The MySQL tab is chosen with a real mouse click on its tab-bar position, as a user would.
    QTest::mouseClick(window.cxPC->tabBar(), Qt::LeftButton, {}, window.cxPC->tabBar()->tabRect(tab).center());
    QCOMPARE(window.cxPC->currentWidget(), window.cxTsMySql);
    // Host and port go into one field joined by a colon, the same form the chooser reads from .my
    // keys.
    const QString host = MariaDbTestServer::variable("HOST") + u':' + MariaDbTestServer::variable("PORT");
    typeInto(window.edMySQLServerName, host);
    typeInto(window.edMySQLDatabase, MariaDbTestServer::variable("DATABASE"));
    typeInto(window.edMySqlUser, MariaDbTestServer::variable("USER"));
    typeInto(window.edMySQLPass, MariaDbTestServer::variable("PASSWORD"));
    QTest::mouseClick(window.btTestAndSave, Qt::LeftButton);

    // The test connected to the server, so the profile was taken.
    QTRY_COMPARE(window.cxG->model()->rowCount(), 6);
    const ProfileRow &row = window.controller().model().row(5);
    QCOMPARE(row.name, QStringLiteral("Shop"));
    QCOMPARE(row.type, ProfileTypeName::MySql);
    QTest::mouseClick(window.btSave, Qt::LeftButton);
    const QByteArray saved = readFile(path);
    // The saved key carries the .my suffix and the host:port as its first field, while the
    // password is stored only scrambled.
    QVERIFY2(saved.contains("\r\nShop.my=" + host.toLatin1() + ';'), saved.constData());
    QVERIFY(!saved.contains(MariaDbTestServer::variable("PASSWORD").toLatin1()));
}

void TstGuiIniConfig::refusedConnectionShowsTheErrorAndTakesNothing()
{
    // The server address in the Interbase field takes the form host/port.
    const DeadServers::RefusingPort refusing;
    TfmIniConfig window(2, testDefaults());
    window.show();
    const QString path = copyFixture(QStringLiteral("second_utf8.ini"));
    const QByteArray before = readFile(path);
    window.LoadFile(path);
    QTest::mouseClick(window.btNew, Qt::LeftButton);
    typeInto(window.edName, QStringLiteral("Fern"));
    typeInto(window.edIBServer, QStringLiteral("127.0.0.1/%1").arg(refusing.port()));
    typeInto(window.edIBFilename, QStringLiteral("/daten/fern.fdb"));

    MessageBoxAnswer answer;
    answer.expectOne();
    QTest::mouseClick(window.btTestAndSave, Qt::LeftButton);
    QCOMPARE(answer.texts.size(), 1);
    // The message starts with the fixed prefix and must carry some error text after it.
    QVERIFY2(answer.texts[0].startsWith(FailurePrefix), qPrintable(answer.texts[0]));
    QVERIFY(answer.texts[0].size() > FailurePrefix.size());
    QCOMPARE(answer.icons, QList<QMessageBox::Icon>{QMessageBox::Critical});
    // A failed test takes nothing: still two rows, still in edit mode, the typed name kept, the
    // file unchanged.
    QCOMPARE(window.cxG->model()->rowCount(), 2);
    QVERIFY(window.btTestAndSave->isEnabled());   // still in edit mode
    QCOMPARE(window.edName->text(), QStringLiteral("Fern"));
    QCOMPARE(readFile(path), before);
}

void TstGuiIniConfig::silentServerEndsWithTheGermanTimeout()
{
    const DeadServers::SilentServer silent;
    TfmIniConfig window(2, testDefaults());
    window.show();
    window.LoadFile(copyFixture(QStringLiteral("second_utf8.ini")));
    QTest::mouseClick(window.btNew, Qt::LeftButton);
    typeInto(window.edName, QStringLiteral("Stumm"));
    typeInto(window.edIBServer, QStringLiteral("127.0.0.1/%1").arg(silent.port()));
    typeInto(window.edIBFilename, QStringLiteral("/daten/stumm.fdb"));

    MessageBoxAnswer answer;
    answer.expectOne();
    QTest::mouseClick(window.btTestAndSave, Qt::LeftButton);
    QCOMPARE(answer.texts.size(), 1);
    // The silent server must end in the German 2-second timeout text, not in an endless wait.
    QVERIFY2(answer.texts[0].startsWith(FailurePrefix
                                         + QStringLiteral("Der Datenbankserver hat nicht innerhalb von 2 Sekunden geantwortet")),
             qPrintable(answer.texts[0]));
    QCOMPARE(window.cxG->model()->rowCount(), 2);
    QVERIFY(window.btTestAndSave->isEnabled());
}

void TstGuiIniConfig::waitWindowKeepsPaintingAndAbbrechenTakesNothing()
{
    const DeadServers::FullQueueServer full;
    // Held in a unique_ptr so the window can be destroyed at a chosen point at the end of the
    // test.
    auto window = std::make_unique<TfmIniConfig>(5, testDefaults());
    window->show();
    window->LoadFile(copyFixture(QStringLiteral("second_utf8.ini")));
    QTest::mouseClick(window->btNew, Qt::LeftButton);
    typeInto(window->edName, QStringLiteral("Voll"));
    typeInto(window->edIBServer, QStringLiteral("127.0.0.1/%1").arg(full.port()));
    typeInto(window->edIBFilename, QStringLiteral("/daten/voll.fdb"));

    // The wait window is seen again and again while the worker waits for
    // the server: the event loop runs. Then the user gives up.
    int seen = 0;
    QString caption;
    QString message;
    // Returning false keeps polling, so seen counts each poll on which the wait dialog was
    // visible. Reaching 10 shows the event loop kept running during the attempt, and on the tenth
    // poll Abbrechen is clicked.
    whenModal([&](QWidget *modal) {
        auto *wait = qobject_cast<ConnectionTestDialog *>(modal);
        if (!wait || !wait->isVisible())
            return false;
        if (++seen < 10)
            return false;
        caption = wait->windowTitle();
        message = wait->laMSG->text();
        QTest::mouseClick(wait->btAbort, Qt::LeftButton);
        return true;
    });
    QTest::mouseClick(window->btTestAndSave, Qt::LeftButton);
    // Exactly 10, because the true returned on the tenth poll ends the watch.
    QCOMPARE(seen, 10);
    QCOMPARE(caption, QStringLiteral("Bitte warten..."));
    QVERIFY(!message.isEmpty());
    // Aborting takes nothing and leaves the window in edit mode, with no modal left except
    // possibly the window itself.
    QCOMPARE(window->cxG->model()->rowCount(), 2);
    QVERIFY(window->btTestAndSave->isEnabled());
    QVERIFY(QApplication::activeModalWidget() == nullptr || QApplication::activeModalWidget() == window.get());
    // Closing the window waits for the abandoned attempt to end (the timeout).
    window.reset();
}

void TstGuiIniConfig::repeatedNameIsRefusedOnSave()
{
    TfmIniConfig window(2, testDefaults());
    window.show();
    const QString path = copyFixture(QStringLiteral("second_utf8.ini"));
    const QByteArray before = readFile(path);
    window.LoadFile(path);
    // Rows are renamed through the controller: a connection test is not the point here.
    window.cxG->setCurrentModelRow(1);
    QTest::mouseClick(window.btChange, Qt::LeftButton);
    window.controller().setFields([&] {
        ProfileEditorFields f = window.controller().fields();
        f.name = QStringLiteral("Test");
        return f;
    }());
    // The value from beginTest is passed straight to takeTested, so the renamed row is taken.
    window.controller().takeTested(window.controller().beginTest());

    MessageBoxAnswer answer;
    answer.expectOne();
    QTest::mouseClick(window.btSave, Qt::LeftButton);
    QCOMPARE(answer.texts, QStringList{QStringLiteral("Der Name Test ist nicht eindeutig")});
    // The duplicate is reported on Save; the renamed row stays current and the file keeps its old
    // bytes.
    QCOMPARE(window.cxG->currentModelRow(), 1);
    QCOMPARE(readFile(path), before);
}

void TstGuiIniConfig::changedRowKeepsItsStoredPassword()
{
    const QString database = m_dir->filePath(QStringLiteral("stored.fdb"));
    QFile::remove(database);
    GuiTestSupport::createFirebirdDatabase(database, {});
    const QString scrambled = EncodeProfilePassword(QStringLiteral("alt"));
    const QString path = m_dir->filePath(QStringLiteral("stored.ini"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // A file with only the [Datenbanken] section, written as UTF-8, whose one profile carries
        // a scrambled password.
        file.write(("[Datenbanken]\r\nP=" + database + ";anna;" + scrambled + "\r\n").toUtf8());
    }
    TfmIniConfig window(2, testDefaults());
    window.show();
    window.LoadFile(path);
    // The stored password is shown decoded in the Interbase field.
    QCOMPARE(window.edIBPass->text(), QStringLiteral("alt"));
    QTest::mouseClick(window.btChange, Qt::LeftButton);
    typeInto(window.edName, QStringLiteral("Q"));
    // The test reconnects with the decoded password, so the database created above must exist.
    QTest::mouseClick(window.btTestAndSave, Qt::LeftButton);
    QCOMPARE(window.controller().model().row(0).name, QStringLiteral("Q"));
    // Renaming must leave the data field unchanged, scrambled password included.
    QCOMPARE(window.controller().model().row(0).data, database + QStringLiteral(";anna;") + scrambled);
}

QTEST_MAIN(TstGuiIniConfig)
#include "tst_gui_iniconfig.moc"
