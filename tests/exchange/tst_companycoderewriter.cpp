/*
 * Checks a folder-wide CSV rewrite that replaces an old company code with a new one, either in
 * fields equal to the code or in fourteen-character fields that start with it. Each test writes
 * raw bytes into a QTemporaryDir and builds a CompanyCodeRewriter on that folder. It then calls
 * rewriteFile for a single name or run for the whole listing, and compares the resulting bytes,
 * the .old backup, the folder entries and the reported lines. The helpers in the anonymous
 * namespace do raw byte input and output and collect the (line, kind) pairs that run passes to its
 * callback. Further tests cover the static text and backup-name helpers, the streaming
 * CsvByteLossDetector, and cancellation through a BlockingWork stub that counts progress
 * announcements.
 */
#include "common/Error.h"
#include "common/Windows1252.h"
#include "console/BlockingWork.h"
#include "exchange/CompanyCodeRewriter.h"
#include "exchange/CsvByteLossDetector.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

// Turns Unicode literals into Windows-1252 bytes, so rows with umlauts, ß, € or curly quotes can
// be compared with the file content byte for byte.
QByteArray cp1252(const QString &text)
{
    return Windows1252::encodeOrThrow(text);
}

// If a QVERIFY2 or QCOMPARE here fails, it returns only from this helper; the failure is recorded,
// but the calling test body keeps running.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(file.errorString()));
    QCOMPARE(file.write(bytes), bytes.size());
}

// For a file that cannot be opened, this returns a marker built from the path instead of an empty
// array. A missing file therefore never equals expected empty content, as in the "empty file stays
// empty" row.
QByteArray readBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<missing: ") + path.toUtf8() + '>';
    return file.readAll();
}

QStringList entriesOf(const QString &folder)
{
    // Hidden and System are included so that a dangling link, a fifo or a leftover temporary file
    // also shows up. Sorting makes the list comparable regardless of directory order.
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

// Holds one call of the report callback, kept in the order run made the calls.
struct Report {
    QString line;
    CompanyCodeRewriter::ReportKind kind;
};

// Runs the single-argument run overload and records every report. When completed is given, it also
// receives run's return value, which the tests expect to be false only for a failure or a stop.
QList<Report> runAll(CompanyCodeRewriter &rewriter, bool *completed = nullptr)
{
    QList<Report> reports;
    const bool done = rewriter.run([&reports](const QString &line, CompanyCodeRewriter::ReportKind kind) {
        reports.append({line, kind});
    });
    if (completed)
        *completed = done;
    return reports;
}

QStringList linesOf(const QList<Report> &reports)
{
    QStringList lines;
    for (const Report &report : reports)
        lines.append(report.line);
    return lines;
}

} // namespace

class TstCompanyCodeRewriter : public QObject
{
    Q_OBJECT

private slots:
    void stopEndsTheRunBeforeTheNextFile_data();
    void stopEndsTheRunBeforeTheNextFile();
    void rewritesFields_data();
    void rewritesFields();
    void realisticFileChangesOnlyMatchingFields();
    void blockBoundaries_data();
    void blockBoundaries();
    void twoFilesAreReportedWithTheirCounts();
    void emptyOldCodeStillRewritesEveryFile();
    void noFiles_data();
    void noFiles();
    void listsCsvFilesOnly();
    void backupPath_data();
    void backupPath();
    void backupNameTakenSkipsFile_data();
    void backupNameTakenSkipsFile();
    void failureStopsTheRunAndKeepsTheOriginal_data();
    void failureStopsTheRunAndKeepsTheOriginal();
    void fileThatWouldLoseBytesIsSkipped_data();
    void fileThatWouldLoseBytesIsSkipped();
    void lossDetectorAtEverySplit_data();
    void lossDetectorAtEverySplit();
    void refusesCodesBeforeTouchingAnything_data();
    void refusesCodesBeforeTouchingAnything();
    void keepsPermissions();
    void linkedFileKeepsItsTarget();
    void reportTexts_data();
    void reportTexts();
};

