/*
 * Tests the SQL tokenizer and TransformSQL with data-driven rows. GetToken and FindWord are
 * checked directly, with 1-based positions. TransformSQL is checked for its Oracle join rewrite,
 * which turns ANSI joins into a table list plus a where condition with (+) outer markers. Further
 * rows cover statements it must leave alone, the SqlTransformError messages for broken joins, the
 * large-object rewrite driven by a parameter list, and malformed input. TransformSQL reads
 * process-wide state set through SetOracleServerVersion and SetCurrentDatabaseKind, which init
 * resets before every case.
 */
#include "db/DatabaseKind.h"
#include "db/SqlTokenizer.h"
#include "db/SqlTransformer.h"

#include <QTest>

Q_DECLARE_METATYPE(DatabaseKind)

namespace {

// A version text starting with "8.", which switches the join rewrite on for dkOracle.
const QString kOracle8 = QStringLiteral("8.1.7.0.0");
// Expected error texts, compared exactly with both message() and what() of SqlTransformError.
const QString kOuterMissing = QStringLiteral("Zu left oder right wurde kein folgendes outer gefunden!");
const QString kJoinMissing = QStringLiteral("Zu inner, left oder right wurde kein folgendes Join gefunden!");
const QString kTypeUnknown = QStringLiteral("Der Join konnte nicht identifiziert werden");
const QString kOnMissing = QStringLiteral("Zum Join wurde kein ON gefunden");

} // namespace

class TestSqlTransformer : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void getToken_data();
    void getToken();
    void findWord_data();
    void findWord();

    void joinRewrite_data();
    void joinRewrite();
    void unchanged_data();
    void unchanged();
    void joinErrors_data();
    void joinErrors();
    void lobRewrite_data();
    void lobRewrite();
    void malformedInput_data();
    void malformedInput();
};

void TestSqlTransformer::init()
{
    // Every case sets the version it needs; none inherits one from another case.
    SetOracleServerVersion(QString());
    SetCurrentDatabaseKind(dkInterbase);
}

void TestSqlTransformer::getToken_data()
{
    QTest::addColumn<QString>("text");
    // Positions are 1-based; position 0 or one past the end gives an empty token at position 0.
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("extra");
    QTest::addColumn<QString>("token");
    // tokenPosition is where the token starts; rawLength counts the characters consumed from
    // there, which can differ from the token's length, as with tabs.
    QTest::addColumn<int>("tokenPosition");
    QTest::addColumn<int>("rawLength");

    // From 1, the two blanks are skipped, so "abc" starts at 3 with 3 raw characters.
    QTest::newRow("blanks skipped") << "  abc def" << 1 << "" << "abc" << 3 << 3;
    QTest::newRow("from inside a word") << "abc def" << 2 << "" << "bc" << 2 << 2;
    QTest::newRow("CR and LF are blanks") << "\r\n from x" << 1 << "" << "from" << 4 << 4;
    QTest::newRow("position 0") << "abc" << 0 << "" << "" << 0 << 0;
    QTest::newRow("position after the end") << "abc" << 4 << "" << "" << 0 << 0;
    QTest::newRow("empty text") << "" << 1 << "" << "" << 0 << 0;
    // After "a" only blanks remain: the token is empty, at position 5, one past the end of the
    // 4-character text.
    QTest::newRow("only blanks left") << "a   " << 2 << "" << "" << 5 << 0;
    QTest::newRow("last character") << "ab" << 2 << "" << "b" << 2 << 1;
    QTest::newRow("extra ends a run") << "a.id=b.id" << 1 << "=<>!()" << "a.id" << 1 << 4;
    QTest::newRow("extra is a token") << "a.id=b.id" << 5 << "=<>!()" << "=" << 5 << 1;
    // An extra character is a one-character token of its own, so "<>" comes back as "<" then ">";
    // the join rewrite prints it as "< >".
    QTest::newRow("extra after blanks") << "a  <>b" << 2 << "=<>!()" << "<" << 4 << 1;
    QTest::newRow("no extras: operators in the run") << "a.id=b.id x" << 1 << "" << "a.id=b.id" << 1 << 9;
    QTest::newRow("comma as extra") << "A a, B" << 3 << "," << "a" << 3 << 1;
    // Inside quotes, blanks and extra characters belong to the token; a doubled quote stays inside
    // the quoted stretch, and an unclosed quote takes the rest of the text.
    QTest::newRow("quoted stretch keeps blanks") << "'x y'z w" << 1 << "" << "'x y'z" << 1 << 6;
    QTest::newRow("quoted stretch keeps extras") << "('a=b') c" << 2 << "=()" << "'a=b'" << 2 << 5;
    QTest::newRow("quote inside a run") << "B.t='x y')" << 1 << "" << "B.t='x y')" << 1 << 10;
    QTest::newRow("double quotes") << "\"My Table\" x" << 1 << "" << "\"My Table\"" << 1 << 10;
    QTest::newRow("other quote inside") << "'a\"b c' d" << 1 << "" << "'a\"b c'" << 1 << 7;
    QTest::newRow("doubled quote") << "'it''s so' x" << 1 << "" << "'it''s so'" << 1 << 10;
    QTest::newRow("unterminated quote runs to the end") << "'abc def" << 1 << "=" << "'abc def" << 1 << 8;
    // A tab counts in rawLength but not in the token: "\tleft" gives "left" at position 1 with raw
    // length 5, and a tab on its own yields an empty token of raw length 1.
    QTest::newRow("leading tab belongs to the run only") << "\tleft x" << 1 << "" << "left" << 1 << 5;
    QTest::newRow("trailing tab belongs to the run only") << "left\t x" << 1 << "" << "left" << 1 << 5;
    QTest::newRow("a lone tab is an empty token") << "a \t b" << 2 << "" << "" << 3 << 1;
}

