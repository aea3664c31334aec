// The console session without its window, on embedded Firebird and on
// MariaDB: single statements and scripts with their questions, summaries and
// history, the statement messages, parameter markers that get no value,
// counting past the first packet, and both exports of the last query.
#include "console/ConsoleSession.h"
#include "console/ResultSetModel.h"
#include "console/StatementExecution.h"
#include "exchange/CustomDataAccess.h"

#include "ConsoleSessionFixture.h"
#include "ConsoleTestFrontend.h"
#include "tst_resultsetmodel_backends.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace ResultSetTest;

// Drives a ConsoleSession without its window on each backend row, with a ConsoleTestFrontend
// standing in for every dialog, and checks messages, status texts, history, result and exported
// files. The global data from addBackendRows makes every test run once per backend, init opens a
// fresh numbered database for each run, and cleanup destroys session, transfer object, connection
// and database in that order. Helpers build the KUNDEN table and read counts and files directly
// through the connection, apart from the session. The tests cover the elapsed-time text, single
// statements, scripts with their failure question and summary, history order, unvalued parameter
// markers, counting every packet, and CSV and XML export with their questions.
class TestConsoleSession : public QObject, private ConsoleSessionFixture
{
    Q_OBJECT

private slots:
    void formatElapsed_data();
    void formatElapsed();

    void initTestCase_data();
    void initTestCase();
    void init();
    void cleanup();

    void singleQueryOpensTheRowsSilently();
    void singleFailingCommandKeepsTheEditor();
    void singleCommandReportsItsRows();
    void emptyRunClosesTheResult();
    void scriptAsksOnFailure_data();
    void scriptAsksOnFailure();
    void longScriptListsNineteenLines();
    void historyKeepsOneEntryPerText();
    void parameterMarkersWithoutValueFail_data();
    void parameterMarkersWithoutValueFail();
    void countFetchesEveryPacket();
    void exportCsvWritesTheQueryAgain_data();
    void exportCsvWritesTheQueryAgain();
    void exportXmlWritesThePacket();
    void exportRefusedOverwriteKeepsTheFile();
    void exportAfterACommandWritesNothing();
    void exportIntoAnUnwritableFolderFails();

private:
    void createCustomers(int rows);
    int countRows(const QString &table);
    QString readFile(const QString &path);

};

// Below 1000 the number is shown as is, in Ticks; from 1000 it is cut to whole seconds, e.g. 1999
// gives 1 second, and from 60000 it is split into minutes and seconds, e.g. 125000 gives 2 minutes
// and 5 seconds.
void TestConsoleSession::formatElapsed_data()
{
    QTest::addColumn<quint32>("elapsed");
    QTest::addColumn<QString>("text");
    QTest::newRow("nothing") << 0u << QStringLiteral("0 Ticks");
    QTest::newRow("under a second") << 999u << QStringLiteral("999 Ticks");
    QTest::newRow("one second") << 1000u << QStringLiteral("1 Sekunden");
    QTest::newRow("seconds cut, not rounded") << 1999u << QStringLiteral("1 Sekunden");
    QTest::newRow("under a minute") << 59999u << QStringLiteral("59 Sekunden");
    QTest::newRow("one minute") << 60000u << QStringLiteral("1 Minunten und 0 Sekunden");
    QTest::newRow("two minutes five") << 125000u << QStringLiteral("2 Minunten und 5 Sekunden");
}

void TestConsoleSession::formatElapsed()
{
    QFETCH(quint32, elapsed);
    QFETCH(QString, text);
    QCOMPARE(StatementExecution::formatElapsed(elapsed), text);
}

// The global rows come from addBackendRows; every test function then runs once per row, and init
// reads the row's backend with QFETCH_GLOBAL.
void TestConsoleSession::initTestCase_data()
{
    addBackendRows();
}

void TestConsoleSession::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(FirebirdTestFolder::useLockFolderIn(m_dir.path()));
}

