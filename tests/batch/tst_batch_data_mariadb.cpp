/*
 * Runs the quendra-batch executable against a scratch MariaDB database and checks its exit codes,
 * output, the CSV files it writes and the rows it leaves on the server. initTestCase creates the
 * scratch database, copies the test password into QUENDRA_PASSWORD and fills two tables, artikel
 * and Lager, that the later tests count, export, re-import and query. Most runs build their
 * command line from connectArgs, which leaves the password out of --connect. execute opens its own
 * SqlConnection with the password for setup statements outside the tool. The tests share these
 * tables and the temporary directory, so a test that empties or adds a table puts the two artikel
 * rows and the three Lager rows back as they were, because later tests count them.
 */
#include "BatchDataSupport.h"
#include "support/MariaDbTestServer.h"
#include "db/SqlConnection.h"
#include "profiles/ConnectionProfile.h"
#include "profiles/ProfileKey.h"

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QProcess>
#include <QTest>

// The data commands of quendra-batch on the private MariaDB test server
// (QUENDRA_TEST_MYSQL_*), which compares table names case-sensitively: the
// commands must find tables created in lower and mixed case.

using namespace BatchDataSupport;

// QtTest calls initTestCase first, then each test slot in declaration order, then cleanupTestCase.
// Row counts checked in one test therefore depend on the tests before it.
class TestBatchDataMariaDb : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void tablesListsLowerAndMixedCase();
    void countFindsTablesInAnyCase_data();
    void countFindsTablesInAnyCase();
    void exportAndImportOfALowerCaseTable();
    void importPassesOverTheMysqlSchema();
    void tableArgumentsMustNameTables_data();
    void tableArgumentsMustNameTables();
    void exportOfAnEmptyLowerCaseTableRemovesTheOlderFile();
    void runReportsGroupedRecordCounts();
    void queryToCsv();
    void wrongPasswordFails();
    void passwordFromStandardInput_data();
    void passwordFromStandardInput();
    void unclosedQuoteShowsNoPassword();
    void profileKeyEndingInMyOpensMariaDb();

private:
    QString connectText(const QString &database, const QString &password) const;
    QStringList connectArgs() const;
    void execute(const QString &database, const QStringList &statements);

    // Name of the scratch database, set in initTestCase and used by connectArgs and by every
    // execute call on the test's own tables.
    QString m_database;
    // Holds the scratch database for the whole run so that m_database stays valid until
    // cleanupTestCase resets it.
    std::unique_ptr<MariaDbTestServer::ScratchDatabase> m_scratch;
    // Each test makes its own subfolder or file in here, so files left by one test do not show up
    // in another test's directory listings.
    QTemporaryDir m_dir;
};

// Joins four fields with semicolons, for example host db, port 3306, database batch and user
// tester with an empty password give "db:3306;batch;tester;", keeping the trailing empty password
// field.
QString TestBatchDataMariaDb::connectText(const QString &database, const QString &password) const
{
    return QStringList{qEnvironmentVariable("QUENDRA_TEST_MYSQL_HOST") + QLatin1Char(':')
                           + qEnvironmentVariable("QUENDRA_TEST_MYSQL_PORT"),
                       database, qEnvironmentVariable("QUENDRA_TEST_MYSQL_USER"), password}
        .join(QLatin1Char(';'));
}

QStringList TestBatchDataMariaDb::connectArgs() const
{
    // The password comes from QUENDRA_PASSWORD (set in initTestCase): one
    // in the text would be warned about.
    return {QStringLiteral("--kind"), QStringLiteral("my"), QStringLiteral("--connect"), connectText(m_database, QString())};
}

// A failing PrepareConnection fails the test through QVERIFY. The statements run in the given
// order and their results are not checked.
void TestBatchDataMariaDb::execute(const QString &database, const QStringList &statements)
{
    SqlConnection connection;
    QVERIFY(PrepareConnection(connection, QStringLiteral(".my"),
                              connectText(database, qEnvironmentVariable("QUENDRA_TEST_MYSQL_PASSWORD"))));
    connection.open();
    for (const QString &statement : statements)
        connection.executeDirect(statement);
    connection.close();
}

