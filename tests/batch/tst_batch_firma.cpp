/*
 * Runs the quendra-batch "firma" command as a child process against temporary folders of CSV files
 * and checks everything it leaves behind: exit code, standard output, standard error, the
 * rewritten bytes and the ".old" backups. Each test writes its files, starts the tool through
 * runFirma (the signal test drives QProcess itself), then compares the output and the folder as
 * listed by entriesOf and read by readBytes. sortedLines removes any dependence on the order in
 * which the tool visits files.
 */
#include "support/BatchEnvironment.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

// Result of one finished run; exitCode stays -1 when the process could not start or did not end
// normally, so any comparison with 0, 1 or 2 fails then.
struct BatchRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs the tool to its end; `input` is all it gets on standard input.
BatchRun runFirma(const QStringList &args, const QByteArray &input = QByteArray())
{
    QProcess process;
    // "firma" is always put first, so callers and data rows pass only the command's options.
    process.start(QStringLiteral(QUENDRA_BATCH_EXE), QStringList{QStringLiteral("firma")} + args);
    BatchRun run;
    // Waits without a time limit; on a failed start the run keeps exitCode -1 and empty output.
    if (!process.waitForStarted(-1))
        return run;
    process.write(input);
    // Closing the channel gives the tool end of input right after these bytes, so a question reads
    // them and then end-of-file instead of waiting forever; the "end of input" row depends on
    // this.
    process.closeWriteChannel();
    process.waitForFinished(-1);
    // A crash or a kill counts as -1, not as the code QProcess reports.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // A failed check here returns from this helper only; the failure is still recorded for the
    // running test.
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(file.errorString()));
    QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray readBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<missing: ") + path.toUtf8() + '>';
    return file.readAll();
}

QStringList entriesOf(const QString &folder)
{
    // Hidden and system entries are included, so a leftover temporary or backup file shows up in
    // any comparison; sorting makes the result independent of the file system's order.
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

QStringList sortedLines(const QString &text)
{
    QStringList lines = text.split(u'\n');
    // Only the single empty piece after the final line end is dropped, e.g. "b\na\n" gives ["a",
    // "b"].
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    lines.sort();
    return lines;
}

// "ABC" occurs twice in the data row, once as a whole field and once as the start of KONTO, so the
// tool reports 2 changed values.
const QByteArray kTwoMatches("FIRMA;KONTO\r\nABC;ABC00000000042\r\n");
// Both occurrences replaced; the header and the CRLF line ends are kept.
const QByteArray kTwoMatchesRewritten("FIRMA;KONTO\r\nXYZ;XYZ00000000042\r\n");

} // namespace

// Each *_data slot fills the rows for which QTest runs the slot of the same name once each.
class TstBatchFirma : public QObject
{
    Q_OBJECT

private slots:
    void yesRewritesWithoutAsking();
    void signalStopsAfterTheCurrentFile_data();
    void signalStopsAfterTheCurrentFile();
    void answer_data();
    void answer();
    void noCsvFilesIsReportedWithoutAsking();
    void emptyOldCodeRewritesEveryFile();
    void takenBackupIsReportedOnStandardOutput();
    void missingFolder_data();
    void missingFolder();
    void failureEndsWithError();
    void usageErrors_data();
    void usageErrors();
};

