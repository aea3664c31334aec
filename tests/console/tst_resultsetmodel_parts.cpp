// The pieces of the result model that need no database: finding the table
// of a query, quoting names, the generated statements and reading what the
// user typed into a cell.
#include "console/FieldValueParser.h"
#include "console/IdentifierQuoting.h"
#include "console/QueryTableName.h"
#include "console/ResultRowOrder.h"
#include "console/ResultRowStore.h"
#include "console/RowStatementBuilder.h"
#include "common/Error.h"
#include "models/CellValue.h"

#include <QTest>

#include <numeric>

namespace {

// Builds a field description from a name, a type and optional size, precision and scale, with 0
// standing for a value not given. For example, fieldOf("BETRAG", ftBCD, 0, 12, 2) is a decimal
// with 12 digits, 2 of them after the point, and no size.
TFieldDesc fieldOf(const QString &name, TFieldType type, int size = 0, int precision = 0, int scale = 0)
{
    TFieldDesc field;
    field.name = name;
    field.type = type;
    field.size = size;
    field.precision = precision;
    field.scale = scale;
    return field;
}

// Turns each parameter into "NAME=value", in the statement's own order, so a single QCOMPARE
// checks names, order and values together. An invalid QVariant is written as NULL, and a QDate
// prints in ISO form, as in "OLD_3=2020-01-02".
QStringList paramNames(const RowStatement &statement)
{
    QStringList names;
    for (const TParam &param : statement.params)
        names << param.name + u'=' + (param.value.isValid() ? param.value.toString() : QStringLiteral("NULL"));
    return names;
}

} // namespace

// QtTest runs the private slots in the order they are declared. Each slot whose name ends in _data
// fills a table, and the slot of the same name without that ending runs once per table row,
// reading the row's columns with QFETCH.
class TestResultSetModelParts : public QObject
{
    Q_OBJECT

private slots:
    void queryTableName_data();
    void queryTableName();

    void quoting_data();
    void quoting();

    void updateFindsTheRowByAllOriginalValues();
    void singlePrecisionOriginalsAreComparedAsFloat();
    void insertNamesOnlyAssignedColumns();
    void deleteLeavesLargeObjectsOutOfTheComparison();
    void rowsWithoutComparableColumnCannotBeFound();
    void valuesNeverEnterTheText();

    void parseCellText_data();
    void parseCellText();
    void floatInTheUsersLocale_data();
    void floatInTheUsersLocale();
    void typedValuesKeepTheirPrecision();

    void rowStoreInsertsAndRemovesInTheMiddle();
    void rowStoreGivesBackEveryValueExactly_data();
    void rowStoreGivesBackEveryValueExactly();
    void rowStoreReplacesValuesOfOldBlocks();
    void rowOrderIsTheGridsOrder_data();
    void rowOrderIsTheGridsOrder();
};

// A statement gets a table name only when it reads exactly one plain table. Joins of any kind,
// comma lists, derived tables, subqueries, unions, procedure calls, WITH queries, index hints and
// statements that are not SELECTs all expect an empty result. The name comes back exactly as
// written, quotes and qualifier included.
void TestResultSetModelParts::queryTableName_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("table");

    QTest::newRow("plain") << "select * from KUNDEN" << "KUNDEN";
    QTest::newRow("lower case, trailing semicolon") << "SELECT id, name FROM kunden;" << "kunden";
    QTest::newRow("alias") << "select k.ID from KUNDEN k where k.ID > 1" << "KUNDEN";
    QTest::newRow("alias with AS") << "select * from KUNDEN as k order by 1" << "KUNDEN";
    QTest::newRow("quoted name") << "select * from \"Kunden Liste\" where 1=1" << "\"Kunden Liste\"";
    QTest::newRow("backticks, qualified") << "select * from `lager`.`artikel` limit 10" << "`lager`.`artikel`";
    QTest::newRow("qualified") << "select * from lager.artikel" << "lager.artikel";
    // The words "from X" and "from Y" sit inside a block comment and a line comment. They must not
    // be taken as the FROM clause, and CRLF line breaks count as blanks.
    QTest::newRow("line breaks and comments") << "select /* from X */ ID\r\n-- from Y\r\nfrom\r\nKUNDEN\r\nwhere ID = 1"
                                              << "KUNDEN";
    // The FROM inside extract(...) belongs to the function's argument list, so only the FROM
    // outside the parentheses names the table.
    QTest::newRow("FROM inside a function") << "select extract(year from BORN) as Y, ID from KUNDEN" << "KUNDEN";
    // The words from and join inside a string literal must not count as a second table or a join.
    QTest::newRow("literal holding from and join") << "select 'x from y join z' from KUNDEN" << "KUNDEN";
    QTest::newRow("first/skip, for update") << "select first 10 skip 2 * from KUNDEN for update" << "KUNDEN";
    QTest::newRow("group by") << "select NAME, count(*) from KUNDEN group by NAME" << "KUNDEN";

    QTest::newRow("join") << "select * from KUNDEN k join AUFTRAG a on a.KD = k.ID" << "";
    QTest::newRow("left outer join") << "select * from KUNDEN left outer join AUFTRAG on 1=1" << "";
    QTest::newRow("join after alias with AS") << "select * from KUNDEN as k inner join AUFTRAG a on 1=1" << "";
    QTest::newRow("comma join") << "select * from KUNDEN k, AUFTRAG a where a.KD = k.ID" << "";
    QTest::newRow("comma join without alias") << "select * from KUNDEN,AUFTRAG" << "";
    QTest::newRow("natural join") << "select * from KUNDEN natural join AUFTRAG" << "";
    QTest::newRow("derived table") << "select * from (select * from KUNDEN) x" << "";
    QTest::newRow("subquery in where") << "select * from KUNDEN where ID in (select KD from AUFTRAG)" << "";
    QTest::newRow("subquery in list") << "select ID, (select max(ID) from AUFTRAG) from KUNDEN" << "";
    QTest::newRow("union") << "select ID from KUNDEN union select ID from LIEFERANT" << "";
    // A name followed by parentheses is a selectable procedure, not a table, so no name is
    // expected.
    QTest::newRow("procedure") << "select * from GET_KUNDEN(1)" << "";
    QTest::newRow("no table") << "select 1 + 1" << "";
    QTest::newRow("no select") << "update KUNDEN set NAME = 'x'" << "";
    QTest::newRow("with query") << "with k as (select * from KUNDEN) select * from k" << "";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("from at the end") << "select * from" << "";
    // Only one table is read here, yet the trailing index hint still makes the expected result
    // empty.
    QTest::newRow("index hint") << "select * from KUNDEN use index (PK)" << "";
}