// One file, one run: the table shows the rewrite field by field.
void TstCompanyCodeRewriter::rewritesFields_data()
{
    // Every row writes input as daten.csv, rewrites it once, and expects exactly changed values to
    // differ.
    QTest::addColumn<QString>("oldCode");
    QTest::addColumn<QString>("newCode");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<int>("changed");

    const QString abc = QStringLiteral("ABC");
    const QString xyz = QStringLiteral("XYZ");

    // Baseline: a bare field equal to the old code is replaced by the new code and counted once.
    QTest::newRow("three characters") << abc << xyz << QByteArray("1;ABC;2\r\n") << QByteArray("1;XYZ;2\r\n") << 1;
    QTest::newRow("fourteen characters")
        << abc << xyz << QByteArray("ABC12345678901\r\n") << QByteArray("XYZ12345678901\r\n") << 1;
    // Field lengths here are 5, 4, 2, 13 and 15. Only a field equal to the code or one of exactly
    // fourteen characters that starts with it counts, so nothing changes.
    QTest::newRow("other lengths stay")
        << abc << xyz << QByteArray("ABC12;ABCD;AB;ABC1234567890;ABC123456789012\r\n")
        << QByteArray("ABC12;ABCD;AB;ABC1234567890;ABC123456789012\r\n") << 0;
    // Matching is case-sensitive, so abc and Abc stay, and so does the fourteen-character value
    // beginning with abc.
    QTest::newRow("letter case counts")
        << abc << xyz << QByteArray("abc;Abc;abc12345678901\r\n") << QByteArray("abc;Abc;abc12345678901\r\n") << 0;
    // The code must open the field; "1ABC2345678901" holds it at offset 1 and is left alone.
    QTest::newRow("code not at the start")
        << abc << xyz << QByteArray("xAB;1ABC2345678901\r\n") << QByteArray("xAB;1ABC2345678901\r\n") << 0;
    // The first line gets no special treatment as a header, so NAME;ABC changes as well, which
    // gives two changes.
    QTest::newRow("header line is checked too")
        << abc << xyz << QByteArray("NAME;ABC\r\nABC;1\r\n") << QByteArray("NAME;XYZ\r\nXYZ;1\r\n") << 2;
    // A matching field is compared after unquoting and written back bare. Compare the row at 144,
    // where non-matching quoted fields keep their quotes.
    QTest::newRow("quoted matches lose their quotes")
        << abc << xyz << QByteArray("\"ABC\";\"ABC12345678901\"\r\n") << QByteArray("XYZ;XYZ12345678901\r\n")
        << 2;
    // The blank counts toward the length: ABC plus a blank plus ten digits is fourteen characters,
    // so the value matches and is written without quotes.
    QTest::newRow("quoted match with a blank: 14 characters")
        << abc << xyz << QByteArray("\"ABC 2345678901\"\r\n") << QByteArray("XYZ 2345678901\r\n") << 1;
    // These three rows show when a written code field gets quotes: when it ends in a blank, when
    // it is exactly ID, or when it begins with a zero.
    QTest::newRow("replacement ending in a blank is quoted")
        << abc << QStringLiteral("XY ") << QByteArray("ABC;1\r\n") << QByteArray("\"XY \";1\r\n") << 1;
    QTest::newRow("replacement ID is quoted")
        << abc << QStringLiteral("ID") << QByteArray("ABC;1\r\n") << QByteArray("\"ID\";1\r\n") << 1;
    // Only the bare code field becomes "00". The prefixed value turns into the thirteen characters
    // 0012345678901 and stays unquoted.
    QTest::newRow("replacement with a leading zero is quoted")
        << abc << QStringLiteral("00") << QByteArray("ABC;ABC12345678901\r\n")
        << QByteArray("\"00\";0012345678901\r\n") << 2;
    // Quoted fields holding a separator, a line break or doubled quotes are copied as read when
    // they do not match.
    QTest::newRow("quoted fields with separator and line break stay as read")
        << abc << xyz << QByteArray("\"a;b\";\"x\r\ny\";\"say \"\"hi\"\"\";ABC\r\n")
        << QByteArray("\"a;b\";\"x\r\ny\";\"say \"\"hi\"\"\";XYZ\r\n") << 1;
    // The value is ABC1234567 (10), CR LF (2) and 89 (2), which makes fourteen, so it matches. It
    // keeps its quotes, but its inner CR LF is written as LF alone.
    QTest::newRow("line break inside a fourteen-character value")
        << abc << xyz << QByteArray("\"ABC1234567\r\n89\";1\r\n") << QByteArray("\"XYZ1234567\n89\";1\r\n") << 1;
    // After unescaping, the value is ABC1234567, one quote and 890, which is fourteen characters.
    // It is written back quoted, with the quote doubled again.
    QTest::newRow("doubled quote inside a matching value")
        << abc << xyz << QByteArray("\"ABC1234567\"\"890\"\r\n") << QByteArray("\"XYZ1234567\"\"890\"\r\n") << 1;
    // The old code is compared with the unescaped field text A"C, and the replacement is written
    // bare.
    QTest::newRow("old code holding a quote")
        << QStringLiteral("A\"C") << xyz << QByteArray("\"A\"\"C\";x\r\n") << QByteArray("XYZ;x\r\n") << 1;
    QTest::newRow("shorter new code")
        << abc << QStringLiteral("XY") << QByteArray("ABC;ABC12345678901\r\n")
        << QByteArray("XY;XY12345678901\r\n") << 2;
    // An empty replacement turns the bare code field into "" while the prefixed value just loses
    // its first three characters.
    QTest::newRow("empty new code")
        << abc << QString() << QByteArray("ABC;ABC12345678901\r\n") << QByteArray("\"\";12345678901\r\n") << 2;
    // With an empty old code, neither a quoted empty field nor an unquoted empty field counts as a
    // match.
    QTest::newRow("empty old code matches nothing")
        << QString() << xyz << QByteArray("ABC;\"\";;x\r\n") << QByteArray("ABC;\"\";;x\r\n") << 0;
    // A two-character old code matches neither the equal field AB nor the fourteen-character
    // AB345678901234.
    QTest::newRow("two-character old code matches nothing")
        << QStringLiteral("AB") << xyz << QByteArray("AB;ABC;AB345678901234\r\n")
        << QByteArray("AB;ABC;AB345678901234\r\n") << 0;
    // A last line without a line end gets CR LF appended once it has been written.
    QTest::newRow("last line without line end gets one")
        << abc << xyz << QByteArray("a;b\r\nABC;c") << QByteArray("a;b\r\nXYZ;c\r\n") << 1;
    QTest::newRow("quoted last field without line end")
        << abc << xyz << QByteArray("a;\"q;r\"") << QByteArray("a;\"q;r\"\r\n") << 0;
    // Inside quotes, a CR right before the code is not part of the compared value. The field
    // matches, and the CR and the quotes are dropped from the output.
    QTest::newRow("CR before a quoted match is dropped with the quotes")
        << abc << xyz << QByteArray("\"\rABC\";1\r\n") << QByteArray("XYZ;1\r\n") << 1;
    // A lone quote at the end of the file is copied as it is, and a CR LF follows it.
    QTest::newRow("lone quote at the very end")
        << abc << xyz << QByteArray("ABC;\"") << QByteArray("XYZ;\"\r\n") << 1;
    // Zero input bytes stay zero output bytes; no line end is added here.
    QTest::newRow("empty file stays empty") << abc << xyz << QByteArray() << QByteArray() << 0;
    QTest::newRow("empty lines are kept")
        << abc << xyz << QByteArray("a\r\n\r\nABC\r\n") << QByteArray("a\r\n\r\nXYZ\r\n") << 1;
    // Unlike the row at 163, input that ends in a separator gets no CR LF appended.
    QTest::newRow("trailing separator at the very end")
        << abc << xyz << QByteArray("ABC;") << QByteArray("XYZ;") << 1;
    // A CR alone ends a line and is written out as CR LF.
    QTest::newRow("line ended by CR alone gets CR LF")
        << abc << xyz << QByteArray("a\rABC\r") << QByteArray("a\r\nXYZ\r\n") << 1;
    // The quote opened in the second field never closes, so the rest is one field copied as read.
    // The final CR LF comes after it, which leaves two pairs at the end; only the first ABC is
    // counted.
    QTest::newRow("unclosed quote runs to the end")
        << abc << xyz << QByteArray("ABC;\"ABC\r\nABC\r\n") << QByteArray("XYZ;\"ABC\r\nABC\r\n\r\n") << 1;
    QTest::newRow("Windows-1252 letters in other fields")
        << abc << xyz << cp1252(QStringLiteral("Müller;Straße;ABC;€ 5,00;\u201Eja\u201C\r\n"))
        << cp1252(QStringLiteral("Müller;Straße;XYZ;€ 5,00;\u201Eja\u201C\r\n")) << 1;
    // Bytes that, as the row name says, stand for no Windows-1252 letter pass through unchanged
    // next to the rewritten field.
    QTest::newRow("bytes without a Windows-1252 letter")
        << abc << xyz << QByteArray("\x81\x8D\x8F\x90\x9D;ABC\r\n") << QByteArray("\x81\x8D\x8F\x90\x9D;XYZ\r\n")
        << 1;
    // The codes are compared after Windows-1252 decoding, so MÜL matches while the lower-case mül
    // and MUL without the umlaut stay.
    QTest::newRow("old and new code with umlauts")
        << QStringLiteral("MÜL") << QStringLiteral("ÄÖ€")
        << cp1252(QStringLiteral("MÜL;MÜL12345678901;mül;MUL\r\n"))
        << cp1252(QStringLiteral("ÄÖ€;ÄÖ€12345678901;mül;MUL\r\n")) << 2;
}