void TestBatchDataMariaDb::initTestCase()
{
    // Without the MariaDB test settings the whole case is skipped before any database or table is
    // created.
    QUENDRA_SKIP_WITHOUT_MARIADB();
    QVERIFY(m_dir.isValid());
    m_scratch = std::make_unique<MariaDbTestServer::ScratchDatabase>(QStringLiteral("batch"));
    m_database = m_scratch->name();
    qputenv("QUENDRA_PASSWORD", qgetenv("QUENDRA_TEST_MYSQL_PASSWORD"));
    // The rows carry the awkward cases the export test checks: a leading zero in '007', the field
    // separator in 'x;y', decimals, a NULL name and non-ASCII letters. Lager is the table created
    // in mixed case, with three rows.
    execute(m_database, {
        QStringLiteral("CREATE TABLE artikel (nr INT NOT NULL PRIMARY KEY, code VARCHAR(10), preis DOUBLE, "
                       "name VARCHAR(40))"),
        QStringLiteral("INSERT INTO artikel VALUES (1, '007', 1234.5, 'Grüße'), (2, 'x;y', 0.25, NULL)"),
        QStringLiteral("CREATE TABLE Lager (nr INT)"),
        QStringLiteral("INSERT INTO Lager VALUES (1), (2), (3)"),
    });
}

void TestBatchDataMariaDb::cleanupTestCase()
{
    m_scratch.reset();
}

void TestBatchDataMariaDb::tablesListsLowerAndMixedCase()
{
    // tables prints one name per line, in an order the server chooses.
    const BatchRun run = runBatch(QStringList{QStringLiteral("tables")} + connectArgs());
    QVERIFY2(run.exitCode == 0, describe(run));
    QStringList names = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // A case-sensitive sort would put "Lager" before "artikel", because upper-case letters sort
    // first. The case-insensitive sort gives the fixed order artikel, Lager.
    names.sort(Qt::CaseInsensitive);
    QCOMPARE(names, (QStringList{QStringLiteral("artikel"), QStringLiteral("Lager")}));
}

void TestBatchDataMariaDb::countFindsTablesInAnyCase_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("expected");

    // count echoes the table name as it was given, not as it was created, so "ARTIKEL" prints
    // "ARTIKEL;2".
    QTest::newRow("as created") << "artikel" << "artikel;2\n";
    QTest::newRow("upper case, as the overview passes it") << "ARTIKEL" << "ARTIKEL;2\n";
    QTest::newRow("mixed case table in upper case") << "LAGER" << "LAGER;3\n";
}

void TestBatchDataMariaDb::countFindsTablesInAnyCase()
{
    QFETCH(QString, table);
    QFETCH(QString, expected);

    const BatchRun run = runBatch(QStringList{QStringLiteral("count"), table} + connectArgs());
    QVERIFY2(run.exitCode == 0, describe(run));
    QCOMPARE(run.out, expected);
}

