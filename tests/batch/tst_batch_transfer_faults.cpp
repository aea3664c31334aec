/*
 * Tests how import, export, count, query and structure deal with bad table arguments, unreadable
 * inputs and special files at output paths, on one embedded Firebird database made in
 * initTestCase. init empties T before each run, and execute opens a short-lived connection for
 * setup SQL. runBatch calls the tool with connectArgs appended. Each case builds its own numbered
 * folder under m_dir, so no case sees another's files. placeAt tells a pipe, a folder, a character
 * device or a link at a path apart from anything else.
 */
#include "BatchDataSupport.h"
#include "db/SqlConnection.h"
#include "db/firebird/FirebirdBackend.h"
#include "profiles/ConnectionProfile.h"
#include "support/FirebirdTestFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

// quendra-batch import, export and count where the input, the folder or the
// table argument is wrong, on an embedded Firebird database: each case either
// works or fails with a German message that names its table, exit status 1,
// and the next table still runs. Files that cannot be read or written are
// made with a folder in their place, which stops root as well. An output
// file's place that holds a device node, a pipe or a folder is left as it
// is; a symbolic link there keeps pointing to its target, whose content is
// replaced. An older file the command removes first (an empty table's
// export, the import's error file and log) is removed as a link, and its
// target is not touched.

using namespace BatchDataSupport;

using FileMap = QMap<QString, QByteArray>;   // name -> content; a content of "/" makes a folder

class TestBatchTransferFaults : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void transferCases_data();
    void transferCases();
    void tableNamesThatNeedQuotes_data();
    void tableNamesThatNeedQuotes();
    void outputsOnlyOverRegularFiles_data();
    void outputsOnlyOverRegularFiles();
    void importOfAPipeDoesNotWait();

private:
    QStringList connectArgs() const;
    void execute(const QStringList &statements);

    QTemporaryDir m_dir;
    QString m_database;
    // Incremented before use and shared by all slots, so the prefixes ordner, namen, orte and pipe
    // continue one count and no folder name repeats.
    int m_folderNumber = 0;
};

void TestBatchTransferFaults::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Keeps Firebird's lock files inside m_dir; this is set up before the database is created.
    QVERIFY(FirebirdTestFolder::useLockFolderIn(m_dir.path()));
    m_database = m_dir.filePath(QStringLiteral("faults.fdb"));
    CreateFirebirdDatabase(m_database, QStringLiteral("WIN1252"));
    // TD ends with four rows, which the last check in tableNamesThatNeedQuotes relies on.
    execute({QStringLiteral("create table T (NR integer not null primary key, NAME varchar(20))"),
             QStringLiteral("create table LEER (A integer)"),
             QStringLiteral("create table VOLL (A integer)"),
             QStringLiteral("insert into VOLL values (7)"),
             // Names that stand in a statement only quoted; TD holds more
             // records than the table named like a filter of it.
             QStringLiteral("create table TD (ID integer)"),
             QStringLiteral("create table \"TD where ID=1\" (ID integer)"),
             QStringLiteral("create table \"STRAßE\" (ID integer)"),
             QStringLiteral("create table \"Käse \"\"alt\"\"\" (ID integer)")});
    execute({QStringLiteral("insert into TD values (1)"), QStringLiteral("insert into TD values (2)"),
             QStringLiteral("insert into TD values (3)"), QStringLiteral("insert into TD values (4)")});
}

void TestBatchTransferFaults::init()
{
    // QTest calls this before every test function and every data row, so each transferCases row
    // starts with T empty and rowsOfT counts only that row's import.
    execute({QStringLiteral("delete from T")});
}

QStringList TestBatchTransferFaults::connectArgs() const
{
    return {QStringLiteral("--kind"), QStringLiteral("ib"), QStringLiteral("--connect"), m_database};
}

// Each call opens and closes its own connection. A QVERIFY failure here returns only from execute,
// though the test is still recorded as failed.
void TestBatchTransferFaults::execute(const QStringList &statements)
{
    SqlConnection connection;
    QVERIFY(PrepareConnection(connection, QStringLiteral(".ib"), m_database));
    connection.open();
    for (const QString &statement : statements)
        connection.executeDirect(statement);
    connection.close();
}

