// The window's long work when its MariaDB server freezes (SIGSTOP) under
// it: a console query behind the real wait window ends with the German
// lost-connection message instead of waiting for ever, both when the
// connection's watchdog finds the server silent and when "Abbrechen" is
// pressed and its stop cannot get through; the window answers throughout
// and afterwards. The server is one of the test's own, started in a
// temporary folder, never the shared one, and it is always let go again.
#include "app/GuiTestSupport.h"
#include "app/TdmDaten.h"
#include "app/gui/MainOverviewTab.h"
#include "app/gui/MainSqlTab.h"
#include "app/gui/TfmMain.h"
#include "console/gui/ConsoleWaitDialog.h"
#include "db/ConnectionGuard.h"
#include "support/PrivateMariaDbServer.h"
#include "ui/DataGrid.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

class TstGuiFrozenServer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void queryOnFrozenServerEnds_data();
    void queryOnFrozenServerEnds();
    void overviewCountOnFrozenServerEnds_data();
    void overviewCountOnFrozenServerEnds();

private:
    // The main window with the program ini's connect timeout, opened on the
    // private server.
    void openWindow(int connectTimeoutSeconds);

    PrivateMariaDbServer m_server;
    QTemporaryDir m_dir;
    int m_number = 0;
    std::unique_ptr<TdmDaten> m_data;
    std::unique_ptr<TfmMain> m_window;
};

void TstGuiFrozenServer::initTestCase()
{
    QUENDRA_SKIP_WITHOUT_MARIADB();
    QVERIFY(m_dir.isValid());
    QVERIFY2(m_server.start(), "the private MariaDB server did not start");
    SqlConnection admin;
    QVERIFY(PrepareConnection(admin, QStringLiteral(".my"), m_server.connectionText()));
    admin.open();
    admin.executeDirect(QStringLiteral("create table KUNDEN (KUNDEN_NR integer primary key, NAME varchar(40))"));
    admin.executeDirect(QStringLiteral("insert into KUNDEN values (1, 'Name 1')"));
    admin.close();
}

void TstGuiFrozenServer::cleanup()
{
    m_server.resume();
    m_window.reset();
    m_data.reset();
}

void TstGuiFrozenServer::openWindow(int connectTimeoutSeconds)
{
    const QString ini = m_dir.filePath(QStringLiteral("quendra%1.ini").arg(++m_number));
    QFile file(ini);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("[Verbindung]\r\nConnectTimeout=%1\r\n").arg(connectTimeoutSeconds).toUtf8());
    file.close();
    m_data = std::make_unique<TdmDaten>();
    m_window = std::make_unique<TfmMain>(*m_data, TfmMainSettings{ini, QStringLiteral("tester")});
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_window->OpenFromEntry(QStringLiteral(".my"), m_server.connectionText());
    QVERIFY(m_data->SQLConnection().isOpen());
    QCOMPARE(m_data->SQLConnection().settings().connectTimeoutSeconds, connectTimeoutSeconds);
}

void TstGuiFrozenServer::queryOnFrozenServerEnds_data()
{
    QTest::addColumn<int>("connectTimeout");
    QTest::addColumn<bool>("pressCancel");
    // The watchdog finds the silent server within twice the connect timeout.
    QTest::newRow("Wachhund") << 1 << false;
    // With a long connect timeout only the stop's cut can end the query
    // within the test's wait: the stop's own KILL QUERY login waits in vain.
    QTest::newRow("Abbrechen") << 120 << true;
}

