/*
 * Tests the database driver layer in three parts: parsing of named statement parameters into '?'
 * markers with a parameter list, the ordered and case-insensitive connection parameter list, and
 * the connection and query classes running against a backend. Most connection and query tests plug
 * a RecordingDriver into the connection with setBackendOverride. They give it canned answers keyed
 * by statement text and compare its call log with the expected sequence. Closing or destroying a
 * connection is checked to close and unprepare its queries, which then refuse work with the same
 * not-open error as a closed connection.
 */
#include "db/BackendNames.h"
#include "db/ConnectionParams.h"
#include "db/SqlConnection.h"
#include "db/SqlParams.h"
#include "db/SqlQuery.h"
#include "support/RecordingDriver.h"

#include <QTest>

namespace {

// The message expected from every call refused for want of an open connection;
// closedConnectionRefusesWork and queryOutlivingItsConnection both compare against it.
const QString NotOpen = QStringLiteral("Die Datenbank ist nicht geöffnet.");

// Builds an integer column description with the given name for canned result sets; every other
// member of the field keeps its default.
TFieldDesc intField(const QString &name)
{
    TFieldDesc field;
    field.name = name;
    field.type = ftInteger;
    return field;
}

// A connection opened on a fresh recording driver.
struct Fixture {
    // Shared, because the connection holds it as its backend while the test keeps reading its log
    // and live-connection count; it is declared first so it exists when the constructor hands it
    // to the connection.
    std::shared_ptr<RecordingDriver> driver = std::make_shared<RecordingDriver>();
    SqlConnection connection;

    Fixture()
    {
        // The driver writes this library name into its log on each connect, which is where the
        // expected "connect recording" entries come from.
        connection.settings().libraryName = QStringLiteral("recording");
        // With an override set, open uses this driver instead of looking one up by library name;
        // openWithoutBackendFails shows that lookup failing for unknown names.
        connection.setBackendOverride(driver);
    }
    // Opens the connection and then clears the log, so a test's expected log starts with its own
    // calls and leaves out the connect entry.
    void open()
    {
        connection.open();
        driver->clearLog();
    }
};

} // namespace

// Each private slot is a test case; a slot ending in _data supplies the rows that the slot of the
// same name runs once each.
class TstDriverLayer : public QObject
{
    Q_OBJECT

private slots:
    void parseParameters_data();
    void parseParameters();
    void parseParametersRebuildsTheList();
    void paramsByName();

    void connectionParams_data();
    void connectionParams();
    void connectionParamsLookupIgnoresCase();

    void openHandsSettingsToBackend();
    void openWithoutBackendFails_data();
    void openWithoutBackendFails();
    void backendForLibrary_data();
    void backendForLibrary();
    void reopenClosesFirst();
    void failedConnectLeavesClosed();
    void closedConnectionRefusesWork();
    void connectionPassesCallsThrough();
    void closeReleasesQueries();

    void queryWithoutParamsRunsDirect();
    void queryWithParamsIsPrepared();
    void preparedQueryRunsAgainWithoutPreparing();
    void setSqlUnprepares();
    void queryWalksRows_data();
    void queryWalksRows();
    void fieldIndexIgnoresCase();
    void valueRefusesBadAccess();
    void queryNullValues();
    void openErrorLeavesQueryClosed();
    void prepareErrorLeavesUnprepared();
    void openOfStatementWithoutRows();
    void emptyStatementIsRefused_data();
    void emptyStatementIsRefused();
    void execSql_data();
    void execSql();
    void paramCheckOffSendsTextAsItIs();
    void destroyingQueryReleasesCursor();
    void queryOutlivingItsConnection();
};

// ---- parameter parsing ------------------------------------------------------

