#include "BatchDataSupport.h"
#include "support/MariaDbTestServer.h"
#include "db/SqlConnection.h"
#include "profiles/ConnectionProfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

// The data commands of quendra-batch on the private MariaDB test server
// (QUENDRA_TEST_MYSQL_*), which compares table names case-sensitively: the
// commands must find tables created in lower and mixed case.

using namespace BatchDataSupport;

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
    void tableArgumentsMustNameTables_data();
    void tableArgumentsMustNameTables();
    void exportOfAnEmptyLowerCaseTableRemovesTheOlderFile();
    void runReportsGroupedRecordCounts();
    void queryToCsv();
    void wrongPasswordFails();

private:
    QString connectText(const QString &database, const QString &password) const;
    QStringList connectArgs() const;
    void execute(const QString &database, const QStringList &statements);

    QString m_database;
    std::unique_ptr<MariaDbTestServer::ScratchDatabase> m_scratch;
    QTemporaryDir m_dir;
};

QString TestBatchDataMariaDb::connectText(const QString &database, const QString &password) const
{
    return QStringList{qEnvironmentVariable("QUENDRA_TEST_MYSQL_HOST") + QLatin1Char(':')
                           + qEnvironmentVariable("QUENDRA_TEST_MYSQL_PORT"),
                       database, qEnvironmentVariable("QUENDRA_TEST_MYSQL_USER"), password}
        .join(QLatin1Char(';'));
}

QStringList TestBatchDataMariaDb::connectArgs() const
{
    return {QStringLiteral("--kind"), QStringLiteral("my"), QStringLiteral("--connect"),
            connectText(m_database, qEnvironmentVariable("QUENDRA_TEST_MYSQL_PASSWORD"))};
}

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
    QUENDRA_SKIP_WITHOUT_MARIADB();
    QVERIFY(m_dir.isValid());
    m_scratch = std::make_unique<MariaDbTestServer::ScratchDatabase>(QStringLiteral("batch"));
    m_database = m_scratch->name();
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
    const BatchRun run = runBatch(QStringList{QStringLiteral("tables")} + connectArgs());
    QVERIFY2(run.exitCode == 0, describe(run));
    QStringList names = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    names.sort(Qt::CaseInsensitive);
    QCOMPARE(names, (QStringList{QStringLiteral("artikel"), QStringLiteral("Lager")}));
}

void TestBatchDataMariaDb::countFindsTablesInAnyCase_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("expected");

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
    const BatchRun exported = runBatch(QStringList{QStringLiteral("export"), QStringLiteral("--dir"), folder.path(),
                                                   QStringLiteral("--header"), QStringLiteral("artikel")}
                                       + connectArgs());
    QVERIFY2(exported.exitCode == 0, describe(exported));
    const QByteArray file = readBytes(folder.filePath(QStringLiteral("ARTIKEL.csv")));
    QCOMPARE(file, QByteArray("nr;code;preis;name\r\n1;\"007\";1234,5;Gr\xfc\xdf" "e\r\n2;\"x;y\";0,25;\r\n"));

    execute(m_database, {QStringLiteral("DELETE FROM artikel")});
    const BatchRun imported = runBatch(QStringList{QStringLiteral("import"), QStringLiteral("--dir"), folder.path(),
                                                   QStringLiteral("artikel")} + connectArgs());
    QVERIFY2(imported.exitCode == 0, describe(imported));
    QVERIFY2(QRegularExpression(QStringLiteral("^ARTIKEL: 2 Sätze importiert \\(\\d+ sek\\)\n$")).match(imported.out).hasMatch(),
             describe(imported));

    const QDir again(m_dir.filePath(QStringLiteral("again")));
    QVERIFY(again.mkpath(QStringLiteral(".")));
    const BatchRun reexported = runBatch(QStringList{QStringLiteral("export"), QStringLiteral("--dir"), again.path(),
                                                     QStringLiteral("--header"), QStringLiteral("ARTIKEL")}
                                         + connectArgs());
    QVERIFY2(reexported.exitCode == 0, describe(reexported));
    QCOMPARE(readBytes(again.filePath(QStringLiteral("ARTIKEL.csv"))), file);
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

    const QDir folder(m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-')));
    QVERIFY(folder.mkpath(QStringLiteral(".")));
    // An import file named after the text, so that only the check can stop it.
    QVERIFY(writeBytes(folder.filePath(table.toUpper() + QStringLiteral(".csv")), "nr;code\r\n9;neu\r\n"));
    QStringList args{command};
    if (command != QLatin1String("count"))
        args << QStringLiteral("--dir") << folder.path();
    // The next table still runs.
    const BatchRun run = runBatch(args + QStringList{table, QStringLiteral("Lager")} + connectArgs());
    QVERIFY2(run.exitCode == 1, describe(run));
    QVERIFY2(run.err.contains(QStringLiteral("Die Tabelle %1 gibt es nicht.").arg(table)), describe(run));
    QStringList expected{table.toUpper() + QStringLiteral(".csv")};
    if (command == QLatin1String("export"))
        expected << QStringLiteral("LAGER.csv");
    expected.sort();
    QCOMPARE(folder.entryList(QDir::Files, QDir::Name), expected);
    if (command == QLatin1String("count"))
        QCOMPARE(run.out, QStringLiteral("Lager;3\n"));
    const BatchRun count = runBatch(QStringList{QStringLiteral("count"), QStringLiteral("artikel")} + connectArgs());
    QCOMPARE(count.out, QStringLiteral("artikel;2\n"));
}

