/*
 * Runs the batch program's transform subcommand as a child process on statement files and checks
 * its exit code, standard output and standard error byte for byte. runTransform starts the
 * process, waits for it and gathers the results into a BatchRun. writeStatement gives each row its
 * own numbered file in the temporary folder, so rows never share a file. Successful rows expect
 * exit 0 and empty standard error. Join errors and unreadable paths expect exit 1, empty output
 * and a check of the last error line. Argument errors expect exit 2 and the usage text.
 * initTestCase must pass first, because every test needs the temporary folder and the executable.
 */
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// exitCode stays -1 when the process fails to start, fails to finish or crashes, so every test
// that compares it with 0, 1 or 2 then fails.
struct BatchRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// The "transform" subcommand always goes in front of the caller's arguments. A timeout of -1 waits
// without limit, so a hanging program stalls the test instead of cutting it short.
BatchRun runTransform(const QStringList &args)
{
    QProcess process;
    process.start(QStringLiteral(QUENDRA_BATCH_EXE), QStringList{QStringLiteral("transform")} + args);
    BatchRun run;
    if (!process.waitForStarted(-1) || !process.waitForFinished(-1))
        return run;
    // After a crash, exitCode() holds no meaningful value, so -1 is kept instead.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    // Both streams are read only after the process has ended, and each is kept apart so error text
    // never mixes into the compared output.
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

// The last line of standard error, without its line break.
QString lastErrorLine(const QByteArray &err)
{
    // Only one trailing LF is cut. Without any LF, lastIndexOf gives -1 and mid(0) returns the
    // whole text. For example, "a\nb\n" becomes "a\nb", the last LF is at 1, and "b" is returned.
    QByteArray text = err;
    if (text.endsWith('\n'))
        text.chop(1);
    return QString::fromUtf8(text.mid(text.lastIndexOf('\n') + 1));
}

const QStringList kOracle8{QStringLiteral("--kind"), QStringLiteral("oracle"), QStringLiteral("--server-version"),
                           QStringLiteral("8.1.7")};

} // namespace

class TestBatchTransform : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void output_data();
    void output();
    void fixtureFile();
    void joinError_data();
    void joinError();
    void unreadableFile_data();
    void unreadableFile();
    void usageError_data();
    void usageError();

private:
    QString writeStatement(const QByteArray &content);

    QTemporaryDir m_dir;
    // Incremented before use, so the first file is statement1.sql and no name repeats within a
    // run.
    int m_fileCount = 0;
};

void TestBatchTransform::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(QFile::exists(QStringLiteral(QUENDRA_BATCH_EXE)));
}

QString TestBatchTransform::writeStatement(const QByteArray &content)
{
    const QString path = m_dir.filePath(QStringLiteral("statement%1.sql").arg(++m_fileCount));
    QFile file(path);
    // A failed open or a short write returns an empty path, which callers reject with QVERIFY.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return {};
    return path;
}

