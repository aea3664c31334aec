#include "../tables/GeneratorTestSupport.h"
#include "BatchDataSupport.h"
#include "db/SqlQuery.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

// quendra-batch generators on an embedded Firebird database, as a script
// calls it: the list's export lines, setting named generators with the
// tab's message, and the refusals.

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

    // With the box's thousands separators.
    const BatchRun grouped = runBatch(QStringList{"generators", "--set", "1.000", "GEN_NEG"} + connectArgs());
    QVERIFY2(grouped.exitCode == 0, describe(grouped));
    QCOMPARE(grouped.out, QStringLiteral("Die ausgewählten Generatoren wurden auf 1000 gesetzt.\n"));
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

QTEST_GUILESS_MAIN(TestBatchGenerators)
#include "tst_batch_generators.moc"
