// quendra-batch run on scripts as vendors hand them over (comments, SET TERM,
// DELIMITER, client commands, transaction commands), each on a fresh
// embedded Firebird database or MariaDB database: afterwards the database
// must hold what the script means. Also the failures a script's client
// commands can cause, with the statement's number and line.
#include "BatchDataSupport.h"
#include "db/SqlConnection.h"
#include "db/firebird/FirebirdBackend.h"
#include "profiles/ConnectionProfile.h"
#include "support/FirebirdTestFolder.h"
#include "support/MariaDbTestServer.h"
#include "support/ScriptCases.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace BatchDataSupport;
using ScriptCases::Backend;

// Each case runs the tool on a script against its own new database, then reconnects in this
// process to read what the script left behind.
class TestBatchScripts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void scriptMeansWhatTheClientsMake_data();
    void scriptMeansWhatTheClientsMake();
    void clientCommandsTheConnectionCannotSatisfyFail_data();
    void clientCommandsTheConnectionCannotSatisfyFail();
    void stoppedRunKeepsWhatRanBefore();
    void mixedEncodingChangesNothing();

private:
    // A fresh database of the backend; its connection arguments and text.
    struct Database {
        // Arguments for the tool's command line, without any password.
        QStringList args;
        // Suffix that PrepareConnection uses to pick the backend.
        QString suffix;
        // Full connection text for the in-process probe connection.
        QString connectText;
        // What "%DB%" in scripts and expected errors is replaced with: the file path for Firebird,
        // the scratch database's name for MariaDB.
        QString name;
        // Only set for MariaDB, and owned by the Database, so it lives as long as the test keeps
        // the pointer.
        std::unique_ptr<MariaDbTestServer::ScratchDatabase> scratch;
    };
    std::unique_ptr<Database> freshDatabase(Backend backend);
    QStringList probe(const Database &database, const QStringList &probes);
    QString writeScript(const QString &text, const QByteArray &bytes = QByteArray());

    QTemporaryDir m_dir;
    // Shared by freshDatabase and writeScript, so database files and script files never reuse a
    // number: a first database skript1.fdb is followed by the script skript2.sql.
    int m_number = 0;
};

void TestBatchScripts::initTestCase()
{
    QVERIFY(m_dir.isValid());
    qputenv("QUENDRA_PASSWORD", qgetenv("QUENDRA_TEST_MYSQL_PASSWORD"));
    // The child processes inherit the private lock folder.
    QVERIFY(FirebirdTestFolder::useLockFolderIn(m_dir.path()));
}

std::unique_ptr<TestBatchScripts::Database> TestBatchScripts::freshDatabase(Backend backend)
{
    auto database = std::make_unique<Database>();
    ++m_number;
    if (backend == Backend::Firebird) {
        const QString path = m_dir.filePath(QStringLiteral("skript%1.fdb").arg(m_number));
        CreateFirebirdDatabase(path, QStringLiteral("WIN1252"));
        database->suffix = QStringLiteral(".ib");
        database->connectText = path;
        database->name = path;
        database->args = {QStringLiteral("--kind"), QStringLiteral("ib"), QStringLiteral("--connect"), path};
        return database;
    }
    database->scratch = std::make_unique<MariaDbTestServer::ScratchDatabase>(QStringLiteral("skript"), m_number);
    database->name = database->scratch->name();
    database->suffix = QStringLiteral(".my");
    database->connectText = MariaDbTestServer::connectionText(database->name);
    // The tool takes the password from QUENDRA_PASSWORD (set in initTestCase):
    // one written in --connect would be warned about on standard error.
    QString withoutPassword = database->connectText;
    // Keeps the text up to and including its last semicolon, so "a;b;c" becomes "a;b;"; a text
    // without a semicolon becomes empty because lastIndexOf gives -1.
    withoutPassword.truncate(withoutPassword.lastIndexOf(u';') + 1);
    database->args = {QStringLiteral("--kind"), QStringLiteral("my"), QStringLiteral("--connect"), withoutPassword};
    return database;
}

// Opens a new connection after the tool has ended; if preparing fails it returns one explanatory
// row, so the QCOMPARE against the expected rows fails with that text.
QStringList TestBatchScripts::probe(const Database &database, const QStringList &probes)
{
    SqlConnection connection;
    if (!PrepareConnection(connection, database.suffix, database.connectText))
        return {QStringLiteral("Verbindung nicht vorbereitet")};
    connection.open();
    const QStringList rows = ScriptCases::probeRows(connection, probes);
    connection.close();
    return rows;
}

QString TestBatchScripts::writeScript(const QString &text, const QByteArray &bytes)
{
    const QString path = m_dir.filePath(QStringLiteral("skript%1.sql").arg(++m_number));
    // Raw bytes take precedence over the text, so files that are not UTF-8 can be written; an
    // empty path signals a failed write.
    return writeBytes(path, bytes.isEmpty() ? text.toUtf8() : bytes) ? path : QString();
}

void TestBatchScripts::scriptMeansWhatTheClientsMake_data()
{
    // Rows carry only an index; the test function fetches the case again from ScriptCases::all().
    QTest::addColumn<int>("index");
    const QList<ScriptCases::ScriptCase> cases = ScriptCases::all();
    for (int i = 0; i < cases.size(); ++i)
        QTest::newRow(cases.at(i).name) << i;
}

