// quendra-batch run and query refuse a statement whose parameter markers
// get no value, before it reaches the server: an update with ":p" used to
// set the whole column to NULL and report success.
#include "BatchDataSupport.h"

#include "db/SqlConnection.h"
#include "db/firebird/FirebirdBackend.h"
#include "profiles/ConnectionProfile.h"

#include <QTemporaryDir>
#include <QTest>

using namespace BatchDataSupport;

// Each row runs the tool on a statement whose marker gets no value, then reads T back through the
// tool itself, so a statement that had reached the server would show in the names.
class TestBatchMarkers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void markerWithoutValueFails_data();
    void markerWithoutValueFails();

private:
    // Appended to every run so each tool process opens the one Firebird database that initTestCase
    // creates.
    QStringList connectArgs() const
    {
        return {QStringLiteral("--kind"), QStringLiteral("ib"), QStringLiteral("--connect"), m_database};
    }
    QString names();

    QTemporaryDir m_dir;
    QString m_database;
};

void TestBatchMarkers::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Set before the first connection opens, so the embedded server keeps its lock files inside
    // the temporary directory.
    qputenv("FIREBIRD_LOCK", QFile::encodeName(m_dir.filePath(QStringLiteral("lock"))));
    m_database = m_dir.filePath(QStringLiteral("marker.fdb"));
    CreateFirebirdDatabase(m_database, QStringLiteral("WIN1252"));
    SqlConnection connection;
    QVERIFY(PrepareConnection(connection, QStringLiteral(".ib"), m_database));
    connection.open();
    // Two rows in ID order; names() must still return exactly these after each failed run.
    connection.executeDirect(QStringLiteral("create table T (ID integer, A varchar(10))"));
    connection.executeDirect(QStringLiteral("insert into T values (1, 'eins')"));
    connection.executeDirect(QStringLiteral("insert into T values (2, 'zwei')"));
    connection.close();
}

// Returns column A as the tool's CSV output, or the run's description when the query fails, so a
// failing QCOMPARE shows why; the untouched table yields "eins\r\nzwei" because trimmed() drops
// the last line break.
QString TestBatchMarkers::names()
{
    const QString file = m_dir.filePath(QStringLiteral("namen.csv"));
    const BatchRun run = runBatch(QStringList{QStringLiteral("query"), QStringLiteral("--sql"),
                                              QStringLiteral("select A from T order by ID"), QStringLiteral("--csv"), file}
                                  + connectArgs());
    return run.exitCode == 0 ? QString::fromLatin1(readBytes(file)).trimmed() : QString::fromUtf8(describe(run));
}

void TestBatchMarkers::markerWithoutValueFails_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("name");
    // The path is relative here; the test function rewrites it into the temporary directory, and
    // the name is the marker without its colon.
    QTest::newRow("run: update") << QStringList{QStringLiteral("run"), QStringLiteral("update.sql")} << "p";
    QTest::newRow("query") << QStringList{QStringLiteral("query"), QStringLiteral("--sql"),
                                          QStringLiteral("select * from T where ID = :nr"), QStringLiteral("--csv"),
                                          QStringLiteral("aus.csv")}
                           << "nr";
}

void TestBatchMarkers::markerWithoutValueFails()
{
    QFETCH(QStringList, args);
    QFETCH(QString, name);
    QVERIFY(writeBytes(m_dir.filePath(QStringLiteral("update.sql")), "update T set A = :p;\n"));
    // Rewrites this row's own copy of the arguments, turning "update.sql" into a path inside the
    // temporary directory.
    for (QString &arg : args) {
        if (arg.endsWith(QStringLiteral(".sql")) || arg.endsWith(QStringLiteral(".csv")))
            arg = m_dir.filePath(arg);
    }
    const BatchRun run = runBatch(args + connectArgs());
    QVERIFY2(run.exitCode == 1, describe(run));
    // The message must name the marker, e.g. "nr" for ":nr".
    QVERIFY2(run.err.contains(QStringLiteral("Für den Parameter „%1“ wurde kein Wert angegeben.").arg(name)),
             describe(run));
    QVERIFY(!run.out.contains(QStringLiteral("SQL erfolgreich")));
    QCOMPARE(names(), QStringLiteral("eins\r\nzwei"));
}

QTEST_GUILESS_MAIN(TestBatchMarkers)
#include "tst_batch_markers.moc"
