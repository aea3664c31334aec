// Reads every row of an 8-column table through our driver cursor and through
// a minimal C loop on the same client library, for embedded Firebird and for
// MariaDB, and prints total time, time to the first row and memory growth.
//
//   bench_driver [rows]        rows defaults to 1,000,000
//
// MariaDB is measured when QUENDRA_TEST_MYSQL_HOST, _PORT, _USER, _PASSWORD
// and _DATABASE are set (scripts/mariadb-test-server.sh writes them).
#include "db/BackendNames.h"
#include "db/DbError.h"
#include "db/Driver.h"
#include "db/firebird/FirebirdBackend.h"
#include "db/mariadb/MariaDbBackend.h"

#include "BenchMeasure.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QVariant>

#include <ibase.h>
#include <mysql.h>

#include <dlfcn.h>
#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace BenchMeasure;

// ---------------------------------------------------------------- measuring

struct Figures {
    long long rows = 0;
    double totalMs = 0;
    double openMs = -1;      // until the query is executed (before the first fetch)
    double firstRowMs = -1;
    double cpuMs = 0;
    long rssBeforeKb = 0;
    long peakGrowthKb = 0;   // highest RSS while reading minus RSS before
    long hwmGrowthKb = -1;   // VmHWM after minus RSS before, when the peak could be reset
    long long checksum = 0;  // keeps the compiler from dropping the reads
};

// Times one read: start() before the query is opened, firstRow() after the
// first row arrived, row() for every row, finish() at the end. The RSS is
// sampled every few thousand rows; in addition the kernel's peak (VmHWM) is
// reset at the start so that it holds the peak of this read alone.
class ReadProbe
{
public:
    // Everything that reads /proc (the peak reset and the RSS baseline) runs before the CPU and
    // wall clocks start, so that work stays out of totalMs and cpuMs.
    void start()
    {
        // On Linux, writing "5" to this file resets VmHWM to the current RSS. If the file cannot
        // be opened or written, m_hwmReset stays false and finish() leaves hwmGrowthKb at -1.
        std::FILE *clear = std::fopen("/proc/self/clear_refs", "w");
        if (clear) {
            m_hwmReset = std::fputs("5", clear) >= 0;
            // fclose flushes the buffered write, so a failed write may only show up here. The
            // reset counts as done only when both fputs and fclose succeed.
            m_hwmReset = (std::fclose(clear) == 0) && m_hwmReset;
        }
        // Clears the figures of any earlier read. The RSS baseline is taken after the reset, so
        // both growth figures are measured from the same starting point.
        m_figures = Figures();
        m_figures.rssBeforeKb = statusKb("VmRSS:");
        m_peakRssKb = m_figures.rssBeforeKb;
        m_cpuStart = processCpuMs();
        m_start = Clock::now();
    }
    // Wall time from start() until the query has been executed. Each reader calls this before it
    // fetches anything.
    void opened() { m_figures.openMs = msSince(m_start); }
    // Called once, on the first row only, so it includes the open time. If no row arrives it stays
    // at -1.
    void firstRow() { m_figures.firstRowMs = msSince(m_start); }
    void row()
    {
        // Samples RSS when the row count is a multiple of 8192 (the mask is 0x1fff), e.g. at rows
        // 8192 and 16384, so most rows do not read /proc. Growth between two samples is only seen
        // by the next sample or by VmHWM.
        if ((++m_figures.rows & 0x1fff) == 0)
            sampleRss();
    }
    void add(long long value) { m_figures.checksum += value; }
    // Total and CPU time are taken first, so the final /proc reads are not counted. The last
    // sampleRss() then catches any growth after the last multiple of 8192.
    Figures finish()
    {
        m_figures.totalMs = msSince(m_start);
        m_figures.cpuMs = processCpuMs() - m_cpuStart;
        sampleRss();
        // Never negative, because m_peakRssKb starts at the baseline and only rises.
        m_figures.peakGrowthKb = m_peakRssKb - m_figures.rssBeforeKb;
        if (m_hwmReset)
            m_figures.hwmGrowthKb = statusKb("VmHWM:") - m_figures.rssBeforeKb;
        return m_figures;
    }

private:
    using Clock = std::chrono::steady_clock;
    static double msSince(Clock::time_point start)
    {
        return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    }
    // Keeps the highest VmRSS value seen so far; lower readings leave the peak unchanged.
    void sampleRss()
    {
        const long rss = statusKb("VmRSS:");
        if (rss > m_peakRssKb)
            m_peakRssKb = rss;
    }

