/*
 * Runs the edit-box rules through table-driven QtTest cases: filtering keys, checking and
 * normalising text when the box is left, integer conversion, separator display, date shifting and
 * current-value text. Each test slot has a matching _data slot that declares columns and adds
 * rows, and QtTest runs the test slot once per row with that row's values. The helper props builds
 * the properties record from a check mode and separator flag, and typeKeys replays a key sequence
 * through TestKeystroke the way the box edits its text. Every check gets the fixed date kToday, so
 * date completion gives the same results on any run day.
 */
#include "models/EnhEditRules.h"

#include <QTest>

// Registering both enum types lets QTest::addColumn and QFETCH hold them in test rows; the columns
// of those types depend on it.
Q_DECLARE_METATYPE(KeystrokeVerdict)
Q_DECLARE_METATYPE(tCheckMode)

namespace {

// Passed as "today" to every CheckText and ShiftDateText call, so filling in a partial date or
// shifting from empty text is repeatable; for example "5" always becomes 05.03.2024.
const QDate kToday(2024, 3, 15);
// The exact failureText that checkHhmm expects for every failing cHHMM and cHHMMDuration row;
// passing rows must leave failureText empty.
const QString kInvalidTime = "Die eingegebene Zeit ist ungültig.";

// Sets only CheckMode and Separator; every other field, such as EmptyIsValid and ErrorAction,
// stays as a default-constructed tEnhEditPropertiers has it, so tests that need those fields set
// them on the returned copy.
tEnhEditPropertiers props(tCheckMode mode, bool separator = false)
{
    tEnhEditPropertiers p;
    p.CheckMode = mode;
    p.Separator = separator;
    return p;
}

// Types the keys one by one as the box would: accepted keys are appended
// (backspace removes the last character), rejected ones are counted.
QString typeKeys(const tEnhEditPropertiers &p, const QString &keys, const QLocale &locale, int *rejected)
{
    QString text;
    *rejected = 0;
    for (QChar key : keys) {
        // Each key is judged against the text built so far, so the verdict for a minus or a
        // separator depends on what earlier accepted keys left in text.
        switch (TestKeystroke(p, key, text, locale)) {
        case KeystrokeVerdict::Accept:
            // Backspace (code 8) comes back as Accept like any other key, so it is singled out
            // here and removes the last character instead of being appended. Example "-\b-5": text
            // goes "-", then "", then "-", then "-5", with no rejections.
            if (key.unicode() == 8)
                text.chop(1);
            else
                text += key;
            break;
        case KeystrokeVerdict::Reject:
            ++*rejected;
            break;
        // PassThrough, SpecialKey, DateForward and DateBack leave the text unchanged and are not
        // counted as rejections.
        default:
            break;
        }
    }
    return text;
}

} // namespace

// Slots come in pairs: each name_data slot defines the columns and rows, and QtTest calls the
// matching slot once per row.
class TstEnhEditRules : public QObject
{
    Q_OBJECT

private slots:
    void keystroke_data();
    void keystroke();
    void typing_data();
    void typing();

    void checkInteger_data();
    void checkInteger();
    void emptyText_data();
    void emptyText();
    void asInteger_data();
    void asInteger();
    void checkReal_data();
    void checkReal();

    void checkDate_data();
    void checkDate();
    void checkTime_data();
    void checkTime();
    void checkHhmm_data();
    void checkHhmm();

    void errorActions_data();
    void errorActions();
    void stringValue_data();
    void stringValue();

    void removeThousandsSeparators_data();
    void removeThousandsSeparators();
    void applySeparatorSetting_data();
    void applySeparatorSetting();
    void shiftDate_data();
    void shiftDate();
    void currentValue_data();
    void currentValue();
};

