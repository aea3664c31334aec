#include "console/ResultRowOrder.h"

#include "models/CellValue.h"
#include "models/DisplayLocale.h"

#include <QDate>
#include <QDateTime>
#include <algorithm>
#include <array>
#include <cmath>
#include <type_traits>

namespace {

enum Category : quint8 { Empty, Number, Time, Text };

struct Key {
    // Eight folded characters from the common prefix on, packed big-endian.
    quint64 prefix = 0;
    quint64 prefix2 = 0;
    double number = 0;
    qsizetype folded = 0; // offset of the folded text in the buffer
    quint32 foldedLength = 0;
    quint32 row = 0;
    Category category = Empty;
};

// The plain decimal forms the grid reads as numbers (CellToNumber): an
// optional sign, ASCII digits and at most one point, or one comma where
// `decimalComma` says the display locale writes the decimal separator so.
bool textToNumber(QStringView text, double *number, bool decimalComma)
{
    const QStringView trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return false;
    qsizetype i = trimmed[0] == u'-' || trimmed[0] == u'+' ? 1 : 0;
    bool digit = false;
    bool point = false;
    for (; i < trimmed.size(); ++i) {
        const char16_t c = trimmed[i].unicode();
        if (c >= u'0' && c <= u'9')
            digit = true;
        else if ((c == u'.' || (c == u',' && decimalComma)) && !point)
            point = true;
        else
            return false;
    }
    if (!digit)
        return false;
    bool ok = false;
    const double d = trimmed.contains(u',') ? trimmed.toString().replace(u',', u'.').toDouble(&ok)
                                            : trimmed.toDouble(&ok);
    if (ok)
        *number = d;
    return ok;
}

// Case folding of the characters below U+0250 one by one; 0 where a
// character folds to more than one (those texts go through QString).
struct FoldTable {
    static constexpr char16_t Size = 0x250;
    std::array<char16_t, Size> folded{};
    FoldTable()
    {
        for (char16_t c = 0; c < Size; ++c) {
            const QString f = QString(QChar(c)).toCaseFolded();
            folded[c] = f.size() == 1 ? f[0].unicode() : char16_t(0);
        }
        folded[0] = 0xFFFF; // a NUL folds to itself; marked so that 0 still means "not simple"
    }
};

class FoldedTexts
{
public:
    // Appends the folded text to the key's text.
    void append(QStringView text, Key &key)
    {
        static const FoldTable table;
        const qsizetype start = qsizetype(m_buffer.size());
        for (const QChar ch : text) {
            const char16_t c = ch.unicode();
            const char16_t f = c < FoldTable::Size ? table.folded[c] : char16_t(0);
            if (f == 0) {
                // Characters beyond the table: the whole text as QString folds it.
                m_buffer.resize(std::size_t(start));
                const QString slow = text.toString().toCaseFolded();
                const char16_t *chars = reinterpret_cast<const char16_t *>(slow.constData());
                m_buffer.insert(m_buffer.end(), chars, chars + slow.size());
                break;
            }
            m_buffer.push_back(c == 0 ? char16_t(0) : f);
        }
        key.folded = start;
        key.foldedLength = quint32(qsizetype(m_buffer.size()) - start);
    }
    QStringView view(qsizetype offset, quint32 length) const
    {
        return QStringView(m_buffer.data() + offset, qsizetype(length));
    }

private:
    std::vector<char16_t> m_buffer;
};

// A text as UTF-16: a Latin-1 one widened into `scratch`.
QStringView utf16Of(QAnyStringView text, std::vector<char16_t> &scratch)
{
    return text.visit([&scratch](auto view) -> QStringView {
        if constexpr (std::is_same_v<decltype(view), QStringView>) {
            return view;
        } else if constexpr (std::is_same_v<decltype(view), QLatin1StringView>) {
            const auto *bytes = reinterpret_cast<const unsigned char *>(view.data());
            scratch.assign(bytes, bytes + view.size());
            return QStringView(scratch.data(), qsizetype(scratch.size()));
        } else {
            // The store keeps no UTF-8; were there any, it would be widened the long way.
            const QString wide = view.toString();
            scratch.assign(reinterpret_cast<const char16_t *>(wide.constData()),
                           reinterpret_cast<const char16_t *>(wide.constData()) + wide.size());
            return QStringView(scratch.data(), qsizetype(scratch.size()));
        }
    });
}

Key keyOf(const ResultRowStore::CellView &cell, FoldedTexts &texts, std::vector<char16_t> &scratch, bool decimalComma)
{
    Key key;
    switch (cell.kind) {
    case ResultRowStore::Kind::Null:
        break;
    case ResultRowStore::Kind::Int:
    case ResultRowStore::Kind::LongLong:
        key.category = Number;
        key.number = double(cell.integer);
        break;
    case ResultRowStore::Kind::Double:
        key.category = Number;
        key.number = cell.real;
        break;
    case ResultRowStore::Kind::Date:
        key.category = Time;
        key.number = double(cell.integer - QDate(1970, 1, 1).toJulianDay()) * 86400000.0;
        break;
    case ResultRowStore::Kind::Time:
    case ResultRowStore::Kind::DateTime:
        key.category = Time;
        key.number = double(cell.integer);
        break;
    case ResultRowStore::Kind::Text: {
        if (cell.text.isEmpty())
            break;
        const QStringView text = utf16Of(cell.text, scratch);
        if (textToNumber(text, &key.number, decimalComma)) {
            key.category = Number;
        } else {
            key.category = Text;
            texts.append(text, key);
        }
        break;
    }
    case ResultRowStore::Kind::Boxed: {
        // Rare types (timestamps, blobs, ...) are classified by the grid's own rule.
        const CellSortKey grid = CellSortKey::of(*cell.boxed);
        key.category = Category(grid.category);
        key.number = grid.number;
        if (key.category == Text)
            texts.append(grid.folded, key);
        break;
    }
    }
    return key;
}

} // namespace

