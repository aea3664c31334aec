// Times `quendra-batch run` against the servers' own command-line clients
// (isql-fb for Firebird, mariadb for MariaDB) on the same script: tables, an
// index, a generator, a trigger and a procedure behind SET TERM or
// DELIMITER, then a few thousand inserts and a COMMIT, each round on a fresh
// database. Prints the best wall time of each and the ratio run / client,
// and checks that both made the same rows.
//
//   bench_scriptrun [INSERTS] [ROUNDS]     default 4000 inserts, 3 rounds
//
// MariaDB needs the test server's QUENDRA_TEST_MYSQL_* variables
// (scripts/mariadb-test-server.sh start DIR; source DIR/env); without them
// only Firebird is measured.

#include "db/SqlConnection.h"
#include "db/firebird/FirebirdBackend.h"
#include "profiles/ConnectionProfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

// Measures the batch tool against each server's own command-line client and checks that both
// produced the same rows. `main` fixes the insert and round counts and keeps every file in one
// temporary folder. It runs `benchFirebird`, and then `benchMariaDb` only when the test host
// variable is set. Each bench writes its script once, then per round creates two empty databases,
// times both programs with `timedRun` and compares `countRows` with the expected
// "customers|orders" string. The best times collect in a `Figures` that `report` prints. Any
// failed round ends the whole run with exit code 1.
QString env(const char *name)
{
    return qEnvironmentVariable(name);
}

// Half of the inserts go to KUNDE and the rest to AUFTRAG; with 4000 inserts that is 2000
// customers and 2000 orders. Each customer name holds a semicolon and a doubled quote inside its
// literal, so cutting statements at every semicolon would break these inserts.
QString firebirdScript(int inserts)
{
    QString script = u"/* Bestellungen; it's a benchmark */\n"
                     "SET SQL DIALECT 3;\n"
                     "create table KUNDE (NR integer not null primary key, NAME varchar(60), ORT varchar(40), "
                     "UMSATZ numeric(15,2));\n"
                     "create table AUFTRAG (NR integer not null primary key, KUNDE integer not null references KUNDE (NR), "
                     "DATUM date, BETRAG numeric(15,2));\n"
                     "create index AUFTRAG_DATUM on AUFTRAG (DATUM);\n"
                     "create generator G_AUFTRAG;\n"
                     "SET TERM ^ ;\n"
                     "create trigger AUFTRAG_BI for AUFTRAG before insert as\n"
                     "begin\n  if (new.NR is null) then new.NR = gen_id(G_AUFTRAG, 1);\nend^\n"
                     "create procedure UMSATZ_KUNDE (K integer) returns (S numeric(15,2)) as\n"
                     "begin\n  select sum(BETRAG) from AUFTRAG where KUNDE = :k into :s;\n  suspend;\nend^\n"
                     "SET TERM ; ^\n"_qs;
    // `main` keeps inserts at 2 or more, so customers is at least 1 and `i % customers` below
    // never divides by zero.
    const int customers = inserts / 2;
    for (int i = 1; i <= customers; ++i)
        script += u"insert into KUNDE values (%1, 'Kunde %1; O''Brien', 'Köln', %2);\n"_qs.arg(i).arg(i * 1.5, 0, 'f', 2);
    // Orders leave NR out, so the trigger fills it from G_AUFTRAG. The customer is `1 + i %
    // customers`, always between 1 and customers, so the foreign key holds. The day is `1 + i %
    // 28` padded to two digits; for example, i = 9 gives '2024-01-10'.
    for (int i = 1; i <= inserts - customers; ++i)
        script += u"insert into AUFTRAG (KUNDE, DATUM, BETRAG) values (%1, '2024-01-%2', 12.50);\n"_qs
                      .arg(1 + i % customers)
                      .arg(1 + i % 28, 2, 10, QLatin1Char('0'));
    script += u"COMMIT;\n"_qs;
    return script;
}

