/*
 * Drives GeneratorList through a RecordingDriver that answers canned results for given statement
 * texts and logs each statement it receives, so Oracle sequences, quoting and failures can be
 * checked without a server. Each case builds a Fixture, registers answers, loads the list, clears
 * the log and then compares the statements that SetGenerators issued. StopDuringGenerator reports
 * a stop at a chosen generator, to show where a set run ends. cleanup makes Interbase the current
 * database kind again after every case.
 */
#include "common/Error.h"
#include "console/BlockingWork.h"
#include "db/ConnectionSetup.h"
#include "db/SqlConnection.h"
#include "support/RecordingDriver.h"
#include "tables/GeneratorList.h"

#include <QTest>

// The generator list's statements on servers that do not run here: the
// Oracle sequences (list, values, the nextval/increment procedure) and the
// failures of the list and value queries, through the recording driver.

namespace {

// The list query's text exactly as the list sends it, since the driver matches answers by
// statement text.
const QString OracleList = QStringLiteral("Select sequence_name GenName From user_sequences");
// Only user generators: a system flag of 0 or null.
const QString FirebirdList = QStringLiteral("select RDB$Generator_Name GenName from RDB$GENERATORS "
                                            "where (RDB$System_FLAG = 0 or RDB$System_FLAG is null)");

QString oracleValueQuery(const QString &name)
{
    // The name goes into a quoted string literal, so callers pass it with single quotes already
    // doubled.
    return QStringLiteral("select Last_number GenValue, Cache_size from user_sequences where SEQUENCE_NAME = '%1'").arg(name);
}

QString nextval(const QString &identifier)
{
    return QStringLiteral("select %1.nextval CurVal from dual").arg(identifier);
}

// One GENNAME row for each name, in the given order.
CannedResult names(const QStringList &list)
{
    std::vector<QVariantList> rows;
    for (const QString &name : list)
        rows.push_back({name});
    return CannedResult::rowsOf({CannedResult::textColumn(QStringLiteral("GENNAME"))}, rows);
}

CannedResult sequenceValue(const QVariant &last, const QVariant &cache)
{
    // Both columns are declared as text; the cases pass strings or numbers as values to vary the
    // types the list reads.
    return CannedResult::rowsOf({CannedResult::textColumn(QStringLiteral("GENVALUE")),
                                 CannedResult::textColumn(QStringLiteral("CACHE_SIZE"))},
                                {{last, cache}});
}

CannedResult current(const QVariant &value)
{
    return CannedResult::rowsOf({CannedResult::textColumn(QStringLiteral("CURVAL"))}, {{value}});
}

struct Fixture {
    // Shared with the connection, which uses it as its backend override, while the test keeps its
    // own handle for answers and the log.
    std::shared_ptr<RecordingDriver> driver = std::make_shared<RecordingDriver>();
    SqlConnection connection;

    explicit Fixture(DatabaseKind kind)
    {
        SetupConnection(connection, kind, QStringLiteral("db"), QStringLiteral("scott"), QStringLiteral("pw"), QString(),
                        ConnectionDefaults());
        connection.setBackendOverride(driver);
        connection.open();
        // Clears the log so that the statements of the open do not appear in later comparisons.
        driver->clearLog();
    }
    // The statements run, without the cursors' "close" lines.
    QStringList statements() const
    {
        QStringList result;
        for (const QString &line : driver->log()) {
            // Closing a cursor logs a plain "close" line, which would only clutter the
            // comparisons.
            if (line != QLatin1String("close"))
                result << line;
        }
        return result;
    }
};

} // namespace

class TestGeneratorListRecorded : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void oracleListShowsBothValues();
    void oracleSetMovesTheSequenceToTheValue_data();
    void oracleSetMovesTheSequenceToTheValue();
    void oracleSetToTheTakenValueFailsAndResetsTheIncrement();
    void oracleFirstNextvalFailureChangesNothing();
    void namesNeedingQuotesAreQuoted_data();
    void namesNeedingQuotesAreQuoted();
    void failingValueQueryShowsZero();
    void failingListQueryThrowsAndLeavesTheListEmpty();
    void oracleNamesKeepTheirBlanks();
    void stopEndsTheSetAfterTheCurrentGenerator_data();
    void stopEndsTheSetAfterTheCurrentGenerator();
    void stopDuringTheIncrementResetTriesItOnceMore();
    void nameWithTrailingBlanksIsTrimmedForSetOnly();
};

