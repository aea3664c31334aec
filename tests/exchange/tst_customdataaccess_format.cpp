// The pieces of the table transfer that need no database: the text forms of
// values in table files, the import's number and date rules and its typed
// binding, the transfer files (names, temporary file and rename), and the
// value forms and names of the XML data packet.

#include "common/Error.h"
#include "common/Windows1252.h"
#include "db/DatabaseKind.h"
#include "db/SqlParams.h"
#include "exchange/TableCsvFormat.h"
#include "exchange/TableCsvImport.h"
#include "exchange/TransferFile.h"
#include "exchange/XmlDataPacket.h"

#include <QBuffer>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>

namespace {

// Builds the date-time in UTC so expected values do not shift with the machine's time zone; the
// defaulted arguments let a row give only a date, which yields midnight.
QDateTime wallClock(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC);
}

// Returns the whole file, or the marker "<missing>" when it cannot be opened, so a comparison
// fails with a readable value rather than an empty array that could equal an expected empty file.
QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Lists every entry of the folder, hidden ones included and sorted by name, so a transfer that
// leaves a stray file behind makes the comparison against a fixed list fail.
QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

// Each private slot is a Qt Test function; for each one ending in _data, the slot of the same name
// runs once per row it adds and reads that row's columns with QFETCH.
class TestCustomDataAccessFormat : public QObject
{
    Q_OBJECT

private slots:
    void formatValue_data();
    void formatValue();
    void germanNumber_data();
    void germanNumber();
    void importDate_data();
    void importDate();
    void importDateRefusesImpossibleDates_data();
    void importDateRefusesImpossibleDates();
    void bindImportValue_data();
    void bindImportValue();

    void transferFilePath_data();
    void transferFilePath();
    void transferFileRefusesNamesLeavingTheFolder_data();
    void transferFileRefusesNamesLeavingTheFolder();
    void transferFileReplacesOnlyOnCommit();
    void transferFileRefusesCharactersOutsideWindows1252();
    void transferFileReportsAFailedWrite();

    void packetValueForms_data();
    void packetValueForms();
    void packetAttributeNames_data();
    void packetAttributeNames();
    void packetOfNoRows();
};

// ---- Table file forms -------------------------------------------------------

void TestCustomDataAccessFormat::formatValue_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<TFieldType>("type");
    QTest::addColumn<QString>("field");

    // A null value gives an empty field whatever its type, while empty text gives two quotes, so
    // the two stay apart in the file; text is quoted even without a separator, which keeps "007"
    // from being read back as a number.
    QTest::newRow("null") << QVariant() << ftString << "";
    QTest::newRow("null number") << QVariant() << ftFloat << "";
    QTest::newRow("empty text") << QVariant(QString("")) << ftString << "\"\"";
    QTest::newRow("leading zero") << QVariant(QString("007")) << ftString << "\"007\"";
    QTest::newRow("separator") << QVariant(QString("a;b")) << ftString << "\"a;b\"";
    // Numbers use a comma as decimal separator and no thousands grouping, e.g. 1234567.25 becomes
    // "1234567,25"; a whole float drops its fraction, and exact decimals keep their text, trailing
    // zeros included.
    QTest::newRow("float") << QVariant(1234.5) << ftFloat << "1234,5";
    QTest::newRow("float no thousands separator") << QVariant(1234567.25) << ftFloat << "1234567,25";
    QTest::newRow("negative float below one") << QVariant(-0.05) << ftFloat << "-0,05";
    QTest::newRow("float exponent") << QVariant(1.5e-7) << ftFloat << "1,5e-07";
    QTest::newRow("whole float") << QVariant(3.0) << ftFloat << "3";
    QTest::newRow("exact decimal") << QVariant(QString("-1234.5600")) << ftBCD << "-1234,5600";
    QTest::newRow("high-precision decimal") << QVariant(QString("12345678901234567890.0123456789")) << ftFMTBcd
                                            << "12345678901234567890,0123456789";
    QTest::newRow("currency") << QVariant(QString("0.50")) << ftCurrency << "0,50";
    QTest::newRow("integer") << QVariant(-42) << ftInteger << "-42";
    QTest::newRow("big integer") << QVariant(qlonglong(9223372036854775807LL)) << ftLargeint << "9223372036854775807";
    // Dates are written as day.month.four-digit year; the time follows after a blank, is dropped
    // at exactly midnight, and gains milliseconds after a third colon, as in "00:00:00:007".
    QTest::newRow("date") << QVariant(QDate(2004, 3, 5)) << ftDate << "05.03.2004";
    QTest::newRow("date and time") << QVariant(wallClock(2004, 3, 5, 14, 5, 9)) << ftTimeStamp << "05.03.2004 14:05:09";
    QTest::newRow("midnight") << QVariant(wallClock(2004, 3, 5)) << ftDateTime << "05.03.2004";
    QTest::newRow("milliseconds") << QVariant(wallClock(2004, 3, 5, 0, 0, 0, 7)) << ftTimeStamp << "05.03.2004 00:00:00:007";
    // A time-only value is placed on 30.12.1899, so 08:30 becomes "30.12.1899 08:30:00" and
    // midnight leaves only that date.
    QTest::newRow("time on day zero") << QVariant(QTime(8, 30, 0)) << ftTime << "30.12.1899 08:30:00";
    QTest::newRow("midnight time") << QVariant(QTime(0, 0)) << ftTime << "30.12.1899";
    QTest::newRow("early year") << QVariant(QDate(33, 1, 2)) << ftDate << "02.01.0033";
    QTest::newRow("boolean") << QVariant(true) << ftBoolean << "True";
    // Byte values are read as Windows-1252 characters; the NUL row expects "a\0b" to come out as
    // "ab".
    QTest::newRow("bytes as Windows-1252") << QVariant(QByteArray("\x80\xE4\x41", 3)) << ftBlob << "€äA";
    QTest::newRow("bytes with a NUL") << QVariant(QByteArray("a\0b", 3)) << ftVarBytes << "ab";
    // A CR LF pair inside a memo comes out as a single line feed within the quotes.
    QTest::newRow("memo with line break") << QVariant(QString("a\r\nb")) << ftMemo << "\"a\nb\"";
}

