// The script reader beyond the console's plain rules: comments, SET TERM,
// DELIMITER, GO and "/" lines per database kind, with each statement's line
// and place in the script. The plain rules themselves are tst_scriptsplitter.
#include "console/ScriptReader.h"
#include "console/ScriptSplitter.h"

#include "LiteralScriptSplitter.h"

#include <QRandomGenerator>
#include <QTest>

// Each test hands ReadScript a script and a ScriptDialect and checks the ScriptStatement list it
// returns: the text sent, the line where a statement begins, its start and length in the script,
// and its code() with leading comments removed. The table test compares texts and lines through
// the two projections below; the position test checks that start and length cut each text back out
// of the script. A random test with a fixed seed compares ReadScript with LiteralScriptSplitter on
// text free of comments and directives, and a long repeated script checks that lone quotes and
// comments give the same statements from start to end. The metatype declaration lets ScriptDialect
// serve as a test data column.
Q_DECLARE_METATYPE(ScriptDialect)

namespace {

// Keeps only the statement texts, so whole lists compare in one QCOMPARE.
QStringList textsOf(const QList<ScriptStatement> &statements)
{
    QStringList texts;
    for (const ScriptStatement &statement : statements)
        texts.append(statement.text);
    return texts;
}

// Keeps only the first line numbers, counted from 1.
QList<int> linesOf(const QList<ScriptStatement> &statements)
{
    QList<int> lines;
    for (const ScriptStatement &statement : statements)
        lines.append(statement.line);
    return lines;
}

} // namespace

class TestScriptReader : public QObject
{
    Q_OBJECT

private slots:
    void readsAsTheClientDoes_data();
    void readsAsTheClientDoes();
    void codeSkipsTheLeadingComments();
    void positionsPointAtTheStatementInTheScript();
    void plainTextOfEveryKindFollowsTheConsoleRules_data();
    void plainTextOfEveryKindFollowsTheConsoleRules();
    void loneQuotesWithCommentsStayLinear();
};

