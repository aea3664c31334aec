/*
 * Data-driven Qt tests for the field-type helpers and for turning values into text. They cover how
 * SimplifiedFieldType folds BCD and FMTBcd types by precision, and how FieldTypeName names types,
 * including numbers outside the enumeration. They also cover which family predicates hold for each
 * type, how floatToDouble widens a float, and how DbValue::toText, dateFormat, timeFormat and
 * textLocale render values for a given or default locale. Each test slot has a matching _data slot
 * whose rows QTest feeds in one at a time through QFETCH. Formatted times pass through
 * withPlainSpaces before comparison, so locale data that differs only in the space before AM/PM
 * gives the same text.
 */
#include "db/DbValue.h"
#include "db/FieldType.h"

#include <QDateTime>
#include <QSet>
#include <QTest>

namespace {

// Newer locale data puts a narrow no-break space before "AM"/"PM".
QString withPlainSpaces(QString text)
{
    // Replaces every U+202F with an ordinary space. The parameter is a copy, so the caller's
    // string stays unchanged and the edited copy is returned.
    return text.replace(QChar(0x202F), QLatin1Char(' '));
}

} // namespace

// QTest runs the private slots in declaration order, and a slot with a sibling ending in _data is
// run once per row of that sibling.
class TstFieldType : public QObject
{
    Q_OBJECT

private slots:
    void simplifiedFieldType_data();
    void simplifiedFieldType();
    void fieldTypeNamesAreDistinct();
    void fieldTypeName_data();
    void fieldTypeName();
    void typeFamilies_data();
    void typeFamilies();
    void floatKeepsItsShortestDigits_data();
    void floatKeepsItsShortestDigits();

    void toText_data();
    void toText();
    void dateFormatHasFourDigitYear_data();
    void dateFormatHasFourDigitYear();
    void timeFormatHasSeconds_data();
    void timeFormatHasSeconds();
    void cLocaleGivesGerman();
    void defaultLocaleFormsNumbers_data();
    void defaultLocaleFormsNumbers();
};

// The rows trace the precision rule. A BCD of precision 1 to 10, or 0 when none is given,
// simplifies to ftInteger, while 11 and above become ftFloat. FMTBcd becomes ftFloat at any
// precision, and every other type passes through unchanged whatever precision is given.
void TstFieldType::simplifiedFieldType_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("precision");
    QTest::addColumn<int>("expected");

    QTest::newRow("bcd 10,2 counts as integer") << int(ftBCD) << 10 << int(ftInteger);
    QTest::newRow("bcd 1") << int(ftBCD) << 1 << int(ftInteger);
    QTest::newRow("bcd without precision") << int(ftBCD) << 0 << int(ftInteger);
    QTest::newRow("bcd 11") << int(ftBCD) << 11 << int(ftFloat);
    QTest::newRow("bcd 12") << int(ftBCD) << 12 << int(ftFloat);
    QTest::newRow("bcd 18") << int(ftBCD) << 18 << int(ftFloat);
    QTest::newRow("float") << int(ftFloat) << 0 << int(ftFloat);
    QTest::newRow("fmtbcd small") << int(ftFMTBcd) << 5 << int(ftFloat);
    QTest::newRow("fmtbcd large") << int(ftFMTBcd) << 38 << int(ftFloat);
    QTest::newRow("integer") << int(ftInteger) << 0 << int(ftInteger);
    QTest::newRow("largeint") << int(ftLargeint) << 19 << int(ftLargeint);
    QTest::newRow("currency") << int(ftCurrency) << 4 << int(ftCurrency);
    QTest::newRow("string") << int(ftString) << 10 << int(ftString);
    QTest::newRow("timestamp") << int(ftTimeStamp) << 0 << int(ftTimeStamp);
    QTest::newRow("memo") << int(ftMemo) << 0 << int(ftMemo);
}

void TstFieldType::simplifiedFieldType()
{
    QFETCH(int, type);
    QFETCH(int, precision);
    QFETCH(int, expected);
    // Names are compared rather than enum values, so a failing row prints readable type names
    // instead of bare numbers.
    QCOMPARE(FieldTypeName(SimplifiedFieldType(TFieldType(type), precision)), FieldTypeName(TFieldType(expected)));
}

