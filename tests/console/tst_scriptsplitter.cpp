/*
 * Checks the script splitting and statement classification functions. SplitScript is compared with
 * fixed tables of scripts, with LiteralScriptSplitter on random scripts built from small token
 * alphabets, and on a long script of blocks holding lone quotes. IsSelectStatement and
 * IsDdlStatement are checked against tables of single statements. Each data-driven slot gets its
 * rows from the matching _data slot through QFETCH, and console and consoleList let rows and
 * expected results use the same readable notation.
 */
#include "console/ScriptSplitter.h"

#include "LiteralScriptSplitter.h"

#include <QRandomGenerator>
#include <QTest>

// Writes ⏎ as CR LF and ⇥ as a tab, so that the rows below read like the
// console text they stand for.
static QString console(const QString &text)
{
    QString out = text;
    out.replace(QStringLiteral("⏎"), QStringLiteral("\r\n"));
    out.replace(QStringLiteral("⇥"), QStringLiteral("\t"));
    return out;
}

// Applies console to each text, so that expected statement lists can be written in the same
// notation as the scripts they come from.
static QStringList consoleList(const QStringList &texts)
{
    QStringList out;
    for (const QString &text : texts)
        out.append(console(text));
    return out;
}

class TestScriptSplitter : public QObject
{
    Q_OBJECT

private slots:
    void splitScript_data();
    void splitScript();
    void agreesWithLiteralRules_data();
    void agreesWithLiteralRules();
    void loneQuotesInBlocksSplitLikeTheLiteralRules();
    void statementsKeepTheirLineBreaksAndNeverTheEndingSemicolon();
    void isSelectStatement_data();
    void isSelectStatement();
    void isDdlStatement_data();
    void isDdlStatement();
};

