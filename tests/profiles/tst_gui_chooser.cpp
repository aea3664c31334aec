/*
 * Drives ChooseDatabase against profile files written into a temporary directory and checks the
 * TfmOpenDatabase window it may show. Each test writes a [Datenbanken] section behind an unrelated
 * [Andere] section, then calls ChooseDatabase. It checks the result, the params left on the
 * SqlConnection and, where it matters, the file bytes and the message boxes. Reactions to the
 * window are registered through whenModal before the call, because they have to run while
 * ChooseDatabase is still waiting on the modal chooser.
 */
#include "app/GuiTestSupport.h"
#include "common/ApplicationTitle.h"
#include "db/SqlConnection.h"
#include "profiles/ProfileKey.h"
#include "profiles/gui/TfmOpenDatabase.h"

#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QTest>

using GuiTestSupport::MessageBoxAnswer;
using GuiTestSupport::whenModal;

// The database chooser on real windows: the one-profile shortcut, the list
// with its height rule, what a choice prepares, the missing section and the
// error texts. Message boxes are answered, not bypassed.
class TstGuiChooser : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test: a fresh temporary directory keeps one test's profile files from
    // being seen by the next. The empty application title means only the test that sets a title
    // sees one in the caption.
    void init();

    void oneProfileOpensWithoutWindow();
    void oneProfileWithEmptyTextGivesFalseSilently();
    void heightFollowsRowCount_data();
    void heightFollowsRowCount();
    void twoProfilesShowTheWindowAndEnterOpensTheFirst();
    void thirtyProfilesScroll();
    void suffixesPickTheKind();
    void keyEndingInMyIsAMySqlProfile();
    void scrambledPasswordIsDecodedFileUnchanged();
    void scrambledPasswordHoldingSeparatorStaysOneField();
    void missingSectionIsReportedAndCreated();
    void missingFileIsLikeMissingSection();
    void cancelLeavesTheConnectionAlone();
    void emptyTextRowKeepsTheWindowOpen();
    void badScrambledPasswordReachesTheCaller();

private:
    // Returns an empty path when the file cannot be created. The caller's lines are appended raw,
    // so each entry must bring its own CR LF.
    QString writeProfiles(const QByteArray &lines, const QString &name = QStringLiteral("profile.ini"));
    // Replaced in init, so the previous test's directory is removed when its QTemporaryDir is
    // destroyed.
    std::unique_ptr<QTemporaryDir> m_dir;
};

namespace {

// Shorthand for the assertions: reads one named entry from the connection's settings params.
QString param(const SqlConnection &connection, const char *name)
{
    return connection.settings().params.value(QLatin1String(name));
}

// Answers the next shown chooser with `action` once it is on screen.
void whenChooserShown(const std::function<void(TfmOpenDatabase *)> &action)
{
    // Returning false for any other modal widget keeps whenModal polling until the chooser itself
    // appears. Returning true after the action ends the watch.
    whenModal([action](QWidget *modal) {
        auto *window = qobject_cast<TfmOpenDatabase *>(modal);
        if (!window)
            return false;
        action(window);
        return true;
    });
}

} // namespace

void TstGuiChooser::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    SetApplicationTitle(QString());
}

QString TstGuiChooser::writeProfiles(const QByteArray &lines, const QString &name)
{
    const QString path = m_dir->filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    // The [Andere] section in front makes the reader find [Datenbanken] after another section, not
    // only at the top of the file. The QFile is closed by its destructor at return, so the bytes
    // are on disk before the path is used.
    file.write("[Andere]\r\nx=1\r\n[Datenbanken]\r\n" + lines);
    return path;
}

// A single profile is taken without showing the chooser. The poller notes whether a chooser
// appears anyway and closes it, so a regression fails the assertion instead of hanging the test.
void TstGuiChooser::oneProfileOpensWithoutWindow()
{
    const QString path = writeProfiles("Kunden=/data/kunden.fdb;sysdba;geheim\r\n");
    SqlConnection connection;
    bool windowShown = false;
    QPointer<QTimer> poller = whenModal([&](QWidget *modal) {
        windowShown = qobject_cast<TfmOpenDatabase *>(modal);
        if (windowShown)
            modal->close();
        return windowShown;
    });
    const bool result = ChooseDatabase(connection, path).has_value();
    // This poller never returns true, so it is removed by hand; through QPointer the delete is a
    // no-op if the timer is already gone.
    delete poller.data();
    QVERIFY(result);
    QVERIFY(!windowShown);
    // The first semicolon field becomes Database and the third Password, and the connection is
    // only prepared, never opened.
    QCOMPARE(param(connection, "Database"), QStringLiteral("/data/kunden.fdb"));
    QCOMPARE(param(connection, "Password"), QStringLiteral("geheim"));
    QVERIFY(!connection.isOpen());
}