void TestBatchTransform::output_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QByteArray>("expected");

    const QStringList interbase{QStringLiteral("--kind"), QStringLiteral("interbase"),
                                QStringLiteral("--server-version"), QStringLiteral("8.1.7")};

    // Expected texts are compared byte for byte, so the doubled blank after "from" and the
    // trailing blank are part of the required output.
    QTest::newRow("join rewrite, final LF dropped")
        << kOracle8 << QByteArray("select * from A left outer join B on A.id=B.id\n")
        << QByteArray("select * from  A, B where (A.id = B.id (+)) ");
    QTest::newRow("final CR LF dropped")
        << kOracle8 << QByteArray("select a.x, b.y from A a left outer join B b on a.id = b.id where a.z = 1\r\n")
        << QByteArray("select a.x, b.y from  A, B where (a.id = b.id (+)) and  a.z = 1");
    QTest::newRow("no final line break")
        << kOracle8 << QByteArray("select * from A a right outer join B b on a.id = b.id order by 1")
        << QByteArray("select * from  A, B  where (a.id (+) = b.id) order by 1");
    // Interbase leaves the statement unrewritten, so these rows show only line-end handling.
    // Exactly one final LF or CR LF is removed, and a second one stays.
    QTest::newRow("only one final line break dropped") << interbase << QByteArray("select 1\n\n")
                                                       << QByteArray("select 1\n");
    QTest::newRow("only one final CR LF dropped") << interbase << QByteArray("select 1\r\n\r\n")
                                                  << QByteArray("select 1\r\n");
    // A CR that is not followed by LF is not treated as a line end.
    QTest::newRow("final CR alone kept") << interbase << QByteArray("select 1\r") << QByteArray("select 1\r");
    QTest::newRow("trailing blanks kept") << interbase << QByteArray("select 1  \n") << QByteArray("select 1  ");
    QTest::newRow("inner line breaks kept") << interbase << QByteArray("select *\r\nfrom A\nwhere 1 = 1\r\n")
                                            << QByteArray("select *\r\nfrom A\nwhere 1 = 1");
    QTest::newRow("empty file") << kOracle8 << QByteArray() << QByteArray();
    QTest::newRow("line break only") << kOracle8 << QByteArray("\r\n") << QByteArray();
    QTest::newRow("UTF-8 text")
        << kOracle8 << QByteArray("select * from Kunde k inner join Straße s on k.Nr = s.Nr where k.Ort = 'Köln'\n")
        << QByteArray("select * from  Kunde k, Straße s where (k.Nr = s.Nr) and  k.Ort = 'Köln'");
    // The input bytes are Windows-1252. The expected output holds the same text as UTF-8, so the
    // output encoding differs from the file's.
    QTest::newRow("Windows-1252 text read as such")
        << kOracle8 << QByteArray("select * from A inner join B on A.x = B.x where B.n = 'M\xfcller \x80'\n")
        << QByteArray("select * from  A, B where (A.x = B.x) and  B.n = 'Müller €'");
    // The three leading BOM bytes must not reach the output.
    QTest::newRow("byte order mark is no part of the statement")
        << kOracle8 << QByteArray("\xef\xbb\xbfselect * from A left outer join B on A.id=B.id\n")
        << QByteArray("select * from  A, B where (A.id = B.id (+)) ");
    QTest::newRow("other server version unchanged")
        << QStringList{QStringLiteral("--kind"), QStringLiteral("oracle"), QStringLiteral("--server-version"),
                       QStringLiteral("9.2.0.1")}
        << QByteArray("select * from A left outer join B on A.id=B.id\n")
        << QByteArray("select * from A left outer join B on A.id=B.id");
    QTest::newRow("empty server version unchanged")
        << QStringList{QStringLiteral("--kind"), QStringLiteral("oracle"), QStringLiteral("--server-version"),
                       QString()}
        << QByteArray("select * from A left join B on A.id=B.id\n") << QByteArray("select * from A left join B on A.id=B.id");
    QTest::newRow("Interbase unchanged") << interbase << QByteArray("select * from A left join B on A.id=B.id")
                                         << QByteArray("select * from A left join B on A.id=B.id");
    // With kind mssql the LOB option changes nothing. The LOB rewrite is expected only for oracle.
    QTest::newRow("SQL Server unchanged")
        << QStringList{QStringLiteral("--kind"), QStringLiteral("mssql"), QStringLiteral("--server-version"),
                       QStringLiteral("8.1"), QStringLiteral("--lob"), QStringLiteral("TXT=ORACLOB")}
        << QByteArray("update T set TXT = :TXT where ID = 1")
        << QByteArray("update T set TXT = :TXT where ID = 1");
    // The type is matched regardless of case ("orablob"). The returning clause lists the columns
    // in the order the --lob options were given.
    QTest::newRow("LOB entries in order")
        << QStringList{QStringLiteral("--kind"), QStringLiteral("oracle"), QStringLiteral("--server-version"),
                       QStringLiteral("10.2"), QStringLiteral("--lob"), QStringLiteral("TXT=ORACLOB"),
                       QStringLiteral("--lob"), QStringLiteral("PIC=orablob")}
        << QByteArray("insert into T (ID, TXT, PIC) values (:ID, :TXT, :PIC)\n")
        << QByteArray("insert into T (ID, TXT, PIC) values (:ID, EMPTY_CLOB(), EMPTY_BLOB()) returning TXT, PIC "
                      "into :TXT, :PIC");
    // Here the "--name=value" forms are used. The update is rewritten for its LOB even though the
    // server version is empty, while the empty-version join row stays unchanged.
    QTest::newRow("options with equals sign, file first")
        << QStringList{QStringLiteral("--kind=oracle"), QStringLiteral("--server-version="),
                       QStringLiteral("--lob=TXT=ORACLOB")}
        << QByteArray("update T set TXT = :TXT where ID = :ID")
        << QByteArray("update T set TXT = EMPTY_CLOB() where ID = :ID returning TXT into :TXT");
}

void TestBatchTransform::output()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, content);

    const QString path = writeStatement(content);
    QVERIFY(!path.isEmpty());
    const BatchRun run = runTransform(args + QStringList{path});
    // Standard error is compared first, so a failing row shows the program's message before the
    // exit code.
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(run.exitCode, 0);
    QTEST(run.out, "expected");
}

// A statement file as a Windows editor leaves it: Windows-1252, CR LF.
void TestBatchTransform::fixtureFile()
{
    // This file is read from the test data folder as stored, not written through writeStatement,
    // so its CR LF endings and Windows-1252 bytes reach the program untouched.
    const QString dir = QStringLiteral(QUENDRA_TEST_DATA "/transform/");
    QFile expected(dir + QStringLiteral("join_crlf_cp1252.expected"));
    QVERIFY(expected.open(QIODevice::ReadOnly));

    const BatchRun run = runTransform(kOracle8 + QStringList{dir + QStringLiteral("join_crlf_cp1252.sql")});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, expected.readAll());
}

