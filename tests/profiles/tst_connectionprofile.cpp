/*
 * Tests PrepareConnection, which turns a profile suffix and a connection text into driver settings
 * of a SqlConnection and sets the process-wide current database kind, without opening anything. A
 * successful call returns the kind and the caption's description. Empty text returns nothing, and
 * an unknown suffix throws QuendraError; in both cases the connection and the current kind stay as
 * they were. Each test first fills the connection with stale settings and sets the current kind to
 * one other than the expected, so any change, or lack of change, can be seen. cleanup puts the
 * kind back to Interbase.
 */
#include "common/Error.h"
#include "db/BackendNames.h"
#include "db/ConnectionDefaults.h"
#include "db/DatabaseKind.h"
#include "db/SqlConnection.h"
#include "profiles/ConnectionProfile.h"

#include <QTest>

namespace {

// Test values: the real defaults are settings of the installation.
ConnectionDefaults testDefaults()
{
    // Three distinct strings, so a row can tell a filled-in default from a typed password; no MS
    // SQL default is set, and the MS SQL rows expect an empty password.
    ConnectionDefaults defaults;
    defaults.interbasePassword = QStringLiteral("ib-default");
    defaults.oraclePassword = QStringLiteral("ora-default");
    defaults.mySqlPassword = QStringLiteral("my-default");
    return defaults;
}

// Settings of an earlier profile, so that "nothing changed" can be seen.
void fillWithStaleSettings(SqlConnection &connection)
{
    // The "Stale" parameter must vanish after a successful prepare, which shows that parameters
    // are replaced rather than merged; nothingChanges expects both stale parameters to survive.
    TConnectionSettings &settings = connection.settings();
    settings.connectionName = QStringLiteral("stale connection");
    settings.libraryName = QStringLiteral("stale library");
    settings.params.clear();
    settings.params.setValue(QStringLiteral("Database"), QStringLiteral("stale database"));
    settings.params.setValue(QStringLiteral("Stale"), QStringLiteral("1"));
}

} // namespace

class TstConnectionProfile : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this after each test function, since the current database kind outlives a
    // single test.
    void cleanup();

    void prepare_data();
    void prepare();
    void nothingChanges_data();
    void nothingChanges();
    void installedDefaultsApply_data();
    void installedDefaultsApply();
};

void TstConnectionProfile::cleanup()
{
    SetCurrentDatabaseKind(dkInterbase);
}

// The description depends on the kind: the database for Interbase, the database and user for
// Oracle, and the host and user for MS SQL and MySQL. It takes the user field as written, so an
// absent user gives "sqlhost;" even though the settings get the default user sa.
void TstConnectionProfile::prepare_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("library");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("description");

    const QString ib = BackendNames::FirebirdLibrary;
    const QString ora = BackendNames::OdbcOracleLibrary;
    const QString ms = BackendNames::OdbcMssqlLibrary;
    const QString my = BackendNames::MariaDbLibrary;

    // An empty suffix means Interbase: the user sysdba and the default password fill the two
    // absent fields.
    QTest::newRow("Interbase: only a file path")
        << "" << "/daten/firma.fdb" << int(dkInterbase) << ib << "" << "/daten/firma.fdb" << "sysdba"
        << "ib-default" << "/daten/firma.fdb";
    QTest::newRow("Interbase: server and path, user, password")
        << ".ib" << "srv1:/daten/firma.fdb;hans;geheim" << int(dkInterbase) << ib << "" << "srv1:/daten/firma.fdb"
        << "hans" << "geheim" << "srv1:/daten/firma.fdb";
    QTest::newRow("Interbase: suffix in capitals")
        << ".IB" << "x.fdb;u;p" << int(dkInterbase) << ib << "" << "x.fdb" << "u" << "p" << "x.fdb";
    QTest::newRow("Interbase: fields after the third are ignored")
        << "" << "x.fdb;u;p;zuviel;noch mehr" << int(dkInterbase) << ib << "" << "x.fdb" << "u" << "p" << "x.fdb";
    // Inside quotes, a ; belongs to the field and a doubled quote stands for one quote.
    QTest::newRow("quoted third field holding ; and a doubled quote")
        << "" << "x.fdb;u;\"pa;ss\"\"wort\"" << int(dkInterbase) << ib << "" << "x.fdb" << "u" << "pa;ss\"wort"
        << "x.fdb";
    QTest::newRow("quoted first field holding ;")
        << "" << "\"/daten/a;b.fdb\";u" << int(dkInterbase) << ib << "" << "/daten/a;b.fdb" << "u" << "ib-default"
        << "/daten/a;b.fdb";
    // PrepareConnection does not unscramble a leading #; the profile file path in ProfileLineCases
    // does.
    QTest::newRow("scrambled-looking password is taken literally")
        << "" << "x.fdb;u;#100200" << int(dkInterbase) << ib << "" << "x.fdb" << "u" << "#100200" << "x.fdb";
    // With one field, Oracle uses the database name as the user, which is why the description
    // reads ORCL;ORCL.
    QTest::newRow("Oracle: only a listener name")
        << ".ora" << "ORCL" << int(dkOracle) << ora << "" << "ORCL" << "ORCL" << "ora-default" << "ORCL;ORCL";
    // An empty password field counts as absent and gets the default.
    QTest::newRow("Oracle: server, port, SID, user and empty password")
        << ".ora" << "srv:1521:ORCL;scott;" << int(dkOracle) << ora << "" << "srv:1521:ORCL" << "scott"
        << "ora-default" << "srv:1521:ORCL;scott";
    QTest::newRow("Oracle: suffix in capitals, all fields")
        << ".ORA" << "ORCL;scott;tiger" << int(dkOracle) << ora << "" << "ORCL" << "scott" << "tiger" << "ORCL;scott";
    QTest::newRow("MS SQL: host and database only")
        << ".ms" << "sqlhost;LAGER" << int(dkMSSQL) << ms << "sqlhost" << "LAGER" << "sa" << "" << "sqlhost;";
    QTest::newRow("MS SQL: all four fields")
        << ".Ms" << "sqlhost;LAGER;hans;geheim" << int(dkMSSQL) << ms << "sqlhost" << "LAGER" << "hans" << "geheim"
        << "sqlhost;hans";
    QTest::newRow("MySQL: host and database only")
        << ".my" << "127.0.0.1;lager" << int(dkMySQL) << my << "127.0.0.1" << "lager" << "root" << "my-default"
        << "127.0.0.1;";
    QTest::newRow("MySQL: all four fields, suffix in capitals")
        << ".MY" << "dbhost:3307;lager;hans;geheim" << int(dkMySQL) << my << "dbhost:3307" << "lager" << "hans"
        << "geheim" << "dbhost:3307;hans";
}