void TstGuiChooser::oneProfileWithEmptyTextGivesFalseSilently()
{
    const QString path = writeProfiles("Leer=\r\n");
    SqlConnection connection;
    connection.settings().params.setValue(QStringLiteral("Database"), QStringLiteral("vorher.fdb"));
    // An empty profile text makes ChooseDatabase return false with no window or message box, and
    // the Database value set beforehand survives.
    QVERIFY(!ChooseDatabase(connection, path));
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    QCOMPARE(param(connection, "Database"), QStringLiteral("vorher.fdb"));
}

void TstGuiChooser::heightFollowsRowCount_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("height");
    // Row counts are clamped to 7..20, and each row past 7 adds 17 pixels. For example, 8 rows
    // give 219 + 17 = 236 and 20 rows give 219 + 13 × 17 = 440.
    QTest::newRow("none counts as 7") << 0 << 219;
    QTest::newRow("2 counts as 7") << 2 << 219;
    QTest::newRow("7") << 7 << 219;
    QTest::newRow("8") << 8 << 236;
    QTest::newRow("20") << 20 << 440;
    QTest::newRow("30 counts as 20") << 30 << 440;
}

void TstGuiChooser::heightFollowsRowCount()
{
    QFETCH(int, rows);
    QFETCH(int, height);
    QCOMPARE(TfmOpenDatabase::heightForRows(rows), height);
}

void TstGuiChooser::twoProfilesShowTheWindowAndEnterOpensTheFirst()
{
    SetApplicationTitle(QStringLiteral("Velmar Quendra"));
    const QString path = writeProfiles("Erste=/data/eins.fdb\r\nZweite=/data/zwei.fdb\r\n");
    SqlConnection connection;
    int shownRows = -1;
    int shownHeight = -1;
    QString caption;
    QString focused;
    QString label;
    QStringList buttons;
    whenChooserShown([&](TfmOpenDatabase *window) {
        shownRows = window->tlDatabasenames->topLevelItemCount();
        shownHeight = window->height();
        caption = window->windowTitle();
        label = window->laSelectDB->text();
        if (window->tlDatabasenames->currentItem())
            focused = window->tlDatabasenames->currentItem()->text(0);
        buttons = QStringList{window->sbOpen->text(), window->sbCancel->text()};
        // Return on the list accepts the current item, which starts as the first row, so the first
        // profile's path is expected in Database.
        QTest::keyClick(window->tlDatabasenames, Qt::Key_Return);
        // A failing step must not leave the window open.
        if (window->isVisible())
            window->reject();
    });
    QVERIFY(ChooseDatabase(connection, path));
    QCOMPARE(shownRows, 2);
    // Two rows count as 7, hence the minimum height of 219.
    QCOMPARE(shownHeight, 219);
    QCOMPARE(caption, QStringLiteral("Velmar Quendra"));
    QCOMPARE(label, QStringLiteral("Bitte wählen Sie die Datenbank aus"));
    QCOMPARE(focused, QStringLiteral("Erste"));
    // The ampersand marks each button's mnemonic letter.
    QCOMPARE(buttons, QStringList({"&Öffnen", "&Abbrechen"}));
    QCOMPARE(param(connection, "Database"), QStringLiteral("/data/eins.fdb"));
}

// Thirty rows exceed the 20-row cap, so the window stays at 440 and the list has to get a scroll
// range.
void TstGuiChooser::thirtyProfilesScroll()
{
    QByteArray lines;
    for (int i = 1; i <= 30; ++i)
        lines += QByteArray("Profil") + QByteArray::number(i) + "=/data/p" + QByteArray::number(i) + ".fdb\r\n";
    const QString path = writeProfiles(lines);
    SqlConnection connection;
    int shownHeight = -1;
    bool scrolls = false;
    whenChooserShown([&](TfmOpenDatabase *window) {
        shownHeight = window->height();
        QTreeWidget *list = window->tlDatabasenames;
        scrolls = list->verticalScrollBar()->maximum() > 0;
        // Incremental search: typing a name's first letters jumps there.
        list->keyboardSearch(QStringLiteral("Profil17"));
        // Open takes whichever row the keyboard search made current, which is why Profil17's path
        // must end up in Database.
        window->sbOpen->click();
    });
    QVERIFY(ChooseDatabase(connection, path));
    QCOMPARE(shownHeight, 440);
    QVERIFY(scrolls);
    QCOMPARE(param(connection, "Database"), QStringLiteral("/data/p17.fdb"));
}