void TstEnhEditRules::keystroke_data()
{
    QTest::addColumn<tCheckMode>("mode");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QChar>("key");
    QTest::addColumn<KeystrokeVerdict>("verdict");

    using V = KeystrokeVerdict;
    // Each row gives the mode, the locale, the text before the key, the key and the expected
    // verdict. Control codes 3, 22 and 24 (copy, paste, cut) pass through, and enter, line feed
    // and escape are special in the modes shown, while cNone accepts letters and other control
    // codes alike.
    QTest::newRow("copy passes") << cInteger << "de_DE" << "12" << QChar(3) << V::PassThrough;
    QTest::newRow("paste passes") << cInteger << "de_DE" << "12" << QChar(22) << V::PassThrough;
    QTest::newRow("cut passes") << cDate << "de_DE" << "12" << QChar(24) << V::PassThrough;
    QTest::newRow("enter is special") << cInteger << "de_DE" << "" << QChar(13) << V::SpecialKey;
    QTest::newRow("line feed is special") << cNone << "de_DE" << "" << QChar(10) << V::SpecialKey;
    QTest::newRow("escape is special") << cReal << "de_DE" << "" << QChar(27) << V::SpecialKey;
    QTest::newRow("none takes letters") << cNone << "de_DE" << "" << QChar(u'x') << V::Accept;
    QTest::newRow("none takes other controls") << cNone << "de_DE" << "" << QChar(1) << V::Accept;

    // cInteger accepts ASCII digits and backspace; it refuses both locale separators, plus, blank,
    // other control codes and non-ASCII digits such as U+0663.
    QTest::newRow("int digit") << cInteger << "de_DE" << "" << QChar(u'7') << V::Accept;
    QTest::newRow("int backspace") << cInteger << "de_DE" << "12" << QChar(8) << V::Accept;
    // A minus is judged only by whether the text already holds one, not by where it goes: "12"
    // takes it, "12-3" refuses a second. The position is checked later by CheckText, as the typing
    // row "minus inside a number" shows.
    QTest::newRow("int first minus anywhere") << cInteger << "de_DE" << "12" << QChar(u'-') << V::Accept;
    QTest::newRow("int second minus") << cInteger << "de_DE" << "12-3" << QChar(u'-') << V::Reject;
    QTest::newRow("int letter") << cInteger << "de_DE" << "1" << QChar(u'a') << V::Reject;
    QTest::newRow("int decimal separator") << cInteger << "de_DE" << "1" << QChar(u',') << V::Reject;
    QTest::newRow("int thousands separator") << cInteger << "de_DE" << "1" << QChar(u'.') << V::Reject;
    QTest::newRow("int plus") << cInteger << "de_DE" << "" << QChar(u'+') << V::Reject;
    QTest::newRow("int blank") << cInteger << "de_DE" << "" << QChar(u' ') << V::Reject;
    QTest::newRow("int other control") << cInteger << "de_DE" << "" << QChar(1) << V::Reject;
    QTest::newRow("int arabic digit") << cInteger << "de_DE" << "" << QChar(0x0663) << V::Reject;

    // The decimal separator follows the locale, ',' in de_DE and '.' in en_US, and only one is
    // allowed. 'e' is refused at the key level even though CheckText accepts "1e6", as the
    // checkReal row "display exponent" shows.
    QTest::newRow("real decimal separator") << cReal << "de_DE" << "12" << QChar(u',') << V::Accept;
    QTest::newRow("real second decimal separator") << cReal << "de_DE" << "1,2" << QChar(u',') << V::Reject;
    QTest::newRow("real dot in German") << cReal << "de_DE" << "12" << QChar(u'.') << V::Reject;
    QTest::newRow("real dot in English") << cReal << "en_US" << "12" << QChar(u'.') << V::Accept;
    QTest::newRow("real comma in English") << cReal << "en_US" << "12" << QChar(u',') << V::Reject;
    QTest::newRow("real minus") << cReal << "de_DE" << "1,5" << QChar(u'-') << V::Accept;
    QTest::newRow("real second minus") << cReal << "de_DE" << "-1" << QChar(u'-') << V::Reject;
    QTest::newRow("real exponent") << cReal << "de_DE" << "1" << QChar(u'e') << V::Reject;

    // The date separator follows the locale: '.' in de_DE, '/' in en_US, '-' in sv_SE, at most two
    // of them. In de_DE '+' and '-' are not added to the text but ask to move the date by one day;
    // in sv_SE the minus is the separator and is accepted as text.
    QTest::newRow("date separator") << cDate << "de_DE" << "1.2" << QChar(u'.') << V::Accept;
    QTest::newRow("date third separator") << cDate << "de_DE" << "1.2." << QChar(u'.') << V::Reject;
    QTest::newRow("date slash in English") << cDate << "en_US" << "3" << QChar(u'/') << V::Accept;
    QTest::newRow("date slash in German") << cDate << "de_DE" << "3" << QChar(u'/') << V::Reject;
    QTest::newRow("date plus") << cDate << "de_DE" << "1.2." << QChar(u'+') << V::DateForward;
    QTest::newRow("date minus") << cDate << "de_DE" << "1.2." << QChar(u'-') << V::DateBack;
    QTest::newRow("date minus separates in ISO") << cDate << "sv_SE" << "2024" << QChar(u'-') << V::Accept;
    QTest::newRow("date letter") << cDate << "de_DE" << "" << QChar(u'x') << V::Reject;

    // cTime allows two ':' and cHHMM one, and both refuse the minus; cHHMMDuration takes one minus
    // and one ':', and the rows show the minus accepted on empty text and the separator after
    // "-1".
    QTest::newRow("time separator") << cTime << "de_DE" << "12:3" << QChar(u':') << V::Accept;
    QTest::newRow("time third separator") << cTime << "de_DE" << "1:2:" << QChar(u':') << V::Reject;
    QTest::newRow("time minus") << cTime << "de_DE" << "" << QChar(u'-') << V::Reject;

    QTest::newRow("hhmm separator") << cHHMM << "de_DE" << "12" << QChar(u':') << V::Accept;
    QTest::newRow("hhmm second separator") << cHHMM << "de_DE" << "12:" << QChar(u':') << V::Reject;
    QTest::newRow("hhmm minus") << cHHMM << "de_DE" << "" << QChar(u'-') << V::Reject;

    QTest::newRow("duration minus") << cHHMMDuration << "de_DE" << "" << QChar(u'-') << V::Accept;
    QTest::newRow("duration second minus") << cHHMMDuration << "de_DE" << "-1" << QChar(u'-') << V::Reject;
    QTest::newRow("duration separator") << cHHMMDuration << "de_DE" << "-1" << QChar(u':') << V::Accept;
    QTest::newRow("duration second separator") << cHHMMDuration << "de_DE" << "1:" << QChar(u':') << V::Reject;
}

void TstEnhEditRules::keystroke()
{
    QFETCH(tCheckMode, mode);
    QFETCH(QString, locale);
    QFETCH(QString, current);
    QFETCH(QChar, key);
    QFETCH(KeystrokeVerdict, verdict);
    // props(mode) leaves Separator off, which the verdicts here do not depend on in the rows
    // given.
    QCOMPARE(TestKeystroke(props(mode), key, current, QLocale(locale)), verdict);
}

