/*
 * Drives the four per-kind open dialogs as shown windows, each test against an ini file in its own
 * fresh temporary folder. A test may first seed the history with IniFile, then builds a dialog
 * through dialogOf, clicks, types or double-clicks, and checks the dialog's result, its
 * visibility, the edit text and what the ini file then holds. The history lives in a section named
 * after the kind and the user, with key "1" on top. Passwords are scrambled on disk and masked in
 * the list. The file is written only when a non-empty text is confirmed.
 */
#include "app/GuiTestSupport.h"
#include "common/IniFile.h"
#include "profiles/ProfileKey.h"
#include "profiles/gui/TfmOpenDB_IB.h"
#include "profiles/gui/TfmOpenDB_MSSQL.h"
#include "profiles/gui/TfmOpenDB_MySQL.h"
#include "profiles/gui/TfmOpenDB_ORA.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

// The four per-kind open dialogs on real windows: their texts, the history
// they show and write, and how a text gets into the edit.
class TstGuiOpenKind : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test function, so every test starts with an empty folder; replacing the
    // pointer deletes the previous folder along with its ini.
    void init();

    void texts_data();
    void texts();
    void historyIsShownMaskedNewestFirst();
    void openWithEmptyEditDoesNothing();
    void enterInTheEditOpensAndWritesTheHistory();
    void textInOtherCaseMovesToTheTop();
    void doubleClickCopiesTheClearTextIntoTheEdit();
    void cancelWritesNothing();
    void historyIsReadEachTimeTheDialogIsShown();

private:
    // The file does not exist until something writes it, and the empty-edit and cancel tests rely
    // on that through QFile::exists.
    QString iniPath() const { return m_dir->filePath(QStringLiteral("quendra.ini")); }
    std::unique_ptr<QTemporaryDir> m_dir;
};

namespace {

// Every dialog is built for this user, so the expected sections end in this value and another
// user's section is not listed.
const QString kUser = QStringLiteral("anna");

// Any kind other than IB, ORA and MSSQL falls through to the MySQL dialog, which is how the MySQL
// data row reaches it. The caller owns the dialog through the common base class.
std::unique_ptr<TfmOpenDBBase> dialogOf(const QString &kind, const QString &iniPath)
{
    if (kind == QLatin1String("IB"))
        return std::make_unique<TfmOpenDB_IB>(iniPath, kUser);
    if (kind == QLatin1String("ORA"))
        return std::make_unique<TfmOpenDB_ORA>(iniPath, kUser);
    if (kind == QLatin1String("MSSQL"))
        return std::make_unique<TfmOpenDB_MSSQL>(iniPath, kUser);
    return std::make_unique<TfmOpenDB_MySQL>(iniPath, kUser);
}

// Item texts from top to bottom, so the shown order can be compared as one list.
QStringList listed(const QListWidget *list)
{
    QStringList rows;
    for (int i = 0; i < list->count(); ++i)
        rows.append(list->item(i)->text());
    return rows;
}

} // namespace

void TstGuiOpenKind::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

// One row per kind: the window caption, the label above the edit, the ini section its history goes
// to, and the kind's suffix.
void TstGuiOpenKind::texts_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("IB") << "IB" << "IB Database öffnen" << "Pfad der Datenbank" << "LastIBDB_anna" << ".ib";
    QTest::newRow("ORA") << "ORA" << "ORCALE Database öffnen" << "Oracle Datenbank" << "LastORACLEDB_anna" << ".ora";
    QTest::newRow("MSSQL") << "MSSQL" << "MSSQL Database öffnen" << "Datenbank" << "LastMSSQLDB_anna" << ".ms";
    QTest::newRow("MySQL") << "MySQL" << "MySQL Database öffnen" << "Datenbank" << "LastMySQLDB_anna" << ".my";
}

