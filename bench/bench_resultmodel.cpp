// The console's result model on a table of many rows (1,000,000 unless
// given), on embedded Firebird and on MariaDB:
//   - opening the query until the first packet is there, and the memory
//     that costs (it must not depend on the table's size);
//   - loading every row (fetchAll) against reading the same rows through
//     SqlQuery alone, value by value;
//   - sorting the loaded rows by a text column with QSortFilterProxyModel,
//     and with the model's own sort() under the grid's ColumnFilterProxyModel
//     (the way the grid sorts when it sorts through the model).
//
//   bench_resultmodel [rows] [firebird|mariadb]
//
// MariaDB is measured when QUENDRA_TEST_MYSQL_HOST, _PORT, _USER, _PASSWORD
// and _DATABASE are set (scripts/mariadb-test-server.sh writes them).
#include "console/ResultSetModel.h"
#include "db/BackendNames.h"
#include "db/DbError.h"
#include "db/SqlConnection.h"
#include "db/SqlQuery.h"
#include "db/firebird/FirebirdBackend.h"
#include "models/CellValue.h"
#include "models/ColumnFilterProxyModel.h"

#include "BenchMeasure.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSortFilterProxyModel>
#include <QTemporaryDir>

#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace {

using namespace BenchMeasure;
using Clock = std::chrono::steady_clock;

// Fractional milliseconds of the steady clock since `start`, so short opens are not rounded down
// to whole milliseconds.
double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Both readThroughQuery and measureModel open this same statement, so they read the same rows;
// column 1 is NAME, the column both sorts use.
const QString Query = QStringLiteral("select ID, NAME, BETRAG, TAG, CODE from BENCH_RM");

// Names in an order unrelated to the key, so that sorting has work to do.
void fillFirebird(SqlConnection &connection, long long rows)
{
    // No drop first, because benchFirebird always creates a fresh database file in a new temporary
    // folder.
    connection.executeDirect(QStringLiteral("create table BENCH_RM (ID integer not null primary key, NAME varchar(40), "
                                            "BETRAG numeric(18,4), TAG date, CODE varchar(10))"));
    // One execute block inserts all rows in the database itself, with IDs 0 to rows-1. The NAME
    // key mod(i*7919, 1000003) scatters the names against the ID: i=1 gives 'Kunde 7919 Köln' and
    // i=2 gives 'Kunde 15838 Köln'. Compared as text, the names also differ from their numeric
    // order.
    connection.executeDirect(QStringLiteral(
        "execute block as declare i integer = 0; begin while (i < %1) do begin "
        "insert into BENCH_RM values (:i, 'Kunde ' || mod(:i * 7919, 1000003) || ' Köln', :i * 1.2345, "
        "dateadd(mod(:i, 3650) day to date '2000-01-01'), 'Ä' || mod(:i, 10000)); i = i + 1; end end")
                                 .arg(rows));
}

void fillMariaDb(SqlConnection &connection, long long rows)
{
    // The MariaDB database outlives the run, so a table left by an earlier run is removed first.
    connection.executeDirect(QStringLiteral("drop table if exists BENCH_RM"));
    connection.executeDirect(QStringLiteral("create table BENCH_RM (ID integer not null primary key, NAME varchar(40), "
                                            "BETRAG numeric(18,4), TAG date, CODE varchar(10))"));
    // Each step of the recursive CTE is one iteration. The session limit is raised to rows + 1 so
    // that the recursion is not cut short before the last row.
    connection.executeDirect(QStringLiteral("set session max_recursive_iterations = %1").arg(rows + 1));
    // With the bound rows - 1, the CTE yields i = 0 through rows - 1. For rows = 1,000,000 that is
    // i = 0 to 999,999, which is exactly the same IDs as the Firebird fill.
    connection.executeDirect(QStringLiteral(
        "insert into BENCH_RM with recursive n(i) as (select 0 union all select i + 1 from n where i < %1) "
        "select i, concat('Kunde ', mod(i * 7919, 1000003), ' Köln'), i * 1.2345, "
        "date_add('2000-01-01', interval mod(i, 3650) day), concat('Ä', mod(i, 10000)) from n")
                                 .arg(rows - 1));
}