void TstEnhEditRules::typing_data()
{
    QTest::addColumn<tCheckMode>("mode");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("rejected");
    QTest::addColumn<bool>("passes");

    // Trace of "-1-a,2" in cInteger: '-' and '1' give "-1", the second '-', 'a' and ',' are
    // refused (3 rejections), and '2' gives "-12", which passes the check.
    QTest::newRow("minus inside a number") << cInteger << "12-3" << "12-3" << 0 << false;
    QTest::newRow("second minus, letter, comma") << cInteger << "-1-a,2" << "-12" << 3 << true;
    QTest::newRow("backspace frees the minus") << cInteger << "-\b-5" << "-5" << 0 << true;
    // For cReal "-1,5,x" becomes "-1,5": the second ',' and the 'x' are refused. For cDate
    // "1.2.24.x" the third '.' and the 'x' are refused; for cHHMM only the second ':' is.
    QTest::newRow("real") << cReal << "-1,5,x" << "-1,5" << 2 << true;
    QTest::newRow("date") << cDate << "1.2.24.x" << "1.2.24" << 2 << true;
    QTest::newRow("hhmm") << cHHMM << "12:30:" << "12:30" << 1 << true;
}

void TstEnhEditRules::typing()
{
    QFETCH(tCheckMode, mode);
    QFETCH(QString, keys);
    QFETCH(QString, text);
    QFETCH(int, rejected);
    QFETCH(bool, passes);

    // Typing always uses German, so ',' is the decimal separator and '.' the date separator in
    // these rows.
    const QLocale german("de_DE");
    int rejectedKeys = 0;
    const QString typed = typeKeys(props(mode), keys, german, &rejectedKeys);
    QCOMPARE(typed, text);
    QCOMPARE(rejectedKeys, rejected);
    // The typed text is then checked as on leaving the box; "12-3" gets through the key filter yet
    // fails here, which is why that row expects false.
    QCOMPARE(CheckText(props(mode), typed, german, kToday).passed, passes);
}

void TstEnhEditRules::checkInteger_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<bool>("separator");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("passed");
    QTest::addColumn<QString>("result");

    // With Separator off, passing text comes back exactly as typed, group separators, leading
    // zeros and plus sign included. The range is that of a 32-bit signed int, -2147483648 to
    // 2147483647; one past either end fails, as do blanks, a decimal separator and a minus not in
    // front.
    QTest::newRow("plain") << "de_DE" << false << "123" << true << "123";
    QTest::newRow("separators kept") << "de_DE" << false << "1.234" << true << "1.234";
    QTest::newRow("leading zeros kept") << "de_DE" << false << "007" << true << "007";
    QTest::newRow("largest") << "de_DE" << false << "2147483647" << true << "2147483647";
    QTest::newRow("smallest") << "de_DE" << false << "-2147483648" << true << "-2147483648";
    QTest::newRow("one too large") << "de_DE" << false << "2147483648" << false << "2147483648";
    QTest::newRow("one too small") << "de_DE" << false << "-2147483649" << false << "-2147483649";
    QTest::newRow("far too large") << "de_DE" << false << "99999999999999999999999" << false
                                   << "99999999999999999999999";
    QTest::newRow("plus sign") << "de_DE" << false << "+5" << true << "+5";
    QTest::newRow("minus inside") << "de_DE" << false << "12-3" << false << "12-3";
    QTest::newRow("minus alone") << "de_DE" << false << "-" << false << "-";
    QTest::newRow("pasted letters") << "de_DE" << false << "abc" << false << "abc";
    QTest::newRow("decimal separator") << "de_DE" << false << "1,5" << false << "1,5";
    QTest::newRow("blank") << "de_DE" << false << " 12" << false << " 12";
    QTest::newRow("hex") << "de_DE" << false << "$1F" << false << "$1F";
    // The group separator follows the locale: ',' groups in en_US, while the German '.' there
    // fails.
    QTest::newRow("English separator") << "en_US" << false << "1,234" << true << "1,234";
    QTest::newRow("German separator in English") << "en_US" << false << "1.234" << false << "1.234";

    // With Separator on, passing text is written again from its value in the locale's grouping:
    // leading zeros and plus drop, "-0" becomes "0", and wrong grouping such as "12.34.567" is
    // regrouped to "1.234.567". Failing text comes back untouched.
    QTest::newRow("display with separators") << "de_DE" << true << "1234567" << true << "1.234.567";
    QTest::newRow("display negative") << "de_DE" << true << "-1234567" << true << "-1.234.567";
    QTest::newRow("display smallest") << "de_DE" << true << "-2147483648" << true << "-2.147.483.648";
    QTest::newRow("display already grouped") << "de_DE" << true << "12.34.567" << true << "1.234.567";
    QTest::newRow("display short") << "de_DE" << true << "123" << true << "123";
    QTest::newRow("display drops zeros and sign") << "de_DE" << true << "+007" << true << "7";
    QTest::newRow("display minus zero") << "de_DE" << true << "-0" << true << "0";
    QTest::newRow("display English") << "en_US" << true << "1234567" << true << "1,234,567";
    QTest::newRow("display failure untouched") << "de_DE" << true << "12-3" << false << "12-3";
}