// Each test gets a new database, because openSession increments m_number, so nothing one test
// creates, such as KUNDEN, is seen by the next.
void TestConsoleSession::init()
{
    QFETCH_GLOBAL(Backend, backend);
    if (backend == Backend::MariaDb)
        QUENDRA_SKIP_WITHOUT_MARIADB();
    openSession(backend);
}

void TestConsoleSession::cleanup()
{
    m_session.reset();
    m_access.reset();
    m_connection.reset();
    m_db.reset();
}

// With 0 rows only the empty KUNDEN table is made; otherwise NUMMERN is filled by fillNumbered and
// copied across, so a customer N gets the name fillNumbered gave row N, which the tests expect to
// be "Name N".
void TestConsoleSession::createCustomers(int rows)
{
    m_connection->executeDirect(
        QStringLiteral("create table KUNDEN (KUNDEN_NR integer not null primary key, NAME varchar(40))"));
    if (rows == 0)
        return;
    m_connection->executeDirect(QStringLiteral("create table NUMMERN (ID integer not null primary key, NAME varchar(40))"));
    // Raises this MariaDB session's limit on recursive iterations on the same connection that
    // fillNumbered then uses; Firebird needs no such setting.
    if (m_db->backend() == Backend::MariaDb)
        m_connection->executeDirect(QStringLiteral("set session max_recursive_iterations = 100000"));
    m_db->fillNumbered(*m_connection, QStringLiteral("NUMMERN"), rows);
    m_connection->executeDirect(QStringLiteral("insert into KUNDEN select ID, NAME from NUMMERN"));
}

// Counts through the connection directly rather than through the session, so the check leaves the
// session's result and history alone.
int TestConsoleSession::countRows(const QString &table)
{
    return scalar(*m_connection, QStringLiteral("select count(*) from %1").arg(table)).toInt();
}

// A file that cannot be opened reads as an empty string, so a missing export shows up as a failed
// comparison rather than as an error.
QString TestConsoleSession::readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLatin1(file.readAll());
}

// ---------------------------------------------------------------- single statements

void TestConsoleSession::singleQueryOpensTheRowsSilently()
{
    // Leading blanks and the trailing ";\n" must be gone from both the query text and the history
    // entry, and a query shows no message box: the one status text is empty and the editor is
    // cleared once.
    createCustomers(3);
    ConsoleTestFrontend frontend;
    QSignalSpy opened(m_session.get(), &ConsoleSession::queryOpened);
    m_session->Run(QStringLiteral("  select * from KUNDEN order by KUNDEN_NR ;\n"), frontend);

    QVERIFY(frontend.informations.isEmpty());
    QVERIFY(frontend.errors.isEmpty());
    QCOMPARE(frontend.statusTexts, QStringList{QString()});
    QCOMPARE(frontend.editorCleared, 1);
    QCOMPARE(opened.count(), 1);
    QVERIFY(m_session->lastWasQuery());
    QCOMPARE(m_session->lastQueryText(), QStringLiteral("select * from KUNDEN order by KUNDEN_NR"));
    QCOMPARE(m_session->history().count(), 1);
    QCOMPARE(m_session->history().entry(0).full, QStringLiteral("select * from KUNDEN order by KUNDEN_NR"));
    ResultSetModel &result = m_session->result();
    QCOMPARE(result.rowCount(), 3);
    QCOMPARE(result.field(0).name.toUpper(), QStringLiteral("KUNDEN_NR"));
    QCOMPARE(result.index(2, 1).data().toString(), QStringLiteral("Name 3"));
    QVERIFY(m_session->hasResultRows());
}