void TestGeneratorListRecorded::cleanup()
{
    // Resets the current kind to Interbase, so a kind left by one case does not carry over to the
    // next.
    SetCurrentDatabaseKind(dkInterbase);
}

void TestGeneratorListRecorded::oracleListShowsBothValues()
{
    Fixture f(dkOracle);
    f.driver->answer(OracleList, names({"SEQ_KUNDE", "SEQ_ARTIKEL"}));
    f.driver->answer(oracleValueQuery("SEQ_KUNDE"), sequenceValue(QStringLiteral("1200"), QStringLiteral("20")));
    f.driver->answer(oracleValueQuery("SEQ_ARTIKEL"), sequenceValue(qlonglong(7000000000LL), 0));

    GeneratorList list(f.connection);
    list.LoadGenerators(dkOracle);
    QCOMPARE(list.rowCount(), 2);
    // Last_number 1200 with a cache of 20 shows as "1.180 ~ 1.200": the lower bound is Last_number
    // minus the cache size.
    QCOMPARE(list.rows()[0].valueText, QStringLiteral("1.180 ~ 1.200"));
    // A cache of 0 gives the same value on both sides of the "~".
    QCOMPARE(list.rows()[1].valueText, QStringLiteral("7.000.000.000 ~ 7.000.000.000"));
    // ExportLines uses the texts the rows show.
    QCOMPARE(list.ExportLines(), QStringList({"SEQ_KUNDE;1.180 ~ 1.200", "SEQ_ARTIKEL;7.000.000.000 ~ 7.000.000.000"}));
    QCOMPARE(f.statements(), QStringList({"open: " + OracleList, "open: " + oracleValueQuery("SEQ_KUNDE"),
                                          "open: " + oracleValueQuery("SEQ_ARTIKEL")}));
}

void TestGeneratorListRecorded::oracleSetMovesTheSequenceToTheValue_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QVariant>("next");
    QTest::addColumn<QString>("increment");

    // The first nextval gives 101, so the increment becomes 500 - 101 = 399, the second nextval
    // lands on 500, and then the increment goes back to 1.
    QTest::newRow("forward 500 from 101") << 500 << QVariant(QStringLiteral("101")) << "399";
    // 1 - 101 = -100: the increment is negative and moves the sequence back.
    QTest::newRow("back to 1 from 101") << 1 << QVariant(101) << "-100";
    // 2147483647 - (-2147483648) = 4294967295, a difference past 32 bits.
    QTest::newRow("largest value from a negative one") << 2147483647 << QVariant(qlonglong(-2147483648LL)) << "4294967295";
}

void TestGeneratorListRecorded::oracleSetMovesTheSequenceToTheValue()
{
    QFETCH(int, value);
    QFETCH(QVariant, next);
    QFETCH(QString, increment);

    Fixture f(dkOracle);
    f.driver->answer(OracleList, names({"SEQ_KUNDE"}));
    f.driver->answer(oracleValueQuery("SEQ_KUNDE"), sequenceValue(1200, 20));
    f.driver->answer(nextval("SEQ_KUNDE"), current(next));
    GeneratorList list(f.connection);
    list.LoadGenerators(dkOracle);
    f.driver->clearLog();

    const auto result = list.SetGenerators(value, 0);
    QVERIFY(result && result->ok);
    QCOMPARE(result->message, QStringLiteral("Die ausgewählten Generatoren wurden auf %1 gesetzt.").arg(value));
    QCOMPARE(f.statements(), QStringList({"open: " + nextval("SEQ_KUNDE"),
                                          "direct: alter sequence SEQ_KUNDE increment by " + increment,
                                          "open: " + nextval("SEQ_KUNDE"),
                                          "direct: alter sequence SEQ_KUNDE increment by 1"}));
    // After a set the row shows the plain value, without a "~" range.
    QCOMPARE(list.rows()[0].valueText, QString::number(value));
}

