/*
 * Finds the single table a SELECT reads from by splitting the statement into tokens and walking
 * those that follow the first FROM outside parentheses. tokenize drops blanks, control characters
 * and comments, keeps quoted names and literals whole together with their quotes, tags each token
 * with its parenthesis depth, and strips trailing semicolons. QueryTableName then rejects a second
 * SELECT or a set operator, reads a dotted name and an optional alias, and accepts only when the
 * next token, if there is one, starts a known following clause.
 */
#include "console/QueryTableName.h"

#include <QSet>
#include <vector>

namespace {

struct Token {
    enum Kind { Word, QuotedName, Literal, Symbol };
    Kind kind;
    QString text;   // as written, quotes included
    int depth;      // parentheses around the token

    bool isWord(QStringView word) const { return kind == Word && text.compare(word, Qt::CaseInsensitive) == 0; }
    bool isSymbol(QChar c) const { return kind == Symbol && text.size() == 1 && text.front() == c; }
    bool isName() const { return kind == Word || kind == QuotedName; }
};

// Any Unicode letter or digit counts, as do '_', '$' and '#', so ABC#1 is a single word token.
bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#';
}

// The position behind a stretch quoted by `quote` starting at `start`; a
// doubled closing character stands for itself. An unclosed stretch runs to the end.
qsizetype skipQuoted(const QString &text, qsizetype start, QChar close)
{
    // For example, with close ' the text 'it''s' skips the doubled quote and returns the position
    // after the last quote.
    qsizetype i = start + 1;
    while (i < text.size()) {
        if (text.at(i) == close) {
            if (i + 1 < text.size() && text.at(i + 1) == close) {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    return i;
}

std::vector<Token> tokenize(const QString &text)
{
    std::vector<Token> tokens;
    int depth = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text.at(i);
        // Control characters below code 32 are dropped just like blanks.
        if (c.isSpace() || c.unicode() < 32) {
            ++i;
        } else if (c == u'-' && i + 1 < text.size() && text.at(i + 1) == u'-') {
            // A line comment stops at the newline; the next pass drops the newline as a blank.
            while (i < text.size() && text.at(i) != u'\n')
                ++i;
        } else if (c == u'/' && i + 1 < text.size() && text.at(i + 1) == u'*') {
            const qsizetype end = text.indexOf(QStringLiteral("*/"), i + 2);
            // An unclosed block comment swallows the rest of the text.
            i = end < 0 ? text.size() : end + 2;
        } else if (c == u'\'' || c == u'"' || c == u'`' || c == u'[') {
            const QChar close = c == u'[' ? QChar(u']') : c;
            const qsizetype end = skipQuoted(text, i, close);
            // Single quotes make a Literal, which isName rejects, so FROM 'x' yields an empty
            // result.
            tokens.push_back({c == u'\'' ? Token::Literal : Token::QuotedName, text.mid(i, end - i), depth});
            i = end;
        } else if (isWordChar(c)) {
            const qsizetype start = i;
            while (i < text.size() && isWordChar(text.at(i)))
                ++i;
            tokens.push_back({Token::Word, text.mid(start, i - start), depth});
        } else {
            // Depth is lowered before the ')' is stored and never goes below zero, so each ')'
            // carries the same depth as its '(' and a stray ')' does no harm.
            if (c == u')')
                depth = std::max(0, depth - 1);
            tokens.push_back({Token::Symbol, QString(c), depth});
            if (c == u'(')
                ++depth;
            ++i;
        }
    }
    // Dropping trailing semicolons lets "select * from T;" end right after the table.
    while (!tokens.empty() && tokens.back().isSymbol(u';'))
        tokens.pop_back();
    return tokens;
}

bool isOneOf(const Token &token, const QSet<QString> &words)
{
    return token.kind == Token::Word && words.contains(token.text.toUpper());
}

// Clauses that may follow the table of a single-table query.
const QSet<QString> &followingClauses()
{
    static const QSet<QString> words = {
        QStringLiteral("WHERE"), QStringLiteral("GROUP"), QStringLiteral("HAVING"), QStringLiteral("ORDER"),
        QStringLiteral("PLAN"),  QStringLiteral("ROWS"),  QStringLiteral("LIMIT"),  QStringLiteral("FOR"),
        QStringLiteral("WINDOW"), QStringLiteral("FETCH"), QStringLiteral("OFFSET"), QStringLiteral("LOCK"),
    };
    return words;
}

// Words that can never be an alias: they start a join or combine queries.
const QSet<QString> &nonAliasWords()
{
    static const QSet<QString> words = {
        QStringLiteral("JOIN"),  QStringLiteral("INNER"), QStringLiteral("LEFT"),    QStringLiteral("RIGHT"),
        QStringLiteral("FULL"),  QStringLiteral("CROSS"), QStringLiteral("NATURAL"), QStringLiteral("OUTER"),
        QStringLiteral("STRAIGHT_JOIN"), QStringLiteral("UNION"), QStringLiteral("INTERSECT"),
        QStringLiteral("EXCEPT"), QStringLiteral("MINUS"), QStringLiteral("ON"), QStringLiteral("USING"),
        QStringLiteral("USE"), QStringLiteral("FORCE"), QStringLiteral("IGNORE"), QStringLiteral("PARTITION"),
        QStringLiteral("TABLESAMPLE"), QStringLiteral("APPLY"), QStringLiteral("PIVOT"),
    };
    return words;
}

} // namespace

QString QueryTableName(const QString &statement)
{
    const std::vector<Token> tokens = tokenize(statement);
    // Comments are already gone at this point, so a leading comment does no harm, but a WITH query
    // fails here.
    if (tokens.empty() || !tokens.front().isWord(u"SELECT"))
        return QString();

    static const QSet<QString> combining = {QStringLiteral("UNION"), QStringLiteral("INTERSECT"),
                                            QStringLiteral("EXCEPT"), QStringLiteral("MINUS")};
    std::size_t from = 0;
    for (std::size_t i = 1; i < tokens.size(); ++i) {
        // A second SELECT is a subquery, wherever it stands.
        if (tokens[i].isWord(u"SELECT") || isOneOf(tokens[i], combining))
            return QString();
        // A FROM inside parentheses, as in EXTRACT(YEAR FROM d), has depth 1 and is skipped.
        if (from == 0 && tokens[i].depth == 0 && tokens[i].isWord(u"FROM"))
            from = i;
    }
    if (from == 0)
        return QString();

    // The table: names joined by dots.
    std::size_t i = from + 1;
    QString table;
    // For example, lager.artikel arrives as Word, '.', Word and builds "lager.artikel". A '('
    // after FROM is a Symbol, so a derived table or a procedure call returns empty here.
    while (true) {
        if (i >= tokens.size() || !tokens[i].isName() || isOneOf(tokens[i], followingClauses())
            || isOneOf(tokens[i], nonAliasWords()))
            return QString();
        table += tokens[i].text;
        ++i;
        if (i < tokens.size() && tokens[i].isSymbol(u'.')) {
            table += u'.';
            ++i;
            continue;
        }
        break;
    }

    // An optional alias, with or without AS.
    if (i < tokens.size() && tokens[i].isWord(u"AS")) {
        ++i;
        if (i >= tokens.size() || !tokens[i].isName())
            return QString();
        ++i;
    } else if (i < tokens.size() && tokens[i].isName() && !isOneOf(tokens[i], followingClauses())
               && !isOneOf(tokens[i], nonAliasWords())) {
        ++i;
    }

    // Whatever follows must start a known clause: in FROM a, b the comma fails this test, and so
    // do JOIN and a second bare name, as in FROM a x y.
    if (i < tokens.size() && !isOneOf(tokens[i], followingClauses()))
        return QString();
    return table;
}
