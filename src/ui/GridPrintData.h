#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The grid as shown, reduced to what a printout needs: the visible columns
// in their order with their widths (screen pixels), the rows as texts (group
// rows with their level, data rows, group footers) and the footer's texts.
struct GridPrintColumn
{
    QString caption;
    int width = 0;
    Qt::Alignment alignment = Qt::AlignLeft;
};

struct GridPrintRow
{
    enum class Kind { Data, Group, GroupFooter };
    Kind kind = Kind::Data;
    int level = 0;     // nesting depth: 0 for top-level rows and groups
    QStringList cells; // one per column; a group row holds its text in cells[0]
};

struct GridPrintData
{
    QString title;
    QList<GridPrintColumn> columns;
    QList<GridPrintRow> rows;
    QStringList footer; // empty when the grid shows no footer
};
