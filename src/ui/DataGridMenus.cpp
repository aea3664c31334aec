// DataGrid: the header's and the footer's context menus.
#include "ui/DataGrid.h"

#include "models/ColumnFilterProxyModel.h"
#include "ui/GridFooter.h"
#include "ui/GridHeaderView.h"

#include <QActionGroup>
#include <QHeaderView>
#include <QMenu>

namespace {

QAction *addCheckable(QMenu *menu, const QString &text, bool checked)
{
    QAction *action = menu->addAction(text);
    action->setCheckable(true);
    action->setChecked(checked);
    return action;
}

} // namespace

// Builds a fresh menu on each call, parented to parent or else the grid; the caller shows it and
// owns its lifetime. Without a model, or for a column out of range, default GridColumn options are
// used and the column-specific actions are disabled. Clearing the sort, the footer and group box
// switches, and fitting all columns still work then.
QMenu *DataGrid::createHeaderMenu(int column, QWidget *parent)
{
    auto *menu = new QMenu(parent ? parent : this);
    const bool valid = m_model && column >= 0 && column < m_columns.size();
    const GridColumn options = valid ? m_columns[column] : GridColumn();
    // Only the current sort column gets a check, on at most one of the two sort actions.
    const bool sorted = valid && sortColumn() == column;

    QAction *asc = addCheckable(menu, tr("Aufsteigend sortieren"), sorted && sortOrder() == Qt::AscendingOrder);
    QAction *desc = addCheckable(menu, tr("Absteigend sortieren"), sorted && sortOrder() == Qt::DescendingOrder);
    QAction *none = menu->addAction(tr("Sortierung aufheben"));
    asc->setEnabled(valid && options.sortable);
    desc->setEnabled(valid && options.sortable);
    // Offered whenever any column is sorted, not only this one.
    none->setEnabled(sortColumn() >= 0);
    connect(asc, &QAction::triggered, this, [this, column] { sortByColumn(column, Qt::AscendingOrder); });
    connect(desc, &QAction::triggered, this, [this, column] { sortByColumn(column, Qt::DescendingOrder); });
    connect(none, &QAction::triggered, this, &DataGrid::clearSorting);
    menu->addSeparator();

    if (m_groupingEnabled) {
        // A grouped column offers its removal; any other offers grouping, disabled when the column
        // is not groupable.
        if (groupColumns().contains(column)) {
            QAction *ungroup = menu->addAction(tr("Aus Gruppierung entfernen"));
            connect(ungroup, &QAction::triggered, this, [this, column] { ungroupColumn(column); });
        } else {
            QAction *group = menu->addAction(tr("Nach dieser Spalte gruppieren"));
            group->setEnabled(valid && options.groupable);
            connect(group, &QAction::triggered, this, [this, column] { groupByColumn(column); });
        }
        QAction *box = addCheckable(menu, tr("Gruppierungsfeld"), m_groupBoxVisible);
        // Connected to toggled, so setGroupBoxVisible receives the new check state directly.
        connect(box, &QAction::toggled, this, &DataGrid::setGroupBoxVisible);
        menu->addSeparator();
    }

    QAction *footer = addCheckable(menu, tr("Summenzeile"), m_footerVisible);
    connect(footer, &QAction::toggled, this, &DataGrid::setFooterVisible);
    menu->addSeparator();

    QMenu *alignment = menu->addMenu(tr("Ausrichtung"));
    alignment->setEnabled(valid);
    // Parented to the submenu, the group makes the three choices exclusive and is freed with it.
    auto *alignments = new QActionGroup(alignment);
    // QT_TR_NOOP only marks the texts; tr() translates them inside the loop.
    const struct
    {
        const char *text;
        Qt::Alignment flag;
    } choices[] = {{QT_TR_NOOP("Linksbündig"), Qt::AlignLeft},
                   {QT_TR_NOOP("Rechtsbündig"), Qt::AlignRight},
                   {QT_TR_NOOP("Zentriert"), Qt::AlignHCenter}};
    for (const auto &choice : choices) {
        // Only the horizontal bits are compared, so a column aligned AlignRight | AlignVCenter
        // checks the right-aligned entry.
        QAction *action = addCheckable(alignment, tr(choice.text), (options.alignment & Qt::AlignHorizontal_Mask) == choice.flag);
        alignments->addAction(action);
        const Qt::Alignment flag = choice.flag;
        connect(action, &QAction::triggered, this, [this, column, flag] {
            GridColumn changed = this->column(column);
            // Vertical centring is kept: choosing right gives AlignRight | AlignVCenter.
            changed.alignment = flag | Qt::AlignVCenter;
            m_columns[column] = changed;
            // Both views and the footer repaint so the new alignment shows at once.
            m_table->viewport()->update();
            m_tree->viewport()->update();
            m_footer->update();
        });
    }

    QAction *fit = menu->addAction(tr("Optimale Breite"));
    // A fixed-width column keeps its width.
    fit->setEnabled(valid && !options.fixedWidth);
    connect(fit, &QAction::triggered, this, [this, column] { bestFit(column); });
    QAction *fitAll = menu->addAction(tr("Optimale Spaltenbreite (alle Spalten)"));
    connect(fitAll, &QAction::triggered, this, &DataGrid::bestFitAll);
    return menu;
}

void DataGrid::headerMenuRequested(const QPoint &pos)
{
    QHeaderView *header = activeHeader();
    const int column = header->logicalIndexAt(pos);
    // A point past the last section gives -1, and then no menu opens.
    if (column < 0)
        return;
    // The right-clicked column becomes the focused column first.
    const QModelIndex current = currentModelIndex();
    // The focus moves only when a cell is current and the column accepts focus; the row stays the
    // same.
    if (current.isValid() && columnFocusable(column))
        setCurrentModelRow(current.row(), column);
    QMenu *menu = createHeaderMenu(column);
    // The menu, its actions and their connections are freed once it closes; popup() returns
    // without waiting.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(header->viewport()->mapToGlobal(pos));
}

QMenu *DataGrid::createFooterMenu(int column, QWidget *parent)
{
    auto *menu = new QMenu(parent ? parent : this);
    const bool valid = column >= 0 && column < m_columns.size();
    const SummaryKind current = valid ? m_columns[column].footerSummary : SummaryKind::None;
    // The group keeps at most one summary kind checked, and the current kind starts checked.
    auto *group = new QActionGroup(menu);
    for (SummaryKind kind : AllSummaryKinds()) {
        QAction *action = addCheckable(menu, SummaryKindText(kind), kind == current);
        action->setEnabled(valid);
        group->addAction(action);
        connect(action, &QAction::triggered, this, [this, column, kind] {
            // A summary chosen from the menu shows plainly; a configured format stays with its own kind.
            const bool keepFormat = m_columns[column].footerSummary == kind;
            setFooterSummary(column, kind, keepFormat ? m_columns[column].footerFormat : QString());
        });
    }
    return menu;
}

void DataGrid::footerMenuRequested(int column, const QPoint &globalPos)
{
    QMenu *menu = createFooterMenu(column);
    // This works the same way as the header menu: the menu is freed on close and popup() does not
    // block.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(globalPos);
}