// Builds the same rows as `firebirdScript`, with MariaDB syntax. The quote in the name is escaped
// with a backslash, NR comes from AUTO_INCREMENT instead of a trigger, and the routines sit
// between DELIMITER $$ lines.
QString mariaDbScript(int inserts)
{
    QString script = u"-- Bestellungen; it's a benchmark\n"
                     "SET NAMES utf8mb4;\n"
                     "CREATE TABLE kunde (nr INT NOT NULL PRIMARY KEY, name VARCHAR(60), ort VARCHAR(40), "
                     "umsatz DECIMAL(15,2)) ENGINE=InnoDB;\n"
                     "CREATE TABLE auftrag (nr INT NOT NULL AUTO_INCREMENT PRIMARY KEY, kunde INT NOT NULL, "
                     "datum DATE, betrag DECIMAL(15,2), FOREIGN KEY (kunde) REFERENCES kunde (nr)) ENGINE=InnoDB;\n"
                     "CREATE INDEX auftrag_datum ON auftrag (datum);\n"
                     "DELIMITER $$\n"
                     "CREATE TRIGGER auftrag_bi BEFORE INSERT ON auftrag FOR EACH ROW\n"
                     "BEGIN\n  IF NEW.betrag IS NULL THEN SET NEW.betrag = 0; END IF;\nEND$$\n"
                     "CREATE PROCEDURE umsatz_kunde(IN k INT)\n"
                     "BEGIN\n  SELECT SUM(betrag) FROM auftrag WHERE kunde = k;\nEND$$\n"
                     "DELIMITER ;\n"_qs;
    const int customers = inserts / 2;
    for (int i = 1; i <= customers; ++i)
        script += u"INSERT INTO kunde VALUES (%1, 'Kunde %1; O\\'Brien', 'Köln', %2);\n"_qs.arg(i).arg(i * 1.5, 0, 'f', 2);
    for (int i = 1; i <= inserts - customers; ++i)
        script += u"INSERT INTO auftrag (kunde, datum, betrag) VALUES (%1, '2024-01-%2', 12.50);\n"_qs
                      .arg(1 + i % customers)
                      .arg(1 + i % 28, 2, 10, QLatin1Char('0'));
    script += u"COMMIT;\n"_qs;
    return script;
}

// Runs a program to its end with its output thrown away; the wall time in
// ms, or -1 when it failed.
double timedRun(const QString &program, const QStringList &arguments, const QString &inputFile = QString())
{
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setProcessChannelMode(QProcess::SeparateChannels);
    if (!inputFile.isEmpty())
        process.setStandardInputFile(inputFile);
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    // `waitForFinished(-1)` has no timeout, so a client that hangs blocks the benchmark.
    if (!process.waitForStarted() || !process.waitForFinished(-1))
        return -1;
    // The time is taken before stderr is read, so reading the error text is not counted.
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    const QByteArray errors = process.readAllStandardError();
    // Exit code 0 alone does not count as success: any non-blank text on stderr also fails the run
    // and is printed.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0 || !errors.trimmed().isEmpty()) {
        std::fprintf(stderr, "%s ist misslungen (%d): %s\n", qPrintable(program), process.exitCode(), errors.constData());
        return -1;
    }
    return ms;
}

// "rows of the first table|rows of the second"
QString countRows(const QString &suffix, const QString &connectText, const QStringList &tables)
{
    // Returns an empty string when the connection cannot be prepared. A table whose count query
    // yields no row adds an empty field. Both cases can never equal the expected string.
    SqlConnection connection;
    if (!PrepareConnection(connection, suffix, connectText))
        return QString();
    connection.open();
    QStringList counts;
    for (const QString &table : tables) {
        const auto cursor = connection.openDirect(u"select count(*) from "_qs + table);
        counts.append(cursor->next() ? cursor->value(0).toString() : QString());
        cursor->close();
    }
    connection.close();
    return counts.join(u'|');
}

// Both start at 1e300, so the first `std::min` takes the measured value.
struct Figures {
    double client = 1e300;
    double run = 1e300;
};

bool writeFile(const QString &path, const QString &text)
{
    QFile file(path);
    // The write must succeed and the data must flush; a file that cannot be opened gives false.
    return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) >= 0 && file.flush();
}