void TestGeneratorListRecorded::oracleSetToTheTakenValueFailsAndResetsTheIncrement()
{
    Fixture f(dkOracle);
    f.driver->answer(OracleList, names({"SEQ_A", "SEQ_B"}));
    f.driver->answer(oracleValueQuery("SEQ_A"), sequenceValue(100, 0));
    f.driver->answer(oracleValueQuery("SEQ_B"), sequenceValue(200, 0));
    // SEQ_A's nextval already answers 500, so the increment would be 500 - 500 = 0, which the next
    // answer rejects.
    f.driver->answer(nextval("SEQ_A"), current(500));
    f.driver->answer(nextval("SEQ_B"), current(201));
    f.driver->answer(QStringLiteral("alter sequence SEQ_A increment by 0"),
                     CannedResult::failure(QStringLiteral("ORA-04002: INCREMENT must be a non-zero integer"), 4002));
    GeneratorList list(f.connection);
    list.LoadGenerators(dkOracle);
    list.setMarked(0, true);
    list.setMarked(1, true);
    f.driver->clearLog();

    const auto result = list.SetGenerators(500, -1);
    QVERIFY(result);
    QVERIFY(!result->ok);
    QCOMPARE(result->message, QStringLiteral("Folgende Fehler sind aufgetreten: \rSEQ_A konnte nicht gesetzt werden\r"));
    // The increment is reset to 1 even after the failed alter, and SEQ_B still runs with 500 - 201
    // = 299.
    QCOMPARE(f.statements(), QStringList({"open: " + nextval("SEQ_A"),
                                          "direct: alter sequence SEQ_A increment by 0",
                                          "direct: alter sequence SEQ_A increment by 1",
                                          "open: " + nextval("SEQ_B"),
                                          "direct: alter sequence SEQ_B increment by 299",
                                          "open: " + nextval("SEQ_B"),
                                          "direct: alter sequence SEQ_B increment by 1"}));
    // The failed row keeps its loaded text "100 ~ 100", while SEQ_B shows the plain value it was
    // set to.
    QCOMPARE(list.rows()[0].valueText, QStringLiteral("100 ~ 100"));
    QCOMPARE(list.rows()[1].valueText, QStringLiteral("500"));
}

void TestGeneratorListRecorded::oracleFirstNextvalFailureChangesNothing()
{
    Fixture f(dkOracle);
    f.driver->answer(OracleList, names({"SEQ_A"}));
    f.driver->answer(nextval("SEQ_A"), CannedResult::failure(QStringLiteral("ORA-02289: sequence does not exist"), 2289));
    GeneratorList list(f.connection);
    list.LoadGenerators(dkOracle);
    f.driver->clearLog();

    const auto result = list.SetGenerators(5, 0);
    QVERIFY(result && !result->ok);
    QCOMPARE(result->failed, QStringList{"SEQ_A"});
    // The increment was never moved, so it is not touched either.
    QCOMPARE(f.statements(), QStringList({"open: " + nextval("SEQ_A")}));
}

void TestGeneratorListRecorded::namesNeedingQuotesAreQuoted_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("identifier");

    // Plain upper-case names stay bare; lower case, an inner quote (doubled), statement text in
    // the name and a blank get double quotes.
    QTest::newRow("firebird plain") << int(dkInterbase) << "GEN_A" << "GEN_A";
    QTest::newRow("firebird lower case") << int(dkInterbase) << "gen_a" << "\"gen_a\"";
    QTest::newRow("firebird quote inside") << int(dkInterbase) << "A\"B" << "\"A\"\"B\"";
    QTest::newRow("firebird statement in the name") << int(dkInterbase) << "X to 0; drop table T" << "\"X to 0; drop table T\"";
    QTest::newRow("oracle blank") << int(dkOracle) << "SEQ KUNDE" << "\"SEQ KUNDE\"";
}

