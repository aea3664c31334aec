// Feeds arbitrary bytes to the CSV field operations and checks their
// invariants: the buffered reader agrees with a plain byte-at-a-time reading
// whatever the buffer size, every byte is consumed and reading ends;
// ExtractCsvField always makes progress; a quoted value reads back unchanged.

#include "common/Windows1252.h"
#include "exchange/CsvField.h"

#include <QBuffer>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

struct Field {
    QByteArray text;
    bool endOfLine;
    bool endOfFile;
    bool operator==(const Field &) const = default;
};

// The reading rules spelled out one byte at a time, as the reference.
std::vector<Field> referenceRead(const QByteArray &bytes, char separator)
{
    std::vector<Field> fields;
    qsizetype pos = 0;
    for (;;) {
        Field f{{}, false, false};
        bool inQuotes = false;
        for (;;) {
            if (pos >= bytes.size()) {
                f.endOfLine = f.endOfFile = true;
                break;
            }
            const char c = bytes[pos++];
            if (c == '"') {
                inQuotes = !inQuotes;
                f.text += c;
            } else if (inQuotes) {
                f.text += c;
            } else if (c == '\r') {
                f.endOfLine = true;
                break;
            } else if (c == separator) {
                break;
            } else if (c != '\n' && c != '\0') {
                f.text += c;
            }
        }
        fields.push_back(f);
        if (f.endOfFile)
            return fields;
    }
}

std::vector<Field> bufferedRead(const QByteArray &bytes, char separator, qsizetype bufferSize, bool inPlace)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    CsvByteReader reader(buffer, bufferSize);
    std::vector<Field> fields;
    CsvFieldRead r;
    for (;;) {
        // Each field but the last consumes at least one byte.
        check(fields.size() <= size_t(bytes.size()) + 1);
        if (inPlace)
            ReadCsvField(reader, separator, r);
        else
            r = ReadCsvField(reader, separator);
        fields.push_back({r.fieldText, r.endOfLine, r.endOfFile});
        if (r.endOfFile)
            break;
    }
    check(buffer.atEnd());
    check(reader.next() == -1);
    return fields;
}

QString withCrLf(const QString &value)
{
    QString out = value;
    out.replace(u'\n', QStringLiteral("\r\n"));
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    static const char separators[] = {';', ',', '\t', '"', '\r', '\n', '\0', 'a'};
    const char separator = separators[data[0] % sizeof separators];
    const qsizetype bufferSize = 1 + data[1] % 17;
    const QByteArray bytes(reinterpret_cast<const char *>(data + 2), qsizetype(size - 2));

    // Reading a stream.
    const std::vector<Field> expected = referenceRead(bytes, separator);
    check(bufferedRead(bytes, separator, bufferSize, false) == expected);
    check(bufferedRead(bytes, separator, 1 << 16, true) == expected);

    // Cutting fields from a text.
    const QString text = Windows1252::decode(bytes);
    QString line = text;
    qsizetype calls = 0;
    while (!line.isEmpty()) {
        const qsizetype before = line.size();
        const QString field = ExtractCsvField(line, QChar(uchar(separator)));
        check(line.size() < before);
        check(field.size() <= before - line.size());
        check(++calls <= text.size());
    }

    // Writing and reading back a value: without NUL and with CR only in CR LF pairs.
    QString value = text;
    value.remove(QChar(0));
    value.remove(u'\r');
    const QString quoted = QuoteCsvField(value);
    check(UnquoteCsvField(quoted) == withCrLf(value));

    const QByteArray written = Windows1252::encodeOrThrow(quoted);
    const std::vector<Field> back = bufferedRead(written + "\r\n", ';', bufferSize, true);
    check(back.size() == 2);
    check(back[0] == (Field{written, true, false}));

    QString connectionText = quoted + QStringLiteral(";rest");
    check(ExtractCsvField(connectionText, u';') == quoted);
    check(connectionText == QStringLiteral("rest"));
    return 0;
}
