// The grid's models on a large list: sorting, filtering, listing a column's
// values, a footer sum and grouping over 1,000,000 rows held in memory (the
// rows the console holds after fetching everything). Prints one line per step.
#include "console/ResultRowOrder.h"
#include "console/ResultRowStore.h"
#include "models/ColumnFilter.h"
#include "models/ColumnFilterProxyModel.h"
#include "models/ColumnSummary.h"
#include "models/GroupingProxyModel.h"

#include <QAbstractTableModel>
#include <QCoreApplication>
#include <QElapsedTimer>

#include <array>

#include <cstdio>
#include <ctime>
#include <vector>

namespace {

// Rows as the console's model shows them: every value is text.
class TextRows : public QAbstractTableModel
{
public:
    // A fixed seed and a linear congruential step (wrapping modulo 2^32) give the same rows on
    // every run. r keeps the top 24 bits. For r = 123456 the row reads "Kunde 23456 I", "23456.56"
    // and "Stadt 456".
    explicit TextRows(int count)
    {
        m_rows.reserve(count);
        quint32 seed = 12345;
        for (int i = 0; i < count; ++i) {
            seed = seed * 1103515245u + 12345u;
            const quint32 r = seed >> 8;
            m_rows.push_back({QString::number(i + 1),
                              QStringLiteral("Kunde %1 %2").arg(r % 100000, 5, 10, QChar('0')).arg(char('A' + r % 26)),
                              QString::number(r % 100000) + QLatin1Char('.') + QString::number(r % 100).rightJustified(2, '0'),
                              QStringLiteral("Stadt %1").arg(r % 1000)});
        }
    }

    // Flat table: a valid parent has no children, so only the top level has rows and columns.
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : 4; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        // Display and edit roles get the text. Every other role gets an empty QVariant.
        if (role != Qt::DisplayRole && role != Qt::EditRole)
            return {};
        return m_rows[index.row()][index.column()];
    }

    // The same rows in the console's result store, as its model holds them.
    void fill(ResultRowStore &store) const
    {
        // Each row is staged value by value, and all rows are committed once at the end.
        store.reset(4);
        for (const auto &row : m_rows) {
            store.stageRow();
            for (int column = 0; column < 4; ++column)
                store.setStagedValue(column, row[std::size_t(column)]);
        }
        store.commitStaged();
    }

private:
    std::vector<std::array<QString, 4>> m_rows;
};

// Thread CPU time leaves out the time the thread waited for a core, unlike the wall clock.
double cpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

// Runs one step and prints a table row with wall ms, CPU ms and the string the step returns. The
// step must return a QString.
template <class F>
void measure(const char *what, F &&step)
{
    QElapsedTimer wall;
    const double cpu = cpuMs();
    wall.start();
    const QString result = step();
    std::printf("| %-44s | %8lld | %8.0f | %s |\n", what, static_cast<long long>(wall.elapsed()), cpuMs() - cpu,
                qPrintable(result));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // A non-numeric argument parses as 0.
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000000;
    std::printf("%d rows\n\n| Step | Wall ms | CPU ms | Result |\n|---|---:|---:|---|\n", rows);
    // The model is created inside the first step so its construction is timed; it is deleted at
    // the end of main.
    TextRows *model = nullptr;
    measure("build the rows in memory", [&] {
        model = new TextRows(rows);
        return QString::number(model->rowCount());
    });
    ColumnFilterProxyModel proxy;
    proxy.setSourceModel(model);
    measure("sort by a text column", [&] {
        proxy.sort(1, Qt::AscendingOrder);
        return proxy.index(0, 1).data().toString();
    });
    // The decimals are text here, so this measures sorting them as strings.
    measure("sort by a decimal column (text)", [&] {
        proxy.sort(2, Qt::DescendingOrder);
        return proxy.index(0, 2).data().toString();
    });
    measure("sum of the decimal column (footer)", [&] {
        return FormatSummary(SummaryKind::Sum, ComputeSummary(proxy, 2, SummaryKind::Sum), "0.00");
    });
    measure("values of a column for its filter drop-down", [&] {
        bool blanks = false;
        // Column 3 holds at most 1000 distinct values ("Stadt 0" to "Stadt 999").
        return QString::number(proxy.distinctValues(3, 1000, &blanks).size());
    });
    measure("filter by one value (sorted)", [&] {
        // Keeps roughly one row in a thousand, those whose city is "Stadt 7".
        proxy.setColumnFilter(3, ColumnFilter::valueList({"Stadt 7"}, false));
        return QString::number(proxy.rowCount());
    });
    measure("custom filter: begins with", [&] {
        // "Stadt 99" prefixes "Stadt 99" and "Stadt 990" to "Stadt 999", so 11 of the 1000 city
        // values match.
        proxy.setColumnFilter(3, ColumnFilter::condition({FilterOperator::BeginsWith, "Stadt 99"}));
        return QString::number(proxy.rowCount());
    });
    measure("clear the filter", [&] {
        proxy.clearAllFilters();
        return QString::number(proxy.rowCount());
    });
    GroupingProxyModel grouping;
    grouping.setSourceModel(&proxy);
    measure("group by a column of 1000 values", [&] {
        // Groups over the filtered, sorted proxy by the city column.
        grouping.setGroupColumns({3});
        return QString::number(grouping.rowCount());
    });
    measure("ungroup and unsort", [&] {
        // Grouping is removed and detached before the proxy goes back to source order, so that
        // reorder is timed without the grouping model on top.
        grouping.setGroupColumns({});
        grouping.setSourceModel(nullptr);
        proxy.sort(-1);
        return QString::number(proxy.rowCount());
    });
    // The grid over the console's model sorts through the model: its store
    // orders the rows itself, the proxy above only passes the order on.
    ResultRowStore store;
    measure("the same rows in the result model's store", [&] {
        model->fill(store);
        return QString::number(store.size());
    });
    measure("result model's sort by the text column", [&] {
        // The store computes the order itself and applies it; value(0, 1) is the first row after
        // sorting.
        store.reorder(ResultRowOrder::sorted(store, 1, Qt::AscendingOrder));
        return store.value(0, 1).toString();
    });
    measure("result model's sort by the decimal column", [&] {
        store.reorder(ResultRowOrder::sorted(store, 2, Qt::DescendingOrder));
        return store.value(0, 2).toString();
    });
    // The proxy still points at the model here, but it is not used again.
    delete model;
    return 0;
}
