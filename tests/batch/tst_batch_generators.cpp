#include "../tables/GeneratorTestSupport.h"
#include "BatchDataSupport.h"
#include "db/SqlQuery.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

// quendra-batch generators on an embedded Firebird database, as a script
// calls it: the list's export lines, setting named generators with the
// tab's message, the refusals, and Ctrl+C or SIGTERM during a set.

using namespace BatchDataSupport;
using namespace GeneratorTestSupport;

class TestBatchGenerators : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void listPrintsTheExportLines();
    void setPrintsTheTabsMessage();
    void unknownNameIsRefusedBeforeAnySet();
    void refusals_data();
    void refusals();
    void overviewNamesTheCommand();
    void signalStopsTheSet_data();
    void signalStopsTheSet();

private:
    QStringList connectArgs() const;
    qint64 serverValue(const QString &identifier);

    QTemporaryDir m_dir;
    QString m_database;
};

void TestBatchGenerators::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("lock")));
    // The child processes inherit the private lock folder.
    qputenv("FIREBIRD_LOCK", QFile::encodeName(m_dir.filePath(QStringLiteral("lock"))));
    m_database = m_dir.filePath(QStringLiteral("batch.fdb"));
}

void TestBatchGenerators::init()
{
    createGeneratorDatabase(m_database);
}

QStringList TestBatchGenerators::connectArgs() const
{
    return {QStringLiteral("--kind"), QStringLiteral("ib"), QStringLiteral("--connect"), m_database};
}

qint64 TestBatchGenerators::serverValue(const QString &identifier)
{
    SqlConnection connection;
    prepareFirebird(connection, m_database);
    connection.open();
    qint64 value = 0;
    {
        SqlQuery query(connection);
        query.setParamCheck(false);
        query.setSql(QStringLiteral("select gen_id(%1, 0) from rdb$database").arg(identifier));
        query.open();
        value = query.value(0).toLongLong();
    }
    connection.close();
    return value;
}

void TestBatchGenerators::listPrintsTheExportLines()
{
    const BatchRun run = runBatch(QStringList{"generators"} + connectArgs());
    QVERIFY2(run.exitCode == 0, describe(run));
    QCOMPARE(run.err, QString());
    QStringList lines = run.out.split(u'\n');
    QCOMPARE(lines.takeLast(), QString());
    for (QString &line : lines) {
        // The name as the catalogue gives it; blanks that pad it are the catalogue's.
        const qsizetype semicolon = line.indexOf(u';');
        line = line.left(semicolon).trimmed() + line.mid(semicolon);
    }
    QCOMPARE(lines, QStringList({"GEN_KUNDE;1.234.567", "GEN_GROSS;5.000.000.000", "gen klein;7", "GEN_NEG;-5"}));
}

void TestBatchGenerators::setPrintsTheTabsMessage()
{
    const BatchRun run =
        runBatch(QStringList{"generators", "--set", "-2147483648", "GEN_KUNDE", "gen klein"} + connectArgs());
    QVERIFY2(run.exitCode == 0, describe(run));
    QCOMPARE(run.out, QStringLiteral("Die ausgewählten Generatoren wurden auf -2147483648 gesetzt.\n"));
    QCOMPARE(serverValue("GEN_KUNDE"), -2147483648LL);
    QCOMPARE(serverValue("\"gen klein\""), -2147483648LL);
    QCOMPARE(serverValue("GEN_GROSS"), 5000000000LL);
    QCOMPARE(serverValue("GEN_NEG"), -5LL);

    // A sign is part of a whole number.
    const BatchRun signed_ = runBatch(QStringList{"generators", "--set", "+1000", "GEN_NEG"} + connectArgs());
    QVERIFY2(signed_.exitCode == 0, describe(signed_));
    QCOMPARE(signed_.out, QStringLiteral("Die ausgewählten Generatoren wurden auf 1000 gesetzt.\n"));
    QCOMPARE(serverValue("GEN_NEG"), 1000LL);
}

void TestBatchGenerators::unknownNameIsRefusedBeforeAnySet()
{
    // Every name is looked up first: a name that is not listed sets nothing.
    const BatchRun run = runBatch(QStringList{"generators", "--set", "5", "GEN_KUNDE", "GEN_FEHLT"} + connectArgs());
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.out, QString());
    QCOMPARE(run.err, QStringLiteral("Der Generator GEN_FEHLT wurde nicht gefunden.\n"));
    QCOMPARE(serverValue("GEN_KUNDE"), 1234567LL);
}

void TestBatchGenerators::refusals_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("problem");

    QTest::newRow("value past 32 bits")
        << QStringList{"--set", "2147483648", "GEN_KUNDE"}
        << "Der Wert bei --set ist keine ganze Zahl im Bereich von -2147483648 bis 2147483647: 2147483648";
    QTest::newRow("value not a whole number")
        << QStringList{"--set", "12-3", "GEN_KUNDE"}
        << "Der Wert bei --set ist keine ganze Zahl im Bereich von -2147483648 bis 2147483647: 12-3";
    // The window's box would read them as 15 and 1000.
    QTest::newRow("decimal point") << QStringList{"--set", "1.5", "GEN_KUNDE"}
                                   << "Der Wert bei --set ist keine ganze Zahl im Bereich von -2147483648 bis 2147483647: 1.5";
    QTest::newRow("thousands separator")
        << QStringList{"--set", "1.000", "GEN_KUNDE"}
        << "Der Wert bei --set ist keine ganze Zahl im Bereich von -2147483648 bis 2147483647: 1.000";
    QTest::newRow("decimal comma") << QStringList{"--set", "1,5", "GEN_KUNDE"}
                                   << "Der Wert bei --set ist keine ganze Zahl im Bereich von -2147483648 bis 2147483647: 1,5";
    QTest::newRow("blank inside") << QStringList{"--set", "1 000", "GEN_KUNDE"}
                                  << "Der Wert bei --set ist keine ganze Zahl im Bereich von -2147483648 bis 2147483647: 1 000";
    QTest::newRow("empty value") << QStringList{"--set", "", "GEN_KUNDE"}
                                 << "Der Wert bei --set ist keine ganze Zahl im Bereich von -2147483648 bis 2147483647: ";
    QTest::newRow("no names") << QStringList{"--set", "5"} << "Bei --set fehlen die Namen der Generatoren.";
    QTest::newRow("names without --set") << QStringList{"GEN_KUNDE"} << "Generatornamen gibt es nur mit --set.";
}