void TestScriptReader::readsAsTheClientDoes_data()
{
    QTest::addColumn<ScriptDialect>("dialect");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("statements");
    QTest::addColumn<QList<int>>("lines");

    // Short names keep each table row on one or two lines.
    const auto any = ScriptDialect::Any;
    const auto fb = ScriptDialect::Firebird;
    const auto my = ScriptDialect::MySql;
    const auto ms = ScriptDialect::SqlServer;
    const auto ora = ScriptDialect::Oracle;

    // Comments: quotes and ";" inside count for nothing; the comment stays
    // with the statement after it.
    QTest::newRow("line comment with quote and semicolon")
        << any << u"-- it's a licence; read it\r\nselect 1;\r\nselect 2"_qs
        << QStringList{u"-- it's a licence; read it\r\nselect 1"_qs, u"select 2"_qs} << QList<int>{1, 3};
    QTest::newRow("block comment with quote and semicolon")
        << fb << u"/* it's;\r\n   ours */ select 1; select 2"_qs
        << QStringList{u"/* it's;\r\n   ours */ select 1"_qs, u"select 2"_qs} << QList<int>{1, 2};
    QTest::newRow("comment after the last statement is not sent")
        << fb << u"select 1; -- the end"_qs << QStringList{u"select 1"_qs} << QList<int>{1};
    QTest::newRow("comment swallows the supplied semicolon")
        << fb << u"select 1 -- no end"_qs << QStringList{u"select 1 -- no end"_qs} << QList<int>{1};
    QTest::newRow("open block comment at the end")
        << fb << u"select 1;\n/* never closed; 'x"_qs << QStringList{u"select 1"_qs} << QList<int>{1};
    QTest::newRow("statement of only comments is not sent")
        << fb << u"-- one\r\n/* two */;\r\nselect 1;"_qs << QStringList{u"select 1"_qs} << QList<int>{3};
    QTest::newRow("comment marks inside a literal are text")
        << fb << u"select '--x;' || '/*' from t; select 2"_qs
        << QStringList{u"select '--x;' || '/*' from t"_qs, u"select 2"_qs} << QList<int>{1, 1};
    QTest::newRow("comment line before a block")
        << any << u"-- Prozedur\r\n/begin/create procedure p as begin x; y; end/end/;\r\nselect 1"_qs
        << QStringList{u"-- Prozedur\r\ncreate procedure p as begin x; y; end"_qs, u"select 1"_qs} << QList<int>{1, 3};
    QTest::newRow("tab after the comment still hides the block marker")
        << any << u"-- c\r\n\t/begin/ x; y /end/;"_qs << QStringList{u"-- c\r\n\t/begin/ x"_qs, u"y /end/"_qs}
        << QList<int>{1, 2};

    // MySQL's comments.
    QTest::newRow("mysql: -- without a blank is minus minus")
        << my << u"select 1 --1; select 2"_qs << QStringList{u"select 1 --1"_qs, u"select 2"_qs} << QList<int>{1, 1};
    QTest::newRow("firebird: -- without a blank is a comment")
        << fb << u"select 1 --1; select 2"_qs << QStringList{u"select 1 --1; select 2"_qs} << QList<int>{1};
    QTest::newRow("mysql: hash comment")
        << my << u"# it's mine;\nselect 1; select 2"_qs << QStringList{u"# it's mine;\nselect 1"_qs, u"select 2"_qs}
        << QList<int>{1, 2};
    QTest::newRow("mysql: version comment is code")
        << my << u"/*!40101 SET NAMES utf8 */;\nselect 'a;b'"_qs
        << QStringList{u"/*!40101 SET NAMES utf8 */"_qs, u"select 'a;b'"_qs} << QList<int>{1, 2};
    QTest::newRow("mysql: backslash escapes a quote")
        << my << u"insert into t values ('O\\'Brien; Söhne');\nselect 2"_qs
        << QStringList{u"insert into t values ('O\\'Brien; Söhne')"_qs, u"select 2"_qs} << QList<int>{1, 2};
    QTest::newRow("firebird: backslash is text")
        << fb << u"select 'C:\\'; select 2"_qs << QStringList{u"select 'C:\\'"_qs, u"select 2"_qs} << QList<int>{1, 1};
    QTest::newRow("mysql: backticks quote a name")
        << my << u"select `a;b` from t; select 2"_qs << QStringList{u"select `a;b` from t"_qs, u"select 2"_qs}
        << QList<int>{1, 1};

    // SET TERM.
    QTest::newRow("set term around a procedure")
        << fb
        << u"SET TERM ^ ;\r\ncreate procedure p as declare x integer; begin x = 1; end^\r\nSET TERM ; ^\r\nselect 1 from rdb$database;"_qs
        << QStringList{u"create procedure p as declare x integer; begin x = 1; end"_qs, u"select 1 from rdb$database"_qs}
        << QList<int>{2, 4};
    QTest::newRow("set term with a comment in front and two characters")
        << fb << u"/* header; it's */\r\nset term !! ;\r\nexecute block as begin end!!\r\nset terminator ; !!"_qs
        << QStringList{u"execute block as begin end"_qs} << QList<int>{3};
    QTest::newRow("set term left in force to the end")
        << fb << u"set term ^;\ncreate trigger t for x before insert as begin new.a = 1; end"_qs
        << QStringList{u"create trigger t for x before insert as begin new.a = 1; end"_qs} << QList<int>{2};
    QTest::newRow("set term without a terminator is given out")
        << fb << u"set term;\nselect 1"_qs << QStringList{u"set term"_qs, u"select 1"_qs} << QList<int>{1, 2};
    QTest::newRow("mysql: set term is sql") << my << u"set term ^;"_qs << QStringList{u"set term ^"_qs} << QList<int>{1};

    // DELIMITER and USE.
    QTest::newRow("delimiter around a procedure")
        << my << u"DELIMITER $$\r\nCREATE PROCEDURE p() BEGIN SELECT 1; SELECT 2; END$$\r\nDELIMITER ;\r\nCALL p();"_qs
        << QStringList{u"CREATE PROCEDURE p() BEGIN SELECT 1; SELECT 2; END"_qs, u"CALL p()"_qs} << QList<int>{2, 4};
    QTest::newRow("delimiter with comments and a trigger")
        << my
        << u"-- triggers\ndelimiter //\ncreate trigger t before insert on x for each row begin set new.a = 1; end //\ndelimiter ;\n"_qs
        << QStringList{u"create trigger t before insert on x for each row begin set new.a = 1; end"_qs} << QList<int>{3};
    QTest::newRow("delimiter at the very end") << my << u"select 1;\nDELIMITER $$"_qs << QStringList{u"select 1"_qs}
                                               << QList<int>{1};
    QTest::newRow("delimiter without a new one is given out")
        << my << u"DELIMITER\nselect 1;"_qs << QStringList{u"DELIMITER"_qs, u"select 1"_qs} << QList<int>{1, 2};
    QTest::newRow("firebird: delimiter is sql") << fb << u"delimiter $$"_qs << QStringList{u"delimiter $$"_qs}
                                                << QList<int>{1};
    QTest::newRow("mysql: use ends at the end of its line")
        << my << u"USE shop\nselect 1;"_qs << QStringList{u"USE shop"_qs, u"select 1"_qs} << QList<int>{1, 2};
    QTest::newRow("mysql: use ends at the delimiter")
        << my << u"use shop; select 1;"_qs << QStringList{u"use shop"_qs, u"select 1"_qs} << QList<int>{1, 1};

    // GO.
    QTest::newRow("go ends a batch, semicolons inside it")
        << ms << u"create procedure p as begin select 1; select 2; end\r\ngo\r\n  select 3\r\n GO \r\nselect 4"_qs
        << QStringList{u"create procedure p as begin select 1; select 2; end"_qs, u"select 3"_qs, u"select 4"_qs}
        << QList<int>{1, 3, 5};
    QTest::newRow("go at the very end") << ms << u"select 1\r\nGO"_qs << QStringList{u"select 1"_qs} << QList<int>{1};
    QTest::newRow("sql server without go splits at semicolons")
        << ms << u"select 1; select 2"_qs << QStringList{u"select 1"_qs, u"select 2"_qs} << QList<int>{1, 1};
    QTest::newRow("goto is no go line")
        << ms << u"select 1\r\ngoto x\r\nGO"_qs << QStringList{u"select 1\r\ngoto x"_qs} << QList<int>{1};
    QTest::newRow("go inside a literal is text")
        << ms << u"select 'a\r\ngo\r\nb'\r\ngo"_qs << QStringList{u"select 'a\r\ngo\r\nb'"_qs} << QList<int>{1};
    QTest::newRow("firebird: go is text") << fb << u"select 1\ngo\n"_qs << QStringList{u"select 1\ngo"_qs}
                                          << QList<int>{1};

    // "/" lines.
    QTest::newRow("slash ends a PL/SQL block, semicolons end the rest")
        << ora
        << u"create or replace procedure p as begin null; end;\n/\nselect 1 from dual;\nselect 2 from dual\n/\n"_qs
        << QStringList{u"create or replace procedure p as begin null; end;"_qs, u"select 1 from dual"_qs,
                       u"select 2 from dual"_qs}
        << QList<int>{1, 3, 4};
    QTest::newRow("slash after a semicolon runs nothing twice")
        << ora << u"select 1 from dual;\n/\nbegin x; end;\n/"_qs
        << QStringList{u"select 1 from dual"_qs, u"begin x; end;"_qs} << QList<int>{1, 3};
    QTest::newRow("oracle without slash lines splits at semicolons")
        << ora << u"begin x; end;"_qs << QStringList{u"begin x"_qs, u"end"_qs} << QList<int>{1, 1};
    QTest::newRow("firebird: lone slash is text")
        << fb << u"select 4\n/\n2 from rdb$database"_qs << QStringList{u"select 4\n/\n2 from rdb$database"_qs}
        << QList<int>{1};

    // Lines are counted for every kind of line break.
    QTest::newRow("line breaks CR, LF and CR LF")
        << fb << u"\r\n\r\nselect 1;\rselect 2;\nselect 3;\r\n\r\nselect 4"_qs
        << QStringList{u"select 1"_qs, u"select 2"_qs, u"select 3"_qs, u"select 4"_qs} << QList<int>{3, 4, 5, 7};
}

