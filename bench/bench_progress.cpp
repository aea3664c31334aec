// What the progress of an overview action costs: the export of one table of
// an embedded Firebird database through the overview's controller behind the
// real wait window, once with the bar counting records (the table was
// counted before, so every record moves the bar and the remaining time is
// refreshed at its fifty points) and once with the bar counting tables (no
// count known: one step for the whole table). The two run in alternating
// rounds, the order swapped every round; the ratio of the totals is the
// cost of the records bar; on a shared, loaded machine the rounds differ by
// up to a tenth, so the median of the rounds' ratios is given beside it.
// Since that noise is larger than the cost, the cost per record is also
// measured alone: the export's stop check called as the export calls it,
// with and without the step of the bar, against the window, and set against
// the export's time per record. The longest gap between two ticks of a
// 10 ms timer on the window's thread shows that the window kept answering.
//
//   bench_progress [ROWS] [ROUNDS]     default 1000000 rows, 3 rounds

#include "console/gui/ConsoleWaitDialog.h"
#include "db/SqlConnection.h"
#include "db/firebird/FirebirdBackend.h"
#include "exchange/CustomDataAccess.h"
#include "profiles/ConnectionProfile.h"
#include "tables/ListedTable.h"
#include "tables/TableOverview.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>
#include <sys/resource.h>

namespace {

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Answers the export's questions: the folder, header yes, overwrite yes.
class BenchFrontend : public TableOverviewFrontend
{
public:
    explicit BenchFrontend(QString folder) : m_folder(std::move(folder)) {}
    bool confirm(const QString &) override { return true; }
    std::optional<QString> chooseFolder(Transfer) override { return m_folder; }
    void message(const QString &, MessageKind) override {}

private:
    QString m_folder;
};

struct Run {
    double wall = 0;
    double cpu = 0;
    qint64 longestGapMs = 0;
};

Run exportOnce(TableOverview &overview, ConsoleWaitDialog &wait, bool countKnown, qint64 rows)
{
    overview.model().setChecked(0, 1);
    overview.model().setRecordCount(0, countKnown ? std::optional<qint64>(rows) : std::nullopt);
    QElapsedTimer sinceTick;
    qint64 longestGap = 0;
    QTimer ticker;
    ticker.setInterval(10);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longestGap = std::max(longestGap, sinceTick.restart());
    });
    Run run;
    QElapsedTimer wall;
    const double cpuBefore = cpuSeconds();
    wall.start();
    sinceTick.start();
    ticker.start();
    overview.ExportTables(wait);
    ticker.stop();
    run.wall = double(wall.nsecsElapsed()) / 1e9;
    run.cpu = cpuSeconds() - cpuBefore;
    run.longestGapMs = longestGap;
    return run;
}

// Nanoseconds per call of `check`, over `calls` calls.
double nanosecondsPerCall(const std::function<bool()> &check, qint64 calls)
{
    QElapsedTimer timer;
    timer.start();
    qint64 stops = 0;
    for (qint64 i = 0; i < calls; ++i)
        stops += check() ? 1 : 0;
    const double elapsed = double(timer.nsecsElapsed());
    return stops < 0 ? 0 : elapsed / double(calls);
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const qint64 rows = argc > 1 ? QByteArray(argv[1]).toLongLong() : 1000000;
    const int rounds = argc > 2 ? QByteArray(argv[2]).toInt() : 3;

    QTemporaryDir dir;
    const QString database = dir.filePath(QStringLiteral("progress.fdb"));
    CreateFirebirdDatabase(database, QStringLiteral("WIN1252"));
    SqlConnection connection;
    PrepareConnection(connection, QStringLiteral(".ib"), database);
    connection.open();
    connection.executeDirect(QStringLiteral(
        "create table BENCH (ID integer not null primary key, NAME varchar(40), MENGE numeric(12,2), TAG date)"));
    connection.executeDirect(QStringLiteral("execute block as declare i integer = 1; begin while (i <= %1) do begin "
                                            "insert into BENCH values (:i, 'Name ' || :i, :i / 100.0, "
                                            "dateadd(mod(:i, 3000) day to date '2020-01-01')); i = i + 1; end end")
                                 .arg(rows));

    TCustomDataAccess access(&connection);
    BenchFrontend frontend(dir.path() + u'/');
    TableOverview overview(connection, access, frontend);
    overview.setTables(LoadListedTables(connection, false));
    ConsoleWaitDialog wait;

    std::printf("rows=%lld rounds=%d\n", rows, rounds);
    // A warm-up round of each, not counted.
    exportOnce(overview, wait, true, rows);
    exportOnce(overview, wait, false, rows);
    Run withBar;
    Run tablesOnly;
    std::vector<double> roundRatios;
    for (int round = 0; round < rounds; ++round) {
        double roundWall[2] = {0, 0};
        for (int side = 0; side < 2; ++side) {
            const bool records = (side == 0) == (round % 2 == 0);
            const Run run = exportOnce(overview, wait, records, rows);
            Run &total = records ? withBar : tablesOnly;
            total.wall += run.wall;
            total.cpu += run.cpu;
            total.longestGapMs = std::max(total.longestGapMs, run.longestGapMs);
            roundWall[records ? 0 : 1] = run.wall;
            std::printf("round %d %-13s wall %.3f s  cpu %.3f s  longest_gap_ms %lld\n", round + 1,
                        records ? "records_bar" : "tables_bar", run.wall, run.cpu, run.longestGapMs);
        }
        roundRatios.push_back(roundWall[0] / roundWall[1]);
    }
    std::printf("records_bar_wall_s %.3f tables_bar_wall_s %.3f wall_ratio %.4f\n", withBar.wall, tablesOnly.wall,
                withBar.wall / tablesOnly.wall);
    std::printf("records_bar_cpu_s %.3f tables_bar_cpu_s %.3f cpu_ratio %.4f\n", withBar.cpu, tablesOnly.cpu,
                withBar.cpu / tablesOnly.cpu);
    std::printf("median_round_wall_ratio %.4f\n", median(roundRatios));
    std::printf("longest_gap_ms %lld\n", std::max(withBar.longestGapMs, tablesOnly.longestGapMs));

    // The step alone: the stop check as the export calls it once per record.
    BlockingWork &work = wait;
    wait.setProgressRange(rows);
    const std::function<bool()> plain = [&work] { return work.cancelled(); };
    const std::function<bool()> counting = [&work] {
        work.advanceProgress(1);
        return work.cancelled();
    };
    constexpr qint64 Calls = 20000000;
    std::vector<double> plainNs;
    std::vector<double> countingNs;
    for (int round = 0; round < 5; ++round) {
        plainNs.push_back(nanosecondsPerCall(plain, Calls));
        countingNs.push_back(nanosecondsPerCall(counting, Calls));
    }
    const double stepNs = median(countingNs) - median(plainNs);
    const double exportNsPerRecord = tablesOnly.wall * 1e9 / double(rows) / double(rounds);
    std::printf("stop_check_ns %.2f with_step_ns %.2f step_ns %.2f export_ns_per_record %.1f step_percent %.3f\n",
                median(plainNs), median(countingNs), stepNs, exportNsPerRecord, 100.0 * stepNs / exportNsPerRecord);
    return 0;
}