// Expected statements are trimmed and never end in a semicolon, except for a block that is never
// closed; rows are grouped as empty scripts, plain statements, quotes, unbalanced quotes and
// verbatim blocks marked /begin/ and /end/.
void TestScriptSplitter::splitScript_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("statements");

    // Empty scripts.
    QTest::newRow("empty") << QString() << QStringList();
    QTest::newRow("only blanks and line breaks") << console(u"  ⏎ ⏎  "_qs) << QStringList();
    // Tab, CR LF and the control characters 0x01 and 0x1f are trimmed like blanks, so the whole
    // script yields no statement.
    QTest::newRow("only control characters") << console(u"⇥\x01⏎\x1f"_qs) << QStringList();
    // Empty statements between semicolons are dropped instead of returned as empty strings.
    QTest::newRow("only semicolons") << console(u";; ;⏎;"_qs) << QStringList();

    // Plain statements.
    QTest::newRow("missing semicolon supplied") << u"select 1"_qs << QStringList{u"select 1"_qs};
    QTest::newRow("empty statement dropped") << u"select 1;;select 2"_qs << QStringList{u"select 1"_qs, u"select 2"_qs};
    QTest::newRow("blank lines and blanks around statements")
        << console(u"a;⏎⏎  b  ;  ⏎"_qs) << QStringList{u"a"_qs, u"b"_qs};
    // Trimming removes the leading tab, the \x01 and tab before the first semicolon, and the \x02
    // after it, but text inside a statement stays.
    QTest::newRow("tabs and control characters trimmed from statements")
        << console(u"⇥select 1\x01⇥;\x02 select 2⇥"_qs) << QStringList{u"select 1"_qs, u"select 2"_qs};
    QTest::newRow("inner line breaks kept")
        << console(u"select a,⏎  b⏎from t;⏎select 2"_qs) << consoleList({u"select a,⏎  b⏎from t"_qs, u"select 2"_qs});

    // Quotes.
    QTest::newRow("semicolon in single quotes")
        << u"select 'a;b' from x; select 2"_qs << QStringList{u"select 'a;b' from x"_qs, u"select 2"_qs};
    QTest::newRow("semicolon in double quotes")
        << u"select \"x;y\" from t"_qs << QStringList{u"select \"x;y\" from t"_qs};
    QTest::newRow("doubled quote inside a literal")
        << u"select 'it''s; fine' from t; select 2"_qs << QStringList{u"select 'it''s; fine' from t"_qs, u"select 2"_qs};
    QTest::newRow("CR LF and semicolon inside a literal")
        << console(u"insert into t values ('a;⏎b');select 1"_qs)
        << consoleList({u"insert into t values ('a;⏎b')"_qs, u"select 1"_qs});
    // The expected result is one statement: the semicolon between the two literals does not split
    // here, and only the final semicolon is removed.
    QTest::newRow("each literal holds the other quote character")
        << u"select 'a\"b' from x; select \"c'd\" from y;"_qs
        << QStringList{u"select 'a\"b' from x; select \"c'd\" from y"_qs};
    QTest::newRow("apostrophe inside a quoted name")
        << u"select \"it's\" from t; select 2;"_qs << QStringList{u"select \"it's\" from t"_qs, u"select 2"_qs};

    // Unbalanced quotes end the statement at the first ";" after the quote.
    QTest::newRow("unbalanced single quote")
        << u"select 'abc; select 2;"_qs << QStringList{u"select 'abc"_qs, u"select 2"_qs};
    QTest::newRow("unbalanced double quote")
        << u"select \"abc; select 2; select 3"_qs << QStringList{u"select \"abc"_qs, u"select 2"_qs, u"select 3"_qs};
    QTest::newRow("unbalanced quote in the last statement")
        << u"select 1; select 'x"_qs << QStringList{u"select 1"_qs, u"select 'x"_qs};
    // The balanced 'a;b' shields its semicolon, but the quote in 'd;e never closes, so the cut
    // falls at the next semicolon, giving "update t set c = 'd", then "e" and "select 3".
    QTest::newRow("unbalanced quote after balanced ones")
        << u"select 'a;b'; update t set c = 'd;e; select 3;"_qs
        << QStringList{u"select 'a;b'"_qs, u"update t set c = 'd"_qs, u"e"_qs, u"select 3"_qs};
    QTest::newRow("one of each quote unbalanced")
        << u"a ' b \" c; d; e"_qs << QStringList{u"a ' b \" c"_qs, u"d"_qs, u"e"_qs};

    // Verbatim blocks.
    QTest::newRow("block with its own semicolons")
        << u"/begin/create procedure p as begin x; y; end/end/;select 1"_qs
        << QStringList{u"create procedure p as begin x; y; end"_qs, u"select 1"_qs};
    QTest::newRow("block markers in upper case, line break after the end marker")
        << console(u"/BEGIN/ abc /END/⏎select 2"_qs) << QStringList{u" abc "_qs, u"select 2"_qs};
    QTest::newRow("block markers in mixed case") << u"/BeGiN/x/eNd/;"_qs << QStringList{u"x"_qs};
    // An unfinished block runs to the end of the script and keeps a semicolon: one is appended
    // when the script does not end with one, and a written one stays.
    QTest::newRow("block without end runs to the end, with the supplied semicolon")
        << u"/begin/ no end; here"_qs << QStringList{u" no end; here;"_qs};
    QTest::newRow("block without end keeps the written semicolon")
        << u"/begin/ no end;"_qs << QStringList{u" no end;"_qs};
    // Block text is not trimmed, so three blanks survive, while the empty block in the next row is
    // dropped.
    QTest::newRow("block of three blanks") << u"/begin/   /end/;"_qs << QStringList{u"   "_qs};
    QTest::newRow("empty block dropped") << u"/begin//end/;select 1"_qs << QStringList{u"select 1"_qs};
    // With a tab in front of it the marker is plain text, so the would-be block is split at its
    // semicolon like any statement.
    QTest::newRow("tab hides the block marker")
        << console(u"select 1;⇥/begin/ x; y /end/;"_qs)
        << QStringList{u"select 1"_qs, u"/begin/ x"_qs, u"y /end/"_qs};
    QTest::newRow("block after blank lines")
        << console(u"select 1;⏎⏎/begin/x;y/end/;⏎select 2"_qs)
        << QStringList{u"select 1"_qs, u"x;y"_qs, u"select 2"_qs};
    // The one character right after /end/ is consumed with the marker, so the "x" disappears and
    // "select 1" follows.
    QTest::newRow("character after the end marker goes with it")
        << u"/begin/a/end/xselect 1"_qs << QStringList{u"a"_qs, u"select 1"_qs};
    QTest::newRow("block keeps line breaks and quotes")
        << console(u"/begin/⏎set term ';⏎/end/;"_qs) << consoleList({u"⏎set term ';⏎"_qs});
    QTest::newRow("lone quote in a block does not open a literal")
        << u"/begin/'/end/;select 'a;b'"_qs << QStringList{u"'"_qs, u"select 'a;b'"_qs};
    // The only /end/ sits inside a quote, so the block ends there with text "a; select '"; the "'"
    // after the marker is consumed, leaving "; select 2".
    QTest::newRow("end marker only inside a later statement")
        << u"/begin/a; select '/end/'; select 2"_qs << QStringList{u"a; select '"_qs, u"select 2"_qs};
    QTest::newRow("marker in the middle of a statement is text")
        << u"select '/begin/' from t; select 2"_qs << QStringList{u"select '/begin/' from t"_qs, u"select 2"_qs};
    // Without its closing slash the marker is ordinary text, so this is a plain statement.
    QTest::newRow("truncated begin marker") << u"/begin x;"_qs << QStringList{u"/begin x"_qs};
    // The "/" after the first end marker goes with it, leaving "end/" as a plain statement before
    // "b".
    QTest::newRow("end marker written twice")
        << u"/begin/a/end//end/;b"_qs << QStringList{u"a"_qs, u"end/"_qs, u"b"_qs};

    // A block holding a lone quote makes the next statement scan the rest of
    // the script without a match and scan it again.
    QTest::newRow("blocks with lone double quotes")
        << u"/begin/\"/end/ \";/begin/\"/end/ \";"_qs << QStringList(4, u"\""_qs);
}