    // Filled in step by step between start() and finish(), then returned by value.
    Figures m_figures;
    Clock::time_point m_start;
    double m_cpuStart = 0;
    long m_peakRssKb = 0;
    // Tells finish() whether VmHWM describes this read alone.
    bool m_hwmReset = false;
};

// Our cursor: next() and value(c) for every column, as a grid would read it.
Figures readThroughCursor(DriverConnection &connection, const QString &query)
{
    ReadProbe probe;
    probe.start();
    // The probe starts before openDirect, so preparing and executing the query are timed, just as
    // the native readers time their prepare and execute.
    std::unique_ptr<DriverCursor> cursor = connection.openDirect(query);
    probe.opened();
    // The column count is fixed once the cursor is open and is read outside the row loop.
    const int columns = int(cursor->fields().size());
    bool first = true;
    while (cursor->next()) {
        if (first) {
            probe.firstRow();
            first = false;
        }
        for (int c = 0; c < columns; ++c) {
            const QVariant value = cursor->value(c);
            // Adds 1 for each valid value. This checksum counts values and does not hash their
            // content, unlike the native readers' byte sums.
            probe.add(value.isValid() ? 1 : 0);
        }
        probe.row();
    }
    // The cursor is closed before finish(), so its cleanup falls inside the timing, like
    // freeStatement and freeResult in the C loops.
    cursor->close();
    return probe.finish();
}

void *openLibrary(const char *name)
{
    // RTLD_NOW resolves all of the library's symbols at load time, so an incomplete library fails
    // here instead of at the first call.
    void *handle = dlopen(name, RTLD_NOW | RTLD_GLOBAL);
    if (!handle)
        throw std::runtime_error(std::string("Die Bibliothek ") + name + " lässt sich nicht laden: " + dlerror());
    return handle;
}

// Function is deduced from the member that is passed in, so each symbol is cast to exactly the
// prototype that ibase.h or mysql.h declares for it.
template<typename Function>
void resolve(void *library, Function *&function, const char *name)
{
    function = reinterpret_cast<Function *>(dlsym(library, name));
    if (!function)
        throw std::runtime_error(std::string("Die Funktion ") + name + " fehlt in der Client-Bibliothek.");
}

// ---------------------------------------------------------------- Firebird

const QString FirebirdQuery = QStringLiteral("select ID, A, NAME, D, TS, DBL, N, CODE from BENCH_ROWS");

class NativeFirebird
{
public:
    NativeFirebird()
    {
        // Loads the same client library that firebirdSettings names as vendorLib, so both readers
        // run on the same embedded engine.
        void *library = openLibrary(BackendNames::FirebirdClient.toLatin1().constData());
        resolve(library, attach, "isc_attach_database");
        resolve(library, detach, "isc_detach_database");
        resolve(library, startTransaction, "isc_start_transaction");
        resolve(library, commit, "isc_commit_transaction");
        resolve(library, allocateStatement, "isc_dsql_allocate_statement");
        resolve(library, prepare, "isc_dsql_prepare");
        resolve(library, describe, "isc_dsql_describe");
        resolve(library, execute, "isc_dsql_execute");
        resolve(library, fetch, "isc_dsql_fetch");
        resolve(library, freeStatement, "isc_dsql_free_statement");
        resolve(library, interpret, "fb_interpret");
    }