void TestBatchGenerators::refusals()
{
    QFETCH(QStringList, args);
    QFETCH(QString, problem);
    const BatchRun run = runBatch(QStringList{"generators"} + args + connectArgs());
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.startsWith(problem + u'\n'), qPrintable(run.err));
    QCOMPARE(run.out, QString());
    QCOMPARE(serverValue("GEN_KUNDE"), 1234567LL);
}

void TestBatchGenerators::overviewNamesTheCommand()
{
    const BatchRun run = runBatch({});
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains(QStringLiteral("generators [--set WERT NAME...] VERBINDUNG")), qPrintable(run.err));
}

void TestBatchGenerators::signalStopsTheSet_data()
{
    BatchEnvironment::addSignalRows();
}

void TestBatchGenerators::signalStopsTheSet()
{
    QFETCH(int, signalNumber);
    QFETCH(int, exitCode);
    // Many generators: long enough work that the signal comes before its
    // end. Where it lands (reading the list or setting) the test cannot
    // choose from outside, since the tool holds the embedded database
    // alone; it usually lands while the list is read. Either way the checks
    // below hold; the stop between two sets is shown on the same database
    // by the generator tab's test and statement by statement by the
    // recorded list's test.
    constexpr int count = 1500;
    {
        SqlConnection connection;
        prepareFirebird(connection, m_database);
        connection.open();
        connection.executeDirect(QStringLiteral(
            "execute block as declare i integer = 0; begin while (i < %1) do begin "
            "execute statement 'create generator G' || lpad(i, 4, '0'); i = i + 1; end end").arg(count));
        connection.close();
    }
    QStringList names;
    for (int i = 0; i < count; ++i)
        names << QStringLiteral("G%1").arg(i, 4, 10, QLatin1Char('0'));

    // A lock folder of its own shows when the tool attaches the database,
    // which is after it took over Ctrl+C and SIGTERM.
    const QString lockFolder = m_dir.filePath(QStringLiteral("lock%1").arg(signalNumber));
    QVERIFY(QDir().mkpath(lockFolder));
    QProcess process;
    BatchEnvironment::prepare(process);
    QProcessEnvironment environment = process.processEnvironment();
    environment.insert(QStringLiteral("FIREBIRD_LOCK"), lockFolder);
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(QUENDRA_BATCH_EXE),
                  QStringList{"generators", "--set", "1"} + names + connectArgs());
    QVERIFY(process.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(!QDir(lockFolder).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), 20000);
    ::kill(pid_t(process.processId()), signalNumber);
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), exitCode);
    const QString err = QString::fromUtf8(process.readAllStandardError());
    QCOMPARE(QString::fromUtf8(process.readAllStandardOutput()), QString());
    QVERIFY2(err.endsWith(QStringLiteral("Die Ausführung wurde abgebrochen.\n")), qPrintable(err));

    // What the tool reports set is exactly what the database holds. Stopped
    // while the list was still read, it set nothing and says only that.
    QStringList reportedSet;
    const QRegularExpression stopped(QStringLiteral("^Abgebrochen nach (\\d+) von %1 Generatoren\\.\n"
                                                    "(?:Auf 1 gesetzt: (.*)|Kein Generator wurde gesetzt\\.)\n")
                                         .arg(count));
    const QRegularExpressionMatch match = stopped.match(err);
    if (match.hasMatch()) {
        reportedSet = match.captured(2).isEmpty() ? QStringList() : match.captured(2).split(QStringLiteral(", "));
        QCOMPARE(reportedSet.size(), match.captured(1).toInt());
        QVERIFY(reportedSet.size() < count);
    } else {
        QCOMPARE(err, QStringLiteral("Die Ausführung wurde abgebrochen.\n"));
    }
    qInfo("stopped after %lld of %d generators", qint64(reportedSet.size()), count);
    reportedSet.sort();
    SqlConnection connection;
    prepareFirebird(connection, m_database);
    connection.open();
    QStringList setInDatabase;
    {
        SqlQuery query(connection);
        query.setParamCheck(false);
        query.setSql(QStringLiteral("select trim(rdb$generator_name) from rdb$generators "
                                    "where rdb$generator_name starting with 'G0' or rdb$generator_name starting with 'G1'"));
        query.open();
        for (; !query.eof(); query.next()) {
            const QString name = query.value(0).toString();
            SqlQuery value(connection);
            value.setParamCheck(false);
            value.setSql(QStringLiteral("select gen_id(%1, 0) from rdb$database").arg(name));
            value.open();
            if (value.value(0).toLongLong() == 1)
                setInDatabase << name;
        }
    }
    connection.close();
    setInDatabase.sort();
    QCOMPARE(setInDatabase, reportedSet);
}

QTEST_GUILESS_MAIN(TestBatchGenerators)
#include "tst_batch_generators.moc"
