/*
 * Checks the one table that turns connection-text suffixes into database kinds and back. Suffixes
 * go through fromSuffix, short names without the dot through fromShortName, and kinds through
 * KindSuffix::of. Each data row traces one lookup to its expected kind, suffix and password field
 * position. The last test changes the process-wide current kind, so what dkCurrent resolves to
 * depends on the most recent SetCurrentDatabaseKind call.
 */
#include "db/KindSuffix.h"

#include <QTest>

// The one table of kind suffixes: which texts name which kind, and what a
// kind reads from a connection text.
class TstKindSuffix : public QObject
{
    Q_OBJECT

private slots:
    void fromSuffix_data();
    void fromSuffix();
    void fromShortName_data();
    void fromShortName();
    void ofKind_data();
    void ofKind();
    void currentStandsForTheStoredKind();
};

void TstKindSuffix::fromSuffix_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<bool>("known");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("passwordField");

    // An empty suffix counts as known and maps to Interbase, so a name with no suffix still gets a
    // kind.
    QTest::newRow("none is Interbase") << "" << true << int(dkInterbase) << 2;
    QTest::newRow(".ib") << ".ib" << true << int(dkInterbase) << 2;
    // Matching ignores case: ".ORA" and ".Ms" find their kinds, although ofKind shows that the
    // table spells them in lowercase.
    QTest::newRow(".ora in capitals") << ".ORA" << true << int(dkOracle) << 2;
    QTest::newRow(".Ms") << ".Ms" << true << int(dkMSSQL) << 3;
    QTest::newRow(".my") << ".my" << true << int(dkMySQL) << 3;
    // The dot belongs to the suffix, and the whole text must match: "ora" alone and the longer
    // ".oracle" are both unknown, not matched by prefix.
    QTest::newRow("without its dot") << "ora" << false << 0 << 2;
    QTest::newRow("unknown") << ".xy" << false << 0 << 2;
    QTest::newRow("longer") << ".oracle" << false << 0 << 2;
}

void TstKindSuffix::fromSuffix()
{
    QFETCH(QString, suffix);
    QFETCH(bool, known);
    QFETCH(int, kind);
    QFETCH(int, passwordField);

    const std::optional<KindSuffix> found = KindSuffix::fromSuffix(suffix);
    QCOMPARE(found.has_value(), known);
    if (found)
        QCOMPARE(int(found->kind()), kind);
    // Unknown suffixes read their fields as Interbase does.
    QCOMPARE(KindSuffix::fromSuffixOrInterbase(suffix).passwordField(), passwordField);
    // fieldCount is one more than passwordField: MS SQL with 3 reads 4 fields, and Interbase or
    // any unknown suffix with 2 reads 3.
    QCOMPARE(KindSuffix::fromSuffixOrInterbase(suffix).fieldCount(), passwordField + 1);
}

void TstKindSuffix::fromShortName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("ib") << "ib" << ".ib";
    // The short name matches regardless of case, but suffix() gives the table's lowercase spelling
    // with the dot added, here ".ora".
    QTest::newRow("ORA") << "ORA" << ".ora";
    QTest::newRow("ms") << "ms" << ".ms";
    QTest::newRow("my") << "my" << ".my";
    // A short name must not carry the dot: ".ib" finds nothing, which the test reports as an empty
    // suffix.
    QTest::newRow("with a dot") << ".ib" << "";
    QTest::newRow("unknown") << "oracle" << "";
}

void TstKindSuffix::fromShortName()
{
    QFETCH(QString, name);
    QFETCH(QString, suffix);
    const std::optional<KindSuffix> found = KindSuffix::fromShortName(name);
    // A failed lookup is compared as an empty QString, so the rows that expect nothing use "".
    QCOMPARE(found ? found->suffix() : QString(), suffix);
}

void TstKindSuffix::ofKind_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("Interbase") << int(dkInterbase) << ".ib";
    QTest::newRow("Oracle") << int(dkOracle) << ".ora";
    QTest::newRow("MS SQL") << int(dkMSSQL) << ".ms";
    QTest::newRow("MySQL") << int(dkMySQL) << ".my";
}

void TstKindSuffix::ofKind()
{
    QFETCH(int, kind);
    QFETCH(QString, suffix);
    const KindSuffix entry = KindSuffix::of(DatabaseKind(kind));
    QCOMPARE(entry.suffix(), suffix);
    // The suffix that of() produced must lead back to the same kind, so both directions of the
    // table agree.
    QCOMPARE(int(KindSuffix::fromSuffix(suffix)->kind()), kind);
}

void TstKindSuffix::currentStandsForTheStoredKind()
{
    // SetCurrentDatabaseKind changes a setting shared by the whole process, and dkCurrent is
    // resolved at each call of of(), so two calls after different settings give different
    // suffixes.
    SetCurrentDatabaseKind(dkMSSQL);
    QCOMPARE(KindSuffix::of(dkCurrent).suffix(), QStringLiteral(".ms"));
    SetCurrentDatabaseKind(dkInterbase);
    QCOMPARE(KindSuffix::of(dkCurrent).suffix(), QStringLiteral(".ib"));
}

QTEST_GUILESS_MAIN(TstKindSuffix)
#include "tst_kindsuffix.moc"