void TstCompanyCodeRewriter::rewritesFields()
{
    QFETCH(QString, oldCode);
    QFETCH(QString, newCode);
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, expected);
    QFETCH(int, changed);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    writeBytes(dir.filePath("daten.csv"), input);

    CompanyCodeRewriter rewriter(dir.path(), oldCode, newCode);
    // rewriteFile takes a name relative to the folder and returns the outcome instead of reporting
    // through a callback.
    const RewriteOutcome outcome = rewriter.rewriteFile(QStringLiteral("daten.csv"));

    QCOMPARE(outcome.kind, RewriteOutcome::Kind::Rewritten);
    QCOMPARE(outcome.changedValues, changed);
    QCOMPARE(outcome.reportLine,
             QStringLiteral("Datei daten.csv aktualisiert, %1 Werte geändert").arg(changed));
    QCOMPARE(readBytes(dir.filePath("daten.csv")), expected);
    // The backup must hold the original bytes unchanged, including any line ends that the rewrite
    // added or altered.
    QCOMPARE(readBytes(dir.filePath("daten.old")), input);
    // Exactly two entries are allowed, so no temporary file may remain after a successful rewrite.
    QCOMPARE(entriesOf(dir.path()), (QStringList{"daten.csv", "daten.old"}));
}

void TstCompanyCodeRewriter::realisticFileChangesOnlyMatchingFields()
{
    // Reads a sample customer file and its expected result from the data folder set at build time;
    // a missing file shows up as the marker checked below.
    const QByteArray input = readBytes(QStringLiteral(QUENDRA_TEST_DATA "/firma/kunden.csv"));
    const QByteArray expected = readBytes(QStringLiteral(QUENDRA_TEST_DATA "/firma/kunden.expected"));
    QVERIFY(!input.startsWith("<missing"));
    QVERIFY(!expected.startsWith("<missing"));

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    writeBytes(dir.filePath("Kunden.csv"), input);

    // The folder is given with a trailing slash, and files() still lists bare names such as
    // Kunden.csv.
    CompanyCodeRewriter rewriter(dir.path() + u'/', QStringLiteral("ABC"), QStringLiteral("XYZ"));
    QCOMPARE(rewriter.files(), QStringList{"Kunden.csv"});
    bool completed = false;
    const QList<Report> reports = runAll(rewriter, &completed);

    QVERIFY(completed);
    // Seven values in the sample file match, and run reports them in one Rewritten line.
    QCOMPARE(linesOf(reports), QStringList{"Datei Kunden.csv aktualisiert, 7 Werte geändert"});
    QCOMPARE(reports.first().kind, CompanyCodeRewriter::ReportKind::Rewritten);
    QCOMPARE(readBytes(dir.filePath("Kunden.csv")), expected);
    QCOMPARE(readBytes(dir.filePath("Kunden.old")), input);
}

// Many lines, so that fields, CR LF pairs and quoted line breaks fall on the
// edges of the read and write blocks; the expected content is built beside
// the input.
void TstCompanyCodeRewriter::blockBoundaries_data()
{
    QTest::addColumn<int>("padding");
    // Each padding shifts every later byte, so fields, CR LF pairs and quoted breaks land at
    // different offsets relative to the block edges.
    for (int padding : {0, 1, 2, 7, 13, 29})
        QTest::newRow(qPrintable(QStringLiteral("padding %1").arg(padding))) << padding;
}

void TstCompanyCodeRewriter::blockBoundaries()
{
    QFETCH(int, padding);

    // The first line holds only padding bytes and contains no match, so it is copied unchanged
    // into the expected content.
    QByteArray input = QByteArray(padding, 'p') + "\r\n";
    QByteArray expected = input;
    int matches = 0;
    // Lines are added until the input reaches 700 KiB, so that many read and write block edges
    // fall inside the data.
    for (int i = 0; input.size() < 700 * 1024; ++i) {
        // right(11) keeps eleven digits, for example i = 0 gives 10000000000, so "ABC" plus the
        // number is a fourteen-character match.
        const QByteArray number = QByteArray::number(10000000000LL + i).right(11);
        // The filler length cycles from 0 to 36 so that line lengths vary and each line lands
        // differently against the blocks.
        const QByteArray filler(i % 37, char('a' + i % 26));
        // Every fifth line carries a quoted field with a bare LF and a CR LF; the others carry a
        // quoted separator. Neither matches, so both must come through unchanged.
        const QByteArray quotedBreak = i % 5 == 0 ? QByteArray("\"Zeile\neins\r\nzwei\"") : QByteArray("\"x;y\"");
        // ABD plus the number has the right length but the wrong start, so each line has exactly
        // two matches: the bare ABC and ABC plus the number.
        input += "ABC;ABC" + number + ';' + filler + ';' + quotedBreak + ";ABD" + number + "\r\n";
        expected += "XYZ;XYZ" + number + ';' + filler + ';' + quotedBreak + ";ABD" + number + "\r\n";
        matches += 2;
    }

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    writeBytes(dir.filePath("gross.csv"), input);

    CompanyCodeRewriter rewriter(dir.path(), QStringLiteral("ABC"), QStringLiteral("XYZ"));
    const RewriteOutcome outcome = rewriter.rewriteFile(QStringLiteral("gross.csv"));

    QCOMPARE(outcome.kind, RewriteOutcome::Kind::Rewritten);
    QCOMPARE(outcome.changedValues, matches);
    const QByteArray written = readBytes(dir.filePath("gross.csv"));
    // Sizes are compared first so that a length mismatch shows both numbers; full equality is then
    // checked with QVERIFY.
    QCOMPARE(written.size(), expected.size());
    QVERIFY(written == expected);
}