void TestBatchTransferFaults::transferCases_data()
{
    QTest::addColumn<FileMap>("before");        // files of the folder before the run
    QTest::addColumn<QStringList>("args");      // command and tables; --dir and the connection are added
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");           // a pattern standard output must match whole
    QTest::addColumn<QStringList>("err");       // texts standard error must hold (empty: no output)
    QTest::addColumn<QStringList>("after");     // the folder's entries afterwards
    QTest::addColumn<int>("rowsOfT");

    const QStringList import{QStringLiteral("import")};
    const QStringList exportCommand{QStringLiteral("export"), QStringLiteral("--header")};
    // Pattern for the import summary line. arg(3).arg(QString()) gives "T: 3 Sätze importiert
    // \(\d+ sek\)\n", which matches any number of seconds.
    const QString tLine = QStringLiteral("T: %1 Sätze importiert %2\\(\\d+ sek\\)\n");

    QTest::newRow("LF line ends")
        << FileMap{{QStringLiteral("T.csv"), "NR;NAME\n1;a\n2;b\n3;c\n"}} << import + QStringList{QStringLiteral("T")} << 0
        << tLine.arg(3).arg(QString()) << QStringList{} << QStringList{QStringLiteral("T.csv")} << 3;
    // T.csv is a folder holding a subfolder, which no user can read as a file.
    QTest::newRow("file that cannot be read")
        << FileMap{{QStringLiteral("T.csv"), "/"}} << import + QStringList{QStringLiteral("T")} << 1
        << QStringLiteral("T: Datei konnte nicht gelesen werden\n")
        << QStringList{QStringLiteral("T: Die Datei "), QStringLiteral("T.csv konnte nicht gelesen werden.")}
        << QStringList{QStringLiteral("T.csv")} << 0;
    QTest::newRow("quote open to the end")
        << FileMap{{QStringLiteral("T.csv"), "NR;NAME\r\n1;a\r\n2;\"b\r\n3;c\r\n"}} << import + QStringList{QStringLiteral("T")}
        << 1 << tLine.arg(1).arg(QStringLiteral("\\[UE 1\\] "))
        << QStringList{QStringLiteral("T: Zeile 3: Ein Anführungszeichen wird bis zum Dateiende nicht geschlossen"),
                       QStringLiteral("T: 1 Sätze wurden abgewiesen")}
        << QStringList{QStringLiteral("T.Log"), QStringLiteral("T.csv"), QStringLiteral("T_Error.csv")} << 1;
    // An error file that is a folder stops the import before it begins: no output, and T stays
    // empty.
    QTest::newRow("error file cannot be written")
        << FileMap{{QStringLiteral("T.csv"), "NR;NAME\r\n1;a\r\n1;b\r\n"}, {QStringLiteral("T_Error.csv"), "/"}}
        << import + QStringList{QStringLiteral("T")} << 1 << QString()
        << QStringList{QStringLiteral("T: Die alte Datei"), QStringLiteral("T_Error.csv"), QStringLiteral("nicht begonnen")}
        << QStringList{QStringLiteral("T.csv"), QStringLiteral("T_Error.csv")} << 0;
    // The old error file and log are removed even though this run writes neither.
    QTest::newRow("older error files removed")
        << FileMap{{QStringLiteral("T.csv"), "NR;NAME\r\n1;a\r\n"}, {QStringLiteral("T_Error.csv"), "alt"},
                   {QStringLiteral("T.Log"), "alt"}}
        << import + QStringList{QStringLiteral("T")} << 0 << tLine.arg(1).arg(QString()) << QStringList{}
        << QStringList{QStringLiteral("T.csv")} << 1;
    // An unknown column is only a warning: exit 0, one record in, the message on standard error,
    // and a log written.
    QTest::newRow("column the table lacks")
        << FileMap{{QStringLiteral("T.csv"), "NR;XX;NAME\r\n1;weg;a\r\n"}} << import + QStringList{QStringLiteral("T")} << 0
        << tLine.arg(1).arg(QString())
        << QStringList{QStringLiteral("T: Spalte XX gibt es in der Tabelle nicht; ihre Werte wurden übergangen.")}
        << QStringList{QStringLiteral("T.Log"), QStringLiteral("T.csv")} << 1;
    // Status 1 comes from the unknown table, yet T is still imported.
    QTest::newRow("import goes on after an unknown table")
        << FileMap{{QStringLiteral("T.csv"), "NR;NAME\r\n1;a\r\n"}}
        << import + QStringList{QStringLiteral("GIBTSNICHT"), QStringLiteral("T")} << 1 << tLine.arg(1).arg(QString())
        << QStringList{QStringLiteral("Die Tabelle GIBTSNICHT gibt es nicht.")} << QStringList{QStringLiteral("T.csv")} << 1;
    // The where text is taken as a table name, not a filter, even though a file spelled like it
    // exists, so nothing is imported.
    QTest::newRow("import of a filter text")
        << FileMap{{QStringLiteral("T WHERE NR=7.csv"), "NR;NAME\r\n1;a\r\n"}}
        << import + QStringList{QStringLiteral("t where nr=7")} << 1 << QString()
        << QStringList{QStringLiteral("Die Tabelle t where nr=7 gibt es nicht.")}
        << QStringList{QStringLiteral("T WHERE NR=7.csv")} << 0;
    QTest::newRow("export of a filter text")
        << FileMap{} << exportCommand + QStringList{QStringLiteral("VOLL where A=7")} << 1 << QString()
        << QStringList{QStringLiteral("Die Tabelle VOLL where A=7 gibt es nicht.")} << QStringList{} << 0;
    QTest::newRow("export goes on after an unknown table")
        << FileMap{} << exportCommand + QStringList{QStringLiteral("GIBTSNICHT"), QStringLiteral("voll")} << 1 << QString()
        << QStringList{QStringLiteral("Die Tabelle GIBTSNICHT gibt es nicht.")} << QStringList{QStringLiteral("VOLL.csv")} << 0;
    // Exporting an empty table writes no file and leaves the folder empty.
    QTest::newRow("export of an empty table removes the older file")
        << FileMap{{QStringLiteral("LEER.csv"), "A\r\n1\r\n"}} << exportCommand + QStringList{QStringLiteral("LEER")} << 0
        << QString() << QStringList{} << QStringList{} << 0;
    // A folder at LEER.csv stops that export, but VOLL.csv is still written.
    QTest::newRow("export names the table whose file it cannot replace")
        << FileMap{{QStringLiteral("LEER.csv"), "/"}} << exportCommand + QStringList{QStringLiteral("LEER"), QStringLiteral("VOLL")}
        << 1 << QString() << QStringList{QStringLiteral("Die Datei LEER.csv konnte nicht exportiert werden.")}
        << QStringList{QStringLiteral("LEER.csv"), QStringLiteral("VOLL.csv")} << 0;
    // count takes no folder, and the VOLL line is still printed after the failed table.
    QTest::newRow("count goes on after an unknown table")
        << FileMap{} << QStringList{QStringLiteral("count"), QStringLiteral("GIBTSNICHT"), QStringLiteral("VOLL")} << 1
        << QStringLiteral("VOLL;1\n") << QStringList{QStringLiteral("Die Tabelle GIBTSNICHT gibt es nicht.")} << QStringList{}
        << 0;
    QTest::newRow("count of a filter text")
        << FileMap{} << QStringList{QStringLiteral("count"), QStringLiteral("VOLL where A=8")} << 1 << QString()
        << QStringList{QStringLiteral("Die Tabelle VOLL where A=8 gibt es nicht.")} << QStringList{} << 0;
}

