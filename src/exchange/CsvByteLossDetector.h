#pragma once

#include <QIODevice>

// Passes the bytes of a source device through unchanged and notes whether
// ReadCsvField would drop any of them: outside quotes it skips NUL bytes and
// LF bytes, which is harmless only for the LF right after a CR. A file with
// LF-only line ends or stray NULs would come out of a field-by-field rewrite
// with its lines run together, so a rewriter checks this before it swaps the
// new content in.
class CsvByteLossDetector : public QIODevice
{
public:
    explicit CsvByteLossDetector(QIODevice &source);

    // Opens for reading; the source must already be open.
    bool open(OpenMode mode = ReadOnly) override;
    bool isSequential() const override { return true; }

    // True once a byte that the field reader would drop has passed through.
    bool bytesDropped() const { return m_bytesDropped; }
    // True when reading the source failed; errorString() then says why.
    bool readFailed() const { return m_readFailed; }

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 maxSize) override;

private:
    void scan(const char *data, qint64 size);

    QIODevice &m_source;
    bool m_inQuotes = false;
    char m_previous = 0;
    bool m_bytesDropped = false;
    bool m_readFailed = false;
};
