#include "exchange/CsvByteLossDetector.h"

#include <algorithm>
#include <cstring>

CsvByteLossDetector::CsvByteLossDetector(QIODevice &source)
    : m_source(source)
{
}

bool CsvByteLossDetector::open(OpenMode mode)
{
    if (mode & WriteOnly)
        return false;
    return QIODevice::open(ReadOnly | Unbuffered);
}

qint64 CsvByteLossDetector::readData(char *data, qint64 maxSize)
{
    const qint64 n = m_source.read(data, maxSize);
    if (n < 0) {
        m_readFailed = true;
        setErrorString(m_source.errorString());
        return -1;
    }
    if (!m_bytesDropped)
        scan(data, n);
    return n;
}

qint64 CsvByteLossDetector::writeData(const char *, qint64)
{
    return -1;
}

// The quote state is the parity of all quotes so far: the field reader
// toggles on every quote and a field only ends outside quotes, so the state
// carries over from field to field and from block to block. Only NUL and LF
// bytes can be dropped; they are few, so the block is searched for them and
// the quotes are merely counted in between, which the compiler vectorises.
void CsvByteLossDetector::scan(const char *data, qint64 size)
{
    if (size <= 0)
        return;
    const char *const end = data + size;
    const char *counted = data; // quotes before this point are in m_inQuotes
    const char *nextLf = static_cast<const char *>(std::memchr(data, '\n', size_t(size)));
    const char *nextNul = static_cast<const char *>(std::memchr(data, '\0', size_t(size)));

    while (nextLf || nextNul) {
        const char *suspect = !nextNul || (nextLf && nextLf < nextNul) ? nextLf : nextNul;
        if (std::count(counted, suspect, '"') % 2 != 0)
            m_inQuotes = !m_inQuotes;
        counted = suspect;
        if (!m_inQuotes) {
            const char before = suspect > data ? suspect[-1] : m_previous;
            if (*suspect == '\0' || before != '\r') {
                m_bytesDropped = true;
                return;
            }
        }
        const size_t rest = size_t(end - suspect - 1);
        if (suspect == nextLf)
            nextLf = static_cast<const char *>(std::memchr(suspect + 1, '\n', rest));
        else
            nextNul = static_cast<const char *>(std::memchr(suspect + 1, '\0', rest));
    }
    if (std::count(counted, end, '"') % 2 != 0)
        m_inQuotes = !m_inQuotes;
    m_previous = end[-1];
}
