// The table import's commits in groups against two baselines, on embedded
// Firebird and on MariaDB with its default durable settings:
//  - per-record commit: a minimal prepared-insert loop that commits every
//    record by itself (autocommit), the least a commit per record can cost;
//    measured on a sample of the rows (--per-record-rows, 5,000 unless
//    given), since 100,000 synchronous commits take minutes on this disk;
//    the comparison is by rate (records per second);
//  - the same loop in one transaction over all rows, the least an import
//    can cost at all.
// ImportTableFromCSV reads a table file of the rows (written before the
// clock starts) and commits every 1,000 records.
//
//   bench_import [ROWS] [--per-record-rows=N]
//
// Firebird runs in a temporary folder; MariaDB on the server named by
// QUENDRA_TEST_MYSQL_HOST, _PORT, _USER, _PASSWORD, _DATABASE (without them
// that half is skipped). The last line is
//   firebird_speedup=A firebird_vs_loop=B mariadb_speedup=C mariadb_vs_loop=D
// with the speed-up over per-record commit and the import's time relative
// to the one-transaction loop.

#include "common/Error.h"
#include "db/SqlConnection.h"
#include "db/SqlQuery.h"
#include "db/TransactionDesc.h"
#include "db/firebird/FirebirdBackend.h"
#include "exchange/CustomDataAccess.h"
#include "profiles/ConnectionProfile.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

const QString Table = QStringLiteral("BENCH_IMPORT");
const QString Columns = QStringLiteral("(ID integer not null primary key, NAME varchar(30), ORT varchar(20), "
                                       "MENGE integer, BETRAG numeric(12,2), DATUM date)");

double secondsOf(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e9;
}

struct Row {
    int id;
    QString name;
    QString place;
    int quantity;
    QString amount;
    QDate day;
};

std::vector<Row> makeRows(int count)
{
    static const char *const places[] = {"Köln", "Berlin", "Mainz", "Ulm"};
    std::vector<Row> rows;
    rows.reserve(std::size_t(count));
    for (int i = 1; i <= count; ++i)
        rows.push_back({i, QStringLiteral("Artikel Nr. %1").arg(i), QString::fromUtf8(places[i % 4]), i % 1000,
                        QString::number(double(i) / 100.0, 'f', 2), QDate(2000, 1, 1).addDays(i % 9000)});
    return rows;
}

// The table file as an export writes it: Windows-1252, ";", German forms.
bool writeTableFile(const QString &path, const std::vector<Row> &rows)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray bytes = "ID;NAME;ORT;MENGE;BETRAG;DATUM\r\n";
    for (const Row &row : rows) {
        QString amount = row.amount;
        amount.replace(u'.', u',');
        bytes += QByteArray::number(row.id) + ";\"" + row.name.toLatin1() + "\";\"" + row.place.toLatin1() + "\";"
            + QByteArray::number(row.quantity) + ';' + amount.toLatin1() + ';'
            + row.day.toString(QStringLiteral("dd.MM.yyyy")).toLatin1() + "\r\n";
    }
    return file.write(bytes) == bytes.size();
}

void createTable(SqlConnection &connection)
{
    try {
        connection.executeDirect(QStringLiteral("drop table %1").arg(Table));
    } catch (const QuendraError &) {
        // not there yet
    }
    connection.executeDirect(QStringLiteral("create table %1 %2").arg(Table, Columns));
}

// The minimal prepared-insert loop over `count` rows; in one transaction,
// or committing every record by itself.
double insertLoop(SqlConnection &connection, const std::vector<Row> &rows, std::size_t count, bool oneTransaction)
{
    createTable(connection);
    SqlQuery insert(connection);
    insert.setSql(QStringLiteral("insert into %1 (ID, NAME, ORT, MENGE, BETRAG, DATUM) values "
                                 "(:ID, :NAME, :ORT, :MENGE, :BETRAG, :DATUM)").arg(Table));
    insert.prepare();
    SqlParams &params = insert.params();
    params[0].type = ftInteger;
    params[1].type = ftString;
    params[2].type = ftString;
    params[3].type = ftInteger;
    params[4].type = ftBCD;
    params[5].type = ftDate;
    return secondsOf([&] {
        if (oneTransaction) {
            TTransactionDesc desc;
            InitTransactionDesc(desc);
            connection.startTransaction(desc);
        }
        for (std::size_t i = 0; i < count; ++i) {
            const Row &row = rows[i];
            params[0].value = row.id;
            params[1].value = row.name;
            params[2].value = row.place;
            params[3].value = row.quantity;
            params[4].value = row.amount;
            params[5].value = row.day;
            insert.execSql();
        }
        if (oneTransaction)
            connection.commit();
    });
}