// Interbase rows start from Oracle and all others from Interbase, so the check of
// CurrentDatabaseKind proves the call set the kind.
void TstConnectionProfile::prepare()
{
    QFETCH(QString, suffix);
    QFETCH(QString, text);
    QFETCH(int, kind);
    QFETCH(QString, library);
    QFETCH(QString, host);
    QFETCH(QString, database);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, description);

    SetCurrentDatabaseKind(kind == dkInterbase ? dkOracle : dkInterbase);
    SqlConnection connection;
    fillWithStaleSettings(connection);

    const std::optional<PreparedConnection> prepared = PrepareConnection(connection, suffix, text, testDefaults());
    QVERIFY(prepared);
    QCOMPARE(int(prepared->kind), kind);
    QCOMPARE(prepared->description, description);

    const TConnectionSettings &settings = connection.settings();
    QCOMPARE(int(CurrentDatabaseKind()), kind);
    QCOMPARE(settings.libraryName, library);
    QVERIFY(!settings.params.contains(QStringLiteral("Stale")));
    QCOMPARE(settings.params.value(QStringLiteral("HostName")), host);
    QCOMPARE(settings.params.value(QStringLiteral("Database")), database);
    QCOMPARE(settings.params.value(QStringLiteral("User_Name")), user);
    QCOMPARE(settings.params.value(QStringLiteral("Password")), password);
}

// Empty text yields nothing for any suffix, even an unknown one. Only non-empty text has its
// suffix checked, and that check needs the leading dot, so "ora" is unknown.
void TstConnectionProfile::nothingChanges_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");   // empty: nothing prepared, no error

    QTest::newRow("empty text") << "" << "" << "";
    QTest::newRow("empty text with a kind") << ".ora" << "" << "";
    QTest::newRow("empty text with an unknown suffix") << ".xy" << "" << "";
    QTest::newRow("unknown suffix") << ".xy" << "ORCL;scott;tiger" << "Unbekannte Datenbankart \".xy\".";
    QTest::newRow("suffix without its dot") << "ora" << "ORCL;scott;tiger" << "Unbekannte Datenbankart \"ora\".";
}

void TstConnectionProfile::nothingChanges()
{
    QFETCH(QString, suffix);
    QFETCH(QString, text);
    QFETCH(QString, error);

    // MS SQL appears in no row, so an unchanged kind is visible.
    SetCurrentDatabaseKind(dkMSSQL);
    SqlConnection connection;
    fillWithStaleSettings(connection);

    // An unknown kind prepares nothing, and says so: opening the connection
    // afterwards would open whatever it held before.
    QString thrown;
    // When the call throws, the QVERIFY is skipped and the message goes to thrown; when it returns
    // nothing, thrown stays empty and must match an empty error column.
    try {
        QVERIFY(!PrepareConnection(connection, suffix, text, testDefaults()));
    } catch (const QuendraError &e) {
        thrown = e.message();
    }
    QCOMPARE(thrown, error);

    const TConnectionSettings &settings = connection.settings();
    QCOMPARE(settings.connectionName, QStringLiteral("stale connection"));
    QCOMPARE(settings.libraryName, QStringLiteral("stale library"));
    QCOMPARE(settings.params.toStringList(),
             (QStringList{QStringLiteral("Database=stale database"), QStringLiteral("Stale=1")}));
    QCOMPARE(CurrentDatabaseKind(), dkMSSQL);
}

void TstConnectionProfile::installedDefaultsApply_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    const ConnectionDefaults installed = InstalledConnectionDefaults();
    QTest::newRow("Interbase") << "" << "x.fdb" << installed.interbasePassword;
    QTest::newRow("Oracle") << ".ora" << "ORCL" << installed.oraclePassword;
    QTest::newRow("MySQL") << ".my" << "h;d" << installed.mySqlPassword;
}

// Without given defaults the installed defaults file supplies them.
void TstConnectionProfile::installedDefaultsApply()
{
    QFETCH(QString, suffix);
    QFETCH(QString, text);
    QFETCH(QString, expected);

    // An empty fileName means the defaults file was not found, which would leave the rows without
    // meaning.
    QVERIFY2(!InstalledConnectionDefaults().fileName.isEmpty(), "Die Datei quendra-defaults.ini wurde nicht gefunden.");
    // A non-empty default is needed to tell it apart from an unset password.
    QVERIFY(!expected.isEmpty());
    SqlConnection connection;
    QVERIFY(PrepareConnection(connection, suffix, text));
    QCOMPARE(connection.settings().params.value(QStringLiteral("Password")), expected);
}

QTEST_GUILESS_MAIN(TstConnectionProfile)
#include "tst_connectionprofile.moc"
