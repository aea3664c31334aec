/*
 * Tests how connections and sessions are set up for each database kind. SetupConnection turns a
 * kind, database, user, password and host, plus ConnectionDefaults, into TConnectionSettings, and
 * DetectDatabaseKind reads the kind back from the library name. SetupSession sends its options and
 * statements through a RecordingDriver, whose log is compared in order, and records the Oracle
 * server version in a global. Further tests cover reading and finding the defaults file, and
 * TdmDaten with its claim on the default connection. cleanup resets the Oracle version and the
 * current kind after each test.
 */
#include "app/TdmDaten.h"
#include "common/IniFile.h"
#include "db/BackendNames.h"
#include "db/ConnectionDefaults.h"
#include "db/ConnectionSetup.h"
#include "db/DefaultConnection.h"
#include "db/SqlConnection.h"
#include "support/RecordingDriver.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Test values: the real defaults are settings of the installation.
ConnectionDefaults testDefaults()
{
    // Distinct passwords show in the parameter lists which default was used. The MySQL one is
    // expected never to appear.
    ConnectionDefaults defaults;
    defaults.interbasePassword = QStringLiteral("ib-default");
    defaults.oraclePassword = QStringLiteral("ora-default");
    defaults.mySqlPassword = QStringLiteral("my-default");
    return defaults;
}

// Settings of an earlier profile that SetupConnection must replace or leave alone.
void fillWithStaleSettings(TConnectionSettings &settings)
{
    // Stale values show what SetupConnection replaces. The parameters are cleared, so Stale and
    // RowsetSize=20 never remain, and most kinds keep the connection name.
    settings.connectionName = QStringLiteral("stale connection");
    settings.driverName = QStringLiteral("stale driver");
    settings.libraryName = QStringLiteral("stale library");
    settings.vendorLib = QStringLiteral("stale client");
    settings.getDriverFunc = QStringLiteral("staleFunc");
    settings.params.setValue(QStringLiteral("Stale"), QStringLiteral("1"));
    settings.params.setValue(QStringLiteral("RowsetSize"), QStringLiteral("20"));
}

// The calls an Oracle SetupSession makes, in order: two driver options, a role named from the
// user, three session statements and the version query. The "close" of the version cursor is left
// off so that failure tests can cut the list.
const QStringList OracleSession = {
    "option 102=0",
    "option 205=10",
    "direct: set role ROLEscott",
    "direct: alter session set nls_date_format = \"DD-MM-YYYY HH24:MI:SS\"",
    "direct: alter session set nls_language = german",
    "direct: ALTER SESSION  set NLS_NUMERIC_CHARACTERS = \".,\"",
    "open: select version from v$instance",
};

const QString VersionQuery = QStringLiteral("select version from v$instance");

// The same pattern as in the catalogue tests. The global version is set to a left-over value, so
// each test can show that SetupSession replaces or clears it.
struct SessionFixture {
    std::shared_ptr<RecordingDriver> driver = std::make_shared<RecordingDriver>();
    SqlConnection connection;

    explicit SessionFixture(DatabaseKind kind, const QString &database = QStringLiteral("ORCL"))
    {
        // The user "scott" yields the role ROLEscott.
        SetupConnection(connection, kind, database, QStringLiteral("scott"), QStringLiteral("tiger"),
                        QStringLiteral("dbhost"), testDefaults());
        connection.setBackendOverride(driver);
        connection.open();
        driver->clearLog();
        // Left over from an earlier session; every SetupSession starts afresh.
        SetOracleServerVersion(QStringLiteral("left over"));
    }
};

} // namespace

