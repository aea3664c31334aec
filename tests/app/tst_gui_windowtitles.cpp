// The titles the windows hand to the platform are exactly their captions:
// the program's title is kept apart from Qt's application display name,
// which X11 and Wayland append to every window title (" — Velmar Quendra").
// The offscreen platform of the tests shows no such suffix itself, so the
// tests check both the platform window's title and that the display name
// stays unset.
#include "profiles/DatabaseOpener.h"
#include "app/GuiTestSupport.h"
#include "app/TdmDaten.h"
#include "app/gui/TfmMain.h"
#include "app/gui/TfmPassword.h"
#include "common/ApplicationTitle.h"
#include "common/IniFile.h"
#include "profiles/gui/TfmOpenDB_IB.h"
#include "profiles/gui/TfmOpenDatabase.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWindow>
#include <QTest>

using GuiTestSupport::whenModal;

class TstGuiWindowTitles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void theProgramTitleIsNoDisplayName();
    void mainWindowCaptions();
    void dialogCaptions();

private:
    // The title the platform window got, after the window was shown.
    static QString platformTitle(QWidget &window);

    QTemporaryDir m_dir;
};

void TstGuiWindowTitles::initTestCase()
{
    QVERIFY(m_dir.isValid());
    qputenv("FIREBIRD_LOCK", QFile::encodeName(m_dir.filePath(QStringLiteral("lock"))));
    // What the program does at start-up once the gate is passed.
    SetApplicationTitle(DatabaseOpener::ProgramTitle());
}

QString TstGuiWindowTitles::platformTitle(QWidget &window)
{
    window.show();
    if (!QTest::qWaitForWindowExposed(&window) || !window.windowHandle())
        return QStringLiteral("<not shown>");
    return window.windowHandle()->title();
}

void TstGuiWindowTitles::theProgramTitleIsNoDisplayName()
{
    QCOMPARE(ApplicationTitle(), QStringLiteral("Velmar Quendra"));
    // Without a display name of its own, Qt gives the application name:
    // nothing would be appended to the windows' titles.
    QCOMPARE(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());
}

void TstGuiWindowTitles::mainWindowCaptions()
{
    const QString database = m_dir.filePath(QStringLiteral("kunden.fdb"));
    GuiTestSupport::createFirebirdDatabase(database, {QStringLiteral("create table KUNDEN (ID integer)")});
    TdmDaten data;
    TfmMain window(data, {m_dir.filePath(QStringLiteral("quendra.ini")), QStringLiteral("anna")});
    QCOMPARE(platformTitle(window), QStringLiteral("Quendra"));

    whenModal([database](QWidget *modal) {
        auto *dialog = qobject_cast<TfmOpenDBBase *>(modal);
        if (!dialog)
            return false;
        dialog->edDBPath->setText(database + QStringLiteral(";SYSDBA;geheim"));
        dialog->sbOK->click();
        return true;
    });
    window.miOpenIB->trigger();
    const QString opened = QStringLiteral("Velmar Quendra - ") + database + QStringLiteral(";SYSDBA;*****");
    QCOMPARE(window.windowTitle(), opened);
    QCOMPARE(window.windowHandle()->title(), opened);

    window.CloseDatabase();
    QCOMPARE(window.windowHandle()->title(), QStringLiteral("Velmar Quendra"));
}

void TstGuiWindowTitles::dialogCaptions()
{
    TfmPassword password;
    QCOMPARE(platformTitle(password), QStringLiteral("Quendra"));

    TfmOpenDB_IB openIb(m_dir.filePath(QStringLiteral("quendra.ini")), QStringLiteral("anna"));
    QCOMPARE(platformTitle(openIb), QStringLiteral("IB Database öffnen"));

    // The chooser takes the program's title as its caption.
    const QString profiles = m_dir.filePath(QStringLiteral("profile.ini"));
    IniFile ini(profiles);
    ini.setValue(QStringLiteral("Datenbanken"), QStringLiteral("Erste"), QStringLiteral("/data/eins.fdb"));
    ini.setValue(QStringLiteral("Datenbanken"), QStringLiteral("Zweite"), QStringLiteral("/data/zwei.fdb"));
    QVERIFY(ini.save());
    SqlConnection connection;
    TfmOpenDatabase chooser(connection);
    QCOMPARE(chooser.fill(profiles), 2);
    QCOMPARE(platformTitle(chooser), QStringLiteral("Velmar Quendra"));
}

QTEST_MAIN(TstGuiWindowTitles)
#include "tst_gui_windowtitles.moc"