void TestConsoleSession::singleFailingCommandKeepsTheEditor()
{
    createCustomers(1);
    ConsoleTestFrontend frontend;
    m_session->Run(QStringLiteral("select * from KUNDEN"), frontend);
    QCOMPARE(m_session->history().count(), 1);

    // A failing command shows one error that goes on past the fixed prefix, but it leaves the
    // history at one entry and does not clear the editor again, so editorCleared stays at the 1
    // from the query before.
    m_session->Run(QStringLiteral("update GIBTS_NICHT set A = 1"), frontend);
    QCOMPARE(frontend.errors.size(), 1);
    QVERIFY2(frontend.errors[0].startsWith(QStringLiteral("Das SQL konnte nicht ausgeführt werden:")),
             qPrintable(frontend.errors[0]));
    QVERIFY(frontend.errors[0].size() > QStringLiteral("Das SQL konnte nicht ausgeführt werden:").size());
    QCOMPARE(frontend.editorCleared, 1);
    QCOMPARE(m_session->history().count(), 1);
    // The earlier result was closed by the new statement, so nothing can be exported.
    QVERIFY(!m_session->result().isOpen());
    QVERIFY(m_session->lastQueryText().isEmpty());
    QVERIFY(!m_session->hasResultRows());
    // The connection is still usable.
    QCOMPARE(countRows(QStringLiteral("KUNDEN")), 1);
}

void TestConsoleSession::singleCommandReportsItsRows()
{
    // 1234 changed rows must be written "1.234" with German digit grouping, and the same text that
    // goes to the message box is also set as the status text.
    createCustomers(1234);
    ConsoleTestFrontend frontend;
    m_session->Run(QStringLiteral("update KUNDEN set NAME = 'x'"), frontend);
    QVERIFY(frontend.errors.isEmpty());
    QCOMPARE(frontend.informations.size(), 1);
    // The test runs under the C locale, which the program reads as German.
    QVERIFY2(frontend.informations[0].startsWith(QStringLiteral("SQL erfolgreich: 1.234 Records in ")),
             qPrintable(frontend.informations[0]));
    QVERIFY(frontend.informations[0].endsWith(QStringLiteral(" Ticks"))
            || frontend.informations[0].endsWith(QStringLiteral(" Sekunden")));
    QCOMPARE(frontend.statusTexts, QStringList{frontend.informations[0]});
    QVERIFY(!m_session->lastWasQuery());

    // A fresh frontend, so that only the messages of the DDL statement are compared; DDL reports
    // no row count.
    frontend = ConsoleTestFrontend();
    m_session->Run(QStringLiteral("create table NEU (A integer)"), frontend);
    QCOMPARE(frontend.informations, QStringList{QStringLiteral("DDL-SQL erfolgreich")});
}

// A run of blanks only still signals statementStarting once, and it closes the open result so that
// no columns remain; ExecuteStatement on blanks returns false and sets no message.
void TestConsoleSession::emptyRunClosesTheResult()
{
    createCustomers(2);
    ConsoleTestFrontend frontend;
    m_session->Run(QStringLiteral("select * from KUNDEN"), frontend);
    QVERIFY(m_session->result().isOpen());
    QSignalSpy starting(m_session.get(), &ConsoleSession::statementStarting);
    m_session->Run(QStringLiteral(" \n\t "), frontend);
    QCOMPARE(starting.count(), 1);
    QVERIFY(!m_session->result().isOpen());
    QCOMPARE(m_session->result().columnCount(), 0);
    QVERIFY(frontend.informations.isEmpty());
    QVERIFY(frontend.errors.isEmpty());
    QVERIFY(!m_session->ExecuteStatement(QStringLiteral("   ")));
    QVERIFY(m_session->statementMessage().isEmpty());
}

// ---------------------------------------------------------------- scripts

void TestConsoleSession::scriptAsksOnFailure_data()
{
    QTest::addColumn<bool>("goOn");
    QTest::newRow("answered Yes: the third statement runs") << true;
    QTest::newRow("answered No: the run stops") << false;
}

