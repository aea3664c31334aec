// The grid's models and value rules without widgets: the filter and sort
// proxy, the grouping proxy, column filters, value order and summaries.
#include "GridTestModel.h"

#include "models/CellValue.h"
#include "models/ColumnFilter.h"
#include "models/ColumnFilterProxyModel.h"
#include "models/ColumnSummary.h"
#include "models/GroupingProxyModel.h"

#include <QAbstractItemModelTester>
#include <QDate>
#include <QTest>

// Tests the grid's data layer without widgets: the cell value order, filter conditions and column
// filters, the filter-and-sort proxy, the grouping proxy, and column summaries with their number
// patterns. Each test builds a GridTestModel source and checks the proxies through their public
// model API. Most tests attach a QAbstractItemModelTester so that every structural change is also
// checked against Qt's model rules. The grouping tests stack the grouping proxy on a
// ColumnFilterProxyModel to show that source and filter changes reach the groups.
Q_DECLARE_METATYPE(FilterOperator)
Q_DECLARE_METATYPE(SummaryKind)

class TestDataGridModels : public QObject
{
    Q_OBJECT

private slots:
    void compareCellValues_data();
    void compareCellValues();
    void filterCondition_data();
    void filterCondition();
    void valueListFilterMatchesBlanksOnlyWhenAsked();
    void filterProxySortsNumbersByValueAndKeepsTies();
    void filterProxyFiltersAndListsDistinctValues();
    void filterProxyPassesFetchingOnLazily();
    void filterProxyCaptionsAndReadOnlyColumns();
    void groupingProxyGroupsAndMapsBothWays();
    void groupingProxyNestsAndAddsFooters();
    void groupingProxyFollowsSourceChanges();
    void groupingProxyForwardsEditingAndSubmit();
    void summaries_data();
    void summaries();
    void numberPattern_data();
    void numberPattern();
};

// Each row gives two cell values and the sign CompareCellValues must return for left against
// right.
void TestDataGridModels::compareCellValues_data()
{
    QTest::addColumn<QVariant>("left");
    QTest::addColumn<QVariant>("right");
    QTest::addColumn<int>("expected");
    QTest::newRow("numbers as text by value") << QVariant("9") << QVariant("10") << -1;
    QTest::newRow("decimals as text") << QVariant("-1.5") << QVariant("-1.25") << -1;
    QTest::newRow("int and text number") << QVariant(12) << QVariant("11.5") << 1;
    // An empty QVariant sorts before any number, even a negative one such as -5.
    QTest::newRow("empty before number") << QVariant() << QVariant(-5) << -1;
    QTest::newRow("empty text before text") << QVariant("") << QVariant("a") << -1;
    QTest::newRow("two empties equal") << QVariant() << QVariant("") << 0;
    QTest::newRow("text ignores case") << QVariant("apfel") << QVariant("Birne") << -1;
    // Case is ignored at first, but texts that differ only in case still get a fixed order instead
    // of 0, so a sort never treats them as ties.
    QTest::newRow("same text different case has an order") << QVariant("Abc") << QVariant("abc") << -1;
    QTest::newRow("dates by time") << QVariant(QDate(2024, 1, 2)) << QVariant(QDate(2023, 12, 31)) << 1;
    // Numbers in the display locale's form (German here) are numbers; numbers come before texts.
    QTest::newRow("decimal comma is a number") << QVariant("1,000") << QVariant("2") << -1;
    // "1e5" is not read as a number, so it falls among the texts and sorts after the number 2.
    QTest::newRow("exponent stays text") << QVariant("1e5") << QVariant("2") << 1;
    QTest::newRow("number before text") << QVariant("99") << QVariant("a") << -1;
    // "007" and "7" have the same value but must not compare equal; the test requires -1 here.
    QTest::newRow("same number in other forms") << QVariant("007") << QVariant("7") << -1;
}

