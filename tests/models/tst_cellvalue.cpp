// How the grid reads a cell as a number: the C form and, where the display
// locale writes numbers with a decimal comma, that form too, so that sums,
// filters and sorting work on the texts a model shows in German; and what the
// user types into a filter, in the display locale's form first.
#include "models/CellValue.h"

#include <QTest>

namespace {

class LocaleScope
{
public:
    // m_previous is built before the constructor body runs, so it holds the default locale in
    // force before this scope.
    explicit LocaleScope(const QLocale &locale) { QLocale::setDefault(locale); }
    // Restoring the earlier default keeps one row's locale from reaching later rows and tests.
    ~LocaleScope() { QLocale::setDefault(m_previous); }
    LocaleScope(const LocaleScope &) = delete;
    LocaleScope &operator=(const LocaleScope &) = delete;

private:
    QLocale m_previous;
};

} // namespace

class TestCellValue : public QObject
{
    Q_OBJECT

private slots:
    void cellToNumber_data();
    void cellToNumber();
    void typedTextToNumber_data();
    void typedTextToNumber();
    void germanTextsSortAsNumbers();
};

void TestCellValue::cellToNumber_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QVariant>("cell");
    QTest::addColumn<bool>("isNumber");
    QTest::addColumn<double>("number");
    QTest::addColumn<int>("scale");

    // scale counts the digits written after the separator, trailing zeros included: 1234,50 gives
    // 2.
    QTest::newRow("de comma text") << "de_DE" << QVariant("1234,50") << true << 1234.5 << 2;
    QTest::newRow("de C text") << "de_DE" << QVariant("-0.125") << true << -0.125 << 3;
    // A double cell has no written digits, and its scale reads -1.
    QTest::newRow("de double") << "de_DE" << QVariant(2.5) << true << 2.5 << -1;
    QTest::newRow("de two commas") << "de_DE" << QVariant("1,2,3") << false << 0.0 << 0;
    // A cell text with grouping stays text, while the same text typed into a filter is read as
    // 1234.5 in typedTextToNumber_data.
    QTest::newRow("de grouped text stays text") << "de_DE" << QVariant("1.234,5") << false << 0.0 << 0;
    // The comma form is tried only where the display locale writes a decimal comma.
    QTest::newRow("us comma text stays text") << "en_US" << QVariant("1234,50") << false << 0.0 << 0;
    QTest::newRow("us C text") << "en_US" << QVariant("1234.50") << true << 1234.5 << 2;
}

void TestCellValue::cellToNumber()
{
    QFETCH(QString, locale);
    QFETCH(QVariant, cell);
    QFETCH(bool, isNumber);
    QFETCH(double, number);
    QFETCH(int, scale);
    const LocaleScope scope{QLocale(locale)};
    double read = 0;
    int readScale = 0;
    QCOMPARE(CellToNumber(cell, &read, &readScale), isNumber);
    if (isNumber) {
        QCOMPARE(read, number);
        QCOMPARE(readScale, scale);
    }
}

void TestCellValue::typedTextToNumber_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("isNumber");
    QTest::addColumn<double>("number");

    QTest::newRow("de comma") << "de_DE" << "1,234" << true << 1.234;
    QTest::newRow("de grouped") << "de_DE" << "1.234,5" << true << 1234.5;
    // Typed text is read in the German form first, where the point groups thousands, so 1.234
    // becomes 1234 rather than 1.234.
    QTest::newRow("de grouped thousands") << "de_DE" << "1.234" << true << 1234.0;
    QTest::newRow("de C form it cannot read") << "de_DE" << "0.125" << true << 0.125;
    QTest::newRow("de letters") << "de_DE" << "abc" << false << 0.0;
    // In en_US the comma groups thousands, so 1,234 reads as 1234.
    QTest::newRow("us comma groups") << "en_US" << "1,234" << true << 1234.0;
}

void TestCellValue::typedTextToNumber()
{
    QFETCH(QString, locale);
    QFETCH(QString, typed);
    QFETCH(bool, isNumber);
    QFETCH(double, number);
    const LocaleScope scope{QLocale(locale)};
    double read = 0;
    QCOMPARE(TypedTextToNumber(typed, &read), isNumber);
    if (isNumber)
        QCOMPARE(read, number);
}

void TestCellValue::germanTextsSortAsNumbers()
{
    const LocaleScope scope{QLocale(QLocale::German, QLocale::Germany)};
    // By value, not by text: "9,5" before "10,25".
    QVERIFY(CompareCellValues(QVariant("9,5"), QVariant("10,25")) < 0);
    QVERIFY(CompareCellValues(QVariant("-1,5"), QVariant("0,1")) < 0);
    // A comma text compares by value with a double: 2,0 sorts before 2.5.
    QVERIFY(CompareCellValues(QVariant("2,0"), QVariant(2.5)) < 0);
}

QTEST_GUILESS_MAIN(TestCellValue)
#include "tst_cellvalue.moc"
