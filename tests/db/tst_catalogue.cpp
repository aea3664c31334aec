/*
 * Tests ListTableNames and the parameter setters against a RecordingDriver, which answers from
 * canned results and logs every call. The listing tests build a connection through
 * CatalogueFixture, give the driver its table lists and canned answers, and then compare the
 * caller's list with the driver log. The setter tests call each Set*Param on a bare TParam and
 * check its field type, its QVariant type and when it becomes NULL. SetLobParam reads the global
 * current database kind, so cleanup puts that global back after each test.
 */
#include "common/Error.h"
#include "db/Catalogue.h"
#include "db/ConnectionSetup.h"
#include "db/ParamSetters.h"
#include "db/SqlConnection.h"
#include "support/RecordingDriver.h"

#include <QTest>
#include <cmath>
#include <limits>

namespace {

// The canned answer is found by this exact text. The owner is bound to the "?" marker, which is
// why the log shows it as "query: 'SCOTT'".
const QString SynonymQuery = QStringLiteral("select synonym_name from all_synonyms where owner = ?");

// Each test gets a fresh driver and connection. The backend override is set before open(), so open
// reaches the recording driver and not a real client library.
struct CatalogueFixture {
    std::shared_ptr<RecordingDriver> driver = std::make_shared<RecordingDriver>();
    SqlConnection connection;

    // The user matters only for Oracle, whose synonym query uses it upper-cased as the owner.
    CatalogueFixture(DatabaseKind kind, const QString &user = QStringLiteral("scott"))
    {
        ConnectionDefaults defaults;
        // The password and defaults are irrelevant here, because the recording driver checks no
        // login.
        SetupConnection(connection, kind, QStringLiteral("db"), user, QStringLiteral("pw"), QString(), defaults);
        connection.setBackendOverride(driver);
        connection.open();
        // Drops the calls made by open(), so a test's log holds only what ListTableNames did.
        driver->clearLog();
    }
};

// Builds the expected setter results as UTC values, since the setters mark their timestamps
// Qt::UTC. For example, wallClock(2004, 3, 5, 14, 5, 9) is 2004-03-05 14:05:09 UTC.
QDateTime wallClock(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC);
}

} // namespace

class TstCatalogue : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void noConnection();
    void tablesAndSystemTables_data();
    void tablesAndSystemTables();
    void oracleSynonyms_data();
    void oracleSynonyms();
    void oracleSynonymQueryFails();
    void tableListFails();
    void sqlServerRemovals_data();
    void sqlServerRemovals();

    void integerParam_data();
    void integerParam();
    void floatParam();
    void timestampFromDayCount_data();
    void timestampFromDayCount();
    void timestampFromDateTime_data();
    void timestampFromDateTime();
    void dayCountRoundTrip_data();
    void dayCountRoundTrip();
    void stringParam_data();
    void stringParam();
    void lobParam_data();
    void lobParam();
    void lobParamRefusesUnencodableText();
};

void TstCatalogue::cleanup()
{
    // lobParam changes the global kind through SetCurrentDatabaseKind. Resetting it here keeps
    // that change from leaking into later tests.
    SetCurrentDatabaseKind(dkInterbase);
}

// ---- ListTableNames ---------------------------------------------------------

void TstCatalogue::noConnection()
{
    // With a null connection the list is left as it was, and nothing is thrown.
    QStringList list{QStringLiteral("kept")};
    ListTableNames(nullptr, list, true);
    QCOMPARE(list, QStringList{"kept"});
}