void TestDataGridModels::compareCellValues()
{
    QFETCH(QVariant, left);
    QFETCH(QVariant, right);
    QFETCH(int, expected);
    QCOMPARE(CompareCellValues(left, right), expected);
    // Swapping the arguments must negate the result, so each row also checks that the order is
    // antisymmetric.
    QCOMPARE(CompareCellValues(right, left), -expected);
}

// Each row gives an operator, the filter's text value, a cell value, and whether the condition
// must match that cell.
void TestDataGridModels::filterCondition_data()
{
    QTest::addColumn<FilterOperator>("op");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QVariant>("cell");
    QTest::addColumn<bool>("matches");
    // "12,5" is read with a German decimal comma as 12.5, and the text cell "12.50" has that same
    // value.
    QTest::newRow("equal numeric with German comma") << FilterOperator::Equal << "12,5" << QVariant("12.50") << true;
    QTest::newRow("equal text ignores case") << FilterOperator::Equal << "kunden" << QVariant("Kunden") << true;
    // Equal with an empty value still does not match an empty cell; blanks are found only through
    // the Blanks operator.
    QTest::newRow("equal never matches empty") << FilterOperator::Equal << "" << QVariant() << false;
    QTest::newRow("not equal matches empty") << FilterOperator::NotEqual << "5" << QVariant() << true;
    // Compared as text, "9" would come after "10"; by value, 9 < 10 matches.
    QTest::newRow("less by value not text") << FilterOperator::Less << "10" << QVariant("9") << true;
    QTest::newRow("greater or equal") << FilterOperator::GreaterOrEqual << "1234" << QVariant(1234) << true;
    QTest::newRow("greater skips empty") << FilterOperator::Greater << "-1" << QVariant() << false;
    QTest::newRow("like percent") << FilterOperator::Like << "K%n" << QVariant("Kunden") << true;
    QTest::newRow("like underscore is one char") << FilterOperator::Like << "K_nden" << QVariant("Kunden") << true;
    // Like must match the whole cell: "unde" alone misses "Kunden", so a pattern needs % to match
    // only part.
    QTest::newRow("like is anchored") << FilterOperator::Like << "unde" << QVariant("Kunden") << false;
    // The dot is a literal character, so "a.c" misses "abc".
    QTest::newRow("like regex chars are literal") << FilterOperator::Like << "a.c" << QVariant("abc") << false;
    QTest::newRow("not like") << FilterOperator::NotLike << "A%" << QVariant("Kunden") << true;
    QTest::newRow("blanks") << FilterOperator::Blanks << "" << QVariant("") << true;
    QTest::newRow("non blanks") << FilterOperator::NonBlanks << "" << QVariant("x") << true;
    QTest::newRow("begins with") << FilterOperator::BeginsWith << "ku" << QVariant("Kunden") << true;
    QTest::newRow("ends with") << FilterOperator::EndsWith << "DEN" << QVariant("Kunden") << true;
    QTest::newRow("contains") << FilterOperator::Contains << "nd" << QVariant("Kunden") << true;
    QTest::newRow("not contains") << FilterOperator::NotContains << "nd" << QVariant("Kunden") << false;
}

void TestDataGridModels::filterCondition()
{
    QFETCH(FilterOperator, op);
    QFETCH(QString, value);
    QFETCH(QVariant, cell);
    QFETCH(bool, matches);
    QCOMPARE((FilterCondition{op, value}.matches(cell)), matches);
    // Every operator must also have a non-empty display text, as used in filter descriptions.
    QVERIFY(!FilterOperatorText(op).isEmpty());
}

