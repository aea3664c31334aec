// The connection texts of the ODBC kinds, built from the connection's
// parameter list. The SQL Server text is the one the FreeTDS driver gets;
// no SQL Server runs on the test machines, so its text is checked exactly
// here and the connection itself is tested against MariaDB's ODBC driver.

#include "db/BackendNames.h"
#include "db/DbError.h"
#include "db/odbc/OdbcConnectionString.h"

#include <QTest>

namespace {

// Turns "key=value" entries into parameters, splitting each entry at its first '=' so that later
// ones stay in the value. For example, "OdbcConnectionString=TDS_Version=7.2;ClientCharset=UTF-8;"
// gives the key OdbcConnectionString and the value "TDS_Version=7.2;ClientCharset=UTF-8;".
ConnectionParams paramsOf(const QStringList &entries)
{
    ConnectionParams params;
    for (const QString &entry : entries) {
        const qsizetype equals = entry.indexOf(QLatin1Char('='));
        params.setValue(entry.left(equals), entry.mid(equals + 1));
    }
    return params;
}

// Returns the value of the first attribute whose name matches key in any letter case, so "pwd"
// would find "PWD". When no name matches it returns a marker that equals none of the passwords or
// names the tests expect, so the comparison fails.
QString valueOf(const std::vector<std::pair<QString, QString>> &attributes, const QString &key)
{
    for (const auto &[name, value] : attributes) {
        if (name.compare(key, Qt::CaseInsensitive) == 0)
            return value;
    }
    return QStringLiteral("<fehlt>");
}

// Counts the attributes whose name matches key in any letter case. A count above 1 shows that a
// value split off an extra attribute of the same name.
int countOf(const std::vector<std::pair<QString, QString>> &attributes, const QString &key)
{
    int count = 0;
    for (const auto &[name, value] : attributes)
        count += name.compare(key, Qt::CaseInsensitive) == 0 ? 1 : 0;
    return count;
}

} // namespace

class TestOdbcConnectionString : public QObject
{
    Q_OBJECT

private slots:
    // QTest runs each of these slots once per row added by its _data slot, and hands the row's
    // columns to QFETCH.
    void buildsText_data();
    void buildsText();
    void passwordStaysOneValue_data();
    void passwordStaysOneValue();
    void escapeValue_data();
    void escapeValue();
    void parse_data();
    void parse();
    void refusesBadInput_data();
    void refusesBadInput();
};