void TstCatalogue::tablesAndSystemTables_data()
{
    // Passed as the second argument of setTables. The driver hands it out only when system tables
    // are asked for.
    QTest::addColumn<QStringList>("systemList");   // what the driver gives for system tables
    QTest::addColumn<bool>("systemTables");
    QTest::addColumn<QStringList>("expected");
    // The driver calls expected in order: "tables", then "system tables" when asked for.
    QTest::addColumn<QStringList>("log");

    // The system list goes unread when systemTables is false. New names are appended after the
    // caller's own entry "earlier", which is kept.
    QTest::newRow("tables only") << QStringList{"RDB$FIELDS"} << false << QStringList{"earlier", "ARTIKEL", "KUNDE"}
                                 << QStringList{"tables"};
    QTest::newRow("system tables after the tables")
        << QStringList{"RDB$FIELDS", "RDB$RELATIONS"} << true
        << QStringList{"earlier", "ARTIKEL", "KUNDE", "RDB$FIELDS", "RDB$RELATIONS"}
        << QStringList{"tables", "system tables"};
    // Names the tables call already gave are not appended a second time, so ARTIKEL and KUNDE
    // appear once.
    QTest::newRow("a driver listing everything with the system tables")
        << QStringList{"ARTIKEL", "KUNDE", "RDB$FIELDS"} << true << QStringList{"earlier", "ARTIKEL", "KUNDE", "RDB$FIELDS"}
        << QStringList{"tables", "system tables"};
}

void TstCatalogue::tablesAndSystemTables()
{
    QFETCH(QStringList, systemList);
    QFETCH(bool, systemTables);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, log);
    CatalogueFixture f(dkInterbase);
    f.driver->setTables({QStringLiteral("ARTIKEL"), QStringLiteral("KUNDE")}, systemList);
    QStringList list{QStringLiteral("earlier")};
    ListTableNames(&f.connection, list, systemTables);
    QCOMPARE(list, expected);
    QCOMPARE(f.driver->log(), log);
}

void TstCatalogue::oracleSynonyms_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<bool>("systemTables");
    QTest::addColumn<QString>("owner");
    QTest::addColumn<QStringList>("expected");

    // Synonyms come from the first column only; the OTHER values "x" and "y" are dropped. The
    // owner is the user upper-cased and quoted.
    QTest::newRow("synonyms after the tables") << "scott" << false << "'SCOTT'"
                                               << QStringList{"EMP", "DEPT", "S_EMP", "S_DEPT"};
    // The system table SYS_T goes between the tables and the synonyms.
    QTest::newRow("also with system tables") << "scott" << true << "'SCOTT'"
                                             << QStringList{"EMP", "DEPT", "SYS_T", "S_EMP", "S_DEPT"};
    // The upper-casing maps ü to Ü, so it covers more than ASCII.
    QTest::newRow("umlaut upper-cased") << QStringLiteral("müller") << false << QStringLiteral("'MÜLLER'")
                                        << QStringList{"EMP", "DEPT", "S_EMP", "S_DEPT"};
}

void TstCatalogue::oracleSynonyms()
{
    QFETCH(QString, user);
    QFETCH(bool, systemTables);
    QFETCH(QString, owner);
    QFETCH(QStringList, expected);
    CatalogueFixture f(dkOracle, user);
    f.driver->setTables({QStringLiteral("EMP"), QStringLiteral("DEPT")}, {QStringLiteral("SYS_T")});
    f.driver->answer(SynonymQuery, CannedResult::rowsOf({CannedResult::textColumn("SYNONYM_NAME"), CannedResult::textColumn("OTHER")},
                                                        {{"S_EMP", "x"}, {"S_DEPT", "y"}}));
    QStringList list;
    ListTableNames(&f.connection, list, systemTables);
    QCOMPARE(list, expected);
    QStringList log = {"tables"};
    if (systemTables)
        log.append(QStringLiteral("system tables"));
    // The synonym cursor is prepared, run with the owner and then closed, after the table calls.
    log << "prepare: " + SynonymQuery << "query: " + owner << "close";
    QCOMPARE(f.driver->log(), log);
}

// The synonym query's DbError reaches the caller with its native code, but the tables appended
// before it stay in the list.
void TstCatalogue::oracleSynonymQueryFails()
{
    CatalogueFixture f(dkOracle);
    f.driver->setTables({QStringLiteral("EMP")});
    f.driver->answer(SynonymQuery, CannedResult::failure(QStringLiteral("ORA-00942"), 942));
    QStringList list;
    try {
        ListTableNames(&f.connection, list, false);
        QFAIL("the error of the synonym query was not reported");
    } catch (const DbError &error) {
        QCOMPARE(error.nativeCode(), 942);
    }
    QCOMPARE(list, QStringList{"EMP"});
}