void TestDataGridModels::valueListFilterMatchesBlanksOnlyWhenAsked()
{
    // A value list compares the display text against its entries; with the blanks flag false, an
    // empty cell is left out.
    const ColumnFilter values = ColumnFilter::valueList({"118"}, false);
    QVERIFY(values.matches("118", 118));
    QVERIFY(!values.matches("", QVariant()));
    // An empty list with the blanks flag set matches only empty cells; "0" is a value, not a
    // blank.
    const ColumnFilter blanks = ColumnFilter::valueList({}, true);
    QVERIFY(blanks.matches("", QVariant()));
    QVERIFY(!blanks.matches("0", 0));
    // An empty list without blanks selects nothing, so the filter counts as inactive and hides no
    // rows.
    QVERIFY(!ColumnFilter::valueList({}, false).isActive());
    // The last argument false joins both conditions with AND: 7 passes both, and 12 fails "less
    // than 10".
    const ColumnFilter both = ColumnFilter::conditions({FilterOperator::Greater, "5"}, {FilterOperator::Less, "10"}, false);
    QVERIFY(both.matches("7", 7));
    QVERIFY(!both.matches("12", 12));
    QCOMPARE(both.description(), QString("ist größer als 5 UND ist kleiner als 10"));
    // With true the conditions are joined with OR: 12 > 10 matches, while 7 is neither < 5 nor >
    // 10.
    const ColumnFilter either = ColumnFilter::conditions({FilterOperator::Less, "5"}, {FilterOperator::Greater, "10"}, true);
    QVERIFY(either.matches("12", 12));
    QVERIFY(!either.matches("7", 7));
}

void TestDataGridModels::filterProxySortsNumbersByValueAndKeepsTies()
{
    // The values in column A are text, and one is empty, so the sort must use CompareCellValues
    // rather than plain text order.
    GridTestModel source({"A", "B"}, {{"10", "x"}, {"9", "y"}, {QVariant(), "z"}, {"9", "w"}, {"100", "v"}});
    ColumnFilterProxyModel proxy;
    QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::QtTest);
    proxy.setSourceModel(&source);
    proxy.sort(0, Qt::AscendingOrder);
    QStringList order;
    for (int r = 0; r < proxy.rowCount(); ++r)
        order << proxy.index(r, 1).data().toString();
    // Empty first, then 9, 9 (in source order), 10, 100.
    QCOMPARE(order, QStringList({"z", "y", "w", "x", "v"}));
    // Descending reverses the order: 100 ("v") comes first and the empty cell ("z") comes last.
    proxy.sort(0, Qt::DescendingOrder);
    QCOMPARE(proxy.index(0, 1).data().toString(), QString("v"));
    QCOMPARE(proxy.index(4, 1).data().toString(), QString("z"));
}

void TestDataGridModels::filterProxyFiltersAndListsDistinctValues()
{
    // Column CITY has one empty string and one null value; both count as blanks.
    GridTestModel source({"NAME", "CITY"},
                         {{"a", "Köln"}, {"b", "Bonn"}, {"c", ""}, {"d", "Köln"}, {"e", "Aachen"}, {"f", QVariant()}});
    ColumnFilterProxyModel proxy;
    QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::QtTest);
    proxy.setSourceModel(&source);
    bool blanks = false;
    // Distinct values come back sorted without blanks; the pointer reports that blanks exist. A
    // limit of 2 keeps only the first two.
    QCOMPARE(proxy.distinctValues(1, 1000, &blanks), QStringList({"Aachen", "Bonn", "Köln"}));
    QVERIFY(blanks);
    QCOMPARE(proxy.distinctValues(1, 2), QStringList({"Aachen", "Bonn"}));

    // Only "Köln" in CITY remains, which keeps rows a and d.
    proxy.setColumnFilter(1, ColumnFilter::valueList({"Köln"}, false));
    QCOMPARE(proxy.rowCount(), 2);
    // The other columns' filters narrow the list; the column's own does not.
    proxy.setColumnFilter(0, ColumnFilter::condition({FilterOperator::Equal, "d"}));
    QCOMPARE(proxy.rowCount(), 1);
    QCOMPARE(proxy.distinctValues(1, 1000, &blanks), QStringList({"Köln"}));
    // With NAME equal to "d", only row d is left, and its city is not blank.
    QVERIFY(!blanks);
    proxy.clearColumnFilter(0);
    // A blanks-only list on CITY keeps rows c ("") and f (null).
    proxy.setColumnFilter(1, ColumnFilter::valueList({}, true));
    QCOMPARE(proxy.rowCount(), 2);
    QVERIFY(proxy.isColumnFiltered(1));
    proxy.clearAllFilters();
    QCOMPARE(proxy.rowCount(), 6);
    QVERIFY(!proxy.hasFilters());
}

