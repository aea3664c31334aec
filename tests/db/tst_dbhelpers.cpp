/*
 * Tests the process-wide database kind and Oracle server version, the sorting of error messages
 * into duplicate-key and foreign-key errors, equality filters, the names of LOB kinds, and the
 * reset of a transaction descriptor. initTestCase checks the starting values once. init sets the
 * kind back to Interbase and clears the version before each test, so that a test which changes
 * them does not affect the next one. IsDuplicateKeyError, IsForeignKeyError and EqualsFilter
 * depend on the stored kind, so their tests store a kind before they call them.
 */
#include "db/DatabaseKind.h"
#include "db/DbErrors.h"
#include "db/LobKind.h"
#include "db/SqlFilters.h"
#include "db/TransactionDesc.h"

#include <QTest>

// Lets DatabaseKind be used as a QTest column type and be fetched with QFETCH.
Q_DECLARE_METATYPE(DatabaseKind)

class TestDbHelpers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void currentKind_data();
    void currentKind();
    void oracleServerVersion();

    void errorClasses_data();
    void errorClasses();

    void equalsFilter_data();
    void equalsFilter();

    void lobTypeName_data();
    void lobTypeName();
    void lobKindFromName_data();
    void lobKindFromName();

    void initTransactionDesc();
};

// Runs before init() touches the process-wide values.
void TestDbHelpers::initTestCase()
{
    // The starting values are Interbase and an empty version.
    QCOMPARE(CurrentDatabaseKind(), dkInterbase);
    QCOMPARE(OracleServerVersion(), QString());
}

void TestDbHelpers::init()
{
    // Runs before each test, so every test starts from Interbase and an empty version.
    SetCurrentDatabaseKind(dkInterbase);
    SetOracleServerVersion(QString());
}

void TestDbHelpers::currentKind_data()
{
    QTest::addColumn<DatabaseKind>("stored");
    QTest::addColumn<DatabaseKind>("set");
    QTest::addColumn<DatabaseKind>("expected");

    // stored is set first and then set. When set is dkCurrent, the stored kind remains, so storing
    // Oracle and then dkCurrent still gives Oracle.
    QTest::newRow("Oracle") << dkInterbase << dkOracle << dkOracle;
    QTest::newRow("SQL Server") << dkInterbase << dkMSSQL << dkMSSQL;
    QTest::newRow("MySQL is kept apart") << dkInterbase << dkMySQL << dkMySQL;
    QTest::newRow("back to Interbase") << dkOracle << dkInterbase << dkInterbase;
    // dkCurrent stands for the stored kind and is never stored itself.
    QTest::newRow("dkCurrent keeps Oracle") << dkOracle << dkCurrent << dkOracle;
    QTest::newRow("dkCurrent keeps MySQL") << dkMySQL << dkCurrent << dkMySQL;
}

void TestDbHelpers::currentKind()
{
    QFETCH(DatabaseKind, stored);
    QFETCH(DatabaseKind, set);
    QFETCH(DatabaseKind, expected);

    SetCurrentDatabaseKind(stored);
    SetCurrentDatabaseKind(set);
    QCOMPARE(CurrentDatabaseKind(), expected);
    // ResolveDatabaseKind maps dkCurrent to the stored kind and returns each concrete kind
    // unchanged, whatever is stored.
    QCOMPARE(ResolveDatabaseKind(dkCurrent), expected);
    for (DatabaseKind kind : {dkInterbase, dkOracle, dkMSSQL, dkMySQL})
        QCOMPARE(ResolveDatabaseKind(kind), kind);
}

void TestDbHelpers::oracleServerVersion()
{
    // The version is kept as given and can be cleared with an empty string.
    SetOracleServerVersion(QStringLiteral("8.1.7.0.0"));
    QCOMPARE(OracleServerVersion(), QStringLiteral("8.1.7.0.0"));
    SetOracleServerVersion(QString());
    QCOMPARE(OracleServerVersion(), QString());
}