class TstConnectionSetup : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void setupConnection_data();
    void setupConnection();
    void setupConnectionWithoutDefaults_data();
    void setupConnectionWithoutDefaults();
    void setupConnectionOtherCode_data();
    void setupConnectionOtherCode();
    void setupConnectionIsDetected_data();
    void setupConnectionIsDetected();
    void detectDatabaseKind_data();
    void detectDatabaseKind();

    void oracleSession();
    void oracleSessionIgnoresMissingRole();
    void oracleSessionStatementFails_data();
    void oracleSessionStatementFails();
    void oracleVersion_data();
    void oracleVersion();
    void sqlServerSession();
    void sessionOfOtherKinds_data();
    void sessionOfOtherKinds();
    void sessionOnClosedOracleConnection();

    void defaultsFileIsRead();
    void defaultsFileMissingOrIncomplete();
    void defaultsFileSearch_data();
    void defaultsFileSearch();
    void defaultsFolderIsNoFile();
    void installedDefaultsAreFound();

    void dataModuleSettings();
    void dataModuleWithoutDefaultPassword();
    void dataModuleRegistersDefaultConnection();
};

void TstConnectionSetup::cleanup()
{
    // Both globals are written by the session and catalogue code, so they are reset after each
    // test.
    SetOracleServerVersion(QString());
    SetCurrentDatabaseKind(dkInterbase);
}

// ---- SetupConnection --------------------------------------------------------

void TstConnectionSetup::setupConnection_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QStringList>("names");   // connection, driver, library, client, entry function
    QTest::addColumn<QStringList>("params");

    // Interbase ignores the host; no HostName entry is written.
    const QStringList interbase = {"stale connection", "Interbase", BackendNames::FirebirdLibrary,
                                   BackendNames::FirebirdClient, "getSQLDriverINTERBASE"};
    // An empty user becomes sysdba, and an empty password takes the Interbase default.
    QTest::newRow("interbase defaults")
        << int(dkInterbase) << "srv:/data/x.gdb" << "" << "" << "ignored" << interbase
        << QStringList{"Database=srv:/data/x.gdb",  "User_Name=sysdba",  "Password=ib-default", "BlobSize=-1",
                       "ServerCharSet=WIN1252",     "Interbase TransIsolation=readcommited"};
    QTest::newRow("interbase given user")
        << int(dkInterbase) << "/data/x.fdb" << "anna" << "secret" << "" << interbase
        << QStringList{"Database=/data/x.fdb",  "User_Name=anna", "Password=secret", "BlobSize=-1",
                       "ServerCharSet=WIN1252", "Interbase TransIsolation=readcommited"};
    // With no database, the Database entry is left out entirely rather than written empty.
    QTest::newRow("interbase without database")
        << int(dkInterbase) << "" << "" << "pw" << "" << interbase
        << QStringList{"User_Name=sysdba", "Password=pw", "BlobSize=-1", "ServerCharSet=WIN1252",
                       "Interbase TransIsolation=readcommited"};

    // An empty Oracle user becomes the database name itself.
    QTest::newRow("oracle service name defaults")
        << int(dkOracle) << "ORCL" << "" << "" << "ignored"
        << QStringList{"stale connection", "Oracle", BackendNames::OdbcOracleLibrary, BackendNames::OdbcClient,
                       "getSQLDriverORA"}
        << QStringList{"Database=ORCL", "User_Name=ORCL", "Password=ora-default", "RowsetSize=350"};
    // A database given as host:port:service switches the client and the entry function to the
    // network variant.
    QTest::newRow("oracle direct network mode")
        << int(dkOracle) << "dbsrv:1521:ORCL" << "scott" << "tiger" << ""
        << QStringList{"stale connection", "Oracle", BackendNames::OdbcOracleLibrary, BackendNames::OdbcOracleLibrary,
                       "getSQLDriverORANET"}
        << QStringList{"Database=dbsrv:1521:ORCL", "User_Name=scott", "Password=tiger", "RowsetSize=350"};

    const QStringList mssql = {"stale connection", "SQLServer", BackendNames::OdbcMssqlLibrary, BackendNames::OdbcClient,
                               "getSQLDriverSQLServer"};
    // SQL Server has no default password. An empty one writes no Password entry, and the user
    // becomes sa.
    QTest::newRow("sql server empty password") << int(dkMSSQL) << "Lager" << "" << "" << "dbhost" << mssql
                                               << QStringList{"HostName=dbhost", "DataBase=Lager", "User_Name=sa"};
    QTest::newRow("sql server given password")
        << int(dkMSSQL) << "Lager" << "anna" << "pw" << "dbhost" << mssql
        << QStringList{"HostName=dbhost", "DataBase=Lager", "User_Name=anna", "Password=pw"};
    // An empty host or database leaves out its entry.
    QTest::newRow("sql server without host and database") << int(dkMSSQL) << "" << "" << "" << "" << mssql
                                                           << QStringList{"User_Name=sa"};

    // MySQL replaces the connection name as well. The MySQL default password from testDefaults is
    // not applied.
    const QStringList mysql = {"OpenMySQL50", "OpenMySQL50", BackendNames::MariaDbLibrary, BackendNames::MariaDbClient,
                               "getSQLDriverMYSQL50"};
    QTest::newRow("mysql defaults")
        << int(dkMySQL) << "lager" << "" << "" << "dbhost" << mysql
        << QStringList{"DriverName=OpenMySQL50", "HostName=dbhost", "Database=lager", "User_Name=root", "BlobSize=-1"};
    QTest::newRow("mysql given password")
        << int(dkMySQL) << "lager" << "anna" << "pw" << "" << mysql
        << QStringList{"DriverName=OpenMySQL50", "Database=lager", "User_Name=anna", "Password=pw", "BlobSize=-1"};
}