void TestDataGridModels::filterProxyPassesFetchingOnLazily()
{
    std::vector<QVariantList> rows;
    for (int i = 0; i < 250; ++i)
        rows.push_back({i});
    // The last argument makes the source hand out rows in packets of 100.
    GridTestModel source({"N"}, rows, 100);
    ColumnFilterProxyModel proxy;
    // No model tester here: it fetches every packet itself while checking.
    proxy.setSourceModel(&source);
    // Only the first packet is loaded, and the proxy does not fetch more by itself.
    QCOMPARE(proxy.rowCount(), 100);
    QVERIFY(proxy.canFetchMore({}));
    proxy.fetchMore({});
    QCOMPARE(proxy.rowCount(), 200);
    proxy.setColumnFilter(0, ColumnFilter::condition({FilterOperator::GreaterOrEqual, "150"}));
    // Of the 200 loaded rows, only the values 150 to 199 pass, which is 50 rows.
    QCOMPARE(proxy.rowCount(), 50);
    proxy.fetchMore({});
    // The last packet adds rows 200 to 249, so 100 pass; all 250 rows are now loaded and nothing
    // more can be fetched.
    QCOMPARE(proxy.rowCount(), 100);
    QVERIFY(!proxy.canFetchMore({}));
}

void TestDataGridModels::filterProxyCaptionsAndReadOnlyColumns()
{
    GridTestModel source({"CHECKED", "TABLENAME"}, {{0, "a"}});
    ColumnFilterProxyModel proxy;
    proxy.setSourceModel(&source);
    // Each setHeaderCaption call emits one headerDataChanged, so two calls give a count of 2.
    QSignalSpy headers(&proxy, &QAbstractItemModel::headerDataChanged);
    // An empty QString sets the caption to empty text. It does not restore the source's header.
    proxy.setHeaderCaption(0, QString());
    proxy.setHeaderCaption(1, QString("Tabellenname"));
    QCOMPARE(headers.count(), 2);
    QCOMPARE(proxy.headerData(0, Qt::Horizontal).toString(), QString());
    QCOMPARE(proxy.headerData(1, Qt::Horizontal).toString(), QString("Tabellenname"));
    // std::nullopt drops the override, so the source's own header "TABLENAME" shows again.
    proxy.setHeaderCaption(1, std::nullopt);
    QCOMPARE(proxy.headerData(1, Qt::Horizontal).toString(), QString("TABLENAME"));
    // Only column 1 loses ItemIsEditable; column 0 keeps the flag from the source.
    proxy.setColumnReadOnly(1, true);
    QVERIFY(proxy.flags(proxy.index(0, 0)) & Qt::ItemIsEditable);
    QVERIFY(!(proxy.flags(proxy.index(0, 1)) & Qt::ItemIsEditable));
}

