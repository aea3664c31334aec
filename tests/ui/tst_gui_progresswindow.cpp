/*
 * Tests the free functions that run two single-instance windows: a progress window (ShowProgress,
 * StepProgress, CloseProgress) and a wait message (ShowWaitMessage, CloseWaitMessage). The tests
 * find each window among the top-level widgets by its objectName. init installs a tick source that
 * returns m_ticks, so the remaining-time text depends only on how far a test moves that counter.
 * cleanup closes both windows, removes the tick source and checks that neither window remains.
 */
#include "ui/ProgressWindow.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QTest>

namespace {

// The time label's text before any estimate has been made.
const QString Unknown = QStringLiteral("Verbleibende Zeit: unbekannt");

// Returns null both when no window has the name and when several do, so a test expecting one
// window fails if a duplicate exists.
QWidget *openWindow(const QString &objectName)
{
    QWidget *found = nullptr;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == objectName) {
            if (found)
                return nullptr;   // more than one: never allowed
            found = widget;
        }
    }
    return found;
}

// Counts every top-level widget with the name, so tests can tell no window from duplicates.
int countWindows(const QString &objectName)
{
    int count = 0;
    for (QWidget *widget : QApplication::topLevelWidgets())
        count += widget->objectName() == objectName ? 1 : 0;
    return count;
}

QWidget *progressWindow() { return openWindow(QStringLiteral("fmProgress")); }
QWidget *waitWindow() { return openWindow(QStringLiteral("fmWaitMessage")); }

QString timeText()
{
    QWidget *window = progressWindow();
    // With no window open, this returns a marker text (and barPosition returns -100), so
    // comparisons fail instead of dereferencing null.
    return window ? window->findChild<QLabel *>(QStringLiteral("laTime"))->text() : QStringLiteral("<kein Fenster>");
}

int barPosition()
{
    QWidget *window = progressWindow();
    return window ? window->findChild<QProgressBar *>(QStringLiteral("pbProgress"))->value() : -100;
}

} // namespace

class TestGuiProgressWindow : public QObject
{
    Q_OBJECT

private slots:
    // The clock only moves when a test moves it.
    void init()
    {
        m_ticks = 5000;
        // The lambda reads m_ticks through this at each call, so later changes to m_ticks move the
        // clock.
        SetProgressTickSource([this] { return m_ticks; });
    }
    void cleanup()
    {
        CloseProgress();
        CloseWaitMessage();
        // An empty function removes the test's tick source.
        SetProgressTickSource({});
        QCOMPARE(countWindows(QStringLiteral("fmProgress")), 0);
        QCOMPARE(countWindows(QStringLiteral("fmWaitMessage")), 0);
    }

