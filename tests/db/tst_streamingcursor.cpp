/*
 * Tests the streaming cursor's state machine through ScriptedCursor, a subclass whose fetchRow
 * serves numbered rows from a Script and can throw a DbError or std::bad_alloc at a chosen row.
 * Each backend hook appends its name to `calls`, so every test compares the hooks the base class
 * chose against an expected list. The test plays the session with connectionNeeded (detach,
 * expected to buffer the remaining rows) and connectionClosed (abandon). readAll collects values
 * until next() returns false or throws. Data-driven cases cover reading to the end, detaching at
 * each position, failed reads and releases, and close() afterwards.
 */
#include "db/StreamingCursor.h"

#include <QTest>

#include <new>

namespace {

// What the server holds for the scripted cursor, and where reading fails.
struct Script {
    int rows = 0;
    int failAtRow = 0;         // 1-based row whose fetch fails; 0: none
    // Only takes effect when failAtRow is set: that fetch then throws std::bad_alloc instead of a
    // DbError.
    bool failsOutOfMemory = false;
    // Makes releaseResult throw; the expected call lists then show a drop after the release.
    bool releaseFails = false;
};

// A cursor on a scripted result that records which backend hooks the state
// machine calls; the test plays the session (detach, abandon).
class ScriptedCursor : public StreamingCursor
{
public:
    explicit ScriptedCursor(Script script) : m_script(script)
    {
        TFieldDesc number;
        number.name = QStringLiteral("NR");
        number.type = ftInteger;
        setFields({number});
        // Every test starts on a streaming result before its first row, where value(0) is still
        // invalid.
        startStreaming();
    }
    ~ScriptedCursor() override { closeQuietly(); }

    void connectionNeeded() { detachFromConnection(); }
    void connectionClosed() { abandon(); }

    QStringList calls;

private:
    bool fetchRow(std::vector<QVariant> &row) override
    {
        // Rows are numbered from 1 as the row after those already delivered. With rows 3 and
        // failAtRow 2, the first call yields 1 and the second throws "Lesefehler bei Zeile 2".
        const int number = m_fetched + 1;
        // The failure is checked before the end, so a failAtRow of rows + 1 fails the call that
        // would otherwise report the end.
        if (number == m_script.failAtRow) {
            if (m_script.failsOutOfMemory)
                throw std::bad_alloc();
            throw DbError(QStringLiteral("Lesefehler bei Zeile %1").arg(number), 2013);
        }
        if (number > m_script.rows)
            return false;
        // m_fetched grows only on success, so a repeated fetch after a throw hits the same failing
        // row again.
        ++m_fetched;
        row = {QVariant(number)};
        return true;
    }
    // When this throws, every expected list puts a drop after the release.
    void releaseResult() override
    {
        calls << QStringLiteral("release");
        if (m_script.releaseFails)
            throw DbError(QStringLiteral("Freigabe fehlgeschlagen"));
    }
    void dropResult() noexcept override { calls << QStringLiteral("drop"); }
    // Logs, then delegates to the base version; the detach cases expect it before drop on a
    // DbError, and not at all on bad_alloc.
    void releaseAfterFailedRead() noexcept override
    {
        calls << QStringLiteral("afterFailedRead");
        StreamingCursor::releaseAfterFailedRead();
    }
    void abandonResult() noexcept override { calls << QStringLiteral("abandon"); }
    void streamingEnded() noexcept override { calls << QStringLiteral("ended"); }
    // The message a read after connectionClosed reports once.
    DbError closedError() const override { return DbError(QStringLiteral("Die Verbindung ist geschlossen.")); }

    Script m_script;
    int m_fetched = 0;
};

// The rows next() delivers until the end or an error; the error's text in `error`.
QList<int> readAll(StreamingCursor &cursor, QString *error = nullptr)
{
    QList<int> rows;
    try {
        // A DbError ends the loop and keeps the rows delivered so far; any other exception reaches
        // the test.
        while (cursor.next())
            rows << cursor.value(0).toInt();
    } catch (const DbError &failure) {
        if (error)
            *error = failure.message();
    }
    return rows;
}

} // namespace

class TstStreamingCursor : public QObject
{
    Q_OBJECT

private slots:
    void streamsToTheEnd_data();
    void streamsToTheEnd();
    void detachBuffersTheRest_data();
    void detachBuffersTheRest();
    void abandonRaisesClosedErrorOnce();
    void closeReleasesWithoutThrowing_data();
    void closeReleasesWithoutThrowing();
    void closeDropsBufferedRowsAndError();
    void finishedCursorIgnoresTheSession();
    void valueChecksTheColumn();
};