void TstCompanyCodeRewriter::twoFilesAreReportedWithTheirCounts()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The four matches are ABC, ABC00000000001, the quoted "ABC" and ABC99999999999; the quoted
    // one is written back without quotes.
    const QByteArray four("ABC;ABC00000000001\r\n\"ABC\";x;ABC99999999999\r\n");
    // ABCD is four characters long and abc differs in case, so this file changes nothing, yet it
    // is still rewritten and backed up.
    const QByteArray none("a;b;ABCD\r\nabc;1\r\n");
    writeBytes(dir.filePath("vier.csv"), four);
    writeBytes(dir.filePath("keine.csv"), none);

    CompanyCodeRewriter rewriter(dir.path(), QStringLiteral("ABC"), QStringLiteral("QRS"));
    bool completed = false;
    const QList<Report> reports = runAll(rewriter, &completed);

    QVERIFY(completed);
    const QStringList lines = linesOf(reports);
    // A set comparison ignores which file comes first; the order is checked separately in the next
    // step.
    QCOMPARE(QSet<QString>(lines.cbegin(), lines.cend()),
             (QSet<QString>{"Datei vier.csv aktualisiert, 4 Werte geändert",
                            "Datei keine.csv aktualisiert, 0 Werte geändert"}));
    // The lines come in the order of the listing.
    QCOMPARE(lines.first().section(u' ', 1, 1), rewriter.files().first());
    QCOMPARE(readBytes(dir.filePath("vier.csv")), QByteArray("QRS;QRS00000000001\r\nQRS;x;QRS99999999999\r\n"));
    QCOMPARE(readBytes(dir.filePath("keine.csv")), none);
    QCOMPARE(readBytes(dir.filePath("vier.old")), four);
    QCOMPARE(readBytes(dir.filePath("keine.old")), none);
}

void TstCompanyCodeRewriter::emptyOldCodeStillRewritesEveryFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray first("ABC;x\r\n");
    const QByteArray second("\"\";;ABC12345678901");
    writeBytes(dir.filePath("eins.csv"), first);
    writeBytes(dir.filePath("zwei.csv"), second);

    // An empty old code matches nothing, but each file still goes through a rewrite, so backups
    // appear and missing line ends are added.
    CompanyCodeRewriter rewriter(dir.path(), QString(), QStringLiteral("XYZ"));
    bool completed = false;
    QStringList lines = linesOf(runAll(rewriter, &completed));
    lines.sort();

    QVERIFY(completed);
    QCOMPARE(lines, (QStringList{"Datei eins.csv aktualisiert, 0 Werte geändert",
                                 "Datei zwei.csv aktualisiert, 0 Werte geändert"}));
    QCOMPARE(entriesOf(dir.path()), (QStringList{"eins.csv", "eins.old", "zwei.csv", "zwei.old"}));
    QCOMPARE(readBytes(dir.filePath("eins.csv")), first);
    // zwei.csv had no final line end, so the rewrite appends CR LF while its backup keeps the
    // original bytes.
    QCOMPARE(readBytes(dir.filePath("zwei.csv")), second + "\r\n");
    QCOMPARE(readBytes(dir.filePath("zwei.old")), second);
}

void TstCompanyCodeRewriter::noFiles_data()
{
    QTest::addColumn<QStringList>("filesToMake");
    QTest::addColumn<QStringList>("foldersToMake");
    QTest::addColumn<QString>("folderSuffix");

    QTest::newRow("empty folder") << QStringList{} << QStringList{} << QString();
    // Only files that end in .csv count: csv without a dot, daten.csv.bak, a .txt file and a
    // folder named ordner.csv are all ignored.
    QTest::newRow("other files and a folder named .csv")
        << QStringList{"liste.txt", "csv", "daten.csv.bak"} << QStringList{"ordner.csv"} << QString();
    // The suffix points the rewriter at a folder that does not exist, which ends the same way as
    // an empty folder.
    QTest::newRow("missing folder") << QStringList{} << QStringList{} << QStringLiteral("/fehlt");
}

void TstCompanyCodeRewriter::noFiles()
{
    QFETCH(QStringList, filesToMake);
    QFETCH(QStringList, foldersToMake);
    QFETCH(QString, folderSuffix);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    for (const QString &name : filesToMake)
        writeBytes(dir.filePath(name), "ABC\r\n");
    for (const QString &name : foldersToMake)
        QVERIFY(QDir(dir.path()).mkdir(name));
    const QStringList before = entriesOf(dir.path());

    CompanyCodeRewriter rewriter(dir.path() + folderSuffix, QStringLiteral("ABC"), QStringLiteral("XYZ"));
    bool completed = false;
    const QList<Report> reports = runAll(rewriter, &completed);

    QVERIFY(completed);
    // With nothing to do, run completes with exactly one NoFiles report and the folder stays as it
    // was.
    QCOMPARE(reports.size(), 1);
    QCOMPARE(reports.first().line, QStringLiteral("Keine CSV-Dateien gefunden"));
    QCOMPARE(reports.first().kind, CompanyCodeRewriter::ReportKind::NoFiles);
    QCOMPARE(entriesOf(dir.path()), before);
}

void TstCompanyCodeRewriter::listsCsvFilesOnly()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The extension check ignores case, so B.CSV is listed, while d.csv.old, e.old and c.txt are
    // not.
    for (const QString name : {"a.csv", "B.CSV", "c.txt", "d.csv.old", "e.old"})
        writeBytes(dir.filePath(name), "ABC\r\n");
    QVERIFY(QDir(dir.path()).mkdir("f.csv"));

    CompanyCodeRewriter rewriter(dir.path(), QStringLiteral("ABC"), QStringLiteral("XYZ"));
    // folder() returns the given path with a slash appended.
    QCOMPARE(rewriter.folder(), dir.path() + u'/');
    QStringList listed = rewriter.files();
    listed.sort();
    QCOMPARE(listed, (QStringList{"B.CSV", "a.csv"}));

    QVERIFY(runAll(rewriter).size() == 2);
    QCOMPARE(readBytes(dir.filePath("B.CSV")), QByteArray("XYZ\r\n"));
    // The backup of B.CSV is B.old: the extension is replaced by a lower-case .old, whatever case
    // it had.
    QCOMPARE(readBytes(dir.filePath("B.old")), QByteArray("ABC\r\n"));
    QCOMPARE(readBytes(dir.filePath("c.txt")), QByteArray("ABC\r\n"));
}

