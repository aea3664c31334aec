// The SQL console on a large table (1,000,000 rows of 8 columns unless a
// row count is given), on embedded Firebird and on MariaDB, through the
// console session with its waits on a worker thread as in the window:
//   first_rows_ms    how much later than the server's first row the console
//                    holds its first packet (select * opened in the console)
//   count_vs_cursor  "Zählen" (every row into the result) against reading
//                    every row through the bare cursor
//   longest_stall_ms the longest gap between two ticks of a 10 ms timer of
//                    the event loop while the query opens and while it counts
// The last line gives the worse figure of the two databases.
#include "console/BlockingWork.h"
#include "console/ConsoleFrontend.h"
#include "console/ConsoleSession.h"
#include "console/ResultSetModel.h"
#include "db/BackendNames.h"
#include "db/SqlConnection.h"
#include "db/SqlQuery.h"
#include "db/firebird/FirebirdBackend.h"
#include "exchange/CustomDataAccess.h"

#include "BenchMeasure.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <thread>

namespace {

// The bare cursor and the console run this same statement, so their times compare the same work.
const QString Query = QStringLiteral("select * from BENCH_CON");

// Runs the work on a thread while this thread's event loop keeps ticking
// every 10 ms, and records the longest gap between two ticks.
class TickingWork : public BlockingWork
{
public:
    // The work runs on its own thread while the calling thread's event loop handles the timer. Any
    // exception from the work is carried over and rethrown on the calling thread after the join.
    void run(SqlConnection &, const std::function<void()> &work) override
    {
        std::exception_ptr error;
        QEventLoop loop;
        // The flag is atomic because the worker sets it while the tick handler on this thread
        // reads it.
        std::atomic_bool finished = false;
        QElapsedTimer sinceTick;
        sinceTick.start();
        QTimer ticker;
        ticker.setInterval(10);
        QObject::connect(&ticker, &QTimer::timeout, &loop, [&] {
            // restart() returns the time since the previous tick, so a loop blocked for 200 ms
            // shows up as one 200 ms gap.
            longestGapMs = std::max(longestGapMs, sinceTick.restart());
            // The loop is only left at a tick, so a run lasts at least until the first tick after
            // the work ends.
            if (finished)
                loop.quit();
        });
        ticker.start();
        std::thread worker([&] {
            try {
                work();
            } catch (...) {
                error = std::current_exception();
            }
            finished = true;
        });
        loop.exec();
        worker.join();
        if (error)
            std::rethrow_exception(error);
    }