void TstDriverLayer::parseParameters_data()
{
    // Columns: the input statement, the expected rewritten text, the expected parameter names in
    // order of first appearance, and for each '?' in order the index of the parameter it binds.
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QList<int>>("markers");

    const QList<int> none;
    QTest::newRow("no parameters") << "select * from t" << "select * from t" << QStringList() << none;
    QTest::newRow("one parameter") << "select * from t where a = :a" << "select * from t where a = ?"
                                   << QStringList{"a"} << QList<int>{0};
    // Worked example: Id, ID and id all match parameter 0, which keeps the first spelling "Id",
    // and x becomes parameter 1; the four markers are therefore 0, 0, 1, 0.
    QTest::newRow("repeated name, any case") << "where a = :Id or b = :ID and c = :x or d = :id"
                                             << "where a = ? or b = ? and c = ? or d = ?" << QStringList{"Id", "x"}
                                             << QList<int>{0, 0, 1, 0};
    QTest::newRow("followed by punctuation") << "values (:a,:b);" << "values (?,?);" << QStringList{"a", "b"}
                                             << QList<int>{0, 1};
    QTest::newRow("followed by operator") << ":a+:b*:c||:d" << "?+?*?||?" << QStringList{"a", "b", "c", "d"}
                                          << QList<int>{0, 1, 2, 3};
    // Letters, digits, underscore and dollar all continue a name; the closing bracket ends it and
    // stays in the text.
    QTest::newRow("digits, underscore and dollar") << "x = :p$1_x)" << "x = ?)" << QStringList{"p$1_x"}
                                                   << QList<int>{0};
    QTest::newRow("name of digits") << "x = :1" << "x = ?" << QStringList{"1"} << QList<int>{0};
    QTest::newRow("letters beyond ascii") << "x = :größe" << "x = ?" << QStringList{QStringLiteral("größe")}
                                          << QList<int>{0};
    // A colon directly after an identifier still starts a parameter, so only the ":b" part is
    // replaced.
    QTest::newRow("directly after a name") << "a:b" << "a?" << QStringList{"b"} << QList<int>{0};
    // In ":=" the colon is followed by '=', which cannot start a name, so it stays; the later ":a"
    // is still found.
    QTest::newRow("assignment") << "x := :a" << "x := ?" << QStringList{"a"} << QList<int>{0};
    QTest::newRow("colon in single quotes") << "select ':a' from t where x = :b" << "select ':a' from t where x = ?"
                                            << QStringList{"b"} << QList<int>{0};
    QTest::newRow("time literal") << "where t = '12:30:00'" << "where t = '12:30:00'" << QStringList() << none;
    // A doubled single quote does not end the literal, so ":a" stays inside the string and only
    // ":b" outside it is replaced.
    QTest::newRow("doubled quote inside") << "'it''s :a' , :b" << "'it''s :a' , ?" << QStringList{"b"}
                                          << QList<int>{0};
    QTest::newRow("only doubled quotes") << "'''' || :b || ''''" << "'''' || ? || ''''" << QStringList{"b"}
                                         << QList<int>{0};
    QTest::newRow("colon in double quotes") << "\"col:a\" = :b" << "\"col:a\" = ?" << QStringList{"b"}
                                            << QList<int>{0};
    QTest::newRow("double quote in single quotes") << "'\"' = :a and '\":b\"'" << "'\"' = ? and '\":b\"'"
                                                   << QStringList{"a"} << QList<int>{0};
    QTest::newRow("single quote in double quotes") << "\"it's\" = :a" << "\"it's\" = ?" << QStringList{"a"}
                                                   << QList<int>{0};
    QTest::newRow("colon in backticks") << "`x:y` = :b" << "`x:y` = ?" << QStringList{"b"} << QList<int>{0};
    // A line comment runs to the newline; scanning resumes after it, so ":b" on the next line is a
    // parameter.
    QTest::newRow("line comment") << "select 1 -- :a\nfrom t where x = :b" << "select 1 -- :a\nfrom t where x = ?"
                                  << QStringList{"b"} << QList<int>{0};
    QTest::newRow("line comment at the end") << "select :a -- :b" << "select ? -- :b" << QStringList{"a"}
                                             << QList<int>{0};
    QTest::newRow("quote in line comment") << "select 1 -- it's\nwhere x = :b" << "select 1 -- it's\nwhere x = ?"
                                           << QStringList{"b"} << QList<int>{0};
    QTest::newRow("block comment") << "/* :a\n :c */ :b" << "/* :a\n :c */ ?" << QStringList{"b"} << QList<int>{0};
    QTest::newRow("quote in block comment") << "/* it's */ :b" << "/* it's */ ?" << QStringList{"b"}
                                            << QList<int>{0};
    QTest::newRow("minus is no comment") << "x - :a" << "x - ?" << QStringList{"a"} << QList<int>{0};
    QTest::newRow("slash is no comment") << "x / :a" << "x / ?" << QStringList{"a"} << QList<int>{0};
    // A double colon is kept as written and starts no parameter.
    QTest::newRow("double colon stays") << "select x::int from t" << "select x::int from t" << QStringList() << none;
    // With three colons the first two stay as a pair and the third starts parameter a.
    QTest::newRow("triple colon") << "x:::a" << "x::?" << QStringList{"a"} << QList<int>{0};
    QTest::newRow("lone colon") << "a : b" << "a : b" << QStringList() << none;
    QTest::newRow("colon at the end") << "select x :" << "select x :" << QStringList() << none;
    // A colon followed by a character that cannot start a name is left as it is.
    QTest::newRow("colon before bracket") << "x = :)" << "x = :)" << QStringList() << none;
    QTest::newRow("colon before quote") << ":'a'" << ":'a'" << QStringList() << none;
    // An unclosed quote or block comment covers the rest of the text, so nothing after it is
    // replaced.
    QTest::newRow("unclosed quote") << "select ':a" << "select ':a" << QStringList() << none;
    QTest::newRow("unclosed block comment") << "/* :a" << "/* :a" << QStringList() << none;
    QTest::newRow("empty") << "" << "" << QStringList() << none;
}