void TstConnectionSetup::setupConnection()
{
    QFETCH(int, kind);
    QFETCH(QString, database);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, host);
    QFETCH(QStringList, names);
    QFETCH(QStringList, params);

    SqlConnection connection;
    fillWithStaleSettings(connection.settings());
    // loginPrompt is set beforehand to show that SetupConnection leaves it alone.
    connection.settings().loginPrompt = true;
    SetupConnection(connection, DatabaseKind(kind), database, user, password, host, testDefaults());

    const TConnectionSettings &s = connection.settings();
    QCOMPARE((QStringList{s.connectionName, s.driverName, s.libraryName, s.vendorLib, s.getDriverFunc}), names);
    QCOMPARE(s.params.toStringList(), params);
    QVERIFY(s.loginPrompt);   // not a setting of the kinds
    // SetupConnection only fills the settings; it never opens the connection.
    QVERIFY(!connection.isOpen());
}

void TstConnectionSetup::setupConnectionWithoutDefaults_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("params");
    // With empty defaults, no Password entry is written, not even "Password=".
    QTest::newRow("interbase")
        << int(dkInterbase)
        << QStringList{"Database=db", "User_Name=sysdba", "BlobSize=-1", "ServerCharSet=WIN1252",
                       "Interbase TransIsolation=readcommited"};
    QTest::newRow("oracle") << int(dkOracle) << QStringList{"Database=db", "User_Name=db", "RowsetSize=350"};
}

void TstConnectionSetup::setupConnectionWithoutDefaults()
{
    QFETCH(int, kind);
    QFETCH(QStringList, params);
    SqlConnection connection;
    SetupConnection(connection, DatabaseKind(kind), QStringLiteral("db"), QString(), QString(), QString(),
                    ConnectionDefaults());
    QCOMPARE(connection.settings().params.toStringList(), params);
}

void TstConnectionSetup::setupConnectionOtherCode_data()
{
    QTest::addColumn<int>("kind");
    // dkCurrent and unknown codes clear the parameters but leave every name untouched.
    QTest::newRow("current") << int(dkCurrent);
    QTest::newRow("five") << 5;
    QTest::newRow("255") << 255;
}