void TestGeneratorListRecorded::namesNeedingQuotesAreQuoted()
{
    QFETCH(int, kind);
    QFETCH(QString, name);
    QFETCH(QString, identifier);

    Fixture f{DatabaseKind(kind)};
    const bool oracle = kind == dkOracle;
    f.driver->answer(oracle ? OracleList : FirebirdList, names({name}));
    // Only Oracle reads the sequence with nextval; Firebird sets the value with a direct
    // statement.
    if (oracle)
        f.driver->answer(nextval(identifier), current(1));
    GeneratorList list(f.connection);
    list.LoadGenerators(DatabaseKind(kind));
    const auto result = list.SetGenerators(3, 0);
    QVERIFY(result && result->ok);

    // Single quotes are doubled for the value query's string literal; none of the names above has
    // one, so this equals the name.
    const QString quotedName = QString(name).replace(u'\'', QStringLiteral("''"));
    const QStringList log = f.statements();
    if (oracle) {
        // Entry 0 is the list query.
        QCOMPARE(log.at(1), "open: " + oracleValueQuery(quotedName));
        QCOMPARE(log.at(2), "open: " + nextval(identifier));
        // nextval answered 1 and the target is 3, so the increment is 2.
        QCOMPARE(log.at(3), "direct: alter sequence " + identifier + " increment by 2");
    } else {
        // The value query uses the quoted identifier inside GEN_ID and the plain name inside the
        // string literal.
        QCOMPARE(log.at(1), QStringLiteral("open: select GEN_ID(%1,0) GenValue from RDB$GENERATORS where "
                                           "RDB$Generator_Name = '%2'").arg(identifier, quotedName));
        QCOMPARE(log.at(2), QStringLiteral("direct: set generator %1 to 3").arg(identifier));
    }
}

void TestGeneratorListRecorded::failingValueQueryShowsZero()
{
    Fixture f(dkOracle);
    f.driver->answer(OracleList, names({"SEQ_A", "SEQ_B"}));
    f.driver->answer(oracleValueQuery("SEQ_A"), CannedResult::failure(QStringLiteral("ORA-00942"), 942));
    f.driver->answer(oracleValueQuery("SEQ_B"), sequenceValue(5, 1));
    GeneratorList list(f.connection);
    list.LoadGenerators(dkOracle);
    // SEQ_A's value query fails, and its row shows a plain 0 without a range; SEQ_B with last 5
    // and cache 1 shows "4 ~ 5".
    QCOMPARE(list.ExportLines(), QStringList({"SEQ_A;0", "SEQ_B;4 ~ 5"}));
}

void TestGeneratorListRecorded::failingListQueryThrowsAndLeavesTheListEmpty()
{
    // A MySQL connection is detected as Interbase; its server knows no RDB$GENERATORS.
    Fixture f(dkMySQL);
    f.driver->answer(FirebirdList, CannedResult::failure(QStringLiteral("Table 'db.RDB$GENERATORS' doesn't exist"), 1146));
    GeneratorList list(f.connection);
    QCOMPARE(DetectDatabaseKind(f.connection), dkInterbase);
    QVERIFY(GeneratorList::KindHasGenerators(DetectDatabaseKind(f.connection)));
    // The failed list query throws QuendraError, and the list keeps no rows.
    QVERIFY_THROWS_EXCEPTION(QuendraError, list.LoadGenerators(DetectDatabaseKind(f.connection)));
    QCOMPARE(list.rowCount(), 0);
    // The MSSQL kind has no generators to list.
    QVERIFY(!GeneratorList::KindHasGenerators(dkMSSQL));
}