void TstEnhEditRules::checkInteger()
{
    QFETCH(QString, locale);
    QFETCH(bool, separator);
    QFETCH(QString, text);
    QFETCH(bool, passed);
    QFETCH(QString, result);

    const CheckOutcome outcome = CheckText(props(cInteger, separator), text, QLocale(locale), kToday);
    QCOMPARE(outcome.passed, passed);
    QCOMPARE(outcome.text, result);
    // props leaves ErrorAction at its default, and these rows require no beep even for failing
    // text.
    QVERIFY(!outcome.beep);
}

void TstEnhEditRules::emptyText_data()
{
    QTest::addColumn<tCheckMode>("mode");
    QTest::addColumn<bool>("emptyIsValid");
    QTest::addColumn<int>("errorAction");
    QTest::addColumn<bool>("passed");

    // Each of the seven check modes gets three rows; addRow puts the enum's integer value in the
    // row name.
    const QList<tCheckMode> modes = {cNone, cInteger, cReal, cDate, cTime, cHHMM, cHHMMDuration};
    for (tCheckMode mode : modes) {
        QTest::addRow("mode %d, empty valid", mode) << mode << true << 0 << true;
        QTest::addRow("mode %d, empty invalid", mode) << mode << false << 0 << false;
        // eDoNotExit makes empty text pass even though EmptyIsValid is false.
        QTest::addRow("mode %d, forced by do-not-exit", mode) << mode << false << int(eDoNotExit) << true;
    }
}

void TstEnhEditRules::emptyText()
{
    QFETCH(tCheckMode, mode);
    QFETCH(bool, emptyIsValid);
    QFETCH(int, errorAction);
    QFETCH(bool, passed);

    // Separator is on and eBeep is always added, so the rows also show that passing empty text is
    // not reformatted and that a beep comes only with failure.
    tEnhEditPropertiers p = props(mode, true);
    p.EmptyIsValid = emptyIsValid;
    p.ErrorAction = errorAction | eBeep;
    const CheckOutcome outcome = CheckText(p, QString(), QLocale("de_DE"), kToday);
    QCOMPARE(outcome.passed, passed);
    QCOMPARE(outcome.text, QString());
    QCOMPARE(outcome.beep, !passed);
    // AsInteger on empty text gives 0 in every mode.
    QCOMPARE(AsInteger(p, QString(), QLocale("de_DE")), 0);
}

void TstEnhEditRules::asInteger_data()
{
    QTest::addColumn<tCheckMode>("mode");
    QTest::addColumn<bool>("separator");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");

    // AsInteger drops German group separators before converting ("1.234" gives 1234) and gives 0
    // for text that fails the integer check, for values out of range and for any mode other than
    // cInteger, even when the text is a valid number.
    QTest::newRow("German thousands separator") << cInteger << false << "1.234" << 1234;
    QTest::newRow("too large") << cInteger << false << "2147483648" << 0;
    QTest::newRow("minus inside") << cInteger << false << "12-3" << 0;
    QTest::newRow("negative") << cInteger << false << "-42" << -42;
    // Written as -2147483647 - 1 because the literal 2147483648 does not fit in an int, so
    // negating it would not give an int expression.
    QTest::newRow("smallest") << cInteger << false << "-2147483648" << int(-2147483647 - 1);
    QTest::newRow("largest with separators") << cInteger << true << "2147483647" << 2147483647;
    QTest::newRow("pasted letters") << cInteger << false << "abc" << 0;
    QTest::newRow("empty") << cInteger << false << "" << 0;
    QTest::newRow("real mode") << cReal << false << "12" << 0;
    QTest::newRow("no check mode") << cNone << false << "12" << 0;
}

void TstEnhEditRules::asInteger()
{
    QFETCH(tCheckMode, mode);
    QFETCH(bool, separator);
    QFETCH(QString, text);
    QFETCH(int, value);
    QCOMPARE(AsInteger(props(mode, separator), text, QLocale("de_DE")), value);
}

void TstEnhEditRules::checkReal_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<bool>("separator");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("passed");
    QTest::addColumn<QString>("result");

    // With Separator off, passing text comes back as typed, grouped or not; "inf", "nan" and the
    // overflowing "1e400" fail and stay as typed.
    QTest::newRow("decimal") << "de_DE" << false << "1,5" << true << "1,5";
    QTest::newRow("not normalised") << "de_DE" << false << "1.234,50" << true << "1.234,50";
    QTest::newRow("negative") << "de_DE" << false << "-0,25" << true << "-0,25";
    QTest::newRow("whole") << "de_DE" << false << "12" << true << "12";
    QTest::newRow("two decimal separators") << "de_DE" << false << "1,2,3" << false << "1,2,3";
    QTest::newRow("letters") << "de_DE" << false << "abc" << false << "abc";
    QTest::newRow("infinity") << "de_DE" << false << "inf" << false << "inf";
    QTest::newRow("not a number") << "de_DE" << false << "nan" << false << "nan";
    QTest::newRow("overflow") << "de_DE" << false << "1e400" << false << "1e400";
    QTest::newRow("English") << "en_US" << false << "1,234.5" << true << "1,234.5";

    // With Separator on, passing text is written again from its value: grouped, rounded to at most
    // six decimals ("0,12345678" gives "0,123457"), trailing zeros and a bare separator dropped, a
    // leading 0 added, and a value that rounds to zero loses its sign ("-0,0000001" gives "0").
    QTest::newRow("display grouped") << "de_DE" << true << "1234567,5" << true << "1.234.567,5";
    QTest::newRow("display six decimals") << "de_DE" << true << "0,12345678" << true << "0,123457";
    QTest::newRow("display no trailing zeros") << "de_DE" << true << "1,50" << true << "1,5";
    QTest::newRow("display whole") << "de_DE" << true << "2,000" << true << "2";
    QTest::newRow("display tiny negative") << "de_DE" << true << "-0,0000001" << true << "0";
    QTest::newRow("display leading digit") << "de_DE" << true << ",5" << true << "0,5";
    QTest::newRow("display exponent") << "de_DE" << true << "1e6" << true << "1.000.000";
    QTest::newRow("display English") << "en_US" << true << "-1234.25" << true << "-1,234.25";
}