void TestSqlTransformer::getToken()
{
    QFETCH(QString, text);
    QFETCH(int, position);
    QFETCH(QString, extra);

    const SqlToken result = SqlTokenizer::GetToken(text, position, extra);
    QTEST(result.token, "token");
    QTEST(int(result.position), "tokenPosition");
    QTEST(int(result.rawLength), "rawLength");
}

void TestSqlTransformer::findWord_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("word");
    QTest::addColumn<int>("from");
    QTest::addColumn<QString>("extra");
    // A match must start before this limit, where 0 means no limit; the result is the 1-based
    // position of the match, or 0 when none counts.
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("expected");

    // A match counts only with a delimiter on each side: blank, CR, LF, a parenthesis or one of
    // the extra characters. For example, "select * from A" finds "from" at 10.
    QTest::newRow("standing word") << "select * from A" << "from" << 1 << "" << 0 << 10;
    QTest::newRow("any letter case") << "select * FROM A" << "from" << 1 << "" << 0 << 10;
    // The start and end of the text are not delimiters, so a word at the very start, or one ending
    // the text, is not found.
    QTest::newRow("at the very start") << "from A" << "from" << 1 << "" << 0 << 0;
    QTest::newRow("ends with the last character") << "select x from" << "from" << 1 << "" << 0 << 0;
    QTest::newRow("part of a longer word") << "select fromage from A" << "from" << 1 << "" << 0 << 16;
    QTest::newRow("parentheses delimit") << "x (select a) y" << "select" << 1 << "" << 0 << 4;
    QTest::newRow("CR LF delimit") << "a\r\nfrom\r\nb" << "from" << 1 << "" << 0 << 4;
    // A tab is no delimiter, so "a\tfrom b" holds no standing "from".
    QTest::newRow("tab does not delimit") << "a\tfrom b" << "from" << 1 << "" << 0 << 0;
    QTest::newRow("search from a position") << "a from b from c" << "from" << 4 << "" << 0 << 10;
    QTest::newRow("match at the start position") << "a from b from c" << "from" << 3 << "" << 0 << 3;
    // A start before 1 searches from the beginning; a start past the end finds nothing.
    QTest::newRow("from before the text") << "a from b" << "from" << 0 << "" << 0 << 3;
    QTest::newRow("from after the end") << "a from b" << "from" << 20 << "" << 0 << 0;
    QTest::newRow("comma not a delimiter by default") << "values (:A,:B)" << ":A" << 1 << "" << 0 << 0;
    QTest::newRow("comma as extra delimiter") << "values (:A,:B)" << ":A" << 1 << "," << 0 << 9;
    // ":TXT2" holds ":TXT" followed by "2", which is no delimiter, so the search goes on to the
    // standing ":TXT" at 9.
    QTest::newRow("prefix of a longer name skipped") << "(:TXT2, :TXT )" << ":TXT" << 1 << "," << 0 << 9;
    // Quoted stretches are skipped: only the "from" at 14, outside the quotes, is found.
    QTest::newRow("inside single quotes skipped") << "x 'a from b' from c" << "from" << 1 << "" << 0 << 14;
    QTest::newRow("inside double quotes skipped") << "x \"a from b\" from c" << "from" << 1 << "" << 0 << 14;
    QTest::newRow("only inside quotes") << "x ' from ' y" << "from" << 1 << "" << 0 << 0;
    // After a match that does not count, the search goes on behind it, so
    // a match overlapping it is never looked at.
    QTest::newRow("goes on behind a failed match") << "xa a a y" << "a a" << 1 << "" << 0 << 0;
    QTest::newRow("match before the limit") << "a from b from c" << "from" << 1 << "" << 4 << 3;
    QTest::newRow("match at the limit") << "a from b from c" << "from" << 1 << "" << 3 << 0;
    // The "from" inside "xfrom" at 4 fails, and the search resumes behind it. The next match, at
    // 9, is not before the limit 9, so the result is 0.
    QTest::newRow("failed match before the limit")
        << "a xfrom from c" << "from" << 1 << "" << 9 << 0;
    // An empty word and a word longer than the text both give 0.
    QTest::newRow("empty word") << "a b" << "" << 1 << "" << 0 << 0;
    QTest::newRow("word longer than text") << "ab" << "abc" << 1 << "" << 0 << 0;
}