void TstBatchFirma::yesRewritesWithoutAsking()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    writeBytes(dir.filePath("konten.csv"), kTwoMatches);
    // Only the uppercase "ABC" is changed and "abc" stays, so matching respects case and this file
    // reports 1 value; the umlaut in the name must survive.
    writeBytes(dir.filePath("Bestände.csv"), "ABC\r\nabc\r\n");
    // Not a .csv file, so it is neither rewritten nor backed up.
    writeBytes(dir.filePath("notiz.txt"), "ABC\r\n");

    const BatchRun run = runFirma({"--dir", dir.path(), "--old", "ABC", "--new", "XYZ", "--yes"});

    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QString());
    // Sorted because the order in which files are reported is not fixed.
    QCOMPARE(sortedLines(run.out), (QStringList{"Datei Bestände.csv aktualisiert, 1 Werte geändert",
                                                "Datei konten.csv aktualisiert, 2 Werte geändert"}));
    QCOMPARE(readBytes(dir.filePath("konten.csv")), kTwoMatchesRewritten);
    // The backup holds the bytes as they were before the rewrite.
    QCOMPARE(readBytes(dir.filePath("konten.old")), kTwoMatches);
    QCOMPARE(readBytes(dir.filePath("Bestände.csv")), QByteArray("XYZ\r\nabc\r\n"));
    QCOMPARE(readBytes(dir.filePath("notiz.txt")), QByteArray("ABC\r\n"));
}

void TstBatchFirma::answer_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<bool>("goesOn");

    // Accepted answers are j, J and ja in any case, with surrounding blanks ignored and with or
    // without a line end; every other row declines.
    QTest::newRow("j") << QByteArray("j\n") << true;
    QTest::newRow("J") << QByteArray("J\n") << true;
    QTest::newRow("ja") << QByteArray("ja\n") << true;
    QTest::newRow("Ja with blanks") << QByteArray("  Ja \n") << true;
    QTest::newRow("j without line end") << QByteArray("j") << true;
    QTest::newRow("n") << QByteArray("n\n") << false;
    QTest::newRow("nein") << QByteArray("nein\n") << false;
    QTest::newRow("empty line") << QByteArray("\n") << false;
    QTest::newRow("y is not j") << QByteArray("y\n") << false;
    QTest::newRow("jein") << QByteArray("jein\n") << false;
    // Empty input means end-of-file at once, which the tool treats as no.
    QTest::newRow("end of input") << QByteArray() << false;
}

void TstBatchFirma::answer()
{
    QFETCH(QByteArray, input);
    QFETCH(bool, goesOn);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    writeBytes(dir.filePath("konten.csv"), kTwoMatches);

    const BatchRun run = runFirma({"--dir", dir.path(), "--old", "ABC", "--new", "XYZ"}, input);

    // Declining is not an error: the exit code is 0 either way.
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QString());
    // The question counts the files found and ends in a blank without a line end, so the next
    // output follows on the same line.
    const QString question = QStringLiteral("Firma in 1 Dateien ändern? (j/n) ");
    QVERIFY2(run.out.startsWith(question), qPrintable(run.out));
    const QString rest = run.out.mid(question.size());
    if (goesOn) {
        QCOMPARE(rest, QStringLiteral("Datei konten.csv aktualisiert, 2 Werte geändert\n"));
        QCOMPARE(readBytes(dir.filePath("konten.csv")), kTwoMatchesRewritten);
        QCOMPARE(entriesOf(dir.path()), (QStringList{"konten.csv", "konten.old"}));
    } else {
        // Trimmed, so whether a line end comes before or after "Abgebrochen." is left open.
        QCOMPARE(rest.trimmed(), QStringLiteral("Abgebrochen."));
        QCOMPARE(readBytes(dir.filePath("konten.csv")), kTwoMatches);
        // A declined run makes no backup.
        QCOMPARE(entriesOf(dir.path()), QStringList{"konten.csv"});
    }
}

void TstBatchFirma::noCsvFilesIsReportedWithoutAsking()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    writeBytes(dir.filePath("liste.txt"), "ABC\r\n");

    // No --yes and no answer on standard input: a question would be refused.
    const BatchRun run = runFirma({"--dir", dir.path(), "--old", "ABC", "--new", "XYZ"});

    QCOMPARE(run.exitCode, 0);
    // With no CSV file present the tool reports this and ends with 0 without asking, which the
    // refused answer would otherwise show.
    QCOMPARE(run.out, QStringLiteral("Keine CSV-Dateien gefunden\n"));
    QCOMPARE(run.err, QString());
    QCOMPARE(entriesOf(dir.path()), QStringList{"liste.txt"});
}

