// The table overview's controller on real databases: which rows counting
// fills and clears, inverting marks, emptying with its question and warning,
// export with its header and overwrite questions and one transaction per
// table, import with its log, the stop between tables, and tables whose
// catalogue spelling needs quotes (lower case, blanks, quotes) on embedded
// Firebird and on a case-sensitive MariaDB server.

#include "TableOverviewTestSupport.h"
#include "exchange/TransferTestSupport.h"
#include "support/FirebirdTestFolder.h"
#include "support/MariaDbTestServer.h"

#include "common/Error.h"
#include "db/DatabaseKind.h"
#include "db/SqlConnection.h"
#include "db/firebird/FirebirdBackend.h"
#include "exchange/CustomDataAccess.h"
#include "tables/ListedTable.h"
#include "tables/TableOverview.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace TableOverviewTestSupport;
using namespace TransferTestSupport;
using Kind = TableOverviewFrontend::MessageKind;

namespace {

// Shown in this order: Artikel neu (2 rows, created quoted), Auftrag (1 row,
// refers to Kunden 1), Kunden (3 rows), Leer (no rows).
const QStringList FirebirdTables = {
    QStringLiteral("create table KUNDEN (ID integer not null primary key, NAME varchar(40))"),
    QStringLiteral("create table AUFTRAG (ID integer not null primary key, KUNDE integer references KUNDEN(ID))"),
    QStringLiteral("create table \"Artikel Neu\" (NR integer not null primary key, BEZ varchar(20))"),
    QStringLiteral("create table LEER (A integer)"),
};
// The rows give the counts the row texts expect: Kunden 3, Auftrag 1, Artikel Neu 2, Leer 0. The
// AUFTRAG row refers to KUNDEN 1, which is what makes emptying KUNDEN fail later.
const QStringList FirebirdRows = {
    QStringLiteral("insert into KUNDEN values (1, 'Anna')"),
    QStringLiteral("insert into KUNDEN values (2, 'Bernd')"),
    QStringLiteral("insert into KUNDEN values (3, 'Clara')"),
    QStringLiteral("insert into AUFTRAG values (10, 1)"),
    QStringLiteral("insert into \"Artikel Neu\" values (1, 'Schraube')"),
    QStringLiteral("insert into \"Artikel Neu\" values (2, 'Mutter')"),
};

// The table text is used as given, so callers must pass the quoted spelling for quoted tables, for
// example "\"Artikel Neu\"". The count is read from the first column of the first row.
qint64 countOf(SqlConnection &connection, const QString &table)
{
    return rowsOf(connection, QStringLiteral("select count(*) from ") + table).front().front().toLongLong();
}

} // namespace

// Each test starts on a fresh Firebird file with a new connection, data access object and
// overview. The scripted frontend supplies answers, the folder and the current row, and records
// the questions, messages, logs and action ends.
class TestTableOverview : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void countFillsMarkedOrAllRows_data();
    void countFillsMarkedOrAllRows();
    void countOfATableThatCannotBeCountedStaysEmpty();
    void invertMarks();
    void beginCountsMarksAndEndRestoresTheRow();
    void markedTablesKeepListOrderAndSpelling();

    void emptyDeletesAndWarnsAboutRefusedTables();
    void emptyAnswers_data();
    void emptyAnswers();
    void emptyStopsAtATableThatCannotBeCounted();

    void exportAsksBeforeOverwriting();
    void exportDoesNothingWithoutMarksOrFolder();
    void exportEndedByAnErrorLeavesNoTransaction();
    void importWritesTheLog();
    void stopEndsAfterTheCurrentTable_data();
    void stopEndsAfterTheCurrentTable();
    void stopEndsAnImportAfterTheCurrentRecord();

    void mariaDbNamesInTheirCatalogueSpelling();
    void firebirdNamesThatNeedQuotes();

private:
    void openOverview();

    // One temporary directory serves the whole test case. It holds the lock folder, every database
    // file and every export or import folder.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_database;
    // A new file for every test: the embedded engine may still hold the last one.
    int m_databaseNumber = 0;
    // The access object and the overview are built on this connection, so cleanup releases them
    // before the connection itself.
    std::unique_ptr<SqlConnection> m_connection;
    std::unique_ptr<TCustomDataAccess> m_access;
    ScriptedFrontend m_frontend;
    std::unique_ptr<TableOverview> m_overview;
};

// The lock folder is placed inside the temporary directory before any database is opened.
void TestTableOverview::initTestCase()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(FirebirdTestFolder::useLockFolderIn(m_dir->path()));
}