void TstDriverLayer::parseParameters()
{
    QFETCH(QString, statement);
    QFETCH(QString, text);
    QFETCH(QStringList, names);
    QFETCH(QList<int>, markers);

    SqlParams params;
    // ParseParameters fills params with the names it finds and returns the rewritten text together
    // with the marker-to-parameter list.
    const ParsedStatement parsed = ParseParameters(statement, params);
    QCOMPARE(parsed.text, text);
    QStringList parsedNames;
    for (int i = 0; i < params.count(); ++i)
        parsedNames.append(params[i].name);
    QCOMPARE(parsedNames, names);
    QCOMPARE(QList<int>(parsed.markerParams.begin(), parsed.markerParams.end()), markers);
    // The count of '?' in the result must equal the marker count; this holds because none of the
    // input statements contain a literal '?'.
    QCOMPARE(qsizetype(parsed.text.count(u'?')), qsizetype(parsed.markerParams.size()));
}

// A second parse replaces the list instead of merging with it: "old" is dropped, and "kept" comes
// back as a fresh null entry even though it carried the value 5.
void TstDriverLayer::parseParametersRebuildsTheList()
{
    SqlParams params;
    ParseParameters(QStringLiteral("select :old, :kept"), params);
    params[1].value = 5;
    const ParsedStatement parsed = ParseParameters(QStringLiteral("select :kept"), params);
    QCOMPARE(params.count(), 1);
    QCOMPARE(params[0].name, QStringLiteral("kept"));
    QVERIFY(params[0].isNull());
    QCOMPARE(parsed.markerParams, std::vector<int>{0});
}

void TstDriverLayer::paramsByName()
{
    SqlParams params;
    // add returns the index of the entry; adding an existing name in any case returns that entry's
    // index and adds nothing, so the count stays 2.
    QCOMPARE(params.add(QStringLiteral("Owner")), 0);
    QCOMPARE(params.add(QStringLiteral("Name")), 1);
    QCOMPARE(params.add(QStringLiteral("OWNER")), 0);
    QCOMPARE(params.count(), 2);

    // find compares whole names case-insensitively and returns a pointer into the list, or null
    // when nothing matches; the prefix "Own" does not match.
    QVERIFY(params.find(QStringLiteral("owner")) == &params[0]);
    QVERIFY(params.find(QStringLiteral("Own")) == nullptr);
    QVERIFY(&params.byName(QStringLiteral("NAME")) == &params[1]);
    // byName differs from find by throwing a DbError that names the missing parameter, instead of
    // returning null.
    try {
        params.byName(QStringLiteral("Missing"));
        QFAIL("a missing parameter was found");
    } catch (const DbError &error) {
        QCOMPARE(error.message(), QStringLiteral("Der Parameter „Missing“ ist nicht vorhanden."));
    }

    params[0].type = ftString;
    params[0].value = QStringLiteral("x");
    params[1].value = 3;
    // clearValues sets every value to null but keeps each parameter's type, as the ftString check
    // afterwards shows.
    params.clearValues();
    QVERIFY(params[0].isNull());
    QVERIFY(params[1].isNull());
    QCOMPARE(params[0].type, ftString);
}

// ---- connection parameters --------------------------------------------------

void TstDriverLayer::connectionParams_data()
{
    QTest::addColumn<QStringList>("assignments");
    QTest::addColumn<QStringList>("expected");

    // Entries keep their insertion order, and a name may contain spaces.
    QTest::newRow("kept in order") << QStringList{"B=1", "A=2", "Interbase TransIsolation=readcommited"}
                                   << QStringList{"B=1", "A=2", "Interbase TransIsolation=readcommited"};
    // Setting an existing name in another case replaces the entry in place, with the new spelling,
    // so "a=3" stays in first position.
    QTest::newRow("reassignment keeps the place") << QStringList{"A=1", "B=2", "a=3"} << QStringList{"a=3", "B=2"};
    // An empty value removes the entry; for a name that is not present it does nothing.
    QTest::newRow("empty value removes") << QStringList{"A=1", "B=2", "a="} << QStringList{"B=2"};
    QTest::newRow("empty value of a missing name") << QStringList{"A="} << QStringList();
    // An entry removed and then set again is appended at the end rather than returning to its old
    // place.
    QTest::newRow("removed entry comes back at the end") << QStringList{"A=1", "B=2", "A=", "A=3"}
                                                         << QStringList{"B=2", "A=3"};
    // Only the first '=' separates name from value; the test splits the same way below.
    QTest::newRow("value with equals sign") << QStringList{"Database=host:/db=x"}
                                            << QStringList{"Database=host:/db=x"};
}

void TstDriverLayer::connectionParams()
{
    QFETCH(QStringList, assignments);
    QFETCH(QStringList, expected);
    ConnectionParams params;
    for (const QString &assignment : assignments) {
        // Every assignment in the data contains '=', so equals is never -1 here.
        const qsizetype equals = assignment.indexOf(u'=');
        params.setValue(assignment.left(equals), assignment.mid(equals + 1));
    }
    QCOMPARE(params.toStringList(), expected);
    // isEmpty must agree with the list being empty, including after removals.
    QCOMPARE(params.isEmpty(), expected.isEmpty());
}