void TstCompanyCodeRewriter::backupPath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("backup");

    QTest::newRow("csv") << "/d/daten.csv" << "/d/daten.old";
    // Only the extension changes; the upper-case stem DATEN is kept.
    QTest::newRow("capitals") << "/d/DATEN.CSV" << "/d/DATEN.old";
    // Only the part after the last dot of the name is replaced, so the stem kunden.2024 keeps its
    // inner dot.
    QTest::newRow("two dots") << "/d/kunden.2024.csv" << "/d/kunden.2024.old";
    // A dot in the folder part is not an extension; a name without a dot gets .old appended.
    QTest::newRow("dot in the folder only") << "/d.x/daten" << "/d.x/daten.old";
    // A backslash also counts as a folder separator, so the dot in d.x is ignored here as well.
    QTest::newRow("backslash folder") << "C:\\d.x\\daten" << "C:\\d.x\\daten.old";
    // A name that consists only of a dot and an extension is treated as an extension, so .csv
    // becomes .old.
    QTest::newRow("name of a dot and extension") << "/d/.csv" << "/d/.old";
}

void TstCompanyCodeRewriter::backupPath()
{
    QFETCH(QString, path);
    QFETCH(QString, backup);
    QCOMPARE(CompanyCodeRewriter::backupPathFor(path), backup);
}

// A backup left from an earlier run keeps the only copy of the data before
// that run; neither it nor the file may change.
void TstCompanyCodeRewriter::backupNameTakenSkipsFile_data()
{
    QTest::addColumn<QString>("takenBy");
    QTest::newRow("file") << "file";
    QTest::newRow("folder") << "folder";
    QTest::newRow("dangling link") << "link";
}

void TstCompanyCodeRewriter::backupNameTakenSkipsFile()
{
    QFETCH(QString, takenBy);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray current("ABC;2\r\n");
    const QByteArray earlier("ABC;1\r\n");
    const QByteArray other("ABC;3\r\n");
    writeBytes(dir.filePath("a.csv"), current);
    writeBytes(dir.filePath("b.csv"), other);
    // Three kinds of occupant for a.old: a regular file, a folder, and a link that points to a
    // missing target, which still counts as taken.
    if (takenBy == QLatin1String("file"))
        writeBytes(dir.filePath("a.old"), earlier);
    else if (takenBy == QLatin1String("folder"))
        QVERIFY(QDir(dir.path()).mkdir("a.old"));
    else
        QVERIFY(QFile::link(dir.filePath("nirgends"), dir.filePath("a.old")));

    CompanyCodeRewriter rewriter(dir.path(), QStringLiteral("ABC"), QStringLiteral("XYZ"));
    bool completed = false;
    const QList<Report> reports = runAll(rewriter, &completed);

    // Skipping one file neither stops the run nor changes completed; b.csv is still processed.
    QVERIFY(completed);
    QCOMPARE(reports.size(), 2);
    for (const Report &report : reports) {
        if (report.line.contains(QLatin1String("a.csv"))) {
            QCOMPARE(report.line, QStringLiteral("Datei a.csv übersprungen: Sicherungsdatei a.old existiert bereits"));
            QCOMPARE(report.kind, CompanyCodeRewriter::ReportKind::Skipped);
        } else {
            QCOMPARE(report.line, QStringLiteral("Datei b.csv aktualisiert, 1 Werte geändert"));
        }
    }
    QCOMPARE(readBytes(dir.filePath("a.csv")), current);
    // Only a regular-file occupant has content to check; it must still hold the earlier data.
    if (takenBy == QLatin1String("file"))
        QCOMPARE(readBytes(dir.filePath("a.old")), earlier);
    QCOMPARE(readBytes(dir.filePath("b.csv")), QByteArray("XYZ;3\r\n"));
    // a.csv gets no second backup, and b.csv gets its b.old as usual.
    QCOMPARE(entriesOf(dir.path()), (QStringList{"a.csv", "a.old", "b.csv", "b.old"}));
}

// Failures that hit the superuser too: a name so long that no temporary name
// fits beside it, a link to nothing, and a link to content that cannot be read
// (after the temporary file exists).
void TstCompanyCodeRewriter::failureStopsTheRunAndKeepsTheOriginal_data()
{
    QTest::addColumn<QString>("trouble");
    QTest::addColumn<QString>("reasonStart");

    QTest::newRow("name too long for a temporary file")
        << "long" << QStringLiteral("die temporäre Datei lässt sich nicht anlegen (");
    QTest::newRow("link to nothing") << "dangling" << QStringLiteral("sie lässt sich nicht öffnen (");
    QTest::newRow("named pipe") << "pipe" << QStringLiteral("sie ist keine gewöhnliche Datei");
    // The unreadable-content row is added only where /proc/self/mem exists, since the link below
    // needs it as a target.
    if (QFileInfo::exists(QStringLiteral("/proc/self/mem")))
        QTest::newRow("unreadable content") << "unreadable" << QStringLiteral("sie lässt sich nicht lesen (");
}