void TestOdbcConnectionString::buildsText_data()
{
    QTest::addColumn<QString>("library");
    QTest::addColumn<QStringList>("params");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("driver");
    QTest::addColumn<QString>("schema");

    // In every row, text is the exact expected connection text, driver is the driver name build
    // reports, and schema is the table schema: empty on all mssql rows, and the user name in
    // capitals on oracle rows.
    const QString mssql = BackendNames::OdbcMssqlLibrary;
    const QString oracle = BackendNames::OdbcOracleLibrary;
    const QStringList login = {QStringLiteral("User_Name=sa"), QStringLiteral("Password=geheim")};

    // When HostName has no port, the text gets PORT=1433. For the FreeTDS driver, TDS_Version=7.4
    // is appended last.
    QTest::newRow("sql server, default port")
        << mssql << (QStringList{"HostName=db.firma.local", "DataBase=Lager"} + login)
        << "DRIVER={FreeTDS};SERVER=db.firma.local;PORT=1433;DATABASE=Lager;UID=sa;PWD=geheim;TDS_Version=7.4"
        << "FreeTDS" << "";
    QTest::newRow("sql server, host:port")
        << mssql << (QStringList{"HostName=db:1500", "DataBase=Lager"} + login)
        << "DRIVER={FreeTDS};SERVER=db;PORT=1500;DATABASE=Lager;UID=sa;PWD=geheim;TDS_Version=7.4" << "FreeTDS" << "";
    QTest::newRow("sql server, host,port")
        << mssql << (QStringList{"HostName=10.0.0.5,1501", "DataBase=Lager"} + login)
        << "DRIVER={FreeTDS};SERVER=10.0.0.5;PORT=1501;DATABASE=Lager;UID=sa;PWD=geheim;TDS_Version=7.4" << "FreeTDS"
        << "";
    // Square brackets mark an IPv6 host, so its colons are not read as the port separator, and the
    // brackets are dropped from SERVER. Without brackets, as in the next row, the whole "fe80::1"
    // stays the host and the default port is added.
    QTest::newRow("sql server, IPv6 with port")
        << mssql << (QStringList{"HostName=[fe80::1]:1502", "DataBase=Lager"} + login)
        << "DRIVER={FreeTDS};SERVER=fe80::1;PORT=1502;DATABASE=Lager;UID=sa;PWD=geheim;TDS_Version=7.4" << "FreeTDS"
        << "";
    QTest::newRow("sql server, bare IPv6")
        << mssql << (QStringList{"HostName=fe80::1", "DataBase=Lager"} + login)
        << "DRIVER={FreeTDS};SERVER=fe80::1;PORT=1433;DATABASE=Lager;UID=sa;PWD=geheim;TDS_Version=7.4" << "FreeTDS"
        << "";
    // A host with a backslash instance name gets no PORT attribute at all.
    QTest::newRow("sql server, named instance without port")
        << mssql << (QStringList{"HostName=srv\\SQLEXPRESS", "DataBase=Lager"} + login)
        << "DRIVER={FreeTDS};SERVER=srv\\SQLEXPRESS;DATABASE=Lager;UID=sa;PWD=geheim;TDS_Version=7.4" << "FreeTDS"
        << "";
    // The row sets no Password, and the built text carries no PWD attribute.
    QTest::newRow("sql server, empty password leaves PWD out")
        << mssql << QStringList{"HostName=db", "DataBase=Lager", "User_Name=sa"}
        << "DRIVER={FreeTDS};SERVER=db;PORT=1433;DATABASE=Lager;UID=sa;TDS_Version=7.4" << "FreeTDS" << "";
    // A value holding ';' or '}' is wrapped in braces with each '}' doubled, so "ab}c;d" becomes
    // "{ab}}c;d}". The next row shows that ";UID=admin" inside a password therefore stays part of
    // PWD instead of adding a second UID.
    QTest::newRow("sql server, password with } and ;")
        << mssql << QStringList{"HostName=db", "DataBase=Lager", "User_Name=sa", "Password=ab}c;d"}
        << "DRIVER={FreeTDS};SERVER=db;PORT=1433;DATABASE=Lager;UID=sa;PWD={ab}}c;d};TDS_Version=7.4" << "FreeTDS"
        << "";
    QTest::newRow("sql server, password trying to add an attribute")
        << mssql << QStringList{"HostName=db", "DataBase=Lager", "User_Name=sa", "Password=x;UID=admin"}
        << "DRIVER={FreeTDS};SERVER=db;PORT=1433;DATABASE=Lager;UID=sa;PWD={x;UID=admin};TDS_Version=7.4"
        << "FreeTDS" << "";
    // A value that starts with '{' is braced too. The inner '}' is doubled, so "{Lager}" becomes
    // "{" + "{Lager}}" + "}", that is "{{Lager}}}".
    QTest::newRow("sql server, database name with braces")
        << mssql << QStringList{"HostName=db", "DataBase={Lager}", "User_Name=sa"}
        << "DRIVER={FreeTDS};SERVER=db;PORT=1433;DATABASE={{Lager}}};UID=sa;TDS_Version=7.4" << "FreeTDS" << "";
    // When OdbcDriver names another driver, DRIVER carries that name and TDS_Version is left out.
    // The key is spelled "Database" here, and it still fills DATABASE.
    QTest::newRow("another driver gets the common attributes only")
        << mssql
        << (QStringList{"HostName=127.0.0.1:3307", "Database=quendra", "OdbcDriver=MariaDB Unicode"} + login)
        << "DRIVER={MariaDB Unicode};SERVER=127.0.0.1;PORT=3307;DATABASE=quendra;UID=sa;PWD=geheim"
        << "MariaDB Unicode" << "";
    // The OdbcConnectionString text goes right after DRIVER and before the built attributes. An
    // attribute it already sets is not added again, so its TDS_Version=7.2 takes the place of the
    // appended 7.4.
    QTest::newRow("base text comes first and wins")
        << mssql
        << (QStringList{"HostName=db", "DataBase=Lager", "OdbcConnectionString=TDS_Version=7.2;ClientCharset=UTF-8;"}
            + login)
        << "DRIVER={FreeTDS};TDS_Version=7.2;ClientCharset=UTF-8;SERVER=db;PORT=1433;DATABASE=Lager;UID=sa;PWD=geheim"
        << "FreeTDS" << "";
    // A DSN in the base text means no DRIVER is put first and driverName stays empty. With no
    // HostName there is no SERVER or PORT, yet TDS_Version=7.4 is still appended.
    QTest::newRow("base text with a data source adds no driver")
        << mssql << (QStringList{"DataBase=Lager", "OdbcConnectionString=DSN=Lager-Server"} + login)
        << "DSN=Lager-Server;DATABASE=Lager;UID=sa;PWD=geheim;TDS_Version=7.4" << "" << "";
    // When the base text names the driver, no DRIVER is prepended and driverName is read from the
    // base text. Its Port=2000 keeps PORT=1433 out.
    QTest::newRow("base text naming the driver")
        << mssql << (QStringList{"HostName=db", "OdbcConnectionString=Driver={FreeTDS 1.3};Port=2000"} + login)
        << "Driver={FreeTDS 1.3};Port=2000;SERVER=db;UID=sa;PWD=geheim;TDS_Version=7.4" << "FreeTDS 1.3" << "";
    // The oracle kind writes Database into DBQ with no SERVER or PORT, ignores RowsetSize, and
    // reports the user name in capitals as the table schema.
    QTest::newRow("oracle, listener name")
        << oracle << QStringList{"Database=ORCL", "User_Name=scott", "Password=tiger", "RowsetSize=350"}
        << "DRIVER={Oracle 19 ODBC driver};DBQ=ORCL;UID=scott;PWD=tiger" << "Oracle 19 ODBC driver" << "SCOTT";
    // A three-part Database "host:port:SID" is rewritten as "//host:port/SID".
    QTest::newRow("oracle, server:port:SID")
        << oracle << QStringList{"Database=dbhost:1521:ORCL", "User_Name=scott", "Password=tiger"}
        << "DRIVER={Oracle 19 ODBC driver};DBQ=//dbhost:1521/ORCL;UID=scott;PWD=tiger" << "Oracle 19 ODBC driver"
        << "SCOTT";
    // DRIVER is braced even when its value is plain, and a '}' in it is doubled, so "Oracle in
    // {Home}" becomes "{Oracle in {Home}}}".
    QTest::newRow("oracle, driver of the installation")
        << oracle
        << QStringList{"Database=ORCL", "User_Name=app_user", "Password=x", "OdbcDriver=Oracle in {Home}"}
        << "DRIVER={Oracle in {Home}}};DBQ=ORCL;UID=app_user;PWD=x" << "Oracle in {Home}" << "APP_USER";
    // The library name is matched in any letter case.
    QTest::newRow("library name in other letter case")
        << "QUENDRA-ODBC-MSSQL" << QStringList{"HostName=db"} << "DRIVER={FreeTDS};SERVER=db;PORT=1433;TDS_Version=7.4"
        << "FreeTDS" << "";
}