// Runs once per row of formatValue_data and compares FormatValue's text for the value and field
// type.
void TestCustomDataAccessFormat::formatValue()
{
    QFETCH(QVariant, value);
    QFETCH(TFieldType, type);
    QFETCH(QString, field);
    QCOMPARE(TableCsvFormat::FormatValue(value, type), field);
}

void TestCustomDataAccessFormat::germanNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("cForm");
    // GermanNumberToC turns comma-decimal text into the C form: blanks are trimmed and a plus
    // kept, points are dropped where a comma follows ("1.234.567,25" gives "1234567.25"), a
    // leading comma gains a zero and a trailing one disappears.
    QTest::newRow("comma") << "1234,5" << true << "1234.5";
    QTest::newRow("negative") << "-0,05" << true << "-0.05";
    QTest::newRow("plus and blanks") << " +7 " << true << "+7";
    QTest::newRow("thousands") << "1.234.567,25" << true << "1234567.25";
    QTest::newRow("comma first") << ",5" << true << "0.5";
    QTest::newRow("comma last") << "12," << true << "12";
    QTest::newRow("exponent") << "1,5e-07" << true << "1.5e-07";
    // A point alone is refused rather than taken as a decimal point, so "12.5" fails; text with no
    // digits or with two commas fails too.
    QTest::newRow("point is no decimal separator") << "12.5" << false << "";
    QTest::newRow("letters") << "abc" << false << "";
    QTest::newRow("empty") << "" << false << "";
    QTest::newRow("comma alone") << "," << false << "";
    QTest::newRow("two commas") << "1,2,3" << false << "";
}

void TestCustomDataAccessFormat::germanNumber()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(QString, cForm);
    QString result;
    // The converted text is checked only for accepted rows; for refused rows only the false result
    // is required.
    QCOMPARE(TableCsvFormat::GermanNumberToC(text, result), ok);
    if (ok)
        QCOMPARE(result, cForm);
}

