// Numbers and column names on their way through the table transfer object,
// on an embedded Firebird database and on the MariaDB test server: the query
// export and FieldAsString give numbers in the user's locale while the table
// file stays German; the import reads "," as the decimal separator and "."
// only as German grouping; the header of an import file selects table
// columns and never becomes part of the statement. A value the column
// cannot take as it is (a number beyond its range, nan, a date with a
// two-digit year, on MariaDB also a text longer than its column when the
// session is not strict) refuses its record instead of storing another value.

#include "db/DatabaseKind.h"
#include "exchange/CustomDataAccess.h"

#include "TransferTestSupport.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>

using namespace TransferTestSupport;

namespace {

// Sets the default locale for one scope.
class LocaleScope
{
public:
    // m_previous is built before this body runs, so it holds the default locale in force before
    // the change. The destructor puts that locale back even when a failing QCOMPARE returns early
    // from the test, so the next row starts with the locale it had before.
    explicit LocaleScope(const QLocale &locale) { QLocale::setDefault(locale); }
    ~LocaleScope() { QLocale::setDefault(m_previous); }
    // Copying is deleted so only one object restores the saved locale; a copy would restore it a
    // second time at its own end.
    LocaleScope(const LocaleScope &) = delete;
    LocaleScope &operator=(const LocaleScope &) = delete;

private:
    QLocale m_previous;
};

// Data rows store the backend as an int column, and each test casts it back with Backend(backend)
// before passing it to open().
enum Backend { Firebird, MariaDb };

} // namespace

// Each test opens its own connection and transfer object through open() (via OPEN_OR_SKIP), and
// cleanup() discards them after every data row, so no row sees another row's tables or files.
class TestCustomDataAccessNumbers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void queryExportFollowsTheLocale_data();
    void queryExportFollowsTheLocale();
    void tableExportStaysGerman_data();
    void tableExportStaysGerman();
    void fieldAsStringOutsideTheResultIsEmpty();

    void importReadsGermanNumbers_data();
    void importReadsGermanNumbers();
    void importRefusesAFirstColumnTheTableLacks_data();
    void importRefusesAFirstColumnTheTableLacks();
    void importUsesTheCatalogueSpelling_data();
    void importUsesTheCatalogueSpelling();
    void importRefusesWhatItCannotStoreExactly_data();
    void importRefusesWhatItCannotStoreExactly();

private:
    // A fresh connection and transfer object of `backend`; false (and a skip) without a server.
    bool open(Backend backend);
    // The trailing slash is needed because file paths are built by appending a bare name, e.g.
    // folder() + "q.csv".
    QString folder() const { return m_dir->path() + u'/'; }

    // Stays empty when no MariaDB test server is configured; open(), OPEN_OR_SKIP and
    // cleanupTestCase() all treat an empty name as "no server".
    QString m_database;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<SqlConnection> m_connection;
    // Declared after m_connection, and both cleanup() and open() reset it first, because it is
    // constructed with the raw pointer m_connection.get() and must not outlive that connection.
    std::unique_ptr<TCustomDataAccess> m_access;
};

// Creates one MariaDB database for the whole run; the rows share it, and open() empties it for
// each row.
void TestCustomDataAccessNumbers::initTestCase()
{
    if (!MariaDbTestServer::configured())
        return;
    // The process id keeps concurrent runs apart, e.g. pid 4242 gives quendra_numbers_4242; a
    // leftover database of that name is dropped first.
    m_database = QStringLiteral("quendra_numbers_%1").arg(QCoreApplication::applicationPid());
    SqlConnection admin;
    openMariaDb(admin);
    exec(admin, QStringLiteral("DROP DATABASE IF EXISTS %1").arg(m_database));
    exec(admin, QStringLiteral("CREATE DATABASE %1 CHARACTER SET utf8mb4").arg(m_database));
}