void TstDriverLayer::connectionParamsLookupIgnoresCase()
{
    ConnectionParams params;
    params.setValue(QStringLiteral("User_Name"), QStringLiteral("scott"));
    // Lookups ignore case; an unknown name yields a null QString and contains only matches whole
    // names.
    QCOMPARE(params.value(QStringLiteral("USER_NAME")), QStringLiteral("scott"));
    QVERIFY(params.contains(QStringLiteral("user_name")));
    QVERIFY(!params.contains(QStringLiteral("User")));
    QCOMPARE(params.value(QStringLiteral("Password")), QString());
    // clear empties the list, so earlier names are no longer found.
    params.clear();
    QVERIFY(params.isEmpty());
    QVERIFY(!params.contains(QStringLiteral("User_Name")));
}

// ---- the connection ---------------------------------------------------------

void TstDriverLayer::openHandsSettingsToBackend()
{
    Fixture f;
    // The driver name and parameters set here must reach the backend unchanged; the recording
    // driver keeps a copy as lastSettings.
    f.connection.settings().driverName = QStringLiteral("Interbase");
    f.connection.settings().params.setValue(QStringLiteral("Database"), QStringLiteral("/data/x.fdb"));
    QVERIFY(!f.connection.isOpen());
    f.connection.open();
    QVERIFY(f.connection.isOpen());
    QCOMPARE(f.driver->log(), QStringList{"connect recording"});
    QCOMPARE(f.driver->lastSettings().driverName, QStringLiteral("Interbase"));
    QCOMPARE(f.driver->lastSettings().params.toStringList(), QStringList{"Database=/data/x.fdb"});
    // liveConnections counts backend connections not yet disconnected; close must bring it back to
    // zero.
    QCOMPARE(f.driver->liveConnections(), 1);
    f.connection.close();
    QVERIFY(!f.connection.isOpen());
    QCOMPARE(f.driver->liveConnections(), 0);
}

void TstDriverLayer::openWithoutBackendFails_data()
{
    QTest::addColumn<QString>("library");
    // Without an override, open looks up a backend by library name; none of these names has one,
    // so open throws a message naming the library.
    QTest::newRow("empty") << "";
    QTest::newRow("windows library name") << "dbexpint.dll";
    QTest::newRow("unknown") << "quendra-nothing";
}

void TstDriverLayer::openWithoutBackendFails()
{
    QFETCH(QString, library);
    SqlConnection connection;
    connection.settings().libraryName = library;
    try {
        connection.open();
        QFAIL("opened without a backend");
    } catch (const DbError &error) {
        QCOMPARE(error.message(),
                 QStringLiteral("Für die Treiberbibliothek „%1“ gibt es keinen Datenbanktreiber.").arg(library));
    }
    // A failed lookup must leave the connection closed.
    QVERIFY(!connection.isOpen());
}

void TstDriverLayer::backendForLibrary_data()
{
    QTest::addColumn<QString>("library");
    QTest::addColumn<bool>("served");
    // The lookup ignores case (the capitals row), a client library name is not a driver, and the
    // bare prefix matches nothing.
    QTest::newRow("firebird") << BackendNames::FirebirdLibrary << true;
    QTest::newRow("firebird in capitals") << BackendNames::FirebirdLibrary.toUpper() << true;
    QTest::newRow("mariadb") << BackendNames::MariaDbLibrary << true;
    QTest::newRow("odbc for sql server") << BackendNames::OdbcMssqlLibrary << true;
    QTest::newRow("odbc for oracle") << BackendNames::OdbcOracleLibrary << true;
    QTest::newRow("client library is no driver") << BackendNames::FirebirdClient << false;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("prefix only") << QStringLiteral("quendra-") << false;
}

void TstDriverLayer::backendForLibrary()
{
    QFETCH(QString, library);
    QFETCH(bool, served);
    QCOMPARE(BackendForLibrary(library) != nullptr, served);
}

void TstDriverLayer::reopenClosesFirst()
{
    Fixture f;
    // Opening an open connection disconnects first, as the log shows, so only one backend
    // connection stays alive.
    f.connection.open();
    f.connection.open();
    QCOMPARE(f.driver->log(), (QStringList{"connect recording", "disconnect", "connect recording"}));
    QCOMPARE(f.driver->liveConnections(), 1);
}

void TstDriverLayer::failedConnectLeavesClosed()
{
    Fixture f;
    f.connection.open();
    // failConnect makes the next connect fail; the message and native code must reach the caller
    // unchanged inside the DbError.
    f.driver->failConnect(QStringLiteral("I/O error for file"), 335544344);
    try {
        f.connection.open();
        QFAIL("the failed connect was not reported");
    } catch (const DbError &error) {
        QCOMPARE(error.message(), QStringLiteral("I/O error for file"));
        QCOMPARE(error.nativeCode(), 335544344);
    }
    // The reopen disconnected the working connection before the failed connect, so nothing is left
    // open or alive.
    QVERIFY(!f.connection.isOpen());
    QCOMPARE(f.driver->liveConnections(), 0);
}

