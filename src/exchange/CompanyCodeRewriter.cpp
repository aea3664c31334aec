#include "exchange/CompanyCodeRewriter.h"

#include "common/Error.h"
#include "common/FileUtils.h"
#include "common/Windows1252.h"
#include "console/BlockingWork.h"
#include "exchange/CsvByteLossDetector.h"
#include "exchange/CsvField.h"
#include "exchange/FileReplacement.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cstring>
#include <sys/stat.h>

namespace {

constexpr char kSeparator = ';';
constexpr qsizetype kCodeLength = 3;
constexpr qsizetype kLongValueLength = 14;
// The new content goes to disk in blocks of this size.
constexpr qsizetype kWriteBlock = 256 * 1024;

// The character of `text` at `index`, both halves of a surrogate pair.
QString characterAt(const QString &text, qsizetype index)
{
    const bool pair = text.at(index).isHighSurrogate() && index + 1 < text.size();
    return text.mid(index, pair ? 2 : 1);
}

QByteArray encodeCode(const QString &code, const QString &problemText)
{
    QByteArray bytes;
    qsizetype bad = -1;
    if (!Windows1252::encode(code, bytes, &bad))
        throw QuendraError(problemText.arg(code, characterAt(code, bad)));
    return bytes;
}

QString completedFolder(const QString &folder)
{
    if (folder.isEmpty())
        throw QuendraError(QCoreApplication::translate("CompanyCodeRewriter", "Es ist kein Verzeichnis angegeben."));
    if (folder.endsWith(u'/') || folder.endsWith(u'\\'))
        return folder;
    return folder + u'/';
}

// Anything at that name counts, a dangling link or a folder too: it is not
// ours to replace.
bool nameTaken(const QString &path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

QuendraError fileFailure(const QString &fileName, const QString &reason)
{
    return QuendraError(QCoreApplication::translate("CompanyCodeRewriter", "Datei %1 konnte nicht geändert werden: %2")
                            .arg(fileName, reason));
}

// Collects the new content and hands it to the file in large blocks, so
// that a field costs a copy into memory and not a call into the system.
class BlockWriter
{
public:
    explicit BlockWriter(FileReplacement &target)
        : m_target(target)
        , m_block(kWriteBlock, Qt::Uninitialized)
        , m_data(m_block.data())
    {
    }

    void append(const char *data, qsizetype size)
    {
        if (size > kWriteBlock - m_used) [[unlikely]] {
            flush();
            if (size >= kWriteBlock) {
                m_target.write(QByteArrayView(data, size));
                return;
            }
        }
        std::memcpy(m_data + m_used, data, size_t(size));
        m_used += size;
    }

    void append(char c)
    {
        if (m_used == kWriteBlock) [[unlikely]]
            flush();
        m_data[m_used++] = c;
    }

    void flush()
    {
        if (m_used > 0)
            m_target.write(QByteArrayView(m_data, m_used));
        m_used = 0;
    }

private:
    FileReplacement &m_target;
    QByteArray m_block;
    char *m_data;
    qsizetype m_used = 0;
};

QString bytesWouldBeLostText(const QString &fileName)
{
    return QCoreApplication::translate(
               "CompanyCodeRewriter",
               "Datei %1 übersprungen: Sie enthält Zeilenumbrüche ohne CR oder NUL-Zeichen außerhalb "
               "von Anführungszeichen, die beim Umschreiben verloren gingen")
        .arg(fileName);
}

} // namespace

CompanyCodeRewriter::CompanyCodeRewriter(const QString &folder, const QString &oldCode, const QString &newCode)
    : m_folder(completedFolder(folder))
    , m_oldCode(oldCode)
    , m_newCode(newCode)
{
    m_oldBytes = encodeCode(oldCode,
                            QCoreApplication::translate("CompanyCodeRewriter",
                                                        "Der alte Firmawert \u201E%1\u201C enthält das Zeichen "
                                                        "\u201E%2\u201C, das in CSV-Dateien (Windows-1252) nicht "
                                                        "vorkommen kann."));
    encodeCode(newCode,
               QCoreApplication::translate("CompanyCodeRewriter",
                                           "Der neue Firmawert \u201E%1\u201C enthält das Zeichen \u201E%2\u201C, "
                                           "das in CSV-Dateien (Windows-1252) nicht geschrieben werden kann."));
    // A value matches when its first three characters equal the old code, so
    // a code of any other length matches nothing.
    m_canMatch = m_oldCode.size() == kCodeLength;
    QString scratch;
    encodeReplacement(QStringView(), scratch, m_codeReplacement);
}

CompanyCodeRewriter::~CompanyCodeRewriter() = default;

const QStringList &CompanyCodeRewriter::files()
{
    if (!m_listed) {
        FindFiles(m_files, m_folder + QStringLiteral("*.csv"), ffFilesOnly, true);
        m_listed = true;
    }
    return m_files;
}

QString CompanyCodeRewriter::confirmationText(int fileCount)
{
    return QCoreApplication::translate("CompanyCodeRewriter", "Firma in %1 Dateien ändern?").arg(fileCount);
}

QString CompanyCodeRewriter::noFilesText()
{
    return QStringLiteral("Keine CSV-Dateien gefunden");
}

QString CompanyCodeRewriter::rewrittenText(const QString &fileName, int changedValues)
{
    return QCoreApplication::translate("CompanyCodeRewriter", "Datei %1 aktualisiert, %2 Werte geändert")
        .arg(fileName, QString::number(changedValues));
}

QString CompanyCodeRewriter::backupExistsText(const QString &fileName, const QString &backupName)
{
    return QCoreApplication::translate("CompanyCodeRewriter",
                                       "Datei %1 übersprungen: Sicherungsdatei %2 existiert bereits")
        .arg(fileName, backupName);
}

QString CompanyCodeRewriter::stoppedText(int done, int total)
{
    return QCoreApplication::translate("CompanyCodeRewriter", "Abgebrochen nach %1 von %2 Dateien.").arg(done).arg(total);
}

QString CompanyCodeRewriter::backupPathFor(const QString &path)
{
    const qsizetype nameStart = qMax(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\')) + 1;
    const qsizetype dot = path.lastIndexOf(u'.');
    const QString stem = dot >= nameStart ? path.left(dot) : path;
    return stem + QStringLiteral(".old");
}

RewriteOutcome CompanyCodeRewriter::rewriteFile(const QString &fileName)
{
    // The folder part may end in "\" as typed; the file system wants "/".
    QString folder = m_folder;
    folder.replace(u'\\', u'/');
    const QString path = folder + fileName;
    const QString backupPath = backupPathFor(path);

    RewriteOutcome outcome;
    if (nameTaken(backupPath)) {
        outcome.kind = RewriteOutcome::Kind::Skipped;
        outcome.reportLine = backupExistsText(fileName, QFileInfo(backupPath).fileName());
        return outcome;
    }

    const QFileInfo info(path);
    if (info.exists() && !info.isFile())
        throw fileFailure(fileName,
                          QCoreApplication::translate("CompanyCodeRewriter", "sie ist keine gewöhnliche Datei"));

    QFile source(path);
    if (!source.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        throw fileFailure(fileName,
                          QCoreApplication::translate("CompanyCodeRewriter", "sie lässt sich nicht öffnen (%1)")
                              .arg(source.errorString()));
    }
    CsvByteLossDetector lossCheck(source);
    lossCheck.open();
    CsvByteReader reader(lossCheck);

    FileReplacement target(path);
    std::optional<int> changed;
    try {
        target.open();
        changed = rewriteContent(reader, lossCheck, target);
    } catch (const QuendraError &error) {
        if (lossCheck.readFailed()) {
            throw fileFailure(fileName,
                              QCoreApplication::translate("CompanyCodeRewriter", "sie lässt sich nicht lesen (%1)")
                                  .arg(lossCheck.errorString()));
        }
        throw fileFailure(fileName, error.message());
    }

    if (!changed) {
        target.discard();
        outcome.kind = RewriteOutcome::Kind::Skipped;
        outcome.reportLine = bytesWouldBeLostText(fileName);
        return outcome;
    }

    source.close();
    try {
        target.commit(backupPath);
    } catch (const QuendraError &error) {
        throw fileFailure(fileName, error.message());
    }

    outcome.changedValues = *changed;
    outcome.reportLine = rewrittenText(fileName, *changed);
    return outcome;
}

bool CompanyCodeRewriter::run(const ReportSink &sink)
{
    return run(sink, BlockingWork::direct());
}

bool CompanyCodeRewriter::run(const ReportSink &sink, BlockingWork &work)
{
    const QStringList &names = files();
    if (names.isEmpty()) {
        sink(noFilesText(), ReportKind::NoFiles);
        return true;
    }
    bool completed = true;
    work.runWithoutConnection([&] { completed = rewriteAll(names, sink, work); });
    return completed;
}

bool CompanyCodeRewriter::rewriteAll(const QStringList &names, const ReportSink &sink, BlockingWork &work)
{
    const int total = int(names.size());
    for (int done = 0; done < total; ++done) {
        const QString &name = names.at(done);
        work.showProgress(QCoreApplication::translate("CompanyCodeRewriter", "Datei %1 von %2: %3")
                              .arg(done + 1)
                              .arg(total)
                              .arg(name));
        if (work.cancelled()) {
            sink(stoppedText(done, total), ReportKind::Stopped);
            return false;
        }
        try {
            const RewriteOutcome outcome = rewriteFile(name);
            sink(outcome.reportLine, outcome.kind == RewriteOutcome::Kind::Skipped ? ReportKind::Skipped
                                                                                  : ReportKind::Rewritten);
        } catch (const QuendraError &error) {
            sink(error.message(), ReportKind::Error);
            return false;
        }
    }
    return true;
}

std::optional<int> CompanyCodeRewriter::rewriteContent(CsvByteReader &reader, const CsvByteLossDetector &lossCheck,
                                                       FileReplacement &target)
{
    int changed = 0;
    BlockWriter out(target);
    CsvFieldRead field;
    // Kept from field to field, so that a replacement costs few allocations.
    QString rest;
    QString scratch;
    QByteArray replacement;

    for (;;) {
        ReadCsvField(reader, kSeparator, field);
        if (lossCheck.bytesDropped())
            return std::nullopt;
        // The read that finds the end of a file ending in CR LF yields an empty field.
        if (field.endOfFile && field.fieldText.isEmpty())
            break;

        if (isBareOldCode(field.fieldText)) {
            // The most common match by far, with the same replacement every time.
            out.append(m_codeReplacement.constData(), m_codeReplacement.size());
            ++changed;
        } else if (matchingRest(field.fieldText, rest)) {
            encodeReplacement(rest, scratch, replacement);
            out.append(replacement.constData(), replacement.size());
            ++changed;
        } else {
            out.append(field.fieldText.constData(), field.fieldText.size());
        }
        if (field.endOfLine) {
            out.append('\r');
            out.append('\n');
        } else {
            out.append(kSeparator);
        }
        if (field.endOfFile)
            break;
    }
    out.flush();
    return changed;
}

// A quick test on the bytes that never rules out a match, so that most
// fields are passed on without being decoded.
bool CompanyCodeRewriter::mayMatch(const QByteArray &fieldText) const
{
    const qsizetype size = fieldText.size();
    if (size == 0)
        return false;
    const char *text = fieldText.constData();
    const bool enclosed = text[0] == '"' && text[size - 1] == '"';
    if (!enclosed) {
        // Taken as it stands: the value is the text itself, one character per byte.
        return (size == kCodeLength || size == kLongValueLength)
            && std::memcmp(text, m_oldBytes.constData(), kCodeLength) == 0;
    }

    // In quotes, the value begins with the first byte that is no CR (an LF
    // there begins it with CR); and every character of the value comes from
    // at most two bytes that are not CR (a doubled quote), so a value of at
    // most 14 characters has at most 28 such bytes.
    const char *const interiorEnd = text + size - 1;
    const char *p = text + 1;
    while (p < interiorEnd && *p == '\r')
        ++p;
    if (p >= interiorEnd || (*p == '\n' ? '\r' : *p) != m_oldBytes.at(0))
        return false;
    constexpr qsizetype kMaxBytes = 2 * kLongValueLength;
    qsizetype counted = 0;
    for (; p < interiorEnd; ++p) {
        if (*p != '\r' && ++counted > kMaxBytes)
            return false;
    }
    return true;
}

bool CompanyCodeRewriter::isBareOldCode(const QByteArray &fieldText) const
{
    if (!m_canMatch || fieldText.size() != kCodeLength)
        return false;
    const char *text = fieldText.constData();
    return !(text[0] == '"' && text[kCodeLength - 1] == '"')
        && std::memcmp(text, m_oldBytes.constData(), kCodeLength) == 0;
}

// True when the field holds a matching value; `rest` then receives the
// value's characters after the code.
bool CompanyCodeRewriter::matchingRest(const QByteArray &fieldText, QString &rest) const
{
    if (!m_canMatch || !mayMatch(fieldText))
        return false;
    const bool enclosed = fieldText.front() == '"' && fieldText.back() == '"';
    if (!enclosed) {
        // Without quotes the value is the text itself, which mayMatch has
        // compared in full: one character per byte.
        rest = Windows1252::decode(QByteArrayView(fieldText).sliced(kCodeLength));
        return true;
    }
    const QString value = UnquoteCsvField(Windows1252::decode(fieldText));
    if ((value.size() != kCodeLength && value.size() != kLongValueLength)
        || QStringView(value).left(kCodeLength) != m_oldCode)
        return false;
    rest = value.sliced(kCodeLength);
    return true;
}

// The field text of the new code followed by `rest`, quoted where the value
// needs it, in Windows-1252.
void CompanyCodeRewriter::encodeReplacement(QStringView rest, QString &scratch, QByteArray &fieldText) const
{
    scratch.resize(0);
    scratch.append(m_newCode);
    scratch.append(rest);
    const QString quoted = QuoteCsvField(scratch);
    // Every character comes from the file or from the checked new code, so
    // this cannot fail; should it ever, it fails loudly.
    if (!Windows1252::encode(quoted, fieldText))
        fieldText = Windows1252::encodeOrThrow(quoted);
}
