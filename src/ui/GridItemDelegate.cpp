/*
 * Paints and edits the grid's cells in table and tree views, reading per-column options through
 * the column callback and wrapping through wrapText. Rows are told apart by RowKindRole: group
 * rows paint bold and group-footer rows italic, both on the button background, while data cells of
 * a check-box column paint a style check box instead of text and toggle through the toggle
 * callback when clicked. The three paint paths end with paintGridLines, which draws only for a
 * tree view. setModelData records in m_refused whether the model rejected the edited value.
 */
#include "ui/GridItemDelegate.h"

#include "models/GroupingProxyModel.h"

#include <QApplication>
#include <QMetaProperty>
#include <QMouseEvent>
#include <QPainter>
#include <QTreeView>

namespace {

GroupingProxyModel::RowKind rowKindOf(const QModelIndex &index)
{
    const QVariant kind = index.data(GroupingProxyModel::RowKindRole);
    // An index whose model has no RowKindRole returns an invalid value and counts as Data.
    return kind.isValid() ? GroupingProxyModel::RowKind(kind.toInt()) : GroupingProxyModel::RowKind::Data;
}

} // namespace

GridItemDelegate::GridItemDelegate(Callbacks callbacks, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_callbacks(std::move(callbacks))
{
}

bool GridItemDelegate::isChecked(const GridColumn &column, const QVariant &value)
{
    // Null or invalid counts as unchecked. The comparison is by text, so int 1 and "1" both match
    // a checkedValue of 1, while 0 or "true" do not.
    if (!value.isValid() || value.isNull())
        return false;
    return value.toString() == column.checkedValue.toString();
}

void GridItemDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    // The column's alignment replaces whatever alignment the model supplied.
    if (const GridColumn *column = m_callbacks.column ? m_callbacks.column(index.column()) : nullptr)
        option->displayAlignment = column->alignment;
    // WrapText is cleared explicitly when off, so the callback rather than the view's own setting
    // decides.
    if (m_callbacks.wrapText && m_callbacks.wrapText())
        option->features |= QStyleOptionViewItem::WrapText;
    else
        option->features &= ~QStyleOptionViewItem::WrapText;
}

QRect GridItemDelegate::checkBoxRect(const QStyleOptionViewItem &option) const
{
    const QStyle *style = option.widget ? option.widget->style() : QApplication::style();
    QStyleOptionButton box;
    // Only the indicator's size is used; the box is centred in the cell.
    const QRect indicator = style->subElementRect(QStyle::SE_CheckBoxIndicator, &box, option.widget);
    QRect rect(QPoint(0, 0), indicator.size());
    rect.moveCenter(option.rect.center());
    return rect;
}

void GridItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const GroupingProxyModel::RowKind kind = rowKindOf(index);
    if (kind != GroupingProxyModel::RowKind::Data) {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        opt.font.setBold(kind == GroupingProxyModel::RowKind::Group);
        opt.font.setItalic(kind == GroupingProxyModel::RowKind::GroupFooter);
        if (kind == GroupingProxyModel::RowKind::Group)
            opt.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
        opt.backgroundBrush = option.palette.brush(QPalette::Button);
        // Alternate row colouring is dropped so these rows keep the button background.
        opt.features &= ~QStyleOptionViewItem::Alternate;
        const QWidget *widget = option.widget;
        QStyle *style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
        paintGridLines(painter, option);
        return;
    }

    const GridColumn *column = m_callbacks.column ? m_callbacks.column(index.column()) : nullptr;
    if (!column || !column->checkBox) {
        QStyledItemDelegate::paint(painter, option, index);
        paintGridLines(painter, option);
        return;
    }

    // A check-box cell: the background of the row, then the box, no text.
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    // The text is cleared so the value does not print beside the box.
    opt.text.clear();
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
    QStyleOptionButton box;
    box.rect = checkBoxRect(option);
    // The box state comes from the edit value through isChecked, the same test printing uses.
    box.state = QStyle::State_Enabled | (isChecked(*column, index.data(Qt::EditRole)) ? QStyle::State_On : QStyle::State_Off);
    style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, widget);
    paintGridLines(painter, option);
}

void GridItemDelegate::paintGridLines(QPainter *painter, const QStyleOptionViewItem &option) const
{
    // The table view draws its own grid; the tree view gets the same silver lines here.
    if (!qobject_cast<const QTreeView *>(option.widget))
        return;
    painter->save();
    // The line colour is fixed, not taken from the palette.
    painter->setPen(QColor(0xC0, 0xC0, 0xC0));
    painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
    painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
    painter->restore();
}

void GridItemDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    // Editors without a user property fall back to the base handling.
    const QByteArray property = editor->metaObject()->userProperty().name();
    if (property.isEmpty()) {
        QStyledItemDelegate::setModelData(editor, model, index);
        return;
    }
    // m_refused is set only on this path: true when setData returns false.
    m_refused = !model->setData(index, editor->property(property.constData()), Qt::EditRole);
}

QSize GridItemDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const GridColumn *column = m_callbacks.column ? m_callbacks.column(index.column()) : nullptr;
    if (column && column->checkBox && rowKindOf(index) == GroupingProxyModel::RowKind::Data) {
        const QSize box = checkBoxRect(option).size();
        // Width is the box plus 8 px; height is the larger of the box plus 4 px and the base
        // height.
        return {box.width() + 8, std::max(box.height() + 4, QStyledItemDelegate::sizeHint(option, index).height())};
    }
    return QStyledItemDelegate::sizeHint(option, index);
}

bool GridItemDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                   const QModelIndex &index)
{
    const GridColumn *column = m_callbacks.column ? m_callbacks.column(index.column()) : nullptr;
    // Group and footer rows and ordinary columns get the default editing behaviour.
    if (!column || !column->checkBox || rowKindOf(index) != GroupingProxyModel::RowKind::Data)
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    switch (event->type()) {
    case QEvent::MouseButtonRelease: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // Other buttons, or a release outside the cell, are not handled.
        if (mouse->button() != Qt::LeftButton || !option.rect.contains(mouse->position().toPoint()))
            return false;
        // A click anywhere in the cell toggles, as a narrow fixed column invites.
        return m_callbacks.toggle && m_callbacks.toggle(index);
    }
    case QEvent::MouseButtonDblClick:
        // Its release toggles; the double click itself must not open an editor.
        return true;
    default:
        return false;
    }
}