// When the table call fails, the exception propagates and the caller's list is left as it was.
void TstCatalogue::tableListFails()
{
    CatalogueFixture f(dkMSSQL);
    f.driver->failTables(QStringLiteral("connection lost"));
    QStringList list{QStringLiteral("earlier")};
    QVERIFY_THROWS_EXCEPTION(DbError, ListTableNames(&f.connection, list, false));
    QCOMPARE(list, QStringList{"earlier"});
}

void TstCatalogue::sqlServerRemovals_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("tables");
    QTest::addColumn<bool>("systemTables");
    QTest::addColumn<QStringList>("expected");

    // On SQL Server without system tables, these replication and server names are dropped.
    // Contacts stays, while Cont_X goes.
    const QStringList mixed = {"MSmerge_contents", "conflict_A_B", "DTPROPERTIES", "Contacts", "Cont_X", "Kunde"};
    QTest::newRow("server objects removed") << int(dkMSSQL) << mixed << false << QStringList{"Contacts", "Kunde"};
    QTest::newRow("nothing removed with system tables") << int(dkMSSQL) << mixed << true << mixed;
    QTest::newRow("nothing removed on interbase") << int(dkInterbase) << mixed << false << mixed;
    // Each fixed name is removed only at its first case-insensitive match. For example,
    // Dtproperties goes, but the later dtproperties stays.
    QTest::newRow("only the first of each name")
        << int(dkMSSQL)
        << QStringList{"Dtproperties", "Sysconstraints", "A", "dtproperties", "SYSSEGMENTS", "syssegments",
                       "msrepl_identity_range", "MSREPL_IDENTITY_RANGE", "sysconstraints"}
        << false << QStringList{"A", "dtproperties", "syssegments", "MSREPL_IDENTITY_RANGE", "sysconstraints"};
    // The prefix checks ignore case. Every name here except Keep starts with one of them.
    QTest::newRow("every prefix in any case")
        << int(dkMSSQL)
        << QStringList{"CONFLICT_x", "ctsv_1", "TSVW_2", "cont_3", "dyn_VIEW_4", "MSdynamicsnapshotJobs", "msmerge_tombstone",
                       "SysMergeArticles", "Keep"}
        << false << QStringList{"Keep"};
    // A near miss stays: a longer fixed name, a prefix not at the start, or a prefix lacking its
    // underscore or letters.
    QTest::newRow("names that only look alike stay")
        << int(dkMSSQL)
        << QStringList{"Dtproperties2", "xconflict_", "Cont", "Container", "Dyn_view", "Sysmerg", "Msmerge", "ctsv"}
        << false
        << QStringList{"Dtproperties2", "xconflict_", "Cont", "Container", "Dyn_view", "Sysmerg", "Msmerge", "ctsv"};
}

void TstCatalogue::sqlServerRemovals()
{
    QFETCH(int, kind);
    QFETCH(QStringList, tables);
    QFETCH(bool, systemTables);
    QFETCH(QStringList, expected);
    // Braces avoid the most vexing parse. With parentheses, "f(DatabaseKind(kind))" would declare
    // a function.
    CatalogueFixture f{DatabaseKind(kind)};
    f.driver->setTables(tables);
    QStringList list;
    ListTableNames(&f.connection, list, systemTables);
    QCOMPARE(list, expected);
}

// ---- parameter setters ------------------------------------------------------