    // Attaches, prepares, executes and fetches every row into one XSQLDA,
    // touching every byte of every column.
    Figures read(const QByteArray &database, const QByteArray &query)
    {
        ISC_STATUS_ARRAY status {};
        isc_db_handle db = 0;
        std::string dpb;
        // The parameter buffer is a version byte followed by clusters, each a tag, a one-byte
        // length and the value. A value therefore fits only if it is at most 255 bytes long.
        dpb += char(isc_dpb_version1);
        const auto addDpb = [&dpb](char tag, const std::string &value) {
            dpb += tag;
            dpb += char(value.size());
            dpb += value;
        };
        addDpb(isc_dpb_user_name, "SYSDBA");
        addDpb(isc_dpb_password, "masterkey");
        addDpb(isc_dpb_lc_ctype, "WIN1252");
        // Attaching happens before the probe starts, just as readThroughCursor gets a connection
        // that is already open.
        attach(status, 0, database.constData(), &db, short(dpb.size()), dpb.data());
        check(status);

        // Our cursor starts its own transaction, so the C loop's start counts too.
        ReadProbe probe;
        probe.start();
        isc_tr_handle transaction = 0;
        // A read-only, read-committed, record-version, no-wait transaction, matching the
        // readcommited isolation that firebirdSettings gives our backend.
        static char tpb[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed, isc_tpb_rec_version,
                             isc_tpb_nowait};
        startTransaction(status, &transaction, 1, &db, short(sizeof tpb), tpb);
        check(status);

        isc_stmt_handle statement = 0;
        allocateStatement(status, &db, &statement);
        check(status);
        // Space for eight output columns, as many as FirebirdQuery selects.
        std::vector<char> sqldaMemory(XSQLDA_LENGTH(8));
        auto *sqlda = reinterpret_cast<XSQLDA *>(sqldaMemory.data());
        sqlda->version = SQLDA_VERSION1;
        sqlda->sqln = 8;
        // prepare describes the output columns into sqlda, up to sqln of them, and sets sqld to
        // the real count.
        prepare(status, &transaction, &statement, 0, query.constData(), SQL_DIALECT_V6, sqlda);
        check(status);
        // Only taken when the query returns more columns than there are slots. For example, with
        // sqld 10 and sqln 8, the area is rebuilt for 10 columns and described again.
        if (sqlda->sqld > sqlda->sqln) {
            const short needed = sqlda->sqld;
            sqldaMemory.assign(XSQLDA_LENGTH(needed), 0);
            sqlda = reinterpret_cast<XSQLDA *>(sqldaMemory.data());
            sqlda->version = SQLDA_VERSION1;
            sqlda->sqln = needed;
            describe(status, &statement, SQL_DIALECT_V6, sqlda);
            check(status);
        }
        // One buffer and one null indicator per output column, owned by these vectors for the
        // whole fetch loop.
        std::vector<std::vector<char>> buffers(size_t(sqlda->sqld));
        std::vector<short> indicators(size_t(sqlda->sqld));
        for (int c = 0; c < sqlda->sqld; ++c) {
            XSQLVAR &var = sqlda->sqlvar[c];
            // sqllen plus the size of a short leaves room for the two-byte length prefix of
            // VARYING columns that touch() skips over.
            buffers[size_t(c)].assign(size_t(var.sqllen) + sizeof(short), 0);
            var.sqldata = buffers[size_t(c)].data();
            // Each column gets an indicator, whether or not it is nullable, so touch() can always
            // dereference sqlind.
            var.sqlind = &indicators[size_t(c)];
        }
        // There are no input parameters, so no input descriptor is passed.
        execute(status, &transaction, &statement, SQL_DIALECT_V6, nullptr);
        check(status);
        probe.opened();
        bool first = true;
        ISC_STATUS fetched = 0;
        // fetch returns 0 for each row, 100 at the end of the cursor, and any other value on
        // error.
        while ((fetched = fetch(status, &statement, SQL_DIALECT_V6, sqlda)) == 0) {
            if (first) {
                probe.firstRow();
                first = false;
            }
            for (int c = 0; c < sqlda->sqld; ++c)
                probe.add(touch(sqlda->sqlvar[c]));
            probe.row();
        }
        // The loop ends normally on 100; any other value is turned into an exception by check().
        if (fetched != 100)
            check(status);
        // DSQL_drop releases the statement handle itself, not just its cursor.
        freeStatement(status, &statement, DSQL_drop);
        check(status);
        // Commit and detach happen after finish(), so they are not timed.
        Figures figures = probe.finish();

        commit(status, &transaction);
        check(status);
        detach(status, &db);
        check(status);
        return figures;
    }

private:
    // Returns 0 for SQL NULL. Otherwise it returns the length plus the sum of all data bytes, so
    // every byte is read.
    static long long touch(const XSQLVAR &var)
    {
        if (*var.sqlind < 0)
            return 0;
        const auto *bytes = reinterpret_cast<const unsigned char *>(var.sqldata);
        long length = var.sqllen;
        // The low bit of sqltype marks a nullable column, and masking it compares only the base
        // type. For VARYING, a two-byte length comes first: a value of 3 characters adds 3 plus
        // its three bytes.
        if ((var.sqltype & ~1) == SQL_VARYING) {
            short varyingLength = 0;
            std::memcpy(&varyingLength, bytes, sizeof varyingLength);
            bytes += sizeof(short);
            length = varyingLength;
        }
        long long sum = length;
        for (long i = 0; i < length; ++i)
            sum += bytes[i];
        return sum;
    }