bool benchFirebird(const QString &batch, const QString &folder, int inserts, int rounds, Figures &figures)
{
    const QString script = QDir(folder).filePath(u"firebird.sql"_qs);
    if (!writeFile(script, firebirdScript(inserts)))
        return false;
    // For example, inserts = 4001 gives "2000|2001".
    const QString expected = u"%1|%2"_qs.arg(inserts / 2).arg(inserts - inserts / 2);
    for (int round = 0; round < rounds; ++round) {
        // Each round gets new file names, so every round starts on an empty database. The files
        // are removed only after a round passes its checks.
        const QString clientDb = QDir(folder).filePath(u"client%1.fdb"_qs.arg(round));
        const QString runDb = QDir(folder).filePath(u"run%1.fdb"_qs.arg(round));
        CreateFirebirdDatabase(clientDb, u"UTF8"_qs);
        CreateFirebirdDatabase(runDb, u"UTF8"_qs);
        // Alternate the order, so that neither always finds warm caches.
        double client = -1;
        double run = -1;
        const auto runClient = [&] {
            client = timedRun(u"isql-fb"_qs, {u"-q"_qs, u"-ch"_qs, u"UTF8"_qs, u"-i"_qs, script, clientDb, u"-user"_qs,
                                              u"SYSDBA"_qs, u"-password"_qs, u"masterkey"_qs});
        };
        const auto runOurs = [&] {
            run = timedRun(batch, {u"run"_qs, script, u"--kind"_qs, u"ib"_qs, u"--connect"_qs, runDb});
        };
        if (round % 2 == 0) {
            runClient();
            runOurs();
        } else {
            runOurs();
            runClient();
        }
        // Either program failing aborts the whole benchmark instead of skipping the round.
        if (client < 0 || run < 0)
            return false;
        const QStringList tables{u"KUNDE"_qs, u"AUFTRAG"_qs};
        // Each database is checked on its own, so both programs must have applied every insert and
        // the COMMIT.
        if (countRows(u".ib"_qs, clientDb, tables) != expected || countRows(u".ib"_qs, runDb, tables) != expected) {
            std::fprintf(stderr, "Firebird: die Datenbanken halten nicht die %s Zeilen des Skripts\n", qPrintable(expected));
            return false;
        }
        // Only the best round of each side is kept.
        figures.client = std::min(figures.client, client);
        figures.run = std::min(figures.run, run);
        QFile::remove(clientDb);
        QFile::remove(runDb);
    }
    return true;
}