void TestConsoleSession::scriptAsksOnFailure()
{
    QFETCH(bool, goOn);
    createCustomers(0);
    const QString script = QStringLiteral("\n insert into KUNDEN values (1, 'a');\n"
                                          "insert into KUNDEN values (1, 'doppelt');\n"
                                          "insert into KUNDEN values (3, 'c');\n\n");
    ConsoleTestFrontend frontend;
    frontend.answers = {goOn};
    m_session->Run(script, frontend);

    QCOMPARE(frontend.questions.size(), 1);
    QVERIFY2(frontend.questions[0].startsWith(
                 QStringLiteral("Im Sql Nr. 2 (Zeile 3) ist ein folgender Fehler aufgetreten:\r\rDas SQL konnte nicht "
                                "ausgeführt werden:")),
             qPrintable(frontend.questions[0]));
    QVERIFY(frontend.questions[0].endsWith(QStringLiteral("\r\rMöchten Sie die Ausführung trotzdem fortsetzen?")));
    // The failing statement was selected in the editor while the question was asked.
    const QString failing = QStringLiteral("insert into KUNDEN values (1, 'doppelt')");
    // The selection is given as start and length into the untrimmed script, so cutting the script
    // with them must yield exactly the duplicate insert, without its semicolon.
    QCOMPARE(frontend.selections.size(), 1);
    QCOMPARE(script.mid(frontend.selections[0].first, frontend.selections[0].second), failing);
    QCOMPARE(frontend.informations.size(), 1);
    const QStringList lines = frontend.informations[0].split(u'\r');
    QCOMPARE(countRows(QStringLiteral("KUNDEN")), goOn ? 2 : 1);
    // Answering Yes gives four summary lines for the two statements that ran and the failure
    // between them; the second status text starts with "2:" although the statement that produced
    // it is Sql Nr. 3.
    if (goOn) {
        QCOMPARE(lines.size(), 4);
        QCOMPARE(lines[0], QStringLiteral("Es wurden 2 Sql's ausgeführt:"));
        QVERIFY2(lines[1].startsWith(QStringLiteral("SQL erfolgreich: 1 Records in ")), qPrintable(lines[1]));
        QCOMPARE(lines[2], QStringLiteral("Sql Nr. 2 (Zeile 3): Fehler bei der Ausführung"));
        QVERIFY(lines[3].startsWith(QStringLiteral("SQL erfolgreich: 1 Records in ")));
        QCOMPARE(frontend.statusTexts.size(), 2);
        QVERIFY(frontend.statusTexts[1].startsWith(QStringLiteral("2: SQL erfolgreich: 1 Records")));
    } else {
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0], QStringLiteral("Es wurden 1 Sql's ausgeführt:"));
        QVERIFY(frontend.statusTexts[0].startsWith(QStringLiteral("1: SQL erfolgreich: 1 Records")));
    }
    // The whole script enters the history, trimmed, and the editor is emptied either way.
    QCOMPARE(frontend.editorCleared, 1);
    QCOMPARE(m_session->history().count(), 1);
    QCOMPARE(m_session->history().entry(0).full, script.trimmed());
}

// 25 inserts, none failing, so no question is asked and every row reaches the table.
void TestConsoleSession::longScriptListsNineteenLines()
{
    createCustomers(0);
    QString script;
    for (int i = 1; i <= 25; ++i)
        script += QStringLiteral("insert into KUNDEN values (%1, 'n');\n").arg(i);
    ConsoleTestFrontend frontend;
    m_session->Run(script, frontend);
    QVERIFY(frontend.questions.isEmpty());
    QCOMPARE(frontend.informations.size(), 1);
    const QStringList lines = frontend.informations[0].split(u'\r');
    // The summary box lists at most 19 result lines: the header, 19 statement lines and a closing
    // "..." make 21, while the status bar still gets one text for each of the 25 statements.
    QCOMPARE(lines.size(), 1 + 19 + 1);
    QCOMPARE(lines.first(), QStringLiteral("Es wurden 25 Sql's ausgeführt:"));
    QVERIFY(lines[19].startsWith(QStringLiteral("SQL erfolgreich: 1 Records")));
    QCOMPARE(lines.last(), QStringLiteral("..."));
    QCOMPARE(frontend.statusTexts.size(), 25);
    QVERIFY(frontend.statusTexts.last().startsWith(QStringLiteral("25: ")));
    QCOMPARE(countRows(QStringLiteral("KUNDEN")), 25);
}

