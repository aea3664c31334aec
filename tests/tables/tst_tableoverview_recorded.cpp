// The table overview's statements on the servers that do not run here
// (Oracle, SQL Server), through the recording driver: counting and emptying
// name each table in its catalogue spelling, quoted the way the server reads
// quoted names, and an export brackets each table in a transaction of its
// own (number 1, read committed).

#include "TableOverviewTestSupport.h"
#include "support/RecordingDriver.h"

#include "db/ConnectionSetup.h"
#include "db/SqlConnection.h"
#include "exchange/CustomDataAccess.h"
#include "tables/ListedTable.h"
#include "tables/TableOverview.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace TableOverviewTestSupport;

namespace {

struct Fixture {
    // The driver is held here and also handed to the connection at setBackendOverride, so the test
    // reads the log of every statement the connection sends and every answer comes from the canned
    // results set below.
    std::shared_ptr<RecordingDriver> driver = std::make_shared<RecordingDriver>();
    SqlConnection connection;

    explicit Fixture(DatabaseKind kind)
    {
        // The database kind chosen here decides how the overview quotes table names, as the two
        // data rows of the first test show: double quotes for Oracle, brackets for SQL Server.
        SetupConnection(connection, kind, QStringLiteral("db"), QStringLiteral("scott"), QStringLiteral("pw"), QString(),
                        ConnectionDefaults());
        connection.setBackendOverride(driver);
        // KUNDEN is upper case and a plain word, so it is named unquoted; "Artikel Neu" has mixed
        // case and a space, so it must be quoted. The list shows them as "Kunden" and "Artikel
        // neu".
        driver->setTables({QStringLiteral("KUNDEN"), QStringLiteral("Artikel Neu")});
        // Oracle's list adds the user's synonyms: none here.
        driver->answer(QStringLiteral("select synonym_name from all_synonyms where owner = ?"),
                       CannedResult::rowsOf({CannedResult::textColumn(QStringLiteral("SYNONYM_NAME"))}, {}));
        // Every statement containing count(*) gets one row holding 4, whatever the table. That is
        // why the recount after a delete still reports 4.
        driver->answerMatching(QRegularExpression(QStringLiteral("count\\(\\*\\)")),
                               CannedResult::rowsOf({CannedResult::textColumn(QStringLiteral("COUNT"))}, {{4}}));
        // The override and the canned answers are set before open(), so the statements open()
        // sends already reach the recording driver.
        connection.open();
        // Drops the statements of open(), so each test sees only the statements of its own
        // actions.
        driver->clearLog();
    }

    // The statements of the table actions, without the driver's prefixes.
    QStringList actionStatements() const
    {
        // The pattern is built once. commit and rollback are anchored to the line start, so a line
        // that only mentions them further in is not taken.
        static const QRegularExpression wanted(
            QStringLiteral("count\\(\\*\\)|Delete from|select \\* from|transaction|^commit|^rollback"));
        QStringList lines;
        for (const QString &line : driver->log()) {
            if (line.contains(wanted))
                lines.append(line.section(QStringLiteral(": "), -1));
        }
        return lines;
    }
};

} // namespace

class TestTableOverviewRecorded : public QObject
{
    Q_OBJECT

private slots:
    void countAndEmptyUseTheCatalogueSpelling_data();
    void countAndEmptyUseTheCatalogueSpelling();
    void exportBracketsEachTableInATransaction();
    void systemSchemaIsNeitherEmptiedNorImported_data();
    void systemSchemaIsNeitherEmptiedNorImported();
    void catalogueSystemTablesArePassedOver_data();
    void catalogueSystemTablesArePassedOver();
};

void TestTableOverviewRecorded::countAndEmptyUseTheCatalogueSpelling_data()
{
    // The kind is carried as an int and cast back to DatabaseKind in the test.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("quoted");
    QTest::newRow("Oracle: double quotes") << int(dkOracle) << "\"Artikel Neu\"";
    QTest::newRow("SQL Server: brackets") << int(dkMSSQL) << "[Artikel Neu]";
}