void TstFieldType::fieldTypeNamesAreDistinct()
{
    QSet<QString> names;
    // Walks each value from ftUnknown to ftFMTBcd as one contiguous range. Each name must start
    // with ft, be longer than that prefix and not repeat, so two values sharing a name fail with
    // that name printed.
    for (int type = ftUnknown; type <= ftFMTBcd; ++type) {
        const QString name = FieldTypeName(TFieldType(type));
        QVERIFY2(name.startsWith(QLatin1String("ft")) && name.size() > 2, qPrintable(name));
        QVERIFY2(!names.contains(name), qPrintable(name));
        names.insert(name);
    }
}

void TstFieldType::fieldTypeName_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("expected");
    QTest::newRow("string") << int(ftString) << "ftString";
    QTest::newRow("bcd") << int(ftBCD) << "ftBCD";
    QTest::newRow("fmtbcd") << int(ftFMTBcd) << "ftFMTBcd";
    QTest::newRow("oraclob") << int(ftOraClob) << "ftOraClob";
    // 200 lies outside the enumeration. The expected text shows that FieldTypeName then gives
    // ftUnknown with the number in parentheses instead of failing.
    QTest::newRow("out of range") << 200 << "ftUnknown(200)";
}

void TstFieldType::fieldTypeName()
{
    QFETCH(int, type);
    QFETCH(QString, expected);
    QCOMPARE(FieldTypeName(TFieldType(type)), expected);
}

void TstFieldType::typeFamilies_data()
{
    // Every type of the enumeration, so that a type added to or missing from
    // a family shows here.
    QTest::addColumn<int>("type");
    // An empty family means the type belongs to none of the checked families, so every predicate
    // must be false for it.
    QTest::addColumn<QString>("family");
    QTest::newRow("ftUnknown") << int(ftUnknown) << QStringLiteral("");
    QTest::newRow("ftString") << int(ftString) << QStringLiteral("");
    QTest::newRow("ftSmallint") << int(ftSmallint) << QStringLiteral("");
    QTest::newRow("ftInteger") << int(ftInteger) << QStringLiteral("");
    QTest::newRow("ftWord") << int(ftWord) << QStringLiteral("");
    QTest::newRow("ftBoolean") << int(ftBoolean) << QStringLiteral("");
    QTest::newRow("ftFloat") << int(ftFloat) << QStringLiteral("");
    QTest::newRow("ftCurrency") << int(ftCurrency) << QStringLiteral("decimal");
    QTest::newRow("ftBCD") << int(ftBCD) << QStringLiteral("decimal");
    QTest::newRow("ftDate") << int(ftDate) << QStringLiteral("");
    QTest::newRow("ftTime") << int(ftTime) << QStringLiteral("");
    QTest::newRow("ftDateTime") << int(ftDateTime) << QStringLiteral("");
    QTest::newRow("ftBytes") << int(ftBytes) << QStringLiteral("bytes");
    QTest::newRow("ftVarBytes") << int(ftVarBytes) << QStringLiteral("bytes");
    QTest::newRow("ftAutoInc") << int(ftAutoInc) << QStringLiteral("");
    QTest::newRow("ftBlob") << int(ftBlob) << QStringLiteral("blob");
    QTest::newRow("ftMemo") << int(ftMemo) << QStringLiteral("clob");
    QTest::newRow("ftGraphic") << int(ftGraphic) << QStringLiteral("blob");
    QTest::newRow("ftFmtMemo") << int(ftFmtMemo) << QStringLiteral("clob");
    QTest::newRow("ftParadoxOle") << int(ftParadoxOle) << QStringLiteral("blob");
    QTest::newRow("ftDBaseOle") << int(ftDBaseOle) << QStringLiteral("blob");
    QTest::newRow("ftTypedBinary") << int(ftTypedBinary) << QStringLiteral("blob");
    QTest::newRow("ftFixedChar") << int(ftFixedChar) << QStringLiteral("");
    QTest::newRow("ftWideString") << int(ftWideString) << QStringLiteral("");
    QTest::newRow("ftLargeint") << int(ftLargeint) << QStringLiteral("");
    QTest::newRow("ftOraBlob") << int(ftOraBlob) << QStringLiteral("blob");
    QTest::newRow("ftOraClob") << int(ftOraClob) << QStringLiteral("clob");
    QTest::newRow("ftTimeStamp") << int(ftTimeStamp) << QStringLiteral("");
    QTest::newRow("ftFMTBcd") << int(ftFMTBcd) << QStringLiteral("decimal");
    // A default QString equals no family name, so all five predicates must return false for a
    // number outside the enumeration.
    QTest::newRow("out of range") << 200 << QString();
}