std::vector<qsizetype> ResultRowOrder::sorted(const ResultRowStore &rows, int column, Qt::SortOrder order)
{
    const qsizetype count = rows.size();
    FoldedTexts texts;
    std::vector<char16_t> scratch;
    std::vector<Key> keys;
    keys.reserve(std::size_t(count));
    const bool decimalComma = DisplayLocale().decimalPoint() == QLatin1String(",");
    for (qsizetype row = 0; row < count; ++row) {
        const ResultRowStore::CellView cell = rows.view(row, column);
        Key key = keyOf(cell, texts, scratch, decimalComma);
        key.row = quint32(row);
        keys.push_back(key);
    }

    // Texts that all begin alike ("Kunde ...") would make the packed
    // characters useless: they start after the prefix every text shares.
    qsizetype common = -1;
    QStringView first;
    for (const Key &key : keys) {
        if (key.category != Text)
            continue;
        const QStringView folded = texts.view(key.folded, key.foldedLength);
        if (common < 0) {
            first = folded;
            common = folded.size();
            continue;
        }
        qsizetype same = 0;
        const qsizetype limit = std::min(common, folded.size());
        while (same < limit && first[same] == folded[same])
            ++same;
        common = same;
        if (common == 0)
            break;
    }
    common = std::max<qsizetype>(common, 0);
    for (Key &key : keys) {
        if (key.category != Text)
            continue;
        const QStringView folded = texts.view(key.folded, key.foldedLength);
        const auto pack = [&](qsizetype from) {
            quint64 packed = 0;
            for (qsizetype i = from; i < from + 4; ++i)
                packed = (packed << 16) | (i < folded.size() ? folded[i].unicode() : 0u);
            return packed;
        };
        key.prefix = pack(common);
        key.prefix2 = pack(common + 4);
    }

    const auto compareValues = [&](const Key &a, const Key &b) {
        if (a.category != b.category)
            return a.category < b.category ? -1 : 1;
        switch (a.category) {
        case Empty:
            return 0;
        case Text: {
            if (a.prefix != b.prefix)
                return a.prefix < b.prefix ? -1 : 1;
            if (a.prefix2 != b.prefix2)
                return a.prefix2 < b.prefix2 ? -1 : 1;
            const int c = texts.view(a.folded + common, a.foldedLength - quint32(common))
                              .compare(texts.view(b.folded + common, b.foldedLength - quint32(common)));
            if (c != 0)
                return c < 0 ? -1 : 1;
            break;
        }
        default:
            if (a.number != b.number) {
                // A NaN (a float column may hold one) goes after every number, so the order stays strict.
                if (std::isnan(a.number) || std::isnan(b.number)) {
                    if (std::isnan(a.number) && std::isnan(b.number))
                        break;
                    return std::isnan(a.number) ? 1 : -1;
                }
                return a.number < b.number ? -1 : 1;
            }
            break;
        }
        // Equal values in different spellings ("abc" and "ABC", "7" and "007") by their exact text.
        const ResultRowStore::CellView left = rows.view(a.row, column);
        const ResultRowStore::CellView right = rows.view(b.row, column);
        if (left.kind == ResultRowStore::Kind::Text && right.kind == ResultRowStore::Kind::Text) {
            // By character values; a Latin-1 text against a UTF-16 one compares
            // the same as two UTF-16 texts would.
            const int c = QAnyStringView::compare(left.text, right.text);
            return c < 0 ? -1 : (c > 0 ? 1 : 0);
        }
        if (left.kind == right.kind && left.kind != ResultRowStore::Kind::Boxed)
            return 0; // the same number, date or time in the same form has the same text
        // Different forms ("7" beside 7, a date beside a timestamp): the texts the grid compares.
        const int c = rows.value(a.row, column).toString().compare(rows.value(b.row, column).toString());
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    };
    const bool descending = order == Qt::DescendingOrder;
    std::sort(keys.begin(), keys.end(), [&](const Key &a, const Key &b) {
        const int c = compareValues(a, b);
        if (c != 0)
            return descending ? c > 0 : c < 0;
        return a.row < b.row; // equal values keep their order
    });

    std::vector<qsizetype> result;
    result.reserve(keys.size());
    for (const Key &key : keys)
        result.push_back(key.row);
    return result;
}