void TestDataGridModels::groupingProxyGroupsAndMapsBothWays()
{
    GridTestModel source({"ID", "NAME", "TYPE"},
                         {{1, "a", "Oracle"}, {2, "b", "Interbase"}, {3, "c", "Oracle"}, {4, "d", "Microsoft SQL"}});
    GroupingProxyModel grouping;
    QAbstractItemModelTester tester(&grouping, QAbstractItemModelTester::FailureReportingMode::QtTest);
    grouping.setSourceModel(&source);
    QCOMPARE(grouping.rowCount(), 4); // flat without grouping columns
    // Grouping by TYPE gives three group rows in key order: Interbase, Microsoft SQL, Oracle.
    grouping.setGroupColumns({2});
    QCOMPARE(grouping.rowCount(), 3);
    const QModelIndex interbase = grouping.index(0, 0);
    QCOMPARE(grouping.rowKind(interbase), GroupingProxyModel::RowKind::Group);
    QCOMPARE(interbase.data().toString(), QString("TYPE : Interbase"));
    // Oracle is third because the groups are sorted by key, not by where they first appear in the
    // source.
    QCOMPARE(grouping.index(2, 0).data().toString(), QString("TYPE : Oracle"));
    const QModelIndex oracle = grouping.index(2, 0);
    QCOMPARE(grouping.rowCount(oracle), 2);
    // Rows keep the source's order inside the group.
    QCOMPARE(grouping.index(0, 1, oracle).data().toString(), QString("a"));
    QCOMPARE(grouping.index(1, 1, oracle).data().toString(), QString("c"));
    // Child row 1 of the Oracle group is source row 2, and the mapping must give the same pair in
    // both directions.
    QCOMPARE(grouping.mapToSource(grouping.index(1, 1, oracle)), source.index(2, 1));
    QCOMPARE(grouping.mapFromSource(source.index(2, 1)), grouping.index(1, 1, oracle));
    // A group row has no source row, so mapping it gives an invalid index.
    QVERIFY(!grouping.mapToSource(oracle).isValid());
    QCOMPARE(grouping.sourceRowsOf(oracle), QList<int>({0, 2}));
    QCOMPARE(grouping.index(0, 0, oracle).parent(), oracle);
}

void TestDataGridModels::groupingProxyNestsAndAddsFooters()
{
    // Group by A, then by B: "x" holds source rows 0, 2 and 3, split into B=1 (rows 0 and 3) and
    // B=2 (row 2).
    GridTestModel source({"A", "B", "N"}, {{"x", "1", 5}, {"y", "1", 6}, {"x", "2", 7}, {"x", "1", 8}});
    GroupingProxyModel grouping;
    QAbstractItemModelTester tester(&grouping, QAbstractItemModelTester::FailureReportingMode::QtTest);
    grouping.setSourceModel(&source);
    grouping.setGroupColumns({0, 1});
    // The footer provider gets the column and the source rows under a group; here it sums column N
    // for those rows and leaves other columns empty.
    grouping.setFooterProvider([&source](int column, const QList<int> &rows) {
        return column == 2 ? FormatSummary(SummaryKind::Sum, ComputeSummary(source, 2, SummaryKind::Sum, &rows)) : QString();
    });
    grouping.setGroupFootersVisible(true);
    const QModelIndex x = grouping.index(0, 0);
    QCOMPARE(x.data().toString(), QString("A : x"));
    QCOMPARE(grouping.rowCount(x), 3); // groups 1 and 2, then the footer
    const QModelIndex x1 = grouping.index(0, 0, x);
    QCOMPARE(x1.data().toString(), QString("B : 1"));
    // GroupKeyRole gives the whole key path from the top level, and GroupLevelRole counts from 0,
    // so the second level is 1.
    QCOMPARE(x1.data(GroupingProxyModel::GroupKeyRole).toStringList(), QStringList({"x", "1"}));
    QCOMPARE(x1.data(GroupingProxyModel::GroupLevelRole).toInt(), 1);
    QCOMPARE(grouping.rowCount(x1), 3); // rows 0 and 3, footer
    const QModelIndex x1Footer = grouping.index(2, 2, x1);
    QCOMPARE(grouping.rowKind(x1Footer), GroupingProxyModel::RowKind::GroupFooter);
    // The x/1 footer sums rows 0 and 3: 5 + 8 = 13.
    QCOMPARE(x1Footer.data().toString(), QString("13"));
    // The footer of group x covers every row below it: 5 + 7 + 8 = 20.
    QCOMPARE(grouping.index(2, 2, x).data().toString(), QString("20"));
    // A changed value refreshes the footers above it.
    QSignalSpy changed(&grouping, &QAbstractItemModel::dataChanged);
    source.setData(source.index(3, 2), 10, Qt::EditRole);
    // At least three signals are required: for the changed cell and for the footers that depend on
    // it.
    QVERIFY(changed.count() >= 3);
    // Row 3 changes from 8 to 10, so x/1 becomes 5 + 10 = 15.
    QCOMPARE(grouping.index(2, 2, x1).data().toString(), QString("15"));
    grouping.setGroupFootersVisible(false);
    // Without footers, x/1 holds only its two data rows.
    QCOMPARE(grouping.rowCount(x1), 2);
}

