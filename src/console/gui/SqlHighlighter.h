#pragma once

#include <QSyntaxHighlighter>
#include <QTextCharFormat>

// Colours SQL in the console's editor: keywords, string literals, comments
// ("--" to the line end, "/* ... */" over lines) and ":name" parameters.
// Each line is coloured on its own, carrying only whether it ends inside a
// "/* ... */" comment, so that typing re-colours the changed line (and the
// following ones only while that carried state changes, up to the comment's
// end). A literal or quoted name ends with its line as far as the colours go.
class SqlHighlighter : public QSyntaxHighlighter
{
    Q_OBJECT

public:
    explicit SqlHighlighter(QTextDocument *document);

    // Where the scan of a line stands; only InComment is carried to the next line.
    enum LineState { Plain = 0, InComment = 1, InString = 2, InQuotedName = 3 };

    // Whether `word` is a keyword coloured as one (letter case ignored).
    static bool isKeyword(QStringView word);

    const QTextCharFormat &keywordFormat() const { return m_keyword; }
    const QTextCharFormat &stringFormat() const { return m_string; }
    const QTextCharFormat &commentFormat() const { return m_comment; }
    const QTextCharFormat &parameterFormat() const { return m_parameter; }

protected:
    void highlightBlock(const QString &text) override;

private:
    QTextCharFormat m_keyword;
    QTextCharFormat m_string;
    QTextCharFormat m_comment;
    QTextCharFormat m_parameter;
};