// Every row through SqlQuery, every value read as the model reads it;
// `cpuMs` receives the thread's CPU time for it.
double readThroughQuery(SqlConnection &connection, long long expectedRows, double *cpuMs = nullptr)
{
    // The wall clock and the CPU clock both start before the query is opened, so the time covers
    // open, every fetch and every value read.
    const auto start = Clock::now();
    const double cpuStart = threadCpuMs();
    SqlQuery query(connection);
    query.setParamCheck(false);
    query.setSql(Query);
    query.open();
    const int columns = query.fieldCount();
    long long rows = 0;
    long long valid = 0;
    while (!query.eof()) {
        // Each value counts only if it is valid. The total must come to rows × columns, which
        // shows that every value was really read.
        for (int column = 0; column < columns; ++column)
            valid += query.value(column).isValid() ? 1 : 0;
        ++rows;
        query.next();
    }
    // The time is taken before the check below, so printing a warning is not counted.
    const double ms = msSince(start);
    if (cpuMs)
        *cpuMs = threadCpuMs() - cpuStart;
    if (rows != expectedRows || valid != rows * columns)
        std::fprintf(stderr, "SqlQuery: %lld Zeilen, %lld Werte gelesen\n", rows, valid);
    return ms;
}

// Every RSS field is the growth in KB over the resident size measured just before the model was
// constructed.
struct ModelFigures {
    double openMs = 0;
    long openRssKb = 0;
    long scrollRssKb = 0;   // after 10 further packets
    double fetchAllMs = 0;
    long loadedRssKb = 0;
    long fetchAllFaults = 0;
    double fetchAllCpuMs = 0;
    double sortMs = 0;
    double sortCpuMs = 0;
    bool sortedOk = false;
    double modelSortMs = 0;
    double modelSortCpuMs = 0;
    bool modelSortedOk = false;
};

ModelFigures measureModel(SqlConnection &connection, long long rows, bool sort)
{
    ModelFigures figures;
    // The baseline is taken before the model exists, so the growth it measures includes the
    // model's own allocation.
    const long before = rssKb();
    ResultSetModel model;
    auto start = Clock::now();
    model.open(connection, Query);
    figures.openMs = msSince(start);
    figures.openRssKb = rssKb() - before;
    // After open the model should hold only the first packet: min(rows, 100) rows. That is 100
    // rows for a million-row table and 50 rows for a 50-row table, whatever the table's size.
    if (model.rowCount() != std::min<long long>(rows, 100))
        std::fprintf(stderr, "Modell: %d Zeilen nach dem Öffnen\n", model.rowCount());
    // Ten more fetchMore calls stand in for scrolling; scrollRssKb shows whether memory grows only
    // with the rows fetched.
    for (int i = 0; i < 10; ++i)
        model.fetchMore();
    figures.scrollRssKb = rssKb() - before;

    start = Clock::now();
    double cpu = threadCpuMs();
    const long faults = minorFaults();
    // fetchAll loads the rest of the rows. The minor faults counted around it show how much fresh
    // memory is touched while the storage grows.
    model.fetchAll();
    figures.fetchAllCpuMs = threadCpuMs() - cpu;
    figures.fetchAllFaults = minorFaults() - faults;
    // openMs is added so that this figure covers open through the last row, the same span that
    // readThroughQuery times.
    figures.fetchAllMs = msSince(start) + figures.openMs;
    figures.loadedRssKb = rssKb() - before;
    if (model.rowCount() != rows)
        std::fprintf(stderr, "Modell: %d Zeilen nach fetchAll\n", model.rowCount());
    if (!sort)
        return figures;

    {
        // The block ends this proxy before the model sorts itself, so only the grid proxy is
        // attached during that second sort.
        QSortFilterProxyModel proxy;
        proxy.setSourceModel(&model);
        start = Clock::now();
        cpu = threadCpuMs();
        proxy.sort(1, Qt::AscendingOrder);
        figures.sortCpuMs = threadCpuMs() - cpu;
        figures.sortMs = msSince(start);
        figures.sortedOk = true;
        // Only the first 1,000 neighbouring pairs are checked, with QString ordering, which keeps
        // the check cheap on a million rows.
        for (int row = 1; row < std::min(proxy.rowCount(), 1000); ++row) {
            if (proxy.index(row - 1, 1).data().toString() > proxy.index(row, 1).data().toString())
                figures.sortedOk = false;
        }
    }
    // The grid's way: its proxy stays unsorted and passes the model's own order on.
    ColumnFilterProxyModel gridProxy;
    gridProxy.setSourceModel(&model);
    start = Clock::now();
    cpu = threadCpuMs();
    model.sort(1, Qt::AscendingOrder);
    // The cell is read before the clock stops, so the time includes the proxy delivering the new
    // first row.
    const QString first = gridProxy.index(0, 1).data().toString(); // the proxy maps the new order
    figures.modelSortCpuMs = threadCpuMs() - cpu;
    figures.modelSortMs = msSince(start);
    // The check only passes if the proxy shows every row and the first name is not empty.
    figures.modelSortedOk = gridProxy.rowCount() == rows && !first.isEmpty();
    QVariant previous = gridProxy.index(0, 1).data();
    // Neighbouring rows are compared with CompareCellValues. A positive result means the earlier
    // row sorts after the later one; that fails the check and ends the loop.
    for (int row = 1; row < gridProxy.rowCount() && figures.modelSortedOk; ++row) {
        const QVariant current = gridProxy.index(row, 1).data();
        if (CompareCellValues(previous, current) > 0)
            figures.modelSortedOk = false;
        previous = current;
    }
    return figures;
}