void TstFieldType::typeFamilies()
{
    QFETCH(int, type);
    QFETCH(QString, family);
    const auto fieldType = TFieldType(type);
    // Each predicate is checked in both directions, true for its own family and false for every
    // other row. IsLargeObject must hold exactly for the union of the blob and clob rows.
    QCOMPARE(IsDecimal(fieldType), family == QLatin1String("decimal"));
    QCOMPARE(IsByteString(fieldType), family == QLatin1String("bytes"));
    QCOMPARE(IsBinaryLargeObject(fieldType), family == QLatin1String("blob"));
    QCOMPARE(IsTextLargeObject(fieldType), family == QLatin1String("clob"));
    QCOMPARE(IsLargeObject(fieldType), family == QLatin1String("blob") || family == QLatin1String("clob"));
}

void TstFieldType::floatKeepsItsShortestDigits_data()
{
    // Each float is paired with the double that has the same short decimal text. For 0.1f,
    // widening alone would give a double that differs from 0.1 beyond QCOMPARE's tolerance, so
    // floatToDouble must land on 0.1 itself.
    QTest::addColumn<float>("single");
    QTest::addColumn<double>("expected");

    QTest::newRow("0.1") << 0.1f << 0.1;
    QTest::newRow("-2.5") << -2.5f << -2.5;
    QTest::newRow("-3.25") << -3.25f << -3.25;
    // 16777216 and the largest finite float check an exactly representable large value and the
    // upper end of the float range.
    QTest::newRow("16777216") << 16777216.0f << 16777216.0;
    QTest::newRow("largest") << 3.4028235e38f << 3.4028235e38;
}

void TstFieldType::floatKeepsItsShortestDigits()
{
    QFETCH(float, single);
    QFETCH(double, expected);
    QCOMPARE(DbValue::floatToDouble(single), expected);
}