void TstGuiOpenKind::texts()
{
    QFETCH(QString, kind);
    QFETCH(QString, caption);
    QFETCH(QString, label);
    QFETCH(QString, section);
    QFETCH(QString, suffix);

    auto dialog = dialogOf(kind, iniPath());
    QCOMPARE(dialog->windowTitle(), caption);
    QCOMPARE(dialog->Label1->text(), label);
    QCOMPARE(dialog->kind().suffix, suffix);
    QCOMPARE(dialog->sbOK->text(), QStringLiteral("&Öffnen"));
    QCOMPARE(dialog->sbCancel->text(), QStringLiteral("&Abbrechen"));
    QCOMPARE(dialog->liOld->toolTip(), QStringLiteral("Zum Auswählen eines Eintrags Doppelklicken."));
    // The size is fixed, so any change to the form's size shows up here.
    QCOMPARE(dialog->size(), QSize(527, 358));

    // Confirming writes the history under the kind's own section.
    dialog->show();
    dialog->edDBPath->setText(QStringLiteral("gemeinsam"));
    dialog->sbOK->click();
    // Accepted shows that the click confirmed the dialog, which is when the history gets written.
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    IniFile ini(iniPath());
    QVERIFY(ini.load());
    // Only the kind's own section appears, and the single entry sits at key 1.
    QCOMPARE(ini.sections(), QStringList({section}));
    QCOMPARE(ini.value(section, QStringLiteral("1")), QStringLiteral("gemeinsam"));
}

// Seeds two entries for the test user and one for another user. The IB dialog lists only its own
// user's section, key 1 first. It shows the stored password field as five asterisks whatever its
// length, so the six-letter password here also becomes "*****".
void TstGuiOpenKind::historyIsShownMaskedNewestFirst()
{
    {
        IniFile ini(iniPath());
        QVERIFY(ini.load());
        ini.setValue(QStringLiteral("LastIBDB_anna"), QStringLiteral("1"),
                     QStringLiteral("/d/neu.fdb;sysdba;") + EncodeProfilePassword(QStringLiteral("geheim")));
        ini.setValue(QStringLiteral("LastIBDB_anna"), QStringLiteral("2"), QStringLiteral("/d/alt.fdb"));
        ini.setValue(QStringLiteral("LastIBDB_bernd"), QStringLiteral("1"), QStringLiteral("/d/bernd.fdb"));
        QVERIFY(ini.save());
    }
    auto dialog = dialogOf(QStringLiteral("IB"), iniPath());
    dialog->show();
    QCOMPARE(listed(dialog->liOld), QStringList({"/d/neu.fdb;sysdba;*****", "/d/alt.fdb"}));
}

// Neither the OK button nor Return in the empty edit closes the dialog. Its result stays Rejected,
// the value a QDialog starts with, and no ini file is created.
void TstGuiOpenKind::openWithEmptyEditDoesNothing()
{
    auto dialog = dialogOf(QStringLiteral("ORA"), iniPath());
    dialog->show();
    dialog->sbOK->click();
    QTest::keyClick(dialog->edDBPath, Qt::Key_Return);
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->result(), int(QDialog::Rejected));
    QVERIFY(!QFile::exists(iniPath()));
}