void TstDriverLayer::closedConnectionRefusesWork()
{
    SqlConnection connection;
    // Each entry pairs a name for the failure report with a call; every call must throw NotOpen on
    // a connection that was never opened, whatever its arguments.
    const std::vector<std::pair<const char *, std::function<void()>>> calls = {
        {"driver", [&] { connection.driver(); }},
        {"setOption", [&] { connection.setOption(102, 0); }},
        {"executeDirect", [&] { connection.executeDirect(QStringLiteral("delete from t")); }},
        {"openDirect", [&] { connection.openDirect(QStringLiteral("select 1 from t")); }},
        {"startTransaction", [&] { connection.startTransaction(TTransactionDesc()); }},
        {"commit", [&] { connection.commit(); }},
        {"rollback", [&] { connection.rollback(); }},
        {"tableNames", [&] { connection.tableNames(false); }},
    };
    for (const auto &[name, call] : calls) {
        try {
            call();
            QFAIL(qPrintable(QStringLiteral("%1 worked on a closed connection").arg(QLatin1String(name))));
        } catch (const DbError &error) {
            QCOMPARE(error.message(), NotOpen);
        }
    }
    // A closed connection reports no transaction, and close on it throws nothing.
    QVERIFY(!connection.inTransaction());
    connection.close();   // closing a closed connection is harmless
    QVERIFY(!connection.isOpen());
}

void TstDriverLayer::connectionPassesCallsThrough()
{
    Fixture f;
    // answer keys a canned result by exact statement text; affectedRows(7) becomes the count that
    // executeDirect returns.
    f.driver->answer(QStringLiteral("delete from t"), CannedResult::affectedRows(7));
    // The first list is what tableNames(false) returns and the second what tableNames(true)
    // returns; each call is logged separately.
    f.driver->setTables({QStringLiteral("T1")}, {QStringLiteral("RDB$FIELDS")});
    f.open();

    // Option ids and values pass through unchanged and appear in the log as "option id=value".
    f.connection.setOption(205, 10);
    QCOMPARE(f.connection.executeDirect(QStringLiteral("delete from t")), qint64(7));
    QCOMPARE(f.connection.tableNames(false), QStringList{"T1"});
    QCOMPARE(f.connection.tableNames(true), QStringList{"RDB$FIELDS"});
    TTransactionDesc desc;
    desc.TransactionID = 1;
    desc.IsolationLevel = tiReadCommitted;
    // The log entry shows the transaction id and the numeric isolation level exactly as they were
    // passed in the description.
    f.connection.startTransaction(desc);
    QVERIFY(f.connection.inTransaction());
    f.connection.commit();
    QVERIFY(!f.connection.inTransaction());
    f.connection.startTransaction(desc);
    f.connection.rollback();
    // Every call reaches the driver once, in the order made, with nothing added by the connection.
    QCOMPARE(f.driver->log(), (QStringList{"option 205=10", "direct: delete from t", "tables", "system tables",
                                           "start transaction 1 isolation 1", "commit",
                                           "start transaction 1 isolation 1", "rollback"}));
}

void TstDriverLayer::closeReleasesQueries()
{
    Fixture f;
    // The canned answer is keyed by the rewritten text with '?', because that is what the backend
    // receives.
    f.driver->answer(QStringLiteral("select a from t where b = ?"),
                     CannedResult::rowsOf({intField("A")}, {{1}, {2}}));
    f.open();
    SqlQuery query(f.connection);
    query.setSql(QStringLiteral("select a from t where b = :b"));
    // The statement's only parameter, b, sits at index 0.
    query.params()[0].value = 1;
    query.open();
    QVERIFY(query.isOpen());
    // A statement with parameters is opened through prepare, so the query counts as prepared.
    QVERIFY(query.isPrepared());

    // Closing the connection also closes and unprepares the query, and a closed query reports eof.
    f.connection.close();
    QVERIFY(!query.isOpen());
    QVERIFY(!query.isPrepared());
    QVERIFY(query.eof());
    // The result goes before the backend connection it belongs to.
    QCOMPARE(f.driver->log().mid(f.driver->log().size() - 2), (QStringList{"close", "disconnect"}));

    // After reopening the query prepares again on the new connection.
    f.connection.open();
    // The query keeps its parameter value across the reconnect, so the new connection receives a
    // fresh prepare followed by "query: 1".
    f.driver->clearLog();
    query.open();
    QCOMPARE(f.driver->log(), (QStringList{"prepare: select a from t where b = ?", "query: 1"}));
}

// ---- queries ----------------------------------------------------------------

void TstDriverLayer::queryWithoutParamsRunsDirect()
{
    Fixture f;
    // A statement without parameters runs through the direct "open:" path and is never prepared.
    f.driver->answer(QStringLiteral("select a, b from t"),
                     CannedResult::rowsOf({intField("A"), CannedResult::textColumn("B")}, {{1, QStringLiteral("x")}}));
    f.open();
    SqlQuery query(f.connection);
    query.setSql(QStringLiteral("select a, b from t"));
    query.open();
    QCOMPARE(f.driver->log(), QStringList{"open: select a, b from t"});
    QVERIFY(query.isOpen());
    QVERIFY(!query.isPrepared());
    QVERIFY(!query.eof());
    QCOMPARE(query.fieldCount(), 2);
    QCOMPARE(query.fields()[1].name, QStringLiteral("B"));
    QCOMPARE(query.value(0), QVariant(1));
    QCOMPARE(query.value(1), QVariant(QStringLiteral("x")));
}

