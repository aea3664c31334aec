/*
 * Drives DatabaseOpener, bound to one SqlConnection and a set of defaults, against a real embedded
 * Firebird database. prepareProfile takes a row of a loaded ProfileChoiceList and only fills the
 * connection's settings; openProfile then opens what was prepared. openEntry prepares and opens a
 * suffix and typed text in one call, closing the connection first. The static OpenErrorText and
 * ProfileErrorText build the German messages shown on failure. initTestCase creates the database
 * once for all tests, writeProfiles makes a new profile file on each call, and cleanup resets the
 * process-wide current kind after each test.
 */
#include "common/Error.h"
#include "db/ConnectionDefaults.h"
#include "db/DatabaseKind.h"
#include "db/SqlConnection.h"
#include "db/firebird/FirebirdBackend.h"
#include "profiles/DatabaseOpener.h"
#include "profiles/ProfileChoiceList.h"
#include "profiles/ProfileLineCases.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <future>

// The one path from a profile line or a typed connection text to an open
// connection: what the opener prepares, what it returns, and that it leaves
// the connection closed when it fails. Opening runs on an embedded Firebird
// database.
class TstDatabaseOpener : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before all tests. FIREBIRD_LOCK points to a private lock directory before the
    // database is created, so the embedded server keeps its lock files inside the temporary
    // directory. The database uses the WIN1252 character set.
    void initTestCase();
    void cleanup();

    void profileLines_data();
    void profileLines();

    void openEntryReturnsWhatItOpened_data();
    void openEntryReturnsWhatItOpened();
    void emptyEntryOpensNothing();
    void failedEntryLeavesTheConnectionClosed();
    void openProfileNamesTheProfile();
    void opensOnAWorkerThread();

    void profileErrorTexts_data();
    void profileErrorTexts();

private:
    QString writeProfiles(const QString &section);

    // Lives for the whole run and holds the database, its lock directory and every profile file.
    QTemporaryDir m_dir;
    QString m_database;
    // Numbers the profile files, so each data row reads its own profile1.ini, profile2.ini and so
    // on, never a file left by an earlier row.
    int m_fileNumber = 0;
};

namespace {

ConnectionDefaults testDefaults()
{
    ConnectionDefaults defaults;
    defaults.interbasePassword = QStringLiteral("ib-default");
    defaults.oraclePassword = QStringLiteral("ora-default");
    defaults.mySqlPassword = QStringLiteral("my-default");
    return defaults;
}

QString param(const SqlConnection &connection, const char *name)
{
    return connection.settings().params.value(QLatin1String(name));
}

} // namespace

void TstDatabaseOpener::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("lock")));
    qputenv("FIREBIRD_LOCK", QFile::encodeName(m_dir.filePath(QStringLiteral("lock"))));
    m_database = m_dir.filePath(QStringLiteral("opener.fdb"));
    CreateFirebirdDatabase(m_database, QStringLiteral("WIN1252"));
}

void TstDatabaseOpener::cleanup()
{
    SetCurrentDatabaseKind(dkInterbase);
}

// Writes the section under a [Datenbanken] header as UTF-8. qFatal stops the whole run, since a
// test without its file could only fail for the wrong reason.
QString TstDatabaseOpener::writeProfiles(const QString &section)
{
    const QString path = m_dir.filePath(QStringLiteral("profile%1.ini").arg(++m_fileNumber));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(("[Datenbanken]\n" + section).toUtf8()) < 0)
        qFatal("Profildatei %s konnte nicht geschrieben werden", qPrintable(path));
    return path;
}

void TstDatabaseOpener::profileLines_data()
{
    ProfileLineCases::addColumns();
    ProfileLineCases::addRows();
}

