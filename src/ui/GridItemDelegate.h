#pragma once

#include "ui/GridColumn.h"

#include <QStyledItemDelegate>

#include <functional>
#include <utility>

// Paints the grid's cells: check-box columns as check boxes (toggled by a
// click), the columns' alignment, wrapped text when rows grow to fit, group
// rows and group footers of the grouped view, and the silver grid lines the
// tree view does not draw itself.
class GridItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    struct Callbacks
    {
        std::function<const GridColumn *(int column)> column;
        std::function<bool(const QModelIndex &viewIndex)> toggle; // true when the box was toggled
        std::function<bool()> wrapText;
    };

    GridItemDelegate(Callbacks callbacks, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // Whether a check-box cell shows as checked (an empty cell shows unchecked).
    static bool isChecked(const GridColumn &column, const QVariant &value);

    // Stores the editor's value; a value the model refuses is remembered
    // (takeRefusal) so that the view keeps the editor open.
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    // Whether the last stored value was refused; clears the mark.
    bool takeRefusal() const { return std::exchange(m_refused, false); }

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

private:
    void paintGridLines(QPainter *painter, const QStyleOptionViewItem &option) const;
    QRect checkBoxRect(const QStyleOptionViewItem &option) const;

    Callbacks m_callbacks;
    mutable bool m_refused = false;
};