void TstConnectionSetup::setupConnectionOtherCode()
{
    QFETCH(int, kind);
    SqlConnection connection;
    fillWithStaleSettings(connection.settings());
    SetupConnection(connection, DatabaseKind(kind), QStringLiteral("db"), QStringLiteral("u"), QStringLiteral("p"),
                    QStringLiteral("h"), testDefaults());
    const TConnectionSettings &s = connection.settings();
    QVERIFY(s.params.isEmpty());
    QCOMPARE((QStringList{s.connectionName, s.driverName, s.libraryName, s.vendorLib, s.getDriverFunc}),
             (QStringList{"stale connection", "stale driver", "stale library", "stale client", "staleFunc"}));
}

void TstConnectionSetup::setupConnectionIsDetected_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("database");
    QTest::addColumn<int>("detected");
    QTest::newRow("interbase") << int(dkInterbase) << "x.fdb" << int(dkInterbase);
    QTest::newRow("oracle service") << int(dkOracle) << "ORCL" << int(dkOracle);
    QTest::newRow("oracle direct") << int(dkOracle) << "h:1521:ORCL" << int(dkOracle);
    QTest::newRow("sql server") << int(dkMSSQL) << "Lager" << int(dkMSSQL);
    // The MariaDB library is not told apart, so MySQL reads back as Interbase.
    QTest::newRow("mysql counts as interbase") << int(dkMySQL) << "lager" << int(dkInterbase);
}

void TstConnectionSetup::setupConnectionIsDetected()
{
    QFETCH(int, kind);
    QFETCH(QString, database);
    QFETCH(int, detected);
    SqlConnection connection;
    SetupConnection(connection, DatabaseKind(kind), database, QString(), QString(), QString(), testDefaults());
    QCOMPARE(int(DetectDatabaseKind(connection)), detected);
}

void TstConnectionSetup::detectDatabaseKind_data()
{
    QTest::addColumn<QString>("library");
    QTest::addColumn<int>("detected");
    QTest::newRow("our oracle") << BackendNames::OdbcOracleLibrary << int(dkOracle);
    // Library names are compared ignoring case, but otherwise exactly.
    QTest::newRow("our oracle in capitals") << BackendNames::OdbcOracleLibrary.toUpper() << int(dkOracle);
    QTest::newRow("our sql server") << BackendNames::OdbcMssqlLibrary << int(dkMSSQL);
    QTest::newRow("our firebird") << BackendNames::FirebirdLibrary << int(dkInterbase);
    QTest::newRow("our mariadb") << BackendNames::MariaDbLibrary << int(dkInterbase);
    QTest::newRow("empty") << QString() << int(dkInterbase);
    // Older .dll driver names map too.
    QTest::newRow("dbexpoda") << "dbexpoda.dll" << int(dkOracle);
    QTest::newRow("dbexpora mixed case") << "DbExpOra.DLL" << int(dkOracle);
    QTest::newRow("dbexpsda in capitals") << "DBEXPSDA.DLL" << int(dkMSSQL);
    QTest::newRow("dbexpmss") << "dbexpmss.dll" << int(dkMSSQL);
    QTest::newRow("dbexpint") << "dbexpint.dll" << int(dkInterbase);
    QTest::newRow("mysql library") << "dbxopenmysql50.dll" << int(dkInterbase);
    // A trailing blank makes it another name, which falls back to Interbase like an empty or
    // unknown one.
    QTest::newRow("trailing blank is another name") << "dbexpoda.dll " << int(dkInterbase);
    // The ODBC client is not a driver library, so it identifies no kind.
    QTest::newRow("client library is no driver") << BackendNames::OdbcClient << int(dkInterbase);
}

void TstConnectionSetup::detectDatabaseKind()
{
    QFETCH(QString, library);
    QFETCH(int, detected);
    SqlConnection connection;
    connection.settings().libraryName = library;
    QCOMPARE(int(DetectDatabaseKind(connection)), detected);
}

// ---- SetupSession -----------------------------------------------------------