void TstGuiFrozenServer::queryOnFrozenServerEnds()
{
    QFETCH(int, connectTimeout);
    QFETCH(bool, pressCancel);
    openWindow(connectTimeout);
    if (QTest::currentTestFailed())
        return;
    MainSqlTab &tab = *m_window->tsSQL;

    // A 10 ms timer of the window's event loop, counted while the wait window shows.
    int ticks = 0;
    QTimer ticker;
    ticker.setInterval(10);
    connect(&ticker, &QTimer::timeout, this, [&ticks] { ++ticks; });
    ticker.start();

    bool waitShown = false;
    int ticksAtPress = -1;
    int ticksAfterPress = -1;
    QString labelAfterPress;
    GuiTestSupport::whenModal([&](QWidget *modal) {
        auto *wait = qobject_cast<ConsoleWaitDialog *>(modal);
        if (!wait)
            return false;
        waitShown = true;
        if (pressCancel) {
            QTest::mouseClick(wait->cancelButton(), Qt::LeftButton);
            ticksAtPress = ticks;
            // The stop's login waits for the frozen server on a thread of
            // its own: the window goes on answering and says it is stopping.
            if (QTest::qWaitFor([&] { return ticks >= ticksAtPress + 20; }))
                ticksAfterPress = ticks;
            labelAfterPress = wait->labelText();
        }
        return true;
    });
    GuiTestSupport::MessageBoxAnswer answer;
    answer.expectOne();

    m_server.freeze();
    // Should the query wait for the server after all, the server is let go
    // after a minute and the test fails instead of hanging: the query then
    // ends with its rows and no message.
    QTimer safetyNet;
    safetyNet.setSingleShot(true);
    connect(&safetyNet, &QTimer::timeout, this, [this] { m_server.resume(); });
    safetyNet.start(60000);
    tab.meSQL->setPlainText(QStringLiteral("select * from KUNDEN"));
    QVERIFY(tab.sbSQLRun->isEnabled());
    // Returns once the action has ended and its message was answered.
    tab.sbSQLRun->click();
    ticker.stop();

    QVERIFY2(waitShown, qPrintable(answer.texts.join(u'|')));
    QCOMPARE(answer.texts.size(), 1);
    QVERIFY2(answer.texts.first().contains(ConnectionGuard::cutText()), qPrintable(answer.texts.first()));
    QVERIFY2(answer.texts.first().startsWith(QStringLiteral("Das SQL konnte nicht ausgeführt werden:")),
             qPrintable(answer.texts.first()));
    QCOMPARE(answer.icons.first(), QMessageBox::Critical);
    if (pressCancel) {
        QVERIFY(ticksAfterPress >= ticksAtPress + 20);
        QCOMPARE(labelAfterPress, QStringLiteral("Die Ausführung wird abgebrochen..."));
    }
    // The window answers again: nothing modal is left, the statement stays
    // in the editor and can be run again.
    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY(!m_window->tsSQL->waitDialog()->isVisible());
    QCOMPARE(tab.meSQL->toPlainText(), QStringLiteral("select * from KUNDEN"));
    QVERIFY(tab.sbSQLRun->isEnabled());
}

void TstGuiFrozenServer::overviewCountOnFrozenServerEnds_data()
{
    queryOnFrozenServerEnds_data();
}

// The overview's actions run behind the same wait window: "Count Lesen" on
// the frozen server ends too, with no count, instead of waiting for ever.
void TstGuiFrozenServer::overviewCountOnFrozenServerEnds()
{
    QFETCH(int, connectTimeout);
    QFETCH(bool, pressCancel);
    openWindow(connectTimeout);
    if (QTest::currentTestFailed())
        return;
    MainOverviewTab &tab = *m_window->tsTabRecords;
    m_window->pcMain->setCurrentWidget(&tab);
    QTRY_VERIFY(tab.tableNames().contains(QStringLiteral("KUNDEN"), Qt::CaseInsensitive));
    QCOMPARE(tab.cxGTables->footerText(MainOverviewTab::ColRecordCount), QStringLiteral("Sum Records: 0"));

    bool waitShown = false;
    GuiTestSupport::whenModal([&](QWidget *modal) {
        auto *wait = qobject_cast<ConsoleWaitDialog *>(modal);
        if (!wait)
            return false;
        waitShown = true;
        if (pressCancel)
            QTest::mouseClick(wait->cancelButton(), Qt::LeftButton);
        return true;
    });
    // Whatever the count says at its end is answered.
    QStringList texts;
    QTimer answerer;
    answerer.setInterval(5);
    connect(&answerer, &QTimer::timeout, this, [&texts] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            texts << box->text();
            box->accept();
        }
    });
    answerer.start();

    m_server.freeze();
    // Should the count wait for the server after all, the server is let go
    // after a minute: the count then finds the record, which fails the test.
    QTimer safetyNet;
    safetyNet.setSingleShot(true);
    connect(&safetyNet, &QTimer::timeout, this, [this] { m_server.resume(); });
    safetyNet.start(60000);
    QVERIFY(tab.sbTURead->isEnabled());
    tab.sbTURead->click();
    answerer.stop();
    qInfo("the count said: %s", qPrintable(texts.join(QStringLiteral(" | "))));

    QVERIFY(waitShown);
    QCOMPARE(tab.cxGTables->footerText(MainOverviewTab::ColRecordCount), QStringLiteral("Sum Records: 0"));
    QVERIFY2(!QApplication::activeModalWidget(), qPrintable(texts.join(u'|')));
    QVERIFY(tab.sbTURead->isEnabled());
}

QTEST_MAIN(TstGuiFrozenServer)
#include "tst_gui_frozenserver.moc"
