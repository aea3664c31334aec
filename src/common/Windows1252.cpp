#include "common/Windows1252.h"

#include "common/Error.h"

#include <QCoreApplication>
#include <array>
#include <cstdint>
#include <cstring>

namespace {

// The bytes 0x80..0x9F. The five bytes Windows-1252 leaves undefined keep
// their own code (C1 controls) so that decoding never loses a byte.
constexpr std::array<char16_t, 32> kHighControlRange = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

constexpr std::array<char16_t, 256> makeDecodeTable()
{
    std::array<char16_t, 256> table{};
    for (int b = 0; b < 256; ++b)
        table[b] = static_cast<char16_t>(b);
    for (int i = 0; i < 32; ++i)
        table[0x80 + i] = kHighControlRange[i];
    return table;
}

constexpr std::array<char16_t, 256> kDecodeTable = makeDecodeTable();

// Reverse lookup in two levels: the high byte of a UTF-16 code unit selects
// one of a few 256-byte pages, the low byte the byte in it. 0 in a page means
// "no byte"; U+0000 itself never reaches the tables (ASCII is handled first).
struct EncodeTables {
    std::array<std::uint8_t, 256> pageOfHighByte{};          // 0 = no page
    std::array<std::array<std::uint8_t, 256>, 6> pages{};    // pages[0] stays empty
};

constexpr EncodeTables makeEncodeTables()
{
    EncodeTables t{};
    std::uint8_t nextPage = 1;
    for (int b = 1; b < 256; ++b) {
        const char16_t c = kDecodeTable[b];
        const int high = c >> 8;
        if (t.pageOfHighByte[high] == 0)
            t.pageOfHighByte[high] = nextPage++;
        t.pages[t.pageOfHighByte[high]][c & 0xFF] = static_cast<std::uint8_t>(b);
    }
    return t;
}

constexpr EncodeTables kEncode = makeEncodeTables();

// Pages used: 0x00, 0x01, 0x02, 0x20, 0x21 -> five pages plus the empty one.
static_assert(kEncode.pageOfHighByte[0x00] != 0 && kEncode.pageOfHighByte[0x21] != 0);

inline int encodeUnit(char16_t c)
{
    if (c < 0x80)
        return c;
    const std::uint8_t page = kEncode.pageOfHighByte[c >> 8];
    const std::uint8_t b = kEncode.pages[page][c & 0xFF];
    return b == 0 ? -1 : b;
}

// Strict UTF-8 check: no overlong forms, no surrogates, nothing above U+10FFFF,
// no truncated sequence at the end.
bool isValidUtf8(const unsigned char *p, qsizetype n)
{
    qsizetype i = 0;
    while (i < n) {
        // Skip ASCII eight bytes at a time.
        while (i + 8 <= n) {
            std::uint64_t word;
            std::memcpy(&word, p + i, 8);
            if (word & 0x8080808080808080ULL)
                break;
            i += 8;
        }
        if (i >= n)
            break;
        const unsigned char b = p[i];
        if (b < 0x80) {
            ++i;
            continue;
        }
        int extra;
        unsigned char lo = 0x80, hi = 0xBF;
        if (b >= 0xC2 && b <= 0xDF) {
            extra = 1;
        } else if (b == 0xE0) {
            extra = 2; lo = 0xA0;
        } else if ((b >= 0xE1 && b <= 0xEC) || b == 0xEE || b == 0xEF) {
            extra = 2;
        } else if (b == 0xED) {
            extra = 2; hi = 0x9F;
        } else if (b == 0xF0) {
            extra = 3; lo = 0x90;
        } else if (b >= 0xF1 && b <= 0xF3) {
            extra = 3;
        } else if (b == 0xF4) {
            extra = 3; hi = 0x8F;
        } else {
            return false;
        }
        if (n - i - 1 < extra)
            return false;
        if (p[i + 1] < lo || p[i + 1] > hi)
            return false;
        for (int k = 2; k <= extra; ++k) {
            if ((p[i + k] & 0xC0) != 0x80)
                return false;
        }
        i += 1 + extra;
    }
    return true;
}

} // namespace

namespace Windows1252 {

QString decode(QByteArrayView bytes)
{
    QString result(bytes.size(), Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(result.data());
    const auto *in = reinterpret_cast<const unsigned char *>(bytes.data());
    for (qsizetype i = 0, n = bytes.size(); i < n; ++i)
        out[i] = kDecodeTable[in[i]];
    return result;
}

bool canEncode(QStringView text)
{
    const char16_t *in = text.utf16();
    for (qsizetype i = 0, n = text.size(); i < n; ++i) {
        if (encodeUnit(in[i]) < 0)
            return false;
    }
    return true;
}

bool encode(QStringView text, QByteArray &out, qsizetype *badIndex)
{
    const qsizetype n = text.size();
    out.resize(n);
    char *dst = out.data();
    const char16_t *in = text.utf16();
    for (qsizetype i = 0; i < n; ++i) {
        const int b = encodeUnit(in[i]);
        if (b < 0) {
            if (badIndex)
                *badIndex = i;
            return false;
        }
        dst[i] = static_cast<char>(b);
    }
    return true;
}

QByteArray encodeOrThrow(QStringView text)
{
    QByteArray out;
    qsizetype bad = -1;
    if (encode(text, out, &bad))
        return out;

    // Name the whole character, also when it is a surrogate pair.
    char32_t codePoint = text.at(bad).unicode();
    QString shown(text.at(bad));
    if (QChar::isHighSurrogate(codePoint) && bad + 1 < text.size()
        && text.at(bad + 1).isLowSurrogate()) {
        codePoint = QChar::surrogateToUcs4(text.at(bad), text.at(bad + 1));
        shown = text.mid(bad, 2).toString();
    }
    throw QuendraError(
        QCoreApplication::translate(
            "Windows1252",
            "Das Zeichen \u201E%1\u201C (U+%2) kann im Zeichensatz Windows-1252 nicht dargestellt werden.")
            .arg(shown)
            .arg(QString::number(codePoint, 16).toUpper().rightJustified(4, QLatin1Char('0'))));
}

QString decodeUtf8OrWindows1252(QByteArrayView bytes, bool *wasUtf8)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    if (isValidUtf8(p, bytes.size())) {
        if (wasUtf8)
            *wasUtf8 = true;
        if (bytes.size() >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF)
            bytes = bytes.sliced(3);
        return QString::fromUtf8(bytes);
    }
    if (wasUtf8)
        *wasUtf8 = false;
    return decode(bytes);
}

} // namespace Windows1252