void TestCustomDataAccessFormat::importDate_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("value");
    // ParseImportDate reads the fixed day.month.year form with an optional time, seconds and
    // milliseconds, and the ISO forms as well; all results are UTC wall-clock values.
    QTest::newRow("date") << "05.03.2004" << wallClock(2004, 3, 5);
    QTest::newRow("date and time") << "05.03.2004 14:05:09" << wallClock(2004, 3, 5, 14, 5, 9);
    QTest::newRow("milliseconds") << "05.03.2004 14:05:09:123" << wallClock(2004, 3, 5, 14, 5, 9, 123);
    QTest::newRow("day zero") << "30.12.1899" << wallClock(1899, 12, 30);
    QTest::newRow("time without seconds") << "05.03.2004 14:05" << wallClock(2004, 3, 5, 14, 5);
    QTest::newRow("ISO form") << "2004-03-05" << wallClock(2004, 3, 5);
    QTest::newRow("ISO with time") << "2004-03-05T14:05:09" << wallClock(2004, 3, 5, 14, 5, 9);
    // Text that is no date at all gives a null QDateTime instead of an error.
    QTest::newRow("no date") << "morgen" << QDateTime();
    QTest::newRow("empty") << "" << QDateTime();
}

void TestCustomDataAccessFormat::importDate()
{
    QFETCH(QString, text);
    QFETCH(QDateTime, value);
    QCOMPARE(TableCsvFormat::ParseImportDate(text), value);
}

void TestCustomDataAccessFormat::importDateRefusesImpossibleDates_data()
{
    QTest::addColumn<QString>("text");
    // Text that fits the fixed dotted form but names an impossible date or hour throws, unlike
    // "morgen", which only yields null.
    QTest::newRow("31st of April") << "31.04.2004";
    QTest::newRow("29th of February") << "29.02.2003";
    QTest::newRow("letters in the fixed form") << "ab.cd.efgh";
    QTest::newRow("hour 25") << "05.03.2004 25:00:00";
}

void TestCustomDataAccessFormat::importDateRefusesImpossibleDates()
{
    QFETCH(QString, text);
    try {
        TableCsvFormat::ParseImportDate(text);
        QFAIL("no error");
    } catch (const QuendraError &error) {
        // The message must quote the refused text and contain the German phrase, so a user can
        // find the bad field.
        QVERIFY2(error.message().contains(text) && error.message().contains(QStringLiteral("kein gültiges Datum")),
                 qPrintable(error.message()));
    }
}

void TestCustomDataAccessFormat::bindImportValue_data()
{
    QTest::addColumn<TFieldType>("columnType");
    QTest::addColumn<TFieldType>("simplified");
    // columnType is the column's declared type, simplified the reduced type stored beside it; the
    // rows show the bound type following columnType, e.g. ftBCD simplified to ftInteger still
    // binds "12,50" as the exact text "12.50".
    QTest::addColumn<int>("memo");   // 0 large object, 1 text
    QTest::addColumn<QString>("text");
    QTest::addColumn<TFieldType>("paramType");
    QTest::addColumn<QVariant>("value");

    QTest::newRow("integer") << ftInteger << ftInteger << 0 << "42" << ftInteger << QVariant(42);
    // An unreadable number binds 0 rather than null, for integers, decimals and floats alike;
    // "1.5" counts as unreadable because the point is no decimal separator.
    QTest::newRow("integer abc is 0") << ftInteger << ftInteger << 0 << "abc" << ftInteger << QVariant(0);
    QTest::newRow("integer beyond 32 bits") << ftLargeint << ftLargeint << 0 << "-9223372036854775808" << ftLargeint
                                            << QVariant(qlonglong(std::numeric_limits<qlonglong>::min()));
    QTest::newRow("decimal keeps its cents") << ftBCD << ftInteger << 0 << "12,50" << ftBCD << QVariant(QString("12.50"));
    QTest::newRow("decimal not a number is 0") << ftBCD << ftInteger << 0 << "x" << ftBCD << QVariant(QString("0"));
    QTest::newRow("wide decimal exact") << ftFMTBcd << ftFloat << 0 << "12345678901234567890,0123456789" << ftFMTBcd
                                        << QVariant(QString("12345678901234567890.0123456789"));
    QTest::newRow("float") << ftFloat << ftFloat << 0 << "1234,5" << ftFloat << QVariant(1234.5);
    QTest::newRow("float not a number is 0") << ftFloat << ftFloat << 0 << "1.5" << ftFloat << QVariant(0.0);
    // Dates bind as ftTimeStamp; the zero day 30.12.1899 and unreadable text bind null, while a
    // time column keeps midnight as a real time.
    QTest::newRow("date") << ftDate << ftDate << 0 << "05.03.2004" << ftTimeStamp << QVariant(wallClock(2004, 3, 5));
    QTest::newRow("day zero is null") << ftDate << ftDate << 0 << "30.12.1899" << ftTimeStamp << QVariant();
    QTest::newRow("other text is null") << ftTimeStamp << ftTimeStamp << 0 << "bald" << ftTimeStamp << QVariant();
    QTest::newRow("time of day") << ftTime << ftTime << 0 << "30.12.1899 08:30:00" << ftTime << QVariant(QTime(8, 30));
    QTest::newRow("midnight is a time") << ftTime << ftTime << 0 << "30.12.1899" << ftTime << QVariant(QTime(0, 0));
    QTest::newRow("text") << ftString << ftString << 0 << "Müller" << ftString << QVariant(QString("Müller"));
    QTest::newRow("empty text stays text") << ftString << ftString << 0 << "" << ftString << QVariant(QString(""));
    // Blob and memo text bound as a large object becomes Windows-1252 bytes under ftBlob; a memo
    // bound as text keeps the string under ftMemo.
    QTest::newRow("blob as Windows-1252 bytes") << ftBlob << ftBlob << 0 << "€ä" << ftBlob << QVariant(QByteArray("\x80\xE4"));
    QTest::newRow("memo as large object") << ftMemo << ftMemo << 0 << "€ä" << ftBlob << QVariant(QByteArray("\x80\xE4"));
    QTest::newRow("memo as text") << ftMemo << ftMemo << 1 << "€ä" << ftMemo << QVariant(QString("€ä"));
    QTest::newRow("bytes") << ftVarBytes << ftVarBytes << 0 << "ÿA" << ftVarBytes << QVariant(QByteArray("\xFF" "A"));
}