// The chooser's way: read the file, take the row of the key, prepare it.
void TstDatabaseOpener::profileLines()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(int, kind);
    QFETCH(QString, database);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, description);
    QFETCH(QString, error);

    // Replaces the placeholders in the section and in the expected columns alike, so {DB} on both
    // sides becomes the same path.
    const auto fill = [this](QString text) {
        text.replace(QStringLiteral("{DB}"), m_database);
        text.replace(QStringLiteral("{IBPW}"), testDefaults().interbasePassword);
        text.replace(QStringLiteral("{ORAPW}"), testDefaults().oraclePassword);
        return text;
    };
    const QString path = writeProfiles(fill(section));
    // Oracle rows start from MS SQL and all others from Oracle, so the kind check shows that
    // prepareProfile set the kind; rows that prepare nothing start from Oracle too.
    SetCurrentDatabaseKind(kind == dkOracle ? dkMSSQL : dkOracle);
    SqlConnection connection;
    DatabaseOpener opener(connection, testDefaults());

    QString thrown;
    std::optional<PreparedConnection> prepared;
    try {
        ProfileChoiceList profiles;
        profiles.load(path);
        // Matches keys ignoring case and takes the first match. "LAGER.ib" finds the line written
        // as "LAGER", since keyOf adds the .ib suffix, and of two equal keys the earlier line
        // wins.
        const auto row = std::find_if(profiles.rows().begin(), profiles.rows().end(), [&](const auto &r) {
            return ProfileChoiceList::keyOf(r).compare(key, Qt::CaseInsensitive) == 0;
        });
        QVERIFY2(row != profiles.rows().end(), qPrintable(key));
        prepared = opener.prepareProfile(profiles, *row);
    } catch (const QuendraError &e) {
        thrown = e.message();
    }
    QCOMPARE(thrown, error);
    // Only rows with a real kind prepare; NothingPrepared (-1) and Fails (-2) expect no value.
    QCOMPARE(prepared.has_value(), kind >= 0);
    // Preparing never opens the connection, whether it succeeds or fails.
    QVERIFY(!connection.isOpen());
    if (!prepared)
        return;
    QCOMPARE(int(prepared->kind), kind);
    QCOMPARE(int(CurrentDatabaseKind()), kind);
    QCOMPARE(prepared->description, fill(description));
    // The check accepts the database under either spelling of its parameter name.
    QCOMPARE(param(connection, "Database").isEmpty() ? param(connection, "DataBase") : param(connection, "Database"),
             fill(database));
    QCOMPARE(param(connection, "User_Name"), fill(user));
    QCOMPARE(param(connection, "Password"), fill(password));
}

// The shown text masks the password as ***** but keeps every field, including the fourth, which
// preparing ignores.
void TstDatabaseOpener::openEntryReturnsWhatItOpened_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("text");      // {DB}: the test database
    QTest::addColumn<QString>("shown");     // the caption's description

    QTest::newRow("only the path") << ".ib" << "{DB}" << "{DB}";
    QTest::newRow("password masked, all fields kept") << ".ib" << "{DB};SYSDBA;geheim;rest" << "{DB};SYSDBA;*****;rest";
    QTest::newRow("suffix in capitals") << ".IB" << "{DB};sysdba" << "{DB};sysdba";
}

void TstDatabaseOpener::openEntryReturnsWhatItOpened()
{
    QFETCH(QString, suffix);
    QFETCH(QString, text);
    QFETCH(QString, shown);
    text.replace(QStringLiteral("{DB}"), m_database);
    shown.replace(QStringLiteral("{DB}"), m_database);

    // Starting from Oracle shows that opening sets the kind to Interbase.
    SetCurrentDatabaseKind(dkOracle);
    SqlConnection connection;
    const std::optional<OpenedDatabase> opened = DatabaseOpener(connection, testDefaults()).openEntry(suffix, text);
    QVERIFY(opened);
    QVERIFY(connection.isOpen());
    QCOMPARE(opened->kind, dkInterbase);
    QCOMPARE(CurrentDatabaseKind(), dkInterbase);
    QCOMPARE(opened->description, shown);
    QCOMPARE(opened->caption, QStringLiteral("Velmar Quendra - ") + shown);
    connection.close();
}

void TstDatabaseOpener::emptyEntryOpensNothing()
{
    SqlConnection connection;
    DatabaseOpener opener(connection, testDefaults());
    QVERIFY(opener.openEntry(QStringLiteral(".ib"), m_database));
    QVERIFY(connection.isOpen());
    // Every open closes first, also one that then has nothing to open.
    QVERIFY(!opener.openEntry(QStringLiteral(".ib"), QString()));
    QVERIFY(!connection.isOpen());
}