void TestTableOverviewRecorded::countAndEmptyUseTheCatalogueSpelling()
{
    QFETCH(int, kind);
    QFETCH(QString, quoted);
    Fixture fixture{DatabaseKind(kind)};
    TCustomDataAccess access(&fixture.connection);
    ScriptedFrontend frontend;
    TableOverview overview(fixture.connection, access, frontend);
    overview.setTables(LoadListedTables(fixture.connection, false));
    // The listed names are sorted, so "Artikel neu" comes before "Kunden".
    QCOMPARE(ListedTableNames(overview.tables()), QStringList({"Artikel neu", "Kunden"}));

    // direct() runs the work on the calling thread with no stop, so the log order is the order of
    // execution.
    overview.CountRecords(BlockingWork::direct());
    QCOMPARE(fixture.actionStatements(),
             QStringList({"Select count(*) from " + quoted, "Select count(*) from KUNDEN"}));
    // Each row reads mark|shown name|count: 0 means unmarked, and 4 is the canned count.
    QCOMPARE(rowTexts(overview), QStringList({"0|Artikel neu|4", "0|Kunden|4"}));

    fixture.driver->clearLog();
    mark(overview, {"Artikel neu"});
    // The single yes answers the overview's confirmation question before it empties.
    frontend.answers = {true};
    const TableOverview::EmptyOutcome outcome = overview.EmptyTables(BlockingWork::direct());
    // The delete runs in a transaction of its own, so that a stop can roll it back.
    QCOMPARE(fixture.actionStatements(), QStringList({"start transaction 1 isolation 1", "Delete from " + quoted,
                                                      "commit", "Select count(*) from " + quoted}));
    // The canned count says the records are still there.
    QCOMPARE(outcome.remaining, QStringList({"ARTIKEL NEU -> 4"}));
}

void TestTableOverviewRecorded::systemSchemaIsNeitherEmptiedNorImported_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<bool>("system");
    QTest::newRow("Oracle user SYSTEM: its tables are the server's") << "SYSTEM" << true;
    QTest::newRow("Oracle user sys in lower case") << "sys" << true;
    QTest::newRow("an ordinary user") << "scott" << false;
}

void TestTableOverviewRecorded::systemSchemaIsNeitherEmptiedNorImported()
{
    QFETCH(QString, user);
    QFETCH(bool, system);
    Fixture fixture(dkOracle);
    // Only the stored User_Name changes, after open(); the connection was opened as scott. The
    // data rows show the comparison ignores case ("sys" counts as SYSTEM).
    fixture.connection.settings().params.setValue(QStringLiteral("User_Name"), user);
    TCustomDataAccess access(&fixture.connection);
    ScriptedFrontend frontend;
    TableOverview overview(fixture.connection, access, frontend);
    overview.setTables(LoadListedTables(fixture.connection, false));
    mark(overview, {"Kunden"});
    frontend.answers = {true};
    const TableOverview::EmptyOutcome outcome = overview.EmptyTables(BlockingWork::direct());
    // Joining the lines lets one contains() tell whether any delete ran at all.
    const bool deleted = fixture.actionStatements().join(u'\n').contains(QStringLiteral("Delete from"));
    QCOMPARE(deleted, !system);
    QCOMPARE(outcome.notes, system ? QStringList({"KUNDEN: Systemtabelle, nicht geleert"}) : QStringList());
}

void TestTableOverviewRecorded::catalogueSystemTablesArePassedOver_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("Oracle") << int(dkOracle);
    QTest::newRow("SQL Server") << int(dkMSSQL);
}

