// quendra-batch demo ORDNER, black-box: the demo database with its rows,
// generators and German texts, its profile file, what happens on a second
// run and on folders it cannot use.
#include "BatchProcess.h"
#include "support/FirebirdTestFolder.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

class TstBatchDemo : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void createsDatabaseAndProfile();
    void secondRunKeepsWhatExists();
    void wrongFolders_data();
    void wrongFolders();

private:
    QTemporaryDir m_dir;
};

void TstBatchDemo::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(FirebirdTestFolder::useLockFolderIn(m_dir.path()));
}

void TstBatchDemo::createsDatabaseAndProfile()
{
    // A relative folder, two levels deep, not there yet.
    const BatchProcess::Result run = BatchProcess::run({QStringLiteral("demo"), QStringLiteral("neu/demo")}, m_dir.path());
    // describe() puts the run's details into the failure message, so a failing run shows what the
    // tool printed.
    QVERIFY2(run.exitCode == 0, run.describe());
    // The folder argument was relative, so the tool resolved it against the working directory
    // m_dir that run() was given; both levels of "neu/demo" had to be created.
    const QString folder = m_dir.filePath(QStringLiteral("neu/demo"));
    const QString database = folder + QStringLiteral("/quendra-demo.fdb");
    const QString profile = folder + QStringLiteral("/quendra-demo.ini");
    // Both lines print the absolute path, for example m_dir/neu/demo/quendra-demo.fdb, although
    // the command line named only "neu/demo".
    QCOMPARE(run.out, QStringLiteral("Demo-Datenbank angelegt: %1\nDemo-Profil angelegt: %2\n").arg(database, profile));
    // Exactly these two files: the tool leaves nothing else in the folder.
    QCOMPARE(QDir(folder).entryList(QDir::Files), (QStringList{"quendra-demo.fdb", "quendra-demo.ini"}));

    // The profile names the database by its absolute path, with CR LF lines.
    QCOMPARE(TestFiles::readBytes(profile), QStringLiteral("[Datenbanken]\r\nDemo=%1;SYSDBA\r\n").arg(database).toUtf8());

    // Every later command connects through the profile just written, so their success also proves
    // the profile's path and user entry can be used.
    const QStringList connection{QStringLiteral("--profile"), profile};
    const BatchProcess::Result count = BatchProcess::run(QStringList{QStringLiteral("count")} + connection);
    QVERIFY2(count.exitCode == 0, count.describe());
    // The tables' output order is not relied on; sorting the lines makes the comparison
    // independent of it.
    QStringList counts = count.out.split(u'\n', Qt::SkipEmptyParts);
    counts.sort();
    // Orders have 1 to 4 lines: 10 per 4 orders.
    QCOMPARE(counts, (QStringList{"ARTIKEL;200", "AUFTRAG;1500", "AUFTRAGPOS;3750", "KUNDEN;500"}));

    // The values are 500 customers, 200 articles and 1500 orders, so GEN_AUFTRAG at 1500 matches
    // the order count.
    const BatchProcess::Result generators = BatchProcess::run(QStringList{QStringLiteral("generators")} + connection);
    // Removing every blank makes the check independent of the padding width; "1.500" is 1500 with
    // the German thousands separator.
    QVERIFY2(generators.exitCode == 0, generators.describe());
    // As the generator tab exports them: names padded, values in German form.
    QVERIFY2(QString(generators.out).remove(u' ').contains(QLatin1String("GEN_AUFTRAG;1.500\n")), generators.describe());

    // German letters survive the trip into the WIN1252 database and back.
    const QString csv = m_dir.filePath(QStringLiteral("kunden.csv"));
    // Customers 10 and 13 carry ü, ß, ö and & in name, street and town, so one query covers every
    // special letter checked below.
    const BatchProcess::Result query = BatchProcess::run(
        QStringList{QStringLiteral("query"), QStringLiteral("--sql"),
                    QStringLiteral("select NAME, STRASSE, ORT from KUNDEN where KUNDEN_NR in (10, 13) order by KUNDEN_NR"),
                    QStringLiteral("--csv"), csv}
        + connection);
    QVERIFY2(query.exitCode == 0, query.describe());
    const QByteArray rows = TestFiles::readBytes(csv);
    // The CSV's encoding is not fixed by the test: if UTF-8 decoding yields the replacement
    // character U+FFFD, the bytes are read as Latin-1 instead, so either encoding passes.
    const QString text = QString::fromUtf8(rows).contains(QChar(0xFFFD)) ? QString::fromLatin1(rows) : QString::fromUtf8(rows);
    for (const char *expected : {"Müller KG 10", "Hauptstraße 11", "Düsseldorf", "Fischer & Söhne 13", "Schloßallee 14", "Lübeck"})
        QVERIFY2(text.contains(QString::fromUtf8(expected)), qPrintable(text));

    // Foreign keys hold: an order line for an unknown article is refused.
    QFile script(m_dir.filePath(QStringLiteral("falsch.sql")));
    QVERIFY(script.open(QIODevice::WriteOnly));
    // The script holds a single insert, so a failing status can only come from that statement.
    script.write("insert into AUFTRAGPOS values (1, 99, 9999, 1);\n");
    script.close();
    const BatchProcess::Result refused =
        BatchProcess::run(QStringList{QStringLiteral("run"), script.fileName()} + connection);
    // Exit 1 marks a statement the database refused, set apart from 2, which the wrongFolders rows
    // expect for bad arguments.
    QVERIFY2(refused.exitCode == 1, refused.describe());
}