void TestOdbcConnectionString::buildsText()
{
    QFETCH(QString, library);
    QFETCH(QStringList, params);
    QFETCH(QString, text);
    QFETCH(QString, driver);
    QFETCH(QString, schema);

    // build returns the text together with the driver name and table schema it derived, and each
    // row checks all three.
    const OdbcConnectionText built = OdbcConnectionString::build(library, paramsOf(params));
    QCOMPARE(built.text, text);
    QCOMPARE(built.driverName, driver);
    QCOMPARE(built.tableSchema, schema);
}

void TestOdbcConnectionString::passwordStaysOneValue_data()
{
    // Each password hits one rule of the escaping: braces, separators, '=' signs, blanks that
    // parsing would otherwise strip, and non-ASCII letters.
    QTest::addColumn<QString>("password");

    QTest::newRow("closing brace") << "a}b";
    QTest::newRow("doubled closing braces") << "}}";
    QTest::newRow("opening brace first") << "{abc";
    QTest::newRow("braced already") << "{x}";
    QTest::newRow("semicolon and attribute") << ";DATABASE=master;";
    QTest::newRow("brace then semicolon") << "};UID=admin;PWD={";
    QTest::newRow("equals signs") << "a=b=c";
    // Parsing trims blanks around unbraced values, so these blanks survive only because escaping
    // wraps the value in braces.
    QTest::newRow("blanks at both ends") << "  pw  ";
    QTest::newRow("umlauts") << "Größe€";
}