void TestBatchDataMariaDb::exportAndImportOfALowerCaseTable()
{
    const QDir folder(m_dir.filePath(QStringLiteral("transfer")));
    QVERIFY(folder.mkpath(QStringLiteral(".")));
    // The export writes its file under the upper-case name ARTIKEL.csv even though the argument is
    // in lower case.
    const BatchRun exported = runBatch(QStringList{QStringLiteral("export"), QStringLiteral("--dir"), folder.path(),
                                                   QStringLiteral("--header"), QStringLiteral("artikel")}
                                       + connectArgs());
    QVERIFY2(exported.exitCode == 0, describe(exported));
    const QByteArray file = readBytes(folder.filePath(QStringLiteral("ARTIKEL.csv")));
    // The format is semicolon-separated with CRLF line ends. Text columns are quoted and integer
    // columns are not. 1234.5 becomes "1234,5", the NULL name is an empty field, and the umlauts
    // appear as single Latin-1 bytes, not as UTF-8.
    QCOMPARE(file, QByteArray("nr;code;preis;name\r\n1;\"007\";1234,5;Gr\xfc\xdf" "e\r\n2;\"x;y\";0,25;\r\n"));

    // The table is emptied first, so the two imported rows can only have come from the file.
    execute(m_database, {QStringLiteral("DELETE FROM artikel")});
    const BatchRun imported = runBatch(QStringList{QStringLiteral("import"), QStringLiteral("--dir"), folder.path(),
                                                   QStringLiteral("artikel")} + connectArgs());
    QVERIFY2(imported.exitCode == 0, describe(imported));
    // The elapsed seconds vary from run to run, so only their digits are matched.
    QVERIFY2(QRegularExpression(QStringLiteral("^ARTIKEL: 2 Sätze importiert \\(\\d+ sek\\)\n$")).match(imported.out).hasMatch(),
             describe(imported));

    const QDir again(m_dir.filePath(QStringLiteral("again")));
    QVERIFY(again.mkpath(QStringLiteral(".")));
    // Exporting again with the upper-case name must reproduce the file byte for byte. This shows
    // that the import kept every value and that the upper-case name finds the lower-case table.
    const BatchRun reexported = runBatch(QStringList{QStringLiteral("export"), QStringLiteral("--dir"), again.path(),
                                                     QStringLiteral("--header"), QStringLiteral("ARTIKEL")}
                                         + connectArgs());
    QVERIFY2(reexported.exitCode == 0, describe(reexported));
    QCOMPARE(readBytes(again.filePath(QStringLiteral("ARTIKEL.csv"))), file);
}

void TestBatchDataMariaDb::importPassesOverTheMysqlSchema()
{
    // A record no server has: it must not arrive.
    const QString remaining
        = QStringLiteral("select count(*) from time_zone_leap_second where Transition_time = 4102444801");
    const QDir folder(m_dir.filePath(QStringLiteral("system")));
    QVERIFY(folder.mkpath(QStringLiteral(".")));
    // The file is put in place so that only the system-table check can stop the import.
    QVERIFY(writeBytes(folder.filePath(QStringLiteral("TIME_ZONE_LEAP_SECOND.csv")),
                       "Transition_time;Correction\r\n4102444801;1\r\n"));
    const QStringList connect{QStringLiteral("--kind"), QStringLiteral("my"), QStringLiteral("--connect"),
                              connectText(QStringLiteral("mysql"), QString())};
    const BatchRun run = runBatch(QStringList{QStringLiteral("import"), QStringLiteral("--dir"), folder.path(),
                                              QStringLiteral("time_zone_leap_second")} + connect);
    // The server table is read and restored before any assertion on the run. A failed check after
    // that can then no longer leave the extra row behind.
    SqlConnection connection;
    QVERIFY(PrepareConnection(connection, QStringLiteral(".my"),
                              connectText(QStringLiteral("mysql"), qEnvironmentVariable("QUENDRA_TEST_MYSQL_PASSWORD"))));
    connection.open();
    auto cursor = connection.openDirect(remaining);
    QVERIFY(cursor->next());
    const qint64 arrived = cursor->value(0).toLongLong();
    cursor->close();
    // Should it have arrived after all, the server's table is put back.
    if (arrived > 0)
        connection.executeDirect(QStringLiteral("delete from time_zone_leap_second where Transition_time = 4102444801"));
    connection.close();

    // Exit code 1 marks a table that was refused, even though the tool itself ran.
    QVERIFY2(run.exitCode == 1, describe(run));
    QCOMPARE(run.out, QStringLiteral("TIME_ZONE_LEAP_SECOND: Systemtabelle, nicht importiert\n"));
    QCOMPARE(arrived, 0);
}