void TstConnectionSetup::oracleSession()
{
    SessionFixture f(dkOracle);
    f.driver->answer(VersionQuery, CannedResult::rowsOf({CannedResult::textColumn("VERSION")}, {{QStringLiteral("19.0.0.0.0")}}));
    SetupSession(f.connection);
    // After the version is read, its cursor is closed, which makes "close" the last call.
    QCOMPARE(f.driver->log(), OracleSession + QStringList{"close"});
    QCOMPARE(OracleServerVersion(), QStringLiteral("19.0.0.0.0"));
}

void TstConnectionSetup::oracleSessionIgnoresMissingRole()
{
    SessionFixture f(dkOracle);
    // The failing role statement is still logged, but its error is swallowed and the session goes
    // on.
    f.driver->answerMatching(QRegularExpression(QStringLiteral("^set role")),
                             CannedResult::failure(QStringLiteral("ORA-01924: role 'ROLESCOTT' not granted"), 1924));
    // The column is named "Version" here and "VERSION" above, so the version field is found
    // ignoring case.
    f.driver->answer(VersionQuery, CannedResult::rowsOf({CannedResult::textColumn("Version")}, {{QStringLiteral("10.2.0.1.0")}}));
    SetupSession(f.connection);
    QCOMPARE(f.driver->log(), OracleSession + QStringList{"close"});
    QCOMPARE(OracleServerVersion(), QStringLiteral("10.2.0.1.0"));
}

void TstConnectionSetup::oracleSessionStatementFails_data()
{
    QTest::addColumn<int>("failing");
    // Indexes into OracleSession: 3 to 5 are the three alter session statements.
    QTest::newRow("date format") << 3;
    QTest::newRow("language") << 4;
    QTest::newRow("numeric characters") << 5;
}

void TstConnectionSetup::oracleSessionStatementFails()
{
    QFETCH(int, failing);
    SessionFixture f(dkOracle);
    // Strips the log prefix to get the exact text the canned failure must match.
    const QString statement = OracleSession.at(failing).mid(QStringLiteral("direct: ").size());
    f.driver->answer(statement, CannedResult::failure(QStringLiteral("ORA-02248: invalid option"), 2248));
    try {
        SetupSession(f.connection);
        QFAIL("the failed session statement was not reported");
    } catch (const DbError &error) {
        QCOMPARE(error.message(), QStringLiteral("ORA-02248: invalid option"));
        QCOMPARE(error.nativeCode(), 2248);
    }
    // Nothing after the failed statement ran, and no version was recorded.
    QCOMPARE(f.driver->log(), OracleSession.mid(0, failing + 1));
    // The left-over version from the fixture is cleared even though setup failed.
    QCOMPARE(OracleServerVersion(), QString());
}

void TstConnectionSetup::oracleVersion_data()
{
    // Selects the canned version reply in the switch below.
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("expected");
    // The field is found by name, since BANNER comes first.
    QTest::newRow("read") << 0 << "9.2.0.1.0";
    QTest::newRow("v$instance not readable") << 1 << "8.0.0.0";
    QTest::newRow("no row") << 2 << "8.0.0.0";
    QTest::newRow("no version field") << 3 << "8.0.0.0";
    QTest::newRow("null version") << 4 << "8.0.0.0";
    QTest::newRow("fetching fails") << 5 << "8.0.0.0";
}

void TstConnectionSetup::oracleVersion()
{
    QFETCH(int, answer);
    QFETCH(QString, expected);
    SessionFixture f(dkOracle);
    const TFieldDesc version = CannedResult::textColumn(QStringLiteral("version"));
    switch (answer) {
    case 0:
        f.driver->answer(VersionQuery, CannedResult::rowsOf({CannedResult::textColumn("BANNER"), version}, {{"x", "9.2.0.1.0"}}));
        break;
    case 1:
        f.driver->answer(VersionQuery, CannedResult::failure(QStringLiteral("ORA-00942: table or view does not exist"), 942));
        break;
    case 2:
        f.driver->answer(VersionQuery, CannedResult::rowsOf({version}, {}));
        break;
    case 3:
        f.driver->answer(VersionQuery, CannedResult::rowsOf({CannedResult::textColumn("BANNER")}, {{"Oracle"}}));
        break;
    case 4:
        f.driver->answer(VersionQuery, CannedResult::rowsOf({version}, {{QVariant()}}));
        break;
    case 5:
        // A row shorter than its description: reading the value fails.
        f.driver->answer(VersionQuery, CannedResult::rowsOf({CannedResult::textColumn("BANNER"), version}, {{"x"}}));
        break;
    }
    SetupSession(f.connection);
    QCOMPARE(OracleServerVersion(), expected);
    // Only the calls up to the version query are compared, since what follows differs between the
    // failure cases.
    QCOMPARE(f.driver->log().mid(0, OracleSession.size()), OracleSession);
}