void TestDbHelpers::errorClasses_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<DatabaseKind>("kind");
    QTest::addColumn<DatabaseKind>("current");
    // duplicate and foreign hold the expected results of IsDuplicateKeyError and IsForeignKeyError
    // for the message under the given kind.
    QTest::addColumn<bool>("duplicate");
    QTest::addColumn<bool>("foreign");

    const DatabaseKind ib = dkInterbase;
    const DatabaseKind ora = dkOracle;
    const DatabaseKind ms = dkMSSQL;
    const DatabaseKind my = dkMySQL;

    // Interbase
    QTest::newRow("ib: unique key violation")
        << "violation of PRIMARY or UNIQUE KEY constraint \"PK_T\" on table \"T\"" << ib << ib << true << false;
    // For Interbase a duplicate needs two pieces of text together: "violation" with "unique key",
    // or "duplicate value" with "unique index". Each piece alone gives false, and so does
    // "foreign" without "key".
    QTest::newRow("ib: duplicate value in unique index")
        << "attempt to store duplicate value (visible to active transactions) in unique index \"RDB$PRIMARY1\""
        << ib << ib << true << false;
    // Letter case is ignored, but only for A to Z.
    QTest::newRow("ib: any letter case") << "VIOLATION of Unique Key" << ib << ib << true << false;
    QTest::newRow("ib: foreign key violation")
        << "violation of FOREIGN KEY constraint \"FK_T\" on table \"T\"" << ib << ib << false << true;
    QTest::newRow("ib: duplicate value alone") << "duplicate value somewhere" << ib << ib << false << false;
    QTest::newRow("ib: unique index alone") << "unique index RDB$1" << ib << ib << false << false;
    QTest::newRow("ib: violation alone") << "violation of CHECK constraint" << ib << ib << false << false;
    QTest::newRow("ib: foreign without key") << "foreign table missing" << ib << ib << false << false;
    QTest::newRow("ib: Oracle number means nothing") << "ORA-00001 ORA-02292" << ib << ib << false << false;
    // Only A to Z are lowered: the Kelvin sign lowers to "k" in Unicode but
    // is no letter of the single-byte character set.
    QTest::newRow("ib: Kelvin sign is no K") << QString::fromUtf8("violation of unique \u212AEY") << ib << ib << false
                                             << false;

    // Oracle
    QTest::newRow("ora: unique constraint")
        << "ORA-00001: unique constraint (SCOTT.PK_T) violated" << ora << ib << true << false;
    // For Oracle, ORA-00001 means a duplicate and ORA-02292 a foreign-key error, in either letter
    // case. ORA-02291 (parent key not found) counts as neither.
    QTest::newRow("ora: lower case number") << "ora-00001: x" << ora << ib << true << false;
    QTest::newRow("ora: child record found")
        << "ORA-02292: integrity constraint (SCOTT.FK_T) violated - child record found" << ora << ib << false << true;
    QTest::newRow("ora: parent key not found")
        << "ORA-02291: integrity constraint (SCOTT.FK_T) violated - parent key not found" << ora << ib << false
        << false;
    // The kind decides which texts count: Interbase wording means nothing under Oracle.
    QTest::newRow("ora: Interbase texts mean nothing")
        << "violation of FOREIGN KEY / UNIQUE KEY duplicate value unique index" << ora << ib << false << false;

    // SQL Server
    QTest::newRow("ms: German duplicate key")
        << QString::fromUtf8("Eine Zeile mit doppeltem Schlüssel kann in das Objekt mit dem eindeutigen Index "
                             "nicht eingefügt werden.")
        << ms << ib << true << false;
    // For SQL Server, "doppeltem schlüssel" also needs "eindeutigen". An upper-case Ü is not
    // lowered, so "SCHLÜSSEL" fails, while "unique" alone is enough. No SQL Server message counts
    // as a foreign-key error.
    QTest::newRow("ms: upper-case letters lowered")
        << QString::fromUtf8("DOPPELTEM SCHLüSSEL, EINDEUTIGEN") << ms << ib << true << false;
    QTest::newRow("ms: upper-case umlaut stays upper case")
        << QString::fromUtf8("DOPPELTEM SCHLÜSSEL, EINDEUTIGEN") << ms << ib << false << false;
    QTest::newRow("ms: doppeltem schlüssel alone")
        << QString::fromUtf8("doppeltem schlüssel") << ms << ib << false << false;
    QTest::newRow("ms: any unique")
        << "Violation of UNIQUE KEY constraint 'UQ_T'. Cannot insert duplicate key" << ms << ib << true << false;
    QTest::newRow("ms: foreign key never")
        << "The INSERT statement conflicted with the FOREIGN KEY constraint \"FK_T\"" << ms << ib << false << false;

    // MySQL and codes outside the kinds
    QTest::newRow("my: duplicate entry never") << "Duplicate entry '1' for key 'PRIMARY'" << my << ib << false << false;
    // MySQL and the value 7, which names no kind, give false for every text, even one that holds
    // every marker.
    QTest::newRow("my: Interbase text never")
        << "violation of PRIMARY or UNIQUE KEY constraint; violation of FOREIGN KEY" << my << ib << false << false;
    QTest::newRow("code 7 never") << "violation of UNIQUE KEY and FOREIGN KEY, ORA-00001 ORA-02292"
                                  << static_cast<DatabaseKind>(7) << ib << false << false;

    // dkCurrent follows the stored kind
    QTest::newRow("current Oracle") << "ORA-00001: unique constraint" << dkCurrent << ora << true << false;
    // dkCurrent classifies by the stored kind: with Interbase stored, "ORA-00001" is no duplicate.
    QTest::newRow("current Oracle, foreign") << "ORA-02292: child record found" << dkCurrent << ora << false << true;
    QTest::newRow("current Interbase, Oracle text") << "ORA-00001: unique constraint" << dkCurrent << ib << false
                                                    << false;
    QTest::newRow("current Interbase") << "violation of FOREIGN KEY constraint" << dkCurrent << ib << false << true;
    QTest::newRow("current SQL Server") << "unique" << dkCurrent << ms << true << false;
    QTest::newRow("current MySQL") << "violation of UNIQUE KEY; FOREIGN KEY" << dkCurrent << my << false << false;
}

