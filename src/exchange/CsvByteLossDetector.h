#pragma once

#include <QIODevice>

// Passes the bytes of a source device through unchanged and notes whether
// a field-by-field rewrite would change any of them: outside quotes the
// field reader skips NUL bytes, and the rewrite ends every line with CR LF,
// which leaves only the LF right after a CR as it was. A file with LF-only
// line ends or stray NULs would come out changed, so a rewriter checks this
// before it swaps the new content in.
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