void TstBatchDemo::secondRunKeepsWhatExists()
{
    // An absolute folder this time, so run() needs no working directory.
    const QString folder = m_dir.filePath(QStringLiteral("zweimal"));
    QVERIFY(BatchProcess::run({QStringLiteral("demo"), folder}).exitCode == 0);
    const QString profile = folder + QStringLiteral("/quendra-demo.ini");
    // The user's own profile file stays as it is.
    TestFiles::writeBytes(profile, "[Datenbanken]\r\nEigene=/srv/daten.fdb\r\n");
    // A byte snapshot of the database proves below that the second run did not rewrite it.
    const QByteArray database = TestFiles::readBytes(folder + QStringLiteral("/quendra-demo.fdb"));

    const BatchProcess::Result again = BatchProcess::run({QStringLiteral("demo"), folder});
    QVERIFY2(again.exitCode == 0, again.describe());
    QCOMPARE(again.out, QStringLiteral("Demo-Datenbank schon vorhanden: %1/quendra-demo.fdb\n"
                                       "Demo-Profil schon vorhanden: %1/quendra-demo.ini\n")
                            .arg(folder));
    QCOMPARE(TestFiles::readBytes(profile), QByteArray("[Datenbanken]\r\nEigene=/srv/daten.fdb\r\n"));
    QCOMPARE(TestFiles::readBytes(folder + QStringLiteral("/quendra-demo.fdb")), database);

    // Only the missing profile is made again.
    QVERIFY(QFile::remove(profile));
    // The database still exists, so only the last output line announces something newly made.
    const BatchProcess::Result profileOnly = BatchProcess::run({QStringLiteral("demo"), folder});
    QVERIFY2(profileOnly.exitCode == 0, profileOnly.describe());
    QVERIFY(profileOnly.out.endsWith(QStringLiteral("Demo-Profil angelegt: %1\n").arg(profile)));
}

void TstBatchDemo::wrongFolders_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");   // the start of standard error
    // Rows with exit 2 are argument errors; rows with exit 1 are folders that cannot be used.
    QTest::newRow("no folder") << QStringList{} << 2 << "Kein Ordner angegeben.";
    QTest::newRow("two folders") << QStringList{"a", "b"} << 2 << "Nur einen Ordner angeben, nicht a und b.";
    QTest::newRow("empty name") << QStringList{""} << 2 << "Der Ordnername ist leer.";
    QTest::newRow("unknown option") << QStringList{"--schnell", "a"} << 2 << "Unbekannte Option: --schnell";
    // "%1" is replaced by the row's temporary folder in wrongFolders; "datei" is a plain file
    // created there.
    QTest::newRow("a file") << QStringList{"datei"} << 1 << "„%1/datei“ ist kein Ordner.";
    QTest::newRow("below a file") << QStringList{"datei/demo"} << 1 << "Der Ordner „%1/datei/demo“ kann nicht angelegt werden.";
    // The profile line Demo=path;SYSDBA uses ";" to separate path and user, so a folder containing
    // one is refused.
    QTest::newRow("semicolon") << QStringList{"a;b"} << 1 << "Der Ordner „%1/a;b“ enthält ein „;“";
}

// Nothing is made where the demo cannot go, with a German message.
void TstBatchDemo::wrongFolders()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    // A fresh directory for each row, so the listing at the end sees only this row's effects.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    TestFiles::writeBytes(folder.filePath(QStringLiteral("datei")), "kein Ordner");

    const BatchProcess::Result run = BatchProcess::run(QStringList{QStringLiteral("demo")} + args, folder.path());
    QVERIFY2(run.exitCode == exitCode, run.describe());
    // Only messages with a placeholder get the path, because arg() on a text without "%1" would
    // only warn.
    QVERIFY2(run.err.startsWith(message.contains(QLatin1String("%1")) ? message.arg(folder.path()) : message),
             run.describe());
    // A refused folder prints nothing on standard output.
    QCOMPARE(run.out, QString());
    // Only the prepared file remains: no folder, database or profile was left behind.
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"datei"});
}

QTEST_GUILESS_MAIN(TstBatchDemo)
#include "tst_batch_demo.moc"