void TestDbHelpers::errorClasses()
{
    QFETCH(QString, message);
    QFETCH(DatabaseKind, kind);
    QFETCH(DatabaseKind, current);

    // Stored before the calls, because the dkCurrent rows resolve through it.
    SetCurrentDatabaseKind(current);
    QTEST(IsDuplicateKeyError(message, kind), "duplicate");
    QTEST(IsForeignKeyError(message, kind), "foreign");
}

void TestDbHelpers::equalsFilter_data()
{
    QTest::addColumn<DatabaseKind>("current");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");

    const QString rel = QStringLiteral("RDB$RELATION_NAME");
    // Each single quote is doubled, so the value '' becomes six quotes inside the outer pair.
    // Field and value are otherwise kept as given, with no upper-casing and with umlauts intact.
    QTest::newRow("quote doubled") << dkInterbase << rel << "O'NEIL" << "RDB$RELATION_NAME = 'O''NEIL'";
    QTest::newRow("every quote doubled") << dkInterbase << rel << "''" << "RDB$RELATION_NAME = ''''''";
    QTest::newRow("empty on Interbase") << dkInterbase << rel << "" << "RDB$RELATION_NAME = ''";
    // Only Oracle adds "is null", and only for an empty value; a single blank is compared as a
    // value.
    QTest::newRow("empty on Oracle matches null")
        << dkOracle << rel << "" << "(RDB$RELATION_NAME = '' or RDB$RELATION_NAME is null)";
    QTest::newRow("value on Oracle") << dkOracle << "SEQUENCE_NAME" << "GEN'X" << "SEQUENCE_NAME = 'GEN''X'";
    QTest::newRow("blank on Oracle is a value") << dkOracle << "F" << " " << "F = ' '";
    QTest::newRow("empty on SQL Server") << dkMSSQL << "F" << "" << "F = ''";
    QTest::newRow("empty on MySQL") << dkMySQL << "F" << "" << "F = ''";
    QTest::newRow("nothing upper-cased") << dkOracle << "rdb$Generator_Name" << "gen_id" << "rdb$Generator_Name = 'gen_id'";
    QTest::newRow("umlaut kept") << dkInterbase << "F" << QString::fromUtf8("Müller") << QString::fromUtf8("F = 'Müller'");
}

void TestDbHelpers::equalsFilter()
{
    QFETCH(DatabaseKind, current);
    QFETCH(QString, field);
    QFETCH(QString, value);

    // EqualsFilter decides by the stored kind, so the row stores it first.
    SetCurrentDatabaseKind(current);
    QTEST(EqualsFilter(field, value), "expected");
}

void TestDbHelpers::lobTypeName_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("expected");

    // Character gives ORACLOB and binary gives ORABLOB; lkNone, 3 and -1 all give an empty name.
    QTest::newRow("character") << int(lkCharacter) << "ORACLOB";
    QTest::newRow("binary") << int(lkBinary) << "ORABLOB";
    QTest::newRow("none") << int(lkNone) << "";
    QTest::newRow("3") << 3 << "";
    QTest::newRow("-1") << -1 << "";
}

void TestDbHelpers::lobTypeName()
{
    QFETCH(int, kind);
    QTEST(LobTypeName(kind), "expected");
}

void TestDbHelpers::lobKindFromName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("expected");

    // The whole name must match, in any letter case. A trailing blank, extra letters or a plain
    // "CLOB" give lkNone.
    QTest::newRow("ORACLOB") << "ORACLOB" << int(lkCharacter);
    QTest::newRow("oraclob") << "oraclob" << int(lkCharacter);
    QTest::newRow("ORABLOB") << "ORABLOB" << int(lkBinary);
    QTest::newRow("OraBlob") << "OraBlob" << int(lkBinary);
    QTest::newRow("empty") << "" << int(lkNone);
    QTest::newRow("CLOB") << "CLOB" << int(lkNone);
    QTest::newRow("trailing blank") << "ORACLOB " << int(lkNone);
    QTest::newRow("longer") << "ORACLOBS" << int(lkNone);
}

void TestDbHelpers::lobKindFromName()
{
    QFETCH(QString, name);
    QTEST(int(LobKindFromName(name)), "expected");
}

void TestDbHelpers::initTransactionDesc()
{
    // Every field is filled with a value other than its reset value, so a field that
    // InitTransactionDesc skipped would show up.
    TTransactionDesc descriptor;
    descriptor.TransactionID = 77;
    descriptor.GlobalID = 0xFFFFFFFFu;
    descriptor.IsolationLevel = tiRepeatableRead;
    descriptor.CustomIsolation = 5;

    // Expected after the reset: TransactionID 1, GlobalID 0, read-committed isolation and
    // CustomIsolation 0.
    InitTransactionDesc(descriptor);
    QCOMPARE(descriptor.TransactionID, 1u);
    QCOMPARE(descriptor.GlobalID, 0u);
    QCOMPARE(descriptor.IsolationLevel, tiReadCommitted);
    QCOMPARE(descriptor.CustomIsolation, 0u);
}

QTEST_GUILESS_MAIN(TestDbHelpers)
#include "tst_dbhelpers.moc"
