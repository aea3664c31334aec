#include "common/IniFile.h"
#include "db/ConnectTimeout.h"
#include "db/DbError.h"
#include "db/SqlConnection.h"
#include "db/firebird/FirebirdServerProbe.h"
#include "db/DeadServers.h"
#include "profiles/ConnectionProfile.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

// Every backend gives up on a server that does not answer after the
// connect timeout, with a German message, instead of the client library's
// minutes; a refused connection still reports the client's own error.
// The servers are local stand-ins on 127.0.0.1.
class TstConnectTimeout : public QObject
{
    Q_OBJECT

private slots:
    void settingOfTheProgramIni_data();
    void settingOfTheProgramIni();
    void parseOfAGivenValue_data();
    void parseOfAGivenValue();
    void firebirdServerOfADatabaseName_data();
    void firebirdServerOfADatabaseName();
    void deadServerFailsWithTheGermanText_data();
    void deadServerFailsWithTheGermanText();
    void newConnectionWaitsFifteenSecondsAndPreparingKeepsTheSetting();
};

namespace {

enum class Stand { Silent, FullQueue, Refused };

// One stand-in for the time of a test.
struct StandIn {
    // Only the member that matches the stand is created, and port is copied from it; the other two
    // pointers stay null. The server is owned here and destroyed when the StandIn goes out of
    // scope at the end of the row.
    explicit StandIn(Stand stand)
    {
        switch (stand) {
        case Stand::Silent:
            silent = std::make_unique<DeadServers::SilentServer>();
            port = silent->port();
            break;
        case Stand::FullQueue:
            full = std::make_unique<DeadServers::FullQueueServer>();
            port = full->port();
            break;
        case Stand::Refused:
            refused = std::make_unique<DeadServers::RefusingPort>();
            port = refused->port();
            break;
        }
    }
    std::unique_ptr<DeadServers::SilentServer> silent;
    std::unique_ptr<DeadServers::FullQueueServer> full;
    std::unique_ptr<DeadServers::RefusingPort> refused;
    // Stays 0 only if the stand matches no case, for example an int cast that lies outside the
    // enum.
    quint16 port = 0;
};

} // namespace

void TstConnectTimeout::settingOfTheProgramIni_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<int>("seconds");
    // The default of 15 comes back when the key is in another section, or when its value is zero,
    // negative or not a number. Section and key names ignore letter case, and blanks around '='
    // are accepted, so "[verbindung] connecttimeout = 30" gives 30.
    QTest::newRow("missing") << QByteArray("[Andere]\r\nConnectTimeout=3\r\n") << 15;
    QTest::newRow("set") << QByteArray("[Verbindung]\r\nConnectTimeout=4\r\n") << 4;
    QTest::newRow("letter case of names ignored") << QByteArray("[verbindung]\r\nconnecttimeout = 30\r\n") << 30;
    QTest::newRow("zero is no timeout") << QByteArray("[Verbindung]\r\nConnectTimeout=0\r\n") << 15;
    QTest::newRow("negative") << QByteArray("[Verbindung]\r\nConnectTimeout=-5\r\n") << 15;
    QTest::newRow("no number") << QByteArray("[Verbindung]\r\nConnectTimeout=kurz\r\n") << 15;
}