void TestBatchDataMariaDb::tableArgumentsMustNameTables_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("table");

    QTest::newRow("export with a filter") << "export" << "artikel where nr=1";
    QTest::newRow("import with a filter") << "import" << "artikel where nr=1";
    QTest::newRow("count with a filter") << "count" << "artikel where nr=1";
    QTest::newRow("export of a name no table has") << "export" << "artikel2";
}

void TestBatchDataMariaDb::tableArgumentsMustNameTables()
{
    QFETCH(QString, command);
    QFETCH(QString, table);

    // Each data row gets its own folder, named after its tag with spaces turned into dashes, for
    // example "export-with-a-filter".
    const QDir folder(m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-')));
    QVERIFY(folder.mkpath(QStringLiteral(".")));
    // An import file named after the text, so that only the check can stop it.
    QVERIFY(writeBytes(folder.filePath(table.toUpper() + QStringLiteral(".csv")), "nr;code\r\n9;neu\r\n"));
    QStringList args{command};
    // count writes no files, so it is given no --dir.
    if (command != QLatin1String("count"))
        args << QStringLiteral("--dir") << folder.path();
    // The next table still runs.
    const BatchRun run = runBatch(args + QStringList{table, QStringLiteral("Lager")} + connectArgs());
    // The run still exits with 1 although the following table, Lager, was handled.
    QVERIFY2(run.exitCode == 1, describe(run));
    QVERIFY2(run.err.contains(QStringLiteral("Die Tabelle %1 gibt es nicht.").arg(table)), describe(run));
    // The folder must hold the planted file, for example "ARTIKEL WHERE NR=1.csv", untouched. An
    // export also adds LAGER.csv, while an import must write nothing.
    QStringList expected{table.toUpper() + QStringLiteral(".csv")};
    if (command == QLatin1String("export"))
        expected << QStringLiteral("LAGER.csv");
    expected.sort();
    QCOMPARE(folder.entryList(QDir::Files, QDir::Name), expected);
    if (command == QLatin1String("count"))
        QCOMPARE(run.out, QStringLiteral("Lager;3\n"));
    // artikel must still hold two rows, so the planted row with nr 9 was not imported under any of
    // the names.
    const BatchRun count = runBatch(QStringList{QStringLiteral("count"), QStringLiteral("artikel")} + connectArgs());
    QCOMPARE(count.out, QStringLiteral("artikel;2\n"));
}

void TestBatchDataMariaDb::exportOfAnEmptyLowerCaseTableRemovesTheOlderFile()
{
    execute(m_database, {QStringLiteral("CREATE TABLE leere (a INT)")});
    const QDir folder(m_dir.filePath(QStringLiteral("leer")));
    QVERIFY(folder.mkpath(QStringLiteral(".")));
    // This stale file stands for an earlier export of the same table.
    QVERIFY(writeBytes(folder.filePath(QStringLiteral("LEERE.csv")), "a\r\n1\r\n"));
    const BatchRun run = runBatch(QStringList{QStringLiteral("export"), QStringLiteral("--dir"), folder.path(),
                                              QStringLiteral("leere")} + connectArgs());
    // The table is dropped before the assertions, so a failing check cannot leave it in the
    // scratch database.
    execute(m_database, {QStringLiteral("DROP TABLE leere")});
    QVERIFY2(run.exitCode == 0, describe(run));
    // Exporting the empty table removes the old LEERE.csv and writes no new file, not even one
    // with only a header.
    QVERIFY(folder.entryList(QDir::Files).isEmpty());
}

void TestBatchDataMariaDb::runReportsGroupedRecordCounts()
{
    const QString script = m_dir.filePath(QStringLiteral("zahlen.sql"));
    // seq_1_to_1234 is a table of MariaDB's sequence engine, so the insert and the update each
    // touch 1234 rows, and MAX(n) after the update is 1235.
    QVERIFY(writeBytes(script, "CREATE TABLE zahlen (n INT);\n"
                               "INSERT INTO zahlen SELECT seq FROM seq_1_to_1234;\n"
                               "UPDATE zahlen SET n = n + 1;\n"
                               "SELECT COUNT(*), MAX(n) FROM zahlen;\n"
                               "DROP TABLE zahlen;\n"));
    const BatchRun run = runBatch(QStringList{QStringLiteral("run"), script} + connectArgs());
    QVERIFY2(run.exitCode == 0, describe(run));
    // The elapsed time is reported either in ticks or in seconds, so both forms are accepted.
    const QString elapsed = QStringLiteral(" Records in (\\d+ Ticks|\\d+ Sekunden)\n");
    // Row counts are printed with a dot as the thousands separator, so 1234 becomes "1.234". DDL
    // statements report no count, and the SELECT prints its row as "1234;1235".
    const QRegularExpression expected(QStringLiteral("^DDL-SQL erfolgreich\nSQL erfolgreich: 1\\.234") + elapsed
                                      + QStringLiteral("SQL erfolgreich: 1\\.234") + elapsed
                                      + QStringLiteral("1234;1235\nDDL-SQL erfolgreich\n$"));
    QVERIFY2(expected.match(run.out).hasMatch(), describe(run));
}

void TestBatchDataMariaDb::queryToCsv()
{
    const QString fileName = m_dir.filePath(QStringLiteral("abfrage.csv"));
    // The join of Lager (1, 2, 3) with artikel (1, 2) gives rows 1 and 2 only, and it checks that
    // both the mixed-case and the lower-case name resolve.
    const BatchRun run = runBatch(QStringList{QStringLiteral("query"), QStringLiteral("--sql"),
                                              QStringLiteral("SELECT nr, code FROM Lager l JOIN artikel a USING (nr) "
                                                             "ORDER BY nr"),
                                              QStringLiteral("--csv"), fileName, QStringLiteral("--header")}
                                  + connectArgs());
    QVERIFY2(run.exitCode == 0, describe(run));
    // --csv uses the same quoting and line ends as export: code is quoted, and the separator
    // inside "x;y" is kept inside the quotes.
    QCOMPARE(readBytes(fileName), QByteArray("nr;code\r\n1;\"007\"\r\n2;\"x;y\"\r\n"));
}

void TestBatchDataMariaDb::wrongPasswordFails()
{
    // The process id makes the password a string unlikely to appear by chance, so the check that
    // stderr does not contain it means something.
    const QString password = QStringLiteral("falsch-%1").arg(QCoreApplication::applicationPid());
    const BatchRun run = runBatch({QStringLiteral("tables"), QStringLiteral("--kind"), QStringLiteral("my"),
                                   QStringLiteral("--connect"), connectText(m_database, password)});
    QVERIFY2(run.exitCode == 1, describe(run));
    // A password in the text works, with a warning that others can see it.
    QVERIFY2(run.err.startsWith(QStringLiteral("Warnung: Das Passwort steht in --connect; andere Benutzer dieses "
                                               "Rechners können es in der Prozessliste sehen.")),
             describe(run));
    QVERIFY2(run.err.contains(QStringLiteral("\nDie Datenbank konnte nicht geöffnet werden: ")), describe(run));
    QVERIFY(!run.err.contains(password));
    // Nothing may reach standard output when the connection fails.
    QCOMPARE(run.out, QString());
}

void TestBatchDataMariaDb::passwordFromStandardInput_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("err");   // the start of standard error; empty: nothing

    // The first line is taken even though QUENDRA_PASSWORD is set too.
    QTest::newRow("right password") << qgetenv("QUENDRA_TEST_MYSQL_PASSWORD") + "\n" << 0 << QString();
    QTest::newRow("wrong password") << QByteArray("falsch\n") << 1
                                    << QStringLiteral("Die Datenbank konnte nicht geöffnet werden: ");
    // Empty input is a usage error with exit code 2, unlike a wrong password, which gives 1.
    QTest::newRow("no line at all")
        << QByteArray() << 2
        << QStringLiteral("--password-stdin: Die Standardeingabe enthält keine Zeile mit dem Passwort.");
}

