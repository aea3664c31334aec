// An install whose folder the process may not write to keeps its settings in
// $XDG_CONFIG_HOME/quendra/quendra.ini: the recent profile files, the window
// position and the per-kind histories survive a restart, and OK in an open
// dialog shows no warning. The install folder is refused by an injected
// writability check, since the tests also run as root, which writes into
// read-only folders.
#include "app/GuiTestSupport.h"
#include "app/TdmDaten.h"
#include "app/gui/TfmMain.h"
#include "common/IniFile.h"
#include "common/ProgramIni.h"
#include "profiles/gui/TfmOpenDB_IB.h"

#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using GuiTestSupport::whenModal;

class TstGuiSettingsFallback : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void settingsOfAReadOnlyInstallSurvive();

private:
    QTemporaryDir m_dir;
};

void TstGuiSettingsFallback::initTestCase()
{
    QVERIFY(m_dir.isValid());
    qputenv("FIREBIRD_LOCK", QFile::encodeName(m_dir.filePath(QStringLiteral("lock"))));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("konfig"))));
}

void TstGuiSettingsFallback::settingsOfAReadOnlyInstallSurvive()
{
    const QString install = m_dir.filePath(QStringLiteral("programme"));
    QVERIFY(QDir().mkpath(install));
    const QString iniPath = ProgramIniPath(install + QStringLiteral("/quendra"),
                                           [install](const QString &folder) { return folder != install; });
    QCOMPARE(iniPath, m_dir.filePath(QStringLiteral("konfig/quendra/quendra.ini")));

    const QString database = m_dir.filePath(QStringLiteral("kunden.fdb"));
    GuiTestSupport::createFirebirdDatabase(database, {QStringLiteral("create table KUNDEN (ID integer)")});
    const QString profile = m_dir.filePath(QStringLiteral("kunden.ini"));
    {
        IniFile ini(profile);
        ini.setValue(QStringLiteral("Datenbanken"), QStringLiteral("Kunden"), database);
        QVERIFY(ini.save());
    }

    // Any message box on the way is a failure; it is recorded and closed.
    QStringList boxes;
    QPointer<QTimer> watcher = whenModal([&boxes](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        if (!box)
            return false;
        boxes.append(box->text());
        box->accept();
        return false;
    });

    TdmDaten data;
    const TfmMainSettings settings{iniPath, QStringLiteral("anna")};
    auto window = std::make_unique<TfmMain>(data, settings);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    window->OpenFromIniFile(profile);
    window->move(30, 40);
    window->resize(880, 650);
    const QPoint position = window->pos();
    window.reset();

    // The open dialog's OK keeps the history there too.
    TfmOpenDB_IB dialog(iniPath, QStringLiteral("anna"));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.edDBPath->setText(database);
    dialog.sbOK->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    delete watcher;
    QCOMPARE(boxes, QStringList());

    // A restart reads all of it back.
    QVERIFY(QFileInfo::exists(iniPath));
    window = std::make_unique<TfmMain>(data, settings);
    QCOMPARE(window->recentIniFiles().slot(0), profile);
    QCOMPARE(window->size(), QSize(880, 650));
    QCOMPARE(window->pos(), position);
    TfmOpenDB_IB again(iniPath, QStringLiteral("anna"));
    again.show();
    QVERIFY(QTest::qWaitForWindowExposed(&again));
    QCOMPARE(again.liOld->count(), 1);
    QCOMPARE(again.liOld->item(0)->text(), database);
    // Nothing was written beside the program.
    QCOMPARE(QDir(install).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

QTEST_MAIN(TstGuiSettingsFallback)
#include "tst_gui_settingsfallback.moc"