// Each run signals historyChanged, but running the first text again moves its existing entry to
// the front rather than adding one, so three runs leave two entries with the first text on top.
void TestConsoleSession::historyKeepsOneEntryPerText()
{
    createCustomers(1);
    ConsoleTestFrontend frontend;
    const QString first = QStringLiteral("select * from KUNDEN");
    const QString second = QStringLiteral("select NAME from KUNDEN");
    QSignalSpy changed(m_session.get(), &ConsoleSession::historyChanged);
    m_session->Run(first, frontend);
    m_session->Run(second, frontend);
    m_session->Run(first, frontend);
    QCOMPARE(changed.count(), 3);
    QCOMPARE(m_session->history().count(), 2);
    QCOMPARE(m_session->history().entry(0).full, first);
    QCOMPARE(m_session->history().entry(1).full, second);

    // A long statement is listed shortened but recalled in full.
    const QString longQuery = QStringLiteral("select KUNDEN_NR from KUNDEN where NAME <> '%1'").arg(QString(300, u'x'));
    m_session->Run(longQuery, frontend);
    QVERIFY(frontend.errors.isEmpty());
    QCOMPARE(m_session->history().entry(0).full, longQuery);
    // The display text keeps the first 250 characters and appends "..."; the full text stays
    // unchanged for recall.
    QCOMPARE(m_session->history().entry(0).display, longQuery.left(250) + QStringLiteral("..."));
    QCOMPARE(m_session->history().entry(1).display, first);
}

// ---------------------------------------------------------------- parameter markers

void TestConsoleSession::parameterMarkersWithoutValueFail_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("name");
    QTest::newRow("update") << QStringLiteral("update KUNDEN set NAME = :p") << QStringLiteral("p");
    // The error must name "Wert", the marker that comes first in the text, not the later "nr".
    QTest::newRow("delete, second of two") << QStringLiteral("delete from KUNDEN where NAME = :Wert or KUNDEN_NR = :nr")
                                           << QStringLiteral("Wert");
    QTest::newRow("query") << QStringLiteral("select * from KUNDEN where KUNDEN_NR = :nr") << QStringLiteral("nr");
}

void TestConsoleSession::parameterMarkersWithoutValueFail()
{
    QFETCH(QString, statement);
    QFETCH(QString, name);
    createCustomers(2);
    ConsoleTestFrontend frontend;
    m_session->Run(statement, frontend);
    QCOMPARE(frontend.errors,
             QStringList{QStringLiteral("Das SQL konnte nicht ausgeführt werden:Für den Parameter „%1“ wurde kein Wert "
                                        "angegeben.")
                             .arg(name)});
    // The refused statement changed nothing: both names are still set, and it did not enter the
    // history.
    QCOMPARE(scalar(*m_connection, QStringLiteral("select count(*) from KUNDEN where NAME is not null")).toInt(), 2);
    QVERIFY(m_session->history().count() == 0);

    // A colon inside quotes is text, not a marker.
    frontend = ConsoleTestFrontend();
    // The colons in '10:30' and ':uhr' lie inside a quoted string, so the statement must run and
    // store the text unchanged.
    m_session->Run(QStringLiteral("update KUNDEN set NAME = 'um 10:30 :uhr' where KUNDEN_NR = 1"), frontend);
    QVERIFY2(frontend.errors.isEmpty(), qPrintable(frontend.errors.join(u'\n')));
    QCOMPARE(scalar(*m_connection, QStringLiteral("select NAME from KUNDEN where KUNDEN_NR = 1")).toString(),
             QStringLiteral("um 10:30 :uhr"));
}

// ---------------------------------------------------------------- count and export

void TestConsoleSession::countFetchesEveryPacket()
{
    // Count on a session without an open result shows nothing; after the run only the first
    // packet, PacketRows rows, is loaded, and Count must fetch the rest to report all 1234,
    // written "1.234".
    createCustomers(1234);
    ConsoleTestFrontend frontend;
    m_session->Count(frontend);
    QVERIFY(frontend.informations.isEmpty()); // no result open: nothing to count
    m_session->Run(QStringLiteral("select * from KUNDEN"), frontend);
    QCOMPARE(m_session->result().rowCount(), ResultSetModel::PacketRows);
    m_session->Count(frontend);
    QCOMPARE(frontend.informations, QStringList{QStringLiteral("Die Ergebnismenge umfasst 1.234 Records")});
    QCOMPARE(m_session->result().rowCount(), 1234);
}

