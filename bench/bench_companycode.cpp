// Company-code rewrite of a CSV folder: generates a folder of realistic CSV
// files (about 200 MB unless a size in MB is given as the first argument),
// times the field reader alone and then the whole rewrite, and checks the
// rewritten files against the content expected while generating.

#include "common/Error.h"
#include "common/Windows1252.h"
#include "exchange/CompanyCodeRewriter.h"
#include "exchange/CsvField.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// The requested total size is split evenly over this many files, so 200 MB gives four files of
// 50,000,000 bytes each.
constexpr int kFiles = 4;

// Processor time of this process (user and system), which other programs
// running on the machine do not inflate the way they inflate wall time.
double cpuSeconds()
{
    // User and system time are summed, and each timeval becomes seconds plus microseconds divided
    // by 1e6.
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval &t) { return double(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Holds everything the check needs afterwards: the file's size, how many values in it should
// change, and the SHA-1 of its expected rewritten content.
struct GeneratedFile {
    QString name;
    qint64 bytes = 0;
    int matches = 0;
    QByteArray expectedHash;
};

// Fields of one export line: company code, 14-character account with the
// code in front, names with umlauts (some quoted, some with ";" or a line
// break), decimals with commas, dates, and notes with doubled quotes.
class LineMaker
{
public:
    // Builds one row twice, as written to the file and as it should read after the rewrite, so the
    // expected content is known without running the rewriter. The row number alone decides every
    // field, so the same i always gives the same line.
    void make(qint64 i, QByteArray &line, QByteArray &rewritten, int &matches)
    {
        // Rows with i % 3 == 2 carry "ABD", which shares two letters with the old code but must
        // stay unchanged. The other two of every three rows carry "ABC".
        const bool ours = i % 3 != 2;          // two of three rows carry the old code
        const QByteArray code = ours ? "ABC" : "ABD";
        const QByteArray newCode = ours ? "XYZ" : "ABD";
        // i * 7919 is reduced modulo 90,000,000,000 before 10,000,000,000 is added, so the number
        // always has 11 digits. For i = 1 it is 10000007919, and with the 3-character code in
        // front the account is 14 characters.
        const QByteArray account = QByteArray::number(10000000000LL + i * 7919 % 90000000000LL);

        line.clear();
        rewritten.clear();
        auto both = [&](const QByteArray &original, const QByteArray &changed) {
            line += original;
            rewritten += changed;
        };
        auto same = [&](const QByteArray &text) { both(text, text); };

        // Every tenth row quotes its company code, to cover quoted fields. A non-matching quoted
        // code keeps its quotes.
        if (i % 10 == 0)
            both("\"" + code + "\";", ours ? newCode + ';' : "\"" + code + "\";"); // a quoted match loses its quotes
        else
            both(code + ';', newCode + ';');
        same(QByteArray::number(100000 + i) + ';');
        // The account begins with the code, so a matching row changes here as well as in the first
        // field.
        both(code + account + ';', newCode + account + ';');
        // The row number modulo each list's size picks names, places and notes, cycling through
        // all entries.
        same(m_names[i % m_names.size()] + ';');
        same(m_places[i % m_places.size()] + ';');
        // The amount uses a decimal comma, e.g. i = 12 gives "12,22".
        same(QByteArray::number(i % 100000) + ',' + QByteArray::number(10 + i % 90) + ';');
        same(QByteArray::number(i % 17) + ",5;");
        // Day 1..28 is valid in every month; the year runs from 1995 to 2024.
        same(QByteArray::number(1 + i % 28).rightJustified(2, '0') + '.'
             + QByteArray::number(1 + i % 12).rightJustified(2, '0') + '.' + QByteArray::number(1995 + i % 30)
             + ';');
        same(m_notes[i % m_notes.size()] + ';');
        same(i % 4 == 0 ? QByteArray("ABC12") : QByteArray("offen")); // five characters: no match
        same("\r\n");
        // Each "ABC" row changes exactly two values, the first field and the account prefix. That
        // is the total compared with the rewriter's report.
        if (ours)
            matches += 2;
    }

private:
    // The quoted entries bring a ";" and a line break inside a field, so a reader that splits
    // naively on either would miscount fields.
    QList<QByteArray> m_names{
        Windows1252::encodeOrThrow(u"Müller & Söhne GmbH"),
        Windows1252::encodeOrThrow(u"\"Bäckerei Groß; Filiale Süd\""),
        "Schmidt",
        Windows1252::encodeOrThrow(u"\"Weiß\nHinterhaus\""),
        "\"Meier KG\"",
    };
    QList<QByteArray> m_places{Windows1252::encodeOrThrow(u"Köln"), "Berlin", "\"\"",
                               Windows1252::encodeOrThrow(u"Düsseldorf"), "Hamburg"};
    // The notes include an empty field, doubled quotes inside a quoted field, and a quoted number
    // with leading zeros.
    QList<QByteArray> m_notes{"", "\"Lieferung \"\"Express\"\"\"", "Rechnung folgt", "\"007\"",
                              Windows1252::encodeOrThrow(u"\"Rückfrage bei Hr. Özdemir\"")};
};

// row is shared by all calls, so line numbers continue from file to file and the whole folder has
// distinct rows.
GeneratedFile generate(const QString &path, qint64 targetBytes, qint64 &row)
{
    GeneratedFile file;
    file.name = QFileInfo(path).fileName();
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw QuendraError(QStringLiteral("Kann %1 nicht anlegen: %2").arg(path, out.errorString()));

    // The expected file is only ever hashed block by block, so it is never held whole in memory.
    QCryptographicHash expected(QCryptographicHash::Sha1);
    LineMaker maker;
    QByteArray block, rewrittenBlock, line, rewritten;
    const QByteArray header("FIRMA;BELEGNR;KONTO;NAME;ORT;BETRAG;MENGE;DATUM;BEMERKUNG;STATUS\r\n");
    block += header;
    rewrittenBlock += header;
    // The size is checked before each line is added, so a file ends with the first line that
    // reaches or passes targetBytes and can exceed it by up to one line.
    while (file.bytes + block.size() < targetBytes) {
        maker.make(row++, line, rewritten, file.matches);
        block += line;
        rewrittenBlock += rewritten;
        // Writes and hashes in pieces of 1 << 20 = 1,048,576 bytes or more. The original and
        // expected blocks are flushed together, so the hash covers the same lines in the same
        // order.
        if (block.size() >= (1 << 20)) {
            out.write(block);
            expected.addData(rewrittenBlock);
            file.bytes += block.size();
            block.clear();
            rewrittenBlock.clear();
        }
    }
    // The last, partial block still has to be written and hashed, or the file would end short of
    // the hash.
    out.write(block);
    expected.addData(rewrittenBlock);
    file.bytes += block.size();
    file.expectedHash = expected.result();
    return file;
}

// Returns an empty array when the file cannot be opened. That never equals a 20-byte SHA-1 result,
// so a missing file counts as differing.
QByteArray hashOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(&file);
    return hash.result();
}

// The field reader alone over the same files, for comparison.
void timeReadOnly(const QString &folder, const QList<GeneratedFile> &files, qint64 &fields, double &wall,
                  double &cpu)
{
    QElapsedTimer timer;
    timer.start();
    const double cpuStart = cpuSeconds();
    fields = 0;
    for (const GeneratedFile &generated : files) {
        QFile file(folder + u'/' + generated.name);
        // Opens without QFile's own buffering, the same as the copy below, so the reader is
        // measured on its own reading.
        if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
            throw QuendraError(file.errorString());
        CsvByteReader reader(file);
        CsvFieldRead field;
        // A do-while makes at least one call even for an empty file. The count includes the final
        // call that reports the end of the file.
        do {
            ReadCsvField(reader, ';', field);
            ++fields;
        } while (!field.endOfFile);
    }
    wall = timer.nsecsElapsed() / 1e9;
    cpu = cpuSeconds() - cpuStart;
}

// A plain copy of the same files through the same kind of temporary file,
// block by block and flushed to disk: what writing the folder costs at least.
void timeCopy(const QString &folder, const QList<GeneratedFile> &files, double &wall, double &cpu)
{
    QElapsedTimer timer;
    timer.start();
    const double cpuStart = cpuSeconds();
    // One 256 KiB buffer is reused for every read and write of every file.
    QByteArray block(256 * 1024, Qt::Uninitialized);
    for (const GeneratedFile &generated : files) {
        QFile in(folder + u'/' + generated.name);
        QFile out(folder + u'/' + generated.name + QStringLiteral(".kopie"));
        if (!in.open(QIODevice::ReadOnly | QIODevice::Unbuffered)
            || !out.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            throw QuendraError(QStringLiteral("Kopie: %1 %2").arg(in.errorString(), out.errorString()));
        for (qint64 n; (n = in.read(block.data(), block.size())) > 0;)
            out.write(block.constData(), n);
        // fsync makes the copy pay for reaching the disk, not just the page cache. Without it the
        // baseline would look cheaper than a rewrite that has to reach the disk.
        if (!out.flush() || ::fsync(out.handle()) != 0)
            throw QuendraError(QStringLiteral("Kopie: %1").arg(out.errorString()));
        out.close();
        // The copy is deleted at once, so the folder holds only the generated files when the
        // rewriter scans it.
        QFile::remove(out.fileName());
    }
    wall = timer.nsecsElapsed() / 1e9;
    cpu = cpuSeconds() - cpuStart;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // A non-numeric argument parses as 0, which the check below turns into the usage message.
    const qint64 totalMb = argc > 1 ? QByteArray(argv[1]).toLongLong() : 200;
    if (totalMb <= 0) {
        std::fprintf(stderr, "Aufruf: bench_companycode [MB]\n");
        return 2;
    }

    try {
        QTemporaryDir dir;
        if (!dir.isValid())
            throw QuendraError(QStringLiteral("Kein temporäres Verzeichnis"));
        // To look at the files afterwards.
        if (qEnvironmentVariableIsSet("QUENDRA_BENCH_KEEP")) {
            dir.setAutoRemove(false);
            std::printf("folder kept: %s\n", qPrintable(dir.path()));
        }

        QList<GeneratedFile> files;
        qint64 row = 0;
        qint64 totalBytes = 0;
        int expectedMatches = 0;
        for (int i = 0; i < kFiles; ++i) {
            files.append(generate(dir.filePath(QStringLiteral("tabelle%1.csv").arg(i)),
                                  totalMb * 1000 * 1000 / kFiles, row));
            totalBytes += files.last().bytes;
            expectedMatches += files.last().matches;
        }
        // These are decimal megabytes (1e6 bytes), matching how the target size was computed.
        const double mb = totalBytes / 1e6;
        std::printf("folder: %d files, %.1f MB, %lld lines, %d values to change\n", kFiles, mb,
                    static_cast<long long>(row), expectedMatches);

        qint64 fields = 0;
        double wall = 0, cpu = 0;
        timeReadOnly(dir.path(), files, fields, wall, cpu);
        std::printf("ReadCsvField alone: wall %.3f s = %.0f MB/s, cpu %.3f s = %.0f MB/s (%.1f M fields)\n", wall,
                    mb / wall, cpu, mb / cpu, fields / 1e6);

        timeCopy(dir.path(), files, wall, cpu);
        std::printf("plain copy with fsync: wall %.3f s = %.0f MB/s, cpu %.3f s = %.0f MB/s\n", wall, mb / wall,
                    cpu, mb / cpu);

        // Rewrites "ABC" to "XYZ" in the files of the folder; "ABD" rows and the five-character
        // "ABC12" must stay untouched.
        CompanyCodeRewriter rewriter(dir.path(), QStringLiteral("ABC"), QStringLiteral("XYZ"));
        int changed = 0;
        bool failed = false;
        QElapsedTimer timer;
        timer.start();
        const double cpuStart = cpuSeconds();
        // For a Rewritten report, the count is the second space-separated word after the first
        // comma. Any other kind marks the run as failed and is printed.
        rewriter.run([&](const QString &line, CompanyCodeRewriter::ReportKind kind) {
            if (kind == CompanyCodeRewriter::ReportKind::Rewritten)
                changed += line.section(u',', 1).section(u' ', 1, 1).toInt();
            else
                failed = true;
            if (kind != CompanyCodeRewriter::ReportKind::Rewritten)
                std::fprintf(stderr, "%s\n", qPrintable(line));
        });
        wall = timer.nsecsElapsed() / 1e9;
        cpu = cpuSeconds() - cpuStart;
        std::printf("rewrite: wall %.3f s = %.0f MB/s, cpu %.3f s = %.0f MB/s\n", wall, mb / wall, cpu, mb / cpu);

        // Passing needs no failure report, exactly the generated number of changes, each file's
        // SHA-1 equal to the expected one, and a backup as large as the original.
        bool correct = !failed && changed == expectedMatches;
        for (const GeneratedFile &generated : files) {
            const QString path = dir.filePath(generated.name);
            if (hashOf(path) != generated.expectedHash) {
                std::fprintf(stderr, "%s: content differs from the expected one\n", qPrintable(generated.name));
                correct = false;
            }
            // A backup whose size differs from the generated file, or that is missing (size 0),
            // fails the check.
            if (QFileInfo(CompanyCodeRewriter::backupPathFor(path)).size() != generated.bytes) {
                std::fprintf(stderr, "%s: backup missing or of the wrong size\n", qPrintable(generated.name));
                correct = false;
            }
        }
        std::printf("check: %d of %d values changed, contents %s\n", changed, expectedMatches,
                    correct ? "as expected" : "WRONG");
        return correct ? 0 : 1;
    } catch (const QuendraError &error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.message()));
        return 1;
    }
}