// The failed open throws and leaves the connection closed, yet its settings still hold the missing
// path, because preparing happens before opening. OpenErrorText puts a fixed German sentence and a
// CRLF before the driver's message.
void TstDatabaseOpener::failedEntryLeavesTheConnectionClosed()
{
    SqlConnection connection;
    DatabaseOpener opener(connection, testDefaults());
    QVERIFY(opener.openEntry(QStringLiteral(".ib"), m_database));
    const QString missing = m_dir.filePath(QStringLiteral("fehlt.fdb"));
    QVERIFY_THROWS_EXCEPTION(QuendraError, opener.openEntry(QStringLiteral(".ib"), missing));
    QVERIFY(!connection.isOpen());
    QCOMPARE(param(connection, "Database"), missing);
    QCOMPARE(DatabaseOpener::OpenErrorText(QStringLiteral("weg")),
             QStringLiteral("Die Datenbank konnte nicht geöffnet werden: \r\nweg"));
}

// prepareProfile leaves the connection closed; openProfile opens it and returns the opened
// database directly rather than as an optional. The description is the database path alone.
void TstDatabaseOpener::openProfileNamesTheProfile()
{
    const QString path = writeProfiles(QStringLiteral("Lager=%1;SYSDBA;geheim\n").arg(m_database));
    ProfileChoiceList profiles;
    profiles.load(path);
    QCOMPARE(profiles.rows().size(), std::size_t(1));
    SqlConnection connection;
    DatabaseOpener opener(connection, testDefaults());
    const std::optional<PreparedConnection> prepared = opener.prepareProfile(profiles, profiles.rows().front());
    QVERIFY(prepared);
    QVERIFY(!connection.isOpen());
    const OpenedDatabase opened = opener.openProfile(*prepared);
    QVERIFY(connection.isOpen());
    QCOMPARE(opened.kind, dkInterbase);
    QCOMPARE(opened.description, m_database);
    QCOMPARE(opened.caption, QStringLiteral("Velmar Quendra - ") + m_database);
    connection.close();
}

// The console and the profile editor will try connections off the user
// interface thread; the opener needs nothing of that thread.
void TstDatabaseOpener::opensOnAWorkerThread()
{
    // std::launch::async runs the lambda on a new thread. The connection is made, opened and
    // closed there, and an empty caption signals a failed open.
    std::future<QString> caption = std::async(std::launch::async, [this] {
        SqlConnection connection;
        const std::optional<OpenedDatabase> opened =
            DatabaseOpener(connection, testDefaults()).openEntry(QStringLiteral(".ib"), m_database);
        const QString result = opened && connection.isOpen() ? opened->caption : QString();
        connection.close();
        return result;
    });
    QCOMPARE(caption.get(), QStringLiteral("Velmar Quendra - ") + m_database);
}

// A database-layer error for .ib names the connection text with its password masked, while for
// .ora no text is named. Any other error instead gets a line that points to support.
void TstDatabaseOpener::profileErrorTexts_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("connectionText");
    QTest::addColumn<bool>("databaseError");
    QTest::addColumn<QString>("text");

    QTest::newRow("database layer, .ib") << ".ib" << "/d/k.fdb;sysdba;geheim" << true
                                         << "Beim Öffnen der Datenbank \"/d/k.fdb;sysdba;*****\" trat folgender "
                                            "Fehler auf:\r\n\r\nServer weg";
    QTest::newRow("database layer, .ora") << ".ora" << "orcl" << true
                                          << "Beim Öffnen der Datenbank trat folgender Fehler auf: \r\n\r\nServer weg";
    QTest::newRow("other error") << ".ib" << "/d/k.fdb" << false
                                 << "Server weg\r\nWenden Sie sich an den Support von Velmar";
}

void TstDatabaseOpener::profileErrorTexts()
{
    QFETCH(QString, suffix);
    QFETCH(QString, connectionText);
    QFETCH(bool, databaseError);
    QFETCH(QString, text);
    QCOMPARE(DatabaseOpener::ProfileErrorText(suffix, connectionText, QStringLiteral("Server weg"), databaseError),
             text);
}

QTEST_GUILESS_MAIN(TstDatabaseOpener)
#include "tst_databaseopener.moc"