    // Never reset, so after the open and the count it holds the longest gap of both.
    qint64 longestGapMs = 0;
};

// Declines every confirmation and only keeps the last message, which bench prints after counting.
struct SilentFrontend : ConsoleFrontend {
    QString lastMessage;
    bool confirm(const QString &) override { return false; }
    void showMessage(const QString &text, MessageKind) override { lastMessage = text; }
    void setStatusText(const QString &) override {}
    void clearEditor() override {}
    void selectStatement(qsizetype, qsizetype) override {}
    QString chooseExportFile(ExportFormat) override { return {}; }
};

struct Figures {
    double firstRowsMs = 0;
    double countVsCursor = 0;
    qint64 longestStallMs = 0;
};

// The bare cursor runs first and gives the reference times. The console session then repeats the
// same query through TickingWork and measures its first packet and its count.
Figures bench(const char *name, SqlConnection &connection, long long rows)
{
    // The server's first row and every row through the bare cursor.
    QElapsedTimer timer;
    timer.start();
    SqlQuery cursor(connection);
    cursor.setParamCheck(false);
    cursor.setSql(Query);
    cursor.open();
    const double serverFirstRowMs = double(timer.nsecsElapsed()) / 1e6;
    long long read = 0;
    while (!cursor.eof()) {
        // Each value is fetched and discarded, so the cursor pays for converting every column as
        // the count does.
        for (int column = 0; column < cursor.fieldCount(); ++column)
            cursor.value(column);
        ++read;
        cursor.next();
    }
    cursor.close();
    // This time starts before the open, so it includes the open as well as reading every row.
    const double cursorAllMs = double(timer.nsecsElapsed()) / 1e6;

    TCustomDataAccess access(&connection);
    ConsoleSession session(connection, access);
    TickingWork work;
    session.setBlockingWork(&work);
    SilentFrontend frontend;
    // rssKb returns -1 when the status line is missing, which would distort the printed
    // differences.
    const long rssBefore = BenchMeasure::rssKb();
    timer.restart();
    if (!session.ExecuteStatement(Query))
        throw QuendraError(session.statementMessage());
    const double consoleFirstRowsMs = double(timer.nsecsElapsed()) / 1e6;
    const long rssOpen = BenchMeasure::rssKb();
    timer.restart();
    session.Count(frontend);
    const double countMs = double(timer.nsecsElapsed()) / 1e6;
    const long rssCounted = BenchMeasure::rssKb();

    Figures figures;
    // The console's delay beyond the server's own first row, clamped at zero. For example, 40 ms
    // and 55 ms give 15 ms.
    figures.firstRowsMs = std::max(0.0, consoleFirstRowsMs - serverFirstRowMs);
    // For example, counting in 1800 ms against 1200 ms for the cursor gives 1.5. The 0.001 ms
    // floor keeps a tiny cursor time from dividing by zero.
    figures.countVsCursor = countMs / std::max(cursorAllMs, 0.001);
    figures.longestStallMs = work.longestGapMs;
    std::printf("%s: %lld Zeilen (Cursor %lld)\n", name, rows, read);
    std::printf("  erste Zeile vom Server %.1f ms, erstes Paket in der Konsole %.1f ms (RSS +%ld kB)\n",
                serverFirstRowMs, consoleFirstRowsMs, rssOpen - rssBefore);
    std::printf("  Cursor alle Zeilen %.0f ms, Zählen %.0f ms (%s, RSS +%ld kB)\n", cursorAllMs, countMs,
                frontend.lastMessage.toUtf8().constData(), rssCounted - rssOpen);
    std::printf("  längste Pause der Ereignisschleife %lld ms\n", figures.longestStallMs);
    std::fflush(stdout);
    session.closeResult();
    return figures;
}

// Both variants insert IDs 0 to rows - 1 with the same derived values, so the two databases hold
// equal data.
void createTable(SqlConnection &connection, bool firebird, long long rows)
{
    connection.executeDirect(QStringLiteral("create table BENCH_CON (ID integer not null primary key, NAME varchar(40), "
                                            "BETRAG numeric(18,4), TAG date, CODE varchar(10), MENGE integer, "
                                            "PREIS double precision, NOTIZ varchar(60))"));
    if (firebird) {
        connection.executeDirect(QStringLiteral(
            "execute block as declare i integer = 0; begin while (i < %1) do begin "
            "insert into BENCH_CON values (:i, 'Kunde ' || :i, :i * 1.2345, dateadd(mod(:i, 3650) day to date "
            "'2000-01-01'), 'C' || mod(:i, 10000), mod(:i, 977), :i * 0.5, 'Notiz zu ' || :i); i = i + 1; end end")
                                     .arg(rows));
        return;
    }
    // The recursion below runs rows - 1 times after its seed row, so rows + 1 iterations are
    // allowed. For 1,000,000 rows the CTE yields i = 0..999,999.
    connection.executeDirect(QStringLiteral("set session max_recursive_iterations = %1").arg(rows + 1));
    connection.executeDirect(QStringLiteral(
        "insert into BENCH_CON with recursive n(i) as (select 0 union all select i + 1 from n where i < %1) "
        "select i, concat('Kunde ', i), i * 1.2345, date_add('2000-01-01', interval mod(i, 3650) day), "
        "concat('C', mod(i, 10000)), mod(i, 977), i * 0.5, concat('Notiz zu ', i) from n")
                                 .arg(rows - 1));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    long long rows = 1000000;
    if (argc > 1) {
        char *end = nullptr;
        rows = std::strtoll(argv[1], &end, 10);
        // Trailing characters, a count of zero or less, or an extra argument all give the usage
        // message and exit code 2.
        if (!end || *end != '\0' || rows <= 0 || argc > 2) {
            std::fprintf(stderr, "Aufruf: %s [Zeilenzahl]\n", argv[0]);
            return 2;
        }
    }
    Figures worst;
    try {
        QTemporaryDir dir;
        // FIREBIRD_LOCK sends the embedded engine's lock files into the temporary directory.
        QDir(dir.path()).mkpath(QStringLiteral("lock"));
        qputenv("FIREBIRD_LOCK", QFile::encodeName(dir.filePath(QStringLiteral("lock"))));
        const QString path = dir.filePath(QStringLiteral("bench.fdb"));
        // The database character set matches the ServerCharSet given to the connection below.
        CreateFirebirdDatabase(path, QStringLiteral("WIN1252"));
        SqlConnection firebird;
        firebird.settings().libraryName = BackendNames::FirebirdLibrary;
        firebird.settings().vendorLib = BackendNames::FirebirdClient;
        firebird.settings().params.setValue(QStringLiteral("Database"), path);
        firebird.settings().params.setValue(QStringLiteral("User_Name"), QStringLiteral("SYSDBA"));
        firebird.settings().params.setValue(QStringLiteral("ServerCharSet"), QStringLiteral("WIN1252"));
        firebird.open();
        createTable(firebird, true, rows);
        worst = bench("Firebird (eingebettet)", firebird, rows);

        // MariaDB runs only when a host is configured. Otherwise the last line reports the
        // Firebird figures alone.
        if (qEnvironmentVariable("QUENDRA_TEST_MYSQL_HOST").isEmpty()) {
            std::printf("MariaDB: übersprungen (QUENDRA_TEST_MYSQL_* nicht gesetzt)\n");
        } else {
            SqlConnection maria;
            maria.settings().libraryName = BackendNames::MariaDbLibrary;
            maria.settings().vendorLib = BackendNames::MariaDbClient;
            maria.settings().params.setValue(QStringLiteral("HostName"), qEnvironmentVariable("QUENDRA_TEST_MYSQL_HOST")
                                                                             + u':'
                                                                             + qEnvironmentVariable("QUENDRA_TEST_MYSQL_PORT"));
            maria.settings().params.setValue(QStringLiteral("Database"), qEnvironmentVariable("QUENDRA_TEST_MYSQL_DATABASE"));
            maria.settings().params.setValue(QStringLiteral("User_Name"), qEnvironmentVariable("QUENDRA_TEST_MYSQL_USER"));
            maria.settings().params.setValue(QStringLiteral("Password"), qEnvironmentVariable("QUENDRA_TEST_MYSQL_PASSWORD"));
            maria.open();
            // Any table left from an earlier run is dropped first, so the create cannot fail on
            // it.
            maria.executeDirect(QStringLiteral("drop table if exists BENCH_CON"));
            createTable(maria, false, rows);
            const Figures figures = bench("MariaDB", maria, rows);
            maria.executeDirect(QStringLiteral("drop table BENCH_CON"));
            // Each figure takes its own maximum, so the three worst values may come from different
            // databases.
            worst.firstRowsMs = std::max(worst.firstRowsMs, figures.firstRowsMs);
            worst.countVsCursor = std::max(worst.countVsCursor, figures.countVsCursor);
            worst.longestStallMs = std::max(worst.longestStallMs, figures.longestStallMs);
        }
    } catch (const QuendraError &error) {
        std::fprintf(stderr, "Fehler: %s\n", error.message().toUtf8().constData());
        return 1;
    }
    std::printf("first_rows_ms=%.1f count_vs_cursor=%.2f longest_stall_ms=%lld\n", worst.firstRowsMs,
                worst.countVsCursor, worst.longestStallMs);
    return 0;
}