void TstBatchFirma::emptyOldCodeRewritesEveryFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    writeBytes(dir.filePath("a.csv"), kTwoMatches);
    writeBytes(dir.filePath("b.csv"), "x;y");

    // An empty --old matches no value, yet each file still goes through a full rewrite with a
    // backup.
    const BatchRun run = runFirma({"--dir", dir.path(), "--old", "", "--new", "XYZ", "--yes"});

    QCOMPARE(run.exitCode, 0);
    QCOMPARE(sortedLines(run.out), (QStringList{"Datei a.csv aktualisiert, 0 Werte geändert",
                                                "Datei b.csv aktualisiert, 0 Werte geändert"}));
    QCOMPARE(entriesOf(dir.path()), (QStringList{"a.csv", "a.old", "b.csv", "b.old"}));
    // Already ending in CRLF, a.csv comes back byte for byte.
    QCOMPARE(readBytes(dir.filePath("a.csv")), kTwoMatches);
    // "x;y" gains "\r\n": a rewrite ends every line with CRLF, even a last line that had none.
    QCOMPARE(readBytes(dir.filePath("b.csv")), QByteArray("x;y\r\n"));
}

void TstBatchFirma::takenBackupIsReportedOnStandardOutput()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    writeBytes(dir.filePath("a.csv"), kTwoMatches);
    writeBytes(dir.filePath("a.old"), "frühere Sicherung");

    // A trailing slash on --dir is accepted, and the report still names the file alone.
    const BatchRun run = runFirma({"--dir", dir.path() + u'/', "--old", "ABC", "--new", "XYZ", "--yes"});

    QCOMPARE(run.exitCode, 0);
    // An existing backup causes a skip reported on standard output with exit code 0; neither file
    // is touched.
    QCOMPARE(run.out, QStringLiteral("Datei a.csv übersprungen: Sicherungsdatei a.old existiert bereits\n"));
    QCOMPARE(run.err, QString());
    QCOMPARE(readBytes(dir.filePath("a.csv")), kTwoMatches);
    QCOMPARE(readBytes(dir.filePath("a.old")), QByteArray("frühere Sicherung"));
}

void TstBatchFirma::missingFolder_data()
{
    QTest::addColumn<QString>("what");
    // Two rows: a path that does not exist, and a path to a regular .csv file.
    QTest::newRow("no such folder") << "missing";
    QTest::newRow("a file, not a folder") << "file";
}

void TstBatchFirma::missingFolder()
{
    QFETCH(QString, what);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString folder = dir.filePath("fehlt");
    if (what == QLatin1String("file")) {
        folder = dir.filePath("datei.csv");
        writeBytes(folder, kTwoMatches);
    }

    const BatchRun run = runFirma({"--dir", folder, "--old", "ABC", "--new", "XYZ", "--yes"});

    // Exit code 1 with nothing on standard output; the error names the path and says
    // "Verzeichnis".
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.out, QString());
    QVERIFY2(run.err.contains(folder) && run.err.contains(QStringLiteral("Verzeichnis")), qPrintable(run.err));
    if (what == QLatin1String("file"))
        QCOMPARE(readBytes(folder), kTwoMatches);
}

void TstBatchFirma::failureEndsWithError()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A link to nothing cannot be opened, for the superuser too.
    QVERIFY(QFile::link(dir.filePath("nirgends"), dir.filePath("kaputt.csv")));

    const BatchRun run = runFirma({"--dir", dir.path(), "--old", "ABC", "--new", "XYZ", "--yes"});

    // The link is listed as a CSV file but cannot be opened, so the run ends with 1 and a message
    // giving the file name followed by the reason.
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.out, QString());
    QVERIFY2(run.err.startsWith(QStringLiteral("Datei kaputt.csv konnte nicht geändert werden: ")), qPrintable(run.err));
    QVERIFY(run.err.endsWith(u'\n'));
    // No backup or temporary file is left beside the broken link.
    QCOMPARE(entriesOf(dir.path()), QStringList{"kaputt.csv"});
}

