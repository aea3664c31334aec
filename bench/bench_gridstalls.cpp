// How long the window stands still while the console's real result grid
// works on a big result: the main window on an embedded Firebird database
// with a table of 1,000,000 rows of 6 columns, the query's rows all read,
// then sorting by a column, choosing and clearing a filter value, the
// footer's sum, grouping and ungrouping, incremental search keystrokes and
// the print button. A 10 ms timer of the window's event loop is counted
// meanwhile; each figure is the longest gap between two of its ticks during
// that operation (the wait window's own loop counts as answering). Prints
// one line:
//   sort_stall_ms=… filter_stall_ms=… sum_stall_ms=… group_stall_ms=… search_stall_ms=… print_first_page_ms=…
// The row count can be given as the first argument (default 1000000).
#include "app/TdmDaten.h"
#include "app/gui/MainSqlTab.h"
#include "app/gui/TfmMain.h"
#include "db/SqlConnection.h"
#include "db/firebird/FirebirdBackend.h"
#include "models/ColumnFilter.h"
#include "profiles/ConnectionProfile.h"
#include "ui/DataGrid.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <functional>

namespace {

// The longest gap between two ticks of a 10 ms timer while `operation` runs
// and the window then settles (queued follow-up work included).
class StallMeter
{
public:
    StallMeter()
    {
        m_ticker.setInterval(10);
        QObject::connect(&m_ticker, &QTimer::timeout, [this] { m_longest = std::max(m_longest, m_sinceTick.restart()); });
    }

    qint64 measure(const std::function<void()> &operation)
    {
        settle(50);
        m_longest = 0;
        m_sinceTick.start();
        m_ticker.start();
        operation();
        settle(300);
        m_ticker.stop();
        return m_longest;
    }

    static void settle(int ms)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ms)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
    }

private:
    QTimer m_ticker;
    QElapsedTimer m_sinceTick;
    qint64 m_longest = 0;
};

void fillTable(const QString &path, int rows)
{
    CreateFirebirdDatabase(path, QStringLiteral("WIN1252"));
    SqlConnection connection;
    PrepareConnection(connection, QStringLiteral(".ib"), path);
    connection.open();
    connection.executeDirect(QStringLiteral("create table BIG (ID integer not null primary key, NAME varchar(30), "
                                            "BETRAG numeric(14,2), MENGE integer, DATUM date, GRUPPE varchar(10))"));
    // Six digits crossed: 0 .. 999,999, cut to the wanted count.
    connection.executeDirect(
        QStringLiteral("insert into BIG "
                       "with recursive D(N) as (select 0 from rdb$database union all select N + 1 from D where N < 9), "
                       "NR(N) as (select A.N + 10 * B.N + 100 * C.N + 1000 * E.N + 10000 * F.N + 100000 * G.N "
                       "from D A, D B, D C, D E, D F, D G) "
                       "select N + 1, 'Name ' || N, N * 1.5, mod(N * 7, 1000), dateadd(mod(N, 3650) day to date '2000-01-01'), "
                       "'G' || mod(N, 20) from NR where N < %1")
            .arg(rows));
    connection.close();
}

void pressKey(QWidget *target, int key, const QString &text)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &release);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 1000000;
    QTemporaryDir dir;
    qputenv("FIREBIRD_LOCK", QFile::encodeName(dir.filePath(QStringLiteral("lock"))));
    const QString path = dir.filePath(QStringLiteral("big.fdb"));
    QElapsedTimer clock;
    clock.start();
    fillTable(path, rows);
    std::fprintf(stderr, "filled %d rows in %lld ms\n", rows, clock.elapsed());

    TdmDaten data;
    TfmMain window(data, {dir.filePath(QStringLiteral("quendra.ini")), QStringLiteral("bench")});
    window.resize(1000, 700);
    window.show();
    window.OpenFromEntry(QStringLiteral(".ib"), path);
    MainSqlTab &tab = *window.tsSQL;
    DataGrid &grid = *tab.cxGShow;
    tab.meSQL->setPlainText(QStringLiteral("select * from BIG"));
    tab.sbSQLRun->click();
    clock.restart();
    grid.fetchAllRows();
    std::fprintf(stderr, "read %d rows in %lld ms\n", grid.model()->rowCount(), clock.elapsed());

    StallMeter meter;
    const qint64 sort = meter.measure([&] { grid.sortByColumn(2, Qt::DescendingOrder); });
    grid.clearSorting();

    tab.cbFilter->click();
    qint64 filter = meter.measure([&] { grid.setColumnFilter(5, ColumnFilter::valueList({QStringLiteral("G7")}, false)); });
    std::fprintf(stderr, "filtered to %d rows\n", grid.tableView()->model()->rowCount());
    filter = std::max(filter, meter.measure([&] { grid.clearColumnFilter(5); }));
    tab.cbFilter->click();

    const qint64 sum = meter.measure([&] {
        tab.cbFooter->click();
        grid.setFooterSummary(2, SummaryKind::Sum);
    });
    std::fprintf(stderr, "sum %s\n", qPrintable(grid.footerText(2)));
    tab.cbFooter->click();

    const qint64 grouping = meter.measure([&] { grid.groupByColumn(5); });
    const qint64 ungrouping = meter.measure([&] { grid.clearGrouping(); });
    std::fprintf(stderr, "group %lld ms, ungroup %lld ms\n", grouping, ungrouping);
    const qint64 group = std::max(grouping, ungrouping);

    tab.cbIncrementalSearch->click();
    grid.setCurrentModelRow(0, 1);
    QWidget *view = grid.tableView();
    const QString typed = QStringLiteral("Name 99999");
    qint64 search = 0;
    for (const QChar c : typed)
        search = std::max(search, meter.measure([&] { pressKey(view, c.toUpper().unicode(), QString(c)); }));
    // A text that no row begins with: every row is looked at.
    search = std::max(search, meter.measure([&] { pressKey(view, Qt::Key_X, QStringLiteral("x")); }));
    tab.cbIncrementalSearch->click();

    // Printing: the time until the first page shows in the preview, or until
    // the question about a very long printout, whichever comes first.
    qint64 printFirst = -1;
    QElapsedTimer printClock;
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || qobject_cast<QDialog *>(modal) == nullptr || modal->objectName() == QStringLiteral("ConsoleWaitDialog"))
            return;
        if (printFirst < 0)
            printFirst = printClock.elapsed();
        if (auto *box = qobject_cast<QMessageBox *>(modal))
            box->button(QMessageBox::No) ? box->button(QMessageBox::No)->click() : box->reject();
        else
            static_cast<QDialog *>(modal)->reject();
    });
    watch.start();
    printClock.start();
    tab.sbSqlPrint->click();
    watch.stop();

    std::printf("sort_stall_ms=%lld filter_stall_ms=%lld sum_stall_ms=%lld group_stall_ms=%lld search_stall_ms=%lld "
                "print_first_page_ms=%lld\n",
                sort, filter, sum, group, search, printFirst);
    return 0;
}