// Uses the same empty-name check as initTestCase, so nothing is dropped when no database was
// created.
void TestCustomDataAccessNumbers::cleanupTestCase()
{
    if (m_database.isEmpty())
        return;
    SqlConnection admin;
    openMariaDb(admin);
    exec(admin, QStringLiteral("DROP DATABASE IF EXISTS %1").arg(m_database));
}

void TestCustomDataAccessNumbers::cleanup()
{
    // The transfer object goes first because it holds a pointer into the connection; the temporary
    // folder goes last.
    m_access.reset();
    m_connection.reset();
    m_dir.reset();
}

// Every call gets a new temporary folder. Firebird gets a new database file inside that folder,
// while MariaDB reuses the run's database after dropping its tables. In both cases the global
// database kind is set before the transfer object is built. It returns false when the folder
// cannot be made or there is no MariaDB database.
bool TestCustomDataAccessNumbers::open(Backend backend)
{
    m_access.reset();
    m_connection.reset();
    m_dir = std::make_unique<QTemporaryDir>();
    // A failure here is not a skip: OPEN_OR_SKIP only skips for MariaDB without a server and
    // otherwise fails the test.
    if (!m_dir->isValid())
        return false;
    m_connection = std::make_unique<SqlConnection>();
    if (backend == Firebird) {
        QDir(m_dir->path()).mkdir(QStringLiteral("db"));
        openFirebird(*m_connection, m_dir->filePath(QStringLiteral("db/test.fdb")));
        SetCurrentDatabaseKind(dkInterbase);
    } else {
        if (m_database.isEmpty())
            return false;
        openMariaDb(*m_connection, m_database);
        // Each MariaDB row re-creates tables such as ZAHLEN or KUNDEN, so the tables of the
        // previous row must be gone first.
        for (const QString &table : m_connection->tableNames(false))
            exec(*m_connection, QStringLiteral("DROP TABLE `%1`").arg(table));
        SetCurrentDatabaseKind(dkMySQL);
    }
    m_access = std::make_unique<TCustomDataAccess>(m_connection.get());
    return true;
}

// The skip branch is taken only for MariaDB when m_database is empty; any other false from open()
// fails the row. The do/while(false) lets the macro stand as one statement followed by a
// semicolon.
#define OPEN_OR_SKIP(backend)                                                                                     \
    do {                                                                                                          \
        if (!open(backend)) {                                                                                     \
            if ((backend) == MariaDb && m_database.isEmpty())                                                     \
                QUENDRA_SKIP_WITHOUT_MARIADB();                                                                   \
            QFAIL("the database could not be set up");                                                            \
        }                                                                                                         \
    } while (false)

// ---- Export ---------------------------------------------------------------------

void TestCustomDataAccessNumbers::queryExportFollowsTheLocale_data()
{
    QTest::addColumn<int>("backend");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QByteArray>("expected");

    // Expected bytes for the one record: no header line, each number in the locale's form,
    // NUMERIC(18,4) with all four decimals (1234,5000), and the integer 1234567 with no group
    // separator.
    QTest::newRow("firebird german") << int(Firebird) << "de_DE" << QByteArray("1;1234,5;-0,125;1234,5000;1234567\r\n");
    QTest::newRow("firebird us") << int(Firebird) << "en_US" << QByteArray("1;1234.5;-0.125;1234.5000;1234567\r\n");
    QTest::newRow("mariadb german") << int(MariaDb) << "de_DE" << QByteArray("1;1234,5;-0,125;1234,5000;1234567\r\n");
    QTest::newRow("mariadb us") << int(MariaDb) << "en_US" << QByteArray("1;1234.5;-0.125;1234.5000;1234567\r\n");
}

