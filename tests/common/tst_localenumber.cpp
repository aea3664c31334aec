// Numbers typed or stored in a locale's form, read digit for digit into the
// C form: the decimal separator of the locale, its thousands separator only
// between correct groups of three.
#include "common/LocaleNumber.h"

#include <QThread>
#include <QTest>

#include <memory>

// Feeds LocaleNumberToC pairs of locale and text, and checks the C form it returns or that it
// returns no value at all.
class TestLocaleNumber : public QObject
{
    Q_OBJECT

private slots:
    void toC_data();
    void toC();
    void alternatingLocalesReadEachInItsOwnForm();
    void anotherThreadReadsItsOwnLocale();
};

void TestLocaleNumber::toC_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");   // null: no number of that form

    // A null QString; expected.isNull() in toC tells the refusal rows from the rows with a result.
    const QString none;
    QTest::newRow("de comma") << "de_DE" << "1,234" << "1.234";
    // With the German locale a point is only the thousands separator, so "1.234" is 1234 and not a
    // fraction.
    QTest::newRow("de grouped") << "de_DE" << "1.234" << "1234";
    QTest::newRow("de grouped with decimals") << "de_DE" << "1.234,5" << "1234.5";
    QTest::newRow("de two groups, sign") << "de_DE" << "-12.345.678,90" << "-12345678.90";
    QTest::newRow("de plus sign kept") << "de_DE" << "+3" << "+3";
    // A fraction with no integer part gets a leading 0: ",5" becomes "0.5".
    QTest::newRow("de fraction alone") << "de_DE" << ",5" << "0.5";
    QTest::newRow("de exponent") << "de_DE" << "1,5e-7" << "1.5e-7";
    QTest::newRow("de blanks around") << "de_DE" << " 7,25 " << "7.25";
    // "0.125" is refused although three digits follow the point, because a grouped number may not
    // start with the group 0.
    QTest::newRow("de leading zero group") << "de_DE" << "0.125" << none;
    QTest::newRow("de point before one digit") << "de_DE" << "1.5" << none;
    QTest::newRow("de point before two digits") << "de_DE" << "12.34" << none;
    // Groups after the first need exactly three digits, and the first group may have at most
    // three. So "1.5", "12.34", "1.2345" and "1234.567" are all refused.
    QTest::newRow("de group of four") << "de_DE" << "1.2345" << none;
    QTest::newRow("de first group of four") << "de_DE" << "1234.567" << none;
    // Once the decimal separator has come, no grouping separator may follow.
    QTest::newRow("de grouping after the comma") << "de_DE" << "1,234.567" << none;
    QTest::newRow("de two commas") << "de_DE" << "1,2,3" << none;
    QTest::newRow("de sign alone") << "de_DE" << "-" << none;
    QTest::newRow("de empty") << "de_DE" << "" << none;
    QTest::newRow("de letters") << "de_DE" << "abc" << none;
    QTest::newRow("us grouped") << "en_US" << "1,234.5" << "1234.5";
    QTest::newRow("us point") << "en_US" << "0.125" << "0.125";
    QTest::newRow("us comma before two digits") << "en_US" << "12,34" << none;
    // The French form groups with U+202F, the narrow no-break space, which is read as the
    // thousands separator rather than as a blank to strip.
    QTest::newRow("fr narrow blank") << "fr_FR" << "1\u202f234,5" << "1234.5";
}

void TestLocaleNumber::toC()
{
    QFETCH(QString, locale);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    const std::optional<QString> number = LocaleNumberToC(text, QLocale(locale));
    // A value is expected exactly when the row's expected is not null. Only then are the texts
    // compared, since an empty optional may not be dereferenced.
    QCOMPARE(number.has_value(), !expected.isNull());
    if (number)
        QCOMPARE(*number, expected);
}

// The compiled pattern is kept between calls; a switch of locale must not
// read a number in the form of the locale used before.
void TestLocaleNumber::alternatingLocalesReadEachInItsOwnForm()
{
    const QLocale german(QStringLiteral("de_DE"));
    const QLocale american(QStringLiteral("en_US"));
    // Three rounds, so that each call follows a call in the other locale, and a pattern kept from
    // that call would misread the text.
    for (int round = 0; round < 3; ++round) {
        QCOMPARE(LocaleNumberToC(QStringLiteral("1.234,5"), german), std::optional<QString>(QStringLiteral("1234.5")));
        // In the American form a comma after the point is grouping after the decimal separator, so
        // the German text is refused.
        QCOMPARE(LocaleNumberToC(QStringLiteral("1.234,5"), american), std::nullopt);
        QCOMPARE(LocaleNumberToC(QStringLiteral("1,234.5"), american), std::optional<QString>(QStringLiteral("1234.5")));
        QCOMPARE(LocaleNumberToC(QStringLiteral("1,234.5"), german), std::nullopt);
    }
}

void TestLocaleNumber::anotherThreadReadsItsOwnLocale()
{
    QCOMPARE(LocaleNumberToC(QStringLiteral("0,5"), QLocale(QStringLiteral("de_DE"))),
             std::optional<QString>(QStringLiteral("0.5")));
    // Written by the thread and read only after wait() has returned true, so the two threads never
    // touch it at once.
    std::optional<QString> seenByThread;
    std::unique_ptr<QThread> thread(QThread::create([&seenByThread] {
        seenByThread = LocaleNumberToC(QStringLiteral("0.5"), QLocale(QStringLiteral("en_US")));
    }));
    thread->start();
    // Ten seconds bound the wait, so a hanging call fails the test instead of blocking it.
    QVERIFY(thread->wait(10000));
    QCOMPARE(seenByThread, std::optional<QString>(QStringLiteral("0.5")));
    // Back in the main thread the German form still applies. "0.5" is a point before one digit and
    // is refused as in toC, so the American call in the other thread left this thread's reading
    // unchanged.
    QCOMPARE(LocaleNumberToC(QStringLiteral("0.5"), QLocale(QStringLiteral("de_DE"))), std::nullopt);
}

QTEST_GUILESS_MAIN(TestLocaleNumber)
#include "tst_localenumber.moc"