void TstStreamingCursor::streamsToTheEnd_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("failAtRow");
    QTest::addColumn<bool>("releaseFails");
    QTest::addColumn<QList<int>>("delivered");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QStringList>("calls");

    // released is the normal end; dropped is a release that throws, followed by drop and then
    // ended.
    const QStringList released{QStringLiteral("release"), QStringLiteral("ended")};
    const QStringList dropped{QStringLiteral("release"), QStringLiteral("drop"), QStringLiteral("ended")};
    QTest::newRow("no rows") << 0 << 0 << false << QList<int>{} << QString() << released;
    QTest::newRow("three rows") << 3 << 0 << false << QList<int>{1, 2, 3} << QString() << released;
    // Row 1 arrives, row 2 throws, and the release and the end are still logged.
    QTest::newRow("fetch fails") << 3 << 2 << false << QList<int>{1} << QStringLiteral("Lesefehler bei Zeile 2")
                                 << released;
    // When both fail, the read error is the one reported, and drop follows the failed release.
    QTest::newRow("fetch and release fail")
        << 3 << 2 << true << QList<int>{1} << QStringLiteral("Lesefehler bei Zeile 2") << dropped;
    // The release at the end reports its error, and the session still hears of the end.
    QTest::newRow("release at the end fails")
        << 2 << 0 << true << QList<int>{1, 2} << QStringLiteral("Freigabe fehlgeschlagen") << released;
}

void TstStreamingCursor::streamsToTheEnd()
{
    QFETCH(int, rows);
    QFETCH(int, failAtRow);
    QFETCH(bool, releaseFails);
    QFETCH(QList<int>, delivered);
    QFETCH(QString, error);
    QFETCH(QStringList, calls);

    // outOfMemory stays false here; the bad_alloc path is only run after a detach.
    ScriptedCursor cursor({rows, failAtRow, false, releaseFails});
    QString raised;
    QCOMPARE(readAll(cursor, &raised), delivered);
    QCOMPARE(raised, error);
    QCOMPARE(cursor.calls, calls);

    // Finished: no further reading, releasing or error.
    QVERIFY(!cursor.next());
    // After the end, value(0) gives an invalid QVariant instead of throwing, because column 0
    // exists.
    QVERIFY(!cursor.value(0).isValid());
    cursor.close();
    // close() on a finished cursor adds no hook.
    QCOMPARE(cursor.calls, calls);
}

void TstStreamingCursor::detachBuffersTheRest_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("readBefore");
    QTest::addColumn<int>("failAtRow");
    QTest::addColumn<bool>("outOfMemory");
    QTest::addColumn<QList<int>>("delivered");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QStringList>("calls");

    // Rows read before the detach plus those from readAll give every row once; only release is
    // logged, with no ended.
    QTest::newRow("before the first row") << 2 << 0 << 0 << false << QList<int>{1, 2} << QString()
                                          << QStringList{QStringLiteral("release")};
    QTest::newRow("in the middle") << 4 << 1 << 0 << false << QList<int>{1, 2, 3, 4} << QString()
                                   << QStringList{QStringLiteral("release")};
    QTest::newRow("after the last row") << 2 << 2 << 0 << false << QList<int>{1, 2} << QString()
                                        << QStringList{QStringLiteral("release")};
    // With rows 4, one read and failAtRow 3: row 2 is buffered, row 3 throws while buffering, so
    // readAll gets 2 and then the stored error.
    QTest::newRow("reading the rest fails")
        << 4 << 1 << 3 << false << QList<int>{1, 2} << QStringLiteral("Lesefehler bei Zeile 3")
        << QStringList{QStringLiteral("afterFailedRead"), QStringLiteral("drop")};
    // The bad_alloc becomes a DbError whose expected text ends in std::bad_alloc, and only drop
    // runs.
    QTest::newRow("memory runs out")
        << 4 << 1 << 3 << true << QList<int>{1, 2}
        << QStringLiteral("Die restlichen Zeilen konnten nicht gelesen werden: std::bad_alloc")
        << QStringList{QStringLiteral("drop")};
}

