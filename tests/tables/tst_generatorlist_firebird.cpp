/*
 * Runs GeneratorList against an embedded Firebird database that is rebuilt before each case:
 * loading rows, setting values through marks or the focused row, a partial failure and the bytes
 * of the exported file. init recreates the database with its four generators and opens
 * m_connection; cleanup closes it again. serverValue reads a generator back through gen_id, so
 * each case can compare what the server holds with what the list's rows show. The lock folder
 * inside the temporary directory is set as FIREBIRD_LOCK before any connection is opened.
 */
#include "GeneratorTestSupport.h"
#include "common/Error.h"
#include "db/SqlQuery.h"
#include "tables/GeneratorList.h"

#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

// The generator list on an embedded Firebird database: the list with its
// values (64 bits, German separators), setting marked and focused rows, and
// the export file's bytes.

using namespace GeneratorTestSupport;

class TestGeneratorListFirebird : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void listsUserGeneratorsWithTheirValues();
    void setsTheMarkedGenerators();
    void setsOnlyTheFocusedRowWhenNoneIsMarked();
    void setOnAnEmptyListDoesNothing();
    void failingGeneratorIsNamedAndTheOthersAreSet();
    void exportWritesWindows1252WithCrLf();
    void exportOfAnEmptyListWritesAnEmptyFile();
    void exportIntoAFolderThatCannotBeWrittenFails();

private:
    qint64 serverValue(const QString &identifier);
    int rowOf(const GeneratorList &list, const QString &name) const;

    // Holds the database file, the lock folder and the export files of every case; it is removed
    // with the test object.
    QTemporaryDir m_dir;
    QString m_database;
    SqlConnection m_connection;
};

void TestGeneratorListFirebird::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("lock")));
    // Set in initTestCase, before the first open, so the embedded engine keeps its lock files
    // inside the temporary directory.
    qputenv("FIREBIRD_LOCK", QFile::encodeName(m_dir.filePath(QStringLiteral("lock"))));
    m_database = m_dir.filePath(QStringLiteral("generators.fdb"));
}

void TestGeneratorListFirebird::init()
{
    // Every case starts from the generators' first values.
    createGeneratorDatabase(m_database);
    // createGeneratorDatabase leaves the database closed, so this connection is set up and opened
    // separately.
    prepareFirebird(m_connection, m_database);
    m_connection.open();
}

void TestGeneratorListFirebird::cleanup()
{
    // Closed after each case so the next init recreates a file that this connection no longer has
    // open.
    m_connection.close();
}

qint64 TestGeneratorListFirebird::serverValue(const QString &identifier)
{
    SqlQuery query(m_connection);
    query.setParamCheck(false);
    // The identifier is pasted into the statement as written, so a quoted name must be passed with
    // its quotes, as in "\"gen klein\"". gen_id with step 0 returns the current value without
    // moving the generator.
    query.setSql(QStringLiteral("select gen_id(%1, 0) from rdb$database").arg(identifier));
    query.open();
    return query.value(0).toLongLong();
}

int TestGeneratorListFirebird::rowOf(const GeneratorList &list, const QString &name) const
{
    for (int r = 0; r < list.rowCount(); ++r) {
        // Compares the trimmed name, so a padded spelling still matches; -1 when no row has that
        // name.
        if (list.rows()[r].name.trimmed() == name)
            return r;
    }
    return -1;
}