void TestResultSetModelParts::queryTableName()
{
    QFETCH(QString, statement);
    QFETCH(QString, table);
    // The free function is called directly on the text; the test uses no parser object and no
    // connection.
    QCOMPARE(QueryTableName(statement), table);
}

// The style travels through the table as an int and is cast back to IdentifierQuoting::Style in
// the test slot. With double quotes, plain upper-case names stay bare, while lower case, mixed
// case, blanks, umlauts, reserved words and leading digits get quoted. A quote inside the name is
// doubled, so A"B becomes "A""B".
void TestResultSetModelParts::quoting_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("written");

    const int dq = IdentifierQuoting::DoubleQuotes;
    const int bt = IdentifierQuoting::Backticks;
    const int br = IdentifierQuoting::Brackets;
    QTest::newRow("firebird upper") << dq << "KUNDEN_NR" << "KUNDEN_NR";
    QTest::newRow("firebird lower was created quoted") << dq << "name" << "\"name\"";
    QTest::newRow("firebird mixed") << dq << "Name" << "\"Name\"";
    QTest::newRow("firebird blank") << dq << "KUNDEN NR" << "\"KUNDEN NR\"";
    QTest::newRow("firebird umlaut") << dq << "GRÖSSE" << "\"GRÖSSE\"";
    QTest::newRow("firebird reserved") << dq << "DATE" << "\"DATE\"";
    QTest::newRow("firebird quote inside") << dq << "A\"B" << "\"A\"\"B\"";
    QTest::newRow("firebird leading digit") << dq << "1A" << "\"1A\"";
    // With backticks, lower-case and mixed-case names stay bare; only blanks, reserved words and
    // embedded backticks force quoting.
    QTest::newRow("mariadb lower") << bt << "kunden_nr" << "kunden_nr";
    QTest::newRow("mariadb mixed") << bt << "KundenNr" << "KundenNr";
    QTest::newRow("mariadb blank") << bt << "Kunden Nr" << "`Kunden Nr`";
    QTest::newRow("mariadb reserved") << bt << "order" << "`order`";
    QTest::newRow("mariadb backtick inside") << bt << "a`b" << "`a``b`";
    // Bracket style doubles only the closing bracket inside a name, so a]b becomes [a]]b].
    QTest::newRow("sql server blank") << br << "Kunden Nr" << "[Kunden Nr]";
    QTest::newRow("sql server bracket inside") << br << "a]b" << "[a]]b]";
}

void TestResultSetModelParts::quoting()
{
    QFETCH(int, style);
    QFETCH(QString, name);
    QFETCH(QString, written);
    QCOMPARE(IdentifierQuoting(IdentifierQuoting::Style(style)).quote(name), written);
}

// Four columns: an unquoted upper-case name, a mixed-case name, a decimal and a column named by a
// reserved word. Together they show how each kind is written in both SET and WHERE.
void TestResultSetModelParts::updateFindsTheRowByAllOriginalValues()
{
    const RowStatementBuilder builder(QStringLiteral("KUNDEN"),
                                      {fieldOf("ID", ftInteger), fieldOf("Name", ftString, 20),
                                       fieldOf("BETRAG", ftBCD, 0, 12, 2), fieldOf("DATE", ftDate)},
                                      IdentifierQuoting(IdentifierQuoting::DoubleQuotes));
    // The arguments are the original values, the new values and one assigned flag per column. Only
    // columns 1 and 2 are flagged, so only they appear in SET.
    const RowStatement update =
        builder.updateStatement({7, QStringLiteral("Alt"), QVariant(), QDate(2020, 1, 2)},
                                {7, QStringLiteral("Neu"), QStringLiteral("1.50"), QDate(2020, 1, 2)},
                                {false, true, true, false});
    // SET names the assigned columns with :NEW_<column index>. WHERE compares every column with
    // its original through :OLD_<column index>. BETRAG's original is NULL, so it becomes IS NULL
    // with no parameter, which is why OLD_2 is missing. "Name" is quoted because it is mixed case,
    // and "DATE" because it is reserved.
    QCOMPARE(update.sql, QStringLiteral("UPDATE KUNDEN SET \"Name\" = :NEW_1, BETRAG = :NEW_2 WHERE ID = :OLD_0 "
                                        "AND \"Name\" = :OLD_1 AND BETRAG IS NULL AND \"DATE\" = :OLD_3"));
    // All NEW parameters come before all OLD ones, five in total: two assigned values plus three
    // non-NULL originals.
    QCOMPARE(paramNames(update), (QStringList{"NEW_1=Neu", "NEW_2=1.50", "OLD_0=7", "OLD_1=Alt", "OLD_3=2020-01-02"}));
    // The parameter type comes from the field, not from the QVariant. NEW_2 holds the text "1.50"
    // yet carries ftBCD, and params[4] (OLD_3) carries ftDate.
    QCOMPARE(update.params[1].type, ftBCD);
    QCOMPARE(update.params[4].type, ftDate);
}