void TstCompanyCodeRewriter::failureStopsTheRunAndKeepsTheOriginal()
{
    QFETCH(QString, trouble);
    QFETCH(QString, reasonStart);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray content("ABC;1\r\n");
    const QStringList good{"a.csv", "b.csv", "y.csv", "z.csv"};
    for (const QString &name : good)
        writeBytes(dir.filePath(name), content);

    QString badName;
    if (trouble == QLatin1String("long")) {
        // 251 characters plus ".csv" makes a 255-character name, so any longer temporary name next
        // to it cannot be created.
        badName = QString(251, u'k') + QStringLiteral(".csv");
        writeBytes(dir.filePath(badName), content);
    } else if (trouble == QLatin1String("dangling")) {
        badName = QStringLiteral("m.csv");
        QVERIFY(QFile::link(dir.filePath("fehlt.csv.ziel"), dir.filePath(badName)));
    } else if (trouble == QLatin1String("pipe")) {
        // Opening it for reading would wait for a writer forever.
        badName = QStringLiteral("m.csv");
        // A fifo named like a CSV file; the rewriter must reject it as not a regular file without
        // opening it.
        QVERIFY(::mkfifo(QFile::encodeName(dir.filePath(badName)).constData(), 0600) == 0);
    } else {
        badName = QStringLiteral("m.csv");
        // The link resolves to /proc/self/mem, which opens but fails on reading once the temporary
        // file already exists.
        QVERIFY(QFile::link(QStringLiteral("/proc/self/mem"), dir.filePath(badName)));
    }

    CompanyCodeRewriter rewriter(dir.path(), QStringLiteral("ABC"), QStringLiteral("XYZ"));
    // The expected report order follows this listing, so badIndex tells how many files come before
    // the failing one.
    const QStringList order = rewriter.files();
    QCOMPARE(order.size(), good.size() + 1);
    const qsizetype badIndex = order.indexOf(badName);
    QVERIFY(badIndex >= 0);

    // Starts as true so the check below shows that run itself returned false.
    bool completed = true;
    const QList<Report> reports = runAll(rewriter, &completed);

    QVERIFY(!completed);
    // Reports stop at the failing file: one line for each earlier file plus the Error line, and
    // nothing for later files.
    QCOMPARE(reports.size(), badIndex + 1);
    for (qsizetype i = 0; i < badIndex; ++i)
        QCOMPARE(reports.at(i).line, QStringLiteral("Datei %1 aktualisiert, 1 Werte geändert").arg(order.at(i)));
    QCOMPARE(reports.last().kind, CompanyCodeRewriter::ReportKind::Error);
    // The line names the file and then a reason; only the start of the reason is fixed, because
    // the system message in parentheses varies.
    const QString prefix = QStringLiteral("Datei %1 konnte nicht geändert werden: ").arg(badName) + reasonStart;
    QVERIFY2(reports.last().line.startsWith(prefix), qPrintable(reports.last().line));

    // Files before the failing one are rewritten, the ones after it untouched.
    QStringList expectedEntries{badName};
    for (qsizetype i = 0; i < order.size(); ++i) {
        const QString &name = order.at(i);
        if (name == badName)
            continue;
        expectedEntries.append(name);
        if (i < badIndex) {
            QCOMPARE(readBytes(dir.filePath(name)), QByteArray("XYZ;1\r\n"));
            expectedEntries.append(CompanyCodeRewriter::backupPathFor(name));
        } else {
            QCOMPARE(readBytes(dir.filePath(name)), content);
        }
    }
    expectedEntries.sort();
    // No backup and no temporary file is left for the failing file.
    QCOMPARE(entriesOf(dir.path()), expectedEntries);
    // The failing entry itself is unchanged: the long file keeps its bytes, the fifo is still not
    // a regular file, and the links stay links.
    if (trouble == QLatin1String("long"))
        QCOMPARE(readBytes(dir.filePath(badName)), content);
    else if (trouble == QLatin1String("pipe"))
        QVERIFY(!QFileInfo(dir.filePath(badName)).isFile());
    else
        QVERIFY(QFileInfo(dir.filePath(badName)).isSymLink());
}

// The field reader skips NULs and LFs without a CR before them outside
// quotes; a rewrite would run such lines together, so the file is left alone.
void TstCompanyCodeRewriter::fileThatWouldLoseBytesIsSkipped_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<bool>("skipped");

    // Each row marked true holds an LF without a preceding CR or a NUL outside quotes, which the
    // field reader would drop.
    QTest::newRow("LF line ends") << QByteArray("ABC;1\nABC;2\n") << true;
    QTest::newRow("one LF line end at the end") << QByteArray("ABC;1\r\nABC;2\n") << true;
    // The quoted CR belongs to the field, so the LF after the closing quote is an LF alone outside
    // quotes.
    QTest::newRow("LF after a quoted CR") << QByteArray("\"x\r\"\nABC\r\n") << true;
    QTest::newRow("doubled LF") << QByteArray("ABC\r\n\n") << true;
    // The explicit length keeps the NUL byte, which would otherwise end the literal.
    QTest::newRow("NUL outside quotes") << QByteArray("AB\0C;1\r\n", 8) << true;
    QTest::newRow("LF inside quotes is kept") << QByteArray("\"a\nb\";ABC\r\n") << false;
    QTest::newRow("NUL inside quotes is kept") << QByteArray("\"a\0b\";ABC\r\n", 11) << false;
}

void TstCompanyCodeRewriter::fileThatWouldLoseBytesIsSkipped()
{
    QFETCH(QByteArray, input);
    QFETCH(bool, skipped);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    writeBytes(dir.filePath("d.csv"), input);

    CompanyCodeRewriter rewriter(dir.path(), QStringLiteral("ABC"), QStringLiteral("XYZ"));
    bool completed = false;
    const QList<Report> reports = runAll(rewriter, &completed);

    // A skip still counts as a completed run, with exactly one Skipped report.
    QVERIFY(completed);
    QCOMPARE(reports.size(), 1);
    if (skipped) {
        QCOMPARE(reports.first().kind, CompanyCodeRewriter::ReportKind::Skipped);
        QVERIFY2(reports.first().line.startsWith(QStringLiteral("Datei d.csv übersprungen: ")),
                 qPrintable(reports.first().line));
        QCOMPARE(readBytes(dir.filePath("d.csv")), input);
        // A skipped file gets no backup and leaves no temporary file behind.
        QCOMPARE(entriesOf(dir.path()), QStringList{"d.csv"});
    } else {
        QCOMPARE(reports.first().line, QStringLiteral("Datei d.csv aktualisiert, 1 Werte geändert"));
        QByteArray expected = input;
        // ABC appears once in these inputs, so a plain byte replacement produces the expected
        // rewrite.
        expected.replace("ABC", "XYZ");
        QCOMPARE(readBytes(dir.filePath("d.csv")), expected);
    }
}

