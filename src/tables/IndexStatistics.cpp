#include "tables/IndexStatistics.h"

#include "common/Error.h"
#include "console/BlockingWork.h"
#include "console/IdentifierQuoting.h"
#include "db/ConnectionSetup.h"
#include "db/SqlConnection.h"
#include "db/SqlFilters.h"
#include "exchange/CustomDataAccess.h"

#include <QCoreApplication>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("IndexStatistics", text);
}

QString catalogueSpelling(const ListedTable &table)
{
    return table.catalogueName.isEmpty() ? table.name : table.catalogueName;
}

// Firebird keeps names in fixed-width CHAR columns; the padding is no part of the name.
QString withoutPadding(QString name)
{
    while (name.endsWith(u' '))
        name.chop(1);
    return name;
}

} // namespace

IndexStatistics::IndexStatistics(TCustomDataAccess &access) : m_access(access)
{
}

QString IndexStatistics::question(int count)
{
    return tr("Möchten Sie die Statistik der Indizes der ausgewählten Tabellen (%1) neu berechnen?").arg(count);
}

QString IndexStatistics::progressMessage(DatabaseKind kind)
{
    switch (kind) {
    case dkInterbase:
        return tr("Neuberechnen der Indizes (SET STATISTICS)");
    case dkOracle:
        return tr("Neuberechnen der Indizes (ANALYZE TABLE)");
    default:
        return QString();
    }
}

QString IndexStatistics::progressText(int index, int total, const QString &table)
{
    return tr("Neuberechnen der Indizes: Tabelle %1 von %2: %3").arg(index).arg(total).arg(table);
}

QString IndexStatistics::failedText(const QString &table)
{
    return tr("Die Statistik der Indizes der Tabelle %1 konnte nicht neu berechnet werden:").arg(table);
}

QString IndexStatistics::stoppedText(int done, int total)
{
    return tr("Die Neuberechnung wurde nach %1 von %2 Tabellen abgebrochen.").arg(done).arg(total);
}

QString IndexStatistics::indexListStatement(const QString &catalogueName)
{
    // The catalogue spelling: a table created with a quoted lower-case name
    // is found under that name, not under its upper-case form.
    return QStringLiteral("select RDB$INDEX_NAME from rdb$indices where ")
        + EqualsFilter(QStringLiteral("RDB$RELATION_NAME"), catalogueName);
}

QString IndexStatistics::setStatisticsStatement(const QString &indexName)
{
    return QStringLiteral("SET STATISTICS INDEX ")
        + IdentifierQuoting(IdentifierQuoting::DoubleQuotes).quote(withoutPadding(indexName));
}

QString IndexStatistics::analyzeStatement(const QString &tableIdentifier)
{
    return QStringLiteral("ANALYZE TABLE ") + tableIdentifier
        + QStringLiteral(" COMPUTE STATISTICS FOR TABLE FOR ALL INDEXES FOR ALL INDEXED COLUMNS");
}

IndexStatistics::Result IndexStatistics::Run(const QList<ListedTable> &tables)
{
    return Run(tables, BlockingWork::direct());
}

IndexStatistics::Result IndexStatistics::Run(const QList<ListedTable> &tables, BlockingWork &work)
{
    Result result;
    result.kind = DetectDatabaseKind(m_access.connection());
    result.total = int(tables.size());
    work.setProgressRange(result.total);
    // Runs on the worker's thread: only `result` and the access object are touched.
    work.run(m_access.connection(), [&] {
        for (const ListedTable &table : tables) {
            work.showProgress(progressText(result.done + 1, result.total, table.name));
            if (work.cancelled()) {
                result.stopped = true;
                return;
            }
            if (result.kind == dkInterbase) {
                try {
                    treatFirebirdTable(table, result);
                } catch (const QuendraError &error) {
                    // The server's text follows a German line naming the action.
                    throw QuendraError(failedText(table.name) + u'\n' + error.message());
                }
            }
            if (result.kind == dkOracle)
                treatOracleTable(table, result);
            ++result.done;
            work.advanceProgress(1);
        }
    });
    return result;
}

void IndexStatistics::treatFirebirdTable(const ListedTable &table, Result &result)
{
    // The names are read first and the result closed, so that no cursor
    // stays open while the statements run on the same connection.
    QStringList indexes;
    if (m_access.Open(indexListStatement(catalogueSpelling(table)))) {
        do {
            indexes.append(m_access.FieldAsString(0));
        } while (m_access.Next());
    }
    m_access.CloseQuery();
    for (const QString &index : std::as_const(indexes)) {
        m_access.connection().executeDirect(setStatisticsStatement(index));
        result.treated.append({table.name, withoutPadding(index)});
    }
}

void IndexStatistics::treatOracleTable(const ListedTable &table, Result &result)
{
    const QString identifier = IdentifierQuoting::forConnection(m_access.connection()).quote(catalogueSpelling(table));
    try {
        m_access.connection().executeDirect(analyzeStatement(identifier));
        result.treated.append({table.name, QString()});
    } catch (const QuendraError &) {
        // A table the server cannot analyse is passed over; the others go on.
    }
}