void TestTableOverview::init()
{
    // The number is incremented before use, so the first test's file is overview_1.fdb. The remove
    // covers a leftover file of the same name.
    m_database = m_dir->filePath(QStringLiteral("overview_%1.fdb").arg(++m_databaseNumber));
    QFile::remove(m_database);
    m_connection = std::make_unique<SqlConnection>();
    openFirebird(*m_connection, m_database);
    // Tables come first in the joined list, so every insert finds its table.
    for (const QString &statement : FirebirdTables + FirebirdRows)
        m_connection->executeDirect(statement);
    m_access = std::make_unique<TCustomDataAccess>(m_connection.get());
    // A fresh frontend is assigned before openOverview, so answers and counters never carry over
    // from the last test. The object keeps its address, which the new overview takes by reference.
    m_frontend = ScriptedFrontend();
    openOverview();
}

void TestTableOverview::openOverview()
{
    // Rebuilding the overview and reloading the list lets a test that created more tables see them
    // as rows.
    m_overview = std::make_unique<TableOverview>(*m_connection, *m_access, m_frontend);
    m_overview->setTables(LoadListedTables(*m_connection, false));
}

void TestTableOverview::cleanup()
{
    m_overview.reset();
    m_access.reset();
    m_connection.reset();
}

void TestTableOverview::countFillsMarkedOrAllRows_data()
{
    QTest::addColumn<QStringList>("marked");
    QTest::addColumn<QStringList>("rows");
    // Each row text reads mark|name|count, where "-" stands for no count. The list order puts
    // Artikel neu first although its table was created third.
    QTest::newRow("nothing marked counts every table")
        << QStringList() << QStringList({"0|Artikel neu|2", "0|Auftrag|1", "0|Kunden|3", "0|Leer|0"});
    QTest::newRow("marked tables only, the others lose their count")
        << QStringList({"Kunden", "Leer"}) << QStringList({"0|Artikel neu|-", "0|Auftrag|-", "1|Kunden|3", "1|Leer|0"});
}

void TestTableOverview::countFillsMarkedOrAllRows()
{
    QFETCH(QStringList, marked);
    QFETCH(QStringList, rows);
    // Every row holds a count first, so that clearing shows.
    m_overview->CountRecords(BlockingWork::direct());
    mark(*m_overview, marked);
    // The stopped check below requires that this work never asks to stop during the four rows.
    StoppingWork work(1000);
    const TableOverview::Outcome outcome = m_overview->CountRecords(work);
    QCOMPARE(rowTexts(*m_overview), rows);
    QVERIFY(!outcome.stopped);
    // done is 4 even with two rows marked: counting steps through every row, counting the marked
    // ones and clearing the rest.
    QCOMPARE(outcome.done, 4);
    // One step per row, marked or not, each saying where it stands.
    QCOMPARE(work.progressTexts.size(), 4);
    // The progress text upper-cases the displayed name (ARTIKEL NEU), not the catalogue spelling
    // "Artikel Neu".
    QCOMPARE(work.progressTexts.front(), QStringLiteral("Ermittle Anzahl Records\nTabelle 1 von 4: ARTIKEL NEU"));
}

void TestTableOverview::countOfATableThatCannotBeCountedStaysEmpty()
{
    QList<ListedTable> tables = LoadListedTables(*m_connection, false);
    // FEHLT exists in no database and is placed second, so counting must fail on it and still go
    // on to the rows after it.
    tables.insert(1, {QStringLiteral("Fehlt"), QStringLiteral("FEHLT")});
    m_overview->setTables(tables);
    m_overview->CountRecords(BlockingWork::direct());
    QCOMPARE(rowTexts(*m_overview),
             QStringList({"0|Artikel neu|2", "0|Fehlt|-", "0|Auftrag|1", "0|Kunden|3", "0|Leer|0"}));
    // The footer's sum skips the empty count.
    qint64 sum = 0;
    for (const TableOverviewRow &row : m_overview->model().rows())
        sum += row.recordCount.value_or(0);
    // 2 + 0 + 1 + 3 + 0 = 6: the missing count of Fehlt is taken as 0.
    QCOMPARE(sum, 6);
}

