/*
 * These tests run IndexStatistics against a RecordingDriver instead of a live server, so they can
 * check the exact statements sent for Oracle, SQL Server and Firebird. Each test builds a Fixture,
 * registers canned answers keyed by statement text or by a pattern, and only then calls Run. It
 * compares the logged statements and the Result fields kind, done and treated. Fixture opens the
 * connection through the driver and then clears its log, so only the statements sent by Run are
 * compared. A canned failure shows whether Run passes over an error, skips a table or ends by
 * throwing QuendraError.
 */
#include "StructureTestSupport.h"
#include "common/Error.h"
#include "db/ConnectionSetup.h"
#include "db/SqlConnection.h"
#include "exchange/CustomDataAccess.h"
#include "support/RecordingDriver.h"
#include "tables/IndexStatistics.h"

#include <QTest>

// The statements of "ID&X Statistics" on servers that do not run here
// (Oracle, SQL Server), and the failures of the Firebird kind's statements,
// through the recording driver.

using namespace StructureTestSupport;

namespace {

// The backend override is set before open, so opening goes through the recording driver. clearLog
// then drops whatever opening logged, leaving only the statements of the action under test.
struct Fixture {
    std::shared_ptr<RecordingDriver> driver = std::make_shared<RecordingDriver>();
    SqlConnection connection;

    explicit Fixture(DatabaseKind kind)
    {
        SetupConnection(connection, kind, QStringLiteral("db"), QStringLiteral("scott"), QStringLiteral("pw"), QString(),
                        ConnectionDefaults());
        connection.setBackendOverride(driver);
        connection.open();
        driver->clearLog();
    }
    // "close" entries are filtered out, so the expected lists name only the statements sent and do
    // not depend on when a query gets closed.
    QStringList statements() const
    {
        QStringList result;
        for (const QString &line : driver->log()) {
            if (line != QLatin1String("close"))
                result << line;
        }
        return result;
    }
};

// Builds a one-column canned result named RDB$INDEX_NAME with one row per given name. An empty
// list gives a result with no rows.
CannedResult indexNames(const QStringList &names)
{
    std::vector<QVariantList> rows;
    for (const QString &name : names)
        rows.push_back({name});
    return CannedResult::rowsOf({CannedResult::textColumn(QStringLiteral("RDB$INDEX_NAME"))}, rows);
}

// The shared tail of every Oracle ANALYZE TABLE statement the tests expect. Each expected
// statement is the table name plus this text.
const QString Analyze = QStringLiteral(" COMPUTE STATISTICS FOR TABLE FOR ALL INDEXES FOR ALL INDEXED COLUMNS");

} // namespace

class TestIndexStatisticsRecorded : public QObject
{
    Q_OBJECT

private slots:
    void questionAndProgressTexts();
    void oracleAnalysesEachTableAndPassesOverErrors();
    void sqlServerDoesNothing();
    void firebirdQuotesTheNameInTheFilter();
    void firebirdIndexListErrorSkipsTheTable();
    void firebirdSetStatisticsErrorEndsTheAction();
};

// The question embeds the table count given. Only the Interbase and Oracle kinds have a progress
// text; the SQL Server text is empty.
void TestIndexStatisticsRecorded::questionAndProgressTexts()
{
    QCOMPARE(IndexStatistics::question(7),
             QStringLiteral("Möchten Sie die Statistik der Indizes der ausgewählten Tabellen (7) neu berechnen?"));
    QCOMPARE(IndexStatistics::progressMessage(dkInterbase), QStringLiteral("Neuberechnen der Indizes (SET STATISTICS)"));
    QCOMPARE(IndexStatistics::progressMessage(dkOracle), QStringLiteral("Neuberechnen der Indizes (ANALYZE TABLE)"));
    QVERIFY(IndexStatistics::progressMessage(dkMSSQL).isEmpty());
}

// The failure is registered for AUFTRAG only, so this checks that Run keeps going after it and
// still analyses "Lager 2".
void TestIndexStatisticsRecorded::oracleAnalysesEachTableAndPassesOverErrors()
{
    Fixture fixture(dkOracle);
    fixture.driver->answer(QStringLiteral("ANALYZE TABLE AUFTRAG") + Analyze,
                           CannedResult::failure(QStringLiteral("ORA-01031: insufficient privileges"), 1031));
    TCustomDataAccess access(&fixture.connection);
    IndexStatistics statistics(access);
    const IndexStatistics::Result result = statistics.Run(
        {listed(QStringLiteral("KUNDEN")), listed(QStringLiteral("AUFTRAG")), listed(QStringLiteral("Lager 2"))});
    QCOMPARE(result.kind, dkOracle);
    QCOMPARE(fixture.statements(),
             (QStringList{QStringLiteral("direct: ANALYZE TABLE KUNDEN") + Analyze,
                          QStringLiteral("direct: ANALYZE TABLE AUFTRAG") + Analyze,
                          // The catalogue spelling, quoted where Oracle would fold it.
                          QStringLiteral("direct: ANALYZE TABLE \"Lager 2\"") + Analyze}));
    // done is 3 although one statement failed: the failed table still counts as done. It is simply
    // left out of treated.
    QCOMPARE(result.done, 3);
    // treated carries the listed display spelling (Kunden), while the statements used the
    // catalogue spelling (KUNDEN). The index part is empty because Oracle analyses whole tables.
    QCOMPARE(result.treated, (QList<TreatedIndex>{{QStringLiteral("Kunden"), QString()},
                                                  {QStringLiteral("Lager 2"), QString()}}));
}