void TstConnectionSetup::sqlServerSession()
{
    SessionFixture f(dkMSSQL);
    SetupSession(f.connection);
    // SQL Server gets two driver options and no statements. The version stays empty.
    QCOMPARE(f.driver->log(), (QStringList{"option 301=1", "option 102=0"}));
    QCOMPARE(OracleServerVersion(), QString());
}

void TstConnectionSetup::sessionOfOtherKinds_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("interbase") << int(dkInterbase);
    QTest::newRow("mysql") << int(dkMySQL);
}

void TstConnectionSetup::sessionOfOtherKinds()
{
    QFETCH(int, kind);
    // Braces avoid the most vexing parse: with parentheses this would declare a function.
    SessionFixture f{DatabaseKind(kind)};
    SetupSession(f.connection);
    // Interbase and MySQL sessions send nothing at all.
    QCOMPARE(f.driver->log(), QStringList());
    QCOMPARE(OracleServerVersion(), QString());
}

void TstConnectionSetup::sessionOnClosedOracleConnection()
{
    SessionFixture f(dkOracle);
    f.connection.close();
    f.driver->clearLog();
    try {
        SetupSession(f.connection);
        QFAIL("a closed connection was set up");
    } catch (const DbError &error) {
        // On a closed connection the first call fails with the "not open" DbError.
        QCOMPARE(error.message(), QStringLiteral("Die Datenbank ist nicht geöffnet."));
    }
    // The left-over version is cleared even though the call failed.
    QCOMPARE(OracleServerVersion(), QString());
}

// ---- defaults file ----------------------------------------------------------

void TstConnectionSetup::defaultsFileIsRead()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString fileName = dir.filePath(ConnectionDefaultsFileName);
    IniFile ini(fileName);
    // A key in another section is ignored. The section and key names are matched ignoring case, so
    // DEFAULTS and interbasepassword count.
    ini.setValue(QStringLiteral("Other"), QStringLiteral("InterbasePassword"), QStringLiteral("wrong section"));
    ini.setValue(QStringLiteral("DEFAULTS"), QStringLiteral("interbasepassword"), QStringLiteral("a"));
    ini.setValue(QStringLiteral("Defaults"), QStringLiteral("OraclePassword"), QStringLiteral("b"));
    ini.setValue(QStringLiteral("Defaults"), QStringLiteral("MySqlPassword"), QStringLiteral("c"));
    QVERIFY(ini.save());

    const ConnectionDefaults defaults = LoadConnectionDefaults(fileName);
    QCOMPARE(defaults.interbasePassword, QStringLiteral("a"));
    QCOMPARE(defaults.oraclePassword, QStringLiteral("b"));
    QCOMPARE(defaults.mySqlPassword, QStringLiteral("c"));
    // The defaults remember which file they came from.
    QCOMPARE(defaults.fileName, fileName);
}