void TestTableOverview::invertMarks()
{
    TableOverviewModel &model = m_overview->model();
    // The three states are unset, 0 and 1. The expected texts show the first two both invert to 1,
    // while the 1 of Kunden becomes 0. Leer is never set and also becomes 1.
    model.setChecked(0, std::nullopt);
    model.setChecked(1, 0);
    model.setChecked(2, 1);
    m_frontend.row = 2;
    m_overview->InvertMarks();
    QCOMPARE(rowTexts(*m_overview), QStringList({"1|Artikel neu|-", "1|Auftrag|-", "0|Kunden|-", "1|Leer|-"}));
    m_overview->InvertMarks();
    QCOMPARE(rowTexts(*m_overview), QStringList({"0|Artikel neu|-", "0|Auftrag|-", "1|Kunden|-", "0|Leer|-"}));
    QCOMPARE(m_frontend.row, 2);
    QVERIFY(!m_frontend.frozen);
    // Inverting is no table action: the buttons are not re-enabled.
    QCOMPARE(m_frontend.actionsEnded, 0);
    // After the second inversion, toggling row 0 turns 0 into 1 and toggling row 2 turns 1 into 0.
    m_overview->ToggleMark(0);
    m_overview->ToggleMark(2);
    QCOMPARE(rowTexts(*m_overview).mid(0, 3), QStringList({"1|Artikel neu|-", "0|Auftrag|-", "0|Kunden|-"}));
}

void TestTableOverview::beginCountsMarksAndEndRestoresTheRow()
{
    mark(*m_overview, {"Auftrag", "Leer"});
    m_frontend.row = 3;
    // BeginTableAction returns the number of marked rows, stores pending edits once and freezes
    // the list. EndTableAction later restores row 3, even though the frontend moved to row 0 in
    // between.
    QCOMPARE(m_overview->BeginTableAction(), 2);
    QCOMPARE(m_frontend.pendingEditsStored, 1);
    QVERIFY(m_frontend.frozen);
    m_frontend.row = 0;
    m_overview->EndTableAction();
    QCOMPARE(m_frontend.row, 3);
    QVERIFY(!m_frontend.frozen);
    QCOMPARE(m_frontend.actionsEnded, 1);
}

void TestTableOverview::markedTablesKeepListOrderAndSpelling()
{
    // Marking in reverse order still yields list order. name is the shown spelling, while
    // catalogueName keeps the database spelling.
    mark(*m_overview, {"Leer", "Artikel neu"});
    const QList<ListedTable> marked = m_overview->markedTables();
    QCOMPARE(marked.size(), 2);
    QCOMPARE(marked[0].name, QStringLiteral("Artikel neu"));
    QCOMPARE(marked[0].catalogueName, QStringLiteral("Artikel Neu"));
    QCOMPARE(marked[1].catalogueName, QStringLiteral("LEER"));
    QCOMPARE(m_overview->tables().size(), 4);
    QCOMPARE(TableOverview::FileTableName(marked[0]), QStringLiteral("ARTIKEL NEU"));
    // Only the catalogue spelling that needs it is quoted: "Artikel Neu" gets quotes, LEER stays
    // bare.
    QCOMPARE(m_overview->StatementName(marked[0]), QStringLiteral("\"Artikel Neu\""));
    QCOMPARE(m_overview->StatementName(marked[1]), QStringLiteral("LEER"));
    // Umlauts stay as they are in file names; only a to z change.
    QCOMPARE(TableOverview::FileTableName({QStringLiteral("Müller"), QStringLiteral("MÜLLER")}),
             QStringLiteral("MüLLER"));
}

void TestTableOverview::emptyDeletesAndWarnsAboutRefusedTables()
{
    // Artikel neu and Kunden are marked, Auftrag is not. Its foreign key keeps KUNDEN from being
    // emptied.
    mark(*m_overview, {"Artikel neu", "Kunden"});
    m_frontend.answers = {true};
    const TableOverview::EmptyOutcome outcome = m_overview->EmptyTables(BlockingWork::direct());
    QCOMPARE(m_frontend.questions, QStringList({"Sollen die 2 Tabellen wirklich geleert werden?"}));
    QVERIFY(outcome.confirmed);
    // The foreign key of AUFTRAG refuses the delete of KUNDEN.
    QCOMPARE(outcome.remaining, QStringList({"KUNDEN -> 3"}));
    // Emptied tables show their new count. Unmarked rows lose theirs, and KUNDEN keeps 3 because
    // the delete was refused.
    QCOMPARE(rowTexts(*m_overview), QStringList({"1|Artikel neu|0", "0|Auftrag|-", "1|Kunden|3", "0|Leer|-"}));
    QCOMPARE(m_frontend.messages.size(), 1);
    // Every remaining table is followed by CRLF, the last one included.
    QCOMPARE(m_frontend.messages[0].first,
             QStringLiteral("Folgende Tabellen enthielten nach dem Löschen noch Records:\r\nKUNDEN -> 3\r\n"));
    QCOMPARE(m_frontend.messages[0].second, Kind::Warning);
    QCOMPARE(countOf(*m_connection, QStringLiteral("\"Artikel Neu\"")), 0);
    QCOMPARE(countOf(*m_connection, QStringLiteral("AUFTRAG")), 1);
    QCOMPARE(m_frontend.actionsEnded, 1);
}