void TstEnhEditRules::checkReal()
{
    QFETCH(QString, locale);
    QFETCH(bool, separator);
    QFETCH(QString, text);
    QFETCH(bool, passed);
    QFETCH(QString, result);

    const CheckOutcome outcome = CheckText(props(cReal, separator), text, QLocale(locale), kToday);
    QCOMPARE(outcome.passed, passed);
    QCOMPARE(outcome.text, result);
}

void TstEnhEditRules::checkDate_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("passed");
    QTest::addColumn<QString>("result");

    // Today is 15.03.2024.
    QTest::newRow("one digit is the day") << "de_DE" << "5" << true << "05.03.2024";
    // Digits alone: one or two give the day with month and year from today, four give day and
    // month, six give day, month and two-digit year, eight give a full date; three, five and nine
    // digits fail.
    QTest::newRow("two digits are the day") << "de_DE" << "28" << true << "28.03.2024";
    QTest::newRow("four digits: day and month") << "de_DE" << "0512" << true << "05.12.2024";
    QTest::newRow("six digits") << "de_DE" << "051224" << true << "05.12.2024";
    // The rows show two-digit years 80 and 99 going to the 1900s and 7, 24 and 79 going to the
    // 2000s: 051280 gives 1980, 051279 gives 2079.
    QTest::newRow("six digits, year 80") << "de_DE" << "051280" << true << "05.12.1980";
    QTest::newRow("six digits, year 79") << "de_DE" << "051279" << true << "05.12.2079";
    QTest::newRow("eight digits") << "de_DE" << "05121999" << true << "05.12.1999";
    QTest::newRow("three digits") << "de_DE" << "123" << false << "123";
    QTest::newRow("five digits") << "de_DE" << "12345" << false << "12345";
    QTest::newRow("nine digits") << "de_DE" << "123456789" << false << "123456789";

    // With separators, missing or empty parts are taken from today and a trailing separator is
    // allowed. The day is cut to the month's length with leap years (2024 yes, 2023 and 1900 no),
    // the month is cut to 12, a zero day or month becomes 1 and blanks around are trimmed; day and
    // month come back two digits wide.
    QTest::newRow("day and month") << "de_DE" << "5.3" << true << "05.03.2024";
    QTest::newRow("day and month with dot") << "de_DE" << "5.3." << true << "05.03.2024";
    QTest::newRow("day with dot") << "de_DE" << "7." << true << "07.03.2024";
    QTest::newRow("empty month from today") << "de_DE" << "5..2023" << true << "05.03.2023";
    QTest::newRow("two-digit year") << "de_DE" << "5.3.24" << true << "05.03.2024";
    QTest::newRow("two-digit year 99") << "de_DE" << "5.3.99" << true << "05.03.1999";
    QTest::newRow("one-digit year") << "de_DE" << "5.3.7" << true << "05.03.2007";
    QTest::newRow("year 1950 keeps its century") << "de_DE" << "5.3.1950" << true << "05.03.1950";
    QTest::newRow("February cut to 28") << "de_DE" << "31.2.2023" << true << "28.02.2023";
    QTest::newRow("February cut to 29") << "de_DE" << "31.2.2024" << true << "29.02.2024";
    QTest::newRow("1900 is no leap year") << "de_DE" << "29.2.1900" << true << "28.02.1900";
    QTest::newRow("day and month zero") << "de_DE" << "0.0.2024" << true << "01.01.2024";
    QTest::newRow("month cut to 12") << "de_DE" << "15.13.2024" << true << "15.12.2024";
    QTest::newRow("blanks around") << "de_DE" << " 5.3.2024 " << true << "05.03.2024";
    QTest::newRow("first day of 1900") << "de_DE" << "1.1.1900" << true << "01.01.1900";
    // Dates before 01.01.1900 fail and clear the text, unlike other failures, which keep it; a
    // four-digit year such as 0079 is taken as written rather than moved to a century.
    QTest::newRow("last day of 1899 empties") << "de_DE" << "31.12.1899" << false << "";
    QTest::newRow("year 850 empties") << "de_DE" << "1.1.850" << false << "";
    QTest::newRow("four-digit year 0079 empties") << "de_DE" << "1.1.0079" << false << "";
    // Malformed text such as three separators, letters, a three-digit day or a five-digit year
    // fails and stays as typed.
    QTest::newRow("three separators") << "de_DE" << "1.2.3.4" << false << "1.2.3.4";
    QTest::newRow("letters") << "de_DE" << "a.b" << false << "a.b";
    QTest::newRow("three-digit day") << "de_DE" << "123.4.2024" << false << "123.4.2024";
    QTest::newRow("five-digit year") << "de_DE" << "1.1.12345" << false << "1.1.12345";
    QTest::newRow("blank only") << "de_DE" << " " << false << " ";

    // Order and look follow the locale's short date format: en_US puts the month first without
    // padding, so "1205" gives 12/5/2024 and "9" gives the 9th of today's month, and sv_SE reads
    // eight digits as year, month, day.
    QTest::newRow("English order") << "en_US" << "3/5/24" << true << "3/5/2024";
    QTest::newRow("English four digits") << "en_US" << "1205" << true << "12/5/2024";
    QTest::newRow("English day only") << "en_US" << "9" << true << "3/9/2024";
    QTest::newRow("ISO order") << "sv_SE" << "20240229" << true << "2024-02-29";
}