void TstStreamingCursor::detachBuffersTheRest()
{
    QFETCH(int, rows);
    QFETCH(int, readBefore);
    QFETCH(int, failAtRow);
    QFETCH(bool, outOfMemory);
    QFETCH(QList<int>, delivered);
    QFETCH(QString, error);
    QFETCH(QStringList, calls);

    ScriptedCursor cursor({rows, failAtRow, outOfMemory, false});
    QList<int> read;
    for (int i = 0; i < readBefore; ++i) {
        QVERIFY(cursor.next());
        read << cursor.value(0).toInt();
    }
    // The detach logs its hooks at once, so calls is compared here, before any further reading.
    cursor.connectionNeeded();
    // The session has let go of the result itself; the cursor does not report an end.
    QCOMPARE(cursor.calls, calls);
    // The current row stays readable after the move.
    if (readBefore > 0)
        QCOMPARE(cursor.value(0).toInt(), readBefore);

    QString raised;
    read << readAll(cursor, &raised);
    QCOMPARE(read, delivered);
    QCOMPARE(raised, error);
    // The error is raised once; then the cursor is at its end.
    QVERIFY(!cursor.next());
    // A second detach and a close after the end must log nothing more.
    cursor.connectionNeeded();
    cursor.close();
    QCOMPARE(cursor.calls, calls);
}

void TstStreamingCursor::abandonRaisesClosedErrorOnce()
{
    ScriptedCursor cursor({5, 0, false, false});
    QVERIFY(cursor.next());
    // Abandoned with row 1 current: readAll then gets no rows, only the closed error.
    cursor.connectionClosed();
    QCOMPARE(cursor.calls, QStringList{QStringLiteral("abandon")});

    QString raised;
    QCOMPARE(readAll(cursor, &raised), QList<int>{});
    QCOMPARE(raised, QStringLiteral("Die Verbindung ist geschlossen."));
    // The closed error is raised once; after it, next() just returns false.
    QVERIFY(!cursor.next());
    cursor.close();
    QCOMPARE(cursor.calls, QStringList{QStringLiteral("abandon")});
}

void TstStreamingCursor::closeReleasesWithoutThrowing_data()
{
    QTest::addColumn<bool>("releaseFails");
    QTest::addColumn<QStringList>("calls");
    QTest::newRow("release succeeds") << false << QStringList{QStringLiteral("release"), QStringLiteral("ended")};
    // close() swallows the failed release, runs drop, and still reports ended.
    QTest::newRow("release fails") << true
                                   << QStringList{QStringLiteral("release"), QStringLiteral("drop"),
                                                  QStringLiteral("ended")};
}

void TstStreamingCursor::closeReleasesWithoutThrowing()
{
    QFETCH(bool, releaseFails);
    QFETCH(QStringList, calls);

    ScriptedCursor cursor({3, 0, false, releaseFails});
    QVERIFY(cursor.next());
    cursor.close();
    QCOMPARE(cursor.calls, calls);
    QVERIFY(!cursor.value(0).isValid());
    QVERIFY(!cursor.next());
    cursor.close();
    QCOMPARE(cursor.calls, calls);
}

void TstStreamingCursor::closeDropsBufferedRowsAndError()
{
    // The detach buffers rows 1 and 2 and stores the error for row 3; close() must discard both.
    ScriptedCursor cursor({4, 3, false, false});
    cursor.connectionNeeded();
    cursor.close();
    // Neither the buffered rows nor the stored error come back after close().
    QVERIFY(!cursor.next());
    QVERIFY(!cursor.next());
    QCOMPARE(cursor.calls, (QStringList{QStringLiteral("afterFailedRead"), QStringLiteral("drop")}));
}

void TstStreamingCursor::finishedCursorIgnoresTheSession()
{
    ScriptedCursor cursor({1, 0, false, false});
    QCOMPARE(readAll(cursor), QList<int>{1});
    const QStringList calls = cursor.calls;
    // After the end, neither detach nor abandon calls a hook.
    cursor.connectionNeeded();
    cursor.connectionClosed();
    QVERIFY(!cursor.next());
    QCOMPARE(cursor.calls, calls);
}

void TstStreamingCursor::valueChecksTheColumn()
{
    ScriptedCursor cursor({1, 0, false, false});
    QCOMPARE(cursor.fields().size(), size_t(1));
    QCOMPARE(cursor.fields().front().name, QStringLiteral("NR"));
    // Before the first row: no value, but a column the result lacks is an error.
    QVERIFY(!cursor.value(0).isValid());
    QVERIFY(cursor.next());
    QCOMPARE(cursor.value(0), QVariant(1));
    // -1 and 1 both lie outside the single column; the message counts from 1, so it names 0 and 2.
    for (const int column : {-1, 1}) {
        try {
            cursor.value(column);
            QFAIL("a missing column gave a value");
        } catch (const DbError &error) {
            QCOMPARE(error.message(), QStringLiteral("Die Spalte Nr. %1 gibt es im Ergebnis nicht.").arg(column + 1));
        }
    }
}

// Runs the slots without a GUI application object.
QTEST_GUILESS_MAIN(TstStreamingCursor)
#include "tst_streamingcursor.moc"