void TestSqlTransformer::findWord()
{
    QFETCH(QString, text);
    QFETCH(QString, word);
    QFETCH(int, from);
    QFETCH(QString, extra);
    QFETCH(int, before);

    QTEST(int(SqlTokenizer::FindWord(text, word, from, extra, before)), "expected");
}

void TestSqlTransformer::joinRewrite_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("expected");

    // Expected texts are pinned blank for blank: the join part becomes the table list after a
    // doubled blank, and ON becomes a parenthesised where condition followed by a blank. For a
    // left outer join, (+) follows the columns of the joined table B; for a right outer join,
    // those of A.
    QTest::newRow("left outer join, no where")
        << "select * from A left outer join B on A.id=B.id"
        << "select * from  A, B where (A.id = B.id (+)) ";
    // The aliases a and b differ from A and B only in letter case and are dropped. The old where
    // condition follows the new one after "and".
    QTest::newRow("aliases equal to their tables dropped, existing where")
        << "select a.x, b.y from A a left outer join B b on a.id = b.id where a.z = 1"
        << "select a.x, b.y from  A, B where (a.id = b.id (+)) and  a.z = 1";
    QTest::newRow("right outer join before order by")
        << "select * from A a right outer join B b on a.id = b.id order by 1"
        << "select * from  A, B  where (a.id (+) = b.id) order by 1";
    // Each join adds one parenthesised condition, joined by "and" in statement order.
    QTest::newRow("inner and left join chained")
        << "select * from A inner join B on A.id = B.id left outer join C on B.k = C.k where A.x > 0"
        << "select * from  A, B , C where (A.id = B.id)  and  (B.k = C.k (+)) and  A.x > 0";
    QTest::newRow("before group by")
        << "select count(*) from A left outer join B on A.id = B.id group by A.k"
        << "select count(*) from  A, B  where (A.id = B.id (+)) group by A.k";
    QTest::newRow("before union")
        << "select * from A left outer join B on A.id = B.id union select * from C"
        << "select * from  A, B  where (A.id = B.id (+)) union select * from C";
    // The subquery's closing parenthesis ends its FROM clause, so the new where goes inside the
    // parentheses.
    QTest::newRow("subquery closed by its parenthesis")
        << "select * from X where X.id in (select A.id from A left outer join B on A.id = B.id)"
        << "select * from X where X.id in (select A.id from  A, B where (A.id = B.id (+)) )";
    QTest::newRow("parenthesised condition with a quoted literal")
        << "select * from A left outer join B on (A.id = B.id and B.t = 'x y')"
        << "select * from  A, B where ( A.id = B.id (+) and B.t (+) = 'x y' ) ";
    // The tokenizer splits "<>" into two tokens, which come out separated by a blank.
    QTest::newRow("operator characters are tokens")
        << "select * from A left outer join B on A.id <> B.id"
        << "select * from  A, B where (A.id < > B.id (+)) ";
    QTest::newRow("standing comma after the condition")
        << "select * from A left outer join B on A.id = B.id , C"
        << "select * from  A, B , C where (A.id = B.id (+)) ";

    QTest::newRow("keywords in upper case")
        << "SELECT * FROM A LEFT OUTER JOIN B ON A.ID = B.ID WHERE A.X = 1"
        << "SELECT * FROM  A, B WHERE (A.ID = B.ID (+)) and  A.X = 1";
    QTest::newRow("leftouter as one word")
        << "select * from A leftouter join B on A.id = B.id"
        << "select * from  A, B where (A.id = B.id (+)) ";
    QTest::newRow("rightouter as one word")
        << "select * from A rightouter join B on A.id = B.id"
        << "select * from  A, B where (A.id (+) = B.id) ";
    // When the alias differs from its table, the alias stays in the list, and columns named by the
    // table or by the alias both get (+).
    QTest::newRow("alias differs: table and alias both marked")
        << "select * from Alpha x left outer join Beta y on x.id = y.id and Beta.k = 1"
        << "select * from  Alpha x, Beta y where (x.id = y.id (+) and Beta.k (+) = 1) ";
    QTest::newRow("right join in a chain marks the first table")
        << "select * from A a inner join B b on a.id = b.id right outer join C c on a.k = c.k"
        << "select * from  A, B , C where (a.id = b.id)  and  (a.k (+) = c.k) ";
    // Line breaks before the FROM are kept, while the joined part is rebuilt on one line.
    QTest::newRow("line breaks and indenting tabs")
        << "select *\nfrom A\n\tleft outer join B\n\ton A.x = B.x"
        << "select *\nfrom  A, B where (A.x = B.x (+)) ";
    QTest::newRow("CR LF line ends")
        << "select *\r\nfrom A\r\nleft outer join B\r\non A.x = B.x\r\nwhere A.y = 1"
        << "select *\r\nfrom  A, B\r\nwhere (A.x = B.x (+)) and  A.y = 1";
    // The first FROM has no join; the rewrite still reaches the join in the subquery's FROM.
    QTest::newRow("join in a later from only")
        << "select * from A, B where A.x = B.x and A.y in (select C.y from C inner join D on C.k = D.k)"
        << "select * from A, B where A.x = B.x and A.y in (select C.y from  C, D where (C.k = D.k) )";
    QTest::newRow("join inside a derived table")
        << "select * from (select A.x from A inner join B on A.id = B.id) T"
        << "select * from (select A.x from  A, B where (A.id = B.id) ) T";

    // Literals and quoted names are never read as words of the statement.
    QTest::newRow("from inside a literal")
        << "select 'a from b' from A inner join B on A.x = B.x"
        << "select 'a from b' from  A, B where (A.x = B.x) ";
    QTest::newRow("join words inside a literal")
        << "select 'x from y left join' from A inner join B on A.x = B.x"
        << "select 'x from y left join' from  A, B where (A.x = B.x) ";
    QTest::newRow("keywords inside a literal of the where clause")
        << "select * from A inner join B on A.x = B.x where B.n = 'where group order'"
        << "select * from  A, B where (A.x = B.x) and  B.n = 'where group order'";
    QTest::newRow("literal with a doubled quote in the condition")
        << "select * from A left outer join B on A.x = B.x and B.s = 'it''s'"
        << "select * from  A, B where (A.x = B.x (+) and B.s (+) = 'it''s') ";
    // The quoted name is read as one token, blanks included.
    QTest::newRow("quoted table name with blanks")
        << "select * from \"Order Items\" i left outer join B on i.id = B.id"
        << "select * from  \"Order Items\" i, B where (i.id = B.id (+)) ";

    // The scan stays within the FROM clause it started in.
    QTest::newRow("joins on both sides of a union")
        << "select * from A inner join B on A.x=B.x union select * from C left outer join D on C.y = D.y"
        << "select * from  A, B  where (A.x = B.x) union select * from  C, D where (C.y = D.y (+)) ";
    QTest::newRow("join in a subquery of the where clause")
        << "select * from A left outer join B on A.id = B.id where A.x in (select C.x from C inner join D on C.y = D.y)"
        << "select * from  A, B where (A.id = B.id (+)) and  A.x in (select C.x from  C, D where (C.y = D.y) )";
    QTest::newRow("several subqueries with joins")
        << "select * from A inner join B on A.x = B.x where A.id in (select C.id from C inner join D on C.y = D.y "
           "where D.q = 1) and A.k in (select E.k from E left outer join F on E.f = F.f)"
        << "select * from  A, B where (A.x = B.x) and  A.id in (select C.id from  C, D where (C.y = D.y) and  D.q = 1) "
           "and A.k in (select E.k from  E, F where (E.f = F.f (+)) )";

    // A comma separates the items also when written directly after a name.
    QTest::newRow("attached comma before the joined item")
        << "select * from A a, B b left outer join C c on b.id = c.id"
        << "select * from A a,  B, C where (b.id = c.id (+)) ";
    // A comma glued to a name still separates items: "B.id," ends the condition, and C joins the
    // table list with the glued comma kept.
    QTest::newRow("attached comma after the condition")
        << "select * from A left outer join B on A.id = B.id, C"
        << "select * from  A, B, C where (A.id = B.id (+)) ";
    // Parentheses and commas in the condition become separate tokens, and (+) marks only the
    // column of B inside the call.
    QTest::newRow("commas inside a function call of the condition")
        << "select * from A left outer join B on A.x = substr(B.y, 1, 2)"
        << "select * from  A, B where (A.x = substr ( B.y (+) , 1 , 2 )) ";
    QTest::newRow("list in the condition")
        << "select * from A left outer join B on A.k in (1 , 2) where A.z = 1"
        << "select * from  A, B where (A.k in ( 1 , 2 )) and  A.z = 1";
    // "(a) or (b)" is enclosed as a whole, so the following "and" cannot
    // bind to its second half.
    QTest::newRow("or of parenthesised conditions")
        << "select * from A inner join B on (A.x = B.x) or (A.y = B.y) where A.z = 1"
        << "select * from  A, B where (( A.x = B.x ) or ( A.y = B.y )) and  A.z = 1";
    // The ")" inside the literal belongs to a quoted token, so it neither closes nor opens a
    // group.
    QTest::newRow("parenthesis inside a literal does not enclose")
        << "select * from A inner join B on (A.x = ')') or (A.y = B.y)"
        << "select * from  A, B where (( A.x = ')' ) or ( A.y = B.y )) ";
}