void TestScriptReader::readsAsTheClientDoes()
{
    QFETCH(ScriptDialect, dialect);
    QFETCH(QString, script);
    QFETCH(QStringList, statements);
    QFETCH(QList<int>, lines);

    // Texts and lines are compared separately, so a failure shows which of the two differs.
    const QList<ScriptStatement> read = ReadScript(script, dialect);
    QCOMPARE(textsOf(read), statements);
    QCOMPARE(linesOf(read), lines);
}

void TestScriptReader::codeSkipsTheLeadingComments()
{
    const QList<ScriptStatement> read
        = ReadScript(u"-- Kunden\r\n/* alle */\r\n\tselect * from KUNDEN;\r\n# x\r\nselect 2"_qs, ScriptDialect::MySql);
    QCOMPARE(read.size(), 2);
    QCOMPARE(read.at(0).code().toString(), u"select * from KUNDEN"_qs);
    QCOMPARE(read.at(1).code().toString(), u"select 2"_qs);
    QVERIFY(IsSelectStatement(read.at(0).code().toString()));
    // Without the comments the statement is not a query by the console's rule.
    QVERIFY(!IsSelectStatement(read.at(0).text));
}

void TestScriptReader::positionsPointAtTheStatementInTheScript()
{
    // A blank line, a comment line, a ";" inside a literal and blanks before the terminators.
    const QString script = u"  \r\n-- erst\r\nselect 1 ;\r\n\r\n  update t set a = ';'  ;\r\nselect 3"_qs;
    const QList<ScriptStatement> read = ReadScript(script, ScriptDialect::Firebird);
    QCOMPARE(read.size(), 3);
    for (const ScriptStatement &statement : read)
        QCOMPARE(script.mid(statement.start, statement.length), statement.text);
    QCOMPARE(read.at(0).start, script.indexOf(u"-- erst"_qs));
    QCOMPARE(read.at(1).start, script.indexOf(u"update"_qs));
    QCOMPARE(linesOf(read), (QList<int>{2, 5, 6}));
}

