// The console's "Starten" on scripts as vendors hand them over, on embedded
// Firebird and MariaDB: the same scripts as quendra-batch run, the database
// must hold what they mean. Also the notes of skipped client commands in the
// summary, queries behind comments, and bodies the server compiles, whose
// :variables are no parameters the console must refuse.
#include "console/ConsoleSession.h"
#include "console/ResultSetModel.h"

#include "ConsoleSessionFixture.h"
#include "ConsoleTestFrontend.h"
#include "support/ScriptCases.h"
#include "tst_resultsetmodel_backends.h"

#include <QTest>

using namespace ResultSetTest;

// Drives the console session's Run over whole scripts, each on a fresh database, and checks both
// what reaches the test frontend and what the database holds afterwards. Every test opens its
// session through open, which returns false for MariaDB when no server is configured, and cleanup
// tears the fixture down after each test. Script cases are taken from ScriptCases by index, with
// their %DB% placeholder filled from the connection's database name, and ScriptCases::probeRows
// reads back the rows to compare. Other tests compare the one summary box line by line, and check
// that a query behind comments fills the result, that server-compiled bodies keep their :variables
// while a bare marker is refused, and that a ROLLBACK is reported as skipped.
class TestConsoleScripts : public QObject, private ConsoleSessionFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void scriptMeansWhatTheClientsMake_data();
    void scriptMeansWhatTheClientsMake();
    void skippedClientCommandsAreNotedInTheSummary_data();
    void skippedClientCommandsAreNotedInTheSummary();
    void queryBehindCommentsFillsTheResult_data();
    void queryBehindCommentsFillsTheResult();
    void compiledBodiesKeepTheirVariables_data();
    void compiledBodiesKeepTheirVariables();
    void rollbackWithoutTransactionSaysWhatIsKept();

private:
    bool open(Backend backend);
    // Reads the "Database" entry of the open connection's settings, so it may only be called after
    // open succeeded; the tests put it in place of every %DB% in scripts and expected lines.
    QString databaseName() const { return m_connection->settings().params.value(QStringLiteral("Database")); }
};

// The temporary folder must exist before any test, because each openSession creates its database
// inside it and the Firebird lock folder is placed there too.
void TestConsoleScripts::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(FirebirdTestFolder::useLockFolderIn(m_dir.path()));
}

// Resets in the reverse order of openSession: the session holds references to the connection and
// the transfer object, and the transfer object was given the raw connection pointer, so each is
// destroyed before what it uses.
void TestConsoleScripts::cleanup()
{
    m_session.reset();
    m_access.reset();
    m_connection.reset();
    m_db.reset();
}

// Returns false only for MariaDB without a configured server, leaving the caller to skip; for
// Firebird it always opens a session and returns true.
bool TestConsoleScripts::open(Backend backend)
{
    if (backend == Backend::MariaDb && !MariaDbTestServer::configured())
        return false;
    openSession(backend);
    return true;
}

// One row per script case, carrying only its index, because the case itself is fetched again
// inside the test with ScriptCases::all().at(index).
void TestConsoleScripts::scriptMeansWhatTheClientsMake_data()
{
    QTest::addColumn<int>("index");
    const QList<ScriptCases::ScriptCase> cases = ScriptCases::all();
    for (int i = 0; i < cases.size(); ++i)
        QTest::newRow(cases.at(i).name) << i;
}

void TestConsoleScripts::scriptMeansWhatTheClientsMake()
{
    QFETCH(int, index);
    const ScriptCases::ScriptCase scriptCase = ScriptCases::all().at(index);
    // ScriptCases has a Backend enum of its own; anything other than its Firebird value is run on
    // MariaDB.
    const Backend backend = scriptCase.backend == ScriptCases::Backend::Firebird ? Backend::Firebird : Backend::MariaDb;
    if (!open(backend))
        QUENDRA_SKIP_WITHOUT_MARIADB();

    ConsoleTestFrontend frontend;
    // The case's script is copied before the replacement, so the shared case data keeps its %DB%
    // placeholder for later rows.
    m_session->Run(QString(scriptCase.script).replace(u"%DB%"_qs, databaseName()), frontend);
    QVERIFY2(frontend.questions.isEmpty(), qPrintable(frontend.questions.join(u"\n"_qs)));
    QVERIFY(frontend.errors.isEmpty());
    QCOMPARE(frontend.informations.size(), 1);
    QVERIFY(frontend.informations[0].startsWith(u"Es wurden "_qs));
    // Questions or errors would mean a statement failed, so the real check is this one: the rows
    // the probes read must equal what the case expects the script to leave behind.
    QCOMPARE(ScriptCases::probeRows(*m_connection, scriptCase.probes), scriptCase.expected);
}