void TestSqlTransformer::joinRewrite()
{
    QFETCH(QString, statement);

    // Checked first with a full 8.x version text.
    SetOracleServerVersion(kOracle8);
    QTEST(TransformSQL(statement, dkOracle), "expected");
    // Any version text starting with "8." switches the rewrite on.
    SetOracleServerVersion(QStringLiteral("8."));
    QTEST(TransformSQL(statement, dkOracle), "expected");
}

void TestSqlTransformer::unchanged_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<DatabaseKind>("kind");
    QTest::addColumn<QString>("version");

    // Three join statements, each tried with every setting that must switch the rewrite off. The
    // third would raise a join error on Oracle 8, so an unchanged result also shows that no join
    // scan ran.
    const QStringList joins{
        QStringLiteral("select * from A left outer join B on A.id=B.id"),
        QStringLiteral("select * from A a right outer join B b on a.id = b.id order by 1"),
        QStringLiteral("select * from A left join B on A.id = B.id"), // a join error on Oracle 8
    };
    for (const QString &statement : joins) {
        // Row names carry the first 40 characters of the statement, so the rows of different
        // statements stay distinct.
        const QByteArray name = statement.left(40).toUtf8();
        QTest::newRow(("Oracle 9: " + name).constData()) << statement << dkOracle << QStringLiteral("9.2.0.1.0");
        QTest::newRow(("Oracle 10: " + name).constData()) << statement << dkOracle << QStringLiteral("10.2.0.4");
        QTest::newRow(("no version: " + name).constData()) << statement << dkOracle << QString();
        // A version of "8" without the dot does not count as version 8.
        QTest::newRow(("version 8 without dot: " + name).constData()) << statement << dkOracle << QStringLiteral("8");
        // Non-Oracle kinds stay untouched even with an Oracle 8 version set.
        QTest::newRow(("Interbase: " + name).constData()) << statement << dkInterbase << kOracle8;
        QTest::newRow(("SQL Server: " + name).constData()) << statement << dkMSSQL << kOracle8;
        QTest::newRow(("MySQL: " + name).constData()) << statement << dkMySQL << kOracle8;
        // dkCurrent is left untouched even though unchanged sets the current kind to Oracle.
        QTest::newRow(("current kind: " + name).constData()) << statement << dkCurrent << kOracle8;
    }

    // Without a join word there is nothing to rewrite, however many FROM clauses the statement
    // has.
    QTest::newRow("no join, several from")
        << "select * from A where A.x in (select B.x from B where B.y in (select y from C))" << dkOracle << kOracle8;
    QTest::newRow("no join, comma list") << "select a.x from A a, B b where a.id = b.id" << dkOracle << kOracle8;
    QTest::newRow("no from") << "select 1 + 2" << dkOracle << kOracle8;
    // These rows show that a leading parenthesis, a delete statement and "select*" without a
    // delimiter after select all stay as written, though each holds a join.
    QTest::newRow("statement starting with a parenthesis")
        << "(select * from A left outer join B on A.id = B.id)" << dkOracle << kOracle8;
    QTest::newRow("other statement") << "delete from A where exists (select 1 from B inner join C on B.x = C.x)"
                                     << dkOracle << kOracle8;
    QTest::newRow("select glued to a star") << "select* from A inner join B on A.x = B.x" << dkOracle << kOracle8;
    QTest::newRow("join word only in a literal") << "select * from A where x = ' left join '" << dkOracle << kOracle8;
    QTest::newRow("join only in a literal of a later from")
        << "select * from A where x = 'a from b inner join c'" << dkOracle << kOracle8;
    QTest::newRow("join as the last word") << "select * from A inner join" << dkOracle << kOracle8;
    // A tab standing alone between blanks reads as an empty token, and the scan stops there, so
    // the join after it stays as written.
    QTest::newRow("lone tab ends the scan") << "select * from A \t left outer join B on A.x = B.x" << dkOracle
                                            << kOracle8;
    QTest::newRow("empty statement") << "" << dkOracle << kOracle8;
    QTest::newRow("blanks only") << " \r\n " << dkOracle << kOracle8;
}