void TestCustomDataAccessFormat::bindImportValue()
{
    QFETCH(TFieldType, columnType);
    QFETCH(TFieldType, simplified);
    QFETCH(int, memo);
    QFETCH(QString, text);
    QFETCH(TFieldType, paramType);
    QFETCH(QVariant, value);
    // The database kind is a process-wide setting, so it is set to one fixed value for every row.
    SetCurrentDatabaseKind(dkInterbase);
    ImportColumn column;
    column.name = QStringLiteral("C");
    column.type = columnType;
    column.simplified = simplified;
    TParam param;
    // A non-null starting value proves that rows expecting null really overwrote the parameter.
    param.value = QStringLiteral("vorher");
    BindImportValue(param, column, text, memo == 1 ? MemoBinding::Text : MemoBinding::LargeObject);
    // The types are compared through FieldTypeName so a mismatch prints names rather than numbers.
    QCOMPARE(FieldTypeName(param.type), FieldTypeName(paramType));
    QCOMPARE(param.value, value);
}

// ---- Transfer files -------------------------------------------------------------

void TestCustomDataAccessFormat::transferFilePath_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("path");
    // TransferFilePath joins folder, table name and suffix, adding a slash only when the folder
    // lacks one; an empty folder gives a bare file name.
    QTest::newRow("folder with slash") << "/daten/" << ".csv" << "/daten/ARTIKEL.csv";
    QTest::newRow("folder without slash") << "/daten" << "_Error.csv" << "/daten/ARTIKEL_Error.csv";
    QTest::newRow("no folder") << "" << ".Log" << "ARTIKEL.Log";
}

void TestCustomDataAccessFormat::transferFilePath()
{
    QFETCH(QString, folder);
    QFETCH(QString, suffix);
    QFETCH(QString, path);
    QCOMPARE(TransferFilePath(folder, QStringLiteral("ARTIKEL"), suffix), path);
}

void TestCustomDataAccessFormat::transferFileRefusesNamesLeavingTheFolder_data()
{
    QTest::addColumn<QString>("table");
    // Any name with a slash, a backslash, an absolute path or two dots in a row is refused, even
    // "A..B", which could not leave the folder.
    QTest::newRow("parent") << "../ARTIKEL";
    QTest::newRow("parent with backslash") << "..\\ARTIKEL";
    QTest::newRow("sub-folder") << "sub/ARTIKEL";
    QTest::newRow("absolute") << "/etc/passwd";
    QTest::newRow("dots alone") << "..";
    QTest::newRow("dots inside") << "A..B";
}

void TestCustomDataAccessFormat::transferFileRefusesNamesLeavingTheFolder()
{
    QFETCH(QString, table);
    try {
        TransferFilePath(QStringLiteral("/daten/"), table, QStringLiteral(".csv"));
        QFAIL("no error");
    } catch (const QuendraError &error) {
        // The error must quote the refused name and contain the German phrase.
        QVERIFY2(error.message().contains(table) && error.message().contains(QStringLiteral("nicht zulässig")),
                 qPrintable(error.message()));
    }
}

