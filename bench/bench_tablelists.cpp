// Loading the table lists of a database with many tables: the catalogue
// query, then what the program does with its answer (names capitalised and
// sorted, the console's table list and the overview's list filled).
//
//   bench_tablelists [TABLES]     (default 5000)
//
// Creates its own embedded Firebird database in a temporary folder (the
// tables in one statement, so making them takes seconds, not minutes); runs
// on the offscreen platform unless QT_QPA_PLATFORM says otherwise. Prints the
// best of five rounds.

#include "app/gui/MainOverviewTab.h"
#include "app/gui/MainSqlTab.h"
#include "db/Catalogue.h"
#include "db/ConnectionSetup.h"
#include "db/SqlConnection.h"
#include "db/firebird/FirebirdBackend.h"
#include "exchange/CustomDataAccess.h"
#include "profiles/ConnectionProfile.h"
#include "tables/ListedTable.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

double msSince(const QElapsedTimer &clock)
{
    return double(clock.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int tableCount = argc > 1 ? std::atoi(argv[1]) : 5000;
    QTemporaryDir dir;
    qputenv("FIREBIRD_LOCK", QFile::encodeName(dir.filePath(QStringLiteral("lock"))));
    const QString path = dir.filePath(QStringLiteral("tables.fdb"));

    QElapsedTimer making;
    making.start();
    CreateFirebirdDatabase(path, QStringLiteral("WIN1252"));
    SqlConnection connection;
    PrepareConnection(connection, QStringLiteral(".ib"), path);
    connection.open();
    // Mixed spellings, so that capitalising and sorting have work to do.
    connection.executeDirect(QStringLiteral("execute block as declare i integer = 0; begin "
                                            "while (i < %1) do begin "
                                            "execute statement 'create table ' || "
                                            "trim(iif(mod(i, 2) = 0, 'KUNDE_', 'ARTIKEL_')) || (%1 - i) || ' (ID integer)'; "
                                            "i = i + 1; end end")
                                 .arg(tableCount));
    std::printf("database with %d tables made in %.0f ms\n", tableCount, msSince(making));

    MainSqlTab console;
    TCustomDataAccess access(&connection);
    MainOverviewTab overview;
    overview.bind(connection, access, [] {});
    double best[4] = {1e300, 1e300, 1e300, 1e300};
    for (int round = 0; round < 5; ++round) {
        QElapsedTimer clock;
        clock.start();
        QStringList names;
        ListTableNames(&connection, names, false);
        const double catalogue = msSince(clock);
        if (names.size() != tableCount) {
            std::fprintf(stderr, "expected %d tables, got %lld\n", tableCount, static_cast<long long>(names.size()));
            return 1;
        }

        clock.restart();
        const QList<ListedTable> tables = LoadListedTables(connection, false);
        const double loadedWithCatalogue = msSince(clock);

        clock.restart();
        console.setTables(tables);
        const double consoleFill = msSince(clock);

        clock.restart();
        overview.clearTableList();
        overview.setTables(tables);
        const double overviewFill = msSince(clock);
        if (overview.tableNames().size() != tableCount) {
            std::fprintf(stderr, "the overview lists %lld tables, not %d\n",
                         static_cast<long long>(overview.tableNames().size()), tableCount);
            return 1;
        }

        const double afterCatalogue = std::max(0.0, loadedWithCatalogue - catalogue) + consoleFill + overviewFill;
        const double figures[4] = {catalogue, afterCatalogue, consoleFill, overviewFill};
        for (int k = 0; k < 4; ++k)
            best[k] = std::min(best[k], figures[k]);
    }
    connection.close();
    std::printf("catalogue query: %.1f ms\n", best[0]);
    std::printf("console list filled: %.1f ms\n", best[2]);
    std::printf("overview list filled: %.1f ms\n", best[3]);
    std::printf("after_catalogue_ms=%.1f\n", best[1]);
    return 0;
}