void TestGeneratorListRecorded::nameWithTrailingBlanksIsTrimmedForSetOnly()
{
    // Firebird pads the names of its CHAR catalogue column: the padding is
    // not shown and not exported, the catalogue is asked with it.
    Fixture f(dkInterbase);
    f.driver->answer(FirebirdList, names({"GEN_A   "}));
    // The pattern matches any statement that contains GEN_ID, so one answer serves the value query
    // whatever its exact text.
    f.driver->answerMatching(QRegularExpression(QStringLiteral("GEN_ID")),
                             CannedResult::rowsOf({CannedResult::textColumn(QStringLiteral("GENVALUE"))}, {{5}}));
    GeneratorList list(f.connection);
    list.LoadGenerators(dkInterbase);
    QCOMPARE(list.rows()[0].name, QStringLiteral("GEN_A"));
    QCOMPARE(list.rows()[0].catalogueName, QStringLiteral("GEN_A   "));
    QCOMPARE(list.ExportLines(), QStringList{"GEN_A;5"});
    // markByName finds the row by its trimmed name; it is unmarked again so that the set goes
    // through the focused row 0.
    QVERIFY(list.markByName(QStringLiteral("GEN_A")));
    list.setMarked(0, false);
    list.SetGenerators(8, 0);
    const QStringList log = f.statements();
    // The catalogue is asked with the padded name, while the set below uses the trimmed
    // identifier.
    QCOMPARE(log.at(1), QStringLiteral("open: select GEN_ID(GEN_A,0) GenValue from RDB$GENERATORS where "
                                       "RDB$Generator_Name = 'GEN_A   '"));
    QCOMPARE(log.at(2), QStringLiteral("direct: set generator GEN_A to 8"));
}

void TestGeneratorListRecorded::oracleNamesKeepTheirBlanks()
{
    // Oracle's VARCHAR2 column pads nothing: a blank there is the name's own.
    Fixture f(dkOracle);
    f.driver->answer(OracleList, names({"SEQ A "}));
    f.driver->answer(oracleValueQuery("SEQ A "), sequenceValue(20, 10));
    GeneratorList list(f.connection);
    list.LoadGenerators(dkOracle);
    // The export keeps the trailing blank; last 20 with cache 10 gives "10 ~ 20".
    QCOMPARE(list.ExportLines(), QStringList{"SEQ A ;10 ~ 20"});
}

namespace {

// "Abbrechen" pressed while the statement of the generator named `stopAt`
// runs: the check before that statement still goes on, every later one
// stops.
class StopDuringGenerator : public BlockingWork
{
public:
    explicit StopDuringGenerator(QString stopAt) : m_stopAt(std::move(stopAt)) {}
    void run(SqlConnection &, const std::function<void()> &work) override { work(); }
    // Before a matching progress text every check returns false (-1). After it the first check
    // still returns false and counts down to 0, and every later check returns true.
    bool cancelled() const override
    {
        if (m_checksLeft <= 0)
            return m_checksLeft == 0;
        --m_checksLeft;
        return false;
    }
    void showProgress(const QString &text) override
    {
        progress << text;
        // endsWith, so "GEN_B" matches the progress text "Generator 2 von 4: GEN_B".
        if (text.endsWith(m_stopAt))
            m_checksLeft = 1;
    }

    QStringList progress;

private:
    QString m_stopAt;
    // -1: no stop yet; 0: stopped; otherwise the checks that still go on.
    mutable int m_checksLeft = -1;
};

} // namespace

void TestGeneratorListRecorded::stopEndsTheSetAfterTheCurrentGenerator_data()
{
    QTest::addColumn<bool>("statementFails");
    QTest::addColumn<QStringList>("set");
    QTest::addColumn<QStringList>("progress");
    // The server stopped the running statement: the generator is not set, and
    // not reported as failed either.
    QTest::newRow("statement stopped") << true << QStringList{"GEN_A"}
                                       << QStringList{"Generator 1 von 4: GEN_A", "Generator 2 von 4: GEN_B"};
    // The statement had ended before the stop reached the server: it stays
    // set, and the next generator is not begun.
    QTest::newRow("statement finished") << false << QStringList{"GEN_A", "GEN_B"}
                                        << QStringList{"Generator 1 von 4: GEN_A", "Generator 2 von 4: GEN_B",
                                                       "Generator 3 von 4: GEN_C"};
}