void TstEnhEditRules::checkDate()
{
    QFETCH(QString, locale);
    QFETCH(QString, text);
    QFETCH(bool, passed);
    QFETCH(QString, result);

    const QLocale loc(locale);
    const CheckOutcome outcome = CheckText(props(cDate), text, loc, kToday);
    QCOMPARE(outcome.passed, passed);
    QCOMPARE(outcome.text, result);
    // Passing output must itself be valid input that checks to the same text.
    if (passed) {
        // Checking again (the user leaves the box a second time) changes nothing.
        QCOMPARE(CheckText(props(cDate), outcome.text, loc, kToday).text, result);
    }
}

void TstEnhEditRules::checkTime_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("passed");
    QTest::addColumn<QString>("result");

    // Digits alone: one or two are the hour, four are hour and minute, six add seconds, and
    // missing parts become 00. The hour is kept as typed ("8" gives "8:00:00") and a typed minute
    // is padded when the text is completed ("8:5" gives "8:05:00"), but complete three-part text
    // like "1:2:3" is left as typed.
    QTest::newRow("one digit hour") << "8" << true << "8:00:00";
    QTest::newRow("two digit hour") << "08" << true << "08:00:00";
    QTest::newRow("four digits") << "0830" << true << "08:30:00";
    QTest::newRow("six digits") << "083015" << true << "08:30:15";
    QTest::newRow("one-digit minute") << "8:5" << true << "8:05:00";
    QTest::newRow("hours and minutes") << "12:30" << true << "12:30:00";
    QTest::newRow("complete") << "23:59:59" << true << "23:59:59";
    QTest::newRow("short parts") << "1:2:3" << true << "1:2:3";
    QTest::newRow("midnight") << "0" << true << "0:00:00";
    // Hours run 0 to 23 and minutes and seconds 0 to 59; 24, minute 60 and second 60 fail, as do
    // three or five digits, an empty or three-digit part and a fourth part.
    QTest::newRow("hour 24") << "24" << false << "24";
    QTest::newRow("minute 60") << "1260" << false << "1260";
    QTest::newRow("second 60") << "23:59:60" << false << "23:59:60";
    QTest::newRow("three digits") << "123" << false << "123";
    QTest::newRow("five digits") << "12345" << false << "12345";
    QTest::newRow("three-digit hour") << "123:30" << false << "123:30";
    QTest::newRow("missing minute") << "8:" << false << "8:";
    QTest::newRow("three-digit minute") << "8:123" << false << "8:123";
    QTest::newRow("missing hour") << ":30" << false << ":30";
    QTest::newRow("letters") << "ab" << false << "ab";
    QTest::newRow("three separators") << "1:2:3:4" << false << "1:2:3:4";
}

void TstEnhEditRules::checkTime()
{
    QFETCH(QString, text);
    QFETCH(bool, passed);
    QFETCH(QString, result);

    const CheckOutcome outcome = CheckText(props(cTime), text, QLocale("de_DE"), kToday);
    QCOMPARE(outcome.passed, passed);
    QCOMPARE(outcome.text, result);
}

void TstEnhEditRules::checkHhmm_data()
{
    QTest::addColumn<tCheckMode>("mode");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("passed");
    QTest::addColumn<QString>("result");

    // Without a separator the first two digits are hours and the rest minutes, so "123" gives
    // 12:03 and "12" gives 12:00; hours and minutes are padded to two digits.
    QTest::newRow("four digits") << cHHMM << "1230" << true << "12:30";
    QTest::newRow("three digits") << cHHMM << "123" << true << "12:03";
    QTest::newRow("two digits") << cHHMM << "12" << true << "12:00";
    QTest::newRow("one digit") << cHHMM << "5" << true << "05:00";
    QTest::newRow("padded parts") << cHHMM << "1:3" << true << "01:03";
    QTest::newRow("padded minute") << cHHMM << "12:3" << true << "12:03";
    // 24:00 passes as the end of the day, but any later minute, hour 25 or minute 60 fails;
    // seconds and a minus are refused.
    QTest::newRow("end of day") << cHHMM << "24:00" << true << "24:00";
    QTest::newRow("end of day digits") << cHHMM << "2400" << true << "24:00";
    QTest::newRow("last minute") << cHHMM << "23:59" << true << "23:59";
    QTest::newRow("past end of day") << cHHMM << "24:01" << false << "24:01";
    QTest::newRow("hour 25") << cHHMM << "2500" << false << "2500";
    QTest::newRow("minute 60") << cHHMM << "1260" << false << "1260";
    QTest::newRow("three-digit hours") << cHHMM << "12345" << false << "12345";
    QTest::newRow("minus") << cHHMM << "-1230" << false << "-1230";
    QTest::newRow("seconds") << cHHMM << "1:2:3" << false << "1:2:3";
    QTest::newRow("three-digit minute") << cHHMM << "1:234" << false << "1:234";
    QTest::newRow("missing minute") << cHHMM << "12:" << false << "12:";
    QTest::newRow("missing hour") << cHHMM << ":30" << false << ":30";
    QTest::newRow("letters") << cHHMM << "ab" << false << "ab";

    // Durations have no cap on hours: "12345" gives 123:45, the last two digits being minutes. One
    // leading minus is kept, and "-130" is split like "123", two hour digits then one minute
    // digit, giving "-13:00"; minutes still stop at 59.
    QTest::newRow("duration long hours") << cHHMMDuration << "12345" << true << "123:45";
    QTest::newRow("duration negative, three digits") << cHHMMDuration << "-130" << true << "-13:00";
    QTest::newRow("duration negative, four digits") << cHHMMDuration << "-1230" << true << "-12:30";
    QTest::newRow("duration negative with separator") << cHHMMDuration << "-1:30" << true << "-01:30";
    QTest::newRow("duration negative hours") << cHHMMDuration << "-5" << true << "-05:00";
    QTest::newRow("duration zero") << cHHMMDuration << "0" << true << "00:00";
    QTest::newRow("duration past a day") << cHHMMDuration << "48:15" << true << "48:15";
    QTest::newRow("duration minute 60") << cHHMMDuration << "1:60" << false << "1:60";
    QTest::newRow("duration minus alone") << cHHMMDuration << "-" << false << "-";
    QTest::newRow("duration minus inside") << cHHMMDuration << "1-30" << false << "1-30";
    QTest::newRow("duration two minus") << cHHMMDuration << "--5" << false << "--5";
}

