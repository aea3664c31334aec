#pragma once

#include <QString>
#include <QStringView>

// One token of a statement. Positions count characters from 1; 0 means "none".
struct SqlToken {
    QString token;           // the raw run without leading/trailing characters of code 0 to 32
    qsizetype position = 0;  // where the raw run begins
    qsizetype rawLength = 0; // length of the raw run
};

// The two reading operations the dialect rewrite is built on. Blank characters
// are the blank, CR and LF only (a tab is not one); quote characters are the
// single and the double quote.
class SqlTokenizer
{
public:
    // Reads the token at or after `position`: blanks are skipped, a character
    // of `extra` is a token of its own, any other run goes on up to the next
    // blank or `extra` character, and a quoted stretch inside it (blanks and
    // separators included) belongs to the token up to its closing quote.
    static SqlToken GetToken(const QString &text, qsizetype position, QStringView extra = {});

    // Finds `word` standing on its own at or after `from`, without regard to
    // letter case. A match counts only when the characters right before and
    // right after it exist and are delimiters (blank, CR, LF, "(", ")" and the
    // characters of `extraDelimiters`), so a match at the very start of the
    // text or ending with its last character never counts. After a match
    // that does not count the search goes on behind it. Text inside quotes
    // is a literal or a quoted name, never a word of the statement, so
    // matches there are skipped; `from` must lie outside quotes (1, or a
    // position behind a word found here). When `before` is not 0, only a
    // match starting before that position is looked for. Returns the
    // position of the match, or 0.
    static qsizetype FindWord(const QString &text, QStringView word, qsizetype from,
                              QStringView extraDelimiters = {}, qsizetype before = 0);

    static bool isBlank(QChar c) { return c == u' ' || c == u'\r' || c == u'\n'; }
    static bool isQuote(QChar c) { return c == u'\'' || c == u'"'; }
    // Removes the characters of code 0 to 32 at both ends.
    static QString trimControls(QStringView text);
};
