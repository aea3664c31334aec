// Times `quendra-batch run --all` on 8 embedded Firebird databases of one
// profile file: the same script of a few thousand inserts, once with
// --parallel 1 (one database after the other) and once with --parallel 4,
// each round on fresh databases. Prints the best wall time of each and
// parallel_vs_serial= (parallel / serial), and checks that every database
// got all its rows.
//
//   bench_alldatabases [INSERTS] [ROUNDS] [DATABASES]   default 3000, 2, 8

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

namespace {

QString script(int inserts)
{
    QString text = u"create table KUNDE (NR integer not null primary key, NAME varchar(60), ORT varchar(40));\n"_qs;
    for (int i = 1; i <= inserts; ++i)
        text += u"insert into KUNDE values (%1, 'Kunde %1; O''Brien', 'Köln');\n"_qs.arg(i);
    text += u"COMMIT;\n"_qs;
    return text;
}

bool writeFile(const QString &path, const QString &text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) >= 0 && file.flush();
}

// Fresh databases and their profile file; the profile file's path, or empty.
QString freshDatabases(const QString &folder, int count, QStringList &paths)
{
    paths.clear();
    QString profiles = u"[Datenbanken]\n"_qs;
    for (int i = 1; i <= count; ++i) {
        const QString path = QDir(folder).filePath(u"kunde%1.fdb"_qs.arg(i));
        QFile::remove(path);
        CreateFirebirdDatabase(path, u"UTF8"_qs);
        paths.append(path);
        profiles += u"Kunde_%1=%2\n"_qs.arg(i).arg(path);
    }
    const QString file = QDir(folder).filePath(u"kunden.ini"_qs);
    return writeFile(file, profiles) ? file : QString();
}

// The wall time of the run in ms, or -1 when it failed.
double timedRun(const QStringList &arguments)
{
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    process.start(QStringLiteral(QUENDRA_BATCH_EXE), arguments);
    if (!process.waitForStarted() || !process.waitForFinished(-1))
        return -1;
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        std::fprintf(stderr, "quendra-batch ist misslungen (%d): %s\n", process.exitCode(),
                     process.readAllStandardError().constData());
        return -1;
    }
    return ms;
}

bool allRowsThere(const QStringList &paths, int inserts)
{
    for (const QString &path : paths) {
        SqlConnection connection;
        if (!PrepareConnection(connection, u".ib"_qs, path))
            return false;
        connection.open();
        const auto cursor = connection.openDirect(u"select count(*) from KUNDE"_qs);
        const bool ok = cursor->next() && cursor->value(0).toInt() == inserts;
        cursor->close();
        connection.close();
        if (!ok) {
            std::fprintf(stderr, "%s hat nicht alle Zeilen\n", qPrintable(path));
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int inserts = args.size() > 1 ? args.at(1).toInt() : 3000;
    const int rounds = args.size() > 2 ? args.at(2).toInt() : 2;
    const int databases = args.size() > 3 ? args.at(3).toInt() : 8;
    QTemporaryDir folder;
    if (!folder.isValid() || inserts < 1 || rounds < 1 || databases < 1)
        return 1;
    const QString scriptFile = folder.filePath(u"kunden.sql"_qs);
    if (!writeFile(scriptFile, script(inserts)))
        return 1;

    std::printf("quendra-batch run --all auf %d eingebetteten Firebird-Datenbanken, je %d Inserts, beste von %d "
                "Runden\n",
                databases, inserts, rounds);
    double serial = 1e300;
    double parallel = 1e300;
    for (int round = 0; round < rounds; ++round) {
        for (const int n : {1, 4}) {
            QStringList paths;
            const QString profiles = freshDatabases(folder.path(), databases, paths);
            if (profiles.isEmpty())
                return 1;
            const double ms = timedRun({u"run"_qs, scriptFile, u"--all"_qs, u"--profile"_qs, profiles,
                                        u"--parallel"_qs, QString::number(n)});
            if (ms < 0 || !allRowsThere(paths, inserts))
                return 1;
            double &best = n == 1 ? serial : parallel;
            best = std::min(best, ms);
        }
    }
    std::printf("serial_ms=%.0f\nparallel4_ms=%.0f\nparallel_vs_serial=%.2f\n", serial, parallel, parallel / serial);
    return 0;
}