void TestCustomDataAccessNumbers::queryExportFollowsTheLocale()
{
    QFETCH(int, backend);
    QFETCH(QString, locale);
    QFETCH(QByteArray, expected);
    OPEN_OR_SKIP(Backend(backend));
    exec(*m_connection, QStringLiteral("create table ZAHLEN (ID INTEGER, D DOUBLE PRECISION, E DOUBLE PRECISION, "
                                       "N NUMERIC(18,4), I INTEGER)"));
    exec(*m_connection, QStringLiteral("insert into ZAHLEN values (1, 1234.5, -0.125, 1234.5, 1234567)"));

    // The locale is changed only after the table is filled, so just reading and exporting run
    // under it.
    const LocaleScope scope{QLocale(locale)};
    QVERIFY(m_access->Open(QStringLiteral("select * from ZAHLEN")));
    // Index 1 is column D. The expected value is the second ';' field of the expected line:
    // "1234,5" for de_DE and "1234.5" for en_US.
    QCOMPARE(m_access->FieldAsString(1), QString::fromLatin1(expected.split(';').at(1)));
    QString errorText;
    m_access->ExportQueryToCSV(folder() + QStringLiteral("q.csv"), -1, QStringLiteral(";"), false, errorText);
    // An empty errorText after the call is the success check for the export.
    QCOMPARE(errorText, QString());
    QCOMPARE(readBytes(folder() + QStringLiteral("q.csv")), expected);
}

void TestCustomDataAccessNumbers::tableExportStaysGerman_data()
{
    QTest::addColumn<int>("backend");
    QTest::addColumn<QString>("locale");
    // Builds four rows, each backend with both locales. All four expect the same German bytes.
    for (const auto &[backend, name] : {std::pair(Firebird, "firebird"), std::pair(MariaDb, "mariadb")}) {
        for (const char *locale : {"de_DE", "en_US"})
            QTest::addRow("%s %s", name, locale) << int(backend) << QString::fromLatin1(locale);
    }
}

void TestCustomDataAccessNumbers::tableExportStaysGerman()
{
    QFETCH(int, backend);
    QFETCH(QString, locale);
    OPEN_OR_SKIP(Backend(backend));
    exec(*m_connection, QStringLiteral("create table ZAHLEN (ID INTEGER, D DOUBLE PRECISION, N NUMERIC(18,4))"));
    exec(*m_connection, QStringLiteral("insert into ZAHLEN values (1, 1234.5, -0.125)"));

    const LocaleScope scope{QLocale(locale)};
    QVERIFY(m_access->ExportTableToCSV(folder(), QStringLiteral("ZAHLEN"), QString(), true));
    // Whatever the locale, the table file uses commas: 1234,5 for D and -0,1250 for N with its
    // four decimals. In the header only the first name is quoted.
    QCOMPARE(readBytes(folder() + QStringLiteral("ZAHLEN.csv")), QByteArray("\"ID\";D;N\r\n1;1234,5;-0,1250\r\n"));
}

// Exercises FieldAsString before a query, after CloseQuery and with indexes outside 0..1. Each
// case must give an empty string rather than fail.
void TestCustomDataAccessNumbers::fieldAsStringOutsideTheResultIsEmpty()
{
    OPEN_OR_SKIP(Firebird);
    // No query open yet.
    QCOMPARE(m_access->FieldAsString(0), QString());
    QCOMPARE(m_access->FieldAsString(-1), QString());
    // RDB$DATABASE is Firebird's one-row system table, so the query has exactly two columns, D at
    // 0 and S at 1; index 2 is the first past the end.
    QVERIFY(m_access->Open(QStringLiteral("select 1.5e0 as D, 'x' as S from RDB$DATABASE")));
    QCOMPARE(m_access->FieldAsString(1), QStringLiteral("x"));
    QCOMPARE(m_access->FieldAsString(2), QString());
    QCOMPARE(m_access->FieldAsString(-1), QString());
    QCOMPARE(m_access->FieldAsString(1000), QString());
    m_access->CloseQuery();
    QCOMPARE(m_access->FieldAsString(0), QString());
}

// ---- Import ---------------------------------------------------------------------