void TestSqlTransformer::unchanged()
{
    QFETCH(QString, statement);
    QFETCH(DatabaseKind, kind);
    QFETCH(QString, version);

    SetOracleServerVersion(version);
    SetCurrentDatabaseKind(dkOracle); // dkCurrent is not resolved by the rewrite
    QCOMPARE(TransformSQL(statement, kind), statement);
}

void TestSqlTransformer::joinErrors_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("message");

    // left or right must be followed by outer, inner or left outer by join, and the joined table
    // by ON; a second join where a table should stand gives the unknown-type error.
    QTest::newRow("bare join") << "select * from A join B on A.id = B.id" << kJoinMissing;
    QTest::newRow("left without outer") << "select * from A left join B on A.id = B.id" << kOuterMissing;
    QTest::newRow("right without outer") << "select * from A right join B on A.id = B.id" << kOuterMissing;
    QTest::newRow("left then the table") << "select * from A left B join C on B.x = C.x" << kOuterMissing;
    QTest::newRow("inner without join") << "select * from A inner B join C on B.id = C.id" << kJoinMissing;
    QTest::newRow("left outer without join") << "select * from A left outer B join C on B.id = C.id" << kJoinMissing;
    QTest::newRow("join join") << "select * from A join join B on A.id = B.id" << kTypeUnknown;
    QTest::newRow("no on") << "select * from A left outer join B" << kOnMissing;
    // Only one alias may stand between the table and ON; "B b c" gives the missing-ON error.
    QTest::newRow("alias and more before on") << "select * from A inner join B b c on b.x = A.x" << kOnMissing;
    QTest::newRow("nothing after join") << "select * from A inner join " << kOnMissing;
    // The first join is valid, but the broken second one still raises, so no partly rewritten text
    // comes back.
    QTest::newRow("second join broken") << "select * from A inner join B on A.x = B.x left join C on C.y = B.y"
                                        << kOuterMissing;
    // A broken join in a subquery's FROM raises as well.
    QTest::newRow("error in a subquery")
        << "select * from X where X.id in (select A.id from A inner join B where A.x = 1)" << kOnMissing;
}