// Text without comments and directives reads alike under every kind.
void TestScriptReader::plainTextOfEveryKindFollowsTheConsoleRules_data()
{
    QTest::addColumn<ScriptDialect>("dialect");
    QTest::newRow("any") << ScriptDialect::Any;
    QTest::newRow("firebird") << ScriptDialect::Firebird;
    QTest::newRow("oracle") << ScriptDialect::Oracle;
    QTest::newRow("sql server") << ScriptDialect::SqlServer;
}

void TestScriptReader::plainTextOfEveryKindFollowsTheConsoleRules()
{
    QFETCH(ScriptDialect, dialect);
    // None of the tokens starts a comment or directive, but they include block markers, both quote
    // kinds, line breaks and a non-ASCII letter.
    const QStringList tokens{u"/begin/"_qs, u"/end/"_qs, u"'"_qs, u"\""_qs, u";"_qs, u"select"_qs,
                             u"\r\n"_qs,    u"\t"_qs,    u" "_qs, u"x"_qs,  u"ä"_qs};
    // A fixed seed repeats the same 3000 scripts on every run, each of 0 to 39 tokens.
    QRandomGenerator random(27);
    for (int round = 0; round < 3000; ++round) {
        QString text;
        const int length = random.bounded(40);
        for (int i = 0; i < length; ++i)
            text += tokens.at(random.bounded(int(tokens.size())));
        const QStringList actual = textsOf(ReadScript(text, dialect));
        const QStringList expected = LiteralScriptSplitter::split(text);
        // The message shows the script and both splits, parts joined by a bullet.
        if (actual != expected)
            QFAIL(qPrintable(u"Skript »%1«: erhalten %2, erwartet %3"_qs.arg(text, actual.join(u" • "_qs),
                                                                              expected.join(u" • "_qs))));
    }
}

// Every block holds a lone quote and every statement a comment: every
// other statement first finds no end and is scanned again, with the quote
// left open, so the comment in front of it reads as text then. A script of
// many units must read as repeated copies of the first two.
void TestScriptReader::loneQuotesWithCommentsStayLinear()
{
    const QString unit = u"/begin/\"/end/ -- it's\r\n \";"_qs;
    const QString pairText = u"-- it's\r\n \";/begin/\"/end/ -- it's\r\n \""_qs;
    // Two units give two statements: the quote left from the first block, then everything from the
    // first unit's comment to the end.
    QCOMPARE(textsOf(ReadScript(unit + unit, ScriptDialect::Firebird)), (QStringList{u"\""_qs, pairText}));

    // 40000 units; every statement is compared with the pattern of the first two.
    const int units = 40000;
    QString script;
    for (int i = 0; i < units; ++i)
        script += unit;
    const QList<ScriptStatement> read = ReadScript(script, ScriptDialect::Firebird);
    QCOMPARE(read.size(), qsizetype(units));
    for (qsizetype i = 0; i < read.size(); ++i)
        QCOMPARE(read.at(i).text, i % 2 == 0 ? u"\""_qs : pairText);
    QCOMPARE(read.last().line, units - 1);
}

QTEST_GUILESS_MAIN(TestScriptReader)
#include "tst_scriptreader.moc"
