#include "console/ScriptSplitter.h"

#include "common/TextUtils.h"

#include <QStringView>

#include <algorithm>

namespace {

constexpr char16_t kSemicolon = u';';
constexpr char16_t kSingleQuote = u'\'';
constexpr char16_t kDoubleQuote = u'"';

// Quote state as two bits, so that the parity of a stretch of text can be
// combined with a state by exclusive or.
constexpr unsigned kInSingle = 1;
constexpr unsigned kInDouble = 2;

char16_t asciiLower(char16_t c)
{
    return (c >= u'A' && c <= u'Z') ? char16_t(c + (u'a' - u'A')) : c;
}

// True when `text` holds `lowerWord` at `pos`, letters compared without regard
// to ASCII case. `lowerWord` is plain lower-case ASCII.
bool matchesAsciiNoCase(QStringView text, qsizetype pos, QStringView lowerWord)
{
    if (pos < 0 || pos + lowerWord.size() > text.size())
        return false;
    for (qsizetype i = 0; i < lowerWord.size(); ++i) {
        if (asciiLower(text.at(pos + i).unicode()) != lowerWord.at(i).unicode())
            return false;
    }
    return true;
}

unsigned quoteBit(char16_t c)
{
    if (c == kSingleQuote)
        return kInSingle;
    if (c == kDoubleQuote)
        return kInDouble;
    return 0;
}

// Walks one script from front to back. The remainder still to split is the
// stretch from `m_pos` to the end of `m_script`; it is never copied.
//
// A scan that reaches the end without a statement-ending ";" leaves the
// remainder as it is and the next pass scans it again with the quote state the
// first scan ended in. Done literally, a script that keeps landing in that case
// (blocks holding a lone quote, each followed by text) would be scanned to its
// end once per statement. The splitter therefore tracks the quote parity of
// the text in front of each position: a scan from position a with state f stops
// at the first ";" j >= a whose parity in front equals parity(a) ^ f. Once a
// scan has found no such ";", no later scan looking for the same parity can
// find one either, so it is answered without walking, with the same result.
class ScriptWalker
{
public:
    explicit ScriptWalker(QStringView script) : m_script(script) {}

    QStringList split()
    {
        QStringList statements;
        while (m_pos < m_script.size()) {
            skipBlanksAndLineBreaks();
            if (m_pos >= m_script.size())
                break;
            QString statement = matchesAsciiNoCase(m_script, m_pos, u"/begin/") ? takeBlock() : scanToSemicolon();
            if (!statement.isEmpty())
                statements.append(std::move(statement));
        }
        return statements;
    }

private:
    // Blanks and line breaks in front of a statement are dropped; tabs and the
    // other control characters are not, so a tab hides a "/begin/" marker.
    void skipBlanksAndLineBreaks()
    {
        while (m_pos < m_script.size()) {
            const char16_t c = m_script.at(m_pos).unicode();
            if (c != u' ' && c != u'\r' && c != u'\n')
                break;
            ++m_pos;
        }
    }

    // A "/begin/ ... /end/" block is one statement exactly as written. The
    // character after "/end/" (normally its ";") goes with the marker. Without
    // "/end/" the block runs to the end of the script. The quote state is left
    // as it is, but the quotes inside the block still count for the parity.
    QString takeBlock()
    {
        const qsizetype contentStart = m_pos + 7;
        const qsizetype endMarker = findEndMarker(contentStart);
        const qsizetype contentEnd = endMarker < 0 ? m_script.size() : endMarker;
        const QStringView content = m_script.sliced(contentStart, contentEnd - contentStart);

        const qsizetype next = endMarker < 0 ? m_script.size() : std::min(endMarker + 6, m_script.size());
        m_parityBefore ^= parityOf(m_script.sliced(m_pos, next - m_pos));
        m_pos = next;
        return content.toString();
    }

