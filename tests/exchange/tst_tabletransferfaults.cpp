// The table transfer where inputs and folders go wrong, on an embedded
// Firebird database: an empty table's export removes the older file, LF line
// ends, an unreadable import file, a quote left open, error and log files
// that cannot be written, older error files, header columns the table lacks.
//
// The tests run as root in CI, where permission bits do not stop anything:
// "cannot be read" and "cannot be written" are made with a folder in the
// place where the file is expected, which fails for root too.

#include "db/DatabaseKind.h"
#include "exchange/CustomDataAccess.h"
#include "exchange/ImportLogLine.h"

#include "TransferTestSupport.h"

#include <QTemporaryDir>
#include <QTest>

using namespace TransferTestSupport;

class TestTableTransferFaults : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void exportOfAnEmptyTableRemovesTheOlderFile_data();
    void exportOfAnEmptyTableRemovesTheOlderFile();

    void importReadsEveryLineEnd_data();
    void importReadsEveryLineEnd();
    void importOfAnUnreadableFile();
    void importRefusesTheRecordOfAnOpenQuote_data();
    void importRefusesTheRecordOfAnOpenQuote();
    void importDoesNotStartWithoutWritableFiles_data();
    void importDoesNotStartWithoutWritableFiles();
    void importRemovesOlderErrorAndLogFiles();
    void importNamesColumnsTheTableLacks();

private:
    // The folder path ends in a slash, the form each transfer call below gets as its first
    // argument.
    QString folder() const { return m_dir->path() + u'/'; }
    QString path(const QString &name) const { return m_dir->filePath(name); }

    // Held by pointer so that init builds a fresh folder, database and access for every test and
    // cleanup can drop them in order.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<SqlConnection> m_connection;
    std::unique_ptr<TCustomDataAccess> m_access;
};

void TestTableTransferFaults::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // The database lives in its own db subfolder, which is why every expected entry list includes
    // db.
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("db")));
    m_connection = std::make_unique<SqlConnection>();
    openFirebird(*m_connection, m_dir->filePath(QStringLiteral("db/test.fdb")));
    m_access = std::make_unique<TCustomDataAccess>(m_connection.get());
    SetCurrentDatabaseKind(dkInterbase);
    // Each test starts from an empty table T with primary key NR, so a repeated NR counts as a
    // duplicate key.
    exec(*m_connection, QStringLiteral("create table T (NR INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20))"));
}

void TestTableTransferFaults::cleanup()
{
    // The access object uses the connection, and the connection's database file lies inside the
    // temporary folder, so they are released in this order.
    m_access.reset();
    m_connection.reset();
    m_dir.reset();
}

// ---- Export -------------------------------------------------------------------

void TestTableTransferFaults::exportOfAnEmptyTableRemovesTheOlderFile_data()
{
    QTest::addColumn<QString>("older");   // "file", "folder" or empty
    QTest::addColumn<bool>("succeeds");
    QTest::addColumn<QStringList>("entries");

    QTest::newRow("no older file") << QString() << true << QStringList{QStringLiteral("db")};
    QTest::newRow("older file removed") << QStringLiteral("file") << true << QStringList{QStringLiteral("db")};
    // A folder in the file's place cannot be removed: the export fails.
    QTest::newRow("folder in its place") << QStringLiteral("folder") << false
                                         << QStringList{QStringLiteral("T.csv"), QStringLiteral("db")};
}

void TestTableTransferFaults::exportOfAnEmptyTableRemovesTheOlderFile()
{
    QFETCH(QString, older);
    QFETCH(bool, succeeds);
    QFETCH(QStringList, entries);

    // The older file holds a row the empty table no longer has; if it stayed, the import below
    // would bring that row back.
    if (older == QLatin1String("file"))
        QVERIFY(writeBytes(path(QStringLiteral("T.csv")), "NR;NAME\r\n1;gelöschte Zeile\r\n"));
    else if (older == QLatin1String("folder"))
        QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("T.csv/inhalt")));

    QCOMPARE(m_access->ExportTableToCSV(folder(), QStringLiteral("T"), QString(), true), succeeds);
    QCOMPARE(entriesOf(m_dir->path()), entries);

    // Importing the folder back brings no deleted row back.
    TImportResult result;
    // The import runs in every row, also after a failed export; with a folder in the file's place
    // it reads nothing.
    m_access->ImportTableFromCSV(folder(), QStringLiteral("T"), true, result);
    QCOMPARE(result.Imported, 0);
    QCOMPARE(m_access->CountRecords(QStringLiteral("T")), 0);
}

// ---- Import -------------------------------------------------------------------