void TestTableOverview::emptyAnswers_data()
{
    QTest::addColumn<QStringList>("marked");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QString>("question");
    // With nothing marked the question is still asked, here with 0. An answer of No means nothing
    // is deleted either.
    QTest::newRow("nothing marked, yes") << QStringList() << true << "Sollen die 0 Tabellen wirklich geleert werden?";
    QTest::newRow("one marked, no") << QStringList({"Artikel neu"}) << false
                                    << "Sollen die 1 Tabellen wirklich geleert werden?";
}

// Both data rows leave every table untouched and show no warning, yet the action is still ended
// once and the list unfrozen.
void TestTableOverview::emptyAnswers()
{
    QFETCH(QStringList, marked);
    QFETCH(bool, answer);
    QFETCH(QString, question);
    mark(*m_overview, marked);
    m_frontend.answers = {answer};
    const TableOverview::EmptyOutcome outcome = m_overview->EmptyTables(BlockingWork::direct());
    QCOMPARE(m_frontend.questions, QStringList({question}));
    QVERIFY(outcome.remaining.isEmpty());
    QVERIFY(m_frontend.messages.isEmpty());
    QCOMPARE(countOf(*m_connection, QStringLiteral("\"Artikel Neu\"")), 2);
    QCOMPARE(countOf(*m_connection, QStringLiteral("KUNDEN")), 3);
    // Also after No the action ends as every action does.
    QCOMPARE(m_frontend.actionsEnded, 1);
    QVERIFY(!m_frontend.frozen);
}

void TestTableOverview::emptyStopsAtATableThatCannotBeCounted()
{
    QList<ListedTable> tables = LoadListedTables(*m_connection, false);
    // FEHLT sits between two marked tables, so the error must come after Artikel neu is emptied
    // and before Auftrag is touched.
    tables.insert(1, {QStringLiteral("Fehlt"), QStringLiteral("FEHLT")});
    m_overview->setTables(tables);
    mark(*m_overview, {"Artikel neu", "Fehlt", "Auftrag"});
    m_frontend.answers = {true};
    m_frontend.row = 4;
    const std::optional<QString> error = errorOf([&] { m_overview->EmptyTables(BlockingWork::direct()); });
    QVERIFY(error);
    // The German prefix is 47 characters long, so the size check demands at least four characters
    // of server text after it.
    QVERIFY2(error->startsWith(QStringLiteral("Die Tabelle FEHLT konnte nicht gezählt werden:\n")) && error->size() > 50,
             qPrintable(*error));
    // The table before was emptied and shows it; the one after is left alone.
    QCOMPARE(rowTexts(*m_overview).mid(0, 3), QStringList({"1|Artikel neu|0", "1|Fehlt|-", "1|Auftrag|-"}));
    QCOMPARE(countOf(*m_connection, QStringLiteral("AUFTRAG")), 1);
    QCOMPARE(m_frontend.actionsEnded, 1);
    // Even after the error, the row the user stood on (4) is restored and the list unfrozen.
    QCOMPARE(m_frontend.row, 4);
    QVERIFY(!m_frontend.frozen);
}

void TestTableOverview::exportAsksBeforeOverwriting()
{
    const QString folder = m_dir->filePath(QStringLiteral("export_overwrite/"));
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(TestFiles::writeBytes(folder + QStringLiteral("AUFTRAG.csv"), "alt\r\n"));
    mark(*m_overview, {"Artikel neu", "Auftrag", "Kunden"});
    m_frontend.folder = folder;
    // The first answer says yes to the header question. The second says no to overwriting
    // AUFTRAG.csv, so that file keeps "alt". done still counts all three tables.
    m_frontend.answers = {true, false};
    const TableOverview::Outcome outcome = m_overview->ExportTables(BlockingWork::direct());
    QCOMPARE(outcome.done, 3);
    QCOMPARE(m_frontend.questions,
             QStringList({"Soll die Exportdateien als erste Zeile die Feldnamen enthalten?",
                          "Die Datei AUFTRAG.csv existiert bereits. Soll sie überschrieben werden?"}));
    QCOMPARE(TestFiles::readBytes(folder + QStringLiteral("AUFTRAG.csv")), QByteArray("alt\r\n"));
    // The file name comes from FileTableName, the upper-cased shown name. The header row follows
    // the answer Yes.
    QCOMPARE(TestFiles::readBytes(folder + QStringLiteral("ARTIKEL NEU.csv")),
             QByteArray("NR;BEZ\r\n1;Schraube\r\n2;Mutter\r\n"));
    QVERIFY(TestFiles::readBytes(folder + QStringLiteral("KUNDEN.csv")).startsWith("\"ID\";NAME\r\n1;Anna\r\n"));
    QCOMPARE(m_frontend.messageTexts(), QStringList({"Das Exportieren ist abgeschlossen."}));
    QCOMPARE(m_frontend.messages[0].second, Kind::Information);
    // Every table was exported in its own transaction, and none is still open afterwards.
    QVERIFY(!m_connection->inTransaction());
}