void TstFieldType::toText_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("expected");

    // Both moments are fixed in UTC so their dates and times are the same on every machine.
    // midnight has an all-zero time part, which the timestamp rows below depend on.
    const QDateTime afternoon(QDate(2004, 3, 5), QTime(14, 5, 9), Qt::UTC);
    const QDateTime midnight(QDate(2004, 3, 5), QTime(0, 0), Qt::UTC);

    // A null variant gives empty text whatever the field type.
    QTest::newRow("null") << QVariant() << int(ftString) << "de_DE" << "";
    QTest::newRow("null date") << QVariant() << int(ftDate) << "de_DE" << "";
    QTest::newRow("text keeps leading zeros") << QVariant(QStringLiteral("007")) << int(ftString) << "de_DE" << "007";
    QTest::newRow("empty text") << QVariant(QString()) << int(ftString) << "de_DE" << "";
    QTest::newRow("integer") << QVariant(-42) << int(ftInteger) << "de_DE" << "-42";
    QTest::newRow("largeint") << QVariant(qlonglong(-9000000000LL)) << int(ftLargeint) << "de_DE" << "-9000000000";
    // Integers are written without digit grouping even in locales that group, so 1234567 stays
    // unbroken in de_DE.
    QTest::newRow("no thousands separator") << QVariant(1234567) << int(ftInteger) << "de_DE" << "1234567";
    QTest::newRow("boolean true") << QVariant(true) << int(ftBoolean) << "de_DE" << "True";
    QTest::newRow("boolean false") << QVariant(false) << int(ftBoolean) << "de_DE" << "False";
    // Floats take the locale's decimal separator but no grouping: de_DE gives a comma, en_US and C
    // give a point.
    QTest::newRow("float german") << QVariant(1234.5) << int(ftFloat) << "de_DE" << "1234,5";
    QTest::newRow("float us") << QVariant(1234.5) << int(ftFloat) << "en_US" << "1234.5";
    QTest::newRow("float in C form") << QVariant(1234.5) << int(ftFloat) << "C" << "1234.5";
    QTest::newRow("float german negative") << QVariant(-1234.5) << int(ftFloat) << "de_DE" << "-1234,5";
    QTest::newRow("float million") << QVariant(1000000.0) << int(ftFloat) << "de_DE" << "1000000";
    QTest::newRow("float tenth") << QVariant(0.1) << int(ftFloat) << "de_DE" << "0,1";
    // 1/3 prints sixteen digits, as many as the double needs, not a fixed short precision. 1e20
    // switches to exponent form and 0.0 prints as a bare 0.
    QTest::newRow("float third") << QVariant(1.0 / 3.0) << int(ftFloat) << "de_DE" << "0,3333333333333333";
    QTest::newRow("float small negative") << QVariant(-0.0025) << int(ftFloat) << "de_DE" << "-0,0025";
    QTest::newRow("float huge") << QVariant(1e20) << int(ftFloat) << "de_DE" << "1e+20";
    QTest::newRow("float zero") << QVariant(0.0) << int(ftFloat) << "de_DE" << "0";
    // Decimal-family values arrive as strings, and only the point is swapped for the locale
    // separator, so trailing zeros stay. The twenty-digit integer part in the FMTBcd row shows the
    // text never passes through a double.
    QTest::newRow("decimal german") << QVariant(QStringLiteral("-1234.5600")) << int(ftBCD) << "de_DE" << "-1234,5600";
    QTest::newRow("decimal in C form") << QVariant(QStringLiteral("-1234.5600")) << int(ftBCD) << "C" << "-1234.5600";
    QTest::newRow("currency german") << QVariant(QStringLiteral("19.9900")) << int(ftCurrency) << "de_DE" << "19,9900";
    // A string field with the same text is left untouched, point included.
    QTest::newRow("text with a point stays") << QVariant(QStringLiteral("1.5")) << int(ftString) << "de_DE" << "1.5";
    QTest::newRow("decimal beyond double")
        << QVariant(QStringLiteral("12345678901234567890.12")) << int(ftFMTBcd) << "de_DE" << "12345678901234567890,12";
    QTest::newRow("date german") << QVariant(QDate(2004, 3, 5)) << int(ftDate) << "de_DE" << "05.03.2004";
    QTest::newRow("date us") << QVariant(QDate(2004, 3, 5)) << int(ftDate) << "en_US" << "3/5/2004";
    // Milliseconds are dropped: 14:05:09.123 prints as 14:05:09.
    QTest::newRow("time german") << QVariant(QTime(14, 5, 9, 123)) << int(ftTime) << "de_DE" << "14:05:09";
    QTest::newRow("time us") << QVariant(QTime(14, 5, 9)) << int(ftTime) << "en_US" << "2:05:09 PM";
    QTest::newRow("datetime german") << QVariant(afternoon) << int(ftDateTime) << "de_DE" << "05.03.2004 14:05:09";
    QTest::newRow("timestamp german") << QVariant(afternoon) << int(ftTimeStamp) << "de_DE" << "05.03.2004 14:05:09";
    // A timestamp exactly at midnight prints only the date. One millisecond later the time part
    // appears, as 00:00:00 because milliseconds are not shown.
    QTest::newRow("datetime at midnight") << QVariant(midnight) << int(ftTimeStamp) << "de_DE" << "05.03.2004";
    QTest::newRow("one millisecond after midnight")
        << QVariant(midnight.addMSecs(1)) << int(ftTimeStamp) << "de_DE" << "05.03.2004 00:00:00";
    // The field type, not the variant type, picks which part of a QDateTime is printed.
    QTest::newRow("datetime as date field") << QVariant(afternoon) << int(ftDate) << "de_DE" << "05.03.2004";
    QTest::newRow("datetime as time field") << QVariant(afternoon) << int(ftTime) << "de_DE" << "14:05:09";
    // A byte array becomes text one byte per character as Latin-1. The explicit length 4 keeps the
    // embedded zero byte in both the input and the expected string.
    QTest::newRow("bytes as latin-1") << QVariant(QByteArray("\xE4" "b\x00" "c", 4)) << int(ftBlob) << "de_DE"
                                     << QString::fromLatin1("\xE4" "b\x00" "c", 4);
}

