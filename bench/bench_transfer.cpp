// Table transfer, side by side in one run:
//  - export of a 1,000,000-row, 8-column table to CSV with ExportTableToCSV
//    against the servers' own command-line clients writing the same rows to
//    a file (mysql --batch on MariaDB, isql-fb on embedded Firebird);
//  - import of 100,000 rows with ImportTableFromCSV against a minimal
//    prepared-insert loop through our driver layer (same client library,
//    autocommit per record) on MariaDB.
// MariaDB comes from QUENDRA_TEST_MYSQL_HOST, _PORT, _USER, _PASSWORD,
// _DATABASE; without them only Firebird is measured.
//
//   bench_transfer [ROWS]   (default 1000000; the import takes a tenth)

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
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <sys/resource.h>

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

struct Timing {
    double wall = 0;
    double cpu = 0;
};

Timing secondsOf(const std::function<void()> &work)
{
    const double selfBefore = cpuSeconds(RUSAGE_SELF);
    const double childrenBefore = cpuSeconds(RUSAGE_CHILDREN);
    QElapsedTimer timer;
    timer.start();
    work();
    Timing timing;
    timing.wall = double(timer.nsecsElapsed()) / 1e9;
    timing.cpu = cpuSeconds(RUSAGE_SELF) - selfBefore + cpuSeconds(RUSAGE_CHILDREN) - childrenBefore;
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
    std::printf("  %-44s %8.2f s Wand %8.2f s CPU %10.1f MB\n", label, timing.wall, timing.cpu, double(bytes) / 1e6);
}