void TestBatchTransferFaults::transferCases()
{
    QFETCH(FileMap, before);
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QStringList, err);
    QFETCH(QStringList, after);
    QFETCH(int, rowsOfT);

    const QString folder = m_dir.filePath(QStringLiteral("ordner%1").arg(++m_folderNumber));
    QVERIFY(QDir().mkpath(folder));
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        // "/" makes the entry a folder with a subfolder inhalt rather than a file.
        if (it.value() == "/")
            QVERIFY(QDir(folder).mkpath(it.key() + QStringLiteral("/inhalt")));
        else
            QVERIFY(writeBytes(QDir(folder).filePath(it.key()), it.value()));
    }

    QStringList command{args.front()};
    // --dir goes right after the command word; count gets no folder.
    if (command.front() != QLatin1String("count"))
        command << QStringLiteral("--dir") << folder;
    const BatchRun run = runBatch(command + args.mid(1) + connectArgs());
    QVERIFY2(run.exitCode == exitCode, describe(run));
    // anchoredPattern makes out match the whole output, so an empty out requires empty output.
    QVERIFY2(QRegularExpression(QRegularExpression::anchoredPattern(out)).match(run.out).hasMatch(), describe(run));
    if (err.isEmpty())
        QVERIFY2(run.err.isEmpty(), describe(run));
    for (const QString &text : std::as_const(err))
        QVERIFY2(run.err.contains(text), describe(run));
    // Sorted by name, the order in which each row lists its expected entries.
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name), after);

    // T's row count after the run is read back by the tool itself.
    const BatchRun count = runBatch(QStringList{QStringLiteral("count"), QStringLiteral("T")} + connectArgs());
    QCOMPARE(count.out, QStringLiteral("T;%1\n").arg(rowsOfT));
}