void TestConsoleSession::exportCsvWritesTheQueryAgain_data()
{
    QTest::addColumn<bool>("withHeader");
    QTest::newRow("with field names") << true;
    QTest::newRow("without field names") << false;
}

void TestConsoleSession::exportCsvWritesTheQueryAgain()
{
    QFETCH(bool, withHeader);
    createCustomers(250);
    ConsoleTestFrontend frontend;
    // The grid is then sorted descending and row 2 is renamed after the query opened; the file
    // still starts at 1 and shows "neu" in its second data row, because the export runs the query
    // text again.
    m_session->Run(QStringLiteral("select KUNDEN_NR, NAME from KUNDEN order by KUNDEN_NR"), frontend);
    // The grid's own order does not reach the file: the query runs again.
    m_session->result().sort(0, Qt::DescendingOrder);
    QCOMPARE(m_session->result().index(0, 0).data().toString(), QStringLiteral("250"));
    // Rows changed since the query opened are exported as they are now.
    m_connection->executeDirect(QStringLiteral("update KUNDEN set NAME = 'neu' where KUNDEN_NR = 2"));

    frontend.exportFile = QDir(m_dir.path()).filePath(QStringLiteral("export%1.csv").arg(m_number));
    // The only answer goes to the question about a header line, so the test's row decides whether
    // field names are written first.
    frontend.answers = {withHeader};
    m_session->Export(ConsoleFrontend::ExportFormat::Csv, frontend);
    QCOMPARE(frontend.questions, QStringList{QStringLiteral("Soll die Exportdateien als erste Zeile die Feldnamen enthalten?")});
    QCOMPARE(frontend.informations, QStringList{QStringLiteral("Das Exportieren ist abgeschlossen.")});
    // Rows end with "\r\n"; skipping empty parts drops the empty piece after the last line break,
    // leaving 250 data lines plus one header line when asked for.
    const QStringList lines = readFile(frontend.exportFile).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 250 + (withHeader ? 1 : 0));
    const int first = withHeader ? 1 : 0;
    if (withHeader)
        QCOMPARE(lines[0].toUpper(), QStringLiteral("KUNDEN_NR;NAME"));
    QVERIFY2(lines[first].startsWith(QStringLiteral("1;")), qPrintable(lines[first]));
    QVERIFY2(lines[first + 1].contains(QStringLiteral("neu")), qPrintable(lines[first + 1]));
    QVERIFY(lines.last().startsWith(QStringLiteral("250;")));
    // The export's own cursor is closed again; the console's result is untouched.
    QCOMPARE(m_session->result().rowCount(), 250);
}

// XML export asks no question about field names; the file dialog is opened once, for XML, and the
// file must hold a DATAPACKET with the third customer in it.
void TestConsoleSession::exportXmlWritesThePacket()
{
    createCustomers(3);
    ConsoleTestFrontend frontend;
    m_session->Run(QStringLiteral("select * from KUNDEN order by KUNDEN_NR"), frontend);
    frontend.exportFile = QDir(m_dir.path()).filePath(QStringLiteral("export%1.xml").arg(m_number));
    m_session->Export(ConsoleFrontend::ExportFormat::Xml, frontend);
    QVERIFY(frontend.questions.isEmpty()); // no question about field names
    QCOMPARE(frontend.fileDialogs, QList<ConsoleFrontend::ExportFormat>{ConsoleFrontend::ExportFormat::Xml});
    QCOMPARE(frontend.informations, QStringList{QStringLiteral("Das Exportieren ist abgeschlossen.")});
    const QString xml = readFile(frontend.exportFile);
    QVERIFY2(xml.contains(QStringLiteral("DATAPACKET")), qPrintable(xml.left(200)));
    QVERIFY(xml.contains(QStringLiteral("Name 3")));
}