void TestCustomDataAccessNumbers::importReadsGermanNumbers_data()
{
    QTest::addColumn<int>("backend");
    QTest::addColumn<QByteArray>("field");
    QTest::addColumn<double>("expectedDouble");
    QTest::addColumn<QString>("expectedDecimal");

    // Each field is written into both D and N. The result expects 0 and "0.0000" when the point is
    // not read as German grouping ("1.5", "12.34", "0.125", "1234.5") and for "abc"; the record is
    // still imported in those cases.
    const struct {
        const char *name;
        const char *field;
        double number;
        const char *decimal;
    } cases[] = {
        {"decimal comma", "1,234", 1.234, "1.2340"},
        {"grouped thousands", "1.234", 1234, "1234.0000"},
        {"grouped with decimals", "1.234,5", 1234.5, "1234.5000"},
        {"two groups", "-1.234.567,25", -1234567.25, "-1234567.2500"},
        {"plain", "-0,125", -0.125, "-0.1250"},
        {"point before three digits is no group", "0.125", 0, "0.0000"},
        {"point as decimal", "1.5", 0, "0.0000"},
        {"point before two digits", "12.34", 0, "0.0000"},
        {"C form", "1234.5", 0, "0.0000"},
        {"no number", "abc", 0, "0.0000"},
    };
    // Every case runs once per backend, ten rows each.
    for (const auto &[backend, name] : {std::pair(Firebird, "firebird"), std::pair(MariaDb, "mariadb")}) {
        for (const auto &c : cases)
            QTest::addRow("%s: %s", name, c.name)
                << int(backend) << QByteArray(c.field) << c.number << QString::fromLatin1(c.decimal);
    }
}

void TestCustomDataAccessNumbers::importReadsGermanNumbers()
{
    QFETCH(int, backend);
    QFETCH(QByteArray, field);
    QFETCH(double, expectedDouble);
    QFETCH(QString, expectedDecimal);
    OPEN_OR_SKIP(Backend(backend));
    exec(*m_connection, QStringLiteral("create table ZAHLEN (ID INTEGER, D DOUBLE PRECISION, N NUMERIC(18,4))"));
    // The file form is German whatever the user's locale is.
    const LocaleScope scope{QLocale(QLocale::English, QLocale::UnitedStates)};
    // The file has the header ID;D;N and one record whose field goes into both D and N, e.g.
    // "1;1,234;1,234".
    QVERIFY(writeBytes(folder() + QStringLiteral("ZAHLEN.csv"), "ID;D;N\r\n1;" + field + ';' + field + "\r\n"));

    TImportResult result;
    m_access->ImportTableFromCSV(folder(), QStringLiteral("ZAHLEN"), true, result);
    QCOMPARE(result.Imported, 1);
    const QList<QVariantList> rows = rowsOf(*m_connection, QStringLiteral("select D, N from ZAHLEN"));
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0][0].toDouble(), expectedDouble);
    // N is read back as the server's text, always with a point and four decimals, e.g.
    // "-1234567.2500".
    QCOMPARE(rows[0][1].toString(), expectedDecimal);
}

// Each header's first name is no column of KUNDEN: a text that would end a column list and add a
// select if pasted into an insert, an unknown name, and an empty name.
void TestCustomDataAccessNumbers::importRefusesAFirstColumnTheTableLacks_data()
{
    QTest::addColumn<int>("backend");
    QTest::addColumn<QString>("firstColumn");
    QTest::addColumn<QString>("line");

    for (const auto &[backend, name] : {std::pair(Firebird, "firebird"), std::pair(MariaDb, "mariadb")}) {
        // Each server needs its own one-row source for the select in the header: RDB$DATABASE on
        // Firebird and DUAL on MariaDB.
        const QString selectFrom = backend == Firebird ? QStringLiteral("RDB$DATABASE") : QStringLiteral("DUAL");
        QTest::addRow("%s: a statement in the header", name)
            << int(backend) << QStringLiteral("ID, NAME) select 999, CURRENT_USER from %1 -- ").arg(selectFrom)
            << QStringLiteral("1;eins");
        QTest::addRow("%s: an unknown name", name) << int(backend) << QStringLiteral("NUMMER") << QStringLiteral("1;eins");
        QTest::addRow("%s: an empty name", name) << int(backend) << QString() << QStringLiteral("1;eins");
    }
}