void TstGuiChooser::suffixesPickTheKind()
{
    const QString path = writeProfiles("Kunde=/data/k.fdb\r\nKunde.ora=orcl\r\nLager.MS=host;lager\r\n");
    // Each pass opens a fresh chooser and picks a different row. A key without a suffix is listed
    // with .ib, the .MS suffix appears lower-cased, and the name column shows the key without its
    // suffix.
    for (int row = 0; row < 3; ++row) {
        SqlConnection connection;
        QStringList names;
        QStringList suffixes;
        bool typeColumnHidden = false;
        whenChooserShown([&, row](TfmOpenDatabase *window) {
            for (int i = 0; i < window->tlDatabasenames->topLevelItemCount(); ++i) {
                names.append(window->tlDatabasenames->topLevelItem(i)->text(0));
                suffixes.append(window->tlDatabasenames->topLevelItem(i)->text(1));
            }
            typeColumnHidden = window->tlDatabasenames->isColumnHidden(1);
            window->tlDatabasenames->setCurrentItem(window->tlDatabasenames->topLevelItem(row));
            window->sbOpen->click();
        });
        QVERIFY(ChooseDatabase(connection, path));
        QCOMPARE(names, QStringList({"Kunde", "Kunde", "Lager"}));
        QCOMPARE(suffixes, QStringList({".ib", ".ora", ".ms"}));
        QVERIFY(typeColumnHidden);
        const QStringList expectedDatabase = {"/data/k.fdb", "orcl", "lager"};
        QCOMPARE(param(connection, "Database"), expectedDatabase[row]);
        // For the Oracle row the single field fills both Database and User_Name.
        if (row == 1)
            QCOMPARE(param(connection, "User_Name"), QStringLiteral("orcl"));
    }
}

void TstGuiChooser::keyEndingInMyIsAMySqlProfile()
{
    // The second profile only makes the chooser appear. A .my key maps host, database and user
    // fields to HostName, Database and User_Name, and CurrentDatabaseKind reports MySQL
    // afterwards.
    const QString path = writeProfiles("Shop.my=127.0.0.1:1;shop;anna\r\nAnders=/data/a.fdb\r\n");
    SqlConnection connection;
    QString name;
    whenChooserShown([&](TfmOpenDatabase *window) {
        name = window->tlDatabasenames->topLevelItem(0)->text(0);
        window->sbOpen->click();
    });
    QVERIFY(ChooseDatabase(connection, path));
    QCOMPARE(name, QStringLiteral("Shop"));
    QCOMPARE(param(connection, "HostName"), QStringLiteral("127.0.0.1:1"));
    QCOMPARE(param(connection, "Database"), QStringLiteral("shop"));
    QCOMPARE(param(connection, "User_Name"), QStringLiteral("anna"));
    QCOMPARE(CurrentDatabaseKind(), dkMySQL);
}