void TestConsoleScripts::skippedClientCommandsAreNotedInTheSummary_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("lines");

    // The summary counts only executed statements ("2 Sql's") but still numbers the skipped client
    // commands as "Sql Nr.", with the line they stand on; the two result lines after them carry no
    // number.
    QTest::newRow("firebird")
        << Backend::Firebird
        << u"-- Kopf\nSET SQL DIALECT 3;\nSET NAMES UTF8;\ncreate table T (N integer);\n\ninsert into T values (1);"_qs
        << QStringList{u"Es wurden 2 Sql's ausgeführt:"_qs,
                       u"Sql Nr. 1 (Zeile 1): SET SQL DIALECT 3 übergangen: die Datenbank hat Dialekt 3"_qs,
                       u"Sql Nr. 2 (Zeile 3): SET NAMES übergangen: die Verbindung überträgt den Text schon als Unicode"_qs,
                       u"DDL-SQL erfolgreich"_qs, u"SQL erfolgreich: 1 Records in *"_qs};
    // The MariaDB script has one executed statement but two skipped commands, so the header says
    // "1 Sql's" while the notes go up to "Sql Nr. 2"; the USE note names the database, hence the
    // placeholder in the expectation.
    QTest::newRow("mariadb")
        << Backend::MariaDb << u"/*!40101 SET NAMES utf8 */;\nUSE %DB%\ncreate table t (n int);"_qs
        << QStringList{u"Es wurden 1 Sql's ausgeführt:"_qs,
                       u"Sql Nr. 1 (Zeile 1): SET NAMES übergangen: die Verbindung überträgt den Text schon als Unicode"_qs,
                       u"Sql Nr. 2 (Zeile 2): USE %DB% übergangen: die Datenbank %DB% ist schon gewählt"_qs,
                       u"DDL-SQL erfolgreich"_qs};
}

void TestConsoleScripts::skippedClientCommandsAreNotedInTheSummary()
{
    QFETCH(Backend, backend);
    QFETCH(QString, script);
    QFETCH(QStringList, lines);
    if (!open(backend))
        QUENDRA_SKIP_WITHOUT_MARIADB();

    ConsoleTestFrontend frontend;
    m_session->Run(script.replace(u"%DB%"_qs, databaseName()), frontend);
    QVERIFY(frontend.questions.isEmpty());
    QCOMPARE(frontend.informations.size(), 1);
    // The summary box joins its lines with carriage returns, so splitting on '\r' gives one entry
    // per expected line.
    const QStringList shown = frontend.informations[0].split(u'\r');
    QCOMPARE(shown.size(), lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString expected = QString(lines[i]).replace(u"%DB%"_qs, databaseName());
        // A trailing '*' marks a line whose end varies, such as the elapsed time: "SQL
        // erfolgreich: 1 Records in *" matches any line that begins with the text before the star.
        if (expected.endsWith(u'*'))
            QVERIFY2(shown[i].startsWith(expected.chopped(1)), qPrintable(shown[i]));
        else
            QCOMPARE(shown[i], expected);
    }
}

void TestConsoleScripts::queryBehindCommentsFillsTheResult_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::newRow("firebird") << Backend::Firebird;
    QTest::newRow("mariadb") << Backend::MariaDb;
}

void TestConsoleScripts::queryBehindCommentsFillsTheResult()
{
    QFETCH(Backend, backend);
    if (!open(backend))
        QUENDRA_SKIP_WITHOUT_MARIADB();
    m_connection->executeDirect(u"create table T (N integer)"_qs);
    m_connection->executeDirect(u"insert into T values (7)"_qs);

    ConsoleTestFrontend frontend;
    // The line comment holds a ';' and an apostrophe; the run must neither cut the text there nor
    // be thrown off by an unclosed quote, and the statement behind both comments must still be
    // taken as a query.
    m_session->Run(u"-- alle Zeilen; it's a query\r\n/* sortiert */ select N from T order by N"_qs, frontend);
    QVERIFY(frontend.errors.isEmpty());
    QVERIFY(frontend.informations.isEmpty()); // a query shows no box
    QVERIFY(m_session->lastWasQuery());
    QCOMPARE(m_session->result().rowCount(), 1);
    QCOMPARE(m_session->result().data(m_session->result().index(0, 0)).toString(), u"7"_qs);
}