void TestResultSetModelParts::singlePrecisionOriginalsAreComparedAsFloat()
{
    // A column reported as single precision is found by a float; a double
    // column, or one whose precision the backend does not report, by a double.
    const RowStatementBuilder builder(QStringLiteral("MESSUNG"),
                                      {fieldOf("EINFACH", ftFloat, 4), fieldOf("DOPPELT", ftFloat)},
                                      IdentifierQuoting(IdentifierQuoting::DoubleQuotes));
    // Both originals are passed as doubles; the parameter's QVariant type then shows how each
    // column is compared.
    const RowStatement remove = builder.deleteStatement({1.1, 0.1});
    QCOMPARE(remove.params.size(), std::size_t(2));
    // EINFACH has size 4, so its parameter is a float. Comparing with 1.1f shows that the double
    // 1.1 was narrowed to the column's precision.
    QCOMPARE(remove.params[0].value.typeId(), int(QMetaType::Float));
    QCOMPARE(remove.params[0].value.toFloat(), 1.1f);
    QCOMPARE(remove.params[1].value.typeId(), int(QMetaType::Double));
    QCOMPARE(remove.params[1].value.toDouble(), 0.1);
}

// The auto-increment id is never assigned and so never named. The memo column is assigned even
// though its value is NULL.
void TestResultSetModelParts::insertNamesOnlyAssignedColumns()
{
    const RowStatementBuilder builder(QStringLiteral("`t`"), {fieldOf("id", ftAutoInc), fieldOf("name", ftString, 20),
                                                             fieldOf("note", ftMemo)},
                                      IdentifierQuoting(IdentifierQuoting::Backticks));
    const RowStatement insert = builder.insertStatement({QVariant(), QStringLiteral("A"), QVariant()},
                                                        {false, true, true});
    // Only the flagged columns name and note appear, and the note's NULL is still bound as a
    // parameter.
    QCOMPARE(insert.sql, QStringLiteral("INSERT INTO `t` (name, note) VALUES (:NEW_1, :NEW_2)"));
    QCOMPARE(paramNames(insert), (QStringList{"NEW_1=A", "NEW_2=NULL"}));
    // Asked to return the row, it names every column of the result, assigned or not.
    const RowStatement returning = builder.insertStatement({QVariant(), QStringLiteral("A"), QVariant()},
                                                           {false, true, true}, true);
    // The true third argument adds RETURNING with all three result columns, id included, while the
    // parameters stay the same as in the plain insert.
    QCOMPARE(returning.sql,
             QStringLiteral("INSERT INTO `t` (name, note) VALUES (:NEW_1, :NEW_2) RETURNING id, name, note"));
    QCOMPARE(paramNames(returning), paramNames(insert));
    // An insert with no assigned column at all is refused with QuendraError instead of producing
    // an empty column list.
    QVERIFY_THROWS_EXCEPTION(QuendraError, builder.insertStatement({QVariant(), QVariant(), QVariant()},
                                                                   {false, false, false}));
}

// Memo and blob columns are left out of WHERE, so their long or binary originals are never
// compared. Only ID and NAME remain, and NAME's NULL original becomes IS NULL.
void TestResultSetModelParts::deleteLeavesLargeObjectsOutOfTheComparison()
{
    const RowStatementBuilder builder(QStringLiteral("T"), {fieldOf("ID", ftInteger), fieldOf("NOTE", ftMemo),
                                                           fieldOf("PIC", ftBlob), fieldOf("NAME", ftString, 5)},
                                      IdentifierQuoting(IdentifierQuoting::DoubleQuotes));
    const RowStatement remove = builder.deleteStatement(
        {1, QStringLiteral("long text"), QByteArray("\x01\x02", 2), QVariant()});
    QCOMPARE(remove.sql, QStringLiteral("DELETE FROM T WHERE ID = :OLD_0 AND NAME IS NULL"));
    // The only bound parameter is OLD_0, because the memo, the blob and the NULL name add none.
    QCOMPARE(paramNames(remove), QStringList{"OLD_0=1"});
}