void TstBatchFirma::usageErrors_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("problem");

    // With no arguments at all, the missing --dir is the first problem reported.
    QTest::newRow("nothing") << QStringList{} << QStringLiteral("Die Option --dir fehlt.");
    QTest::newRow("no --dir") << QStringList{"--old", "ABC", "--new", "XYZ"} << QStringLiteral("Die Option --dir fehlt.");
    QTest::newRow("no --old") << QStringList{"--dir", "@", "--new", "XYZ"} << QStringLiteral("Die Option --old fehlt.");
    QTest::newRow("no --new") << QStringList{"--dir", "@", "--old", "ABC"} << QStringLiteral("Die Option --new fehlt.");
    QTest::newRow("value missing at the end")
        << QStringList{"--dir", "@", "--old", "ABC", "--new"} << QStringLiteral("Der Option --new fehlt ihr Wert.");
    QTest::newRow("unknown option")
        << QStringList{"--dir", "@", "--old", "ABC", "--new", "XYZ", "--force"}
        << QStringLiteral("Unbekannte Option: --force");
    QTest::newRow("stray argument")
        << QStringList{"--dir", "@", "--old", "ABC", "--new", "XYZ", "mehr"}
        << QStringLiteral("Unerwartetes Argument: mehr");
    QTest::newRow("option twice")
        << QStringList{"--dir", "@", "--old", "ABC", "--old", "DEF", "--new", "XYZ"}
        << QStringLiteral("Die Option --old ist mehrfach angegeben.");
    QTest::newRow("empty folder") << QStringList{"--dir", "", "--old", "ABC", "--new", "XYZ"}
                                  << QStringLiteral("Das Verzeichnis bei --dir ist leer.");
    // The limit is 3 characters; "ABCD" has 4.
    QTest::newRow("old code too long") << QStringList{"--dir", "@", "--old", "ABCD", "--new", "XYZ", "--yes"}
                                       << QStringLiteral("Der alte Firmawert hat mehr als 3 Zeichen.");
    QTest::newRow("new code too long") << QStringList{"--dir", "@", "--old", "ABC", "--new", "WXYZ", "--yes"}
                                       << QStringLiteral("Der neue Firmawert hat mehr als 3 Zeichen.");
    // U+0141 has no Windows-1252 byte, so the message quotes both the whole value and that
    // character.
    QTest::newRow("new code outside Windows-1252")
        << QStringList{"--dir", "@", "--old", "ABC", "--new", "X\u0141", "--yes"}
        << QStringLiteral("Der neue Firmawert „X\u0141“ enthält das Zeichen „\u0141“, das in CSV-Dateien "
                          "(Windows-1252) nicht geschrieben werden kann.");
}

// "@" in the arguments stands for a folder holding one CSV file that must
// stay untouched.
void TstBatchFirma::usageErrors()
{
    QFETCH(QStringList, args);
    QFETCH(QString, problem);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    writeBytes(dir.filePath("a.csv"), kTwoMatches);
    // The pattern is anchored at both ends, so only an argument that is exactly "@" becomes the
    // folder path.
    args.replaceInStrings(QRegularExpression(QStringLiteral("^@$")), dir.path());

    const BatchRun run = runFirma(args);

    // Every refused call ends with 2 and prints nothing on standard output.
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(run.out, QString());
    const QStringList errLines = run.err.split(u'\n');
    // The first line of standard error is the problem; the usage line follows somewhere after it.
    QCOMPARE(errLines.first(), problem);
    QVERIFY2(run.err.contains(QStringLiteral("Aufruf: quendra-batch firma --dir VERZEICHNIS --old FIRMA --new FIRMA [--yes]")),
             qPrintable(run.err));
    // The folder is unchanged, so each refusal comes before any file is touched.
    QCOMPARE(entriesOf(dir.path()), QStringList{"a.csv"});
    QCOMPARE(readBytes(dir.filePath("a.csv")), kTwoMatches);
}