void TestGeneratorListRecorded::stopEndsTheSetAfterTheCurrentGenerator()
{
    QFETCH(bool, statementFails);
    QFETCH(QStringList, set);
    QFETCH(QStringList, progress);
    Fixture f(dkInterbase);
    f.driver->answer(FirebirdList, names({"GEN_A", "GEN_B", "GEN_C", "GEN_D"}));
    // The set statement of GEN_B fails as if the server had stopped it, so GEN_B counts neither as
    // set nor as failed.
    if (statementFails)
        f.driver->answer(QStringLiteral("set generator GEN_B to 4"),
                         CannedResult::failure(QStringLiteral("operation was cancelled"), -901));
    GeneratorList list(f.connection);
    list.LoadGenerators(dkInterbase);
    for (int r = 0; r < 4; ++r)
        list.setMarked(r, true);
    f.driver->clearLog();

    StopDuringGenerator work(QStringLiteral("GEN_B"));
    // The third argument runs the work on this thread and asks it for progress and stops.
    const auto result = list.SetGenerators(4, -1, work);
    QVERIFY(result);
    QVERIFY(result->stopped);
    // ok stays true after a stop, because no generator failed.
    QVERIFY(result->ok);
    QCOMPARE(result->failed, QStringList());
    QCOMPARE(result->set, set);
    QCOMPARE(result->done, int(set.size()));
    QCOMPARE(result->total, 4);
    // The message gives the count and the names that were set before the stop.
    QCOMPARE(result->message, QStringLiteral("Abgebrochen nach %1 von 4 Generatoren.\rAuf 4 gesetzt: %2")
                                  .arg(set.size())
                                  .arg(set.join(QStringLiteral(", "))));
    // In the finished case GEN_C's progress text still appears, but the check after it stops the
    // run before GEN_C's statement is sent.
    QCOMPARE(work.progress, progress);
    // Nothing after the stopped generator reached the server.
    QCOMPARE(f.statements(), QStringList({"direct: set generator GEN_A to 4", "direct: set generator GEN_B to 4"}));
    // GEN_B shows the 4 it was set to only when its statement went through; otherwise it keeps its
    // loaded text "0".
    QCOMPARE(list.rows()[1].valueText, statementFails ? QStringLiteral("0") : QStringLiteral("4"));
    QCOMPARE(list.rows()[2].valueText, QStringLiteral("0"));
}

void TestGeneratorListRecorded::stopDuringTheIncrementResetTriesItOnceMore()
{
    Fixture f(dkOracle);
    f.driver->answer(OracleList, names({"SEQ_A", "SEQ_B"}));
    f.driver->answer(nextval("SEQ_A"), current(101));
    // The first reset of the increment fails with a cancel, as when the stop reaches the server
    // during the reset.
    f.driver->answer(QStringLiteral("alter sequence SEQ_A increment by 1"),
                     CannedResult::failure(QStringLiteral("ORA-01013: user requested cancel of current operation"), 1013));
    GeneratorList list(f.connection);
    list.LoadGenerators(dkOracle);
    list.setMarked(0, true);
    list.setMarked(1, true);
    f.driver->clearLog();

    StopDuringGenerator work(QStringLiteral("SEQ_A"));
    // nextval answers 101 and the target is 500, so the increment becomes 399.
    const auto result = list.SetGenerators(500, -1, work);
    QVERIFY(result && result->stopped);
    QCOMPARE(result->set, QStringList());
    QCOMPARE(result->message, QStringLiteral("Abgebrochen nach 0 von 2 Generatoren.\rKein Generator wurde gesetzt."));
    // The reset of the increment is not given up after the stop; SEQ_B is not begun.
    QCOMPARE(f.statements(), QStringList({"open: " + nextval("SEQ_A"), "direct: alter sequence SEQ_A increment by 399",
                                          "open: " + nextval("SEQ_A"), "direct: alter sequence SEQ_A increment by 1",
                                          "direct: alter sequence SEQ_A increment by 1"}));
}

QTEST_GUILESS_MAIN(TestGeneratorListRecorded)
#include "tst_generatorlist_recorded.moc"