void TestCustomDataAccessNumbers::importRefusesAFirstColumnTheTableLacks()
{
    QFETCH(int, backend);
    QFETCH(QString, firstColumn);
    QFETCH(QString, line);
    OPEN_OR_SKIP(Backend(backend));
    exec(*m_connection, QStringLiteral("create table KUNDEN (ID INTEGER, NAME VARCHAR(40))"));
    exec(*m_connection, QStringLiteral("insert into KUNDEN values (7, 'vorher')"));
    // With an empty first column the header is just ";NAME". The header is cp1252-encoded like the
    // rest of the file.
    QVERIFY(writeBytes(folder() + QStringLiteral("KUNDEN.csv"),
                       cp1252(firstColumn + QStringLiteral(";NAME\r\n") + line + QStringLiteral("\r\n"))));

    TImportResult result;
    // The import must raise an error that quotes the offending name in German quotation marks „…“
    // and names the table.
    const std::optional<QString> error =
        errorOf([&] { m_access->ImportTableFromCSV(folder(), QStringLiteral("KUNDEN"), true, result); });
    QVERIFY(error.has_value());
    QVERIFY2(error->contains(QStringLiteral("„") + firstColumn + QStringLiteral("“")), qPrintable(*error));
    QVERIFY2(error->contains(QStringLiteral("KUNDEN")), qPrintable(*error));
    // Nothing counts as imported or as a record error, because the file is refused as a whole.
    QCOMPARE(result.Imported, 0);
    QCOMPARE(result.OtherErrors, 0);
    // The row inserted before the import must be the only row, so the header's select never ran.
    QCOMPARE(rowsOf(*m_connection, QStringLiteral("select ID, NAME from KUNDEN")),
             QList<QVariantList>({{7, QStringLiteral("vorher")}}));
    // Only KUNDEN.csv may carry the table's name in the folder, so no error file or log was
    // written for KUNDEN.
    QCOMPARE(entriesOf(m_dir->path()).filter(QStringLiteral("KUNDEN")), QStringList({QStringLiteral("KUNDEN.csv")}));
    QVERIFY(m_access->IsEmpty());
}

// Header names differ from the catalogue in case, and on MariaDB they need quoting; the import
// must still match each one to its column.
void TestCustomDataAccessNumbers::importUsesTheCatalogueSpelling_data()
{
    QTest::addColumn<int>("backend");
    QTest::addColumn<QString>("create");
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<QString>("select");

    // Firebird stores the unquoted names as ID and NAME, while the header gives id and name.
    QTest::newRow("firebird: lower-case header")
        << int(Firebird) << QStringLiteral("create table KUNDEN (ID INTEGER, NAME VARCHAR(40))")
        << QByteArray("id;name") << QStringLiteral("select ID, NAME from KUNDEN");
    // Names that only stand in a statement quoted: a reserved word and a blank.
    QTest::newRow("mariadb: reserved word and blank")
        << int(MariaDb) << QStringLiteral("create table KUNDEN (`order` INTEGER, `Name des Kunden` VARCHAR(40))")
        << QByteArray("ORDER;NAME DES KUNDEN") << QStringLiteral("select `order`, `Name des Kunden` from KUNDEN");
    // A second column that is not the table's is left out, as always.
    QTest::newRow("mariadb: a statement in a later column is dropped")
        << int(MariaDb) << QStringLiteral("create table KUNDEN (id INTEGER, name VARCHAR(40))")
        << QByteArray("Id;Name;X) values (1, 2); drop table KUNDEN; --")
        << QStringLiteral("select id, name from KUNDEN");
}