void TstFieldType::toText()
{
    QFETCH(QVariant, value);
    QFETCH(int, type);
    QFETCH(QString, locale);
    QFETCH(QString, expected);
    // Only the actual output needs withPlainSpaces, because the expected strings are written with
    // plain spaces.
    QCOMPARE(withPlainSpaces(DbValue::toText(value, TFieldType(type), QLocale(locale))), expected);
}

void TstFieldType::dateFormatHasFourDigitYear_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("expected");
    // Every expected format carries yyyy and keeps the locale's order and separators. The rows
    // include a locale whose format the row name says already has four digits, and a year-first
    // one.
    QTest::newRow("german") << "de_DE" << "dd.MM.yyyy";
    QTest::newRow("us") << "en_US" << "M/d/yyyy";
    QTest::newRow("french already four digits") << "fr_FR" << "dd/MM/yyyy";
    QTest::newRow("year first") << "ja_JP" << "yyyy/MM/dd";
}

void TstFieldType::dateFormatHasFourDigitYear()
{
    QFETCH(QString, locale);
    QFETCH(QString, expected);
    QCOMPARE(DbValue::dateFormat(QLocale(locale)), expected);
}

void TstFieldType::timeFormatHasSeconds_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("expected");
    // Each expected time format includes ss while keeping the locale's 24-hour or 12-hour form; AP
    // is the AM/PM marker.
    QTest::newRow("german") << "de_DE" << "HH:mm:ss";
    QTest::newRow("us") << "en_US" << "h:mm:ss AP";
    QTest::newRow("japanese") << "ja_JP" << "H:mm:ss";
}

void TstFieldType::timeFormatHasSeconds()
{
    QFETCH(QString, locale);
    QFETCH(QString, expected);
    QCOMPARE(withPlainSpaces(DbValue::timeFormat(QLocale(locale))), expected);
}

void TstFieldType::cLocaleGivesGerman()
{
    // textLocale is expected to turn the C locale into German. The check only means something when
    // the process default is C, so other environments skip it.
    if (QLocale().language() != QLocale::C)
        QSKIP("the default locale is not the C locale here");
    QCOMPARE(DbValue::textLocale().language(), QLocale::German);
    // toText without a locale argument is expected to render in German form here, matching the
    // textLocale check just above.
    QCOMPARE(DbValue::toText(QVariant(QDate(2004, 3, 5)), ftDate), QStringLiteral("05.03.2004"));
}

void TstFieldType::defaultLocaleFormsNumbers_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("expected");
    QTest::newRow("german float") << "de_DE" << QVariant(1234.5) << int(ftFloat) << "1234,5";
    QTest::newRow("german decimal") << "de_DE" << QVariant(QStringLiteral("0.125")) << int(ftFMTBcd) << "0,125";
    QTest::newRow("german integer") << "de_DE" << QVariant(1234567) << int(ftInteger) << "1234567";
    QTest::newRow("us float") << "en_US" << QVariant(1234.5) << int(ftFloat) << "1234.5";
    // With C as the default, numbers come out German with a comma, unlike the explicit C locale in
    // toText_data, which keeps a point.
    QTest::newRow("C is shown as german") << "C" << QVariant(1234.5) << int(ftFloat) << "1234,5";
}

void TstFieldType::defaultLocaleFormsNumbers()
{
    QFETCH(QString, locale);
    QFETCH(QVariant, value);
    QFETCH(int, type);
    QFETCH(QString, expected);
    // QLocale() copies the current default before it is replaced.
    const QLocale previous;
    QLocale::setDefault(QLocale(locale));
    const QString text = DbValue::toText(value, TFieldType(type));
    // The default is restored before QCOMPARE, because QCOMPARE returns from the slot on failure.
    // Restoring afterwards could leave the changed locale to later tests.
    QLocale::setDefault(previous);
    QCOMPARE(text, expected);
}

// Runs the tests without a GUI application object. The moc include supplies the meta-object for
// the class declared in this .cpp file.
QTEST_GUILESS_MAIN(TstFieldType)
#include "tst_fieldtype.moc"