void TstConnectionSetup::defaultsFileMissingOrIncomplete()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A missing file gives empty passwords without throwing.
    const ConnectionDefaults missing = LoadConnectionDefaults(dir.filePath(QStringLiteral("none.ini")));
    QVERIFY(missing.interbasePassword.isEmpty());
    QVERIFY(missing.oraclePassword.isEmpty());
    QVERIFY(missing.mySqlPassword.isEmpty());

    const QString fileName = dir.filePath(ConnectionDefaultsFileName);
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // A hand-written file with CRLF line endings and only one key. The keys it lacks stay empty.
    file.write("[Defaults]\r\nOraclePassword=only this\r\n");
    file.close();
    const ConnectionDefaults partial = LoadConnectionDefaults(fileName);
    QVERIFY(partial.interbasePassword.isEmpty());
    QCOMPARE(partial.oraclePassword, QStringLiteral("only this"));
    QVERIFY(partial.mySqlPassword.isEmpty());
}

void TstConnectionSetup::defaultsFileSearch_data()
{
    // Below a temporary root: an install in usr/ (bin/ links to usr/bin/, as
    // on a merged /usr) and a build tree in build/.
    QTest::addColumn<QString>("executableFolder");
    // Paths relative to the temporary root; "" is the root itself.
    QTest::addColumn<QStringList>("filesAt");   // folders holding a defaults file
    QTest::addColumn<QString>("expected");      // the folder of the file found; "-" for none

    // A file in every candidate folder shows which folder the search prefers.
    const QStringList everywhere{"usr/bin", "usr/share/quendra", "build/src", "build", ""};
    QTest::newRow("installed: the data folder") << "usr/bin" << everywhere << "usr/share/quendra";
    // The program run through the bin link still counts as installed and finds the data folder.
    QTest::newRow("installed through a link") << "bin" << everywhere << "usr/share/quendra";
    // An installed program never falls back to its own folder or its parent.
    QTest::newRow("installed: never beside the program") << "usr/bin" << QStringList{"usr/bin", "usr"} << "-";
    QTest::newRow("build tree: beside the program") << "build/src" << everywhere << "build/src";
    // A build tree looks only beside the program: neither its parent nor the data folder.
    QTest::newRow("build tree: no parent folder, no data folder")
        << "build/src" << QStringList{"build", "", "usr/share/quendra"} << "-";
    QTest::newRow("nowhere") << "build/src" << QStringList{} << "-";
}