void TestResultSetModelParts::rowsWithoutComparableColumnCannotBeFound()
{
    // Without a WHERE the statement would hit every row of the table.
    const RowStatementBuilder builder(QStringLiteral("T"), {fieldOf("NOTE", ftMemo)},
                                      IdentifierQuoting(IdentifierQuoting::DoubleQuotes));
    // A table whose only column is a memo has nothing to compare, so the builder reports it cannot
    // identify rows. Both delete and update then throw rather than build a statement.
    QVERIFY(!builder.canIdentifyRows());
    QVERIFY_THROWS_EXCEPTION(QuendraError, builder.deleteStatement({QStringLiteral("x")}));
    QVERIFY_THROWS_EXCEPTION(QuendraError,
                             builder.updateStatement({QStringLiteral("x")}, {QStringLiteral("y")}, {true}));
}

void TestResultSetModelParts::valuesNeverEnterTheText()
{
    // The text contains quotes, a semicolon and a comment marker, so it would change the statement
    // if it were pasted into the SQL.
    const QString hostile = QStringLiteral("O'Brien'); DROP TABLE T; --");
    const RowStatementBuilder builder(QStringLiteral("T"), {fieldOf("NAME", ftString, 80)},
                                      IdentifierQuoting(IdentifierQuoting::DoubleQuotes));
    const RowStatement update = builder.updateStatement({hostile}, {hostile + u'!'}, {true});
    // The value's text never appears in the SQL; it reaches the statement only through parameters.
    QVERIFY(!update.sql.contains(QStringLiteral("Brien")));
    // As in every update, the new value (with '!') is parameter 0 and the original is parameter 1.
    QCOMPARE(update.params.at(0).value.toString(), hostile + u'!');
    QCOMPARE(update.params.at(1).value.toString(), hostile);
}

