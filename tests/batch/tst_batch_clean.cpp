/*
 * Each sample text is written to its own numbered .pas file in a temporary folder, and the batch
 * program is run on it as a child process with the "clean" subcommand. Its standard output,
 * standard error and exit status are then compared with the expected bytes. The failure rows pass
 * wrong arguments or paths instead. They expect nothing on standard output, a German message on
 * standard error, and exit status 2 for usage mistakes or 1 for a file that cannot be read.
 */
#include "support/TestFiles.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// Runs "quendra-batch clean" as a user or a script would: it prints exactly
// what the console's "Delphi Codes entfernen" makes of a file's text.

namespace {

// What one child run left behind: its exit status and both output streams, kept as raw bytes so
// the comparison covers exact line endings and encoding.
struct BatchRun {
    // Stays -1 when the process did not start, did not finish or crashed, so any expected status
    // fails the comparison.
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Starts the executable named by QUENDRA_BATCH_EXE with "clean" put in front of the caller's
// arguments, and waits for it without a time limit.
BatchRun runClean(const QStringList &args)
{
    QProcess process;
    process.start(QStringLiteral(QUENDRA_BATCH_EXE), QStringList{QStringLiteral("clean")} + args);
    BatchRun run;
    // On an abnormal end the streams are left empty and exitCode stays -1.
    if (!process.waitForStarted() || !process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

} // namespace

class TestBatchClean : public QObject
{
    Q_OBJECT

private slots:
    // The temporary folder must exist before any row writes its sample file there.
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void printsTheCleanedText_data();
    void printsTheCleanedText();
    void failures_data();
    void failures();

private:
    QTemporaryDir m_dir;
    // Counts the rows run so far, so each row writes a new file: clean1.pas, clean2.pas and so on.
    int m_number = 0;
};

void TestBatchClean::printsTheCleanedText_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("expected");

    // The "Query.SQL.Text:='" prefix and each "'#$D#$A'" between literals are removed, with CR LF
    // written in place of the latter; the closing "';" stays and no newline is appended.
    QTest::newRow("assignment loses its prefix, CR LF between lines, nothing added")
        << QByteArray("Query.SQL.Text:='select *'#$D#$A'from kunden'#$D#$A'where id = 1';")
        << QByteArray("select *\r\nfrom kunden\r\nwhere id = 1';");
    QTest::newRow("blank before := keeps the prefix")
        << QByteArray("Query.SQL.Text :='select *'#$D#$A'from kunden';")
        << QByteArray("Query.SQL.Text :='select *\r\nfrom kunden';");
    // Only the upper-case "#$D#$A" form is replaced, so this text comes back byte for byte.
    QTest::newRow("lower-case code only: unchanged, final newline kept")
        << QByteArray("SQL.Text:='a'#$d#$a'b';\n") << QByteArray("SQL.Text:='a'#$d#$a'b';\n");
    // A code between "+" signs becomes CR LF with the blanks and pluses around it left in place;
    // the file's own LF and CR LF are copied through.
    QTest::newRow("the file's own line breaks stay as they are")
        << QByteArray("'a' + #$D#$A + 'b'\n'c'#$D#$A'd'\r\n") << QByteArray("'a' + \r\n + 'b'\n'c\r\nd'\r\n");
    QTest::newRow("UTF-8 umlauts") << QByteArray("SQL.Text:='Grüße'#$D#$A'Maß'")
                                   << QByteArray("Grüße\r\nMaß'");
    // The sample holds single Windows-1252 bytes, and the expected output is the same words in
    // UTF-8.
    QTest::newRow("Windows-1252 read, UTF-8 printed")
        << QByteArray("SQL.Text:='Gr\xfc\xdf" "e'#$D#$A'x'") << QByteArray("Grüße\r\nx'");
    QTest::newRow("empty file prints nothing") << QByteArray() << QByteArray();
}

void TestBatchClean::printsTheCleanedText()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, expected);
    const QString path = m_dir.filePath(QStringLiteral("clean%1.pas").arg(++m_number));
    QVERIFY(TestFiles::writeBytes(path, file));
    const BatchRun run = runClean({path});
    // Standard error is checked first, so a failing row shows the program's own complaint before
    // the exit status.
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, expected);
}

void TestBatchClean::failures_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");

    // Argument mistakes end with status 2; a missing file or a folder ends with status 1.
    QTest::newRow("no file") << QStringList{} << 2 << QStringLiteral("Keine Datei angegeben.");
    QTest::newRow("two files") << QStringList{QStringLiteral("a"), QStringLiteral("b")} << 2
                               << QStringLiteral("Nur eine Datei angeben, nicht a und b.");
    QTest::newRow("unknown option") << QStringList{QStringLiteral("--json")} << 2
                                    << QStringLiteral("Unbekannte Option: --json");
    QTest::newRow("missing file") << QStringList{QStringLiteral("/gibt/es/nicht.pas")} << 1
                                  << QStringLiteral("Die Datei /gibt/es/nicht.pas gibt es nicht.");
    QTest::newRow("a folder") << QStringList{QStringLiteral("/tmp")} << 1
                              << QStringLiteral("/tmp ist ein Verzeichnis, keine Datei.");
}

void TestBatchClean::failures()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    const BatchRun run = runClean(args);
    QCOMPARE(run.exitCode, exitCode);
    QCOMPARE(run.out, QByteArray());
    // The whole error output is the failure message, so an unexpected text shows up in the test
    // log.
    QVERIFY2(QString::fromUtf8(run.err).contains(message), run.err.constData());
}

QTEST_GUILESS_MAIN(TestBatchClean)
#include "tst_batch_clean.moc"