// A TransferFile writes its data away from the target until commit: after a flush the older file
// is still unchanged, and leaving the scope without commit removes what was written.
void TestCustomDataAccessFormat::transferFileReplacesOnlyOnCommit()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("T.csv"));
    QFile older(path);
    QVERIFY(older.open(QIODevice::WriteOnly));
    older.write("older\r\n");
    older.close();
    {
        TransferFile file(path);
        QVERIFY(file.open());
        file.appendText(u"neu");
        file.endLine();
        file.flush();
        QCOMPARE(readBytes(path), QByteArray("older\r\n"));
    }   // abandoned: removed
    QCOMPARE(readBytes(path), QByteArray("older\r\n"));
    // Only the target is left in the folder, so nothing written before the abandonment remains.
    QCOMPARE(entriesOf(dir.path()), QStringList{QStringLiteral("T.csv")});

    TransferFile file(path);
    QVERIFY(file.open());
    file.appendText(u"Straße €");
    file.endLine();
    QVERIFY(file.commit());
    // After commit the target holds ß and € as single Windows-1252 bytes and endLine's CR LF; the
    // folder again holds the one file only.
    QCOMPARE(readBytes(path), QByteArray("Stra\xDF" "e \x80\r\n"));
    QCOMPARE(entriesOf(dir.path()), QStringList{QStringLiteral("T.csv")});
}

// appendText throws for a character with no Windows-1252 form; discard then leaves an empty
// folder, since no older file existed.
void TestCustomDataAccessFormat::transferFileRefusesCharactersOutsideWindows1252()
{
    QTemporaryDir dir;
    TransferFile file(dir.filePath(QStringLiteral("T.csv")));
    QVERIFY(file.open());
    file.appendText(u"gut");
    QVERIFY_THROWS_EXCEPTION(QuendraError, file.appendText(u"Ω"));
    file.discard();
    QCOMPARE(entriesOf(dir.path()), QStringList());
}

void TestCustomDataAccessFormat::transferFileReportsAFailedWrite()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("T.csv"));
    QFile older(path);
    QVERIFY(older.open(QIODevice::WriteOnly));
    older.write("older\r\n");
    older.close();

    // The file-size limit of this process is lowered to 4096 bytes so writing 1 MiB fails as on a
    // full disk.
    struct rlimit saved {};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit small = saved;
    small.rlim_cur = 4096;
    // Exceeding RLIMIT_FSIZE raises SIGXFSZ, which ends the process by default; ignored, the
    // signal lets the write fail with an error instead.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    // Starts true so that a failed open, which skips the commit, also fails the check below.
    bool committed = true;
    {
        TransferFile file(path);
        if (file.open()) {
            file.appendBytes(QByteArray(1 << 20, 'x'));
            committed = file.commit();
        }
    }
    // The limit and handler are restored before any check, because a failing QVERIFY returns at
    // once and would leave them in place for the tests that follow.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);
    QVERIFY(!committed);
    QCOMPARE(readBytes(path), QByteArray("older\r\n"));
    QCOMPARE(entriesOf(dir.path()), QStringList{QStringLiteral("T.csv")});
}

// ---- XML data packet ----------------------------------------------------------------

