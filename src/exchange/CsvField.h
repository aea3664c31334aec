#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

// The field format of the program's ";"-separated files and connection texts.

// The field text for writing a value (quotes added where the value needs them).
QString QuoteCsvField(const QString &value);

// The value of a field text as read (quotes and doubled quotes undone, LF -> CR LF).
QString UnquoteCsvField(const QString &fieldText);

// Cuts the next field from the front of `line` (separator consumed, quotes
// kept); at most 100,000 characters per call.
QString ExtractCsvField(QString &line, QChar separator);

struct CsvFieldRead;

// A buffered forward-only byte source over a QIODevice for ReadCsvField, so
// that reading one byte at a time costs no call into the device. Read errors
// throw QuendraError.
class CsvByteReader
{
public:
    explicit CsvByteReader(QIODevice &device, qsizetype bufferSize = 1 << 16);
    // Next byte, or -1 at the end of the stream.
    int next();

private:
    // The field reader scans the buffer directly and copies runs of bytes.
    friend void ReadCsvField(CsvByteReader &stream, char separator, CsvFieldRead &result);

    bool refill();
    QIODevice &m_device;
    QByteArray m_buffer;
    qsizetype m_pos = 0;
    qsizetype m_len = 0;
    bool m_eof = false;
    // The last field ended at a CR: an LF right after it belongs to that line end.
    bool m_skipLf = false;
};

struct CsvFieldRead {
    QByteArray fieldText;   // the bytes of the field exactly as in the file, quotes included
    bool endOfLine = false;
    bool endOfFile = false;
    // The file ended inside quotes: the field swallowed everything after its
    // opening quote (only ever set together with endOfFile).
    bool openQuote = false;
};

// Reads the next field of a byte stream. Outside quotes a field ends at the
// separator or at a line end: CR LF, a lone LF or a lone CR. Inside quotes
// CR and LF are part of the value.
CsvFieldRead ReadCsvField(CsvByteReader &stream, char separator);

// The same, filling `result` in place: its fieldText keeps its allocation
// from call to call, which saves one allocation per field on large files.
void ReadCsvField(CsvByteReader &stream, char separator, CsvFieldRead &result);