void TestBatchTransferFaults::tableNamesThatNeedQuotes_data()
{
    QTest::addColumn<QString>("argument");   // the table as the user names it
    QTest::addColumn<QString>("table");      // its catalogue spelling, for the check
    QTest::addColumn<QString>("file");       // the file export and import use

    QTest::newRow("filter text that is a table's name")
        << QStringLiteral("TD where ID=1") << QStringLiteral("TD where ID=1") << QStringLiteral("TD WHERE ID=1.csv");
    // Only a to z are capitalised for the file, as in the table overview.
    QTest::newRow("sharp s") << QStringLiteral("straße") << QStringLiteral("STRAßE") << QStringLiteral("STRAßE.csv");
    // Only a to z are raised: ä stays, while e, a, l and t become upper-case.
    QTest::newRow("umlaut and quotes")
        << QStringLiteral("Käse \"alt\"") << QStringLiteral("Käse \"alt\"") << QStringLiteral("KäSE \"ALT\".csv");
}

void TestBatchTransferFaults::tableNamesThatNeedQuotes()
{
    QFETCH(QString, argument);
    QFETCH(QString, table);
    QFETCH(QString, file);
    // Quotes the name for SQL by doubling inner quotes, so Käse "alt" becomes "Käse ""alt""".
    const QString quoted = u'"' + QString(table).replace(u'"', QStringLiteral("\"\"")) + u'"';
    // Each row resets its table to exactly two rows, 10 and 20.
    execute({QStringLiteral("delete from ") + quoted, QStringLiteral("insert into ") + quoted + QStringLiteral(" values (10)"),
             QStringLiteral("insert into ") + quoted + QStringLiteral(" values (20)")});
    const QString folder = m_dir.filePath(QStringLiteral("namen%1").arg(++m_folderNumber));
    QVERIFY(QDir().mkpath(folder));

    // Counted and exported whole, as the table of that name.
    BatchRun run = runBatch(QStringList{QStringLiteral("count"), argument} + connectArgs());
    QVERIFY2(run.exitCode == 0, describe(run));
    // count echoes the argument as the user wrote it, not the catalogue spelling.
    QCOMPARE(run.out, argument + QStringLiteral(";2\n"));
    run = runBatch(QStringList{QStringLiteral("export"), QStringLiteral("--dir"), folder, QStringLiteral("--header"), argument}
                   + connectArgs());
    QVERIFY2(run.exitCode == 0, describe(run));
    // Exactly one file is written, named as the file column gives it.
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{file});
    // --header writes the column name in quotes, and every line ends in CR LF.
    QCOMPARE(readBytes(QDir(folder).filePath(file)), QByteArray("\"ID\"\r\n10\r\n20\r\n"));

    // Imported back from the same file into the same table.
    execute({QStringLiteral("delete from ") + quoted});
    run = runBatch(QStringList{QStringLiteral("import"), QStringLiteral("--dir"), folder, argument} + connectArgs());
    QVERIFY2(run.exitCode == 0, describe(run));
    // The part before the colon is not checked, only the count of two records.
    QVERIFY2(run.out.contains(QStringLiteral(": 2 Sätze importiert")), describe(run));
    run = runBatch(QStringList{QStringLiteral("count"), argument} + connectArgs());
    QCOMPARE(run.out, argument + QStringLiteral(";2\n"));
    // TD itself was not touched.
    run = runBatch(QStringList{QStringLiteral("count"), QStringLiteral("TD")} + connectArgs());
    // Four rows in TD show that no argument was read as a filter on TD.
    QCOMPARE(run.out, QStringLiteral("TD;4\n"));
}