void TstCatalogue::integerParam_data()
{
    QTest::addColumn<qint64>("value");
    QTest::addColumn<int>("type");

    // The type follows the int range. INT_MAX and INT_MIN still give ftInteger with a
    // QMetaType::Int value, and one step past either gives ftLargeint with a LongLong value.
    QTest::newRow("zero") << qint64(0) << int(ftInteger);
    QTest::newRow("negative") << qint64(-1) << int(ftInteger);
    QTest::newRow("largest 32-bit") << qint64(std::numeric_limits<int>::max()) << int(ftInteger);
    QTest::newRow("smallest 32-bit") << qint64(std::numeric_limits<int>::min()) << int(ftInteger);
    QTest::newRow("beyond 32 bits") << qint64(std::numeric_limits<int>::max()) + 1 << int(ftLargeint);
    QTest::newRow("below 32 bits") << qint64(std::numeric_limits<int>::min()) - 1 << int(ftLargeint);
    QTest::newRow("ten digits") << qint64(9999999999LL) << int(ftLargeint);
}

void TstCatalogue::integerParam()
{
    QFETCH(qint64, value);
    QFETCH(int, type);
    TParam param;
    // A text value set beforehand shows that the setter replaces both the value and its QVariant
    // type.
    param.value = QStringLiteral("earlier");
    SetIntegerParam(param, value);
    QCOMPARE(int(param.type), type);
    QCOMPARE(param.value.toLongLong(), value);
    QCOMPARE(param.value.typeId(), type == ftInteger ? int(QMetaType::Int) : int(QMetaType::LongLong));
}

void TstCatalogue::floatParam()
{
    TParam param;
    SetFloatParam(param, 1234.5);
    QCOMPARE(param.type, ftFloat);
    QCOMPARE(param.value.typeId(), int(QMetaType::Double));
    QCOMPARE(param.value.toDouble(), 1234.5);
    // Zero is a real value, not NULL, unlike a zero day count in SetTimestampParam.
    SetFloatParam(param, 0.0);
    QVERIFY(!param.isNull());
    QCOMPARE(param.value.toDouble(), 0.0);
}

void TstCatalogue::timestampFromDayCount_data()
{
    QTest::addColumn<double>("dayCount");
    QTest::addColumn<QDateTime>("expected");   // invalid: NULL

    // Day zero is 1899-12-30. A count of zero or below yields NULL, but the field type still
    // becomes ftTimeStamp.
    QTest::newRow("zero is no date") << 0.0 << QDateTime();
    QTest::newRow("negative") << -1.0 << QDateTime();
    QTest::newRow("negative fraction") << -0.5 << QDateTime();
    // Only the whole count is checked against zero. At 0.5 the date is day zero itself, at noon.
    QTest::newRow("noon of day zero") << 0.5 << wallClock(1899, 12, 30, 12);
    QTest::newRow("day one") << 1.0 << wallClock(1899, 12, 31);
    // 38051 days after day zero is 2004-03-05. 50709 s = 14 h (50400) + 5 min (300) + 9 s, which
    // gives 14:05:09.
    QTest::newRow("date and time") << 38051.0 + 50709.0 / 86400.0 << wallClock(2004, 3, 5, 14, 5, 9);
    QTest::newRow("milliseconds") << 38051.0 + 50709.123 / 86400.0 << wallClock(2004, 3, 5, 14, 5, 9, 123);
    // The fraction 0.9999999999 of 86,400,000 ms rounds to a whole day. Day 1 (1899-12-31) plus
    // that day is 1900-01-01 00:00.
    QTest::newRow("rounds up to the next day") << 1.9999999999 << wallClock(1900, 1, 1);
    QTest::newRow("last day") << 2958465.5 << wallClock(9999, 12, 31, 12);
    // 2958465 is 9999-12-31. Anything from the next day on, including infinity and NaN, yields
    // NULL.
    QTest::newRow("beyond the calendar") << 2958466.0 << QDateTime();
    QTest::newRow("huge") << 1e300 << QDateTime();
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << QDateTime();
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << QDateTime();
}

void TstCatalogue::timestampFromDayCount()
{
    QFETCH(double, dayCount);
    QFETCH(QDateTime, expected);
    TParam param;
    // Presetting another type shows that even the NULL result sets the type to ftTimeStamp.
    param.type = ftString;
    param.value = QStringLiteral("earlier");
    SetTimestampParam(param, dayCount);
    QCOMPARE(param.type, ftTimeStamp);
    QCOMPARE(param.isNull(), !expected.isValid());
    if (expected.isValid()) {
        QCOMPARE(param.value.typeId(), int(QMetaType::QDateTime));
        QCOMPARE(param.value.toDateTime(), expected);
        QCOMPARE(param.value.toDateTime().timeSpec(), Qt::UTC);
    }
}