// SQL Server sends no statement at all, yet done equals the number of tables passed, here 2.
void TestIndexStatisticsRecorded::sqlServerDoesNothing()
{
    Fixture fixture(dkMSSQL);
    TCustomDataAccess access(&fixture.connection);
    IndexStatistics statistics(access);
    const IndexStatistics::Result result
        = statistics.Run({listed(QStringLiteral("KUNDEN")), listed(QStringLiteral("AUFTRAG"))});
    QCOMPARE(result.kind, dkMSSQL);
    QVERIFY(fixture.statements().isEmpty());
    QVERIFY(result.treated.isEmpty());
    QCOMPARE(result.done, 2);
}

void TestIndexStatisticsRecorded::firebirdQuotesTheNameInTheFilter()
{
    Fixture fixture(dkInterbase);
    // The filter value doubles the apostrophe of O'NEIL. The first canned index name carries
    // trailing blanks, and the expected SET STATISTICS uses it trimmed and unquoted. "idx klein"
    // has lower case and a blank, so it is expected in double quotes.
    fixture.driver->answer(QStringLiteral("select RDB$INDEX_NAME from rdb$indices where RDB$RELATION_NAME = 'O''NEIL'"),
                           indexNames({QStringLiteral("RDB$PRIMARY7                   "), QStringLiteral("idx klein")}));
    TCustomDataAccess access(&fixture.connection);
    IndexStatistics statistics(access);
    const IndexStatistics::Result result = statistics.Run({listed(QStringLiteral("O'NEIL"))});
    QCOMPARE(fixture.statements(),
             (QStringList{
                 QStringLiteral("open: select RDB$INDEX_NAME from rdb$indices where RDB$RELATION_NAME = 'O''NEIL'"),
                 QStringLiteral("direct: SET STATISTICS INDEX RDB$PRIMARY7"),
                 QStringLiteral("direct: SET STATISTICS INDEX \"idx klein\""),
             }));
    QCOMPARE(result.treated.size(), 2);
}

// A failing index list for KUNDEN raises no error: that table is skipped, AUFTRAG is still
// treated, and done counts both tables.
void TestIndexStatisticsRecorded::firebirdIndexListErrorSkipsTheTable()
{
    Fixture fixture(dkInterbase);
    fixture.driver->answer(QStringLiteral("select RDB$INDEX_NAME from rdb$indices where RDB$RELATION_NAME = 'KUNDEN'"),
                           CannedResult::failure(QStringLiteral("Table unknown")));
    fixture.driver->answer(QStringLiteral("select RDB$INDEX_NAME from rdb$indices where RDB$RELATION_NAME = 'AUFTRAG'"),
                           indexNames({QStringLiteral("PK_AUFTRAG")}));
    TCustomDataAccess access(&fixture.connection);
    IndexStatistics statistics(access);
    const IndexStatistics::Result result
        = statistics.Run({listed(QStringLiteral("KUNDEN")), listed(QStringLiteral("AUFTRAG"))});
    QCOMPARE(result.treated, (QList<TreatedIndex>{{QStringLiteral("Auftrag"), QStringLiteral("PK_AUFTRAG")}}));
    QCOMPARE(result.done, 2);
}

void TestIndexStatisticsRecorded::firebirdSetStatisticsErrorEndsTheAction()
{
    Fixture fixture(dkInterbase);
    // The pattern gives every index-list query the same two indexes, whichever table it filters
    // on.
    fixture.driver->answerMatching(QRegularExpression(QStringLiteral("^select RDB\\$INDEX_NAME")),
                                   indexNames({QStringLiteral("IDX_A"), QStringLiteral("IDX_B")}));
    fixture.driver->answer(QStringLiteral("SET STATISTICS INDEX IDX_A"),
                           CannedResult::failure(QStringLiteral("no permission for ALTER access to INDEX IDX_A")));
    TCustomDataAccess access(&fixture.connection);
    IndexStatistics statistics(access);
    try {
        statistics.Run({listed(QStringLiteral("KUNDEN")), listed(QStringLiteral("AUFTRAG"))});
        QFAIL("the error of SET STATISTICS must end the action");
    } catch (const QuendraError &error) {
        // The message names the table in its display spelling (Kunden) and appends the driver's
        // text after a newline.
        QCOMPARE(error.message(), QStringLiteral("Die Statistik der Indizes der Tabelle Kunden konnte nicht neu "
                                                 "berechnet werden:\nno permission for ALTER access to INDEX IDX_A"));
    }
    // Neither the second index nor the second table was treated.
    const QStringList statements = fixture.statements();
    // Exactly one SET STATISTICS was logged, so IDX_B was never tried. No statement mentions
    // AUFTRAG, so even its index list was never queried.
    QCOMPARE(statements.filter(QStringLiteral("SET STATISTICS")).size(), 1);
    QCOMPARE(statements.filter(QStringLiteral("AUFTRAG")).size(), 0);
}

QTEST_GUILESS_MAIN(TestIndexStatisticsRecorded)
#include "tst_indexstatistics_recorded.moc"