void TestTableTransferFaults::importReadsEveryLineEnd_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QList<QVariantList>>("rows");

    // Every line-end form must yield the same three records.
    const QList<QVariantList> three = {{1, QStringLiteral("a")}, {2, QStringLiteral("b")}, {3, QStringLiteral("c")}};
    QTest::newRow("CR LF") << QByteArray("NR;NAME\r\n1;a\r\n2;b\r\n3;c\r\n") << three;
    QTest::newRow("LF alone") << QByteArray("NR;NAME\n1;a\n2;b\n3;c\n") << three;
    QTest::newRow("LF alone, last line without") << QByteArray("NR;NAME\n1;a\n2;b\n3;c") << three;
    QTest::newRow("mixed") << QByteArray("NR;NAME\r\n1;a\n2;b\r\n3;c\n") << three;
    // A bare LF inside a quoted value comes back as CR LF in the table.
    QTest::newRow("LF inside quotes stays in the value")
        << QByteArray("NR;NAME\n1;\"x\ny\"\n2;z\n")
        << QList<QVariantList>{{1, QStringLiteral("x\r\ny")}, {2, QStringLiteral("z")}};
}

void TestTableTransferFaults::importReadsEveryLineEnd()
{
    QFETCH(QByteArray, content);
    QFETCH(QList<QVariantList>, rows);

    QVERIFY(writeBytes(path(QStringLiteral("T.csv")), content));
    TImportResult result;
    m_access->ImportTableFromCSV(folder(), QStringLiteral("T"), true, result);
    QCOMPARE(result.Imported, rows.size());
    QCOMPARE(result.OtherErrors + result.DuplicateKeyErrors + result.ForeignKeyErrors, 0);
    QCOMPARE(rowsOf(*m_connection, QStringLiteral("select NR, NAME from T order by NR")), rows);
    // An import without failures leaves no error or log file beside the csv.
    QCOMPARE(entriesOf(m_dir->path()), QStringList({QStringLiteral("T.csv"), QStringLiteral("db")}));
}

void TestTableTransferFaults::importOfAnUnreadableFile()
{
    // A folder where the file is expected exists but cannot be read, for root too.
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("T.csv/inhalt")));
    TImportResult result;
    // Imported starts at 5 so the check below proves the import resets it instead of keeping an
    // earlier count.
    result.Imported = 5;
    m_access->ImportTableFromCSV(folder(), QStringLiteral("T"), true, result);
    QVERIFY(result.FileUnreadable);
    QCOMPARE(result.Imported, 0);
    QCOMPARE(result.OtherErrors, 0);
    // The log line upper-cases even a lower-case table name.
    QCOMPARE(ImportLogLineFileUnreadable(QStringLiteral("t")), QStringLiteral("T: Datei konnte nicht gelesen werden"));
    QCOMPARE(entriesOf(m_dir->path()), QStringList({QStringLiteral("T.csv"), QStringLiteral("db")}));

    // A missing file is no unreadable one.
    m_access->ImportTableFromCSV(folder(), QStringLiteral("FEHLT"), true, result);
    QVERIFY(!result.FileUnreadable);
}

void TestTableTransferFaults::importRefusesTheRecordOfAnOpenQuote_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("imported");
    QTest::addColumn<int>("line");
    QTest::addColumn<QByteArray>("errorFile");

    QTest::newRow("in the third line") << QByteArray("NR;NAME\r\n1;a\r\n2;\"b\r\n3;c\r\n4;d\r\n") << 1 << 3
                                       << QByteArray("NR;NAME\r\n2;\"\"\"b\n3;c\n4;d\n\"\r\n");
    QTest::newRow("after a quoted line break") << QByteArray("NR;NAME\n1;\"x\ny\"\n2;c\n3;\"d") << 2 << 5
                                               << QByteArray("NR;NAME\r\n3;\"\"\"d\"\r\n");
    QTest::newRow("in the first field") << QByteArray("NR;NAME\r\n\"1;a\r\n") << 0 << 2
                                        << QByteArray("NR;NAME\r\n\"\"\"1;a\n\"\r\n");
}

void TestTableTransferFaults::importRefusesTheRecordOfAnOpenQuote()
{
    QFETCH(QByteArray, content);
    QFETCH(int, imported);
    QFETCH(int, line);
    QFETCH(QByteArray, errorFile);

    QVERIFY(writeBytes(path(QStringLiteral("T.csv")), content));
    TImportResult result;
    m_access->ImportTableFromCSV(folder(), QStringLiteral("T"), true, result);
    QCOMPARE(result.Imported, imported);
    // The open quote counts as one other error however many lines it swallowed.
    QCOMPARE(result.OtherErrors, 1);
    QCOMPARE(m_access->CountRecords(QStringLiteral("T")), imported);

    const QString reason = QStringLiteral("Zeile %1: Ein Anführungszeichen wird bis zum Dateiende nicht geschlossen; "
                                          "der Satz wurde nicht importiert.")
                               .arg(line);
    QCOMPARE(result.Notes, QStringList{reason});
    // The log is read as Windows-1252 and numbers refused records from 1, while the note gives the
    // file line.
    QCOMPARE(Windows1252::decode(readBytes(path(QStringLiteral("T.Log")))),
             QStringLiteral("RecordNr: 1 - Error: ") + reason + QStringLiteral("\r\n"));
    QCOMPARE(readBytes(path(QStringLiteral("T_Error.csv"))), errorFile);
}