// Each row gives the field's type, size, precision and scale, the text typed into the cell,
// whether it is accepted, and the value expected. The type travels as an int. An invalid expected
// value means NULL for accepted rows and is ignored for rejected ones. The test slot parses with a
// German locale.
void TestResultSetModelParts::parseCellText_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("precision");
    QTest::addColumn<int>("scale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QVariant>("value");

    const QVariant null;
    QTest::newRow("text as typed") << int(ftString) << 10 << 0 << 0 << " a b " << true << QVariant(" a b ");
    // An empty cell of a text column stays an empty, valid string and does not turn into NULL,
    // unlike the blank integer below.
    QTest::newRow("empty text stays text") << int(ftString) << 10 << 0 << 0 << "" << true << QVariant(QString(""));
    // The size limits text columns: 4 characters are refused for size 3, while a memo ignores its
    // size.
    QTest::newRow("text too long") << int(ftString) << 3 << 0 << 0 << "abcd" << false << null;
    QTest::newRow("memo has no limit") << int(ftMemo) << 3 << 0 << 0 << "abcd" << true << QVariant("abcd");
    // Blanks around a number are ignored, and a blank-only cell of a number column reads as NULL.
    QTest::newRow("integer") << int(ftInteger) << 0 << 0 << 0 << " -42 " << true << QVariant(-42);
    QTest::newRow("integer empty is NULL") << int(ftInteger) << 0 << 0 << 0 << "  " << true << null;
    QTest::newRow("integer not a number") << int(ftInteger) << 0 << 0 << 0 << "12a" << false << null;
    // 2147483648 is one more than the largest 32-bit int, and 40000 is more than the largest
    // 16-bit value, 32767, so both are refused.
    QTest::newRow("integer beyond 32 bits") << int(ftInteger) << 0 << 0 << 0 << "2147483648" << false << null;
    QTest::newRow("smallint beyond 16 bits") << int(ftSmallint) << 0 << 0 << 0 << "40000" << false << null;
    // 9007199254740993 is 2^53 + 1, which a double cannot hold exactly. The exact qlonglong shows
    // the text was read as an integer, without passing through double.
    QTest::newRow("largeint") << int(ftLargeint) << 0 << 0 << 0 << "9007199254740993" << true
                              << QVariant(qlonglong(9007199254740993LL));
    QTest::newRow("float C form") << int(ftFloat) << 0 << 0 << 0 << "1234.5" << true << QVariant(1234.5);
    // The comma is always the decimal separator. A point reads as German thousands grouping where
    // that fits, as in "1.234" giving 1234. The same text gives 1.234 with a comma, while "12.34"
    // and "0.125" fall back to the C form.
    QTest::newRow("float decimal comma") << int(ftFloat) << 0 << 0 << 0 << "1234,5" << true << QVariant(1234.5);
    // The comma is the German decimal separator, never a thousands separator.
    QTest::newRow("float comma before three digits") << int(ftFloat) << 0 << 0 << 0 << "1,234" << true
                                                     << QVariant(1.234);
    QTest::newRow("float German grouping") << int(ftFloat) << 0 << 0 << 0 << "1.234,5" << true << QVariant(1234.5);
    QTest::newRow("float grouped thousands") << int(ftFloat) << 0 << 0 << 0 << "-1.234" << true << QVariant(-1234.0);
    QTest::newRow("float C form German does not read") << int(ftFloat) << 0 << 0 << 0 << "0.125" << true
                                                       << QVariant(0.125);
    QTest::newRow("float C form two decimals") << int(ftFloat) << 0 << 0 << 0 << "12.34" << true << QVariant(12.34);
    QTest::newRow("float exponent") << int(ftFloat) << 0 << 0 << 0 << "1,5e3" << true << QVariant(1500.0);
    // Two commas, or C-style grouping with a comma before a point, fit neither reading and are
    // refused.
    QTest::newRow("float two commas") << int(ftFloat) << 0 << 0 << 0 << "1,2,3" << false << null;
    QTest::newRow("float C grouping") << int(ftFloat) << 0 << 0 << 0 << "1,234.5" << false << null;
    // Decimals come back as text with a point, padded to the column's scale: "12,5" at scale 2
    // gives "12.50". Text keeps digits a double would lose, as the 24-digit row shows.
    QTest::newRow("decimal padded to scale") << int(ftBCD) << 0 << 12 << 2 << "12,5" << true << QVariant("12.50");
    QTest::newRow("decimal exact beyond double") << int(ftFMTBcd) << 0 << 30 << 4 << "12345678901234567890.1234"
                                                 << true << QVariant("12345678901234567890.1234");
    // Sign and leading zeros are normalised: "-007.1" gives "-7.10", and minus zero gives "0.00"
    // without a sign.
    QTest::newRow("decimal negative, leading zeros") << int(ftBCD) << 0 << 12 << 2 << "-007.1" << true
                                                     << QVariant("-7.10");
    QTest::newRow("decimal minus zero") << int(ftBCD) << 0 << 12 << 2 << "-0" << true << QVariant("0.00");
    // Trailing zeros beyond the scale are dropped ("1.2500" gives "1.25"). A nonzero third decimal
    // at scale 2, as in "1,255", is refused.
    QTest::newRow("decimal trailing zeros beyond scale") << int(ftBCD) << 0 << 12 << 2 << "1.2500" << true
                                                         << QVariant("1.25");
    QTest::newRow("decimal too many decimals") << int(ftBCD) << 0 << 12 << 2 << "1,255" << false << null;
    // At scale 2, "1.255" is read as German grouping, 1255.00, instead of as the C form 1.255,
    // whose third decimal would be refused.
    QTest::newRow("decimal German grouping before the C form") << int(ftBCD) << 0 << 12 << 2 << "1.255" << true
                                                               << QVariant("1255.00");
    // Precision 4 and scale 2 leave two digits before the point, and 123.4 needs three, so it is
    // refused.
    QTest::newRow("decimal too many digits") << int(ftBCD) << 0 << 4 << 2 << "123.4" << false << null;
    QTest::newRow("decimal with German grouping") << int(ftBCD) << 0 << 12 << 2 << "1.234,5" << true
                                                  << QVariant("1234.50");
    QTest::newRow("decimal grouped thousands") << int(ftBCD) << 0 << 12 << 2 << "1.234" << true << QVariant("1234.00");
    QTest::newRow("decimal C form German does not read") << int(ftBCD) << 0 << 12 << 3 << "0.125" << true
                                                         << QVariant("0.125");
    QTest::newRow("decimal two commas") << int(ftBCD) << 0 << 12 << 2 << "1,2,3" << false << null;
    QTest::newRow("boolean") << int(ftBoolean) << 0 << 0 << 0 << "False" << true << QVariant(false);
    // Dates are read in German dd.MM.yyyy or ISO form, and an impossible day such as 31 February
    // is refused.
    QTest::newRow("date German") << int(ftDate) << 0 << 0 << 0 << "01.02.2003" << true << QVariant(QDate(2003, 2, 1));
    QTest::newRow("date ISO") << int(ftDate) << 0 << 0 << 0 << "2003-02-01" << true << QVariant(QDate(2003, 2, 1));
    QTest::newRow("date impossible") << int(ftDate) << 0 << 0 << 0 << "31.02.2003" << false << null;
    QTest::newRow("time") << int(ftTime) << 0 << 0 << 0 << "13:14:15" << true << QVariant(QTime(13, 14, 15));
    // Timestamps come back in UTC. A date alone means midnight, and an hour of 25 is refused.
    QTest::newRow("timestamp") << int(ftTimeStamp) << 0 << 0 << 0 << "01.02.2003 13:14:15" << true
                               << QVariant(QDateTime(QDate(2003, 2, 1), QTime(13, 14, 15), Qt::UTC));
    QTest::newRow("timestamp date alone") << int(ftTimeStamp) << 0 << 0 << 0 << "01.02.2003" << true
                                          << QVariant(QDateTime(QDate(2003, 2, 1), QTime(0, 0), Qt::UTC));
    QTest::newRow("timestamp bad time") << int(ftTimeStamp) << 0 << 0 << 0 << "01.02.2003 25:00" << false << null;
    // Byte columns take one byte per Latin-1 character, so U+00E4 becomes byte 0xE4. The euro sign
    // lies outside Latin-1 and is refused.
    QTest::newRow("bytes Latin-1") << int(ftVarBytes) << 4 << 0 << 0 << QString(QChar(0xe4)) + u'b' << true
                                   << QVariant(QByteArray("\xe4" "b"));
    QTest::newRow("bytes beyond Latin-1") << int(ftBlob) << 0 << 0 << 0 << "\u20ac" << false << null;
}

void TestResultSetModelParts::parseCellText()
{
    QFETCH(int, type);
    QFETCH(int, size);
    QFETCH(int, precision);
    QFETCH(int, scale);
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    QFETCH(QVariant, value);

    const FieldValueParser parser(QLocale(QLocale::German, QLocale::Germany));
    const std::optional<QVariant> parsed =
        parser.parse(text, fieldOf(QStringLiteral("F"), TFieldType(type), size, precision, scale));
    // Acceptance is checked first. Validity, type and value are checked only for accepted rows, so
    // a decimal that came back as double would fail the type check even if the numbers matched.
    QCOMPARE(parsed.has_value(), accepted);
    if (accepted) {
        QCOMPARE(parsed->isValid(), value.isValid());
        if (value.isValid()) {
            QCOMPARE(parsed->typeId(), value.typeId());
            QCOMPARE(*parsed, value);
        }
    }
}