// The detector sees the file in blocks of any size; its verdict and the
// bytes it passes on must not depend on where the blocks end.
void TstCompanyCodeRewriter::lossDetectorAtEverySplit_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<bool>("dropped");

    QTest::newRow("CR LF line ends") << QByteArray("a;\"b\";c\r\nd\r\n") << false;
    // An LF without a preceding CR outside quotes marks the content as dropped.
    QTest::newRow("LF alone") << QByteArray("a;b\nc") << true;
    QTest::newRow("LF as the first byte") << QByteArray("\nabc") << true;
    QTest::newRow("LF inside quotes") << QByteArray("\"a\nb\";c\r\n") << false;
    QTest::newRow("LF inside quotes after a doubled quote") << QByteArray("\"a\"\"\nb\"\r\n") << false;
    // The CR is inside the quotes, so the LF after the closing quote has no CR directly before it
    // outside quotes.
    QTest::newRow("LF after the closing quote") << QByteArray("\"a\r\"\nb") << true;
    QTest::newRow("LF after quotes that were closed") << QByteArray("\"a\";\"b\"\nc") << true;
    QTest::newRow("NUL outside quotes") << QByteArray("ab\0c\r\n", 6) << true;
    QTest::newRow("NUL inside quotes") << QByteArray("\"a\0b\"\r\n", 7) << false;
    // An unclosed quote keeps every later LF inside quotes, so nothing counts as dropped.
    QTest::newRow("LF in an unclosed quote") << QByteArray("a;\"b\nc\nd") << false;
    // A CR alone is no loss; the rewriter turns it into CR LF.
    QTest::newRow("CR alone") << QByteArray("a\rb\r") << false;
}

void TstCompanyCodeRewriter::lossDetectorAtEverySplit()
{
    QFETCH(QByteArray, input);
    QFETCH(bool, dropped);

    // Every block size from one byte up to the whole input is tried, so each possible split point
    // between two bytes is covered.
    for (qsizetype chunk = 1; chunk <= input.size(); ++chunk) {
        QBuffer source(&input);
        QVERIFY(source.open(QIODevice::ReadOnly));
        // The detector wraps the source device, must be opened itself, and hands on the bytes it
        // reads.
        CsvByteLossDetector detector(source);
        QVERIFY(detector.open());
        QByteArray passed;
        QByteArray block(chunk, Qt::Uninitialized);
        // Reads until read returns zero at the end or a negative value on failure.
        for (qint64 n; (n = detector.read(block.data(), chunk)) > 0;)
            passed.append(block.constData(), n);
        // The detector must pass every byte through unchanged; it only records whether the rewrite
        // would lose any.
        QCOMPARE(passed, input);
        QVERIFY2(detector.bytesDropped() == dropped, qPrintable(QStringLiteral("blocks of %1 bytes").arg(chunk)));
        QVERIFY(!detector.readFailed());
    }
}

void TstCompanyCodeRewriter::refusesCodesBeforeTouchingAnything_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("oldCode");
    QTest::addColumn<QString>("newCode");
    QTest::addColumn<QString>("messageStart");

    QTest::newRow("new code outside Windows-1252")
        << "." << "ABC" << QStringLiteral("A\u0100") << QStringLiteral("Der neue Firmawert „A\u0100“ enthält das Zeichen „\u0100“");
    QTest::newRow("new code with an emoji")
        << "." << "ABC" << QStringLiteral("\U0001F600") << QStringLiteral("Der neue Firmawert „\U0001F600“ enthält das Zeichen „\U0001F600“");
    QTest::newRow("old code outside Windows-1252")
        << "." << QStringLiteral("\u4E2D") << "XYZ" << QStringLiteral("Der alte Firmawert „\u4E2D“ enthält das Zeichen „\u4E2D“");
    // An empty folder string is refused with its own message before the codes matter.
    QTest::newRow("no folder") << "" << "ABC" << "XYZ" << QStringLiteral("Es ist kein Verzeichnis angegeben.");
}

void TstCompanyCodeRewriter::refusesCodesBeforeTouchingAnything()
{
    QFETCH(QString, folder);
    QFETCH(QString, oldCode);
    QFETCH(QString, newCode);
    QFETCH(QString, messageStart);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    writeBytes(dir.filePath("a.csv"), "ABC\r\n");
    // Only the no-folder row passes an empty path; the others point at the temporary folder that
    // holds a.csv.
    const QString target = folder.isEmpty() ? folder : dir.path();

    // The constructor is expected to throw QuendraError, so no rewriter exists to touch the files.
    try {
        CompanyCodeRewriter rewriter(target, oldCode, newCode);
        QFAIL("the codes were accepted");
    } catch (const QuendraError &error) {
        QVERIFY2(error.message().startsWith(messageStart), qPrintable(error.message()));
    }
    // After the refusal, the folder must hold only the original file with its original bytes.
    QCOMPARE(entriesOf(dir.path()), QStringList{"a.csv"});
    QCOMPARE(readBytes(dir.filePath("a.csv")), QByteArray("ABC\r\n"));
}

void TstCompanyCodeRewriter::keepsPermissions()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("rechte.csv");
    writeBytes(path, "ABC\r\n");
    // Sets a distinctive mode, 0640, so the rewritten file can be checked for carrying it over.
    QVERIFY(::chmod(QFile::encodeName(path).constData(), 0640) == 0);

    CompanyCodeRewriter rewriter(dir.path(), QStringLiteral("ABC"), QStringLiteral("XYZ"));
    QCOMPARE(rewriter.rewriteFile(QStringLiteral("rechte.csv")).changedValues, 1);

    struct stat info {};
    QVERIFY(::stat(QFile::encodeName(path).constData(), &info) == 0);
    // The mask 07777 compares the permission bits together with the setuid, setgid and sticky
    // bits.
    QCOMPARE(int(info.st_mode & 07777), 0640);
    QCOMPARE(readBytes(path), QByteArray("XYZ\r\n"));
}

// A CSV file that is a link to a file elsewhere: the link becomes the backup,
// so the file it points to keeps the old content, as with a plain rename.
void TstCompanyCodeRewriter::linkedFileKeepsItsTarget()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkdir("csv"));
    const QString target = dir.filePath("ziel.daten");
    writeBytes(target, "ABC;1\r\n");
    // The CSV name in the csv subfolder is a symbolic link to a file outside that folder.
    QVERIFY(QFile::link(target, dir.filePath("csv/verweis.csv")));

    CompanyCodeRewriter rewriter(dir.filePath("csv"), QStringLiteral("ABC"), QStringLiteral("XYZ"));
    QCOMPARE(rewriter.rewriteFile(QStringLiteral("verweis.csv")).changedValues, 1);

    // Reading through the name now gives the new content, while the backup name gives the old
    // content through the link.
    QCOMPARE(readBytes(dir.filePath("csv/verweis.csv")), QByteArray("XYZ;1\r\n"));
    QCOMPARE(readBytes(dir.filePath("csv/verweis.old")), QByteArray("ABC;1\r\n"));
    // The link target itself is not written to.
    QCOMPARE(readBytes(target), QByteArray("ABC;1\r\n"));
}