void TstDriverLayer::queryWithParamsIsPrepared()
{
    Fixture f;
    f.driver->answer(QStringLiteral("select a from t where b = ? and c = ? or d = ?"),
                     CannedResult::rowsOf({intField("A")}, {{5}}));
    f.open();
    SqlQuery query(f.connection);
    // :B names the same parameter as :b, so there are two parameters but three markers; the value
    // of b is bound twice.
    query.setSql(QStringLiteral("select a from t where b = :b and c = :c or d = :B"));
    QCOMPARE(query.params().count(), 2);
    query.params().byName(QStringLiteral("b")).value = QStringLiteral("it's");
    query.params().byName(QStringLiteral("c")).value = QVariant();
    query.open();
    // The recording driver quotes string values and writes a null value as NULL.
    QCOMPARE(f.driver->log(), (QStringList{"prepare: select a from t where b = ? and c = ? or d = ?",
                                           "query: 'it's', NULL, 'it's'"}));
    QVERIFY(query.isPrepared());
    QCOMPARE(query.value(0), QVariant(5));
}

void TstDriverLayer::preparedQueryRunsAgainWithoutPreparing()
{
    Fixture f;
    f.driver->answer(QStringLiteral("select a from t where b = ?"), CannedResult::rowsOf({intField("A")}, {{1}}));
    f.open();
    SqlQuery query(f.connection);
    query.setSql(QStringLiteral("select a from t where b = :b"));
    // A prepared query is opened twice with different values; close only releases the cursor, so
    // the second open binds and runs without another prepare.
    for (int value : {10, 20}) {
        query.params()[0].value = value;
        query.open();
        query.close();
    }
    QCOMPARE(f.driver->log(), (QStringList{"prepare: select a from t where b = ?", "query: 10", "close", "query: 20",
                                           "close"}));
}

// setSql parses again: it drops the prepared state and rebuilds the parameter list, so b starts as
// null.
void TstDriverLayer::setSqlUnprepares()
{
    Fixture f;
    f.open();
    SqlQuery query(f.connection);
    query.setSql(QStringLiteral("update t set a = :a"));
    query.params()[0].value = 1;
    // execSql of a parameterised statement prepares and then logs "execute:" with the bound
    // values.
    query.execSql();
    QVERIFY(query.isPrepared());
    query.setSql(QStringLiteral("update t set b = :b"));
    QVERIFY(!query.isPrepared());
    QCOMPARE(query.params().count(), 1);
    QCOMPARE(query.params()[0].name, QStringLiteral("b"));
    QVERIFY(query.params()[0].isNull());
    query.execSql();
    QCOMPARE(f.driver->log(), (QStringList{"prepare: update t set a = ?", "execute: 1", "prepare: update t set b = ?",
                                           "execute: NULL"}));
}

void TstDriverLayer::queryWalksRows_data()
{
    QTest::addColumn<int>("rows");
    QTest::newRow("no rows") << 0;
    QTest::newRow("one row") << 1;
    QTest::newRow("three rows") << 3;
}

void TstDriverLayer::queryWalksRows()
{
    QFETCH(int, rows);
    Fixture f;
    std::vector<QVariantList> data;
    // Row i holds i * 10; three rows give 0, 10 and 20.
    for (int i = 0; i < rows; ++i)
        data.push_back({i * 10});
    f.driver->answer(QStringLiteral("select a from t"), CannedResult::rowsOf({intField("A")}, data));
    f.open();

    SqlQuery query(f.connection);
    // A query with no statement yet reports both empty and eof.
    QVERIFY(query.isEmpty());
    QVERIFY(query.eof());
    query.setSql(QStringLiteral("select a from t"));
    query.open();
    // After open the query is empty exactly when the result has no rows.
    QCOMPARE(query.isEmpty(), rows == 0);
    QList<int> seen;
    // Each value is read before next, and next on the last row sets eof, so the loop visits each
    // row once.
    while (!query.eof()) {
        seen.append(query.value(0).toInt());
        query.next();
    }
    QList<int> expected;
    for (int i = 0; i < rows; ++i)
        expected.append(i * 10);
    QCOMPARE(seen, expected);
    // Stays at the end and keeps its emptiness state.
    query.next();
    QVERIFY(query.eof());
    QCOMPARE(query.isEmpty(), rows == 0);
    QVERIFY(query.isOpen());
    // close resets the query: empty again and no field descriptions.
    query.close();
    QVERIFY(query.isEmpty());
    QCOMPARE(query.fieldCount(), 0);
}