void TestTableOverview::exportDoesNothingWithoutMarksOrFolder()
{
    // With nothing marked no folder is even asked for. With Kunden marked, the frontend's folder
    // is left unset, so export and import both stop after the folder request.
    m_overview->ExportTables(BlockingWork::direct());
    QCOMPARE(m_frontend.folderRequests, 0);
    mark(*m_overview, {"Kunden"});
    m_overview->ExportTables(BlockingWork::direct());
    m_overview->ImportTables(BlockingWork::direct());
    // The dialog was cancelled: no question, no message, no log.
    QCOMPARE(m_frontend.folderRequests, 2);
    QVERIFY(m_frontend.questions.isEmpty());
    QVERIFY(m_frontend.messages.isEmpty());
    QCOMPARE(m_frontend.logShown, 0);
    // Each of the three calls ends its action once, even those that did nothing.
    QCOMPARE(m_frontend.actionsEnded, 3);
}

void TestTableOverview::exportEndedByAnErrorLeavesNoTransaction()
{
    QList<ListedTable> tables = LoadListedTables(*m_connection, false);
    // FEHLT is appended last, so KUNDEN is written before the failing table.
    tables.append({QStringLiteral("Fehlt"), QStringLiteral("FEHLT")});
    m_overview->setTables(tables);
    mark(*m_overview, {"Kunden", "Fehlt"});
    const QString folder = m_dir->filePath(QStringLiteral("export_error/"));
    QVERIFY(QDir().mkpath(folder));
    m_frontend.folder = folder;
    m_frontend.answers = {false};
    const std::optional<QString> error = errorOf([&] { m_overview->ExportTables(BlockingWork::direct()); });
    // A German first line names the action and the table; the server's text follows.
    QVERIFY(error);
    // This prefix is exactly 50 characters, so size > 50 demands some server text after it.
    QVERIFY2(error->startsWith(QStringLiteral("Die Tabelle FEHLT konnte nicht exportiert werden:\n")) && error->size() > 50,
             qPrintable(*error));
    QVERIFY(QFile::exists(folder + QStringLiteral("KUNDEN.csv")));
    // The console must not run its statements in the export's transaction.
    QVERIFY(!m_connection->inTransaction());
    QCOMPARE(m_frontend.actionsEnded, 1);
    // No completion message follows an export ended by an error.
    QVERIFY(m_frontend.messages.isEmpty());
}

void TestTableOverview::importWritesTheLog()
{
    const QString folder = m_dir->filePath(QStringLiteral("import_log/"));
    QVERIFY(QDir().mkpath(folder));
    // The file holds three records. The one with NR 1 collides with an existing key, and the log
    // reports 2 records imported.
    QVERIFY(TestFiles::writeBytes(folder + QStringLiteral("ARTIKEL NEU.csv"),
                                  "\"NR\";\"BEZ\"\r\n3;\"Nagel\"\r\n1;\"doppelt\"\r\n4;\"Dübel\"\r\n"));
    mark(*m_overview, {"Artikel neu", "Kunden"});
    m_frontend.folder = folder;
    m_frontend.answers = {true};
    m_overview->ImportTables(BlockingWork::direct());
    QCOMPARE(m_frontend.questions, QStringList({"Enthalten die Importdatei als erste Zeile die Feldnamen?"}));
    // KUNDEN has no file in the folder, which the log reports; it raises no error.
    const QStringList log{"ARTIKEL NEU: 2 Sätze importiert [IX 1] (0 sek)", "KUNDEN: Datei nicht gefunden"};
    QCOMPARE(m_overview->importLog(), log);
    QCOMPARE(m_frontend.shownLog, log);
    // 2 existing rows plus 2 imported give 4.
    QCOMPARE(countOf(*m_connection, QStringLiteral("\"Artikel Neu\"")), 4);
}

