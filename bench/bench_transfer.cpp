// Table transfer, side by side in one run:
//  - export of a 1,000,000-row, 8-column table to CSV with ExportTableToCSV
//    against the servers' own command-line clients writing the same rows to
//    a file (mysql --batch on MariaDB, isql-fb on embedded Firebird);
//  - import of 100,000 rows with ImportTableFromCSV against a minimal
//    prepared-insert loop through our driver layer (same client library,
//    autocommit per record) on MariaDB.
// MariaDB comes from QUENDRA_TEST_MYSQL_HOST, _PORT, _USER, _PASSWORD,
// _DATABASE; without them only Firebird is measured. Each comparison runs in
// rounds, the two sides alternating, so that a change in the machine's load
// or the disk's speed hits both alike; the totals over all rounds give the
// ratios. Besides wall and CPU time of the client side, the MariaDB figures
// show the CPU time the server spent (from its pid file, when readable).
//
//   bench_transfer [ROWS] [--import-rows=N] [PART...]
//   ROWS: rows of the exported table (default 1000000); the import takes a
//   tenth unless --import-rows says otherwise.
//   PART: my-export, my-import, fb-export (default all three)

#include "db/SqlConnection.h"
#include "db/SqlQuery.h"
#include "db/firebird/FirebirdBackend.h"
#include "exchange/CustomDataAccess.h"
#include "profiles/ConnectionProfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>
#include <functional>
#include <stdexcept>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// CPU seconds of this process (with the embedded Firebird engine) and of
// its finished children (the client programs). On a shared, loaded machine
// the CPU time is the figure to compare; the wall clock also counts the time
// spent waiting for a core.
double cpuSeconds(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// CPU seconds of another process (the database server) from /proc, or -1
// when it cannot be read.
double processCpuSeconds(qint64 pid)
{
    if (pid <= 0)
        return -1;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    // The command name in parentheses may hold blanks: count fields after it.
    const qsizetype end = text.lastIndexOf(')');
    if (end < 0)
        return -1;
    const QList<QByteArray> fields = text.mid(end + 2).split(' ');
    // Fields 14 and 15 of the line (utime, stime) are 11 and 12 after the name.
    if (fields.size() < 13)
        return -1;
    return double(fields[11].toLongLong() + fields[12].toLongLong()) / double(sysconf(_SC_CLK_TCK));
}

// The database server whose CPU time is counted too (0: none).
qint64 g_serverPid = 0;

struct Timing {
    double wall = 0;
    double cpu = 0;
    double serverCpu = -1;

    Timing &operator+=(const Timing &other)
    {
        wall += other.wall;
        cpu += other.cpu;
        serverCpu = serverCpu < 0 || other.serverCpu < 0 ? -1 : serverCpu + other.serverCpu;
        return *this;
    }
};

Timing secondsOf(const std::function<void()> &work)
{
    const double selfBefore = cpuSeconds(RUSAGE_SELF);
    const double childrenBefore = cpuSeconds(RUSAGE_CHILDREN);
    const double serverBefore = processCpuSeconds(g_serverPid);
    QElapsedTimer timer;
    timer.start();
    work();
    Timing timing;
    timing.wall = double(timer.nsecsElapsed()) / 1e9;
    timing.cpu = cpuSeconds(RUSAGE_SELF) - selfBefore + cpuSeconds(RUSAGE_CHILDREN) - childrenBefore;
    const double serverAfter = processCpuSeconds(g_serverPid);
    if (serverBefore >= 0 && serverAfter >= 0)
        timing.serverCpu = serverAfter - serverBefore;
    return timing;
}

// Runs a client program with its standard output going to `outputFile`.
void runClient(const QString &program, const QStringList &args, const QString &outputFile)
{
    QProcess process;
    process.setStandardOutputFile(outputFile);
    process.start(program, args);
    if (!process.waitForStarted() || !process.waitForFinished(-1) || process.exitCode() != 0)
        throw std::runtime_error(qPrintable(program + QStringLiteral(" ist fehlgeschlagen: ")
                                            + QString::fromLocal8Bit(process.readAllStandardError())));
}

qint64 fileSize(const QString &fileName)
{
    return QFileInfo(fileName).size();
}

void printRow(const char *label, const Timing &timing, qint64 bytes)
{
    std::printf("  %-44s %8.2f s Wand %8.2f s CPU", label, timing.wall, timing.cpu);
    if (timing.serverCpu >= 0)
        std::printf(" %7.2f s Server-CPU", timing.serverCpu);
    if (bytes > 0)
        std::printf(" %8.1f MB", double(bytes) / 1e6);
    std::printf("\n");
}

void printRatio(const char *label, const Timing &ours, const Timing &theirs)
{
    std::printf("  Verhältnis %s: Wand %.2f, CPU %.2f", label, ours.wall / theirs.wall, ours.cpu / theirs.cpu);
    if (ours.serverCpu >= 0 && theirs.serverCpu > 0)
        std::printf(", Server-CPU %.2f", ours.serverCpu / theirs.serverCpu);
    std::printf("\n");
}

// Counted rounds of each comparison.
constexpr int Rounds = 3;

// Runs the two sides alternately (the order swapped every round, so that
// neither always profits from the other's warm caches), prints every round
// and the totals of the counted rounds. With `warmUp` a first round warms
// the caches and the server's buffer pool and is shown but not counted.
void compareInRounds(bool warmUp, const char *theirLabel, const std::function<Timing()> &theirs,
                     const char *ourLabel, const std::function<Timing()> &ours,
                     const std::function<qint64()> &theirBytes, const std::function<qint64()> &ourBytes,
                     const char *ratioLabel)
{
    Timing theirTotal;
    Timing ourTotal;
    theirTotal.serverCpu = 0;
    ourTotal.serverCpu = 0;
    for (int round = warmUp ? 0 : 1; round <= Rounds; ++round) {
        Timing their;
        Timing our;
        if (round % 2 == 0) {
            their = theirs();
            our = ours();
        } else {
            our = ours();
            their = theirs();
        }
        std::printf(round == 0 ? " Aufwärmrunde:\n" : " Runde %d:\n", round);
        printRow(theirLabel, their, theirBytes());
        printRow(ourLabel, our, ourBytes());
        printRatio(ratioLabel, our, their);
        if (round > 0) {
            theirTotal += their;
            ourTotal += our;
        }
    }
    std::printf(" Summe der Runden 1 bis %d:\n", Rounds);
    printRow(theirLabel, theirTotal, 0);
    printRow(ourLabel, ourTotal, 0);
    printRatio(ratioLabel, ourTotal, theirTotal);
}

const QString TableColumns = QStringLiteral(
    "(ID integer not null primary key, NAME varchar(30), ORT varchar(20), MENGE integer, PREIS double precision, "
    "BETRAG numeric(12,2), DATUM date, ZEIT timestamp)");

// ---- MariaDB ----------------------------------------------------------------

struct MariaDb {
    QString host, port, user, password, database;
};

bool mariaDbFromEnvironment(MariaDb &server)
{
    server.host = qEnvironmentVariable("QUENDRA_TEST_MYSQL_HOST");
    server.port = qEnvironmentVariable("QUENDRA_TEST_MYSQL_PORT");
    server.user = qEnvironmentVariable("QUENDRA_TEST_MYSQL_USER");
    server.password = qEnvironmentVariable("QUENDRA_TEST_MYSQL_PASSWORD");
    server.database = qEnvironmentVariable("QUENDRA_TEST_MYSQL_DATABASE");
    return !server.host.isEmpty() && !server.port.isEmpty() && !server.database.isEmpty();
}

void openMariaDb(SqlConnection &connection, const MariaDb &server)
{
    PrepareConnection(connection, QStringLiteral(".my"),
                      QStringList{server.host + QLatin1Char(':') + server.port, server.database, server.user,
                                  server.password}
                          .join(QLatin1Char(';')));
    connection.open();
}

void fillMariaDb(SqlConnection &connection, const QString &table, long long rows)
{
    connection.executeDirect(QStringLiteral("drop table if exists %1").arg(table));
    connection.executeDirect(QStringLiteral("create table %1 %2").arg(table, TableColumns));
    connection.executeDirect(QStringLiteral(
        "insert into %1 select seq, concat('Artikel Nr. ', seq), elt(1 + seq % 4, 'Köln', 'Berlin', 'Mainz', 'Ulm'), "
        "seq % 1000, seq / 7, seq / 100, date_add('2000-01-01', interval seq % 9000 day), "
        "date_add('2000-01-01 08:00:00', interval seq second) from seq_1_to_%2").arg(table).arg(rows));
}

// A minimal prepared-insert loop on the same rows: one prepared statement,
// typed parameters, one execute (and thus one autocommit) per record. The
// values are made before the clock starts, so that the loop times only the
// binding and the round trips, as little as a client can do per record.
struct LoopRow {
    int id;
    QString name;
    QString place;
    int quantity;
    double price;
    QString amount;
    QDate day;
    QDateTime moment;
};

std::vector<LoopRow> loopRows(long long rows)
{
    const QDate firstDay(2000, 1, 1);
    const QDateTime firstTime(firstDay, QTime(8, 0), Qt::UTC);
    static const char *const places[] = {"Köln", "Berlin", "Mainz", "Ulm"};
    std::vector<LoopRow> result;
    result.reserve(std::size_t(rows));
    for (long long i = 1; i <= rows; ++i)
        result.push_back({int(i), QStringLiteral("Artikel Nr. %1").arg(i), QString::fromUtf8(places[i % 4]),
                          int(i % 1000), double(i) / 7.0, QString::number(double(i) / 100.0, 'f', 2),
                          firstDay.addDays(i % 9000), firstTime.addSecs(i)});
    return result;
}

void createTable(SqlConnection &connection, const QString &table)
{
    connection.executeDirect(QStringLiteral("drop table if exists %1").arg(table));
    connection.executeDirect(QStringLiteral("create table %1 %2").arg(table, TableColumns));
}

Timing preparedInsertLoop(SqlConnection &connection, const QString &table, const std::vector<LoopRow> &rows)
{
    createTable(connection, table);
    SqlQuery insert(connection);
    insert.setSql(QStringLiteral("insert into %1 (ID, NAME, ORT, MENGE, PREIS, BETRAG, DATUM, ZEIT) values "
                                 "(:ID, :NAME, :ORT, :MENGE, :PREIS, :BETRAG, :DATUM, :ZEIT)").arg(table));
    insert.prepare();
    return secondsOf([&] {
        SqlParams &params = insert.params();
        for (const LoopRow &row : rows) {
            params[0].value = row.id;
            params[1].value = row.name;
            params[2].value = row.place;
            params[3].value = row.quantity;
            params[4].value = row.price;
            params[5].value = row.amount;
            params[6].value = row.day;
            params[7].value = row.moment;
            insert.execSql();
        }
    });
}

qint64 serverPid(SqlConnection &connection)
{
    SqlQuery query(connection);
    query.setSql(QStringLiteral("select @@pid_file"));
    query.open();
    QFile pidFile(query.value(0).toString());
    if (!pidFile.open(QIODevice::ReadOnly))
        return 0;
    return pidFile.readAll().trimmed().toLongLong();
}

void benchMariaDbExport(SqlConnection &connection, const MariaDb &server, long long rows, const QString &folder)
{
    const double fill = secondsOf([&] { fillMariaDb(connection, QStringLiteral("BENCH_EXPORT"), rows); }).wall;
    std::printf("MariaDB: %lld Zeilen gefüllt in %.1f s\n", rows, fill);

    const QString clientFile = QDir(folder).filePath(QStringLiteral("mysql.txt"));
    const QStringList clientArgs{QStringLiteral("--batch"), QStringLiteral("-h"), server.host,
                                 QStringLiteral("-P"), server.port, QStringLiteral("-u"), server.user,
                                 QStringLiteral("-p") + server.password, server.database, QStringLiteral("-e"),
                                 QStringLiteral("select * from BENCH_EXPORT")};
    TCustomDataAccess access(&connection);
    const QString ourFile = QDir(folder).filePath(QStringLiteral("BENCH_EXPORT.csv"));
    std::printf("MariaDB-Export von %lld Zeilen, 8 Spalten:\n", rows);
    compareInRounds(
        true, "mysql --batch -e 'select * ...' > Datei",
        [&] { return secondsOf([&] { runClient(QStringLiteral("mysql"), clientArgs, clientFile); }); },
        "ExportTableToCSV",
        [&] {
            return secondsOf([&] {
                if (!access.ExportTableToCSV(folder, QStringLiteral("BENCH_EXPORT"), QString(), true))
                    throw std::runtime_error("ExportTableToCSV ist fehlgeschlagen");
            });
        },
        [&] { return fileSize(clientFile); }, [&] { return fileSize(ourFile); }, "ExportTableToCSV / mysql");
    connection.executeDirect(QStringLiteral("drop table BENCH_EXPORT"));
}

void benchMariaDbImport(SqlConnection &connection, long long importRows, const QString &folder)
{
    // The import reads a table file written by the export.
    TCustomDataAccess access(&connection);
    fillMariaDb(connection, QStringLiteral("BENCH_IMPORT"), importRows);
    if (!access.ExportTableToCSV(folder, QStringLiteral("BENCH_IMPORT"), QString(), true))
        throw std::runtime_error("ExportTableToCSV ist fehlgeschlagen");
    const std::vector<LoopRow> rows = loopRows(importRows);
    std::printf("MariaDB-Import von %lld Zeilen (Autocommit je Satz auf beiden Seiten):\n", importRows);
    // Both sides wait for the server's log flush at every commit; no warm-up
    // round, since the disk, not a cache, sets their pace.
    compareInRounds(
        false, "vorbereitete Insert-Schleife",
        [&] { return preparedInsertLoop(connection, QStringLiteral("BENCH_LOOP"), rows); },
        "ImportTableFromCSV",
        [&] {
            createTable(connection, QStringLiteral("BENCH_IMPORT"));
            TImportResult result;
            const Timing timing = secondsOf(
                [&] { access.ImportTableFromCSV(folder, QStringLiteral("BENCH_IMPORT"), true, result); });
            if (result.Imported != importRows)
                std::printf("WARNUNG: %d statt %lld Sätze importiert\n", result.Imported, importRows);
            return timing;
        },
        [] { return qint64(0); }, [&] { return fileSize(QDir(folder).filePath(QStringLiteral("BENCH_IMPORT.csv"))); },
        "ImportTableFromCSV / Schleife");
    for (const char *table : {"BENCH_IMPORT", "BENCH_LOOP"})
        connection.executeDirect(QStringLiteral("drop table %1").arg(QLatin1String(table)));
}

void benchMariaDb(long long rows, long long importRows, bool exportPart, bool importPart, const QString &folder)
{
    MariaDb server;
    if (!mariaDbFromEnvironment(server)) {
        std::printf("MariaDB: übersprungen (QUENDRA_TEST_MYSQL_* nicht gesetzt)\n");
        return;
    }
    SqlConnection connection;
    openMariaDb(connection, server);
    g_serverPid = serverPid(connection);
    if (exportPart)
        benchMariaDbExport(connection, server, rows, folder);
    if (importPart)
        benchMariaDbImport(connection, importRows, folder);
    g_serverPid = 0;
}

// ---- Firebird ---------------------------------------------------------------

void benchFirebird(long long rows, const QString &folder)
{
    QDir(folder).mkpath(QStringLiteral("lock"));
    qputenv("FIREBIRD_LOCK", QFile::encodeName(QDir(folder).filePath(QStringLiteral("lock"))));
    const QString path = QDir(folder).filePath(QStringLiteral("bench.fdb"));
    CreateFirebirdDatabase(path, QStringLiteral("WIN1252"));
    {
        SqlConnection connection;
        PrepareConnection(connection, QStringLiteral(".ib"), path);
        connection.open();
        connection.executeDirect(QStringLiteral("create table BENCH_EXPORT %1").arg(TableColumns));
        const double fill = secondsOf([&] {
            connection.executeDirect(QStringLiteral(
                "execute block as declare i integer = 1; begin while (i <= %1) do begin "
                "insert into BENCH_EXPORT values (:i, 'Artikel Nr. ' || :i, "
                "decode(mod(:i, 4), 0, 'Köln', 1, 'Berlin', 2, 'Mainz', 'Ulm'), mod(:i, 1000), :i / 7.0, "
                ":i / 100.0, dateadd(mod(:i, 9000) day to date '2000-01-01'), "
                "dateadd(:i second to timestamp '2000-01-01 08:00:00')); i = i + 1; end end").arg(rows));
        }).wall;
        std::printf("Firebird (eingebettet): %lld Zeilen gefüllt in %.1f s\n", rows, fill);
    }

    const QString script = QDir(folder).filePath(QStringLiteral("select.sql"));
    {
        QFile file(script);
        if (!file.open(QIODevice::WriteOnly) || file.write("select * from BENCH_EXPORT;\n") < 0)
            throw std::runtime_error("Skript für isql-fb konnte nicht geschrieben werden");
    }
    const QString clientFile = QDir(folder).filePath(QStringLiteral("isql.txt"));
    const QStringList clientArgs{QStringLiteral("-q"), QStringLiteral("-user"), QStringLiteral("SYSDBA"),
                                 QStringLiteral("-ch"), QStringLiteral("WIN1252"), QStringLiteral("-i"), script, path};
    const QString ourFile = QDir(folder).filePath(QStringLiteral("BENCH_EXPORT.csv"));
    std::printf("Firebird-Export von %lld Zeilen, 8 Spalten:\n", rows);
    // The embedded engine opens the file in one process at a time: the
    // client runs while our connection is closed.
    compareInRounds(
        true, "isql-fb -i select.sql > Datei",
        [&] { return secondsOf([&] { runClient(QStringLiteral("isql-fb"), clientArgs, clientFile); }); },
        "ExportTableToCSV",
        [&] {
            SqlConnection connection;
            PrepareConnection(connection, QStringLiteral(".ib"), path);
            connection.open();
            TCustomDataAccess access(&connection);
            return secondsOf([&] {
                if (!access.ExportTableToCSV(folder, QStringLiteral("BENCH_EXPORT"), QString(), true))
                    throw std::runtime_error("ExportTableToCSV ist fehlgeschlagen");
            });
        },
        [&] { return fileSize(clientFile); }, [&] { return fileSize(ourFile); }, "ExportTableToCSV / isql-fb");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Every line as soon as it is measured, also into a file.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const QStringList args = app.arguments().mid(1);
    long long rows = 1000000;
    long long importRows = -1;
    QStringList parts;
    const QString importOption = QStringLiteral("--import-rows=");
    for (const QString &arg : args) {
        bool isNumber = false;
        if (arg.startsWith(importOption)) {
            importRows = arg.mid(importOption.size()).toLongLong(&isNumber);
            if (!isNumber)
                importRows = 0;
            continue;
        }
        const long long number = arg.toLongLong(&isNumber);
        if (isNumber)
            rows = number;
        else
            parts.append(arg);
    }
    if (importRows < 0)
        importRows = rows / 10;
    const QStringList known{QStringLiteral("my-export"), QStringLiteral("my-import"), QStringLiteral("fb-export")};
    if (parts.isEmpty())
        parts = known;
    if (rows < 10 || importRows < 1 || std::any_of(parts.cbegin(), parts.cend(), [&](const QString &p) { return !known.contains(p); })) {
        std::fprintf(stderr, "Aufruf: bench_transfer [ZEILEN] [--import-rows=N] [my-export] [my-import] [fb-export]   (mindestens 10 Zeilen)\n");
        return 2;
    }
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "Kein temporäres Verzeichnis\n");
        return 1;
    }
    try {
        const QString mariaFolder = dir.filePath(QStringLiteral("maria"));
        const QString firebirdFolder = dir.filePath(QStringLiteral("firebird"));
        QDir().mkpath(mariaFolder);
        QDir().mkpath(firebirdFolder);
        const bool myExport = parts.contains(QStringLiteral("my-export"));
        const bool myImport = parts.contains(QStringLiteral("my-import"));
        if (myExport || myImport)
            benchMariaDb(rows, importRows, myExport, myImport, mariaFolder + QLatin1Char('/'));
        if (parts.contains(QStringLiteral("fb-export")))
            benchFirebird(rows, firebirdFolder + QLatin1Char('/'));
    } catch (const std::exception &error) {
        std::fprintf(stderr, "Fehler: %s\n", error.what());
        return 1;
    }
    return 0;
}