// Whatever a password holds, reading the text back gives one PWD attribute
// with exactly that password, and no other attribute changes.
void TestOdbcConnectionString::passwordStaysOneValue()
{
    QFETCH(QString, password);

    ConnectionParams params;
    params.setValue(QStringLiteral("HostName"), QStringLiteral("db"));
    params.setValue(QStringLiteral("DataBase"), QStringLiteral("Lager"));
    params.setValue(QStringLiteral("User_Name"), QStringLiteral("sa"));
    params.setValue(QStringLiteral("Password"), password);
    // The test builds and then parses the text, so it holds whatever exact text escaping produces,
    // as long as the round trip gives back the same password.
    const auto attributes =
        OdbcConnectionString::parse(OdbcConnectionString::build(BackendNames::OdbcMssqlLibrary, params).text);

    QCOMPARE(valueOf(attributes, QStringLiteral("PWD")), password);
    QCOMPARE(countOf(attributes, QStringLiteral("PWD")), 1);
    QCOMPARE(countOf(attributes, QStringLiteral("UID")), 1);
    QCOMPARE(valueOf(attributes, QStringLiteral("UID")), QStringLiteral("sa"));
    QCOMPARE(valueOf(attributes, QStringLiteral("DATABASE")), QStringLiteral("Lager"));
    // Seven attributes are expected: DRIVER, SERVER, PORT, DATABASE, UID, PWD and TDS_Version. An
    // eighth would show a password spilling into a new attribute.
    QCOMPARE(int(attributes.size()), 7);
}

void TestOdbcConnectionString::escapeValue_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("escaped");

    QTest::newRow("plain") << "geheim" << "geheim";
    // An empty value is written as nothing, without braces, and an '=' alone does not force
    // braces.
    QTest::newRow("empty") << "" << "";
    QTest::newRow("equals sign stays plain") << "a=b" << "a=b";
    QTest::newRow("semicolon") << "a;b" << "{a;b}";
    QTest::newRow("opening brace") << "a{b" << "{a{b}";
    QTest::newRow("closing brace doubled") << "a}b" << "{a}}b}";
    // Leading or trailing blanks force braces, because parse drops blanks around unbraced values.
    QTest::newRow("leading blank") << " a" << "{ a}";
    QTest::newRow("trailing blank") << "a " << "{a }";
}

void TestOdbcConnectionString::escapeValue()
{
    QFETCH(QString, value);
    QFETCH(QString, escaped);
    QCOMPARE(OdbcConnectionString::escapeValue(value), escaped);
}

void TestOdbcConnectionString::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("pairs");

    QTest::newRow("empty") << "" << QStringList{};
    QTest::newRow("plain") << "DSN=Lager;UID=sa" << QStringList{"DSN", "Lager", "UID", "sa"};
    QTest::newRow("blanks around") << " DSN = Lager ; UID=sa ;" << QStringList{"DSN", "Lager", "UID", "sa"};
    // Inside braces, ';' is plain and "}}" reads as one '}', so "{a;b}};c}" yields "a;b};c".
    QTest::newRow("braced with separators") << "PWD={a;b}};c};X=1" << QStringList{"PWD", "a;b};c", "X", "1"};
    // Empty parts between semicolons are skipped, while an empty value after '=' is kept as an
    // empty string.
    QTest::newRow("empty parts") << ";;DSN=x;;" << QStringList{"DSN", "x"};
    QTest::newRow("empty value") << "PWD=;UID=sa" << QStringList{"PWD", "", "UID", "sa"};
}

