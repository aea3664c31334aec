/*
 * Colours one line at a time by scanning it left to right as a small state machine: Plain reads
 * tokens, while InComment, InString and InQuotedName run to their closing mark. The state at a
 * line's start comes from the previous block, where -1 (a block never highlighted) counts as
 * Plain. At the end, only InComment is stored for the next line. Keywords are matched upper-cased
 * against a fixed set built on first use and kept for the program's life.
 */
#include "console/gui/SqlHighlighter.h"

#include <QSet>

#include <algorithm>

namespace {

const QSet<QString> &keywords()
{
    // The set is built once by the lambda, on the first call.
    static const QSet<QString> words = [] {
        const char *const list[] = {
            "ADD", "ALL", "ALTER", "AND", "ANY", "AS", "ASC", "BEGIN", "BETWEEN", "BY", "CASE", "CAST", "CHECK",
            "COLUMN", "COMMIT", "CONSTRAINT", "COUNT", "CREATE", "CROSS", "DATABASE", "DEFAULT", "DELETE", "DESC",
            "DISTINCT", "DROP", "ELSE", "END", "ESCAPE", "EXCEPT", "EXECUTE", "EXISTS", "FOREIGN", "FROM", "FULL",
            "FUNCTION", "GENERATOR", "GRANT", "GROUP", "HAVING", "IN", "INDEX", "INNER", "INSERT", "INTERSECT",
            "INTO", "IS", "JOIN", "KEY", "LEFT", "LIKE", "LIMIT", "NOT", "NULL", "ON", "OR", "ORDER", "OUTER",
            "PRIMARY", "PROCEDURE", "REFERENCES", "REVOKE", "RIGHT", "ROLLBACK", "ROWNUM", "SELECT", "SEQUENCE",
            "SET", "SOME", "TABLE", "THEN", "TOP", "TRIGGER", "TRUNCATE", "UNION", "UNIQUE", "UPDATE", "USING",
            "VALUES", "VIEW", "WHEN", "WHERE", "WITH",
        };
        QSet<QString> set;
        for (const char *word : list)
            set.insert(QString::fromLatin1(word));
        return set;
    }();
    return words;
}

bool isWordStart(QChar c)
{
    return c.isLetter() || c == u'_';
}

// Digits and "$" may follow the first character, so "A1$" is one word, while "1A" does not start
// one.
bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

} // namespace

SqlHighlighter::SqlHighlighter(QTextDocument *document) : QSyntaxHighlighter(document)
{
    m_keyword.setForeground(QColor(0, 0, 160));
    m_keyword.setFontWeight(QFont::Bold);
    m_string.setForeground(QColor(160, 0, 0));
    m_comment.setForeground(QColor(0, 128, 0));
    m_comment.setFontItalic(true);
    m_parameter.setForeground(QColor(128, 0, 128));
}

bool SqlHighlighter::isKeyword(QStringView word)
{
    return keywords().contains(word.toString().toUpper());
}

void SqlHighlighter::highlightBlock(const QString &text)
{
    const qsizetype length = text.size();
    qsizetype i = 0;
    // The first block, or one not yet highlighted, reports -1, which is clamped to Plain.
    int state = std::max(previousBlockState(), 0);

    // Continues what the previous line left open; returns where it ends.
    const auto closeQuoted = [&](QChar quote, qsizetype from) {
        // Returns the index just after the closing quote, or -1 when the line ends inside. For
        // 'a''b' scanned from 1: the doubled quote at 2–3 is skipped, the quote at 5 closes, and
        // the result is 6.
        qsizetype k = from;
        while (k < length) {
            if (text.at(k) == quote) {
                // A doubled quote stands for itself inside the literal.
                if (k + 1 < length && text.at(k + 1) == quote) {
                    k += 2;
                    continue;
                }
                return k + 1;
            }
            ++k;
        }
        return qsizetype(-1);
    };

    // An open state is handled even at the line's end, so an empty line inside a comment still
    // keeps InComment. Both quoted states stop at the line end through their break.
    while (i < length || state != Plain) {
        if (state == InComment) {
            const qsizetype end = text.indexOf(QLatin1String("*/"), i);
            const qsizetype stop = end < 0 ? length : end + 2;
            setFormat(int(i), int(stop - i), m_comment);
            i = stop;
            if (end < 0)
                break;
            state = Plain;
            continue;
        }
        if (state == InString || state == InQuotedName) {
            // Only within this line: a literal left open does not colour the rest of the script.
            const QChar quote = state == InString ? u'\'' : u'"';
            const qsizetype end = closeQuoted(quote, i);
            const qsizetype stop = end < 0 ? length : end;
            // Quoted names get no colour. They are only skipped, so words inside them are not
            // taken for keywords.
            if (state == InString)
                setFormat(int(i), int(stop - i), m_string);
            i = stop;
            if (end < 0)
                break;
            state = Plain;
            continue;
        }
        if (i >= length)
            break;
        const QChar c = text.at(i);
        if (c == u'-' && i + 1 < length && text.at(i + 1) == u'-') {
            setFormat(int(i), int(length - i), m_comment);
            i = length;
        } else if (c == u'/' && i + 1 < length && text.at(i + 1) == u'*') {
            setFormat(int(i), 2, m_comment);
            i += 2;
            state = InComment;
        } else if (c == u'\'') {
            // Only the opening quote is coloured here. The InString branch colours the rest on the
            // next pass.
            setFormat(int(i), 1, m_string);
            ++i;
            state = InString;
        } else if (c == u'"') {
            ++i;
            state = InQuotedName;
        } else if (c == u':' && i + 1 < length && isWordStart(text.at(i + 1))
                   && (i == 0 || text.at(i - 1) != u':')) {
            qsizetype end = i + 1;
            while (end < length && isWordChar(text.at(end)))
                ++end;
            setFormat(int(i), int(end - i), m_parameter);
            i = end;
        } else if (isWordStart(c)) {
            qsizetype end = i + 1;
            while (end < length && isWordChar(text.at(end)))
                ++end;
            if (isKeyword(QStringView(text).mid(i, end - i)))
                setFormat(int(i), int(end - i), m_keyword);
            i = end;
        } else {
            // Digits, operators and blanks take no colour.
            ++i;
        }
    }
    // Only a comment carries over to the next line. A quote typed into a
    // large script would otherwise turn every following line inside out and
    // re-colour the whole script on each keystroke.
    setCurrentBlockState(state == InComment ? InComment : Plain);
}