void printRatio(const char *label, const Timing &ours, const Timing &theirs)
{
    std::printf("  Verhältnis %s: Wand %.2f, CPU %.2f\n", label, ours.wall / theirs.wall, ours.cpu / theirs.cpu);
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
// typed parameters, one execute (and thus one autocommit) per record.
Timing preparedInsertLoop(SqlConnection &connection, const QString &table, long long rows)
{
    connection.executeDirect(QStringLiteral("drop table if exists %1").arg(table));
    connection.executeDirect(QStringLiteral("create table %1 %2").arg(table, TableColumns));
    SqlQuery insert(connection);
    insert.setSql(QStringLiteral("insert into %1 (ID, NAME, ORT, MENGE, PREIS, BETRAG, DATUM, ZEIT) values "
                                 "(:ID, :NAME, :ORT, :MENGE, :PREIS, :BETRAG, :DATUM, :ZEIT)").arg(table));
    insert.prepare();
    const QDate firstDay(2000, 1, 1);
    const QDateTime firstTime(firstDay, QTime(8, 0), Qt::UTC);
    static const char *const places[] = {"Köln", "Berlin", "Mainz", "Ulm"};
    return secondsOf([&] {
        SqlParams &params = insert.params();
        for (long long i = 1; i <= rows; ++i) {
            params[0].value = int(i);
            params[1].value = QStringLiteral("Artikel Nr. %1").arg(i);
            params[2].value = QString::fromUtf8(places[i % 4]);
            params[3].value = int(i % 1000);
            params[4].value = double(i) / 7.0;
            params[5].value = QString::number(double(i) / 100.0, 'f', 2);
            params[6].value = firstDay.addDays(i % 9000);
            params[7].value = firstTime.addSecs(i);
            insert.execSql();
        }
    });
}

void benchMariaDb(long long rows, const QString &folder)
{
    MariaDb server;
    if (!mariaDbFromEnvironment(server)) {
        std::printf("MariaDB: übersprungen (QUENDRA_TEST_MYSQL_* nicht gesetzt)\n");
        return;
    }
    SqlConnection connection;
    openMariaDb(connection, server);
    const double fill = secondsOf([&] { fillMariaDb(connection, QStringLiteral("BENCH_EXPORT"), rows); }).wall;
    std::printf("MariaDB: %lld Zeilen gefüllt in %.1f s\n", rows, fill);

    const QString clientFile = QDir(folder).filePath(QStringLiteral("mysql.txt"));
    const QStringList clientArgs{QStringLiteral("--batch"), QStringLiteral("-h"), server.host,
                                 QStringLiteral("-P"), server.port, QStringLiteral("-u"), server.user,
                                 QStringLiteral("-p") + server.password, server.database, QStringLiteral("-e"),
                                 QStringLiteral("select * from BENCH_EXPORT")};
    TCustomDataAccess access(&connection);
    const QString ourFile = QDir(folder).filePath(QStringLiteral("BENCH_EXPORT.csv"));
    // A first read warms the server's buffer pool for both.
    runClient(QStringLiteral("mysql"), clientArgs, clientFile);
    std::printf("Export von %lld Zeilen, 8 Spalten:\n", rows);
    for (int round = 1; round <= 2; ++round) {
        const Timing client = secondsOf([&] { runClient(QStringLiteral("mysql"), clientArgs, clientFile); });
        const Timing ours = secondsOf([&] {
            if (!access.ExportTableToCSV(folder, QStringLiteral("BENCH_EXPORT"), QString(), true))
                throw std::runtime_error("ExportTableToCSV ist fehlgeschlagen");
        });
        printRow("mysql --batch -e 'select * ...' > Datei", client, fileSize(clientFile));
        printRow("ExportTableToCSV", ours, fileSize(ourFile));
        printRatio("ExportTableToCSV / mysql", ours, client);
    }

    // The import reads a table file of the first tenth of the rows.
    const long long importRows = rows / 10;
    fillMariaDb(connection, QStringLiteral("BENCH_IMPORT"), importRows);
    if (!access.ExportTableToCSV(folder, QStringLiteral("BENCH_IMPORT"), QString(), true))
        throw std::runtime_error("ExportTableToCSV ist fehlgeschlagen");
    std::printf("Import von %lld Zeilen (Autocommit je Satz):\n", importRows);
    for (int round = 1; round <= 2; ++round) {
        const Timing loop = preparedInsertLoop(connection, QStringLiteral("BENCH_LOOP"), importRows);
        connection.executeDirect(QStringLiteral("delete from BENCH_IMPORT"));
        TImportResult result;
        const Timing ours = secondsOf(
            [&] { access.ImportTableFromCSV(folder, QStringLiteral("BENCH_IMPORT"), true, result); });
        if (result.Imported != importRows)
            std::printf("WARNUNG: %d statt %lld Sätze importiert\n", result.Imported, importRows);
        printRow("vorbereitete Insert-Schleife", loop, 0);
        printRow("ImportTableFromCSV", ours, fileSize(QDir(folder).filePath(QStringLiteral("BENCH_IMPORT.csv"))));
        printRatio("ImportTableFromCSV / Schleife", ours, loop);
    }
    for (const char *table : {"BENCH_EXPORT", "BENCH_IMPORT", "BENCH_LOOP"})
        connection.executeDirect(QStringLiteral("drop table %1").arg(QLatin1String(table)));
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
    std::printf("Export von %lld Zeilen, 8 Spalten:\n", rows);
    // The embedded engine opens the file in one process at a time: the
    // client runs while our connection is closed.
    for (int round = 1; round <= 2; ++round) {
        const Timing client = secondsOf([&] { runClient(QStringLiteral("isql-fb"), clientArgs, clientFile); });
        SqlConnection connection;
        PrepareConnection(connection, QStringLiteral(".ib"), path);
        connection.open();
        TCustomDataAccess access(&connection);
        const Timing ours = secondsOf([&] {
            if (!access.ExportTableToCSV(folder, QStringLiteral("BENCH_EXPORT"), QString(), true))
                throw std::runtime_error("ExportTableToCSV ist fehlgeschlagen");
        });
        printRow("isql-fb -i select.sql > Datei", client, fileSize(clientFile));
        printRow("ExportTableToCSV", ours, fileSize(ourFile));
        printRatio("ExportTableToCSV / isql-fb", ours, client);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const long long rows = argc > 1 ? QByteArray(argv[1]).toLongLong() : 1000000;
    if (rows < 10) {
        std::fprintf(stderr, "Aufruf: bench_transfer [ZEILEN]   (mindestens 10)\n");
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
        benchMariaDb(rows, mariaFolder + QLatin1Char('/'));
        benchFirebird(rows, firebirdFolder + QLatin1Char('/'));
    } catch (const std::exception &error) {
        std::fprintf(stderr, "Fehler: %s\n", error.what());
        return 1;
    }
    return 0;
}