void TestGeneratorListFirebird::listsUserGeneratorsWithTheirValues()
{
    GeneratorList list(m_connection);
    list.LoadGenerators(dkInterbase);

    QStringList names;
    QStringList values;
    for (const GeneratorRow &row : list.rows()) {
        // Loaded rows start unmarked.
        QVERIFY(!row.marked);
        names << row.name;
        values << row.valueText;
        // The catalogue's CHAR column pads the name; the row keeps that
        // spelling for its queries but does not show it.
        QVERIFY2(row.catalogueName.startsWith(row.name) && row.catalogueName.size() > row.name.size(),
                 qPrintable(row.catalogueName));
        QCOMPARE(row.catalogueName.trimmed(), row.name);
    }
    // No system generator (RDB$...) is listed; the server's order is kept.
    QCOMPARE(names, QStringList({"GEN_KUNDE", "GEN_GROSS", "gen klein", "GEN_NEG"}));
    // German thousands separators; a value past 32 bits is read whole.
    QCOMPARE(values, QStringList({"1.234.567", "5.000.000.000", "7", "-5"}));
}

void TestGeneratorListFirebird::setsTheMarkedGenerators()
{
    GeneratorList list(m_connection);
    list.LoadGenerators(dkInterbase);
    const int kunde = rowOf(list, "GEN_KUNDE");
    const int klein = rowOf(list, "gen klein");
    list.setMarked(kunde, true);
    list.setMarked(klein, true);

    // The focused row does not count while others are marked.
    const auto result = list.SetGenerators(2147483647, rowOf(list, "GEN_NEG"));
    QVERIFY(result);
    QVERIFY(result->ok);
    QCOMPARE(result->message, QStringLiteral("Die ausgewählten Generatoren wurden auf 2147483647 gesetzt."));
    // After a set the row shows plain digits; only the reload at the end formats the value as
    // 2.147.483.647.
    QCOMPARE(list.rows()[kunde].valueText, QStringLiteral("2147483647"));
    QCOMPARE(list.rows()[klein].valueText, QStringLiteral("2147483647"));
    QCOMPARE(list.rows()[rowOf(list, "GEN_NEG")].valueText, QStringLiteral("-5"));
    // Marks stay for the next action.
    QVERIFY(list.rows()[kunde].marked);

    QCOMPARE(serverValue("GEN_KUNDE"), 2147483647LL);
    QCOMPARE(serverValue("\"gen klein\""), 2147483647LL);
    QCOMPARE(serverValue("GEN_NEG"), -5LL);
    // GEN_GROSS was neither marked nor focused and keeps its value past 32 bits.
    QCOMPARE(serverValue("GEN_GROSS"), 5000000000LL);

    list.LoadGenerators(dkInterbase);
    QCOMPARE(list.rows()[kunde].valueText, QStringLiteral("2.147.483.647"));
}

void TestGeneratorListFirebird::setsOnlyTheFocusedRowWhenNoneIsMarked()
{
    GeneratorList list(m_connection);
    list.LoadGenerators(dkInterbase);
    // Row 2 in server order is "gen klein".
    const int third = 2;

    const auto result = list.SetGenerators(-12, third);
    QVERIFY(result && result->ok);
    QCOMPARE(result->message, QStringLiteral("Die ausgewählten Generatoren wurden auf -12 gesetzt."));
    QCOMPARE(serverValue("\"gen klein\""), -12LL);
    QCOMPARE(serverValue("GEN_KUNDE"), 1234567LL);
    QCOMPARE(serverValue("GEN_GROSS"), 5000000000LL);
    QCOMPARE(list.rows()[third].valueText, QStringLiteral("-12"));
    // A set through the focused row marks nothing.
    for (const GeneratorRow &row : list.rows())
        QVERIFY2(!row.marked, qPrintable(row.name));

    // Neither marked nor focused: nothing is set.
    const auto none = list.SetGenerators(99, -1);
    QVERIFY(none && none->ok);
    QCOMPARE(serverValue("\"gen klein\""), -12LL);
}

void TestGeneratorListFirebird::setOnAnEmptyListDoesNothing()
{
    GeneratorList list(m_connection);
    // Without a load the list has no rows, and SetGenerators returns no result at all rather than
    // a failed one.
    QVERIFY(!list.SetGenerators(1, 0));
}