void TstCatalogue::timestampFromDateTime_data()
{
    QTest::addColumn<QDateTime>("value");
    QTest::addColumn<QDateTime>("expected");   // invalid: NULL

    QTest::newRow("invalid") << QDateTime() << QDateTime();
    // Day zero itself and any earlier moment yield NULL. One millisecond later is kept.
    QTest::newRow("day zero") << wallClock(1899, 12, 30) << QDateTime();
    QTest::newRow("before day zero") << wallClock(1850, 6, 1, 10) << QDateTime();
    QTest::newRow("just after day zero") << wallClock(1899, 12, 30, 0, 0, 0, 1) << wallClock(1899, 12, 30, 0, 0, 0, 1);
    QTest::newRow("time of day zero") << wallClock(1899, 12, 30, 14, 5, 9) << wallClock(1899, 12, 30, 14, 5, 9);
    QTest::newRow("date and time") << wallClock(2004, 3, 5, 14, 5, 9, 7) << wallClock(2004, 3, 5, 14, 5, 9, 7);
    // The wall-clock reading is kept and relabelled UTC, not converted. So 01:00 at +02:00 stays
    // 01:00 UTC, rather than 23:00 the day before.
    QTest::newRow("local time kept as wall clock")
        << QDateTime(QDate(2004, 3, 5), QTime(14, 5, 9), Qt::LocalTime) << wallClock(2004, 3, 5, 14, 5, 9);
    QTest::newRow("offset kept as wall clock")
        << QDateTime(QDate(2004, 3, 5), QTime(1, 0), Qt::OffsetFromUTC, 7200) << wallClock(2004, 3, 5, 1);
}

void TstCatalogue::timestampFromDateTime()
{
    QFETCH(QDateTime, value);
    QFETCH(QDateTime, expected);
    TParam param;
    // A non-date value set beforehand shows that the setter overwrites it, or clears it for NULL.
    param.value = 17;
    SetTimestampParam(param, value);
    QCOMPARE(param.type, ftTimeStamp);
    QCOMPARE(param.isNull(), !expected.isValid());
    if (expected.isValid()) {
        QCOMPARE(param.value.toDateTime(), expected);
        QCOMPARE(param.value.toDateTime().timeSpec(), Qt::UTC);
    }
}

void TstCatalogue::dayCountRoundTrip_data()
{
    QTest::addColumn<double>("dayCount");
    QTest::addColumn<QDateTime>("dateTime");
    QTest::newRow("zero") << 0.0 << wallClock(1899, 12, 30);
    // Negative counts take the whole part as the day and count the fraction forward. For -1.25
    // that is day -1 (1899-12-29), then 0.25 × 24 h = 06:00.
    QTest::newRow("before day zero, time counted forward") << -1.25 << wallClock(1899, 12, 29, 6);
    QTest::newRow("first day of the calendar") << -693593.0 << wallClock(1, 1, 1);
    QTest::newRow("2004") << 38051.75 << wallClock(2004, 3, 5, 18);
}

void TstCatalogue::dayCountRoundTrip()
{
    QFETCH(double, dayCount);
    QFETCH(QDateTime, dateTime);
    QCOMPARE(DateTimeFromDayCount(dayCount), dateTime);
    // Both directions must be exact, so each pair is a lossless round trip.
    QCOMPARE(DayCountFromDateTime(dateTime), dayCount);
}

void TstCatalogue::stringParam_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("text") << QStringLiteral("Müller") << QStringLiteral("Müller");
    // Empty and null text both become an empty, non-null QString, never a NULL parameter.
    QTest::newRow("empty text") << QStringLiteral("") << QString();
    QTest::newRow("null text") << QString() << QString();
    // Blanks at either end are not trimmed.
    QTest::newRow("blanks kept") << QStringLiteral("  a ") << QStringLiteral("  a ");
}