void bench(const char *title, SqlConnection &connection, long long rows)
{
    // This pass is not timed, so the first timed round does not pay for cold caches.
    readThroughQuery(connection, rows); // warms the caches (Firebird's live in this process)
    double queryCpu1 = 0;
    double queryCpu2 = 0;
    // The rounds alternate between query and model, so each model round has a query round in the
    // same state beside it for the ratios.
    const double query1 = readThroughQuery(connection, rows, &queryCpu1);
    const ModelFigures model1 = measureModel(connection, rows, true);
    const double query2 = readThroughQuery(connection, rows, &queryCpu2);
    const ModelFigures model2 = measureModel(connection, rows, true);

    std::printf("\n%s, %lld Zeilen\n", title, rows);
    std::printf("%-34s %12s %12s\n", "", "Runde 1", "Runde 2");
    std::printf("%-34s %12.2f %12.2f\n", "open bis zu den ersten 100, ms", model1.openMs, model2.openMs);
    std::printf("%-34s %12ld %12ld\n", "RSS+ nach open, KB", model1.openRssKb, model2.openRssKb);
    std::printf("%-34s %12ld %12ld\n", "RSS+ nach 10 weiteren Paketen, KB", model1.scrollRssKb, model2.scrollRssKb);
    std::printf("%-34s %12.0f %12.0f\n", "SqlQuery allein, ms", query1, query2);
    std::printf("%-34s %12.0f %12.0f\n", "open + fetchAll, ms", model1.fetchAllMs, model2.fetchAllMs);
    // A ratio above 1 means that loading through the model takes longer than reading the same rows
    // through SqlQuery alone.
    std::printf("%-34s %12.2f %12.2f\n", "Verhältnis fetchAll / SqlQuery", model1.fetchAllMs / query1,
                model2.fetchAllMs / query2);
    std::printf("%-34s %12ld %12ld\n", "RSS+ alle Zeilen geladen, KB", model1.loadedRssKb, model2.loadedRssKb);
    std::printf("%-34s %12ld %12ld\n", "Seitenfehler bei fetchAll", model1.fetchAllFaults, model2.fetchAllFaults);
    std::printf("%-34s %12.0f %12.0f\n", "SqlQuery allein CPU, ms", queryCpu1, queryCpu2);
    std::printf("%-34s %12.0f %12.0f\n", "fetchAll CPU, ms", model1.fetchAllCpuMs, model2.fetchAllCpuMs);
    std::printf("%-34s %12.2f %12.2f\n", "Verhältnis CPU fetchAll / SqlQuery", model1.fetchAllCpuMs / queryCpu1,
                model2.fetchAllCpuMs / queryCpu2);
    std::printf("%-34s %12.0f %12.0f\n", "Proxy sortiert nach NAME, ms", model1.sortMs, model2.sortMs);
    std::printf("%-34s %12.0f %12.0f\n", "  davon CPU, ms", model1.sortCpuMs, model2.sortCpuMs);
    std::printf("%-34s %12s %12s\n", "  Reihenfolge geprüft", model1.sortedOk ? "ja" : "NEIN",
                model2.sortedOk ? "ja" : "NEIN");
    std::printf("%-34s %12.0f %12.0f\n", "Modell sort() (Grid) nach NAME, ms", model1.modelSortMs, model2.modelSortMs);
    std::printf("%-34s %12.0f %12.0f\n", "  davon CPU, ms", model1.modelSortCpuMs, model2.modelSortCpuMs);
    std::printf("%-34s %12s %12s\n", "  Reihenfolge geprüft", model1.modelSortedOk ? "ja" : "NEIN",
                model2.modelSortedOk ? "ja" : "NEIN");
    std::fflush(stdout);
}