void TestConsoleSession::exportRefusedOverwriteKeepsTheFile()
{
    createCustomers(3);
    ConsoleTestFrontend frontend;
    m_session->Run(QStringLiteral("select * from KUNDEN"), frontend);
    const QString path = QDir(m_dir.path()).filePath(QStringLiteral("vorhanden%1.csv").arg(m_number));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("alt");
    }
    frontend.exportFile = path;
    // The first answer is for the header question and the second for the overwrite question, so
    // refusing leaves the old content "alt" and shows no message.
    frontend.answers = {true, false}; // header yes, overwrite no
    m_session->Export(ConsoleFrontend::ExportFormat::Csv, frontend);
    QCOMPARE(frontend.questions.size(), 2);
    QCOMPARE(frontend.questions[1],
             QStringLiteral("Die Datei %1 existiert bereits. Soll sie überschrieben werden?").arg(path));
    QCOMPARE(readFile(path), QStringLiteral("alt"));
    QVERIFY(frontend.informations.isEmpty());
    QVERIFY(frontend.errors.isEmpty());

    // Cancelling the dialog asks nothing further.
    frontend = ConsoleTestFrontend();
    m_session->Export(ConsoleFrontend::ExportFormat::Csv, frontend);
    QVERIFY(frontend.questions.isEmpty());

    // Agreeing replaces it.
    frontend.exportFile = path;
    // No header and overwrite allowed: the three customers give exactly three "\r\n" line ends in
    // the replaced file.
    frontend.answers = {false, true};
    m_session->Export(ConsoleFrontend::ExportFormat::Csv, frontend);
    QCOMPARE(frontend.informations, QStringList{QStringLiteral("Das Exportieren ist abgeschlossen.")});
    QCOMPARE(readFile(path).count(QStringLiteral("\r\n")), 3);
}

void TestConsoleSession::exportAfterACommandWritesNothing()
{
    createCustomers(3);
    ConsoleTestFrontend frontend;
    // The last statement of the script is a command, so no query text or result rows remain, and
    // the export must neither create the file nor show any message.
    m_session->Run(QStringLiteral("select * from KUNDEN; update KUNDEN set NAME = 'y'"), frontend);
    QVERIFY(m_session->lastQueryText().isEmpty());
    QVERIFY(!m_session->hasResultRows());
    frontend = ConsoleTestFrontend();
    frontend.exportFile = QDir(m_dir.path()).filePath(QStringLiteral("nie%1.csv").arg(m_number));
    frontend.answers = {true};
    m_session->Export(ConsoleFrontend::ExportFormat::Csv, frontend);
    QVERIFY(!QFile::exists(frontend.exportFile));
    QVERIFY(frontend.informations.isEmpty());
    QVERIFY(frontend.errors.isEmpty());
}

void TestConsoleSession::exportIntoAnUnwritableFolderFails()
{
    createCustomers(3);
    ConsoleTestFrontend frontend;
    m_session->Run(QStringLiteral("select * from KUNDEN"), frontend);
    // A "folder" that is a file: not even root can write into it.
    const QString notAFolder = QDir(m_dir.path()).filePath(QStringLiteral("gesperrt%1").arg(m_number));
    {
        QFile file(notAFolder);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    frontend.exportFile = QDir(notAFolder).filePath(QStringLiteral("x.xml"));
    m_session->Export(ConsoleFrontend::ExportFormat::Xml, frontend);
    QCOMPARE(frontend.errors, QStringList{QStringLiteral("Der Export konnte nicht durchgeführt werden.")});
    QVERIFY(frontend.informations.isEmpty());
    QCOMPARE(QFileInfo(notAFolder).size(), 0);
}

// Runs the tests without a GUI application; the global backend rows are applied to every test
// function.
QTEST_GUILESS_MAIN(TestConsoleSession)
#include "tst_consolesession.moc"