void TestBatchScripts::scriptMeansWhatTheClientsMake()
{
    QFETCH(int, index);
    const ScriptCases::ScriptCase scriptCase = ScriptCases::all().at(index);
    // Skipped before freshDatabase, so no scratch database is created without a server.
    if (scriptCase.backend == Backend::MariaDb)
        QUENDRA_SKIP_WITHOUT_MARIADB();
    const std::unique_ptr<Database> database = freshDatabase(scriptCase.backend);
    // Scripts that name their database get this run's database.
    const QString script = writeScript(QString(scriptCase.script).replace(u"%DB%"_qs, database->name));
    QVERIFY(!script.isEmpty());

    const BatchRun run = runBatch(QStringList{QStringLiteral("run"), script} + database->args);
    QVERIFY2(run.exitCode == 0, describe(run));
    // Standard error must stay empty, not merely the exit code zero.
    QCOMPARE(run.err, QString());
    QCOMPARE(probe(*database, scriptCase.probes), scriptCase.expected);
}

void TestBatchScripts::clientCommandsTheConnectionCannotSatisfyFail_data()
{
    QTest::addColumn<int>("backend");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("error");

    QTest::newRow("firebird: another SQL dialect")
        << int(Backend::Firebird) << u"create table T (N integer);\n-- alt\nSET SQL DIALECT 1;\ninsert into T values (1);"_qs
        << u"Sql Nr. 2 (Zeile 2): SET SQL DIALECT 1: die Datenbank hat Dialekt 3; ein Skript für einen anderen "
           "Dialekt lässt sich darauf nicht ausführen.\n"_qs;
    QTest::newRow("firebird: INPUT of another file")
        << int(Backend::Firebird) << u"create table T (N integer);\n\nINPUT 'weiter.sql';\ninsert into T values (1);"_qs
        << u"Sql Nr. 2 (Zeile 3): INPUT kann Quendra nicht ausführen: ein Befehl des Kommandozeilenprogramms, den "
           "Quendra nicht ausführt\n"_qs;
    QTest::newRow("mariadb: USE of another database")
        << int(Backend::MariaDb) << u"create table t (n int);\nUSE mysql\ninsert into t values (1);"_qs
        << u"Sql Nr. 2 (Zeile 2): USE mysql: geöffnet ist die Datenbank %DB%; Quendra führt das Skript nur in ihr "
           "aus.\n"_qs;
    QTest::newRow("mariadb: DELIMITER without a delimiter")
        << int(Backend::MariaDb) << u"create table t (n int);\nDELIMITER\ninsert into t values (1);"_qs
        << u"Sql Nr. 2 (Zeile 2): DELIMITER kann Quendra nicht ausführen: es fehlt das neue Trennzeichen\n"_qs;
}

// The run stops at the command and names it; what ran before is kept.
void TestBatchScripts::clientCommandsTheConnectionCannotSatisfyFail()
{
    QFETCH(int, backend);
    QFETCH(QString, script);
    QFETCH(QString, error);
    if (Backend(backend) == Backend::MariaDb)
        QUENDRA_SKIP_WITHOUT_MARIADB();
    const std::unique_ptr<Database> database = freshDatabase(Backend(backend));
    const BatchRun run = runBatch(QStringList{QStringLiteral("run"), writeScript(script)} + database->args);
    QVERIFY2(run.exitCode == 1, describe(run));
    QCOMPARE(run.err, QString(error).replace(u"%DB%"_qs, database->name));
    // The lower-case name also finds Firebird's T; a count of 0 proves the create before the
    // command ran and the insert after it did not.
    QCOMPARE(probe(*database, {u"select count(*) from t"_qs}), QStringList{u"0"_qs});
}

// Data changes wait for one commit; a failure in the middle must not lose
// the statements before it.
void TestBatchScripts::stoppedRunKeepsWhatRanBefore()
{
    const std::unique_ptr<Database> database = freshDatabase(Backend::Firebird);
    QString text = u"create table T (N integer not null primary key);\n"_qs;
    for (int i = 1; i <= 2000; ++i)
        text += u"insert into T values (%1);\n"_qs.arg(i);
    text += u"insert into T values (1);\ninsert into T values (9999);\n"_qs;
    const BatchRun run = runBatch(QStringList{QStringLiteral("run"), writeScript(text)} + database->args);
    QVERIFY2(run.exitCode == 1, describe(run));
    QVERIFY2(run.err.startsWith(u"Sql Nr. 2002 (Zeile 2002): Das SQL konnte nicht ausgeführt werden:"_qs), describe(run));
    // The 2000 earlier rows are kept and 9999 is absent, so the maximum stays 2000.
    QCOMPARE(probe(*database, {u"select count(*), max(N) from T"_qs}), QStringList{u"2000|2000"_qs});
}

// A file mixing UTF-8 with other bytes is refused before anything runs.
void TestBatchScripts::mixedEncodingChangesNothing()
{
    const std::unique_ptr<Database> database = freshDatabase(Backend::Firebird);
    const QString script
        = writeScript(QString(), QByteArray("create table T (NAME varchar(40));\n"
                                            "insert into T values ('Ant\xc3\xb4nio');\n"
                                            "-- Caf\xe9\n"
                                            "insert into T values ('Jos\xc3\xa9');\n"));
    const BatchRun run = runBatch(QStringList{QStringLiteral("run"), script} + database->args);
    QVERIFY2(run.exitCode == 1, describe(run));
    QVERIFY2(run.err.contains(u"in Zeile 3 ein Byte, das kein UTF-8 ist"_qs), describe(run));
    QCOMPARE(probe(*database, {u"select count(*) from rdb$relations where rdb$relation_name = 'T'"_qs}),
             QStringList{u"0"_qs});
}

QTEST_GUILESS_MAIN(TestBatchScripts)
#include "tst_batch_scripts.moc"