void TestCustomDataAccessNumbers::importUsesTheCatalogueSpelling()
{
    QFETCH(int, backend);
    QFETCH(QString, create);
    QFETCH(QByteArray, header);
    QFETCH(QString, select);
    OPEN_OR_SKIP(Backend(backend));
    exec(*m_connection, create);
    // Every record has a third field ("x", "y"). Only the third header entry names that field, and
    // it is no column of the table, so the field is not stored.
    QVERIFY(writeBytes(folder() + QStringLiteral("KUNDEN.csv"), header + "\r\n1;eins;x\r\n2;zwei;y\r\n"));

    TImportResult result;
    m_access->ImportTableFromCSV(folder(), QStringLiteral("KUNDEN"), true, result);
    // Both records must go in without errors; the select then also shows that KUNDEN still exists.
    QCOMPARE(result.Imported, 2);
    QCOMPARE(result.OtherErrors, 0);
    // " order by 1" sorts by the first column, which is the ID column in each of the three
    // selects.
    QCOMPARE(rowsOf(*m_connection, select + QStringLiteral(" order by 1")),
             QList<QVariantList>({{1, QStringLiteral("eins")}, {2, QStringLiteral("zwei")}}));
}

void TestCustomDataAccessNumbers::importRefusesWhatItCannotStoreExactly_data()
{
    QTest::addColumn<int>("backend");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QByteArray>("field");
    QTest::addColumn<QString>("reason");   // a part of the log's reason; empty: the server's own
    QTest::addColumn<QString>("stored");   // the value read back (as text) when the record is not refused

    // A null reason with a stored value means the field is accepted; an empty reason means refused
    // with the server's own message. Worked limits: 9223372036854775807 is the largest BIGINT and
    // -9223372036854775809 is one below the smallest; 3000000000 is beyond INTEGER's 2147483647;
    // 1e400 is above the double maximum and 1e-400 below its smallest positive value; "5.3.2004"
    // reads as day.month.year; T holds five characters, so "abcdefgh" is too long.
    const struct {
        const char *name;
        const char *column;
        const char *field;
        const char *reason;
        const char *stored;
    } cases[] = {
        {"BIGINT beyond 64 bits", "B", "99999999999999999999", "für eine ganze Zahl zu groß", nullptr},
        {"BIGINT below 64 bits", "B", "-9223372036854775809", "für eine ganze Zahl zu groß", nullptr},
        {"BIGINT at its limit", "B", "9223372036854775807", nullptr, "9223372036854775807"},
        {"INTEGER beyond its column", "I", "3000000000", "", nullptr},
        {"DOUBLE beyond its range", "D", "1e400", "außerhalb des Zahlenbereichs", nullptr},
        {"DOUBLE that would become 0", "D", "1e-400", "außerhalb des Zahlenbereichs", nullptr},
        {"nan", "D", "nan", "keine Zahl, die gespeichert werden kann", nullptr},
        {"inf", "D", "inf", "keine Zahl, die gespeichert werden kann", nullptr},
        {"-inf into a whole number", "B", "-inf", "keine Zahl, die gespeichert werden kann", nullptr},
        {"two-digit year", "DT", "05.03.04", "kein vierstelliges Jahr", nullptr},
        {"two-digit year, one-digit day", "DT", "5.3.04", "kein vierstelliges Jahr", nullptr},
        {"five-digit year", "DT", "05.03.20041", "kein vierstelliges Jahr", nullptr},
        {"one-digit day and month", "DT", "5.3.2004", nullptr, "2004-03-05"},
        {"text longer than its column", "T", "abcdefgh", "", nullptr},
        {"text that fits", "T", "abcde", nullptr, "abcde"},
    };
    // Fifteen cases per backend, thirty rows in all.
    for (const auto &[backend, name] : {std::pair(Firebird, "firebird"), std::pair(MariaDb, "mariadb")}) {
        for (const auto &c : cases)
            QTest::addRow("%s: %s", name, c.name)
                << int(backend) << QString::fromLatin1(c.column) << QByteArray(c.field)
                << (c.reason ? QString::fromUtf8(c.reason) : QString()) << (c.stored ? QString::fromLatin1(c.stored) : QString());
    }
}

