#include "exchange/CsvField.h"

#include "common/Error.h"

#include <QCoreApplication>
#include <QFileDevice>

#include <cstring>

namespace {

constexpr char16_t kQuote = u'"';
constexpr char16_t kCR = u'\r';
constexpr char16_t kLF = u'\n';
constexpr char16_t kNul = u'\0';

// The writer quotes on ";" whatever separator the caller joins fields with.
constexpr char16_t kFileSeparator = u';';

// One call of ExtractCsvField consumes at most this many characters, the
// separator included; the rest stays in the line for the next call.
constexpr qsizetype kMaxExtractChars = 100000;

bool equalsIdIgnoringCase(const QString &value)
{
    return value.size() == 2
        && (value[0] == u'I' || value[0] == u'i')
        && (value[1] == u'D' || value[1] == u'd');
}

bool isDecimalDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

int hexDigitValue(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

// A number with a leading zero that a spreadsheet or a reader of 32-bit
// integers would turn into a plain number, losing the zero: at least two
// characters, the first "0", and the whole text a 32-bit integer literal.
// Decimal: "0" and more digits, value at most 2147483647 (extra leading zeros
// do not count against the value). Hexadecimal: "0x" or "0X" and at least one
// hex digit, value at most 0xFFFFFFFF (a hex literal may use all 32 bits, as
// it does for a 32-bit reader that takes it as a bit pattern). "0x" alone is
// not a number.
bool isNumberWithLeadingZero(QStringView text)
{
    if (text.size() < 2 || text[0] != u'0')
        return false;

    if (text[1] == u'x' || text[1] == u'X') {
        if (text.size() == 2)
            return false;
        quint64 value = 0;
        for (qsizetype i = 2; i < text.size(); ++i) {
            const int digit = hexDigitValue(text[i].unicode());
            if (digit < 0)
                return false;
            value = value * 16 + quint64(digit);
            if (value > 0xFFFFFFFFULL)
                return false;
        }
        return true;
    }

    quint64 value = 0;
    for (qsizetype i = 1; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (!isDecimalDigit(c))
            return false;
        value = value * 10 + quint64(c - u'0');
        if (value > 2147483647ULL)
            return false;
    }
    return true;
}

// The reason of a file's read error in German; Qt's own text is English.
QString fileErrorText(QFileDevice::FileError error)
{
    switch (error) {
    case QFileDevice::PermissionsError:
        return QStringLiteral("keine Berechtigung");
    case QFileDevice::ResourceError:
        return QStringLiteral("zu wenig Speicher oder Systemmittel");
    case QFileDevice::AbortError:
        return QStringLiteral("abgebrochen");
    case QFileDevice::TimeOutError:
        return QStringLiteral("Zeitüberschreitung");
    case QFileDevice::OpenError:
        return QStringLiteral("nicht geöffnet");
    default:
        return QStringLiteral("Lesefehler");
    }
}

QString readErrorText(const QIODevice &device)
{
    if (const auto *file = qobject_cast<const QFileDevice *>(&device); file && !file->fileName().isEmpty()) {
        return QCoreApplication::translate("CsvField", "Die Datei \u201E%1\u201C konnte nicht gelesen werden: %2")
            .arg(file->fileName(), fileErrorText(file->error()));
    }
    return QCoreApplication::translate("CsvField", "Die Daten konnten nicht gelesen werden: %1")
        .arg(device.errorString());
}

} // namespace

QString QuoteCsvField(const QString &value)
{
    bool hasSeparator = false;
    bool hasLineBreak = false;
    bool hasQuote = false;
    bool hasNul = false;
    for (const QChar ch : value) {
        switch (ch.unicode()) {
        case kFileSeparator: hasSeparator = true; break;
        case kCR:
        case kLF: hasLineBreak = true; break;
        case kQuote: hasQuote = true; break;
        case kNul: hasNul = true; break;
        default: break;
        }
    }
    const bool isId = equalsIdIgnoringCase(value);

    // NULs are always dropped; CRs only when the value holds a line break
    // (then every CR goes and the LFs stay); quotes are doubled.
    QString text;
    if (!hasNul && !hasLineBreak && !hasQuote) {
        text = value;
    } else {
        text.reserve(value.size() + (hasQuote ? value.size() / 4 + 2 : 0) + 2);
        for (const QChar ch : value) {
            const char16_t c = ch.unicode();
            if (c == kNul || (hasLineBreak && c == kCR))
                continue;
            text.append(ch);
            if (c == kQuote)
                text.append(ch);
        }
    }

    const bool needsQuotes = hasSeparator || hasLineBreak || hasQuote || isId
        || text.isEmpty()
        || isNumberWithLeadingZero(text)
        || text.back().unicode() <= 32;
    if (!needsQuotes)
        return text;

    QString quoted;
    quoted.reserve(text.size() + 2);
    quoted.append(QChar(kQuote)).append(text).append(QChar(kQuote));
    return quoted;
}

QString UnquoteCsvField(const QString &fieldText)
{
    // One double quote alone counts as enclosed and gives the empty value.
    if (fieldText.isEmpty() || fieldText.front() != kQuote || fieldText.back() != kQuote)
        return fieldText;

    const QStringView inner = fieldText.size() >= 2
        ? QStringView(fieldText).sliced(1, fieldText.size() - 2)
        : QStringView();

    QString value;
    value.reserve(inner.size() + 8);
    for (qsizetype i = 0; i < inner.size(); ++i) {
        const char16_t c = inner[i].unicode();
        if (c == kQuote) {
            // A doubled quote stands for one; pairs are taken from the left.
            value.append(QChar(kQuote));
            if (i + 1 < inner.size() && inner[i + 1] == kQuote)
                ++i;
        } else if (c == kCR) {
            continue;
        } else if (c == kLF) {
            value.append(QChar(kCR)).append(QChar(kLF));
        } else {
            value.append(inner[i]);
        }
    }
    return value;
}

QString ExtractCsvField(QString &line, QChar separator)
{
    const qsizetype limit = qMin(line.size(), kMaxExtractChars);
    const char16_t sep = separator.unicode();
    const QChar *chars = line.constData();

    QString field;
    bool inQuotes = false;
    qsizetype consumed = 0;
    while (consumed < limit) {
        const QChar ch = chars[consumed++];
        const char16_t c = ch.unicode();
        if (c == kQuote) {
            inQuotes = !inQuotes;
            field.append(ch);
        } else if (inQuotes) {
            field.append(ch);
        } else if (c == kCR || c == kLF || c == kNul) {
            continue;
        } else if (c == sep) {
            break;
        } else {
            field.append(ch);
        }
    }
    line.remove(0, consumed);
    return field;
}

CsvByteReader::CsvByteReader(QIODevice &device, qsizetype bufferSize)
    : m_device(device)
{
    m_buffer.resize(qMax<qsizetype>(bufferSize, 1));
}

bool CsvByteReader::refill()
{
    m_pos = 0;
    m_len = 0;
    while (!m_eof) {
        const qint64 n = m_device.read(m_buffer.data(), m_buffer.size());
        if (n < 0)
            throw QuendraError(readErrorText(m_device));
        if (n > 0) {
            m_len = n;
            return true;
        }
        // A sequential device (a pipe, a process) may have no data yet
        // without being at its end; wait for more before giving up.
        if (!m_device.isSequential() || !m_device.waitForReadyRead(-1))
            m_eof = true;
    }
    return false;
}

int CsvByteReader::next()
{
    if (m_pos < m_len) [[likely]]
        return static_cast<unsigned char>(m_buffer.constData()[m_pos++]);
    if (!refill())
        return -1;
    return static_cast<unsigned char>(m_buffer.constData()[m_pos++]);
}

// Reads byte by byte in effect, but copies whole runs of ordinary bytes from
// the reader's buffer at once: inside quotes everything up to the next quote,
// outside quotes everything up to the next quote, separator or control byte.
void ReadCsvField(CsvByteReader &stream, char separator, CsvFieldRead &result)
{
    QByteArray &field = result.fieldText;
    field.resize(0);
    result.endOfLine = false;
    result.endOfFile = false;
    result.openQuote = false;

    const auto sep = static_cast<unsigned char>(separator);
    bool inQuotes = false;
    for (;;) {
        if (stream.m_pos >= stream.m_len && !stream.refill()) {
            result.endOfLine = true;
            result.endOfFile = true;
            result.openQuote = inQuotes;
            return;
        }
        const char *buf = stream.m_buffer.constData();
        if (stream.m_skipLf) {
            // The LF of a CR LF pair: the line already ended at the CR.
            stream.m_skipLf = false;
            if (buf[stream.m_pos] == '\n') {
                ++stream.m_pos;
                continue;
            }
        }
        const qsizetype begin = stream.m_pos;
        const qsizetype end = stream.m_len;

        if (inQuotes) {
            // Everything up to and including the closing quote belongs to the field.
            const auto *quote = static_cast<const char *>(std::memchr(buf + begin, '"', size_t(end - begin)));
            const qsizetype stop = quote ? (quote - buf) + 1 : end;
            field.append(buf + begin, stop - begin);
            stream.m_pos = stop;
            if (quote)
                inQuotes = false;
            continue;
        }

        qsizetype i = begin;
        while (i < end) {
            const auto c = static_cast<unsigned char>(buf[i]);
            if (c == '"' || c == sep || c <= '\r')
                break;
            ++i;
        }
        if (i > begin)
            field.append(buf + begin, i - begin);
        if (i == end) {
            stream.m_pos = end;
            continue;
        }

        const auto c = static_cast<unsigned char>(buf[i]);
        stream.m_pos = i + 1;
        if (c == '"') {
            inQuotes = true;
            field.append('"');
        } else if (c == '\r') {
            result.endOfLine = true;
            stream.m_skipLf = true;
            return;
        } else if (c == '\n') {
            // A line end of its own in files written with LF alone.
            result.endOfLine = true;
            return;
        } else if (c == sep) {
            return;
        } else if (c == 0) {
            // Skipped.
        } else {
            field.append(static_cast<char>(c)); // another control byte, e.g. a tab
        }
    }
}

CsvFieldRead ReadCsvField(CsvByteReader &stream, char separator)
{
    CsvFieldRead result;
    ReadCsvField(stream, separator, result);
    return result;
}