void TestTableOverview::stopEndsAfterTheCurrentTable_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("count") << "count";
    QTest::newRow("export") << "export";
    QTest::newRow("import") << "import";
    QTest::newRow("empty") << "empty";
}

// Files exist for every table, and three yes answers cover any question an action asks. Row 2 is
// where the user stands before the action.
void TestTableOverview::stopEndsAfterTheCurrentTable()
{
    QFETCH(QString, action);
    const QString folder = m_dir->filePath(QStringLiteral("stop_%1/").arg(action));
    QVERIFY(QDir().mkpath(folder));
    for (const char *name : {"AUFTRAG.csv", "KUNDEN.csv", "LEER.csv"})
        QVERIFY(TestFiles::writeBytes(folder + QLatin1String(name), "\"A\"\r\n"));
    QVERIFY(TestFiles::writeBytes(folder + QStringLiteral("ARTIKEL NEU.csv"), "\"NR\";\"BEZ\"\r\n7;\"Stift\"\r\n"));
    mark(*m_overview, {"Artikel neu", "Kunden", "Leer"});
    m_frontend.folder = folder;
    m_frontend.answers = {true, true, true};
    m_frontend.row = 2;
    // "Abbrechen" while the first table is worked on.
    StoppingWork work(2);
    TableOverview::Outcome outcome;
    if (action == QLatin1String("count")) {
        // Leer (row 3) gets a visible count, to prove that a row not reached keeps what it showed.
        m_overview->model().setRecordCount(3, 99);
        outcome = m_overview->CountRecords(work);
        // Rows not reached keep what they showed.
        QCOMPARE(rowTexts(*m_overview), QStringList({"1|Artikel neu|2", "0|Auftrag|-", "1|Kunden|-", "1|Leer|99"}));
        // Counting reports "of 4" because it walks every row; the other actions report "of 3", the
        // marked tables only.
        QCOMPARE(m_frontend.messageTexts(), QStringList({"Abgebrochen nach 1 von 4 Tabellen."}));
    } else if (action == QLatin1String("export")) {
        outcome = m_overview->ExportTables(work);
        QVERIFY(QFile::exists(folder + QStringLiteral("ARTIKEL NEU.csv")));
        QCOMPARE(TestFiles::readBytes(folder + QStringLiteral("KUNDEN.csv")), QByteArray("\"A\"\r\n"));
        QCOMPARE(m_frontend.messageTexts(), QStringList({"Abgebrochen nach 1 von 3 Tabellen."}));
        QVERIFY(!m_connection->inTransaction());
    } else if (action == QLatin1String("import")) {
        outcome = m_overview->ImportTables(work);
        // For an import, the stop message is the last line of the shown log.
        QCOMPARE(m_frontend.shownLog, QStringList({"ARTIKEL NEU: 1 Sätze importiert (0 sek)",
                                                   "Abgebrochen nach 1 von 3 Tabellen."}));
    } else {
        outcome = m_overview->EmptyTables(work);
        // The first marked table was emptied; KUNDEN, not reached, keeps its 3 rows.
        QCOMPARE(countOf(*m_connection, QStringLiteral("\"Artikel Neu\"")), 0);
        QCOMPARE(countOf(*m_connection, QStringLiteral("KUNDEN")), 3);
        QVERIFY(m_frontend.messageTexts().contains(QStringLiteral("Abgebrochen nach 1 von 3 Tabellen.")));
    }
    // Every action stops with exactly one table done.
    QVERIFY(outcome.stopped);
    QCOMPARE(outcome.done, 1);
    // The list is back where the user left it.
    QCOMPARE(m_frontend.row, 2);
    QVERIFY(!m_frontend.frozen);
}