    void showsMessageTimeAndBar()
    {
        ShowProgress(QStringLiteral("Ermittle Anzahl Records"), 120, 0);
        QWidget *window = progressWindow();
        QVERIFY(window);
        QVERIFY(window->isVisible());
        QVERIFY(!window->isModal());
        QCOMPARE(window->windowTitle(), QStringLiteral("Fortschritt"));
        QCOMPARE(window->size(), QSize(247, 74));
        QVERIFY(window->windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(!(window->windowFlags() & (Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint)));

        auto *message = window->findChild<QLabel *>(QStringLiteral("laMSG"));
        QVERIFY(message);
        QCOMPARE(message->text(), QStringLiteral("Ermittle Anzahl Records"));
        QCOMPARE(message->geometry().topLeft(), QPoint(4, 4));
        auto *time = window->findChild<QLabel *>(QStringLiteral("laTime"));
        QCOMPARE(time->text(), Unknown);
        QCOMPARE(time->geometry().topLeft(), QPoint(4, 24));
        auto *bar = window->findChild<QProgressBar *>(QStringLiteral("pbProgress"));
        QCOMPARE(bar->geometry(), QRect(4, 44, 237, 21));
        QCOMPARE(bar->minimum(), 0);
        QCOMPARE(bar->maximum(), 120);
        QCOMPARE(bar->value(), 0);

        CloseProgress();
        QVERIFY(!progressWindow());
    }

    // The user cannot close it; only CloseProgress does.
    void userCannotCloseIt()
    {
        ShowProgress(QStringLiteral("Export"), 3, 0);
        QWidget *window = progressWindow();
        // close() returns false and the window stays visible; only CloseProgress removes it.
        QVERIFY(!window->close());
        QVERIFY(window->isVisible());
        StepProgress(1);
        QCOMPARE(barPosition(), 1);
    }

    void nothingBelowMaximumOne_data()
    {
        QTest::addColumn<int>("max");
        QTest::newRow("0") << 0;
        QTest::newRow("negative") << -7;
    }
    void nothingBelowMaximumOne()
    {
        QFETCH(int, max);
        // A maximum below 1 shows no window; the StepProgress and CloseProgress calls that follow
        // then have nothing to act on.
        ShowProgress(QStringLiteral("Export"), max, 0);
        QVERIFY(!progressWindow());
        StepProgress(1);
        CloseProgress();
        QVERIFY(!progressWindow());
    }

    void secondShowIsIgnored()
    {
        ShowProgress(QStringLiteral("Export"), 10, 0);
        StepProgress(1);
        // While a progress window is open, a second ShowProgress changes nothing: the first
        // window's message, maximum and position stay.
        ShowProgress(QStringLiteral("Import"), 99, 0);
        QCOMPARE(countWindows(QStringLiteral("fmProgress")), 1);
        QWidget *window = progressWindow();
        QCOMPARE(window->findChild<QLabel *>(QStringLiteral("laMSG"))->text(), QStringLiteral("Export"));
        QCOMPARE(window->findChild<QProgressBar *>(QStringLiteral("pbProgress"))->maximum(), 10);
        QCOMPARE(barPosition(), 1);
    }

    void closeWhenClosedAndStepWhenClosedDoNothing()
    {
        CloseProgress();
        StepProgress(1);
        QVERIFY(!progressWindow());
        // Closing and stepping with no window leave nothing behind: a new window starts at 0 with
        // the unknown time text.
        ShowProgress(QStringLiteral("Export"), 5, 0);
        QCOMPARE(barPosition(), 0);
        QCOMPARE(timeText(), Unknown);
    }

    // The time text changes only at the refresh points: after max/50 steps.
    void refreshPoints_data()
    {
        QTest::addColumn<int>("max");
        QTest::addColumn<int>("every");
        // These rows fit a refresh interval of max/50 rounded down, with a minimum of 1: 1000/50 =
        // 20, 100/50 = 2, 149/50 = 2, and 30/50 = 0 becomes 1.
        QTest::newRow("1000: every 20th step") << 1000 << 20;
        QTest::newRow("30: every step") << 30 << 1;
        QTest::newRow("49: every step") << 49 << 1;
        QTest::newRow("50: every step") << 50 << 1;
        QTest::newRow("100: every 2nd step") << 100 << 2;
        QTest::newRow("149: every 2nd step") << 149 << 2;
    }
    void refreshPoints()
    {
        QFETCH(int, max);
        QFETCH(int, every);
        ShowProgress(QStringLiteral("Export"), max, 0);
        QCOMPARE(timeText(), Unknown);
        // A mark in the label shows whether a step rewrote it.
        auto *time = progressWindow()->findChild<QLabel *>(QStringLiteral("laTime"));
        const QString mark = QStringLiteral("<Marke>");
        for (int step = 1; step <= max; ++step) {
            // The mark is written before each step, so the label differs from it only if that step
            // rewrote the text.
            time->setText(mark);
            m_ticks += 1000;
            StepProgress(1);
            QCOMPARE(barPosition(), step);
            const bool refreshPoint = step % every == 0;
            QVERIFY2((time->text() != mark) == refreshPoint, qPrintable(QStringLiteral("step %1").arg(step)));
            if (refreshPoint)
                QVERIFY(time->text().startsWith(QStringLiteral("Verbleibende Zeit: ")));
        }
    }

    void estimates_data()
    {
        QTest::addColumn<int>("max");
        QTest::addColumn<int>("steps");
        QTest::addColumn<quint32>("elapsedMs");
        QTest::addColumn<QString>("text");
        // These rows fit seconds elapsed (milliseconds cut) × steps left ÷ position, with the
        // fraction cut. For example, 10 s × 7 ÷ 3 = 23.3, giving 23; 61 s × 50 ÷ 50 = 61 s, giving
        // 1 minute and 1 second; 10 s × 980 ÷ 20 = 490 s, giving 8 minutes 10 seconds; 999 ms cuts
        // to 0 s, giving "?".
        QTest::newRow("half done after 30 s") << 120 << 60 << 30000u << "Verbleibende Zeit: 30 Sekunden";
        QTest::newRow("minutes") << 100 << 50 << 61000u << "Verbleibende Zeit: 1 Minuten und 1 Sekunden";
        QTest::newRow("fraction cut") << 10 << 3 << 10000u << "Verbleibende Zeit: 23 Sekunden";
        QTest::newRow("milliseconds rounded down") << 10 << 3 << 10999u << "Verbleibende Zeit: 23 Sekunden";
        QTest::newRow("under one second: unknown") << 10 << 1 << 999u << "Verbleibende Zeit: ?";
        QTest::newRow("at the maximum") << 10 << 10 << 7000u << "Verbleibende Zeit: 0 Sekunden";
        QTest::newRow("1000 items, 20 in 10 s") << 1000 << 20 << 10000u << "Verbleibende Zeit: 8 Minuten und 10 Sekunden";
    }
    void estimates()
    {
        QFETCH(int, max);
        QFETCH(int, steps);
        QFETCH(quint32, elapsedMs);
        QFETCH(QString, text);
        ShowProgress(QStringLiteral("Import"), max, 0);
        m_ticks += elapsedMs;
        for (int i = 0; i < steps; ++i)
            StepProgress(1);
        QCOMPARE(timeText(), text);
    }

    // The tick counter is 32 bits: the time between two readings stays right
    // when it wraps around in between.
    void tickCounterWraps()
    {
        // The clock starts at 2^32 − 5000 and reads 25000 later. Modulo 2^32 that is 30000 ms, so
        // 60 of 120 steps leave 30 seconds.
        m_ticks = 0xFFFFFFFFu - 4999u;   // 5 s before the wrap
        ShowProgress(QStringLiteral("Export"), 120, 0);
        m_ticks = 25000u;                // 30 s later
        for (int i = 0; i < 60; ++i)
            StepProgress(1);
        QCOMPARE(timeText(), QStringLiteral("Verbleibende Zeit: 30 Sekunden"));
    }

    // The clock starts once the window is on the screen.
    void clockStartsAfterTheWindowIsShown()
    {
        QList<bool> visibleAtReading;
        // Records at each clock reading whether the window is already visible. The single true
        // entry shows the start time is taken once, after showing.
        SetProgressTickSource([&] {
            QWidget *window = progressWindow();
            visibleAtReading.append(window && window->isVisible());
            return m_ticks;
        });
        ShowProgress(QStringLiteral("Export"), 4, 0);
        QCOMPARE(visibleAtReading, QList<bool>({true}));
    }

    void barStaysWithinItsRange()
    {
        ShowProgress(QStringLiteral("Export"), 5, 0);
        // Eight steps on a maximum of 5 stop at 5, -20 stops at 0, and the largest int from 0 ends
        // at 5.
        for (int i = 0; i < 8; ++i)
            StepProgress(1);
        QCOMPARE(barPosition(), 5);
        StepProgress(-20);
        QCOMPARE(barPosition(), 0);
        StepProgress(std::numeric_limits<int>::max());
        QCOMPARE(barPosition(), 5);
    }

    void startPositionIsKept()
    {
        // Starting at 4, one step takes the position to 5. 6 s × 5 left ÷ 5 gives 6 s, so the
        // estimate uses the position, not only the steps taken since the window opened.
        ShowProgress(QStringLiteral("Export"), 10, 4);
        QCOMPARE(barPosition(), 4);
        m_ticks += 6000;
        StepProgress(1);
        // 5 of 10 after 6 s: 6 s to go.
        QCOMPARE(timeText(), QStringLiteral("Verbleibende Zeit: 6 Sekunden"));
    }

    void waitWindow()
    {
        ShowWaitMessage(QStringLiteral("Bitte warten..."), QStringLiteral("Ermittle Tabellen"));
        // The global qualifier picks the helper in the anonymous namespace, since this slot's own
        // name hides it.
        QWidget *window = ::waitWindow();
        QVERIFY(window);
        QVERIFY(window->isVisible());
        QVERIFY(!window->isModal());
        QCOMPARE(window->windowTitle(), QStringLiteral("Bitte warten..."));
        QCOMPARE(window->size(), QSize(247, 34));
        QVERIFY(!(window->windowFlags() & Qt::WindowStaysOnTopHint));
        QVERIFY(!(window->windowFlags() & (Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint)));
        const auto labels = window->findChildren<QLabel *>();
        QCOMPARE(labels.size(), 1);
        QLabel *message = labels.first();
        QCOMPARE(message->objectName(), QStringLiteral("laMSG"));
        QCOMPARE(message->text(), QStringLiteral("Ermittle Tabellen"));
        QCOMPARE(message->geometry(), QRect(4, 4, 239, 26));
        QVERIFY(message->wordWrap());
        QVERIFY(message->alignment() & Qt::AlignHCenter);
        QVERIFY(!window->close());

        // A second one is ignored; the first keeps its texts.
        ShowWaitMessage(QStringLiteral("Anders"), QStringLiteral("Ermittle Generatoren"));
        QCOMPARE(countWindows(QStringLiteral("fmWaitMessage")), 1);
        QCOMPARE(::waitWindow()->windowTitle(), QStringLiteral("Bitte warten..."));

        CloseWaitMessage();
        QVERIFY(!::waitWindow());
        CloseWaitMessage();
        ShowWaitMessage(QStringLiteral("Bitte warten..."), QStringLiteral("Ermittle Generatoren"));
        QCOMPARE(::waitWindow()->findChild<QLabel *>()->text(), QStringLiteral("Ermittle Generatoren"));
    }

    // Each window opens and closes without affecting the other, in either order.
    void bothWindowsAreIndependent()
    {
        ShowWaitMessage(QStringLiteral("Bitte warten..."), QStringLiteral("Ermittle Tabellen"));
        ShowProgress(QStringLiteral("Export"), 3, 0);
        QVERIFY(::waitWindow() && progressWindow());
        CloseWaitMessage();
        QVERIFY(progressWindow());
        StepProgress(1);
        QCOMPARE(barPosition(), 1);
        ShowWaitMessage(QStringLiteral("Bitte warten..."), QStringLiteral("Ermittle Generatoren"));
        CloseProgress();
        QVERIFY(::waitWindow());
    }

private:
    // Kept as quint32, so adding to it wraps like a 32-bit tick counter, which tickCounterWraps
    // relies on.
    quint32 m_ticks = 0;
};

QTEST_MAIN(TestGuiProgressWindow)
#include "tst_gui_progresswindow.moc"
