/*
 * Checks the character formats a SqlHighlighter puts on a QTextDocument by reading each block's
 * layout formats back as one letter per character and comparing them with an expected string.
 * Single lines go through a data-driven test. A multi-line text checks which block state passes on
 * to the next line. A SqlEditor shows that typing re-colours a line without an explicit
 * rehighlight.
 */
#include "console/gui/SqlEditor.h"
#include "console/gui/SqlHighlighter.h"

#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

// The editor's SQL colours: which characters of a line get the keyword,
// literal, comment and parameter formats, and that only a "/* */" comment
// carries over to the next line.

namespace {

// One letter per character of the block: k keyword, s string, c comment,
// p parameter, . plain.
QString classes(const SqlHighlighter &highlighter, const QTextBlock &block)
{
    // QTextBlock::length() counts the block's trailing separator, so one less gives exactly one
    // mark per visible character.
    QString marks(block.length() - 1, u'.');
    for (const QTextLayout::FormatRange &range : block.layout()->formats()) {
        // A format that matches none of the four highlighter formats leaves '?', so an unexpected
        // format fails the comparison instead of passing as plain.
        QChar mark = u'?';
        if (range.format == highlighter.keywordFormat())
            mark = u'k';
        else if (range.format == highlighter.stringFormat())
            mark = u's';
        else if (range.format == highlighter.commentFormat())
            mark = u'c';
        else if (range.format == highlighter.parameterFormat())
            mark = u'p';
        // The bound on marks.size() keeps a range that reaches into the separator from writing
        // past the string; where ranges overlap, later ones overwrite earlier ones.
        for (int i = range.start; i < range.start + range.length && i < marks.size(); ++i)
            marks[i] = mark;
    }
    return marks;
}

} // namespace

class TestSqlHighlighter : public QObject
{
    Q_OBJECT

private slots:
    void colours_data();
    void colours();
    void onlyCommentsCarryOver();
    void editorColoursWhatItShows();
};

void TestSqlHighlighter::colours_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("marks");

    // Case is ignored: "Select" at indices 0 to 5 and "FROM" at 9 to 12 of this 15-character line
    // both give k.
    QTest::newRow("keywords in any case") << QStringLiteral("Select a FROM t")
                                          << QStringLiteral("kkkkkk...kkkk..");
    QTest::newRow("literal with a doubled quote and a keyword inside")
        << QStringLiteral("x = 'it''s from'") << QStringLiteral("....ssssssssssss");
    QTest::newRow("line comment") << QStringLiteral("a -- select") << QStringLiteral("..ccccccccc");
    // ":kd_nr" at indices 5 to 10 is a parameter, while "::int" after x stays plain and "int"
    // there is not marked as a keyword.
    QTest::newRow("parameter, not a cast") << QStringLiteral("id = :kd_nr or x::int")
                                           << QStringLiteral(".....pppppp.kk.......");
    QTest::newRow("quoted name is not a keyword") << QStringLiteral("\"select\"") << QStringLiteral("........");
    QTest::newRow("block comment inside a line") << QStringLiteral("a /* b */ where")
                                                 << QStringLiteral("..ccccccc.kkkkk");
    QTest::newRow("colon in a literal is no parameter") << QStringLiteral("':x'") << QStringLiteral("ssss");
}

void TestSqlHighlighter::colours()
{
    QFETCH(QString, line);
    QFETCH(QString, marks);
    QTextDocument document;
    SqlHighlighter highlighter(&document);
    document.setPlainText(line);
    // Runs the highlighter over every block so the formats exist before classes() reads them.
    highlighter.rehighlight();
    QCOMPARE(classes(highlighter, document.firstBlock()), marks);
}

void TestSqlHighlighter::onlyCommentsCarryOver()
{
    QTextDocument document;
    SqlHighlighter highlighter(&document);
    document.setPlainText(QStringLiteral("/* open\nselect\n*/ from\n'open\nselect"));
    highlighter.rehighlight();
    const QTextBlock first = document.firstBlock();
    QCOMPARE(first.userState(), int(SqlHighlighter::InComment));
    QCOMPARE(classes(highlighter, first.next()), QStringLiteral("cccccc"));
    QCOMPARE(classes(highlighter, first.next().next()), QStringLiteral("cc.kkkk"));
    // A literal left open ends with its line as far as the colours go.
    QCOMPARE(first.next().next().next().userState(), int(SqlHighlighter::Plain));
    QCOMPARE(classes(highlighter, document.lastBlock()), QStringLiteral("kkkkkk"));
}

void TestSqlHighlighter::editorColoursWhatItShows()
{
    SqlEditor editor;
    editor.setPlainText(QStringLiteral("select 1"));
    // No rehighlight here: the editor's own highlighter has already coloured the text set on it.
    QCOMPARE(classes(*editor.highlighter(), editor.document()->firstBlock()), QStringLiteral("kkkkkk.."));
    // Typing re-colours the line.
    QTextCursor cursor(editor.document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(QStringLiteral(" -- x"));
    // "select 1 -- x" has 13 characters; the comment starts at index 9 and runs to the end.
    QCOMPARE(classes(*editor.highlighter(), editor.document()->firstBlock()), QStringLiteral("kkkkkk...cccc"));
}

// The full QTEST_MAIN is used because SqlEditor is a widget and needs a QApplication.
QTEST_MAIN(TestSqlHighlighter)
#include "tst_gui_sqlhighlighter.moc"