    void check(const ISC_STATUS *status)
    {
        // The status vector signals an error only when its first element is 1 and its second is
        // nonzero. Every other state returns quietly.
        if (status[0] != 1 || status[1] == 0)
            return;
        std::string message;
        char buffer[512];
        const ISC_STATUS *cursor = status;
        // fb_interpret writes one message per call and moves cursor forward through the vector.
        // The messages are joined with "; ".
        while (interpret(buffer, sizeof buffer, &cursor) > 0) {
            if (!message.empty())
                message += "; ";
            message += buffer;
        }
        throw std::runtime_error("Firebird: " + message);
    }

    // Pointers to the client functions, typed from the ibase.h prototypes and filled by the
    // constructor through resolve().
    decltype(&isc_attach_database) attach = nullptr;
    decltype(&isc_detach_database) detach = nullptr;
    decltype(&isc_start_transaction) startTransaction = nullptr;
    decltype(&isc_commit_transaction) commit = nullptr;
    decltype(&isc_dsql_allocate_statement) allocateStatement = nullptr;
    decltype(&isc_dsql_prepare) prepare = nullptr;
    decltype(&isc_dsql_describe) describe = nullptr;
    decltype(&isc_dsql_execute) execute = nullptr;
    decltype(&isc_dsql_fetch) fetch = nullptr;
    decltype(&isc_dsql_free_statement) freeStatement = nullptr;
    decltype(&fb_interpret) interpret = nullptr;
};

TConnectionSettings firebirdSettings(const QString &database)
{
    TConnectionSettings settings;
    settings.driverName = QStringLiteral("Interbase");
    settings.libraryName = BackendNames::FirebirdLibrary;
    settings.vendorLib = BackendNames::FirebirdClient;
    settings.params.setValue(QStringLiteral("Database"), database);
    settings.params.setValue(QStringLiteral("User_Name"), QStringLiteral("SYSDBA"));
    settings.params.setValue(QStringLiteral("Password"), QStringLiteral("masterkey"));
    settings.params.setValue(QStringLiteral("ServerCharSet"), QStringLiteral("WIN1252"));
    // The isolation value is given as the string the backend is handed here.
    settings.params.setValue(QStringLiteral("Interbase TransIsolation"), QStringLiteral("readcommited"));
    return settings;
}

