#include "db/SqlTokenizer.h"

namespace {

bool isDelimiter(QChar c, QStringView extraDelimiters)
{
    return SqlTokenizer::isBlank(c) || c == u'(' || c == u')' || extraDelimiters.contains(c);
}

} // namespace

QString SqlTokenizer::trimControls(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin].unicode() <= 32)
        ++begin;
    while (end > begin && text[end - 1].unicode() <= 32)
        --end;
    return text.mid(begin, end - begin).toString();
}

SqlToken SqlTokenizer::GetToken(const QString &text, qsizetype position, QStringView extra)
{
    const qsizetype length = text.size();
    if (position < 1 || position > length)
        return {};

    qsizetype i = position - 1; // index of the character at `position`
    while (i < length && isBlank(text[i]))
        ++i;
    const qsizetype begin = i;
    if (i < length && extra.contains(text[i]))
        return {QString(text[i]), begin + 1, 1};

    QChar openQuote; // null while outside a quoted stretch
    while (i < length) {
        const QChar c = text[i];
        if (!openQuote.isNull()) {
            if (c == openQuote)
                openQuote = QChar();
        } else if (isBlank(c) || extra.contains(c)) {
            break;
        } else if (isQuote(c)) {
            openQuote = c;
        }
        ++i;
    }
    const QStringView raw = QStringView(text).mid(begin, i - begin);
    return {trimControls(raw), begin + 1, raw.size()};
}

qsizetype SqlTokenizer::FindWord(const QString &text, QStringView word, qsizetype from,
                                 QStringView extraDelimiters, qsizetype before)
{
    const qsizetype wordLength = word.size();
    if (wordLength == 0)
        return 0;
    const qsizetype length = text.size();
    // A match must start before `before` and end within the text.
    qsizetype lastStart = length - wordLength; // index
    if (before > 0)
        lastStart = qMin(lastStart, before - 2);
    // Cheap test of the first character before the full comparison; a
    // surrogate is left to the full comparison.
    const bool testFirst = !word.front().isSurrogate();
    const char32_t firstFolded = QChar::toCaseFolded(char32_t(word.front().unicode()));

    QChar openQuote; // `from` lies outside quotes
    qsizetype searchFrom = qMax<qsizetype>(from, 1) - 1; // moves behind a match that does not count
    for (qsizetype i = searchFrom; i <= lastStart; ++i) {
        const QChar c = text[i];
        if (!openQuote.isNull()) {
            if (c == openQuote)
                openQuote = QChar();
            continue;
        }
        if (i >= searchFrom && (!testFirst || QChar::toCaseFolded(char32_t(c.unicode())) == firstFolded)
            && QStringView(text).mid(i, wordLength).compare(word, Qt::CaseInsensitive) == 0) {
            // A counting match needs a delimiter on each side, so it neither
            // starts the text nor ends with its last character.
            if (i > 0 && i + wordLength < length && isDelimiter(text[i - 1], extraDelimiters)
                && isDelimiter(text[i + wordLength], extraDelimiters))
                return i + 1;
            searchFrom = i + wordLength;
        }
        if (isQuote(c))
            openQuote = c;
    }
    return 0;
}