void TstDriverLayer::fieldIndexIgnoresCase()
{
    Fixture f;
    // "select" serves only as the lookup key for the canned answer; the recording driver does not
    // parse it.
    f.driver->answer(QStringLiteral("select"), CannedResult::rowsOf({intField("ID"), CannedResult::textColumn("Name")}, {{1, "a"}}));
    f.open();
    SqlQuery query(f.connection);
    // Before open there are no fields, so every name gives -1.
    QCOMPARE(query.fieldIndex(QStringLiteral("id")), -1);
    query.setSql(QStringLiteral("select"));
    query.open();
    QCOMPARE(query.fieldIndex(QStringLiteral("id")), 0);
    QCOMPARE(query.fieldIndex(QStringLiteral("NAME")), 1);
    // Field names match whole names ignoring case; a prefix gives -1.
    QCOMPARE(query.fieldIndex(QStringLiteral("Nam")), -1);
}

void TstDriverLayer::valueRefusesBadAccess()
{
    Fixture f;
    f.driver->answer(QStringLiteral("select a from t"), CannedResult::rowsOf({intField("A")}, {{1}}));
    f.open();
    SqlQuery query(f.connection);
    query.setSql(QStringLiteral("select a from t"));
    // value throws before open, for an index outside the fields on either side, and once next has
    // reached eof.
    QVERIFY_THROWS_EXCEPTION(DbError, query.value(0));
    query.open();
    QVERIFY_THROWS_EXCEPTION(DbError, query.value(1));
    QVERIFY_THROWS_EXCEPTION(DbError, query.value(-1));
    QCOMPARE(query.value(0), QVariant(1));
    query.next();
    QVERIFY(query.eof());
    QVERIFY_THROWS_EXCEPTION(DbError, query.value(0));
}

void TstDriverLayer::queryNullValues()
{
    Fixture f;
    f.driver->answer(QStringLiteral("select a, b from t"),
                     CannedResult::rowsOf({intField("A"), CannedResult::textColumn("B")}, {{QVariant(), QStringLiteral("")}}));
    f.open();
    SqlQuery query(f.connection);
    query.setSql(QStringLiteral("select a, b from t"));
    query.open();
    QVERIFY(query.isNull(0));
    QVERIFY(!query.isNull(1));
}

void TstDriverLayer::openErrorLeavesQueryClosed()
{
    Fixture f;
    f.driver->answer(QStringLiteral("select a from t"), CannedResult::rowsOf({intField("A")}, {{1}}));
    // failure makes running this statement fail with the given message and native code.
    f.driver->answer(QStringLiteral("select x from nowhere"),
                     CannedResult::failure(QStringLiteral("Table unknown NOWHERE"), -204));
    f.open();
    SqlQuery query(f.connection);
    query.setSql(QStringLiteral("select a from t"));
    // The first open succeeds, so the query holds rows when the second open fails.
    query.open();
    query.setSql(QStringLiteral("select x from nowhere"));
    try {
        query.open();
        QFAIL("the error was not reported");
    } catch (const DbError &error) {
        QCOMPARE(error.message(), QStringLiteral("Table unknown NOWHERE"));
        QCOMPARE(error.nativeCode(), -204);
    }
    // After the failed open no earlier result survives: the query is closed, empty and at eof.
    QVERIFY(!query.isOpen());
    QVERIFY(query.isEmpty());
    QVERIFY(query.eof());
}

void TstDriverLayer::prepareErrorLeavesUnprepared()
{
    Fixture f;
    // prepareFailure makes the prepare step itself fail for this text.
    f.driver->answer(QStringLiteral("selec ?"), CannedResult::prepareFailure(QStringLiteral("Token unknown"), -104));
    f.open();
    SqlQuery query(f.connection);
    query.setSql(QStringLiteral("selec :a"));
    QVERIFY_THROWS_EXCEPTION(DbError, query.open());
    QVERIFY(!query.isPrepared());
    QVERIFY(!query.isOpen());
    // A failed prepare leaves nothing to reuse, so the next call prepares again; the log holds two
    // prepares and no run.
    QVERIFY_THROWS_EXCEPTION(DbError, query.execSql());
    QCOMPARE(f.driver->log(), (QStringList{"prepare: selec ?", "prepare: selec ?"}));
}

void TstDriverLayer::openOfStatementWithoutRows()
{
    Fixture f;
    f.open();
    SqlQuery query(f.connection);
    // The statement is prepared because it has a parameter; open then throws, as it yields no
    // result set.
    query.setSql(QStringLiteral("delete from t where a = :a"));
    try {
        query.open();
        QFAIL("a statement without rows opened as a query");
    } catch (const DbError &error) {
        QCOMPARE(error.message(), QStringLiteral("Die Anweisung liefert keine Ergebnismenge."));
    }
    // Nothing was run.
    QCOMPARE(f.driver->log(), QStringList{"prepare: delete from t where a = ?"});
    QVERIFY(!query.isOpen());
}

void TstDriverLayer::emptyStatementIsRefused_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<bool>("execute");
    // A null statement and one of whitespace only are both refused, by open and by execSql alike.
    QTest::newRow("open, nothing set") << QString() << false;
    QTest::newRow("open, blanks") << " \n\t" << false;
    QTest::newRow("execute, nothing set") << QString() << true;
    QTest::newRow("execute, blanks") << "  " << true;
}