bool benchMariaDb(const QString &batch, const QString &folder, int inserts, int rounds, Figures &figures)
{
    const QString script = QDir(folder).filePath(u"mariadb.sql"_qs);
    if (!writeFile(script, mariaDbScript(inserts)))
        return false;
    const QString host = env("QUENDRA_TEST_MYSQL_HOST");
    const QString port = env("QUENDRA_TEST_MYSQL_PORT");
    const QString user = env("QUENDRA_TEST_MYSQL_USER");
    const QString password = env("QUENDRA_TEST_MYSQL_PASSWORD");
    // Builds "host:port;database;user;password", the connect text that both `PrepareConnection`
    // and the batch tool's `--connect` get.
    const auto connectText = [&](const QString &database) {
        return QStringList{host + u':' + port, database, user, password}.join(u';');
    };
    SqlConnection admin;
    // This admin connection stays open for all rounds and is only used to create and drop the
    // per-round databases.
    if (!PrepareConnection(admin, u".my"_qs, connectText(env("QUENDRA_TEST_MYSQL_DATABASE"))))
        return false;
    admin.open();
    const QString expected = u"%1|%2"_qs.arg(inserts / 2).arg(inserts - inserts / 2);
    for (int round = 0; round < rounds; ++round) {
        // The names carry the process id and are the same in every round. Each one is dropped
        // first, so a leftover from an earlier round or run does not make CREATE fail.
        const QString clientDb = u"quendra_bench_client_%1"_qs.arg(QCoreApplication::applicationPid());
        const QString runDb = u"quendra_bench_run_%1"_qs.arg(QCoreApplication::applicationPid());
        for (const QString &db : {clientDb, runDb}) {
            admin.executeDirect(u"DROP DATABASE IF EXISTS "_qs + db);
            admin.executeDirect(u"CREATE DATABASE "_qs + db + u" CHARACTER SET utf8mb4"_qs);
        }
        double client = -1;
        double run = -1;
        const auto runClient = [&] {
            // The mariadb client reads the script from standard input (the `inputFile` of
            // `timedRun`), while isql-fb gets it with -i.
            client = timedRun(u"mariadb"_qs, {u"-h"_qs, host, u"-P"_qs, port, u"-u"_qs, user, u"-p"_qs + password,
                                              u"--default-character-set=utf8mb4"_qs, clientDb},
                              script);
        };
        const auto runOurs = [&] {
            run = timedRun(batch, {u"run"_qs, script, u"--kind"_qs, u"my"_qs, u"--connect"_qs, connectText(runDb)});
        };
        if (round % 2 == 0) {
            runClient();
            runOurs();
        } else {
            runOurs();
            runClient();
        }
        const QStringList tables{u"kunde"_qs, u"auftrag"_qs};
        // The `&&` chain skips counting rows once a program has failed.
        const bool same = client >= 0 && run >= 0 && countRows(u".my"_qs, connectText(clientDb), tables) == expected
            && countRows(u".my"_qs, connectText(runDb), tables) == expected;
        // Both databases are dropped before the result is judged, so they are gone after a failed
        // round too.
        for (const QString &db : {clientDb, runDb})
            admin.executeDirect(u"DROP DATABASE IF EXISTS "_qs + db);
        if (!same) {
            std::fprintf(stderr, "MariaDB: Lauf misslungen oder die Datenbanken halten nicht die %s Zeilen\n",
                         qPrintable(expected));
            return false;
        }
        figures.client = std::min(figures.client, client);
        figures.run = std::min(figures.run, run);
    }
    admin.close();
    return true;
}

void report(const char *kind, const char *client, int inserts, const Figures &figures)
{
    // The last column is run / client; for example, 600 ms against 800 ms prints 0.75, and below 1
    // the batch tool was faster.
    std::printf("%-9s %-8s %8d %12.0f %12.0f %8.2f\n", kind, client, inserts, figures.client, figures.run,
                figures.run / figures.client);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // A non-numeric argument makes `atoi` return 0, which is raised to 2 inserts; rounds are
    // raised to at least 1.
    const int inserts = argc > 1 ? std::max(2, std::atoi(argv[1])) : 4000;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    QTemporaryDir folder;
    if (!folder.isValid())
        return 1;
    // The embedded engine's lock files stay in the temporary folder.
    const QString lock = folder.filePath(u"lock"_qs);
    QDir().mkpath(lock);
    // This must be set before the first Firebird database is created, which happens in
    // `benchFirebird`.
    qputenv("FIREBIRD_LOCK", QFile::encodeName(lock));
    const QString batch = QStringLiteral(QUENDRA_BATCH_EXE);

    std::printf("quendra-batch run gegen das Kommandozeilenprogramm des Servers, beste von %d Runden\n", rounds);
    std::printf("%-9s %-8s %8s %12s %12s %8s\n", "Art", "Client", "Inserts", "Client ms", "run ms", "run/Cl.");
    try {
        Figures firebird;
        if (!benchFirebird(batch, folder.path(), inserts, rounds, firebird))
            return 1;
        report("Firebird", "isql-fb", inserts, firebird);
        // When the host variable is missing, the program ends with 0 after the Firebird line; the
        // other MariaDB variables are not checked here.
        if (env("QUENDRA_TEST_MYSQL_HOST").isEmpty()) {
            std::printf("MariaDB: QUENDRA_TEST_MYSQL_* fehlen, nicht gemessen\n");
            return 0;
        }
        Figures mariaDb;
        if (!benchMariaDb(batch, folder.path(), inserts, rounds, mariaDb))
            return 1;
        report("MariaDB", "mariadb", inserts, mariaDb);
    } catch (const DbError &error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.message()));
        return 1;
    }
    return 0;
}