void TestBatchDataMariaDb::exportOfAnEmptyLowerCaseTableRemovesTheOlderFile()
{
    execute(m_database, {QStringLiteral("CREATE TABLE leere (a INT)")});
    const QDir folder(m_dir.filePath(QStringLiteral("leer")));
    QVERIFY(folder.mkpath(QStringLiteral(".")));
    QVERIFY(writeBytes(folder.filePath(QStringLiteral("LEERE.csv")), "a\r\n1\r\n"));
    const BatchRun run = runBatch(QStringList{QStringLiteral("export"), QStringLiteral("--dir"), folder.path(),
                                              QStringLiteral("leere")} + connectArgs());
    execute(m_database, {QStringLiteral("DROP TABLE leere")});
    QVERIFY2(run.exitCode == 0, describe(run));
    QVERIFY(folder.entryList(QDir::Files).isEmpty());
}

void TestBatchDataMariaDb::runReportsGroupedRecordCounts()
{
    const QString script = m_dir.filePath(QStringLiteral("zahlen.sql"));
    QVERIFY(writeBytes(script, "CREATE TABLE zahlen (n INT);\n"
                               "INSERT INTO zahlen SELECT seq FROM seq_1_to_1234;\n"
                               "UPDATE zahlen SET n = n + 1;\n"
                               "SELECT COUNT(*), MAX(n) FROM zahlen;\n"
                               "DROP TABLE zahlen;\n"));
    const BatchRun run = runBatch(QStringList{QStringLiteral("run"), script} + connectArgs());
    QVERIFY2(run.exitCode == 0, describe(run));
    const QString elapsed = QStringLiteral(" Records in (\\d+ Ticks|\\d+ Sekunden)\n");
    const QRegularExpression expected(QStringLiteral("^DDL-SQL erfolgreich\nSQL erfolgreich: 1\\.234") + elapsed
                                      + QStringLiteral("SQL erfolgreich: 1\\.234") + elapsed
                                      + QStringLiteral("1234;1235\nDDL-SQL erfolgreich\n$"));
    QVERIFY2(expected.match(run.out).hasMatch(), describe(run));
}

void TestBatchDataMariaDb::queryToCsv()
{
    const QString fileName = m_dir.filePath(QStringLiteral("abfrage.csv"));
    const BatchRun run = runBatch(QStringList{QStringLiteral("query"), QStringLiteral("--sql"),
                                              QStringLiteral("SELECT nr, code FROM Lager l JOIN artikel a USING (nr) "
                                                             "ORDER BY nr"),
                                              QStringLiteral("--csv"), fileName, QStringLiteral("--header")}
                                  + connectArgs());
    QVERIFY2(run.exitCode == 0, describe(run));
    QCOMPARE(readBytes(fileName), QByteArray("nr;code\r\n1;\"007\"\r\n2;\"x;y\"\r\n"));
}

void TestBatchDataMariaDb::wrongPasswordFails()
{
    const QString password = QStringLiteral("falsch-%1").arg(QCoreApplication::applicationPid());
    const BatchRun run = runBatch({QStringLiteral("tables"), QStringLiteral("--kind"), QStringLiteral("my"),
                                   QStringLiteral("--connect"), connectText(m_database, password)});
    QVERIFY2(run.exitCode == 1, describe(run));
    QVERIFY2(run.err.startsWith(QStringLiteral("Die Datenbank konnte nicht geöffnet werden: ")), describe(run));
    QVERIFY(!run.err.contains(password));
    QCOMPARE(run.out, QString());
}

QTEST_GUILESS_MAIN(TestBatchDataMariaDb)
#include "tst_batch_data_mariadb.moc"