void TestTableOverview::stopEndsAnImportAfterTheCurrentRecord()
{
    const QString folder = m_dir->filePath(QStringLiteral("stop_record/"));
    QVERIFY(QDir().mkpath(folder));
    // A header line plus ten records with NR 10 to 19, none clashing with the existing NR 1 and 2.
    QByteArray file = "\"NR\";\"BEZ\"\r\n";
    for (int nr = 10; nr < 20; ++nr)
        file += QByteArray::number(nr) + ";Teil\r\n";
    QVERIFY(TestFiles::writeBytes(folder + QStringLiteral("ARTIKEL NEU.csv"), file));
    mark(*m_overview, {"Artikel neu", "Kunden"});
    m_frontend.folder = folder;
    m_frontend.answers = {true};
    // Asked once before the table, then between the records.
    StopDuringTable work(4);
    const TableOverview::Outcome outcome = m_overview->ImportTables(work);
    QVERIFY(outcome.stopped);
    // done is 0: the stop came inside the table, so not even that table counts as done.
    QCOMPARE(outcome.done, 0);
    // The 2 rows from FirebirdRows are subtracted to get the imported count.
    const qint64 imported = countOf(*m_connection, QStringLiteral("\"Artikel Neu\"")) - 2;
    QVERIFY2(imported > 0 && imported < 10, qPrintable(QString::number(imported)));
    const QStringList &log = m_overview->importLog();
    QCOMPARE(log.size(), 2);
    // Where it stopped: the line of the file and the records imported before.
    QVERIFY2(log[0].startsWith(QStringLiteral("ARTIKEL NEU: Der Import wurde in Zeile %1 abgebrochen; %2 Sätze")
                                   .arg(imported + 2)
                                   .arg(imported)),
             qPrintable(log[0]));
    QCOMPARE(log[1], QStringLiteral("Abgebrochen nach 0 von 2 Tabellen."));
    QCOMPARE(m_frontend.shownLog, log);
}

void TestTableOverview::mariaDbNamesInTheirCatalogueSpelling()
{
    QUENDRA_SKIP_WITHOUT_MARIADB();
    MariaDbTestServer::ScratchDatabase scratch(QStringLiteral("overview"));
    SqlConnection connection;
    openMariaDb(connection, scratch.name());
    // The server must treat table names case-sensitively, or artikel and ARTIKEL below could not
    // both exist.
    QCOMPARE(rowsOf(connection, QStringLiteral("select @@lower_case_table_names")).front().front().toInt(), 0);
    // The global database kind is switched to MySQL for this test and set back to Interbase at its
    // end.
    SetCurrentDatabaseKind(dkMySQL);
    for (const QString &statement : {
             QStringLiteral("create table artikel (nr int primary key)"),
             QStringLiteral("create table ARTIKEL (nr int primary key)"),
             QStringLiteral("create table `kunden liste` (id int primary key, name varchar(20))"),
             QStringLiteral("create table `o'brien` (id int primary key)"),
             QStringLiteral("insert into artikel values (1), (2)"),
             QStringLiteral("insert into ARTIKEL values (5)"),
             QStringLiteral("insert into `kunden liste` values (1, 'Anna'), (2, 'Bernd'), (3, 'Clara')"),
             QStringLiteral("insert into `o'brien` values (1)"),
         })
        exec(connection, statement);
    TCustomDataAccess access(&connection);
    ScriptedFrontend frontend;
    TableOverview overview(connection, access, frontend);
    overview.setTables(LoadListedTables(connection, false));
    overview.CountRecords(BlockingWork::direct());
    QStringList counts;
    for (const TableOverviewRow &row : overview.model().rows())
        counts.append(row.table.catalogueName + u'=' + QString::number(row.recordCount.value_or(-1)));
    counts.sort();
    QCOMPARE(counts, QStringList({"ARTIKEL=1", "artikel=2", "kunden liste=3", "o'brien=1"}));

    // Export and import through the quoted names; the files keep the upper-case names.
    const QString folder = m_dir->filePath(QStringLiteral("mariadb/"));
    QVERIFY(QDir().mkpath(folder));
    // One mark uses the lower-case catalogue spelling, the other upper case; both must find their
    // table. Neither spelling of artikel is marked.
    QVERIFY(overview.markByName(QStringLiteral("kunden liste")));
    QVERIFY(overview.markByName(QStringLiteral("O'BRIEN")));
    frontend.folder = folder;
    frontend.answers = {true};
    overview.ExportTables(BlockingWork::direct());
    QCOMPARE(frontend.messageTexts(), QStringList({"Das Exportieren ist abgeschlossen."}));
    // The file name is upper case, and the header keeps the columns in their catalogue spelling.
    QCOMPARE(TestFiles::readBytes(folder + QStringLiteral("KUNDEN LISTE.csv")),
             QByteArray("\"id\";name\r\n1;Anna\r\n2;Bernd\r\n3;Clara\r\n"));
    QVERIFY(QFile::exists(folder + QStringLiteral("O'BRIEN.csv")));

    frontend.answers = {true};
    // Emptying uses the catalogue spellings, so only these two tables lose their rows.
    const TableOverview::EmptyOutcome emptied = overview.EmptyTables(BlockingWork::direct());
    QVERIFY(emptied.remaining.isEmpty());
    QCOMPARE(countOf(connection, QStringLiteral("`kunden liste`")), 0);
    QCOMPARE(countOf(connection, QStringLiteral("`o'brien`")), 0);
    // The other spelling of ARTIKEL is no part of it.
    QCOMPARE(countOf(connection, QStringLiteral("artikel")), 2);

    frontend.answers = {true};
    // The import reads back the files just exported and restores 3 and 1 rows.
    overview.ImportTables(BlockingWork::direct());
    QCOMPARE(overview.importLog(), QStringList({"KUNDEN LISTE: 3 Sätze importiert (0 sek)",
                                                "O'BRIEN: 1 Sätze importiert (0 sek)"}));
    QCOMPARE(countOf(connection, QStringLiteral("`kunden liste`")), 3);
    SetCurrentDatabaseKind(dkInterbase);
}