void TstEnhEditRules::checkHhmm()
{
    QFETCH(tCheckMode, mode);
    QFETCH(QString, text);
    QFETCH(bool, passed);
    QFETCH(QString, result);

    const CheckOutcome outcome = CheckText(props(mode), text, QLocale("de_DE"), kToday);
    QCOMPARE(outcome.passed, passed);
    QCOMPARE(outcome.text, result);
    // The failure message is set only when the check fails and is the same for both time modes.
    QCOMPARE(outcome.failureText, passed ? QString() : kInvalidTime);
}

void TstEnhEditRules::errorActions_data()
{
    QTest::addColumn<tCheckMode>("mode");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("errorAction");
    QTest::addColumn<bool>("passed");
    QTest::addColumn<QString>("result");
    QTest::addColumn<bool>("beep");

    // ErrorAction flags act only on failure: eClearField empties the text, eBeep sets beep, and
    // both combine. eDoNotExit alone changes nothing in the outcome here; its effect shows with
    // empty text in emptyText.
    QTest::newRow("clear on failure") << cInteger << "abc" << int(eClearField) << false << "" << false;
    QTest::newRow("beep on failure") << cInteger << "abc" << int(eBeep) << false << "abc" << true;
    QTest::newRow("both") << cTime << "99" << int(eClearField | eBeep) << false << "" << true;
    QTest::newRow("do-not-exit alone changes nothing") << cInteger << "abc" << int(eDoNotExit) << false << "abc"
                                                      << false;
    QTest::newRow("no reaction on success") << cInteger << "12" << int(eClearField | eBeep) << true << "12" << false;
    // cNone never fails on text, so its flags never fire.
    QTest::newRow("none mode never fails on text") << cNone << "abc" << int(eClearField | eBeep) << true << "abc"
                                                   << false;
}

void TstEnhEditRules::errorActions()
{
    QFETCH(tCheckMode, mode);
    QFETCH(QString, text);
    QFETCH(int, errorAction);
    QFETCH(bool, passed);
    QFETCH(QString, result);
    QFETCH(bool, beep);

    tEnhEditPropertiers p = props(mode);
    p.ErrorAction = errorAction;
    const CheckOutcome outcome = CheckText(p, text, QLocale("de_DE"), kToday);
    QCOMPARE(outcome.passed, passed);
    QCOMPARE(outcome.text, result);
    QCOMPARE(outcome.beep, beep);
}

void TstEnhEditRules::stringValue_data()
{
    QTest::addColumn<tCheckMode>("mode");
    QTest::addColumn<bool>("separator");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("value");

    // StringValue gives the text CheckText would leave when it passes and an empty string when it
    // fails, so "abc" gives "" though CheckText keeps it; passing dates and separator display come
    // back normalised.
    QTest::newRow("none gives the text") << cNone << false << "ABC" << "ABC";
    QTest::newRow("none empty") << cNone << false << "" << "";
    QTest::newRow("integer failing") << cInteger << false << "abc" << "";
    QTest::newRow("integer with display") << cInteger << true << "1234567" << "1.234.567";
    QTest::newRow("date normalised") << cDate << false << "5" << "05.03.2024";
    QTest::newRow("date too early") << cDate << false << "1.1.1800" << "";
    QTest::newRow("hhmm failing") << cHHMM << false << "2460" << "";
}

void TstEnhEditRules::stringValue()
{
    QFETCH(tCheckMode, mode);
    QFETCH(bool, separator);
    QFETCH(QString, text);
    QFETCH(QString, value);
    QCOMPARE(StringValue(props(mode, separator), text, QLocale("de_DE"), kToday), value);
}