void TstConnectionSetup::defaultsFileSearch()
{
    QFETCH(QString, executableFolder);
    QFETCH(QStringList, filesAt);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QDir root(dir.path());
    for (const char *folder : {"usr/bin", "usr/share/quendra", "build/src"})
        QVERIFY(root.mkpath(QLatin1String(folder)));
    // Makes bin a symbolic link to usr/bin.
    QVERIFY(QFile::link(root.filePath(QStringLiteral("usr/bin")), root.filePath(QStringLiteral("bin"))));
    for (const QString &folder : filesAt) {
        // Opening for writing creates an empty file; only its existence matters.
        QFile file(QDir(root.filePath(folder)).filePath(ConnectionDefaultsFileName));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // The install layout: its program folder and its data folder.
    const InstallLayout layout{root.filePath(QStringLiteral("usr/bin")), root.filePath(QStringLiteral("usr/share/quendra"))};

    const QString found = FindConnectionDefaultsFile(root.filePath(executableFolder), layout);
    if (expected == QLatin1String("-"))
        QCOMPARE(found, QString());
    else
        QCOMPARE(found, QDir::cleanPath(QDir(root.filePath(expected)).filePath(ConnectionDefaultsFileName)));
}

void TstConnectionSetup::defaultsFolderIsNoFile()
{
    // A folder of that name beside the program is no defaults file.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Creates a directory with the defaults file's name.
    QVERIFY(QDir(dir.path()).mkpath(ConnectionDefaultsFileName));
    QCOMPARE(FindConnectionDefaultsFile(dir.path(), InstallLayout{}), QString());
}

void TstConnectionSetup::installedDefaultsAreFound()
{
    // The build tree finds the repository's defaults file, with every password set.
    const ConnectionDefaults installed = InstalledConnectionDefaults();
    // Relies on the repository's defaults file being found from the test program's folder.
    QVERIFY2(!installed.fileName.isEmpty(), "no defaults file found");
    QVERIFY(!installed.interbasePassword.isEmpty());
    QVERIFY(!installed.oraclePassword.isEmpty());
    QVERIFY(!installed.mySqlPassword.isEmpty());

    // SetupConnection without explicit defaults uses that file.
    SqlConnection connection;
    // This overload has no defaults argument and reads the installed file.
    SetupConnection(connection, dkOracle, QStringLiteral("ORCL"), QString(), QString(), QString());
    QCOMPARE(connection.settings().params.value(QStringLiteral("Password")), installed.oraclePassword);
    SetupConnection(connection, dkInterbase, QStringLiteral("x.fdb"), QString(), QString(), QString());
    QCOMPARE(connection.settings().params.value(QStringLiteral("Password")), installed.interbasePassword);
    // MySQL keeps an empty password: its default belongs to the profile layer.
    SetupConnection(connection, dkMySQL, QStringLiteral("lager"), QString(), QString(), QString());
    QVERIFY(!connection.settings().params.contains(QStringLiteral("Password")));
}

// ---- data module ------------------------------------------------------------

void TstConnectionSetup::dataModuleSettings()
{
    // A module built with explicit defaults gets fixed Interbase settings, with the password taken
    // from them.
    TdmDaten module(testDefaults());
    const TConnectionSettings &s = module.SQLConnection().settings();
    QCOMPARE(s.driverName, QStringLiteral("Interbase"));
    QCOMPARE(s.getDriverFunc, QStringLiteral("getSQLDriverINTERBASE"));
    QCOMPARE(s.libraryName, BackendNames::FirebirdLibrary);
    QCOMPARE(s.vendorLib, BackendNames::FirebirdClient);
    // The module neither asks for a login nor opens the connection.
    QVERIFY(!s.loginPrompt);
    QVERIFY(!module.SQLConnection().isOpen());
    QCOMPARE(s.params.toStringList(),
             (QStringList{"BlobSize=-1", "CommitRetain=False", "Database=database.gdb", "LocaleCode=0000",
                          "Password=ib-default", "RoleName=RoleName", "SQLDialect=1",
                          "Interbase TransIsolation=ReadCommited", "User_Name=sysdba", "WaitOnLocks=True"}));
    QCOMPARE(int(DetectDatabaseKind(module.SQLConnection())), int(dkInterbase));
}

void TstConnectionSetup::dataModuleWithoutDefaultPassword()
{
    // Braces again avoid the vexing parse, which would turn "module(ConnectionDefaults())" into a
    // function declaration.
    TdmDaten module{ConnectionDefaults()};
    QVERIFY(!module.SQLConnection().settings().params.contains(QStringLiteral("Password")));

    // The default constructor uses the installed defaults.
    TdmDaten installed;
    QCOMPARE(installed.SQLConnection().settings().params.value(QStringLiteral("Password")),
             InstalledConnectionDefaults().interbasePassword);
}

void TstConnectionSetup::dataModuleRegistersDefaultConnection()
{
    // Relies on no module from an earlier test still being alive.
    QVERIFY(DefaultConnection() == nullptr);
    auto first = std::make_unique<TdmDaten>(testDefaults());
    QVERIFY(DefaultConnection() == &first->SQLConnection());
    // The newest module takes the slot.
    auto second = std::make_unique<TdmDaten>(testDefaults());
    SqlConnection *secondConnection = &second->SQLConnection();
    QVERIFY(DefaultConnection() == secondConnection);
    // A module that no longer holds the slot leaves it to the one that does.
    first.reset();
    QVERIFY(DefaultConnection() == secondConnection);
    second.reset();
    // Destroying the module that holds the slot empties it.
    QVERIFY(DefaultConnection() == nullptr);
}

QTEST_GUILESS_MAIN(TstConnectionSetup)
#include "tst_connectionsetup.moc"
