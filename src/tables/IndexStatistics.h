#pragma once

#include "db/DatabaseKind.h"
#include "tables/ListedTable.h"

#include <QList>
#include <QString>

class BlockingWork;
class TCustomDataAccess;

// One index whose statistics were recomputed: Firebird names each index;
// Oracle's ANALYZE TABLE treats every index of the table at once (`index`
// stays empty).
struct TreatedIndex {
    QString table;   // as the list shows it
    QString index;

    bool operator==(const TreatedIndex &) const = default;
};

// "ID&X Statistics": asks the server to recompute the statistics of the
// indexes of the given tables. Firebird: SET STATISTICS INDEX for each index
// of the table; Oracle: ANALYZE TABLE … COMPUTE STATISTICS; SQL Server:
// nothing. A MySQL connection is detected as Firebird's kind; its index-list
// query fails for every table, so nothing is done there either.
class IndexStatistics
{
public:
    explicit IndexStatistics(TCustomDataAccess &access);

    // "Möchten Sie die Statistik der Indizes der ausgewählten Tabellen (N) neu berechnen?"
    static QString question(int count);
    // The progress window's message for the kind, empty for SQL Server
    // (which shows no progress window).
    static QString progressMessage(DatabaseKind kind);
    // "Neuberechnen der Indizes: Tabelle 3 von 10: Kunden"
    static QString progressText(int index, int total, const QString &table);
    // "Die Neuberechnung wurde nach 3 von 10 Tabellen abgebrochen."
    static QString stoppedText(int done, int total);
    // "Die Statistik der Indizes der Tabelle Kunden konnte nicht neu berechnet werden:"
    static QString failedText(const QString &table);

    // The statements of one kind, for the tests and the batch tool.
    static QString indexListStatement(const QString &catalogueName);
    static QString setStatisticsStatement(const QString &indexName);
    static QString analyzeStatement(const QString &tableIdentifier);

    struct Result {
        DatabaseKind kind = dkInterbase;
        int done = 0;        // tables treated
        int total = 0;
        bool stopped = false;
        QList<TreatedIndex> treated;
    };
    // Treats `tables` in their order inside `work`, which may stop the
    // action before the next table. Firebird: an error reading a table's
    // index list skips that table; an error of SET STATISTICS ends the whole
    // action and is thrown (the indexes treated before stay treated).
    // Oracle: an error of a table is passed over.
    Result Run(const QList<ListedTable> &tables, BlockingWork &work);
    Result Run(const QList<ListedTable> &tables);

private:
    void treatFirebirdTable(const ListedTable &table, Result &result);
    void treatOracleTable(const ListedTable &table, Result &result);

    TCustomDataAccess &m_access;
};