void TestScriptSplitter::splitScript()
{
    QFETCH(QString, text);
    QFETCH(QStringList, statements);

    // The comparison is exact, so order, inner blanks and line breaks all count.
    QCOMPARE(SplitScript(text), statements);
}

// Random scripts from small alphabets of tokens, compared with the rules
// followed step by step. The seeds are fixed so a failure repeats.
void TestScriptSplitter::agreesWithLiteralRules_data()
{
    QTest::addColumn<QStringList>("tokens");
    QTest::addColumn<quint32>("seed");

    QTest::newRow("quotes and semicolons")
        << QStringList{u"'"_qs, u"\""_qs, u";"_qs, u"x"_qs, u" "_qs} << 1u;
    QTest::newRow("blocks and quotes")
        << QStringList{u"/begin/"_qs, u"/end/"_qs, u"'"_qs, u"\""_qs, u";"_qs, u"y"_qs} << 2u;
    // The half markers "/begin" and "end/" can meet other tokens and form whole or broken markers,
    // and blanks include CR LF and tab.
    QTest::newRow("blocks in any case and blanks")
        << QStringList{u"/BEGIN/"_qs, u"/End/"_qs, u"/begin"_qs, u"end/"_qs, u"\r\n"_qs, u"\t"_qs, u" "_qs, u";"_qs, u"'"_qs}
        << 3u;
    // Adds a control character and a non-ASCII letter to check that trimming and marker matching
    // handle them the same in both splitters.
    QTest::newRow("everything")
        << QStringList{u"/begin/"_qs, u"/end/"_qs, u"'"_qs, u"\""_qs, u";"_qs, u"select"_qs, u"\r\n"_qs, u"\t"_qs,
                       u" "_qs, u"\x01"_qs, u"ä"_qs}
        << 4u;
}

void TestScriptSplitter::agreesWithLiteralRules()
{
    QFETCH(QStringList, tokens);
    QFETCH(quint32, seed);

    QRandomGenerator random(seed);
    // Three thousand scripts per row, each of 0 to 39 tokens, since bounded(40) never returns 40;
    // empty scripts therefore occur too.
    for (int round = 0; round < 3000; ++round) {
        QString text;
        const int length = random.bounded(40);
        for (int i = 0; i < length; ++i)
            text += tokens.at(random.bounded(int(tokens.size())));

        const QStringList expected = LiteralScriptSplitter::split(text);
        const QStringList actual = SplitScript(text);
        // The failure message shows the script and both results, statements joined by " • ", so a
        // failing case can be copied into a fixed row.
        if (actual != expected)
            QFAIL(qPrintable(u"Skript »%1«: erhalten %2, erwartet %3"_qs.arg(text, actual.join(u" • "_qs),
                                                                              expected.join(u" • "_qs))));
        // Beyond matching the literal rules, no returned statement may be empty.
        for (const QString &statement : actual)
            QVERIFY(!statement.isEmpty());
    }
}

// The pattern that would make a literal implementation scan the rest of the
// script once per statement: every block holds a lone quote.
void TestScriptSplitter::loneQuotesInBlocksSplitLikeTheLiteralRules()
{
    QString text;
    for (int i = 0; i < 200; ++i)
        text += (i % 3 == 0) ? u"/begin/'/end/ ';\r\n"_qs : u"/begin/\"/end/ x \"y; z;"_qs;

    const QStringList statements = SplitScript(text);
    QCOMPARE(statements, LiteralScriptSplitter::split(text));
    // The first piece gives two statements: the block "'" and, after the consumed blank, the
    // unbalanced "'" cut at its semicolon.
    QCOMPARE(statements.first(), u"'"_qs);
    QCOMPARE(statements.at(1), u"'"_qs);
}