void TestSqlTransformer::joinErrors()
{
    QFETCH(QString, statement);
    QFETCH(QString, message);

    SetOracleServerVersion(kOracle8);
    // QFAIL runs only if TransformSQL returns; a SqlTransformError jumps to the catch, where the
    // text is checked through message() and through what() read as UTF-8.
    try {
        const QString result = TransformSQL(statement, dkOracle);
        QFAIL(qPrintable(QStringLiteral("no error, result: ") + result));
    } catch (const SqlTransformError &error) {
        QCOMPARE(error.message(), message);
        QCOMPARE(QString::fromUtf8(error.what()), message);
    }
}

void TestSqlTransformer::lobRewrite_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QStringList>("lobParams");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("expected");

    // Entries are NAME=TYPE. ORACLOB puts EMPTY_CLOB() and ORABLOB puts EMPTY_BLOB() in place of
    // the :NAME marker, and a returning clause hands each replaced column back into its marker.
    const QStringList txtPic{QStringLiteral("TXT=ORACLOB"), QStringLiteral("PIC=ORABLOB")};
    const QStringList txt{QStringLiteral("TXT=ORACLOB")};

    // The returning clause lists the replaced columns, then "into" and their markers.
    QTest::newRow("insert with two objects")
        << "insert into T (ID, TXT, PIC) values (:ID, :TXT, :PIC)" << txtPic << kOracle8
        << "insert into T (ID, TXT, PIC) values (:ID, EMPTY_CLOB(), EMPTY_BLOB()) returning TXT, PIC into :TXT, :PIC";
    // Unlike the join rewrite, this works with any Oracle version, or none at all.
    QTest::newRow("any Oracle version")
        << "insert into T (ID, TXT, PIC) values (:ID, :TXT, :PIC)" << txtPic << "11.2.0.1"
        << "insert into T (ID, TXT, PIC) values (:ID, EMPTY_CLOB(), EMPTY_BLOB()) returning TXT, PIC into :TXT, :PIC";
    QTest::newRow("no version at all")
        << "insert into T (ID, TXT) values (:ID, :TXT)" << txt << ""
        << "insert into T (ID, TXT) values (:ID, EMPTY_CLOB()) returning TXT into :TXT";
    QTest::newRow("update")
        << "update T set TXT = :TXT where ID = :ID" << txt << kOracle8
        << "update T set TXT = EMPTY_CLOB() where ID = :ID returning TXT into :TXT";
    // ":TXT" ends the statement, and the end of the text is no delimiter for FindWord, so the
    // marker is not found and nothing changes.
    QTest::newRow("marker with the last character stays")
        << "update T set ID = :ID, TXT = :TXT" << txt << kOracle8 << "update T set ID = :ID, TXT = :TXT";
    QTest::newRow("markers without blanks")
        << "insert into T (A,TXT) values (:A,:TXT)" << txt << kOracle8
        << "insert into T (A,TXT) values (:A,EMPTY_CLOB()) returning TXT into :TXT";
    // The list order decides the returning order: TXT before TXT2, though the statement names them
    // the other way round.
    QTest::newRow("name that is a prefix of another")
        << "insert into T (A, TXT2, TXT) values (:A, :TXT2, :TXT)"
        << QStringList{QStringLiteral("TXT=ORACLOB"), QStringLiteral("TXT2=ORABLOB")} << kOracle8
        << "insert into T (A, TXT2, TXT) values (:A, EMPTY_BLOB(), EMPTY_CLOB()) returning TXT, TXT2 into :TXT, :TXT2";
    // Only TXT is listed, and ":TXT2" is no standing ":TXT", so nothing is replaced.
    QTest::newRow("prefix name only in the longer form")
        << "insert into T (A, TXT2) values (:A, :TXT2)" << txt << kOracle8
        << "insert into T (A, TXT2) values (:A, :TXT2)";
    // The marker is matched in any letter case (":Txt" for txt), and the returning clause uses the
    // name as written in the list.
    QTest::newRow("type names in any letter case, name as listed")
        << "INSERT into T (ID, TXT) values (:ID, :Txt)" << QStringList{QStringLiteral("txt=oraclob")} << kOracle8
        << "INSERT into T (ID, TXT) values (:ID, EMPTY_CLOB()) returning txt into :txt";
    // An unknown type (CLOB), a missing "=", an empty type and an empty name are all skipped; only
    // D is replaced.
    QTest::newRow("unknown types and entries without a type ignored")
        << "insert into T (A, B, C, D) values (:A, :B, :C, :D)"
        << QStringList{QStringLiteral("A=CLOB"), QStringLiteral("B"), QStringLiteral("C="), QStringLiteral("=ORACLOB"),
                       QStringLiteral("D=ORABLOB")}
        << kOracle8 << "insert into T (A, B, C, D) values (:A, :B, :C, EMPTY_BLOB()) returning D into :D";
    QTest::newRow("parameter not in the statement")
        << "insert into T (ID) values (:ID)" << txt << kOracle8 << "insert into T (ID) values (:ID)";
    // A duplicate entry is replaced and returned only once.
    QTest::newRow("listed twice, replaced once")
        << "insert into T (ID, TXT) values (:ID, :TXT)" << QStringList{txt.first(), txt.first()} << kOracle8
        << "insert into T (ID, TXT) values (:ID, EMPTY_CLOB()) returning TXT into :TXT";
    // Only the first standing marker is replaced; the second ":TXT" stays a parameter.
    QTest::newRow("only the first standing marker")
        << "update T set TXT = :TXT, OLD = :TXT where ID = 1" << txt << kOracle8
        << "update T set TXT = EMPTY_CLOB(), OLD = :TXT where ID = 1 returning TXT into :TXT";
    QTest::newRow("marker inside a literal untouched")
        << "update T set NOTE = ' :TXT ', TXT = :TXT where ID = :ID" << txt << kOracle8
        << "update T set NOTE = ' :TXT ', TXT = EMPTY_CLOB() where ID = :ID returning TXT into :TXT";
    QTest::newRow("no list") << "insert into T (ID, TXT) values (:ID, :TXT)" << QStringList() << kOracle8
                             << "insert into T (ID, TXT) values (:ID, :TXT)";
    // select and delete statements keep their markers; the select row also runs with version 9.2.
    QTest::newRow("select ignores the list")
        << "select * from T where TXT = :TXT and 1 = 1" << txt << "9.2" << "select * from T where TXT = :TXT and 1 = 1";
    QTest::newRow("delete ignores the list")
        << "delete from T where TXT = :TXT and 1 = 1" << txt << kOracle8 << "delete from T where TXT = :TXT and 1 = 1";
}