void TestDataGridModels::groupingProxyFollowsSourceChanges()
{
    // Packets of one row: at first only "b" is loaded through the filter proxy.
    GridTestModel source({"G", "V"}, {{"b", 1}, {"a", 2}}, 1);
    ColumnFilterProxyModel filter;
    filter.setSourceModel(&source);
    GroupingProxyModel grouping;
    QAbstractItemModelTester tester(&grouping, QAbstractItemModelTester::FailureReportingMode::QtTest);
    grouping.setSourceModel(&filter);
    grouping.setGroupColumns({0});
    QCOMPARE(grouping.rowCount(), 1);
    source.fetchMore({});
    // Fetching on the source adds "a", and the new group sorts before "b".
    QCOMPARE(grouping.rowCount(), 2);
    QCOMPARE(grouping.index(0, 0).data().toString(), QString("G : a"));
    // The inserted row first joins a group by its empty key. Setting its key to "c" moves it into
    // a new third group.
    source.insertRows(0, 1);
    source.setData(source.index(0, 0), "c", Qt::EditRole); // a group column changed: regrouped
    QCOMPARE(grouping.rowCount(), 3);
    // The filter below the grouping proxy leaves only "a" rows, so only one group remains.
    filter.setColumnFilter(0, ColumnFilter::valueList({"a"}, false));
    QCOMPARE(grouping.rowCount(), 1);
    source.removeRows(0, 3);
    QCOMPARE(grouping.rowCount(), 0);
    // Without a source the proxy is empty instead of keeping stale groups.
    grouping.setSourceModel(nullptr);
    QCOMPARE(grouping.rowCount(), 0);
}

void TestDataGridModels::groupingProxyForwardsEditingAndSubmit()
{
    GridTestModel source({"G", "V"}, {{"a", 1}, {"a", 2}});
    GroupingProxyModel grouping;
    QAbstractItemModelTester tester(&grouping, QAbstractItemModelTester::FailureReportingMode::QtTest);
    grouping.setSourceModel(&source);
    grouping.setGroupColumns({0});
    const QModelIndex group = grouping.index(0, 0);
    // Group rows have no source cell, so they are not editable and setData on them fails.
    QVERIFY(!(grouping.flags(group) & Qt::ItemIsEditable));
    QVERIFY(!grouping.setData(group, "x"));
    // The second child of group "a" is source row 1, so the write lands in source.value(1, 1).
    const QModelIndex cell = grouping.index(1, 1, group);
    QVERIFY(grouping.flags(cell) & Qt::ItemIsEditable);
    QVERIFY(grouping.setData(cell, 42));
    QCOMPARE(source.value(1, 1).toInt(), 42);
    // submit and revert are passed to the source, which counts one call of each.
    QVERIFY(grouping.submit());
    grouping.revert();
    QCOMPARE(source.submits, 1);
    QCOMPARE(source.reverts, 1);
}