void TestBatchDataMariaDb::passwordFromStandardInput()
{
    QFETCH(QByteArray, input);
    QFETCH(int, exitCode);
    QFETCH(QString, err);
    // The test starts its own QProcess rather than using runBatch, because it must write to the
    // tool's standard input.
    QProcess process;
    BatchEnvironment::prepare(process);
    process.start(QStringLiteral(QUENDRA_BATCH_EXE),
                  QStringList{QStringLiteral("count"), QStringLiteral("Lager"), QStringLiteral("--password-stdin")}
                      + connectArgs());
    QVERIFY(process.waitForStarted());
    process.write(input);
    // Closing the write channel gives end of input. Without it, the "no line at all" row would
    // wait until the 30-second timeout.
    process.closeWriteChannel();
    QVERIFY(process.waitForFinished(30000));
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    const QString errText = QString::fromUtf8(process.readAllStandardError());
    QVERIFY2(process.exitCode() == exitCode, qPrintable(out + errText));
    if (err.isEmpty()) {
        QCOMPARE(errText, QString());
        QCOMPARE(out, QStringLiteral("Lager;3\n"));
    } else {
        QVERIFY2(errText.startsWith(err), qPrintable(errText));
        // The given password must not appear on stderr. The check is dropped for empty input,
        // because every text contains the empty string.
        QVERIFY(!errText.contains(QString::fromUtf8(input.trimmed())) || input.trimmed().isEmpty());
    }
}