void TestOdbcConnectionString::parse()
{
    QFETCH(QString, text);
    QFETCH(QStringList, pairs);

    QStringList parsed;
    // Flattens the parsed pairs into key, value, key, value order so they can be compared with the
    // row's list.
    for (const auto &[key, value] : OdbcConnectionString::parse(text))
        parsed << key << value;
    QCOMPARE(parsed, pairs);
}

void TestOdbcConnectionString::refusesBadInput_data()
{
    QTest::addColumn<QString>("library");
    QTest::addColumn<QStringList>("params");
    QTest::addColumn<QString>("message");

    const QString mssql = BackendNames::OdbcMssqlLibrary;
    // A port that is not a number is rejected, and so are 70000 and 0, whether ':', ',' or
    // brackets separate it from the host.
    QTest::newRow("port not a number") << mssql << QStringList{"HostName=db:port"}
                                       << "Ungültige Portnummer „port“ in der Verbindung.";
    QTest::newRow("port too large") << mssql << QStringList{"HostName=db,70000"}
                                    << "Ungültige Portnummer „70000“ in der Verbindung.";
    QTest::newRow("port zero") << mssql << QStringList{"HostName=[::1]:0"}
                               << "Ungültige Portnummer „0“ in der Verbindung.";
    // For the oracle kind, the port is the middle part of "host:port:SID" and is checked the same
    // way.
    QTest::newRow("oracle port not a number")
        << BackendNames::OdbcOracleLibrary << QStringList{"Database=host:x:ORCL"}
        << "Ungültige Portnummer „x“ in der Verbindung.";
    // These rows are errors in the OdbcConnectionString base text: an unclosed brace, a part
    // without '=', and text after a closing brace before the next ';'.
    QTest::newRow("unclosed brace in base")
        << mssql << QStringList{"OdbcConnectionString=DRIVER={FreeTDS"}
        << "Die ODBC-Verbindungszeichenfolge im Parameter „OdbcConnectionString“ ist ungültig: Der Wert von "
           "„DRIVER“ hat keine schließende Klammer.";
    QTest::newRow("base part without equals sign")
        << mssql << QStringList{"OdbcConnectionString=Lager"}
        << "Die ODBC-Verbindungszeichenfolge im Parameter „OdbcConnectionString“ ist ungültig: „Lager“ hat kein „=“.";
    QTest::newRow("text after a braced value")
        << mssql << QStringList{"OdbcConnectionString=PWD={a}b"}
        << "Die ODBC-Verbindungszeichenfolge im Parameter „OdbcConnectionString“ ist ungültig: Nach dem Wert von "
           "„PWD“ fehlt ein „;“.";
    // A library name that belongs to no ODBC kind is refused before any parameter is read.
    QTest::newRow("not an ODBC kind") << BackendNames::MariaDbLibrary << QStringList{"HostName=db"}
                                      << "Die Treiberbibliothek „quendra-mariadb“ gehört zu keiner ODBC-Datenbankart.";
}

void TestOdbcConnectionString::refusesBadInput()
{
    QFETCH(QString, library);
    QFETCH(QStringList, params);
    QFETCH(QString, message);

    // build must throw here. Reaching QFAIL means it returned, and the text it built goes into the
    // failure message.
    try {
        const OdbcConnectionText built = OdbcConnectionString::build(library, paramsOf(params));
        QFAIL(qPrintable(QStringLiteral("Kein Fehler, Text: %1").arg(built.text)));
    } catch (const DbError &error) {
        QCOMPARE(error.message(), message);
        QCOMPARE(error.nativeCode(), 0);
    }
}

// Runs the tests under a QCoreApplication without a GUI. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestOdbcConnectionString)
#include "tst_odbcconnectionstring.moc"