double importFile(SqlConnection &connection, const QString &folder, int expected)
{
    createTable(connection);
    TCustomDataAccess access(&connection);
    TImportResult result;
    const double seconds = secondsOf([&] { access.ImportTableFromCSV(folder, Table, true, result); });
    if (result.Imported != expected)
        std::printf("  Achtung: %d von %d Sätzen importiert\n", result.Imported, expected);
    return seconds;
}

struct Figures {
    double speedup = 0;
    double vsLoop = 0;
};

Figures measure(const char *name, SqlConnection &connection, const std::vector<Row> &rows, int sample,
                const QString &folder)
{
    const int count = int(rows.size());
    const double perRecord = insertLoop(connection, rows, std::size_t(sample), false);
    const double loop = insertLoop(connection, rows, rows.size(), true);
    const double import = importFile(connection, folder, count);
    const double perRecordRate = sample / perRecord;
    const double importRate = count / import;
    std::printf("%s: Commit je Satz %d Sätze in %.2f s (%.0f/s); Schleife in einer Transaktion %d Sätze in %.2f s "
                "(%.0f/s); Import %d Sätze in %.2f s (%.0f/s)\n",
                name, sample, perRecord, perRecordRate, count, loop, count / loop, count, import, importRate);
    std::fflush(stdout);
    return {importRate / perRecordRate, import / loop};
}

int intArgument(const QStringList &args, const QString &prefix, int fallback)
{
    for (const QString &arg : args) {
        if (arg.startsWith(prefix))
            return arg.mid(prefix.size()).toInt();
    }
    return fallback;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    int rows = 100000;
    if (!args.isEmpty() && !args.front().startsWith(QLatin1String("--")))
        rows = args.front().toInt();
    const int sample = std::min(rows, intArgument(args, QStringLiteral("--per-record-rows="), 5000));
    if (rows <= 0 || sample <= 0) {
        std::fprintf(stderr, "Aufruf: bench_import [ZEILEN] [--per-record-rows=N]\n");
        return 2;
    }
    QTemporaryDir dir;
    if (!dir.isValid() || !QDir(dir.path()).mkpath(QStringLiteral("lock")))
        return 1;
    qputenv("FIREBIRD_LOCK", QFile::encodeName(dir.filePath(QStringLiteral("lock"))));
    const std::vector<Row> data = makeRows(rows);
    if (!writeTableFile(dir.filePath(Table + QStringLiteral(".csv")), data)) {
        std::fprintf(stderr, "Die Tabellendatei kann nicht geschrieben werden.\n");
        return 1;
    }
    try {
        Figures firebird;
        {
            const QString path = dir.filePath(QStringLiteral("bench.fdb"));
            CreateFirebirdDatabase(path, QStringLiteral("WIN1252"));
            SqlConnection connection;
            PrepareConnection(connection, QStringLiteral(".ib"), path);
            connection.open();
            firebird = measure("Firebird (eingebettet)", connection, data, sample, dir.path());
        }
        QString mariaDb = QStringLiteral("mariadb_speedup=- mariadb_vs_loop=-");
        const QString host = qEnvironmentVariable("QUENDRA_TEST_MYSQL_HOST");
        const QString port = qEnvironmentVariable("QUENDRA_TEST_MYSQL_PORT");
        const QString database = qEnvironmentVariable("QUENDRA_TEST_MYSQL_DATABASE");
        if (host.isEmpty() || port.isEmpty() || database.isEmpty()) {
            std::printf("MariaDB: übersprungen (QUENDRA_TEST_MYSQL_HOST, _PORT, _DATABASE sind nicht gesetzt)\n");
        } else {
            SqlConnection connection;
            PrepareConnection(connection, QStringLiteral(".my"),
                              QStringList{host + u':' + port, database, qEnvironmentVariable("QUENDRA_TEST_MYSQL_USER"),
                                          qEnvironmentVariable("QUENDRA_TEST_MYSQL_PASSWORD")}
                                  .join(u';'));
            connection.open();
            const Figures figures = measure("MariaDB", connection, data, sample, dir.path());
            connection.executeDirect(QStringLiteral("drop table %1").arg(Table));
            mariaDb = QStringLiteral("mariadb_speedup=%1 mariadb_vs_loop=%2")
                          .arg(figures.speedup, 0, 'f', 1)
                          .arg(figures.vsLoop, 0, 'f', 2);
        }
        std::printf("firebird_speedup=%.1f firebird_vs_loop=%.2f %s\n", firebird.speedup, firebird.vsLoop,
                    qPrintable(mariaDb));
    } catch (const QuendraError &error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.message()));
        return 1;
    }
    return 0;
}
