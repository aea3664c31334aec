#include "exchange/TransferFile.h"

#include "common/Error.h"
#include "common/Windows1252.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

// Large blocks keep the number of writes small on big tables.
constexpr qsizetype FlushSize = 1 << 18;

} // namespace

QString TransferFilePath(const QString &folder, const QString &table, const QString &suffix)
{
    if (table.contains(u'/') || table.contains(u'\\') || table.contains(QStringLiteral("..")))
        throw QuendraError(QCoreApplication::translate("TransferFile",
                                                       "Der Tabellenname „%1“ ist als Dateiname nicht zulässig: "
                                                       "er darf weder „/“ noch „\\“ noch „..“ enthalten.")
                               .arg(table));
    const QString fileName = table + suffix;
    if (folder.isEmpty())
        return fileName;
    return QDir(folder).filePath(fileName);
}

bool MayReplaceWithFile(const QString &path)
{
    // QFileInfo follows a symbolic link to its target; a dangling link gets
    // a new target file.
    const QFileInfo info(path);
    return !info.exists() || info.isFile();
}

TransferFile::TransferFile(const QString &path) : m_file(path)
{
}

TransferFile::~TransferFile()
{
    discard();
}

bool TransferFile::open()
{
    m_failed = false;
    m_buffer.resize(0);
    // One block and a little more: a flush never has to grow the buffer.
    m_buffer.reserve(FlushSize + (FlushSize >> 2));
    if (!MayReplaceWithFile(m_file.fileName()))
        return false;
    return m_file.open(QIODevice::WriteOnly);
}

void TransferFile::appendText(QStringView text)
{
    // Most text of a table is ASCII, which is its own Windows-1252 byte:
    // copied straight into the buffer; from the first other character on
    // the table of the character set decides.
    const qsizetype start = m_buffer.size();
    const qsizetype size = text.size();
    m_buffer.resize(start + size);
    char *out = m_buffer.data() + start;
    const char16_t *in = text.utf16();
    qsizetype ascii = 0;
    while (ascii < size && in[ascii] < 0x80) {
        out[ascii] = char(in[ascii]);
        ++ascii;
    }
    if (ascii < size) {
        m_buffer.resize(start + ascii);
        if (!Windows1252::encode(text.sliced(ascii), m_encoded)) {
            m_buffer.resize(start);
            Windows1252::encodeOrThrow(text);   // throws with the character named
        }
        m_buffer.append(m_encoded);
    }
    if (m_buffer.size() >= FlushSize)
        flush();
}

void TransferFile::appendByte(char byte)
{
    m_buffer.append(byte);
}

void TransferFile::endLine()
{
    m_buffer.append("\r\n", 2);
    if (m_buffer.size() >= FlushSize)
        flush();
}

void TransferFile::appendBytes(QByteArrayView bytes)
{
    m_buffer.append(bytes.data(), bytes.size());
    if (m_buffer.size() >= FlushSize)
        flush();
}

void TransferFile::flush()
{
    if (m_buffer.isEmpty())
        return;
    if (!m_file.isOpen() || m_file.write(m_buffer) != m_buffer.size())
        m_failed = true;
    m_buffer.resize(0);   // keeps the allocation for the next block
}

bool TransferFile::commit()
{
    if (!m_file.isOpen())
        return false;
    flush();
    if (m_failed) {
        m_file.cancelWriting();
        m_file.commit();   // removes the temporary file
        return false;
    }
    return m_file.commit();
}

void TransferFile::discard()
{
    if (!m_file.isOpen())
        return;
    m_buffer.resize(0);
    m_file.cancelWriting();
    m_file.commit();   // with writing cancelled this removes the temporary file
}
