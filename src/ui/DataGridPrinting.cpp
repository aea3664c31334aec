// DataGrid: the grid as shown, handed to the printer.
#include "ui/DataGrid.h"

#include "models/ColumnFilterProxyModel.h"
#include "models/DisplayLocale.h"
#include "ui/GridItemDelegate.h"
#include "ui/GridPrinter.h"
#include "models/GroupingProxyModel.h"

#include <QHeaderView>

namespace {

// Check boxes print as text too.
QString cellText(const GridColumn *options, const QModelIndex &index)
{
    // A check-box column prints its state from the edit value through the same isChecked test the
    // delegate paints with, so a printed "[X]" matches the box on screen; a column without options
    // (null) prints its display text.
    if (options && options->checkBox)
        return GridItemDelegate::isChecked(*options, index.data(Qt::EditRole)) ? QStringLiteral("[X]")
                                                                               : QStringLiteral("[ ]");
    return index.data(Qt::DisplayRole).toString();
}

} // namespace

// The page mirrors the screen. Columns come in the order of visibleColumns(), with the captions of
// m_filter and the pixel widths of the active header. Rows come from the grouping tree while the
// tree view is active, and flat from m_filter otherwise.
GridPrintData DataGrid::printData(const QString &title)
{
    // A printout holds every row, also those grid mode has not fetched yet.
    fetchAllRows();
    GridPrintData data;
    data.title = title;
    const QList<int> columns = visibleColumns();
    const QHeaderView *header = activeHeader();
    for (int c : columns) {
        const GridColumn *options = columnOptions(c);
        data.columns.append({m_filter->headerData(c, Qt::Horizontal).toString(), header->sectionSize(c),
                             options ? options->alignment : Qt::Alignment(Qt::AlignLeft)});
    }
    // Reads one cell per printed column from the row of `first`. Only Data rows go through
    // cellText, so a group footer's summary in a check-box column prints as its display text, not
    // as a box.
    const auto dataRow = [&](const QModelIndex &first, GridPrintRow::Kind kind, int level) {
        GridPrintRow row;
        row.kind = kind;
        row.level = level;
        for (int c : columns) {
            const QModelIndex cell = first.siblingAtColumn(c);
            row.cells << (kind == GridPrintRow::Kind::Data ? cellText(columnOptions(c), cell)
                                                           : cell.data(Qt::DisplayRole).toString());
        }
        data.rows << row;
    };

    if (activeView() == m_tree) {
        // Groups as shown: a collapsed group prints its group row only.
        std::function<void(const QModelIndex &, int)> walk = [&](const QModelIndex &parent, int level) {
            const int rows = m_grouping->rowCount(parent);
            for (int r = 0; r < rows; ++r) {
                const QModelIndex index = m_grouping->index(r, 0, parent);
                switch (m_grouping->rowKind(index)) {
                case GroupingProxyModel::RowKind::Group:
                    data.rows.append({GridPrintRow::Kind::Group, level, {m_grouping->groupText(index)}});
                    // Expansion is read from m_tree, so the printout keeps whatever the user
                    // opened or closed.
                    if (m_tree->isExpanded(index))
                        walk(index, level + 1);
                    break;
                case GroupingProxyModel::RowKind::Data:
                    dataRow(index, GridPrintRow::Kind::Data, level);
                    break;
                case GroupingProxyModel::RowKind::GroupFooter:
                    dataRow(index, GridPrintRow::Kind::GroupFooter, level);
                    break;
                }
            }
        };
        walk({}, 0);
    } else {
        // Without grouping every filtered row prints at level 0; the row count is known, so rows
        // is sized once.
        const int rows = m_filter->rowCount();
        data.rows.reserve(rows);
        for (int r = 0; r < rows; ++r)
            dataRow(m_filter->index(r, 0), GridPrintRow::Kind::Data, 0);
    }

    // Footer texts are taken in the same column order as the headers, so each lines up with its
    // column; a hidden footer leaves the list empty.
    if (m_footerVisible)
        for (int c : columns)
            data.footer << footerText(c);
    return data;
}

bool DataGrid::print(QPagedPaintDevice *device, const QString &title)
{
    // A null device prints nothing and reports false before any page set-up.
    if (!device)
        return false;
    GridPrinter::setUpPage(*device);
    // True only when render returns more than zero.
    return GridPrinter::render(printData(title), *device) > 0;
}

void DataGrid::printPreview(const QString &title)
{
    // A printout of hundreds of pages takes long to lay out and much memory:
    // the user is asked first.
    fetchAllRows();
    // fetchAllRows first, so rowCount counts rows grid mode has not fetched yet; a shown footer
    // adds one more row, e.g. 5000 rows with footer give 5001.
    const qsizetype rows = m_filter->rowCount() + (m_footerVisible ? 1 : 0);
    const int pages = GridPrinter::estimatedPageCount(rows);
    // The question comes only past kPagesWithoutQuestion, with the count formatted by
    // DisplayLocale; declining returns before printData builds anything.
    if (pages > kPagesWithoutQuestion
        && !confirm(tr("Der Ausdruck umfasst etwa %1 Seiten. Trotzdem drucken?").arg(DisplayLocale().toString(pages))))
        return;
    GridPrinter::showPreview(printData(title), this);
}