void TestCustomDataAccessFormat::packetValueForms_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<TFieldType>("type");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("text");

    // fieldTypeCode names each field type in the packet and valueText gives its text; the string
    // row expects < and & unchanged, and currency is coded r8 while keeping its exact text.
    QTest::newRow("string") << QVariant(QString("Müller <&>")) << ftString << "string" << "Müller <&>";
    QTest::newRow("small") << QVariant(-5) << ftSmallint << "i2" << "-5";
    QTest::newRow("integer") << QVariant(7) << ftInteger << "i4" << "7";
    QTest::newRow("unsigned small") << QVariant(65535) << ftWord << "ui2" << "65535";
    QTest::newRow("large") << QVariant(qlonglong(-9223372036854775807LL)) << ftLargeint << "i8" << "-9223372036854775807";
    QTest::newRow("float") << QVariant(1234.5) << ftFloat << "r8" << "1234.5";
    QTest::newRow("fixed") << QVariant(QString("-12.50")) << ftBCD << "fixed" << "-12.50";
    QTest::newRow("fixedFMT") << QVariant(QString("1.0000000001")) << ftFMTBcd << "fixedFMT" << "1.0000000001";
    QTest::newRow("money") << QVariant(QString("3.5000")) << ftCurrency << "r8" << "3.5000";
    // Booleans are upper-case, dates are written without separators, times as hours, minutes,
    // seconds and three millisecond digits, and date-times join both with a T and colons.
    QTest::newRow("boolean") << QVariant(false) << ftBoolean << "boolean" << "FALSE";
    QTest::newRow("date") << QVariant(QDate(2004, 3, 5)) << ftDate << "date" << "20040305";
    QTest::newRow("time") << QVariant(QTime(14, 5, 9, 7)) << ftTime << "time" << "140509007";
    QTest::newRow("date and time") << QVariant(wallClock(2004, 3, 5, 14, 5, 9, 123)) << ftDateTime << "dateTime"
                                   << "20040305T14:05:09123";
    QTest::newRow("timestamp") << QVariant(wallClock(2004, 3, 5)) << ftTimeStamp << "SQLdateTime" << "20040305T00:00:00000";
    // Binary values and memos are base64 text; a memo is first encoded as UTF-8. A null value
    // gives a null QString.
    QTest::newRow("blob") << QVariant(QByteArray("\x00\xFF", 2)) << ftBlob << "bin.hex" << "AP8=";
    QTest::newRow("memo as UTF-8") << QVariant(QString("ä")) << ftMemo << "bin.hex" << "w6Q=";
    QTest::newRow("null") << QVariant() << ftInteger << "i4" << QString();
}

void TestCustomDataAccessFormat::packetValueForms()
{
    QFETCH(QVariant, value);
    QFETCH(TFieldType, type);
    QFETCH(QString, code);
    QFETCH(QString, text);
    QCOMPARE(XmlDataPacketWriter::fieldTypeCode(type), code);
    QCOMPARE(XmlDataPacketWriter::valueText(value, type), text);
}

void TestCustomDataAccessFormat::packetAttributeNames_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("attribute");
    // attributeName keeps letters, umlauts included, and replaces each other character with _x,
    // four hex digits of its UTF-16 code and _, as a blank becoming _x0020_; a leading digit is
    // replaced too.
    QTest::newRow("plain") << "NAME" << "NAME";
    QTest::newRow("umlaut") << "Größe" << "Größe";
    QTest::newRow("blank") << "a b" << "a_x0020_b";
    QTest::newRow("digit first") << "1X" << "_x0031_X";
    QTest::newRow("expression") << "COUNT(*)" << "COUNT_x0028__x002A__x0029_";
    QTest::newRow("underscore") << "A_B" << "A_B";
    // An underscore followed by x is itself encoded as _x005F_, so the result cannot be read as an
    // escape; an empty name becomes _x0000_.
    QTest::newRow("underscore before x") << "_x" << "_x005F_x";
    QTest::newRow("colon") << "a:b" << "a_x003A_b";
    QTest::newRow("empty") << "" << "_x0000_";
}

void TestCustomDataAccessFormat::packetAttributeNames()
{
    QFETCH(QString, column);
    QFETCH(QString, attribute);
    QCOMPARE(XmlDataPacketWriter::attributeName(column), attribute);
}

// A writer given two fields, then begin and finish with no rows, must still produce the full
// metadata: the string field gets WIDTH from its size, the integer none, and ROWDATA stays empty.
void TestCustomDataAccessFormat::packetOfNoRows()
{
    QBuffer buffer;
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    TFieldDesc number;
    number.name = QStringLiteral("NR");
    number.type = ftInteger;
    TFieldDesc name;
    name.name = QStringLiteral("NAME");
    name.type = ftString;
    name.size = 40;
    XmlDataPacketWriter writer(buffer, {number, name});
    writer.begin();
    QVERIFY(writer.finish());
    QCOMPARE(buffer.data(), QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
                                       "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
                                       "<FIELD attrname=\"NR\" fieldtype=\"i4\"/>"
                                       "<FIELD attrname=\"NAME\" fieldtype=\"string\" WIDTH=\"40\"/>"
                                       "</FIELDS><PARAMS/></METADATA><ROWDATA/></DATAPACKET>\n"));
}

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication; the moc include is needed because
// the Q_OBJECT class is declared in this file.
QTEST_GUILESS_MAIN(TestCustomDataAccessFormat)
#include "tst_customdataaccess_format.moc"