// The same text depends on the locale: "1,234" is 1.234 in Germany but 1234 in the US. The Swiss
// row uses a typographic apostrophe as the thousands separator.
void TestResultSetModelParts::floatInTheUsersLocale_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");

    QTest::newRow("German comma") << "de_DE" << "1,234" << 1.234;
    QTest::newRow("German grouping") << "de_DE" << "1.234" << 1234.0;
    QTest::newRow("US comma groups") << "en_US" << "1,234" << 1234.0;
    QTest::newRow("US point") << "en_US" << "1.5" << 1.5;
    QTest::newRow("Swiss apostrophe") << "de_CH" << "1’234.5" << 1234.5;
}

void TestResultSetModelParts::floatInTheUsersLocale()
{
    QFETCH(QString, locale);
    QFETCH(QString, text);
    QFETCH(double, value);
    // The locale is built from its name, and only the double value is compared, not the QVariant's
    // type.
    const FieldValueParser parser{QLocale(locale)};
    const std::optional<QVariant> parsed = parser.parse(text, fieldOf(QStringLiteral("F"), ftFloat));
    QVERIFY(parsed.has_value());
    QCOMPARE(parsed->toDouble(), value);
}

void TestResultSetModelParts::typedValuesKeepTheirPrecision()
{
    const FieldValueParser parser(QLocale(QLocale::German, QLocale::Germany));
    QCOMPARE(*parser.parse(QVariant(0.1 + 0.2), fieldOf("F", ftFloat)), QVariant(0.1 + 0.2));
    QCOMPARE(*parser.parse(QVariant(QDate(2001, 2, 3)), fieldOf("F", ftTimeStamp)),
             QVariant(QDateTime(QDate(2001, 2, 3), QTime(0, 0), Qt::UTC)));
    QVERIFY(!parser.parse(QVariant(), fieldOf("F", ftString, 3))->isValid());
}

void TestResultSetModelParts::rowStoreInsertsAndRemovesInTheMiddle()
{
    // reset(2) sets two columns. Staged rows do not count toward size() until commitStaged, which
    // is why the size is 0 before the commit and 250 after it.
    ResultRowStore store;
    store.reset(2);
    for (int i = 0; i < 250; ++i) {
        store.stageRow();
        store.setStagedValue(0, i);
        store.setStagedValue(1, QString::number(i));
    }
    QCOMPARE(store.size(), 0);
    store.commitStaged();
    QCOMPARE(store.size(), 250);
    // The row inserted at 1 moves to 0 once the old row 0 is removed, and row 1 again holds the
    // original row 1. Because one row was added and one removed, the last row is still the
    // original 249.
    store.insertRow(1, {QVariant(-1), QVariant(QStringLiteral("neu"))});
    store.removeRow(0);
    QCOMPARE(store.size(), 250);
    QCOMPARE(store.rowValues(0), (std::vector<QVariant>{-1, QStringLiteral("neu")}));
    QCOMPARE(store.rowValues(1), (std::vector<QVariant>{1, QStringLiteral("1")}));
    QCOMPARE(store.value(249, 0), QVariant(249));
    // Replacing a whole row may set a column to NULL.
    store.setRowValues(249, {7, QVariant()});
    QCOMPARE(store.rowValues(249), (std::vector<QVariant>{7, QVariant()}));
}

// One value of each kind the store must give back with the same type and content. Each is later
// checked for type, validity and equality.
void TestResultSetModelParts::rowStoreGivesBackEveryValueExactly_data()
{
    QTest::addColumn<QVariant>("value");

    QTest::newRow("NULL") << QVariant();
    // INT_MIN is written as -2147483647 - 1 because the literal 2147483648 does not fit in an int.
    QTest::newRow("int") << QVariant(-2147483647 - 1);
    // -(2^53 + 1) cannot be held exactly as a double, so it must come back as a 64-bit integer.
    QTest::newRow("long long") << QVariant(Q_INT64_C(-9007199254740993));
    QTest::newRow("double") << QVariant(0.1 + 0.2);
    QTest::newRow("text with umlaut") << QVariant(QStringLiteral("Grüße \u20ac"));
    QTest::newRow("empty text") << QVariant(QStringLiteral(""));
    // A null QString and an empty one must stay distinct; the test slot checks isNull for strings.
    QTest::newRow("null text") << QVariant(QString());
    QTest::newRow("decimal as text") << QVariant(QStringLiteral("-12.5000"));
    QTest::newRow("date") << QVariant(QDate(1899, 12, 30));
    QTest::newRow("time") << QVariant(QTime(23, 59, 59, 999));
    QTest::newRow("timestamp") << QVariant(QDateTime(QDate(2003, 2, 1), QTime(4, 5, 6), Qt::UTC));
    // 1899-12-30 lies before 1970, and with milliseconds it tests negative and sub-second times.
    QTest::newRow("timestamp with milliseconds, before 1970")
        << QVariant(QDateTime(QDate(1899, 12, 30), QTime(23, 59, 59, 999), Qt::UTC));
    // An offset of 3600 seconds is one hour. Time spec and offset are compared separately, because
    // QDateTime equality compares instants only.
    QTest::newRow("timestamp with an offset") << QVariant(QDateTime(QDate(2003, 2, 1), QTime(4, 5, 6), Qt::OffsetFromUTC, 3600));
    QTest::newRow("blob") << QVariant(QByteArray("\0\xff", 2));
    // A short must come back as a short, not widened to int.
    QTest::newRow("short") << QVariant::fromValue<short>(-7);
    // Texts larger than the store's first memory chunk, and than a quarter of its largest.
    QTest::newRow("text of 100,000 characters") << QVariant(QString(100000, QChar(u'ä')));
    QTest::newRow("text of 300,000 characters") << QVariant(QString(300000, QChar(u'x')) + u'\u20ac');
}