namespace {

enum class Place { Fifo, Folder, Device, Link };

// What stands at `path`, without following a link.
std::optional<Place> placeAt(const QString &path)
{
    // Zero-initialised, and lstat fills it with the entry's own type.
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    if (S_ISFIFO(status.st_mode))
        return Place::Fifo;
    if (S_ISDIR(status.st_mode))
        return Place::Folder;
    if (S_ISCHR(status.st_mode))
        return Place::Device;
    if (S_ISLNK(status.st_mode))
        return Place::Link;
    // A regular file, or any type not listed, gives nullopt, the same as a path where nothing
    // exists.
    return std::nullopt;
}

} // namespace

// Registers Place so it can be a QTest data column.
Q_DECLARE_METATYPE(Place)

void TestBatchTransferFaults::outputsOnlyOverRegularFiles_data()
{
    QTest::addColumn<QStringList>("args");   // "DIR" stands for the folder
    QTest::addColumn<QString>("output");     // the file the command writes, in the folder
    QTest::addColumn<Place>("place");
    QTest::addColumn<bool>("removedFirst");   // an older file there is removed before anything is written

    const QStringList exportFull{QStringLiteral("export"), QStringLiteral("--dir"), QStringLiteral("DIR"), QStringLiteral("VOLL")};
    const QStringList exportEmpty{QStringLiteral("export"), QStringLiteral("--dir"), QStringLiteral("DIR"), QStringLiteral("LEER")};
    const QStringList queryCsv{QStringLiteral("query"), QStringLiteral("--sql"), QStringLiteral("select A from VOLL"),
                               QStringLiteral("--csv"), QStringLiteral("DIR/abfrage.csv")};
    const QStringList queryXml{QStringLiteral("query"), QStringLiteral("--sql"), QStringLiteral("select A from VOLL"),
                               QStringLiteral("--xml"), QStringLiteral("DIR/abfrage.xml")};
    const QStringList pdf{QStringLiteral("structure"), QStringLiteral("--pdf"), QStringLiteral("DIR/struktur.pdf"),
                          QStringLiteral("VOLL")};
    const QStringList import{QStringLiteral("import"), QStringLiteral("--dir"), QStringLiteral("DIR"), QStringLiteral("T")};
    // Each output the tool writes, with the command that writes it.
    const struct {
        const char *name;
        QStringList args;
        const char *output;
        bool removedFirst;
    } outputs[] = {
        {"table export", exportFull, "VOLL.csv", false},
        {"export of an empty table", exportEmpty, "LEER.csv", true},
        {"query --csv", queryCsv, "abfrage.csv", false},
        {"query --xml", queryXml, "abfrage.xml", false},
        {"structure --pdf", pdf, "struktur.pdf", false},
        {"import error file", import, "T_Error.csv", true},
        {"import log", import, "T.Log", true},
    };
    // Every place is paired with every output, which gives 4 × 7 = 28 rows.
    for (const auto &[placeName, place] :
         {std::pair("pipe", Place::Fifo), std::pair("folder", Place::Folder), std::pair("device", Place::Device),
          std::pair("link", Place::Link)}) {
        // Row names read like "pipe in place of the table export".
        for (const auto &output : outputs)
            QTest::addRow("%s in place of the %s", placeName, output.name)
                << output.args << QString::fromLatin1(output.output) << place << output.removedFirst;
    }
}

