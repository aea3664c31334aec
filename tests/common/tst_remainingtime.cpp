/*
 * RemainingTimeText estimates the time still needed from the elapsed seconds and the position
 * reached out of max, as elapsed times the part left divided by the part done, and formats the
 * result in German. The rows cover the cases shown as "?": nothing elapsed, nothing counted, a
 * position below zero or past the maximum, and a maximum of zero. They also cover truncation, the
 * switch to minutes above sixty seconds, and figures whose product needs more than 32 bits.
 */
#include "common/RemainingTime.h"

#include <QTest>

class TstRemainingTime : public QObject
{
    Q_OBJECT

private slots:
    void text_data();
    void text();
};

void TstRemainingTime::text_data()
{
    QTest::addColumn<int>("elapsed");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("max");
    QTest::addColumn<QString>("expected");

    const QString unknown = "Verbleibende Zeit: ?";
    QTest::newRow("no second passed") << 0 << 10 << 100 << unknown;
    QTest::newRow("nothing counted") << 5 << 0 << 100 << unknown;
    QTest::newRow("both zero") << 0 << 0 << 0 << unknown;
    // 30 s for 60 of 120 gives 30 * (120 - 60) / 60 = 30 seconds.
    QTest::newRow("half done") << 30 << 60 << 120 << "Verbleibende Zeit: 30 Sekunden";
    QTest::newRow("exactly sixty seconds") << 60 << 50 << 100 << "Verbleibende Zeit: 60 Sekunden";
    // 61 * 50 / 50 = 61 seconds is the first count above sixty, and it turns into 1 minute and 1
    // second; at exactly sixty the text still shows seconds only.
    QTest::newRow("sixty-one seconds") << 61 << 50 << 100 << "Verbleibende Zeit: 1 Minuten und 1 Sekunden";
    // 10 * 7 / 3 = 23.33 is shown as 23, so the fraction is cut off and not rounded.
    QTest::newRow("fraction cut off") << 10 << 3 << 10 << "Verbleibende Zeit: 23 Sekunden";
    QTest::newRow("half a second left") << 1 << 2 << 3 << "Verbleibende Zeit: 0 Sekunden";
    QTest::newRow("position at maximum") << 42 << 1000 << 1000 << "Verbleibende Zeit: 0 Sekunden";
    QTest::newRow("whole minutes") << 120 << 1 << 2 << "Verbleibende Zeit: 2 Minuten und 0 Sekunden";
    // 100 * 39 / 1 = 3900 seconds, shown as 65 minutes, so minutes are not folded into hours.
    QTest::newRow("one hour and more") << 100 << 1 << 40 << "Verbleibende Zeit: 65 Minuten und 0 Sekunden";
    QTest::newRow("quotient not rounded") << 7 << 3 << 7 << "Verbleibende Zeit: 9 Sekunden";
    QTest::newRow("position past maximum") << 10 << 11 << 10 << unknown;
    QTest::newRow("maximum zero") << 10 << 5 << 0 << unknown;
    QTest::newRow("negative position") << 10 << -5 << 100 << unknown;
    // 65536 * 65536 wraps a 32-bit product to 0; the estimate must still show.
    QTest::newRow("product wraps in 32 bits") << 65536 << 65536 << 131072
                                              << "Verbleibende Zeit: 1092 Minuten und 16 Sekunden";
    // 2147483647 * 2147483646 is 4611686011984936962 seconds, which would leave 42 seconds. The
    // expected 40 matches 4611686011984936960, the same product held to the 1024-step precision of
    // a double at this size.
    QTest::newRow("largest figures") << 2147483647 << 1 << 2147483647
                                     << "Verbleibende Zeit: 76861433533082282 Minuten und 40 Sekunden";
}

void TstRemainingTime::text()
{
    QFETCH(int, elapsed);
    QFETCH(int, position);
    QFETCH(int, max);
    QFETCH(QString, expected);
    QCOMPARE(RemainingTimeText(elapsed, position, max), expected);
}

QTEST_APPLESS_MAIN(TstRemainingTime)

#include "tst_remainingtime.moc"