void TestResultSetModelParts::rowStoreGivesBackEveryValueExactly()
{
    QFETCH(QVariant, value);
    // Three columns with the tested value in the middle, so any overrun into a neighbour shows up
    // in columns 0 and 2.
    ResultRowStore store;
    store.reset(3);
    // The value among others and past the first block, so offsets into a
    // block's texts other than 0 are used.
    for (int i = 0; i < ResultRowStore::BlockRows + 3; ++i) {
        store.stageRow();
        store.setStagedValue(0, QStringLiteral("vorher %1").arg(i));
        store.setStagedValue(1, value);
        store.setStagedValue(2, QStringLiteral("nachher"));
    }
    store.commitStaged();
    // Row 0 lies in the first block, and row BlockRows + 2 is the third row of the second block.
    for (const qsizetype row : {qsizetype(0), qsizetype(ResultRowStore::BlockRows + 2)}) {
        const QVariant back = store.value(row, 1);
        QCOMPARE(back.typeId(), value.typeId());
        QCOMPARE(back.isValid(), value.isValid());
        QCOMPARE(back, value);
        if (value.typeId() == QMetaType::QDateTime) {
            QCOMPARE(back.toDateTime().timeSpec(), value.toDateTime().timeSpec());
            QCOMPARE(back.toDateTime().offsetFromUtc(), value.toDateTime().offsetFromUtc());
        }
        if (value.typeId() == QMetaType::QString)
            QCOMPARE(back.toString().isNull(), value.toString().isNull());
        // Each neighbour must still hold its own row's text, which catches values written into the
        // wrong row.
        QCOMPARE(store.value(row, 0).toString(), QStringLiteral("vorher %1").arg(row));
        QCOMPARE(store.value(row, 2).toString(), QStringLiteral("nachher"));
    }
}

void TestResultSetModelParts::rowStoreReplacesValuesOfOldBlocks()
{
    ResultRowStore store;
    store.reset(2);
    // Three full blocks of rows. Column 0 holds bytes and column 1 holds texts, which later change
    // type.
    for (int i = 0; i < 3 * ResultRowStore::BlockRows; ++i) {
        store.stageRow();
        store.setStagedValue(0, QByteArray::number(i));
        store.setStagedValue(1, QStringLiteral("Zeile %1").arg(i));
    }
    // A row that could not be read completely is given back.
    store.stageRow();
    store.setStagedValue(0, QByteArray("halb"));
    // The half-filled staged row is discarded, so the commit adds exactly 3 * BlockRows rows.
    store.dropLastStaged();
    store.commitStaged();
    QCOMPARE(store.size(), 3 * ResultRowStore::BlockRows);
    // A longer text and another type in a row of the first block, after later blocks were filled.
    store.setRowValues(5, {QVariant(QStringLiteral("jetzt Text")), QVariant(QStringLiteral("ein viel längerer Text als vorher"))});
    QCOMPARE(store.rowValues(5), (std::vector<QVariant>{QStringLiteral("jetzt Text"), QStringLiteral("ein viel längerer Text als vorher")}));
    // Rows 4 and 6 beside the replaced row keep their values, including row 6's bytes.
    QCOMPARE(store.value(4, 1).toString(), QStringLiteral("Zeile 4"));
    QCOMPARE(store.value(6, 1).toString(), QStringLiteral("Zeile 6"));
    QCOMPARE(store.value(6, 0), QVariant(QByteArray("6")));
    // reorder keeps only the listed rows, in the listed order. Size becomes 3, with old row 299
    // first and the replaced row 5 second.
    store.reorder({299, 5, 0});
    QCOMPARE(store.size(), 3);
    QCOMPARE(store.value(0, 1).toString(), QStringLiteral("Zeile 299"));
    QCOMPARE(store.value(1, 0).toString(), QStringLiteral("jetzt Text"));
    // After removing position 1, the old row 0 moves up to position 1.
    store.removeRow(1);
    QCOMPARE(store.value(1, 1).toString(), QStringLiteral("Zeile 0"));
}