void TestBatchTransferFaults::outputsOnlyOverRegularFiles()
{
    QFETCH(QStringList, args);
    QFETCH(QString, output);
    QFETCH(Place, place);
    QFETCH(bool, removedFirst);
    // Only root can create a device node with mknod, so non-root users skip just those rows.
    if (place == Place::Device && ::geteuid() != 0)
        QSKIP("only root makes a device node");
    const QString folder = m_dir.filePath(QStringLiteral("orte%1").arg(++m_folderNumber));
    QVERIFY(QDir().mkpath(folder));
    const QString path = QDir(folder).filePath(output);
    // Used only for links: the regular file the link points to.
    const QString target = QDir(folder).filePath(QStringLiteral("ziel.txt"));
    const QByteArray encoded = QFile::encodeName(path);
    switch (place) {
    case Place::Fifo:
        QCOMPARE(::mkfifo(encoded.constData(), 0600), 0);
        break;
    case Place::Folder:
        // An empty folder stands where the output file would go.
        QVERIFY(QDir().mkpath(path));
        break;
    case Place::Device:
        // The numbers of /dev/null: harmless even if it were written.
        QCOMPARE(::mknod(encoded.constData(), S_IFCHR | 0600, makedev(1, 3)), 0);
        break;
    case Place::Link:
        QVERIFY(writeBytes(target, "alt"));
        // The link is created at the output path and points to target.
        QVERIFY(QFile::link(target, path));
        break;
    }
    // The import writes its error file and log: one record is refused.
    if (args.front() == QLatin1String("import"))
        QVERIFY(writeBytes(QDir(folder).filePath(QStringLiteral("T.csv")), "NR;NAME\r\n1;a\r\n1;b\r\n"));
    // Replaces DIR inside every argument, including DIR/abfrage.csv.
    args.replaceInStrings(QStringLiteral("DIR"), folder);
    const BatchRun run = runBatch(args + connectArgs());

    // A pipe, folder or device stays of the same type, and the run fails with a message that names
    // a Datei.
    if (place != Place::Link) {
        QCOMPARE(placeAt(path), std::optional<Place>(place));
        QVERIFY2(run.exitCode == 1, describe(run));
        QVERIFY2(run.err.contains(QStringLiteral("Datei")), describe(run));
        return;
    }
    if (removedFirst) {
        // An output that is removed first takes the link away, whatever then stands there, and
        // leaves its target with "alt".
        QVERIFY2(placeAt(path) != std::optional<Place>(Place::Link), describe(run));
        QCOMPARE(readBytes(target), QByteArray("alt"));
        return;
    }
    // The link stays and points to the same file, which holds the new content.
    QCOMPARE(placeAt(path), std::optional<Place>(place));
    // The link still names the same target file.
    QCOMPARE(QFileInfo(path).symLinkTarget(), target);
    // Any content other than the old three bytes counts as rewritten.
    QVERIFY2(readBytes(target) != "alt", describe(run));
}

void TestBatchTransferFaults::importOfAPipeDoesNotWait()
{
    const QString folder = m_dir.filePath(QStringLiteral("pipe%1").arg(++m_folderNumber));
    QVERIFY(QDir().mkpath(folder));
    const QString path = QDir(folder).filePath(QStringLiteral("T.csv"));
    // The pipe stands where the import expects T.csv.
    QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    // Nobody writes to the pipe: opening it for reading would wait for ever.
    const BatchRun run = runBatch(QStringList{QStringLiteral("import"), QStringLiteral("--dir"), folder, QStringLiteral("T")}
                                  + connectArgs());
    QVERIFY2(run.exitCode == 1, describe(run));
    // A pipe counts as a file that cannot be read, giving the same line as the folder case and
    // status 1.
    QCOMPARE(run.out, QStringLiteral("T: Datei konnte nicht gelesen werden\n"));
    // The pipe is left in place.
    QCOMPARE(placeAt(path), std::optional<Place>(Place::Fifo));
}

// A QCoreApplication is enough, because no window is shown.
QTEST_GUILESS_MAIN(TestBatchTransferFaults)
#include "tst_batch_transfer_faults.moc"