void TstConnectTimeout::settingOfTheProgramIni()
{
    QFETCH(QByteArray, ini);
    QFETCH(int, seconds);
    QTemporaryDir dir;
    // The file lives in a temporary directory, which is removed together with dir when the test
    // ends.
    const QString path = dir.filePath(QStringLiteral("quendra.ini"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(ini);
    file.close();
    IniFile settings(path);
    // The file must load, or Read would see no section at all.
    QVERIFY(settings.load());
    QCOMPARE(ConnectTimeout::Read(settings), seconds);
}

void TstConnectTimeout::parseOfAGivenValue_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("seconds");
    // Parse trims blanks around a whole number, so " 7 " gives 7. Zero, a fraction, a word and
    // empty text give -1, not the default that Read falls back to.
    QTest::newRow("two") << "2" << 2;
    QTest::newRow("blanks") << " 7 " << 7;
    QTest::newRow("zero") << "0" << -1;
    QTest::newRow("fraction") << "1.5" << -1;
    QTest::newRow("word") << "zwei" << -1;
    QTest::newRow("empty") << "" << -1;
}

void TstConnectTimeout::parseOfAGivenValue()
{
    QFETCH(QString, text);
    QFETCH(int, seconds);
    QCOMPARE(ConnectTimeout::Parse(text), seconds);
}

void TstConnectTimeout::firebirdServerOfADatabaseName_data()
{
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("service");
    // A local path or a drive letter gives an empty host. The other forms are "host:path",
    // "host/port:path", "host/service:path", "[ipv6]/port:path" (the brackets are dropped) and
    // inet URLs with ":port"; a URL without a port gives 3050.
    QTest::newRow("local path") << "/daten/a.fdb" << "" << "3050";
    QTest::newRow("drive letter") << "C:\\daten\\a.gdb" << "" << "3050";
    QTest::newRow("host") << "srv:/daten/a.fdb" << "srv" << "3050";
    QTest::newRow("host and drive letter") << "srv:C:\\daten\\a.gdb" << "srv" << "3050";
    QTest::newRow("host and port") << "127.0.0.1/3051:/a.fdb" << "127.0.0.1" << "3051";
    QTest::newRow("host and service") << "srv/gds_db:/a.fdb" << "srv" << "gds_db";
    QTest::newRow("ipv6 with port") << "[::1]/3052:/a.fdb" << "::1" << "3052";
    QTest::newRow("url") << "inet://srv:3053//a.fdb" << "srv" << "3053";
    QTest::newRow("url without port") << "inet4://srv/a.fdb" << "srv" << "3050";
}

void TstConnectTimeout::firebirdServerOfADatabaseName()
{
    QFETCH(QString, database);
    QFETCH(QString, host);
    QFETCH(QString, service);
    const FirebirdServerAddress address = FirebirdServerOf(database);
    QCOMPARE(address.host, host);
    // The service is compared only when there is a host, so the "3050" in the local rows is never
    // checked.
    if (!host.isEmpty())
        QCOMPARE(address.service, service);
}

void TstConnectTimeout::deadServerFailsWithTheGermanText_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("textPattern");   // %1: the port
    QTest::addColumn<int>("stand");
    QTest::addColumn<bool>("timedOut");

    // Firebird takes the port after '/', MariaDB after ':'. Database, user and password follow,
    // each separated by ';'.
    const QString firebird = QStringLiteral("127.0.0.1/%1:/daten/nirgends.fdb;anna;pw");
    const QString mariaDb = QStringLiteral("127.0.0.1:%1;test;anna;pw");
    // Silent servers and full accept queues must time out. A refused port must fail at once with
    // the client library's own message.
    QTest::newRow("firebird silent server") << ".ib" << firebird << int(Stand::Silent) << true;
    QTest::newRow("firebird full accept queue") << ".ib" << firebird << int(Stand::FullQueue) << true;
    QTest::newRow("firebird refused") << ".ib" << firebird << int(Stand::Refused) << false;
    QTest::newRow("mariadb silent server") << ".my" << mariaDb << int(Stand::Silent) << true;
    QTest::newRow("mariadb full accept queue") << ".my" << mariaDb << int(Stand::FullQueue) << true;
    QTest::newRow("mariadb refused") << ".my" << mariaDb << int(Stand::Refused) << false;
}

void TstConnectTimeout::deadServerFailsWithTheGermanText()
{
    QFETCH(QString, suffix);
    QFETCH(QString, textPattern);
    QFETCH(int, stand);
    QFETCH(bool, timedOut);

    // Declared before connection, so it is destroyed after it and outlives the open call.
    const StandIn server(static_cast<Stand>(stand));
    SqlConnection connection;
    QVERIFY(PrepareConnection(connection, suffix, textPattern.arg(server.port)));
    // Set after PrepareConnection. Each timing-out row therefore waits about 2 seconds, and the
    // same 2 appears in the expected text.
    connection.settings().connectTimeoutSeconds = 2;
    QString message;
    try {
        connection.open();
        QFAIL("a dead server was opened");
    } catch (const DbError &error) {
        message = error.message();
    }
    QVERIFY(!connection.isOpen());
    const QString german = QStringLiteral("Der Datenbankserver hat nicht innerhalb von 2 Sekunden geantwortet");
    // Only the German text: no English line of the client library after it.
    if (timedOut)
        QCOMPARE(message, german + QStringLiteral(" (Zeitüberschreitung beim Verbinden)."));
    else
        QVERIFY2(!message.contains(german) && !message.isEmpty(), qPrintable(message));
}

void TstConnectTimeout::newConnectionWaitsFifteenSecondsAndPreparingKeepsTheSetting()
{
    SqlConnection connection;
    // A new connection starts at DefaultSeconds, and the next line fixes that value at 15.
    QCOMPARE(connection.settings().connectTimeoutSeconds, ConnectTimeout::DefaultSeconds);
    QCOMPARE(ConnectTimeout::DefaultSeconds, 15);
    connection.settings().connectTimeoutSeconds = 3;
    // The return values are ignored; preparing for Oracle and then MySQL must leave the timeout at
    // 3.
    PrepareConnection(connection, QStringLiteral(".ora"), QStringLiteral("lsnr"));
    PrepareConnection(connection, QStringLiteral(".my"), QStringLiteral("h;d"));
    QCOMPARE(connection.settings().connectTimeoutSeconds, 3);
}

QTEST_GUILESS_MAIN(TstConnectTimeout)
#include "tst_connecttimeout.moc"