void TstCompanyCodeRewriter::reportTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    // confirmationText builds the question shown before a run, with the number of files filled in.
    QTest::newRow("question") << CompanyCodeRewriter::confirmationText(12)
                              << QStringLiteral("Firma in 12 Dateien ändern?");
    QTest::newRow("rewritten") << CompanyCodeRewriter::rewrittenText("x.csv", 1234)
                               << QStringLiteral("Datei x.csv aktualisiert, 1234 Werte geändert");
    // A %2 inside a file name is kept as it is and is not taken as a placeholder for the count.
    QTest::newRow("placeholder in a file name")
        << CompanyCodeRewriter::rewrittenText("50%2.csv", 3) << QStringLiteral("Datei 50%2.csv aktualisiert, 3 Werte geändert");
    // Placeholder-like text in both the CSV name and the backup name must also come through as it
    // is.
    QTest::newRow("skipped") << CompanyCodeRewriter::backupExistsText("a%2.csv", "a%2.old")
                             << QStringLiteral("Datei a%2.csv übersprungen: Sicherungsdatei a%2.old existiert bereits");
    // Fixed text; it matches the line that run reports for an empty or missing folder.
    QTest::newRow("no files") << CompanyCodeRewriter::noFilesText() << QStringLiteral("Keine CSV-Dateien gefunden");
}

void TstCompanyCodeRewriter::reportTexts()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(text, expected);
}

namespace {

// Stopped once `stopAfter` files have been announced and handled.
class StopAfterFiles : public BlockingWork
{
public:
    // stopAfter is the number of files that may be announced and handled before cancelled() turns
    // true.
    explicit StopAfterFiles(int stopAfter) : m_stopAfter(stopAfter) {}
    // The connection overload just runs the work, so the rewrite does not depend on a database
    // here.
    void run(SqlConnection &, const std::function<void()> &work) override { work(); }
    // Counts calls so the test can check that the whole run happens in one call without a
    // connection.
    void runWithoutConnection(const std::function<void()> &work) override
    {
        ++runs;
        work();
    }
    // Example with stopAfter 1: the first announcement makes the count 1, which is not cancelled,
    // so that file is handled; the second makes it 2, which is above 1, so the run stops before
    // the second file.
    bool cancelled() const override { return m_announced > m_stopAfter; }
    // Records each progress text and counts it as one announcement; cancelled() reads that count.
    void showProgress(const QString &text) override
    {
        progress << text;
        ++m_announced;
    }

    QStringList progress;
    int runs = 0;

private:
    int m_stopAfter;
    int m_announced = 0;
};

} // namespace

void TstCompanyCodeRewriter::stopEndsTheRunBeforeTheNextFile_data()
{
    QTest::addColumn<int>("stopAfter");
    // Rows 0, 1 and 3 cover a stop before any file, a stop in the middle and no stop for three
    // files.
    QTest::newRow("before the first file") << 0;
    QTest::newRow("after one file") << 1;
    QTest::newRow("after the last file") << 3;
}

void TstCompanyCodeRewriter::stopEndsTheRunBeforeTheNextFile()
{
    QFETCH(int, stopAfter);
    QTemporaryDir dir;
    const QByteArray content("ABC;1\r\n");
    for (const char *name : {"a.csv", "b.csv", "c.csv"}) {
        QFile file(dir.filePath(QLatin1String(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    CompanyCodeRewriter rewriter(dir.path(), QStringLiteral("ABC"), QStringLiteral("XYZ"));
    const QStringList files = rewriter.files();
    StopAfterFiles work(stopAfter);
    QList<Report> reports;
    // This run overload takes the BlockingWork, which announces each file and checks cancelled()
    // before handling it.
    const bool completed = rewriter.run(
        [&reports](const QString &line, CompanyCodeRewriter::ReportKind kind) { reports.append({line, kind}); }, work);

    // The rewrite runs once inside runWithoutConnection.
    QCOMPARE(work.runs, 1);
    // Only stopAfter 3 lets all three files finish, so only then does run return true.
    QCOMPARE(completed, stopAfter >= 3);
    // There are stopAfter + 1 announcements, capped at three files. For example, stopAfter 0 gives
    // one announcement and then the stop.
    QCOMPARE(work.progress.size(), qMin(stopAfter + 1, 3));
    // The progress text gives the position, the total and the listed file name, for example "Datei
    // 1 von 3: " followed by the name.
    QCOMPARE(work.progress.at(0), QStringLiteral("Datei 1 von 3: ") + files.at(0));
    // There is one Rewritten line per handled file plus one Stopped line; with no stop, there are
    // just the three Rewritten lines.
    QCOMPARE(reports.size(), qMin(stopAfter + 1, 3));
    for (int i = 0; i < 3; ++i) {
        const bool done = i < stopAfter;
        // A file has a backup and new content exactly when it was handled before the stop.
        QCOMPARE(QFile::exists(dir.filePath(CompanyCodeRewriter::backupPathFor(files.at(i)))), done);
        QFile file(dir.filePath(files.at(i)));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), done ? QByteArray("XYZ;1\r\n") : content);
        if (done)
            QCOMPARE(reports.at(i).line, CompanyCodeRewriter::rewrittenText(files.at(i), 1));
    }
    if (!completed) {
        QCOMPARE(reports.last().kind, CompanyCodeRewriter::ReportKind::Stopped);
        // The stop line counts the files handled before cancellation.
        QCOMPARE(reports.last().line, QStringLiteral("Abgebrochen nach %1 von 3 Dateien.").arg(stopAfter));
    }
    // Nothing but the files and their backups: no temporary file is left.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 3 + qMin(stopAfter, 3));
}

// Creates a non-GUI application and runs the slots of this test object.
QTEST_GUILESS_MAIN(TstCompanyCodeRewriter)
#include "tst_companycoderewriter.moc"