// Return in the edit confirms like the OK button. The edit shows the typed password in clear, and
// connectionText returns it in clear, yet the check below finds only the scrambled form in the
// file.
void TstGuiOpenKind::enterInTheEditOpensAndWritesTheHistory()
{
    auto dialog = dialogOf(QStringLiteral("MSSQL"), iniPath());
    dialog->show();
    QTest::keyClicks(dialog->edDBPath, QStringLiteral("srv;lager;sa;Geheim"));
    QVERIFY(dialog->edDBPath->echoMode() == QLineEdit::Normal);
    QTest::keyClick(dialog->edDBPath, Qt::Key_Return);
    QVERIFY(!dialog->isVisible());
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    QCOMPARE(dialog->connectionText(), QStringLiteral("srv;lager;sa;Geheim"));

    QFile file(iniPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray content = file.readAll();
    QVERIFY2(!content.contains("Geheim"), content.constData());
    // The section header is followed directly by key 1, with CR LF line endings, and after the
    // user field the stored password begins with '#'.
    QVERIFY(content.contains("[LastMSSQLDB_anna]\r\n1=srv;lager;sa;#"));
}

// Six entries, keys 1 to 6. Confirming "/D/DB5.FDB" differs from entry 5 only in letter case. It
// removes that entry and puts the new text at key 1 in its own case. Entries 1 to 4 move down to
// keys 2 to 5, entry 6 stays, and there are still six keys.
void TstGuiOpenKind::textInOtherCaseMovesToTheTop()
{
    {
        IniFile ini(iniPath());
        QVERIFY(ini.load());
        for (int i = 1; i <= 6; ++i)
            ini.setValue(QStringLiteral("LastIBDB_anna"), QString::number(i), QStringLiteral("/d/db%1.fdb").arg(i));
        QVERIFY(ini.save());
    }
    auto dialog = dialogOf(QStringLiteral("IB"), iniPath());
    dialog->show();
    dialog->edDBPath->setText(QStringLiteral("/D/DB5.FDB"));
    dialog->sbOK->click();

    IniFile ini(iniPath());
    QVERIFY(ini.load());
    const auto entries = ini.entries(QStringLiteral("LastIBDB_anna"));
    QStringList values;
    QStringList keys;
    // entries gives key and value pairs in file order, so keys and values can be checked
    // separately.
    for (const auto &[key, value] : entries) {
        keys.append(key);
        values.append(value);
    }
    QCOMPARE(keys, QStringList({"1", "2", "3", "4", "5", "6"}));
    QCOMPARE(values, QStringList({"/D/DB5.FDB", "/d/db1.fdb", "/d/db2.fdb", "/d/db3.fdb", "/d/db4.fdb", "/d/db6.fdb"}));
}

// The stored password holds the separator ';'. The list still masks it, but a double-click puts
// the clear connection text into the edit with the password in double quotes. The dialog stays
// open, so a double-click does not confirm.
void TstGuiOpenKind::doubleClickCopiesTheClearTextIntoTheEdit()
{
    {
        IniFile ini(iniPath());
        QVERIFY(ini.load());
        ini.setValue(QStringLiteral("LastMySQLDB_anna"), QStringLiteral("1"), QStringLiteral("h;shop;root;")
                                                                                  + EncodeProfilePassword("pw;1"));
        QVERIFY(ini.save());
    }
    auto dialog = dialogOf(QStringLiteral("MySQL"), iniPath());
    dialog->show();
    QCOMPARE(listed(dialog->liOld), QStringList({"h;shop;root;*****"}));
    QListWidget *list = dialog->liOld;
    const QPoint first = list->visualItemRect(list->item(0)).center();
    // A plain click first, then the double-click at the same point in the viewport, the centre of
    // the first row.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, first);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, first);
    QCOMPARE(dialog->edDBPath->text(), QStringLiteral("h;shop;root;\"pw;1\""));
    QVERIFY(dialog->isVisible());
}

// Cancel after typing a text leaves the result Rejected, and no ini file is written.
void TstGuiOpenKind::cancelWritesNothing()
{
    auto dialog = dialogOf(QStringLiteral("IB"), iniPath());
    dialog->show();
    dialog->edDBPath->setText(QStringLiteral("/d/x.fdb"));
    dialog->sbCancel->click();
    QCOMPARE(dialog->result(), int(QDialog::Rejected));
    QVERIFY(!QFile::exists(iniPath()));
}

// One dialog object is shown twice. With no file the list is empty. The entry written while the
// dialog is hidden appears on the second show, so the list is filled each time the dialog is
// shown, not when it is built.
void TstGuiOpenKind::historyIsReadEachTimeTheDialogIsShown()
{
    auto dialog = dialogOf(QStringLiteral("IB"), iniPath());
    dialog->show();
    QCOMPARE(dialog->liOld->count(), 0);
    dialog->hide();
    {
        IniFile ini(iniPath());
        QVERIFY(ini.load());
        ini.setValue(QStringLiteral("LastIBDB_anna"), QStringLiteral("1"), QStringLiteral("/d/spaeter.fdb"));
        QVERIFY(ini.save());
    }
    dialog->show();
    QCOMPARE(listed(dialog->liOld), QStringList({"/d/spaeter.fdb"}));
}

// QTEST_MAIN creates a QApplication, which the widgets need.
QTEST_MAIN(TstGuiOpenKind)
#include "tst_gui_openkind.moc"