void TestCustomDataAccessNumbers::importRefusesWhatItCannotStoreExactly()
{
    QFETCH(int, backend);
    QFETCH(QString, column);
    QFETCH(QByteArray, field);
    QFETCH(QString, reason);
    QFETCH(QString, stored);
    OPEN_OR_SKIP(Backend(backend));
    exec(*m_connection, QStringLiteral("create table WERTE (ID INTEGER, I INTEGER, B BIGINT, D DOUBLE PRECISION, "
                                       "DT DATE, T VARCHAR(5))"));
    // A server that is not strict would cut or clamp: the import is strict itself.
    if (backend == MariaDb)
        exec(*m_connection, QStringLiteral("SET SESSION sql_mode = ''"));
    // Records 1 and 3 leave the column empty, and record 2 carries the field. A refusal must
    // therefore keep exactly IDs 1 and 3 and leave the third record's import intact.
    QVERIFY(writeBytes(folder() + QStringLiteral("WERTE.csv"),
                       "ID;" + column.toLatin1() + "\r\n1;\r\n2;" + field + "\r\n3;\r\n"));

    TImportResult result;
    m_access->ImportTableFromCSV(folder(), QStringLiteral("WERTE"), true, result);
    const QString select = QStringLiteral("select ID, %1 from WERTE order by ID").arg(column);
    const QList<QVariantList> rows = rowsOf(*m_connection, select);
    // The accepted path. The second row holds the field; a date is compared in ISO form, e.g.
    // "2004-03-05".
    if (!stored.isNull()) {
        QCOMPARE(result.Imported, 3);
        QCOMPARE(result.OtherErrors, 0);
        QCOMPARE(rows.size(), 3);
        const QVariant value = rows[1][1];
        QCOMPARE(value.typeId() == QMetaType::QDate ? value.toDate().toString(Qt::ISODate) : value.toString(), stored);
        return;
    }
    // The refused path. Records 1 and 3 are stored, record 2 counts as one error, and the second
    // row read back has ID 3.
    QCOMPARE(result.Imported, 2);
    QCOMPARE(result.OtherErrors, 1);
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[1][0].toInt(), 3);
    // The record goes to the error file, and the log says why.
    QCOMPARE(readBytes(folder() + QStringLiteral("WERTE_Error.csv")),
             QByteArray("\"ID\";" + column.toLatin1() + "\r\n2;" + field + "\r\n"));
    // The reasons contain ü, ß and ä, and the log is decoded as Latin-1 before they are searched
    // for.
    const QString log = QString::fromLatin1(readBytes(folder() + QStringLiteral("WERTE.Log")));
    QVERIFY2(log.startsWith(QStringLiteral("RecordNr: 1 - Error: ")), qPrintable(log));
    if (!reason.isEmpty()) {
        QVERIFY2(log.contains(QStringLiteral("Zeile 3: ")) && log.contains(reason)
                     && log.contains(QString::fromLatin1(field)),
                 qPrintable(log));
    }
    // The row set the session's sql_mode to '' beforehand, and the import must leave it at that
    // value.
    if (backend == MariaDb) {
        // The session's own mode is back.
        QCOMPARE(rowsOf(*m_connection, QStringLiteral("select @@SESSION.sql_mode")),
                 QList<QVariantList>({{QString()}}));
    }
}

// QTEST_GUILESS_MAIN runs the tests with a QCoreApplication, since nothing here needs widgets.
QTEST_GUILESS_MAIN(TestCustomDataAccessNumbers)
#include "tst_customdataaccess_numbers.moc"