void TestTableTransferFaults::importDoesNotStartWithoutWritableFiles_data()
{
    QTest::addColumn<QString>("blocked");
    QTest::newRow("error file") << QStringLiteral("T_Error.csv");
    QTest::newRow("log file") << QStringLiteral("T.Log");
}

void TestTableTransferFaults::importDoesNotStartWithoutWritableFiles()
{
    QFETCH(QString, blocked);
    // A folder with content in the file's place can neither be removed nor
    // replaced, for root too. The second record would fail.
    QVERIFY(QDir(m_dir->path()).mkpath(blocked + QStringLiteral("/inhalt")));
    QVERIFY(writeBytes(path(QStringLiteral("T.csv")), "NR;NAME\r\n1;a\r\n1;doppelt\r\n2;b\r\n"));

    TImportResult result;
    const std::optional<QString> error =
        errorOf([&] { m_access->ImportTableFromCSV(folder(), QStringLiteral("T"), true, result); });
    QVERIFY(error.has_value());
    // The message must contain the blocked path in native separators and the words "nicht
    // begonnen".
    QVERIFY2(error->contains(QDir::toNativeSeparators(path(blocked))) && error->contains(QStringLiteral("nicht begonnen")),
             qPrintable(*error));
    // Not even record 1, which would have succeeded, reaches the table.
    QCOMPARE(result.Imported, 0);
    QCOMPARE(m_access->CountRecords(QStringLiteral("T")), 0);
    // The blocking folder and its content are left in place.
    QVERIFY(QFileInfo(path(blocked + QStringLiteral("/inhalt"))).isDir());
    QStringList entries{QStringLiteral("T.csv"), blocked, QStringLiteral("db")};
    // The entry lists compared here are sorted, and the blocked name's place in them depends on
    // the row, so the expected list is sorted before comparing.
    entries.sort();
    QCOMPARE(entriesOf(m_dir->path()), entries);
}

void TestTableTransferFaults::importRemovesOlderErrorAndLogFiles()
{
    // Error and log files of an earlier run must disappear when an import refuses nothing.
    QVERIFY(writeBytes(path(QStringLiteral("T_Error.csv")), "NR;NAME\r\n1;alt\r\n"));
    QVERIFY(writeBytes(path(QStringLiteral("T.Log")), "RecordNr: 1 - Error: alt\r\n"));
    QVERIFY(writeBytes(path(QStringLiteral("T.csv")), "NR;NAME\r\n1;a\r\n2;b\r\n"));

    TImportResult result;
    m_access->ImportTableFromCSV(folder(), QStringLiteral("T"), true, result);
    QCOMPARE(result.Imported, 2);
    QCOMPARE(entriesOf(m_dir->path()), QStringList({QStringLiteral("T.csv"), QStringLiteral("db")}));

    // A failing re-import writes only its own failures.
    QVERIFY(writeBytes(path(QStringLiteral("T.csv")), "NR;NAME\r\n3;c\r\n2;doppelt\r\n"));
    m_access->ImportTableFromCSV(folder(), QStringLiteral("T"), true, result);
    QCOMPARE(result.Imported, 1);
    QCOMPARE(result.DuplicateKeyErrors, 1);
    // The error file holds the header and only this run's refused record, not the older one.
    QCOMPARE(readBytes(path(QStringLiteral("T_Error.csv"))), QByteArray("NR;NAME\r\n2;doppelt\r\n"));
    // The log entry starts with the database's own constraint message.
    QVERIFY(readBytes(path(QStringLiteral("T.Log"))).startsWith("RecordNr: 1 - Error: violation of PRIMARY or UNIQUE KEY"));
}

void TestTableTransferFaults::importNamesColumnsTheTableLacks()
{
    // XX and YY are not columns of T, and record 2 has only three fields, so YY has no value
    // there.
    QVERIFY(writeBytes(path(QStringLiteral("T.csv")), "NR;XX;NAME;YY\r\n1;weg;a;auch weg\r\n2;;b\r\n"));
    TImportResult result;
    m_access->ImportTableFromCSV(folder(), QStringLiteral("T"), true, result);
    QCOMPARE(result.Imported, 2);
    const QStringList notes{QStringLiteral("Spalte XX gibt es in der Tabelle nicht; ihre Werte wurden übergangen."),
                            QStringLiteral("Spalte YY gibt es in der Tabelle nicht; ihre Werte wurden übergangen.")};
    // One note per unknown column in header order, not one per record.
    QCOMPARE(result.Notes, notes);
    QCOMPARE(Windows1252::decode(readBytes(path(QStringLiteral("T.Log")))), notes.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    // Skipped columns are notes, not errors, so no error file is written.
    QVERIFY(!QFileInfo::exists(path(QStringLiteral("T_Error.csv"))));
    QCOMPARE(rowsOf(*m_connection, QStringLiteral("select NR, NAME from T order by NR")),
             (QList<QVariantList>{{1, QStringLiteral("a")}, {2, QStringLiteral("b")}}));
}

QTEST_GUILESS_MAIN(TestTableTransferFaults)
#include "tst_tabletransferfaults.moc"