void TstBatchFirma::signalStopsAfterTheCurrentFile_data()
{
    // Supplies the signalNumber and exitCode columns fetched below.
    BatchEnvironment::addSignalRows();
}

void TstBatchFirma::signalStopsAfterTheCurrentFile()
{
    QFETCH(int, signalNumber);
    QFETCH(int, exitCode);
    // Long names make the report of all files larger than a pipe holds, so
    // the tool cannot get far past the first file before the test reads on:
    // the signal sent after the first report line always finds files left.
    constexpr int count = 400;
    QTemporaryDir dir;
    // A name has up to 237 characters, so each report line is about 270 bytes and 400 lines come
    // to roughly 108 KB.
    const QString stem(230, u'k');
    QStringList names;
    for (int i = 0; i < count; ++i) {
        names << stem + QString::number(i) + QStringLiteral(".csv");
        writeBytes(dir.filePath(names.last()), kTwoMatches);
    }

    QProcess process;
    BatchEnvironment::prepare(process);
    process.start(QStringLiteral(QUENDRA_BATCH_EXE), {QStringLiteral("firma"), QStringLiteral("--dir"), dir.path(),
                                                      QStringLiteral("--old"), QStringLiteral("ABC"),
                                                      QStringLiteral("--new"), QStringLiteral("XYZ"),
                                                      QStringLiteral("--yes")});
    QVERIFY(process.waitForStarted());
    QByteArray out;
    // Reads until the first complete report line arrives, or until 30 seconds pass with no new
    // data.
    while (!out.contains('\n') && process.waitForReadyRead(30000))
        out += process.readAllStandardOutput();
    QVERIFY(out.contains('\n'));
    ::kill(pid_t(process.processId()), signalNumber);
    QVERIFY(process.waitForFinished(60000));
    out += process.readAllStandardOutput();
    // A normal exit with the row's code shows that the tool caught the signal and ended by itself
    // instead of being killed by it.
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), exitCode);

    // Every file reported is rewritten with its backup; the rest untouched.
    QStringList done;
    const QStringList lines = QString::fromUtf8(out).split(u'\n', Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        // Each line must be a complete success report; a partial or different line fails here.
        QVERIFY2(line.startsWith(QStringLiteral("Datei ")) && line.endsWith(QStringLiteral(" aktualisiert, 2 Werte geändert")),
                 qPrintable(line));
        // The second blank-separated word is the file name, which works because the generated
        // names contain no blanks.
        done << line.section(u' ', 1, 1);
    }
    qInfo("stopped after %lld of %d files", qint64(done.size()), count);
    QVERIFY(!done.isEmpty());
    // At least one file was done and at least one remained, so the stop really came in the middle
    // of the run.
    QVERIFY(done.size() < count);
    QCOMPARE(QString::fromUtf8(process.readAllStandardError()),
             QStringLiteral("Abgebrochen nach %1 von %2 Dateien.\n").arg(done.size()).arg(count));
    QStringList expected = names;
    for (const QString &name : names) {
        if (done.contains(name)) {
            QCOMPARE(readBytes(dir.filePath(name)), kTwoMatchesRewritten);
            // ".csv" occurs only at the end of these names, so the replacement yields exactly the
            // backup name.
            expected << QString(name).replace(QStringLiteral(".csv"), QStringLiteral(".old"));
        } else {
            QCOMPARE(readBytes(dir.filePath(name)), kTwoMatches);
        }
    }
    // No temporary file is left: the folder holds the files and the backups only.
    expected.sort();
    // The folder must hold exactly the 400 CSV files plus one backup for each reported file.
    QCOMPARE(entriesOf(dir.path()), expected);
}

// Provides main with a QCoreApplication, since no GUI is needed.
QTEST_GUILESS_MAIN(TstBatchFirma)
#include "tst_batch_firma.moc"