void TstGuiChooser::scrambledPasswordIsDecodedFileUnchanged()
{
    const QByteArray scrambled = EncodeProfilePassword(QStringLiteral("geheim")).toLatin1();
    // With one profile no window shows. The scrambled third field must be decoded into Password
    // while the file keeps its scrambled bytes, compared byte for byte before and after.
    const QString path = writeProfiles("Kunden=/data/k.fdb;sysdba;" + scrambled + "\r\n");
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();

    SqlConnection connection;
    QVERIFY(ChooseDatabase(connection, path));
    QCOMPARE(param(connection, "Password"), QStringLiteral("geheim"));
    QCOMPARE(param(connection, "Database"), QStringLiteral("/data/k.fdb"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
}

void TstGuiChooser::scrambledPasswordHoldingSeparatorStaysOneField()
{
    // The plain password holds a semicolon and a quote. After scrambling it must still count as
    // one field, so sa stays in User_Name and the whole decoded text lands in Password.
    const QByteArray scrambled = EncodeProfilePassword(QStringLiteral("ge;h\"eim")).toLatin1();
    const QString path = writeProfiles("Lager.ms=host;lager;sa;" + scrambled + "\r\n");
    SqlConnection connection;
    QVERIFY(ChooseDatabase(connection, path));
    QCOMPARE(param(connection, "Password"), QStringLiteral("ge;h\"eim"));
    QCOMPARE(param(connection, "User_Name"), QStringLiteral("sa"));
}

// Without a [Datenbanken] section, ChooseDatabase returns false after one critical box. The
// section is then added to the file while the [Andere] section and its entry are kept.
void TstGuiChooser::missingSectionIsReportedAndCreated()
{
    const QString path = m_dir->filePath(QStringLiteral("ohne.ini"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[Andere]\r\nx=1\r\n");
    file.close();

    MessageBoxAnswer answer;
    // The single box is answered through MessageBoxAnswer, whose collected texts and icons are
    // checked afterwards.
    answer.expectOne();
    SqlConnection connection;
    QVERIFY(!ChooseDatabase(connection, path));
    QCOMPARE(answer.texts, QStringList({"Die Sektion [Datenbanken] fehlt in der Inidatei!"}));
    QCOMPARE(answer.icons.value(0), QMessageBox::Critical);

    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray content = file.readAll();
    QVERIFY2(content.contains("[Datenbanken]"), content.constData());
    QVERIFY(content.contains("[Andere]\r\nx=1"));
    QVERIFY(!content.contains("#=#"));
}

void TstGuiChooser::missingFileIsLikeMissingSection()
{
    // A file that does not exist behaves like a missing section: one box, false, and the file is
    // there afterwards.
    const QString path = m_dir->filePath(QStringLiteral("weg.ini"));
    MessageBoxAnswer answer;
    answer.expectOne();
    SqlConnection connection;
    QVERIFY(!ChooseDatabase(connection, path));
    QCOMPARE(answer.texts.size(), 1);
    QVERIFY(QFile::exists(path));
}

void TstGuiChooser::cancelLeavesTheConnectionAlone()
{
    const QString path = writeProfiles("Erste=/data/eins.fdb\r\nZweite=/data/zwei.fdb\r\n");
    SqlConnection connection;
    connection.settings().params.setValue(QStringLiteral("Database"), QStringLiteral("vorher.fdb"));
    // Cancel makes ChooseDatabase return false and leaves the Database value set beforehand
    // untouched.
    whenChooserShown([](TfmOpenDatabase *window) { window->sbCancel->click(); });
    QVERIFY(!ChooseDatabase(connection, path));
    QCOMPARE(param(connection, "Database"), QStringLiteral("vorher.fdb"));
}

void TstGuiChooser::emptyTextRowKeepsTheWindowOpen()
{
    const QString path = writeProfiles("Leer=\r\nVoll=/data/voll.fdb\r\n");
    SqlConnection connection;
    bool stillOpen = false;
    whenChooserShown([&](TfmOpenDatabase *window) {
        // Open on a row with empty text must not close the window; the user can still pick another
        // row.
        window->sbOpen->click();   // the first row: empty text
        stillOpen = window->isVisible();
        QTreeWidget *list = window->tlDatabasenames;
        const QPoint second = list->visualItemRect(list->topLevelItem(1)).center();
        // The single click makes the second row current before the double click opens it.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, second);
        // Rejecting only if still visible stops a failed double click from leaving ChooseDatabase
        // waiting forever.
        if (window->isVisible())
            window->reject();
    });
    QVERIFY(ChooseDatabase(connection, path));
    QVERIFY(stillOpen);
    QCOMPARE(param(connection, "Database"), QStringLiteral("/data/voll.fdb"));
}

void TstGuiChooser::badScrambledPasswordReachesTheCaller()
{
    // The profile's third field is not accepted by the password decoding. The resulting
    // QuendraError must propagate out of ChooseDatabase instead of becoming a false result or a
    // message box.
    const QString path = writeProfiles("Kaputt=/data/k.fdb;sysdba;#12x456\r\n");
    SqlConnection connection;
    QVERIFY_THROWS_EXCEPTION(QuendraError, ChooseDatabase(connection, path));
}

QTEST_MAIN(TstGuiChooser)
#include "tst_gui_chooser.moc"