void TestBatchTransform::joinError_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("message");

    // Each row holds one malformed join, and the whole last line of standard error must equal the
    // message exactly.
    QTest::newRow("bare join") << QByteArray("select * from A join B on A.id = B.id\n")
                               << "Zu inner, left oder right wurde kein folgendes Join gefunden!";
    QTest::newRow("left without outer") << QByteArray("select * from A left join B on A.id = B.id")
                                        << "Zu left oder right wurde kein folgendes outer gefunden!";
    QTest::newRow("join join") << QByteArray("select * from A join join B on A.id = B.id")
                               << "Der Join konnte nicht identifiziert werden";
    QTest::newRow("no on") << QByteArray("select * from A left outer join B\r\n") << "Zum Join wurde kein ON gefunden";
}

void TestBatchTransform::joinError()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, message);

    const QString path = writeStatement(content);
    QVERIFY(!path.isEmpty());
    const BatchRun run = runTransform(kOracle8 + QStringList{path});
    // A failed rewrite must write nothing to standard output, not even part of the statement.
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.out, QByteArray());
    QCOMPARE(lastErrorLine(run.err), message);
}

void TestBatchTransform::unreadableFile_data()
{
    QTest::addColumn<QString>("path");

    // A path that does not exist and a path that is a folder must both fail reading. The message
    // must also contain the path as given.
    QTest::newRow("missing file") << m_dir.filePath(QStringLiteral("missing.sql"));
    QTest::newRow("folder") << m_dir.path();
}

void TestBatchTransform::unreadableFile()
{
    QFETCH(QString, path);

    const BatchRun run = runTransform(kOracle8 + QStringList{path});
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.out, QByteArray());
    const QString line = lastErrorLine(run.err);
    QVERIFY2(line.contains(QStringLiteral("konnte nicht gelesen werden")), qPrintable(line));
    QVERIFY2(line.contains(path), qPrintable(line));
}

void TestBatchTransform::usageError_data()
{
    QTest::addColumn<QStringList>("args");

    // "@FILE" stands in for a real statement file that usageError writes and swaps in, so each
    // row's only fault lies in its arguments.
    const QString file = QStringLiteral("@FILE");
    const QString kind = QStringLiteral("--kind");
    const QString version = QStringLiteral("--server-version");
    const QString lob = QStringLiteral("--lob");

    QTest::newRow("nothing") << QStringList();
    QTest::newRow("no kind") << QStringList{version, "8.1", file};
    QTest::newRow("unknown kind") << QStringList{kind, "db2", version, "8.1", file};
    // The option comes last with no value after it.
    QTest::newRow("kind without value") << QStringList{version, "8.1", file, kind};
    QTest::newRow("no server version") << QStringList{kind, "oracle", file};
    QTest::newRow("server version without value") << QStringList{kind, "oracle", file, version};
    QTest::newRow("lob without type") << QStringList{kind, "oracle", version, "8.1", lob, "TXT", file};
    QTest::newRow("lob with unknown type") << QStringList{kind, "oracle", version, "8.1", lob, "TXT=CLOB", file};
    QTest::newRow("lob without name") << QStringList{kind, "oracle", version, "8.1", lob, "=ORACLOB", file};
    QTest::newRow("lob name with colon") << QStringList{kind, "oracle", version, "8.1", lob, ":TXT=ORACLOB", file};
    QTest::newRow("lob without value") << QStringList{kind, "oracle", version, "8.1", file, lob};
    QTest::newRow("no file") << QStringList{kind, "oracle", version, "8.1"};
    // replaceInStrings changes every entry, so this row passes the same path twice.
    QTest::newRow("two files") << QStringList{kind, "oracle", version, "8.1", file, file};
    QTest::newRow("unknown option") << QStringList{kind, "oracle", version, "8.1", "--verbose", file};
}

void TestBatchTransform::usageError()
{
    QFETCH(QStringList, args);

    // This statement transforms without error under Oracle 8, so exit code 2 can come only from
    // the arguments.
    const QString path = writeStatement("select * from A left outer join B on A.id = B.id");
    QVERIFY(!path.isEmpty());
    args.replaceInStrings(QStringLiteral("@FILE"), path);

    const BatchRun run = runTransform(args);
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(run.out, QByteArray());
    // Only a substring is checked, so the rest of the usage text may change freely.
    QVERIFY2(run.err.contains("Aufruf: quendra-batch transform"), run.err.constData());
}

QTEST_GUILESS_MAIN(TestBatchTransform)
#include "tst_batch_transform.moc"