void TestTableOverviewRecorded::catalogueSystemTablesArePassedOver()
{
    QFETCH(int, kind);
    Fixture fixture{DatabaseKind(kind)};
    // The server lists its own tables apart when "System Tabellen" is shown;
    // a name in the server's schema counts as its own too.
    fixture.driver->setTables({QStringLiteral("KUNDEN")},
                              {QStringLiteral("SYSDIAGRAMS"), QStringLiteral("sys.objects")});
    fixture.driver->clearLog();
    TCustomDataAccess access(&fixture.connection);
    ScriptedFrontend frontend;
    TableOverview overview(fixture.connection, access, frontend);
    // true lists system tables, so they can be marked alongside KUNDEN.
    overview.setTables(LoadListedTables(fixture.connection, true));
    mark(overview, {"Kunden", "Sysdiagrams", "Sys.objects"});
    // Loading the list queried the driver; clearing again leaves only the emptying's statements.
    fixture.driver->clearLog();
    frontend.answers = {true};
    const TableOverview::EmptyOutcome outcome = overview.EmptyTables(BlockingWork::direct());
    // filter() drops the transaction and count lines, so only the deletes are compared.
    QCOMPARE(fixture.actionStatements().filter(QStringLiteral("Delete from")), QStringList({"Delete from KUNDEN"}));
    // The notes are in name order and use the upper-case catalogue spelling.
    QCOMPARE(outcome.notes, QStringList({"SYS.OBJECTS: Systemtabelle, nicht geleert",
                                         "SYSDIAGRAMS: Systemtabelle, nicht geleert"}));

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The folder path needs a trailing slash because table file names are appended to it. The
    // temporary folder is empty, so KUNDEN's file is not found, while the system tables are
    // refused before any file is looked for.
    frontend.folder = dir.path() + u'/';
    frontend.answers = {true};
    overview.ImportTables(BlockingWork::direct());
    QCOMPARE(overview.importLog(), QStringList({"KUNDEN: Datei nicht gefunden",
                                                "SYS.OBJECTS: Systemtabelle, nicht importiert",
                                                "SYSDIAGRAMS: Systemtabelle, nicht importiert"}));
}

void TestTableOverviewRecorded::exportBracketsEachTableInATransaction()
{
    Fixture fixture(dkOracle);
    TCustomDataAccess access(&fixture.connection);
    ScriptedFrontend frontend;
    TableOverview overview(fixture.connection, access, frontend);
    overview.setTables(LoadListedTables(fixture.connection, false));
    mark(overview, {"Artikel neu", "Kunden"});
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    frontend.folder = dir.path() + u'/';
    // The single no answers the first question the export asks, which is the header question, as
    // the server-stop test's answer order shows.
    frontend.answers = {false};
    overview.ExportTables(BlockingWork::direct());
    const QStringList statements = fixture.actionStatements();
    QCOMPARE(statements.value(0), QStringLiteral("start transaction 1 isolation 1"));
    // startsWith allows the select to carry more text after the quoted table name.
    QVERIFY2(statements.value(1).startsWith(QStringLiteral("select * from \"Artikel Neu\"")),
             qPrintable(statements.join(u'\n')));
    // Two tables give two transaction starts and two commits, one bracket each.
    QCOMPARE(statements.count(QStringLiteral("start transaction 1 isolation 1")), 2);
    QCOMPARE(statements.count(QStringLiteral("commit")), 2);
    QVERIFY(statements.join(u'\n').contains(QStringLiteral("select * from KUNDEN")));
    // The canned server answers the select with no rows but counts 4: the
    // export fails, each table is named, and the action goes on to its end.
    QCOMPARE(frontend.messageTexts(),
             QStringList({"Die Datei ARTIKEL NEU.csv konnte nicht exportiert werden.",
                          "Die Datei KUNDEN.csv konnte nicht exportiert werden.", "Das Exportieren ist abgeschlossen."}));
    // messages holds text and kind pairs; the first failed table is reported as an Error.
    QCOMPARE(frontend.messages[0].second, TableOverviewFrontend::MessageKind::Error);
}

QTEST_GUILESS_MAIN(TestTableOverviewRecorded)
#include "tst_tableoverview_recorded.moc"