void TestBatchDataMariaDb::unclosedQuoteShowsNoPassword()
{
    // The quote takes the rest of the text, the password too, into the host field.
    const QString secret = QStringLiteral("geheim-%1").arg(QCoreApplication::applicationPid());
    // The leading quote is never closed.
    const QString text = u'"' + connectText(m_database, secret);
    const BatchRun run = runBatch({QStringLiteral("tables"), QStringLiteral("--kind"), QStringLiteral("my"),
                                   QStringLiteral("--connect"), text});
    QVERIFY2(run.exitCode == 1, describe(run));
    QVERIFY2(run.err.contains(QStringLiteral("Im Verbindungstext wird ein Anführungszeichen nicht geschlossen.")),
             describe(run));
    QVERIFY2(!run.err.contains(secret), describe(run));
}

void TestBatchDataMariaDb::profileKeyEndingInMyOpensMariaDb()
{
    // The password stands scrambled in the file, as the profile editor writes it.
    const QString path = m_dir.filePath(QStringLiteral("profile.ini"));
    // The first entry points to a file that does not exist and is never opened. Kunde.my holds the
    // connect text with the encoded password.
    QVERIFY(writeBytes(path, "[Datenbanken]\r\nZentrale=/gibt/es/nicht.fdb\r\nKunde.my="
                                 + connectText(m_database, EncodeProfilePassword(qEnvironmentVariable(
                                                               "QUENDRA_TEST_MYSQL_PASSWORD")))
                                       .toUtf8()
                                 + "\r\n"));
    // --name Kunde finds the key Kunde.my, and its .my ending selects MariaDB without any --kind
    // argument.
    const BatchRun run = runBatch({QStringLiteral("count"), QStringLiteral("Lager"), QStringLiteral("--profile"), path,
                                   QStringLiteral("--name"), QStringLiteral("Kunde")});
    QVERIFY2(run.exitCode == 0, describe(run));
    QCOMPARE(run.out, QStringLiteral("Lager;3\n"));
}

QTEST_GUILESS_MAIN(TestBatchDataMariaDb)
#include "tst_batch_data_mariadb.moc"