void TestScriptSplitter::statementsKeepTheirLineBreaksAndNeverTheEndingSemicolon()
{
    // The semicolon inside ';' must not split, and the final CR LF must not produce a third
    // statement.
    const QString text = u"update t\r\n  set a = 1\r\n  where b = ';';\r\n\r\nselect *\r\nfrom t;\r\n"_qs;
    const QStringList statements = SplitScript(text);
    QCOMPARE(statements, (QStringList{u"update t\r\n  set a = 1\r\n  where b = ';'"_qs, u"select *\r\nfrom t"_qs}));
    for (const QString &statement : statements)
        QVERIFY2(!statement.endsWith(u';'), qPrintable(statement));
}

// Rows show the rule: leading blanks and control characters are skipped, then the next six
// characters must equal "select" in any ASCII case, with no word boundary required, so "selectx"
// counts and non-ASCII lookalikes do not.
void TestScriptSplitter::isSelectStatement_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<bool>("query");

    QTest::newRow("select") << u"select 1"_qs << true;
    QTest::newRow("upper case") << u"SELECT * FROM T"_qs << true;
    QTest::newRow("mixed case") << u"sElEcT 1"_qs << true;
    QTest::newRow("leading blanks") << u"   select 1"_qs << true;
    QTest::newRow("leading tab and line break") << u"\r\n\tselect 1"_qs << true;
    QTest::newRow("leading control character") << u"\x01select 1"_qs << true;
    QTest::newRow("Select then line break") << u"Select\r\n*from t"_qs << true;
    QTest::newRow("only the keyword") << u"select"_qs << true;
    QTest::newRow("keyword then trailing blanks") << u"select  \r\n"_qs << true;
    QTest::newRow("selectx counts") << u"selectx from t"_qs << true;
    QTest::newRow("too short") << u"selec"_qs << false;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("only blanks") << u"  \t "_qs << false;
    QTest::newRow("opening parenthesis") << u"(select 1)"_qs << false;
    QTest::newRow("with clause") << u"with x as (select 1) select * from x"_qs << false;
    QTest::newRow("update") << u"update t set a = 'select'"_qs << false;
    // U+00A0 lies above the control range, so it is not skipped and the statement does not start
    // with select.
    QTest::newRow("no-break space is not trimmed") << u"\u00A0select 1"_qs << false;
    QTest::newRow("long s is not folded to s") << u"\u017Felect 1"_qs << false;
    QTest::newRow("fullwidth letters are not folded") << u"ＳＥＬＥＣＴ 1"_qs << false;
}

void TestScriptSplitter::isSelectStatement()
{
    QFETCH(QString, statement);
    QFETCH(bool, query);

    QCOMPARE(IsSelectStatement(statement), query);
}

// Rows show the rule: create, alter or drop counts only with a blank or line break after it and a
// blank, line break or the start before it, anywhere in the text including inside literals; a tab
// on either side does not delimit.
void TestScriptSplitter::isDdlStatement_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<bool>("ddl");

    QTest::newRow("create at the start") << u"CREATE TABLE t (i integer)"_qs << true;
    QTest::newRow("alter") << u"alter table t add c integer"_qs << true;
    QTest::newRow("drop") << u"drop table t"_qs << true;
    QTest::newRow("mixed case") << u"Drop Index i"_qs << true;
    QTest::newRow("word inside a literal") << u"update t set c = 'a drop b'"_qs << true;
    QTest::newRow("keyword after a line break") << u"execute\r\ncreate view v"_qs << true;
    QTest::newRow("line breaks on both sides") << u"x\rdrop\nindex"_qs << true;
    QTest::newRow("keyword then line break at the end") << u"alter\r\n"_qs << true;
    QTest::newRow("tab after the keyword") << u"create\ttable t (i integer)"_qs << false;
    QTest::newRow("tab in front of the keyword") << u"\tdrop table t"_qs << false;
    QTest::newRow("keyword at the very end") << u"x drop"_qs << false;
    QTest::newRow("only the keyword") << u"drop"_qs << false;
    QTest::newRow("longer word") << u"insert into creates values (1)"_qs << false;
    QTest::newRow("word inside another") << u"update backdrop set dropped = 1"_qs << false;
    QTest::newRow("insert") << u"insert into t values (1)"_qs << false;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("no-break space does not delimit") << u"x\u00A0drop table"_qs << false;
}

void TestScriptSplitter::isDdlStatement()
{
    QFETCH(QString, statement);
    QFETCH(bool, ddl);

    QCOMPARE(IsDdlStatement(statement), ddl);
}

QTEST_GUILESS_MAIN(TestScriptSplitter)
#include "tst_scriptsplitter.moc"