// One statement, so the whole fill runs in one transaction on the server side.
void fillFirebird(DriverConnection &connection, long long rows)
{
    // The table has the eight columns FirebirdQuery selects, in the same order.
    connection.executeDirect(QStringLiteral(
        "create table BENCH_ROWS (ID bigint not null primary key, A numeric(18,4), NAME varchar(40), "
        "D date, TS timestamp, DBL double precision, N integer, CODE varchar(10))"));
    // %1 becomes the row count. With 3 rows the block inserts IDs 0, 1 and 2; D cycles through
    // 3650 days from 2000-01-01, and TS advances one second per row.
    connection.executeDirect(QStringLiteral(
        "execute block as declare i bigint = 0; begin "
        "while (i < %1) do begin "
        "insert into BENCH_ROWS values (:i, :i * 1.2345, 'Grüße aus Köln Nr. ' || :i, "
        "dateadd(mod(:i, 3650) day to date '2000-01-01'), "
        "dateadd(:i second to timestamp '2020-01-01 00:00:00'), cast(:i as double precision) / 7, "
        "mod(:i, 100000), 'Ä' || mod(:i, 10000)); "
        "i = i + 1; end end").arg(rows));
}

// ---------------------------------------------------------------- MariaDB

const QString MariaDbQuery = QStringLiteral("select id, a, name, d, ts, dbl, n, code from bench_rows");

struct MariaDbServer {
    QString host;
    unsigned port = 0;
    QString user;
    QString password;
    QString database;
};

// True only when host, a nonzero port, user and database are all set; the password may be empty. A
// port that is not a number becomes 0 from toUInt, so the function returns false.
bool mariaDbServerFromEnvironment(MariaDbServer &server)
{
    server.host = qEnvironmentVariable("QUENDRA_TEST_MYSQL_HOST");
    server.port = qEnvironmentVariable("QUENDRA_TEST_MYSQL_PORT").toUInt();
    server.user = qEnvironmentVariable("QUENDRA_TEST_MYSQL_USER");
    server.password = qEnvironmentVariable("QUENDRA_TEST_MYSQL_PASSWORD");
    server.database = qEnvironmentVariable("QUENDRA_TEST_MYSQL_DATABASE");
    return !server.host.isEmpty() && server.port != 0 && !server.user.isEmpty() && !server.database.isEmpty();
}

TConnectionSettings mariaDbSettings(const MariaDbServer &server)
{
    TConnectionSettings settings;
    settings.libraryName = BackendNames::MariaDbLibrary;
    settings.vendorLib = BackendNames::MariaDbClient;
    settings.params.setValue(QStringLiteral("DriverName"), QStringLiteral("OpenMySQL50"));
    // Host and port go into one HostName value, e.g. "db:3306".
    settings.params.setValue(QStringLiteral("HostName"), server.host + QLatin1Char(':') + QString::number(server.port));
    settings.params.setValue(QStringLiteral("Database"), server.database);
    settings.params.setValue(QStringLiteral("User_Name"), server.user);
    settings.params.setValue(QStringLiteral("Password"), server.password);
    return settings;
}

class NativeMariaDb
{
public:
    NativeMariaDb()
    {
        // Uses the client library that mariaDbSettings gives our backend as vendorLib.
        void *library = openLibrary(BackendNames::MariaDbClient.toLatin1().constData());
        resolve(library, init, "mysql_init");
        resolve(library, options, "mysql_options");
        resolve(library, realConnect, "mysql_real_connect");
        resolve(library, realQuery, "mysql_real_query");
        resolve(library, useResult, "mysql_use_result");
        resolve(library, numFields, "mysql_num_fields");
        resolve(library, fetchRow, "mysql_fetch_row");
        resolve(library, fetchLengths, "mysql_fetch_lengths");
        resolve(library, freeResult, "mysql_free_result");
        resolve(library, error, "mysql_error");
        resolve(library, close, "mysql_close");
    }