void TestDataGridModels::summaries_data()
{
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<SummaryKind>("kind");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("expected");
    // Five rows with one empty. Count counts all 5 rows, while Sum, Minimum and Maximum use only
    // the four values.
    const QVariantList counts{118, 1234, QVariant(), 7, 0};
    // 118 + 1234 + 7 + 0 = 1359; the pattern "0.," adds the dot thousands separator, giving
    // "1.359".
    QTest::newRow("sum with thousands format") << counts << SummaryKind::Sum << "Sum Records: 0.," << "Sum Records: 1.359";
    QTest::newRow("count of rows") << counts << SummaryKind::Count << "Anzahl: 0" << "Anzahl: 5";
    QTest::newRow("empty list count") << QVariantList() << SummaryKind::Count << "Anzahl: 0" << "Anzahl: 0";
    QTest::newRow("empty list sum") << QVariantList() << SummaryKind::Sum << "Sum Records: 0.," << "Sum Records: 0";
    // Text numbers are summed by value and "x" is skipped: 1.10 + 2.205 = 3.305, shown with a
    // German comma.
    QTest::newRow("sum keeps decimals of text") << QVariantList{"1.10", "2.205", "x"} << SummaryKind::Sum << "" << "3,305";
    QTest::newRow("minimum skips empty") << counts << SummaryKind::Minimum << "" << "0";
    QTest::newRow("maximum") << counts << SummaryKind::Maximum << "" << "1.234";
    // The empty cell is skipped in both sum and count: (1 + 2 + 2) / 3 = 1.6667 to four decimals.
    QTest::newRow("average of values") << QVariantList{1, 2, QVariant(), 2} << SummaryKind::Average << "" << "1,6667";
    // With no values to average, the result formats as an empty string rather than 0.
    QTest::newRow("average of nothing") << QVariantList{QVariant()} << SummaryKind::Average << "" << "";
    // Text compares ignoring case, so "artikel" is the minimum ahead of "Kunden" and "Lager".
    QTest::newRow("minimum of text") << QVariantList{"Kunden", "artikel", "Lager"} << SummaryKind::Minimum << "Min: 0"
                                     << "Min: artikel";
}

void TestDataGridModels::summaries()
{
    QFETCH(QVariantList, values);
    QFETCH(SummaryKind, kind);
    QFETCH(QString, format);
    QFETCH(QString, expected);
    std::vector<QVariantList> rows;
    for (const QVariant &v : values)
        rows.push_back({v});
    GridTestModel model({"V"}, rows);
    // Each value becomes a one-column row. The summary is then computed over column 0 of the whole
    // model and formatted with the row's pattern.
    QCOMPARE(FormatSummary(kind, ComputeSummary(model, 0, kind), format), expected);
}

void TestDataGridModels::numberPattern_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("expected");
    // The comma after the dot turns on grouping by thousands, which the German locale shows with
    // dots.
    QTest::newRow("thousands") << 1234567.0 << "0.," << "1.234.567";
    QTest::newRow("prefix and thousands") << 0.0 << "Sum Records: 0.," << "Sum Records: 0";
    // The pattern gives two fixed decimals with a German decimal comma and dot grouping.
    QTest::newRow("two decimals") << 1234.5 << "#,##0.00" << "1.234,50";
    // 2.5 becomes 3, so halves round up rather than to an even number.
    QTest::newRow("rounds half up") << 2.5 << "0" << "3";
    QTest::newRow("negative") << -1500.0 << "0.," << "-1.500";
    QTest::newRow("suffix") << 3.0 << "0 Stück" << "3 Stück";
    // A pattern with no digit placeholder is returned as it is, and the value is dropped.
    QTest::newRow("no pattern") << 3.0 << "Anzahl" << "Anzahl";
}

void TestDataGridModels::numberPattern()
{
    QFETCH(double, value);
    QFETCH(QString, pattern);
    QFETCH(QString, expected);
    QCOMPARE(FormatNumberPattern(value, pattern), expected);
}

QTEST_GUILESS_MAIN(TestDataGridModels)
#include "tst_gui_datagrid_models.moc"