void TestSqlTransformer::lobRewrite()
{
    QFETCH(QString, statement);
    QFETCH(QStringList, lobParams);
    QFETCH(QString, version);

    // Set per row, since the large-object rewrite depends on the kind and not on the version.
    SetOracleServerVersion(version);
    QTEST(TransformSQL(statement, dkOracle, lobParams), "expected");
    // Only Oracle knows the empty large objects.
    QCOMPARE(TransformSQL(statement, dkInterbase, lobParams), statement);
    QCOMPARE(TransformSQL(statement, dkMSSQL, lobParams), statement);
}

// Broken statements come back as some text or a join error; these rows pin
// the text, so a change in how the scan ends shows up here.
void TestSqlTransformer::malformedInput_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("expected");

    QTest::newRow("nothing after the from") << "select * from" << "select * from";
    QTest::newRow("from then blanks") << "select * from   " << "select * from   ";
    // With nothing after ON the condition is empty: where is followed only by blanks, and a later
    // where clause is attached with "and".
    QTest::newRow("empty condition") << "select * from A inner join B on" << "select * from  A, B where  ";
    QTest::newRow("empty condition before where") << "select * from A inner join B on where x = 1"
                                                  << "select * from  A, B where  and  x = 1";
    // The unclosed literal takes the rest of the text as one token, so the where inside it is not
    // read as a keyword.
    QTest::newRow("unterminated literal in the condition")
        << "select * from A left outer join B on B.x = 'abc where"
        << "select * from  A, B where (B.x (+) = 'abc where) ";
    // The unmatched "(" draws the rest of the statement into the condition; only the wrapping
    // parenthesis gets closed at the end.
    QTest::newRow("unbalanced opening parenthesis")
        << "select * from A inner join B on (A.x = B.x where A.y = 1"
        << "select * from  A, B where (( A.x = B.x where A.y = 1) ";
    // A leading ")" ends the empty condition at once, and it and everything after it are copied
    // behind the where.
    QTest::newRow("closing parenthesis first") << "select * from A inner join B on ) x"
                                               << "select * from  A, B where   ) x";
}

void TestSqlTransformer::malformedInput()
{
    QFETCH(QString, statement);

    SetOracleServerVersion(kOracle8);
    QTEST(TransformSQL(statement, dkOracle), "expected");
}

QTEST_GUILESS_MAIN(TestSqlTransformer)
#include "tst_sqltransformer.moc"