    Figures read(const MariaDbServer &server, const QByteArray &query)
    {
        // With a null argument, init allocates a new handle; a null result means it could not.
        MYSQL *mysql = init(nullptr);
        if (!mysql)
            throw std::runtime_error("MariaDB: kein Speicher für die Verbindung");
        // Asks for utf8mb4 so text comes back in the character set the table is created with.
        options(mysql, MYSQL_SET_CHARSET_NAME, "utf8mb4");
        // The temporary QByteArrays from toUtf8 live until the end of the full expression, so
        // their pointers stay valid for the whole call.
        if (!realConnect(mysql, server.host.toUtf8().constData(), server.user.toUtf8().constData(),
                         server.password.toUtf8().constData(), server.database.toUtf8().constData(), server.port,
                         nullptr, 0)) {
            const std::string message = error(mysql);
            close(mysql);
            throw std::runtime_error("MariaDB: " + message);
        }
        // As with Firebird, connecting happens before the probe starts.
        ReadProbe probe;
        probe.start();
        if (realQuery(mysql, query.constData(), static_cast<unsigned long>(query.size())) != 0)
            fail(mysql);
        // mysql_use_result streams rows from the server as they are fetched instead of storing the
        // whole result first. This is what makes the time to the first row meaningful.
        MYSQL_RES *result = useResult(mysql);
        if (!result)
            fail(mysql);
        probe.opened();
        const unsigned columns = numFields(result);
        bool first = true;
        // fetchRow returns null both at the end and on error; the two cases are told apart after
        // the loop by reading error().
        while (MYSQL_ROW row = fetchRow(result)) {
            if (first) {
                probe.firstRow();
                first = false;
            }
            // Lengths are read per row and bound the byte loop; a NULL column (a null row[c]) adds
            // nothing.
            const unsigned long *lengths = fetchLengths(result);
            for (unsigned c = 0; c < columns; ++c) {
                if (!row[c])
                    continue;
                long long sum = static_cast<long long>(lengths[c]);
                for (unsigned long i = 0; i < lengths[c]; ++i)
                    sum += static_cast<unsigned char>(row[c][i]);
                probe.add(sum);
            }
            probe.row();
        }
        // The error text is copied before the handle is closed, because close frees it.
        const std::string fetchError = error(mysql);
        freeResult(result);
        // freeResult runs before finish(), so releasing the result is timed; close is not.
        Figures figures = probe.finish();
        close(mysql);
        if (!fetchError.empty())
            throw std::runtime_error("MariaDB: " + fetchError);
        return figures;
    }

private:
    // Copies the error text before closing the connection, then throws, so the caller never gets a
    // closed handle back.
    [[noreturn]] void fail(MYSQL *mysql)
    {
        const std::string message = error(mysql);
        close(mysql);
        throw std::runtime_error("MariaDB: " + message);
    }

    decltype(&mysql_init) init = nullptr;
    decltype(&mysql_options) options = nullptr;
    decltype(&mysql_real_connect) realConnect = nullptr;
    decltype(&mysql_real_query) realQuery = nullptr;
    decltype(&mysql_use_result) useResult = nullptr;
    decltype(&mysql_num_fields) numFields = nullptr;
    decltype(&mysql_fetch_row) fetchRow = nullptr;
    decltype(&mysql_fetch_lengths) fetchLengths = nullptr;
    decltype(&mysql_free_result) freeResult = nullptr;
    decltype(&mysql_error) error = nullptr;
    decltype(&mysql_close) close = nullptr;
};

// MariaDB's TIMESTAMP is limited to 1970-2038 and changes with the session's
// time zone; DATETIME is the plain date and time the other table holds.
void fillMariaDb(DriverConnection &connection, long long rows)
{
    // Dropping the table first lets the bench run again after a run that stopped before its final
    // drop.
    connection.executeDirect(QStringLiteral("drop table if exists bench_rows"));
    connection.executeDirect(QStringLiteral(
        "create table bench_rows (id bigint not null primary key, a decimal(18,4), name varchar(40), "
        "d date, ts datetime, dbl double, n int, code varchar(10)) character set utf8mb4"));
    // The server stops a recursive query after 1000 rounds unless told otherwise.
    connection.executeDirect(QStringLiteral("set session max_recursive_iterations = %1").arg(rows + 1));
    // The recursive query yields 0 to rows-1, e.g. 0, 1 and 2 for 3 rows. The 7e0 makes dbl a
    // floating-point division, like Firebird's cast to double precision.
    connection.executeDirect(QStringLiteral(
        "insert into bench_rows (id, a, name, d, ts, dbl, n, code) "
        "with recursive seq (i) as (select 0 union all select i + 1 from seq where i + 1 < %1) "
        "select i, i * 1.2345, concat('Grüße aus Köln Nr. ', i), "
        "date_add('2000-01-01', interval i % 3650 day), "
        "date_add('2020-01-01 00:00:00', interval i second), i / 7e0, i % 100000, "
        "concat('Ä', i % 10000) from seq").arg(rows));
}