void TestTableOverview::firebirdNamesThatNeedQuotes()
{
    // A name like a filter of another table, a sharp s, an umlaut and quotes:
    // each is counted, exported and imported as the table of that name.
    for (const QString &statement : {
             QStringLiteral("create table TD (ID integer)"),
             QStringLiteral("create table \"TD where ID=1\" (ID integer)"),
             QStringLiteral("create table \"STRAßE\" (ID integer)"),
             QStringLiteral("create table \"Käse \"\"alt\"\"\" (ID integer)"),
         })
        m_connection->executeDirect(statement);
    for (const QString &statement : {
             QStringLiteral("insert into TD values (1)"),
             QStringLiteral("insert into TD values (2)"),
             QStringLiteral("insert into TD values (3)"),
             QStringLiteral("insert into \"TD where ID=1\" values (7)"),
             QStringLiteral("insert into \"STRAßE\" values (8)"),
             QStringLiteral("insert into \"Käse \"\"alt\"\"\" values (9)"),
         })
        m_connection->executeDirect(statement);
    openOverview();
    // Names are marked in their catalogue spelling, with the inner quotes unescaped.
    QVERIFY(m_overview->markByName(QStringLiteral("TD where ID=1")));
    QVERIFY(m_overview->markByName(QStringLiteral("STRAßE")));
    QVERIFY(m_overview->markByName(QStringLiteral("Käse \"alt\"")));
    m_overview->CountRecords(BlockingWork::direct());
    QStringList counts;
    for (const TableOverviewRow &row : m_overview->model().rows()) {
        // checked is optional, so it is read only when set and equal to 1.
        if (row.checked && *row.checked == 1)
            counts.append(row.table.catalogueName + u'=' + QString::number(row.recordCount.value_or(-1)));
    }
    counts.sort();
    QCOMPARE(counts, QStringList({"Käse \"alt\"=1", "STRAßE=1", "TD where ID=1=1"}));

    const QString folder = m_dir->filePath(QStringLiteral("quoted_names/"));
    QVERIFY(QDir().mkpath(folder));
    m_frontend.folder = folder;
    m_frontend.answers = {true};
    m_overview->ExportTables(BlockingWork::direct());
    // FileTableName upper-cases only a to z, so ß and ä stay as they are in the file names.
    QCOMPARE(TestFiles::readBytes(folder + QStringLiteral("TD WHERE ID=1.csv")), QByteArray("\"ID\"\r\n7\r\n"));
    QCOMPARE(TestFiles::readBytes(folder + QStringLiteral("STRAßE.csv")), QByteArray("\"ID\"\r\n8\r\n"));
    QCOMPARE(TestFiles::readBytes(folder + QStringLiteral("KäSE \"ALT\".csv")), QByteArray("\"ID\"\r\n9\r\n"));

    // Imported back into the same tables, beside the exported rows.
    m_frontend.answers = {true};
    // Each quoted table now holds its original row plus the imported one. TD stays at 3, so the
    // import never reached it.
    m_overview->ImportTables(BlockingWork::direct());
    QCOMPARE(countOf(*m_connection, QStringLiteral("\"TD where ID=1\"")), 2);
    QCOMPARE(countOf(*m_connection, QStringLiteral("\"STRAßE\"")), 2);
    QCOMPARE(countOf(*m_connection, QStringLiteral("\"Käse \"\"alt\"\"\"")), 2);
    QCOMPARE(countOf(*m_connection, QStringLiteral("TD")), 3);
}

QTEST_GUILESS_MAIN(TestTableOverview)
#include "tst_tableoverview.moc"