void TstEnhEditRules::removeThousandsSeparators_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("result");

    // Only the locale's group separator is removed; the decimal separator and any other characters
    // stay and nothing is validated.
    QTest::newRow("German") << "de_DE" << "1.234.567" << "1234567";
    QTest::newRow("German decimals kept") << "de_DE" << "1.234,5" << "1234,5";
    QTest::newRow("English") << "en_US" << "1,234,567.5" << "1234567.5";
    // The French row uses the narrow no-break space U+202F as group separator.
    QTest::newRow("French narrow space") << "fr_FR" << QString("1\u202f234") << "1234";
    QTest::newRow("nothing to remove") << "de_DE" << "12-3" << "12-3";
}

void TstEnhEditRules::removeThousandsSeparators()
{
    QFETCH(QString, locale);
    QFETCH(QString, text);
    QFETCH(QString, result);
    QCOMPARE(RemoveThousandsSeparators(text, QLocale(locale)), result);
}

void TstEnhEditRules::applySeparatorSetting_data()
{
    QTest::addColumn<tCheckMode>("mode");
    QTest::addColumn<bool>("separator");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("result");

    // In numeric modes true groups and false ungroups the text; text that fails the check comes
    // back unchanged, and other modes are left as they are.
    QTest::newRow("integer on") << cInteger << true << "1234567" << "1.234.567";
    QTest::newRow("integer off") << cInteger << false << "1.234.567" << "1234567";
    QTest::newRow("real on") << cReal << true << "1234,5" << "1.234,5";
    QTest::newRow("real off") << cReal << false << "1.234,5" << "1234,5";
    QTest::newRow("error ignored") << cInteger << true << "12-3" << "12-3";
    QTest::newRow("empty") << cInteger << true << "" << "";
    QTest::newRow("other mode untouched") << cDate << false << "01.02.2024" << "01.02.2024";
}

void TstEnhEditRules::applySeparatorSetting()
{
    QFETCH(tCheckMode, mode);
    QFETCH(bool, separator);
    QFETCH(QString, text);
    QFETCH(QString, result);
    QCOMPARE(ApplySeparatorSetting(text, mode, separator, QLocale("de_DE")), result);
}

void TstEnhEditRules::shiftDate_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("days");
    QTest::addColumn<QString>("result"); // empty: no date, nothing changes

    // Short forms are completed as CheckText does before the shift, and the shift crosses month,
    // year and leap-day ends; empty text starts from today.
    QTest::newRow("forward") << "05.03.2024" << 1 << "06.03.2024";
    QTest::newRow("into the next year") << "31.12.2024" << 1 << "01.01.2025";
    QTest::newRow("back into February") << "1.3.2024" << -1 << "29.02.2024";
    QTest::newRow("short form first completed") << "5" << 1 << "06.03.2024";
    QTest::newRow("empty starts from today") << "" << 1 << "16.03.2024";
    // Text that is no date, or a result before 01.01.1900, gives no value.
    QTest::newRow("no date") << "abc" << 1 << "";
    QTest::newRow("not before 1900") << "01.01.1900" << -1 << "";
}

void TstEnhEditRules::shiftDate()
{
    QFETCH(QString, text);
    QFETCH(int, days);
    QFETCH(QString, result);
    const std::optional<QString> moved = ShiftDateText(text, days, QLocale("de_DE"), kToday);
    // An empty result column stands for "no value", so has_value is compared with a non-empty
    // result.
    QCOMPARE(moved.has_value(), !result.isEmpty());
    if (moved)
        QCOMPARE(*moved, result);
}

void TstEnhEditRules::currentValue_data()
{
    QTest::addColumn<tCheckMode>("mode");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("result");

    // CurrentValueText writes the given moment for each mode: the date in the locale's short
    // format, time as zero-padded 24-hour parts even in en_US, and hhmm and duration as hours and
    // minutes; cInteger and cNone give empty text.
    QTest::newRow("date") << cDate << "de_DE" << "05.03.2024";
    QTest::newRow("time") << cTime << "de_DE" << "07:08:09";
    QTest::newRow("hhmm") << cHHMM << "de_DE" << "07:08";
    QTest::newRow("duration") << cHHMMDuration << "de_DE" << "07:08";
    QTest::newRow("English date") << cDate << "en_US" << "3/5/2024";
    QTest::newRow("English time has no AM/PM") << cTime << "en_US" << "07:08:09";
    QTest::newRow("integer has nothing") << cInteger << "de_DE" << "";
    QTest::newRow("none has nothing") << cNone << "de_DE" << "";
}

void TstEnhEditRules::currentValue()
{
    QFETCH(tCheckMode, mode);
    QFETCH(QString, locale);
    QFETCH(QString, result);

    // Single-digit parts make the zero padding visible in every row.
    const QDateTime now(QDate(2024, 3, 5), QTime(7, 8, 9));
    const QLocale loc(locale);
    const QString text = CurrentValueText(mode, loc, now);
    QCOMPARE(text, result);
    // Any non-empty output must pass CheckText unchanged when that moment's day is today.
    if (!text.isEmpty()) {
        const CheckOutcome outcome = CheckText(props(mode), text, loc, now.date());
        QVERIFY(outcome.passed);
        QCOMPARE(outcome.text, text);
    }
}

// QTEST_APPLESS_MAIN builds main without an application object, which these tests do not need
// since they use only strings, locales and dates; the moc include below is needed because the
// Q_OBJECT class is defined in this file.
QTEST_APPLESS_MAIN(TstEnhEditRules)

#include "tst_enheditrules.moc"