// ---------------------------------------------------------------- report

void printHeader()
{
    // The column widths match the format in printFigures, so the values line up under their
    // headings.
    std::printf("%-24s %10s %12s %12s %10s %14s %12s %12s\n", "Lesen", "Zeilen", "Gesamt ms", "CPU ms",
                "offen ms", "erste Zeile ms", "RSS+ KB", "HWM+ KB");
}

void printFigures(const char *label, const Figures &f)
{
    // Time to open and time to first row keep two decimals; -1 shows that a value was never
    // reached or could not be measured.
    std::printf("%-24s %10lld %12.0f %12.0f %10.2f %14.2f %12ld %12ld\n", label, f.rows, f.totalMs, f.cpuMs,
                f.openMs, f.firstRowMs, f.peakGrowthKb, f.hwmGrowthKb);
}

void printRatio(const Figures &ours, const Figures &native)
{
    // Ours divided by native, by wall time and by CPU time, or 0 when the native time is 0. For
    // example, 2300 ms over 2000 ms prints 1.15.
    std::printf("%-24s %10s %12.2f %12.2f\n\n", "Verhältnis unser/nativ", "",
                native.totalMs > 0 ? ours.totalMs / native.totalMs : 0.0,
                native.cpuMs > 0 ? ours.cpuMs / native.cpuMs : 0.0);
}

// Both rounds together, for the ratio.
Figures combined(const Figures &a, const Figures &b)
{
    // Only the two times that printRatio reads are summed; every other field keeps its default.
    Figures sum;
    sum.totalMs = a.totalMs + b.totalMs;
    sum.cpuMs = a.cpuMs + b.cpuMs;
    return sum;
}

void checkRows(const Figures &f, long long rows, const char *label)
{
    // Only prints a warning: the exit code stays unchanged and the remaining results are still
    // printed.
    if (f.rows != rows)
        std::printf("WARNUNG: %s las %lld statt %lld Zeilen\n", label, f.rows, rows);
}

void benchFirebird(long long rows)
{
    QTemporaryDir dir;
    if (!dir.isValid())
        throw std::runtime_error("Kein temporäres Verzeichnis");
    // A private lock folder, so no shared /tmp/firebird is needed.
    QDir(dir.path()).mkpath(QStringLiteral("lock"));
    // Set before the database is created, so the engine loaded into this process uses the private
    // folder from the start.
    qputenv("FIREBIRD_LOCK", QFile::encodeName(dir.filePath(QStringLiteral("lock"))));
    const QString path = dir.filePath(QStringLiteral("bench.fdb"));
    CreateFirebirdDatabase(path, QStringLiteral("WIN1252"));

    // Our backend connects before the fill; the fill then goes through this same connection.
    auto connection = CreateFirebirdBackend()->connect(firebirdSettings(path));
    const auto fillStart = std::chrono::steady_clock::now();
    // The fill is timed on its own and reported before the read table.
    fillFirebird(*connection, rows);
    std::printf("Firebird (eingebettet): %lld Zeilen gefüllt in %.1f s\n", rows,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - fillStart).count());

    NativeFirebird native;
    const QByteArray query = FirebirdQuery.toUtf8();
    // A first read warms the page cache of the engine, which lives in this
    // process: its growth must not count for whichever reader comes first.
    native.read(QFile::encodeName(path), query);

    printHeader();
    // Native and our reads alternate across two rounds, so neither reader always runs right after
    // the other's warm-up.
    const Figures nativeFigures = native.read(QFile::encodeName(path), query);
    const Figures ours = readThroughCursor(*connection, FirebirdQuery);
    const Figures nativeAgain = native.read(QFile::encodeName(path), query);
    const Figures oursAgain = readThroughCursor(*connection, FirebirdQuery);
    printFigures("C-Schleife", nativeFigures);
    printFigures("unser Cursor", ours);
    printFigures("C-Schleife (2.)", nativeAgain);
    printFigures("unser Cursor (2.)", oursAgain);
    // The ratio covers both rounds together, which evens out differences between the first and
    // second read of each reader.
    printRatio(combined(ours, oursAgain), combined(nativeFigures, nativeAgain));
    for (const Figures *f : {&nativeFigures, &ours, &nativeAgain, &oursAgain})
        checkRows(*f, rows, "Firebird");
    // Closes our connection before the temporary directory holding the database file is removed at
    // the end of the scope.
    connection.reset();
}