void benchFirebird(long long rows)
{
    QTemporaryDir dir;
    // The lock folder and FIREBIRD_LOCK are set up before the database is created, so the embedded
    // engine keeps its lock files inside the temporary folder.
    QDir(dir.path()).mkpath(QStringLiteral("lock"));
    qputenv("FIREBIRD_LOCK", QFile::encodeName(dir.filePath(QStringLiteral("lock"))));
    const QString path = dir.filePath(QStringLiteral("bench.fdb"));
    CreateFirebirdDatabase(path, QStringLiteral("WIN1252"));
    SqlConnection connection;
    connection.settings().libraryName = BackendNames::FirebirdLibrary;
    connection.settings().vendorLib = BackendNames::FirebirdClient;
    connection.settings().params.setValue(QStringLiteral("Database"), path);
    // Embedded access here gives only the SYSDBA user name and no password.
    connection.settings().params.setValue(QStringLiteral("User_Name"), QStringLiteral("SYSDBA"));
    connection.settings().params.setValue(QStringLiteral("ServerCharSet"), QStringLiteral("WIN1252"));
    connection.open();
    const auto fillStart = Clock::now();
    fillFirebird(connection, rows);
    // msSince returns milliseconds; dividing by 1000 prints seconds.
    std::printf("Firebird (eingebettet): %lld Zeilen gefüllt in %.1f s\n", rows, msSince(fillStart) / 1000);
    bench("Firebird (eingebettet)", connection, rows);
}

void benchMariaDb(long long rows)
{
    // Only the host decides whether MariaDB runs. The other variables are read as they are, and
    // any that are unset come back empty.
    if (qEnvironmentVariable("QUENDRA_TEST_MYSQL_HOST").isEmpty()) {
        std::printf("\nMariaDB: übersprungen (QUENDRA_TEST_MYSQL_* nicht gesetzt)\n");
        return;
    }
    SqlConnection connection;
    connection.settings().libraryName = BackendNames::MariaDbLibrary;
    connection.settings().vendorLib = BackendNames::MariaDbClient;
    connection.settings().params.setValue(QStringLiteral("HostName"), qEnvironmentVariable("QUENDRA_TEST_MYSQL_HOST")
                                                                          + u':'
                                                                          + qEnvironmentVariable("QUENDRA_TEST_MYSQL_PORT"));
    connection.settings().params.setValue(QStringLiteral("Database"), qEnvironmentVariable("QUENDRA_TEST_MYSQL_DATABASE"));
    connection.settings().params.setValue(QStringLiteral("User_Name"), qEnvironmentVariable("QUENDRA_TEST_MYSQL_USER"));
    connection.settings().params.setValue(QStringLiteral("Password"), qEnvironmentVariable("QUENDRA_TEST_MYSQL_PASSWORD"));
    connection.open();
    const auto fillStart = Clock::now();
    fillMariaDb(connection, rows);
    std::printf("\nMariaDB: %lld Zeilen gefüllt in %.1f s\n", rows, msSince(fillStart) / 1000);
    bench("MariaDB", connection, rows);
    // The table is dropped after the run, because the MariaDB database stays; the Firebird file
    // goes away with its temporary folder.
    connection.executeDirect(QStringLiteral("drop table BENCH_RM"));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    long long rows = 1000000;
    // The backend choice is the second argument; an empty string means both backends run.
    const char *only = argc > 2 ? argv[2] : "";
    if (argc > 1) {
        char *end = nullptr;
        // The end pointer must reach the terminator, so "12x" is rejected. A count of zero or less
        // is rejected, as are more than two arguments and any second argument other than firebird
        // or mariadb.
        rows = std::strtoll(argv[1], &end, 10);
        if (!end || *end != '\0' || rows <= 0 || argc > 3
            || (*only && std::strcmp(only, "firebird") != 0 && std::strcmp(only, "mariadb") != 0)) {
            std::fprintf(stderr, "Aufruf: %s [Zeilenzahl] [firebird|mariadb]\n", argv[0]);
            return 2;
        }
    }
    int exitCode = 0;
    // Because the choice was validated above, its first letter is enough to tell firebird from
    // mariadb.
    for (auto run : {&benchFirebird, &benchMariaDb}) {
        if ((*only == 'f' && run != &benchFirebird) || (*only == 'm' && run != &benchMariaDb))
            continue;
        // An error in one backend sets exit code 1 but still lets the other backend run.
        try {
            run(rows);
        } catch (const QuendraError &error) {
            std::fprintf(stderr, "Fehler: %s\n", error.message().toUtf8().constData());
            exitCode = 1;
        }
    }
    return exitCode;
}