void TestConsoleScripts::compiledBodiesKeepTheirVariables_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("rows");

    QTest::newRow("execute block in a block")
        << u"/begin/execute block as declare i integer = 5; begin insert into T values (:i); end/end/"_qs
        << QStringList{u"5"_qs};
    // The terminator is switched to '^' so that the procedure body's own semicolons stay inside
    // one statement; the comment inside holds an apostrophe as well.
    QTest::newRow("recreate procedure behind SET TERM, with a comment")
        << u"set term ^;\n-- it's new\nrecreate procedure P as declare x integer = 6; begin insert into T values (:x); "
           "end^\nset term ;^\nexecute procedure P;"_qs
        << QStringList{u"6"_qs};
    // The trigger adds one to each inserted N, so inserting 1 must leave the row 2, which shows
    // that the trigger was created and fires.
    QTest::newRow("create or alter trigger")
        << u"set term ^;\ncreate or alter trigger T_BI for T before insert as begin new.N = new.N + 1; end^\n"
           "set term ;^\ninsert into T values (1);"_qs
        << QStringList{u"2"_qs};
}

// The parameter check refuses "update T set N = :x" (no value can be given);
// in a body the server compiles, :x is the body's own variable.
void TestConsoleScripts::compiledBodiesKeepTheirVariables()
{
    QFETCH(QString, script);
    QFETCH(QStringList, rows);
    // Firebird needs no configured server, so open cannot return false here, and a failure is a
    // real test failure rather than a skip.
    QVERIFY(open(Backend::Firebird));
    m_connection->executeDirect(u"create table T (N integer)"_qs);

    ConsoleTestFrontend frontend;
    m_session->Run(script, frontend);
    QVERIFY2(frontend.errors.isEmpty(), qPrintable(frontend.errors.join(u"\n"_qs)));
    QVERIFY2(frontend.questions.isEmpty(), qPrintable(frontend.questions.join(u"\n"_qs)));
    QCOMPARE(ScriptCases::probeRows(*m_connection, {u"select N from T"_qs}), rows);

    ConsoleTestFrontend refused;
    // The same session, run right after the bodies, must still refuse a bare marker that nothing
    // can give a value to, naming it in German quotes.
    m_session->Run(u"update T set N = :x"_qs, refused);
    QCOMPARE(refused.errors.size(), 1);
    QVERIFY2(refused.errors[0].contains(u"„x“ wurde kein Wert angegeben"_qs), qPrintable(refused.errors[0]));
}

// The console commits every statement by itself: a ROLLBACK with no
// transaction open says so instead of pretending to undo anything.
void TestConsoleScripts::rollbackWithoutTransactionSaysWhatIsKept()
{
    QVERIFY(open(Backend::Firebird));
    m_connection->executeDirect(u"create table T (N integer)"_qs);
    ConsoleTestFrontend frontend;
    // Each statement is committed as it runs, so by the time the ROLLBACK comes the insert is
    // already permanent.
    m_session->Run(u"insert into T values (1);\nrollback;"_qs, frontend);
    QCOMPARE(frontend.informations.size(), 1);
    QVERIFY2(frontend.informations[0].endsWith(
                 u"\rSql Nr. 2 (Zeile 2): ROLLBACK übergangen: es ist keine Transaktion offen; die Anweisungen davor "
                 "sind schon festgeschrieben"_qs),
             qPrintable(frontend.informations[0]));
    // The row inserted before the ROLLBACK is still there, as the note at the end of the summary
    // says.
    QCOMPARE(ScriptCases::probeRows(*m_connection, {u"select N from T"_qs}), QStringList{u"1"_qs});
}

QTEST_GUILESS_MAIN(TestConsoleScripts)
#include "tst_consolescripts.moc"