// Each list mixes values the sort must order the way the grid does: NULLs, letter case, numbers
// held as text, umlauts, ß, Greek, characters outside Latin-1, and equal values. The expected
// order is computed from CompareCellValues, not written out by hand. Duplicates such as two NULLs
// or two "abc" check that the sort is stable.
void TestResultSetModelParts::rowOrderIsTheGridsOrder_data()
{
    QTest::addColumn<QVariantList>("values");

    QTest::newRow("texts, numbers as text, empty") << QVariantList{
        QStringLiteral("b"), QVariant(), QStringLiteral("ABC"), QStringLiteral("abc"), QStringLiteral("10"),
        QStringLiteral("9"), QStringLiteral(""), QStringLiteral("007"), QStringLiteral("7"), QStringLiteral(" 12"),
        QStringLiteral("1,5"), QStringLiteral("Äpfel"), QStringLiteral("äpfel"), QStringLiteral("Apfel"),
        QStringLiteral("straße"), QStringLiteral("STRASSE"), QStringLiteral("Σίσυφος"), QStringLiteral("σίσυφος"),
        QStringLiteral("-1.25"), QStringLiteral("1e5"), QStringLiteral("  "), QVariant(), QStringLiteral("abc")};
    QTest::newRow("texts sharing their beginning") << QVariantList{
        QStringLiteral("Kunde 10 Köln"), QStringLiteral("Kunde 9 Köln"), QStringLiteral("kunde 10 köln"),
        QStringLiteral("Kunde "), QStringLiteral("Kunde 1"), QStringLiteral("KUNDE 10 KÖLN"), QStringLiteral("Kunde 10 Köl"),
        QStringLiteral("Kunde 10 Kölnx"), QStringLiteral("Kunde 1000000 Köln")};
    // Texts the store keeps as Latin-1 beside texts it keeps as UTF-16, equal
    // apart from letter case, so that the exact texts decide.
    QTest::newRow("Latin-1 and UTF-16 texts") << QVariantList{
        QStringLiteral("Öl \u20ac"), QStringLiteral("öl"), QStringLiteral("ÖL"), QStringLiteral("öl \u20ac"),
        QStringLiteral("Öl"), QStringLiteral("\u00ff"), QStringLiteral("\u0178"), QStringLiteral("\U0001F600"),
        QStringLiteral("\uFB01"), QStringLiteral("zz"), QStringLiteral("ÖL \u20ac")};
    QTest::newRow("numbers, dates and times") << QVariantList{
        QVariant(3), QVariant(2.5), QVariant(Q_INT64_C(-4)), QVariant(QDate(2020, 1, 2)), QVariant(QDate(1999, 12, 31)),
        QVariant(QTime(12, 0)), QVariant(), QVariant(3.0), QVariant(QDate(2020, 1, 2)), QVariant(-0.5)};
    QTest::newRow("timestamps beside dates at the same instant") << QVariantList{
        QVariant(QDateTime(QDate(2020, 1, 2), QTime(0, 0), Qt::UTC)), QVariant(QDate(2020, 1, 2)),
        QVariant(QDateTime(QDate(2020, 1, 1), QTime(23, 59, 59, 999), Qt::UTC)), QVariant(QTime(0, 0)),
        QVariant(QDateTime(QDate(2020, 1, 2), QTime(0, 0), Qt::UTC)), QVariant(QDate(2020, 1, 1))};
    QTest::newRow("numbers in several forms") << QVariantList{
        QVariant(7), QStringLiteral("7"), QStringLiteral("007"), QVariant(7.0), QVariant(Q_INT64_C(7)),
        QStringLiteral("7.0"), QVariant(-1), QStringLiteral("-1")};
    QTest::newRow("timestamps and blobs") << QVariantList{
        QVariant(QDateTime(QDate(2020, 1, 2), QTime(3, 4), Qt::UTC)), QVariant(QByteArray("beta")),
        QVariant(QDateTime(QDate(2019, 1, 2), QTime(3, 4), Qt::UTC)), QVariant(QByteArray("Alpha")),
        QVariant(QByteArray("42")), QVariant(QByteArray())};
}

void TestResultSetModelParts::rowOrderIsTheGridsOrder()
{
    QFETCH(QVariantList, values);
    ResultRowStore store;
    store.reset(2);
    // Column 0 holds the list index and column 1 the value to sort, so the result is compared as a
    // vector of row indices.
    for (int i = 0; i < values.size(); ++i) {
        store.stageRow();
        store.setStagedValue(0, i);
        store.setStagedValue(1, values.at(i));
    }
    store.commitStaged();

    // What the grid's own sort would make of the same values: a stable sort by CellSortKey.
    std::vector<qsizetype> ascending(std::size_t(values.size()));
    // The indices 0..n-1, before sorting, for both directions.
    std::iota(ascending.begin(), ascending.end(), 0);
    std::vector<qsizetype> descending = ascending;
    std::stable_sort(ascending.begin(), ascending.end(), [&](qsizetype a, qsizetype b) {
        return CompareCellValues(values.at(a), values.at(b)) < 0;
    });
    // Descending swaps the compared values but keeps stable_sort, so equal values stay in their
    // original order instead of being reversed.
    std::stable_sort(descending.begin(), descending.end(), [&](qsizetype a, qsizetype b) {
        return CompareCellValues(values.at(b), values.at(a)) < 0;
    });
    // ResultRowOrder must sort the store's column 1 into exactly these index vectors, equal values
    // included.
    QCOMPARE(ResultRowOrder::sorted(store, 1, Qt::AscendingOrder), ascending);
    QCOMPARE(ResultRowOrder::sorted(store, 1, Qt::DescendingOrder), descending);
}

// Runs the tests with a QCoreApplication and no GUI. The moc include follows because the Q_OBJECT
// class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestResultSetModelParts)
#include "tst_resultsetmodel_parts.moc"