void TestGeneratorListFirebird::failingGeneratorIsNamedAndTheOthersAreSet()
{
    GeneratorList list(m_connection);
    list.LoadGenerators(dkInterbase);
    for (int r = 0; r < list.rowCount(); ++r)
        list.setMarked(r, true);
    // Dropping the generator behind the list's back makes only its set statement fail, while the
    // three others still go through.
    m_connection.executeDirect(QStringLiteral("drop generator GEN_GROSS"));

    const auto result = list.SetGenerators(10, -1);
    QVERIFY(result);
    QVERIFY(!result->ok);
    // The lines of the message are separated by \r, with one after the last name too.
    QCOMPARE(result->message, QStringLiteral("Folgende Fehler sind aufgetreten: \rGEN_GROSS konnte nicht gesetzt werden\r"));
    QCOMPARE(result->failed, QStringList{"GEN_GROSS"});
    // The failed row keeps the text it had from the load.
    QCOMPARE(list.rows()[rowOf(list, "GEN_GROSS")].valueText, QStringLiteral("5.000.000.000"));
    QCOMPARE(serverValue("GEN_KUNDE"), 10LL);
    QCOMPARE(serverValue("GEN_NEG"), 10LL);
}

void TestGeneratorListFirebird::exportWritesWindows1252WithCrLf()
{
    GeneratorList list(m_connection);
    list.LoadGenerators(dkInterbase);
    // GEN_NEG is the last row, so the file ends with a value set to 42 and starts with values
    // formatted by the load.
    list.SetGenerators(42, rowOf(list, "GEN_NEG"));
    const QString path = m_dir.filePath(QStringLiteral("Generators.csv"));
    QFile::remove(path);
    list.ExportToFile(path);

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // Each line as the list shows it: separators from the load, plain digits after a set.
    QByteArray expected;
    for (const GeneratorRow &row : list.rows())
        expected += row.name.toLatin1() + ';' + row.valueText.toLatin1() + "\r\n";
    QCOMPARE(bytes, expected);
    QVERIFY(bytes.contains(";1.234.567\r\n"));
    QVERIFY(bytes.contains(";5.000.000.000\r\n"));
    QVERIFY(bytes.endsWith(";42\r\n"));
    QVERIFY2(bytes.startsWith("GEN_KUNDE;1.234.567\r\n"), bytes.constData());
    // Four generators make four lines, each with its own CRLF, the last one included.
    QCOMPARE(bytes.count("\r\n"), 4);
}

void TestGeneratorListFirebird::exportOfAnEmptyListWritesAnEmptyFile()
{
    GeneratorList list(m_connection);
    const QString path = m_dir.filePath(QStringLiteral("leer.csv"));
    QFile::remove(path);
    // The file is created even when the list has no rows.
    list.ExportToFile(path);
    QVERIFY(QFileInfo::exists(path));
    QCOMPARE(QFileInfo(path).size(), 0);
}

void TestGeneratorListFirebird::exportIntoAFolderThatCannotBeWrittenFails()
{
    // root ignores the folder's permissions, so the export would not fail there.
    if (::geteuid() == 0)
        QSKIP("root writes into every folder");
    GeneratorList list(m_connection);
    list.LoadGenerators(dkInterbase);
    const QString folder = m_dir.filePath(QStringLiteral("gesperrt"));
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/Generators.csv");
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("alt\r\n");
    old.close();
    // The folder keeps read and execute for its owner but loses write, while the file inside keeps
    // its own permissions.
    QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    bool failed = false;
    try {
        list.ExportToFile(path);
    } catch (const QuendraError &error) {
        failed = true;
        QVERIFY2(error.message().contains(path), qPrintable(error.message()));
    }
    // Restored before QVERIFY, which returns early on failure, so that the temporary directory can
    // still be removed.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QVERIFY(failed);
    // The older file is still whole.
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("alt\r\n"));
}

QTEST_GUILESS_MAIN(TestGeneratorListFirebird)
#include "tst_generatorlist_firebird.moc"