void TstCatalogue::stringParam()
{
    QFETCH(QString, value);
    QFETCH(QString, expected);
    TParam param;
    SetStringParam(param, value);
    QCOMPARE(param.type, ftString);
    QVERIFY(!param.isNull());   // an empty text is no NULL
    QCOMPARE(param.value.typeId(), int(QMetaType::QString));
    QVERIFY(!param.value.toString().isNull());
    QCOMPARE(param.value.toString(), expected.isNull() ? QStringLiteral("") : expected);
}

void TstCatalogue::lobParam_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("currentKind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariant>("expected");

    const QString text = QStringLiteral("Größe €\r\n");
    const QVariant bytes = QVariant(QByteArray("Gr\xF6\xDF" "e \x80\r\n"));
    // Oracle gets ftOraClob and SQL Server gets ftMemo, both keeping the text. Interbase and MySQL
    // get ftBlob holding the text encoded to bytes. Setting a current kind that differs from kind
    // shows that an explicit kind wins.
    QTest::newRow("oracle") << int(dkOracle) << int(dkInterbase) << text << int(ftOraClob) << QVariant(text);
    QTest::newRow("sql server") << int(dkMSSQL) << int(dkInterbase) << text << int(ftMemo) << QVariant(text);
    QTest::newRow("interbase") << int(dkInterbase) << int(dkOracle) << text << int(ftBlob) << bytes;
    QTest::newRow("mysql") << int(dkMySQL) << int(dkOracle) << text << int(ftBlob) << bytes;
    // dkCurrent is resolved through the global that SetCurrentDatabaseKind set.
    QTest::newRow("current oracle") << int(dkCurrent) << int(dkOracle) << text << int(ftOraClob) << QVariant(text);
    QTest::newRow("current sql server") << int(dkCurrent) << int(dkMSSQL) << text << int(ftMemo) << QVariant(text);
    QTest::newRow("current mysql") << int(dkCurrent) << int(dkMySQL) << text << int(ftBlob) << bytes;
    // Characters read from Latin-1, including a zero byte, come back as the same four bytes.
    QTest::newRow("raw bytes survive") << int(dkInterbase) << int(dkInterbase)
                                       << QString::fromLatin1("\x00\x81\x9D\xFF", 4) << int(ftBlob)
                                       << QVariant(QByteArray("\x00\x81\x9D\xFF", 4));
    // A null QString becomes an empty, non-null text, so the parameter is not NULL.
    QTest::newRow("empty oracle text") << int(dkOracle) << int(dkInterbase) << QString() << int(ftOraClob)
                                       << QVariant(QStringLiteral(""));
}

void TstCatalogue::lobParam()
{
    QFETCH(int, kind);
    QFETCH(int, currentKind);
    QFETCH(QString, text);
    QFETCH(int, type);
    QFETCH(QVariant, expected);
    SetCurrentDatabaseKind(DatabaseKind(currentKind));
    TParam param;
    SetLobParam(param, text, DatabaseKind(kind));
    QCOMPARE(int(param.type), type);
    QCOMPARE(param.value, expected);
    QVERIFY(!param.isNull());
}

void TstCatalogue::lobParamRefusesUnencodableText()
{
    TParam param;
    param.value = QStringLiteral("earlier");
    // Text the byte encoding cannot hold throws QuendraError for a blob kind. The Oracle call
    // below then replaces the old value with the text as it is.
    QVERIFY_THROWS_EXCEPTION(QuendraError, SetLobParam(param, QStringLiteral("Haken ✓"), dkInterbase));
    // Oracle and SQL Server take the text itself.
    SetLobParam(param, QStringLiteral("Haken ✓"), dkOracle);
    QCOMPARE(param.value, QVariant(QStringLiteral("Haken ✓")));
}

QTEST_GUILESS_MAIN(TstCatalogue)
#include "tst_catalogue.moc"
