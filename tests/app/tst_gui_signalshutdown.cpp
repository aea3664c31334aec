// SIGTERM and SIGINT end the window program as "&Ende" does: the main event
// loop ends, so the program's end (settings written, database closed) runs;
// an open message box returns as if cancelled, and work running behind the
// wait window is stopped first. Real signals, sent to this process, reach
// real widgets.

#include "app/gui/SignalShutdown.h"
#include "console/gui/ConsoleWaitDialog.h"

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <thread>
#include <unistd.h>

class TestGuiSignalShutdown : public QObject
{
    Q_OBJECT

private slots:
    void signalEndsTheProgramWhileAMessageBoxIsOpen_data();
    void signalEndsTheProgramWhileAMessageBoxIsOpen();
    void signalStopsTheWorkBehindTheWaitWindow();
    void handlingEndsWithTheObject();
};

void TestGuiSignalShutdown::signalEndsTheProgramWhileAMessageBoxIsOpen_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGTERM (logout)") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
}

void TestGuiSignalShutdown::signalEndsTheProgramWhileAMessageBoxIsOpen()
{
    QFETCH(int, signalNumber);
    SignalShutdown shutdown;
    int answer = -2;
    bool signalSent = false;
    QTimer sendOnceTheBoxShows;
    sendOnceTheBoxShows.setInterval(5);
    connect(&sendOnceTheBoxShows, &QTimer::timeout, this, [&] {
        if (!signalSent && qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            signalSent = true;
            ::kill(::getpid(), signalNumber);
        }
    });
    sendOnceTheBoxShows.start();
    // As in the program: an action asks a question from the main loop.
    QTimer::singleShot(0, this, [&] {
        answer = QMessageBox::question(nullptr, QString(), QStringLiteral("Sollen die 2 Tabellen wirklich geleert werden?"),
                                       QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    });
    const int exitCode = QApplication::exec();
    QVERIFY(signalSent);
    QCOMPARE(exitCode, 0);
    QCOMPARE(shutdown.signalNumber(), signalNumber);
    // The question was not answered Yes: nothing was emptied.
    QVERIFY(answer != QMessageBox::Yes);
    QVERIFY(answer != -2);
    QVERIFY(!QApplication::activeModalWidget());
}

void TestGuiSignalShutdown::signalStopsTheWorkBehindTheWaitWindow()
{
    SignalShutdown shutdown;
    ConsoleWaitDialog wait;
    bool workEnded = false;
    bool stoppedByTheSignal = false;
    QTimer sendOnceTheWindowShows;
    sendOnceTheWindowShows.setInterval(5);
    bool signalSent = false;
    connect(&sendOnceTheWindowShows, &QTimer::timeout, this, [&] {
        if (!signalSent && wait.isVisible()) {
            signalSent = true;
            ::kill(::getpid(), SIGTERM);
        }
    });
    sendOnceTheWindowShows.start();
    QTimer::singleShot(0, this, [&] {
        wait.runWithoutConnection([&] {
            // Long work that ends only when it is told to stop.
            while (!wait.cancelled())
                std::this_thread::yield();
            stoppedByTheSignal = true;
        });
        workEnded = true;
    });
    QCOMPARE(QApplication::exec(), 0);
    QVERIFY(signalSent);
    QVERIFY(workEnded);
    QVERIFY(stoppedByTheSignal);
    QVERIFY(!wait.isVisible());
}

void TestGuiSignalShutdown::handlingEndsWithTheObject()
{
    struct sigaction before {};
    sigaction(SIGTERM, nullptr, &before);
    {
        SignalShutdown shutdown;
        struct sigaction during {};
        sigaction(SIGTERM, nullptr, &during);
        QVERIFY(during.sa_handler != before.sa_handler);
    }
    struct sigaction after {};
    sigaction(SIGTERM, nullptr, &after);
    QVERIFY(after.sa_handler == before.sa_handler);
}

QTEST_MAIN(TestGuiSignalShutdown)
#include "tst_gui_signalshutdown.moc"