    qsizetype findEndMarker(qsizetype from) const
    {
        for (qsizetype i = from; i + 5 <= m_script.size(); ++i) {
            if (m_script.at(i).unicode() == u'/' && matchesAsciiNoCase(m_script, i, u"/end/"))
                return i;
        }
        return -1;
    }

    // Scans for the ";" that ends the statement outside quotes. Returns the
    // statement trimmed, or an empty text when the scan reached the end.
    QString scanToSemicolon()
    {
        const unsigned wantedParity = m_parityBefore ^ m_quoteState;
        if (m_parityWithoutSemicolon & (1u << wantedParity)) {
            // The walk would end with the state flipped by the rest's quotes.
            m_quoteState ^= m_scriptParity ^ m_parityBefore;
            return QString();
        }

        unsigned state = m_quoteState;
        const qsizetype start = m_pos;
        for (qsizetype i = start; i < m_script.size(); ++i) {
            const char16_t c = m_script.at(i).unicode();
            if (c == kSemicolon) {
                if (state == 0) {
                    m_parityBefore ^= m_quoteState; // the scanned stretch flipped the state back to clear
                    m_quoteState = 0;
                    m_pos = i + 1;
                    return TrimControlChars(m_script.sliced(start, i - start));
                }
            } else {
                state ^= quoteBit(c);
            }
        }

        // No ";" ahead has this parity in front of it; remember that.
        m_parityWithoutSemicolon |= 1u << wantedParity;
        m_scriptParity = m_parityBefore ^ state ^ m_quoteState;
        m_quoteState = state;
        return QString();
    }

    static unsigned parityOf(QStringView text)
    {
        unsigned parity = 0;
        for (const QChar c : text)
            parity ^= quoteBit(c.unicode());
        return parity;
    }

    QStringView m_script;
    qsizetype m_pos = 0;
    unsigned m_quoteState = 0;   // inside single / double quotes; kept across statements
    unsigned m_parityBefore = 0; // quote parity of the script in front of m_pos
    unsigned m_parityWithoutSemicolon = 0; // bit p: no ";" at or after m_pos has parity p in front
    unsigned m_scriptParity = 0; // of the whole script; known once a scan reached the end
};

bool isProbeBlank(char16_t c)
{
    return c == u' ' || c == u'\r' || c == u'\n';
}

// True when `word` stands in `statement` with a blank (or line break, or the
// start of the statement) in front and a blank or line break after it.
bool containsBlankDelimitedWord(QStringView statement, QStringView lowerWord)
{
    const qsizetype last = statement.size() - lowerWord.size() - 1;
    for (qsizetype i = 0; i <= last; ++i) {
        const bool blankInFront = i == 0 || isProbeBlank(statement.at(i - 1).unicode());
        if (blankInFront && matchesAsciiNoCase(statement, i, lowerWord)
            && isProbeBlank(statement.at(i + lowerWord.size()).unicode()))
            return true;
    }
    return false;
}

} // namespace

QStringList SplitScript(const QString &text)
{
    // Every statement ends with ";": one is supplied when the script lacks it.
    // Only then is the script copied.
    QStringView script = TrimControlCharsView(text);
    QString withSemicolon;
    if (script.isEmpty() || script.back() != QChar(kSemicolon)) {
        withSemicolon.reserve(script.size() + 1);
        withSemicolon.append(script);
        withSemicolon.append(QChar(kSemicolon));
        script = withSemicolon;
    }
    return ScriptWalker(script).split();
}

bool IsSelectStatement(const QString &statement)
{
    return matchesAsciiNoCase(TrimControlCharsView(statement), 0, u"select");
}

bool IsDdlStatement(const QString &statement)
{
    // The statement is read as if a blank stood in front of it and its line
    // breaks were blanks; tabs stay tabs and do not delimit a word.
    for (const QStringView word : {QStringView(u"alter"), QStringView(u"create"), QStringView(u"drop")}) {
        if (containsBlankDelimitedWord(statement, word))
            return true;
    }
    return false;
}
