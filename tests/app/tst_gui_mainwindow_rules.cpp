/*
 * Table-driven checks of the window's rules without a window: EnablingRules::For, CaptionForTab,
 * and DatabaseOpener's caption and error text. Each _data slot lists named rows, and the slot of
 * the same name fetches one row at a time and compares the result.
 */
#include "app/AcceleratorExchange.h"
#include "profiles/DatabaseOpener.h"
#include "app/EnablingRules.h"

#include <QTest>

// The main window's rules without the window: which controls the state
// enables, the accelerator exchange of the tab buttons, and the caption.
class TstMainWindowRules : public QObject
{
    Q_OBJECT

private slots:
    void enabling_data();
    void enabling();
    void accelerator_data();
    void accelerator();
    void caption_data();
    void caption();
};

void TstMainWindowRules::enabling_data()
{
    QTest::addColumn<bool>("connected");
    QTest::addColumn<bool>("result");
    QTest::addColumn<bool>("history");
    QTest::addColumn<bool>("listed");
    QTest::addColumn<int>("kind");
    // close, console connected, console result, history, overview connected, overview listed, IDX visible
    QTest::addColumn<QString>("expected");

    // Seven flags in the column order named above, e.g. "1100111" means everything is on except
    // the console result.
    QTest::newRow("nothing") << false << false << false << false << int(dkInterbase) << "0000001";
    QTest::newRow("connected, empty database") << true << false << false << false << int(dkInterbase) << "1100101";
    QTest::newRow("connected with tables") << true << false << false << true << int(dkInterbase) << "1100111";
    QTest::newRow("with a result") << true << true << false << true << int(dkInterbase) << "1110111";
    // Only the history flag survives a close; IDX stays visible for Interbase.
    QTest::newRow("history after close") << false << false << true << false << int(dkInterbase) << "0001001";
    QTest::newRow("tables listed but closed") << false << false << false << true << int(dkInterbase) << "0000001";
    QTest::newRow("oracle") << true << false << false << true << int(dkOracle) << "1100111";
    // The same state as "oracle", except that the last flag turns off for MSSQL.
    QTest::newRow("ms sql hides IDX") << true << false << false << true << int(dkMSSQL) << "1100110";
}

void TstMainWindowRules::enabling()
{
    QFETCH(bool, connected);
    QFETCH(bool, result);
    QFETCH(bool, history);
    QFETCH(bool, listed);
    QFETCH(int, kind);
    QFETCH(QString, expected);

    EnablingState state;
    state.connected = connected;
    state.result = result;
    state.historyRows = history;
    state.tablesListed = listed;
    state.detectedKind = static_cast<DatabaseKind>(kind);
    const EnablingRules rules = EnablingRules::For(state);
    QString actual;
    // Builds the flags in the order of the expected string, one '1' or '0' each.
    for (bool flag : {rules.closeDatabase, rules.consoleConnected, rules.consoleResult, rules.consoleHistory,
                      rules.overviewConnected, rules.overviewListed, rules.indexStatisticsVisible})
        actual += flag ? QLatin1Char('1') : QLatin1Char('0');
    QCOMPARE(actual, expected);
}

void TstMainWindowRules::accelerator_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("active");
    QTest::addColumn<QString>("shown");
    // An inactive tab turns the first '&' into '#'; an active one turns it back.
    QTest::newRow("inactive tab") << "&Starten" << false << "#Starten";
    QTest::newRow("active again") << "#Starten" << true << "&Starten";
    QTest::newRow("active stays") << "&Starten" << true << "&Starten";
    QTest::newRow("inactive stays") << "#Starten" << false << "#Starten";
    QTest::newRow("inner letter") << "Z&ählen" << false << "Z#ählen";
    // Only the first '&' changes: "A&b&c" becomes "A#b&c".
    QTest::newRow("first only") << "A&b&c" << false << "A#b&c";
    QTest::newRow("trailing blank kept") << "&Export Tabelle " << false << "#Export Tabelle ";
    // A caption with no marker comes back unchanged.
    QTest::newRow("no marker") << "Ende" << false << "Ende";
}

void TstMainWindowRules::accelerator()
{
    QFETCH(QString, caption);
    QFETCH(bool, active);
    QFETCH(QString, shown);
    QCOMPARE(CaptionForTab(caption, active), shown);
}

void TstMainWindowRules::caption_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("caption");
    // For ".ib" the third field is masked and later fields stay, e.g. ";x".
    QTest::newRow("all fields as typed") << ".ib" << "srv:/d/k.fdb;SYSDBA;geheim;x"
                                         << "Velmar Quendra - srv:/d/k.fdb;SYSDBA;*****;x";
    QTest::newRow("path only") << ".ib" << "/d/k.fdb" << "Velmar Quendra - /d/k.fdb";
    // For ".my" the password is the fourth field: "pw" becomes "*****".
    QTest::newRow("mysql") << ".my" << "h;shop;root;pw" << "Velmar Quendra - h;shop;root;*****";
}

void TstMainWindowRules::caption()
{
    QFETCH(QString, suffix);
    QFETCH(QString, text);
    QFETCH(QString, caption);
    QCOMPARE(DatabaseOpener::CaptionFor(DatabaseOpener::EntryDescription(suffix, text)), caption);
    // The error text is the fixed prefix, CRLF, then the reason passed in.
    QCOMPARE(DatabaseOpener::OpenErrorText(QStringLiteral("x")),
             QStringLiteral("Die Datenbank konnte nicht geöffnet werden: \r\nx"));
}

QTEST_GUILESS_MAIN(TstMainWindowRules)
#include "tst_gui_mainwindow_rules.moc"