void TstDriverLayer::emptyStatementIsRefused()
{
    QFETCH(QString, statement);
    QFETCH(bool, execute);
    Fixture f;
    f.open();
    SqlQuery query(f.connection);
    query.setSql(statement);
    try {
        if (execute)
            query.execSql();
        else
            query.open();
        QFAIL("an empty statement was run");
    } catch (const DbError &error) {
        QCOMPARE(error.message(), QStringLiteral("Es ist keine SQL-Anweisung vorhanden."));
    }
    // The refusal happens before the driver is reached, so the log stays empty.
    QVERIFY(f.driver->log().isEmpty());
}

void TstDriverLayer::execSql_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<qint64>("affected");

    // Without parameters execSql runs direct, with parameters it prepares and executes, and a
    // colon inside a literal adds no parameter, so that statement stays direct.
    QTest::newRow("direct") << "update t set a = 1" << QVariantList() << QStringList{"direct: update t set a = 1"}
                            << qint64(3);
    QTest::newRow("prepared") << "update t set a = :a where b = :b" << QVariantList{42, QStringLiteral("k")}
                              << QStringList{"prepare: update t set a = ? where b = ?", "execute: 42, 'k'"}
                              << qint64(3);
    QTest::newRow("colon in literal stays direct") << "update t set a = '1:2'" << QVariantList()
                                                   << QStringList{"direct: update t set a = '1:2'"} << qint64(3);
}

void TstDriverLayer::execSql()
{
    QFETCH(QString, statement);
    QFETCH(QVariantList, values);
    QFETCH(QStringList, log);
    QFETCH(qint64, affected);
    Fixture f;
    // The pattern matches every statement here, so each row gets 3 affected rows, whether run
    // direct or prepared.
    f.driver->answerMatching(QRegularExpression(QStringLiteral("^update t")), CannedResult::affectedRows(3));
    f.open();
    SqlQuery query(f.connection);
    query.setSql(statement);
    // The parameter count must match the supplied values, which are then assigned by index.
    QCOMPARE(query.params().count(), int(values.size()));
    for (int i = 0; i < values.size(); ++i)
        query.params()[i].value = values.at(i);
    QCOMPARE(query.execSql(), affected);
    QCOMPARE(f.driver->log(), log);
}

void TstDriverLayer::paramCheckOffSendsTextAsItIs()
{
    Fixture f;
    f.open();
    const QString body = QStringLiteral("create trigger t1 for t before insert as begin new.id = :x; end");
    SqlQuery query(f.connection);
    query.setSql(body);
    QCOMPARE(query.params().count(), 1);
    // With the check off the parameter list is cleared and the text is kept unchanged, :x
    // included, so execSql sends it direct.
    query.setParamCheck(false);
    QCOMPARE(query.params().count(), 0);
    QCOMPARE(query.sql(), body);
    query.execSql();
    // setSql does not parse either while the check is off.
    query.setSql(body);
    QCOMPARE(query.params().count(), 0);
    query.execSql();
    QCOMPARE(f.driver->log(), (QStringList{"direct: " + body, "direct: " + body}));

    // Turning the check back on parses the current text again and finds x.
    query.setParamCheck(true);
    QCOMPARE(query.params().count(), 1);
}

void TstDriverLayer::destroyingQueryReleasesCursor()
{
    Fixture f;
    f.driver->answer(QStringLiteral("select a from t"), CannedResult::rowsOf({intField("A")}, {{1}}));
    f.open();
    {
        // A query destroyed while open closes its cursor on the way out.
        SqlQuery query(f.connection);
        query.setSql(QStringLiteral("select a from t"));
        query.open();
    }
    QCOMPARE(f.driver->log(), (QStringList{"open: select a from t", "close"}));
    // The connection no longer knows the destroyed query.
    f.connection.close();
    QCOMPARE(f.driver->log().last(), QStringLiteral("disconnect"));
}

void TstDriverLayer::queryOutlivingItsConnection()
{
    // No Fixture here: a unique_ptr lets the test destroy the connection while the query is still
    // alive; the override means no library name is needed.
    auto driver = std::make_shared<RecordingDriver>();
    driver->answer(QStringLiteral("select a from t"), CannedResult::rowsOf({intField("A")}, {{1}}));
    auto connection = std::make_unique<SqlConnection>();
    connection->setBackendOverride(driver);
    connection->open();
    SqlQuery query(*connection);
    query.setSql(QStringLiteral("select a from t"));
    query.open();
    // Destroying the connection closes the query and disconnects the backend; afterwards open and
    // execSql both throw rather than run.
    connection.reset();
    QVERIFY(!query.isOpen());
    QCOMPARE(driver->liveConnections(), 0);
    try {
        query.open();
        QFAIL("a query ran without its connection");
    } catch (const DbError &error) {
        QCOMPARE(error.message(), NotOpen);
    }
    QVERIFY_THROWS_EXCEPTION(DbError, query.execSql());
}

// Generates a main that runs the tests without a GUI application; the moc include is needed
// because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TstDriverLayer)
#include "tst_driverlayer.moc"