void benchMariaDb(long long rows)
{
    MariaDbServer server;
    // Without a complete server description the MariaDB part is skipped and adds nothing to the
    // exit code.
    if (!mariaDbServerFromEnvironment(server)) {
        std::printf("MariaDB: übersprungen (QUENDRA_TEST_MYSQL_HOST, _PORT, _USER, _DATABASE nicht gesetzt)\n");
        return;
    }
    auto connection = CreateMariaDbBackend()->connect(mariaDbSettings(server));
    const auto fillStart = std::chrono::steady_clock::now();
    fillMariaDb(*connection, rows);
    std::printf("MariaDB: %lld Zeilen gefüllt in %.1f s\n", rows,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - fillStart).count());

    NativeMariaDb native;
    const QByteArray query = MariaDbQuery.toUtf8();
    native.read(server, query); // warms the server's buffer pool

    printHeader();
    const Figures nativeFigures = native.read(server, query);
    const Figures ours = readThroughCursor(*connection, MariaDbQuery);
    const Figures nativeAgain = native.read(server, query);
    const Figures oursAgain = readThroughCursor(*connection, MariaDbQuery);
    printFigures("C-Schleife", nativeFigures);
    printFigures("unser Cursor", ours);
    printFigures("C-Schleife (2.)", nativeAgain);
    printFigures("unser Cursor (2.)", oursAgain);
    printRatio(combined(ours, oursAgain), combined(nativeFigures, nativeAgain));
    for (const Figures *f : {&nativeFigures, &ours, &nativeAgain, &oursAgain})
        checkRows(*f, rows, "MariaDB");
    // Dropped only after a run that finished; a run that threw leaves the table behind, and the
    // drop at the next fill removes it.
    connection->executeDirect(QStringLiteral("drop table bench_rows"));
}

} // namespace

int main(int argc, char **argv)
{
    long long rows = 1000000;
    if (argc > 1) {
        char *end = nullptr;
        // The whole argument must be a positive decimal number: "12x" stops at the x and "0" fails
        // the range check, so both print the usage line.
        rows = std::strtoll(argv[1], &end, 10);
        if (!end || *end != '\0' || rows <= 0) {
            std::fprintf(stderr, "Aufruf: %s [Zeilenzahl]\n", argv[0]);
            return 2;
        }
    }
    std::printf("RSS+ = höchster VmRSS beim Lesen minus VmRSS davor; HWM+ = VmHWM danach minus VmRSS davor "
                "(-1: Spitzenwert nicht rücksetzbar)\n");
    std::printf("CPU ms = CPU-Zeit dieses Prozesses (bei Firebird samt eingebetteter Engine)\n\n");
    int exitCode = 0;
    // Each bench runs even if the one before it threw, so a Firebird failure does not prevent the
    // MariaDB run.
    for (auto bench : {&benchFirebird, &benchMariaDb}) {
        try {
            bench(rows);
        } catch (const QuendraError &error) {
            std::fprintf(stderr, "Fehler: %s\n", error.message().toUtf8().constData());
            exitCode = 1;
        } catch (const std::exception &error) {
            std::fprintf(stderr, "Fehler: %s\n", error.what());
            exitCode = 1;
        }
    }
    return exitCode;
}
