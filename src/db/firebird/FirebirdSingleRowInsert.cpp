#include "db/firebird/FirebirdSingleRowInsert.h"

namespace {

// Reads a statement from left to right, skipping blanks and comments.
class InsertReader
{
public:
    explicit InsertReader(QStringView text) : m_text(text) {}

    // True at the end of the text; an unclosed comment is no end.
    bool atEnd()
    {
        skipBlanksAndComments();
        return m_pos >= m_text.size() && !m_unclosedComment;
    }

    // A keyword standing on its own, letter case ignored.
    bool keyword(QStringView word)
    {
        skipBlanksAndComments();
        if (m_text.size() - m_pos < word.size()
            || m_text.sliced(m_pos, word.size()).compare(word, Qt::CaseInsensitive) != 0)
            return false;
        const qsizetype end = m_pos + word.size();
        if (end < m_text.size() && isNameChar(m_text.at(end)))
            return false;
        m_pos = end;
        return true;
    }

    // A plain name or a double-quoted one.
    bool name()
    {
        skipBlanksAndComments();
        if (m_pos >= m_text.size())
            return false;
        if (m_text.at(m_pos) == u'"')
            return quoted(u'"');
        if (!m_text.at(m_pos).isLetter())
            return false;
        while (m_pos < m_text.size() && isNameChar(m_text.at(m_pos)))
            ++m_pos;
        return true;
    }

    bool startsWith(QChar c)
    {
        skipBlanksAndComments();
        return m_pos < m_text.size() && m_text.at(m_pos) == c;
    }

    // A parenthesised list up to its matching ")", quotes and comments
    // included.
    bool parenthesised()
    {
        if (!startsWith(u'('))
            return false;
        int depth = 0;
        while (m_pos < m_text.size()) {
            const QChar c = m_text.at(m_pos);
            // The client library's execute-immediate call reads the text
            // itself and knows no q'...' literal; such a statement is
            // prepared as any other.
            if (isQuoteLiteralStart())
                return false;
            if (c == u'\'' || c == u'"') {
                if (!quoted(c))
                    return false;
                continue;
            }
            if (skipComment())
                continue;
            ++m_pos;
            if (c == u'(') {
                ++depth;
            } else if (c == u')') {
                if (--depth == 0)
                    return true;
            }
        }
        return false;
    }

private:
    static bool isNameChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; }

    // A quoted stretch; a doubled quote stands for one.
    bool quoted(QChar quote)
    {
        ++m_pos;
        while (m_pos < m_text.size()) {
            if (m_text.at(m_pos) == quote) {
                if (m_pos + 1 < m_text.size() && m_text.at(m_pos + 1) == quote) {
                    m_pos += 2;
                    continue;
                }
                ++m_pos;
                return true;
            }
            ++m_pos;
        }
        return false;
    }

    // q'{...}': a literal between a delimiter of one's choice.
    bool isQuoteLiteralStart() const
    {
        return m_pos + 1 < m_text.size() && (m_text.at(m_pos) == u'q' || m_text.at(m_pos) == u'Q')
            && m_text.at(m_pos + 1) == u'\'' && (m_pos == 0 || !isNameChar(m_text.at(m_pos - 1)));
    }

    bool startsWithPair(char16_t first, char16_t second) const
    {
        return m_pos + 1 < m_text.size() && m_text.at(m_pos) == first && m_text.at(m_pos + 1) == second;
    }

    bool skipComment()
    {
        if (startsWithPair(u'-', u'-')) {
            while (m_pos < m_text.size() && m_text.at(m_pos) != u'\n')
                ++m_pos;
            return true;
        }
        if (startsWithPair(u'/', u'*')) {
            const qsizetype end = m_text.indexOf(u"*/", m_pos + 2);
            m_unclosedComment = end < 0;
            m_pos = end < 0 ? m_text.size() : end + 2;
            return true;
        }
        return false;
    }

    void skipBlanksAndComments()
    {
        while (m_pos < m_text.size()) {
            if (m_text.at(m_pos).isSpace())
                ++m_pos;
            else if (!skipComment())
                return;
        }
    }

    QStringView m_text;
    qsizetype m_pos = 0;
    bool m_unclosedComment = false;
};

} // namespace

bool IsFirebirdSingleRowInsert(QStringView sql)
{
    if (sql.contains(u'?'))
        return false;
    InsertReader reader(sql);
    if (!reader.keyword(u"insert") || !reader.keyword(u"into") || !reader.name())
        return false;
    if (reader.startsWith(u'(') && !reader.parenthesised())
        return false;
    return reader.keyword(u"values") && reader.parenthesised() && reader.atEnd();
}
