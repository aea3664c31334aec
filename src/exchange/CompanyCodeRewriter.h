#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class BlockingWork;
class CsvByteLossDetector;
class CsvByteReader;
class FileReplacement;

// What happened to one CSV file.
struct RewriteOutcome {
    enum class Kind {
        Rewritten, // new content in place, the old one kept as the backup
        Skipped    // nothing touched (backup name taken, or the file would be damaged)
    };
    Kind kind = Kind::Rewritten;
    int changedValues = 0;
    QString reportLine;
};

// Replaces one company code by another in every CSV file of a folder.
//
// A matching value is a field value whose first three characters equal the
// old code exactly and whose length is exactly 3 or 14; it becomes the new
// code followed by the value's characters from the fourth on. Every other
// field is written back byte for byte as it was read. Files are Windows-1252.
//
// Each file is rewritten into a temporary file beside it; only when that is
// complete is the original kept as "name.old" (a hard link, or a copy) and
// the new content renamed over the original, so a failure never loses a file.
// A file whose backup name is already taken is left alone, and so is a file
// with LF-only line ends or NUL bytes outside quotes, which the field reader
// would drop, running its lines together.
//
// The class asks nothing: the caller asks the user first, with the texts
// offered here.
class CompanyCodeRewriter
{
public:
    enum class ReportKind {
        NoFiles,   // "Keine CSV-Dateien gefunden"
        Rewritten, // one file done
        Skipped,   // one file left alone, the run goes on
        Error,     // one file failed; the run ended there
        Stopped    // the user stopped the run; the line says after how many files
    };
    using ReportSink = std::function<void(const QString &line, ReportKind kind)>;

    // Throws QuendraError when a code holds a character that Windows-1252
    // cannot hold (the old one could never match, the new one never be
    // written), before anything is touched.
    CompanyCodeRewriter(const QString &folder, const QString &oldCode, const QString &newCode);
    ~CompanyCodeRewriter();

    CompanyCodeRewriter(const CompanyCodeRewriter &) = delete;
    CompanyCodeRewriter &operator=(const CompanyCodeRewriter &) = delete;

    // The folder as given, with a trailing "/" added when it ends in neither "/" nor "\".
    const QString &folder() const { return m_folder; }

    // The names (without folder) of the files matching "*.csv" in the folder,
    // in the order the file system lists them. Listed on the first call and
    // kept, so the count the user confirmed is the list that gets rewritten.
    const QStringList &files();

    // Rewrites one file of the folder (name without folder). Returns the
    // report line; throws QuendraError, naming the file and the reason, when
    // the file cannot be rewritten. The original is then untouched.
    RewriteOutcome rewriteFile(const QString &fileName);

    // Rewrites every listed file in order and hands each report line to
    // `sink` as soon as it is known. Stops at the first file that fails,
    // after handing on its error line, and returns false; files after it
    // stay untouched. With no files it reports "Keine CSV-Dateien gefunden".
    bool run(const ReportSink &sink);
    // The same through `work` (a window runs it on a worker thread, and
    // `sink` is then called there): before each file it tells which file
    // comes, and once the user has stopped the work it hands on
    // "Abgebrochen nach 3 von 10 Dateien." and returns false. A file is never
    // left half done: the one being rewritten is finished first.
    bool run(const ReportSink &sink, BlockingWork &work);

    // The texts the callers show.
    static QString confirmationText(int fileCount);
    static QString noFilesText();
    static QString rewrittenText(const QString &fileName, int changedValues);
    static QString backupExistsText(const QString &fileName, const QString &backupName);
    static QString stoppedText(int done, int total);

    // "name.old": the path with its extension replaced by ".old".
    static QString backupPathFor(const QString &path);

private:
    bool rewriteAll(const QStringList &names, const ReportSink &sink, BlockingWork &work);
    // The number of changed values, or nothing when the file holds bytes
    // that a field-by-field rewrite would lose.
    std::optional<int> rewriteContent(CsvByteReader &reader, const CsvByteLossDetector &lossCheck,
                                      FileReplacement &target);
    bool isBareOldCode(const QByteArray &fieldText) const;
    bool mayMatch(const QByteArray &fieldText) const;
    bool matchingRest(const QByteArray &fieldText, QString &rest) const;
    void encodeReplacement(QStringView rest, QString &scratch, QByteArray &fieldText) const;

    QString m_folder;
    QString m_oldCode;
    QString m_newCode;
    QByteArray m_oldBytes;
    QByteArray m_codeReplacement; // what a value equal to the old code becomes
    bool m_canMatch = false;
    bool m_listed = false;
    QStringList m_files;
};
