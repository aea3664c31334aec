/*
 * Shows the grouping columns as a row of buttons, or a hint label while there are none, and turns
 * clicks and drops into requests. setGroups rebuilds every button from scratch on each call. The
 * panel changes no grouping itself: groupRequested and ungroupRequested only ask for it, and the
 * shown buttons change only through setGroups.
 */
#include "ui/GridGroupPanel.h"

#include "ui/GridHeaderView.h"

#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>

GridGroupPanel::GridGroupPanel(QWidget *parent)
    : QWidget(parent)
    , m_layout(new QHBoxLayout(this))
    , m_hint(new QLabel(hintText(), this))
{
    setAcceptDrops(true);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Dark);
    m_hint->setForegroundRole(QPalette::BrightText);
    m_layout->setContentsMargins(6, 4, 6, 4);
    m_layout->addWidget(m_hint);
    // The trailing stretch keeps the hint and buttons at the left; buttons are inserted before it.
    m_layout->addStretch();
}

QString GridGroupPanel::hintText()
{
    return tr("Um nach einer Spalte zu gruppieren, ziehen Sie die Spaltenüberschrift hierhin.");
}

void GridGroupPanel::setGroups(const QList<int> &columns, const QStringList &captions)
{
    // The old buttons are deleted outright, which also removes them from the layout.
    qDeleteAll(m_buttons);
    m_buttons.clear();
    m_hint->setVisible(columns.isEmpty());
    for (int i = 0; i < columns.size(); ++i) {
        // captions.value(i) gives an empty caption when captions is shorter than columns.
        auto *button = new QPushButton(captions.value(i), this);
        button->setToolTip(tr("Klicken, um die Gruppierung nach dieser Spalte aufzuheben"));
        const int column = columns.at(i);
        // The column is captured by value, so each button asks for its own column.
        connect(button, &QPushButton::clicked, this, [this, column] { emit ungroupRequested(column); });
        // count() - 1 is the stretch's position: with hint and stretch a first button lands at 1,
        // a second at 2, keeping outermost-first order.
        m_layout->insertWidget(m_layout->count() - 1, button);
        m_buttons << button;
    }
}

QString GridGroupPanel::shownText() const
{
    if (m_buttons.isEmpty())
        return m_hint->text();
    QStringList texts;
    for (QWidget *w : m_buttons)
        texts << static_cast<QPushButton *>(w)->text();
    // Buttons are joined outermost first, e.g. "Land > Ort".
    return texts.join(QStringLiteral(" > "));
}

void GridGroupPanel::dragEnterEvent(QDragEnterEvent *event)
{
    // Only column drags are accepted, so other drags show as not droppable.
    if (event->mimeData()->hasFormat(GridHeaderView::columnMimeType()))
        event->acceptProposedAction();
}

void GridGroupPanel::dragMoveEvent(QDragMoveEvent *event)
{
    if (event->mimeData()->hasFormat(GridHeaderView::columnMimeType()))
        event->acceptProposedAction();
}

void GridGroupPanel::dropEvent(QDropEvent *event)
{
    bool ok = false;
    // The data is the column number as text; anything that does not parse is ignored and the drop
    // is not accepted.
    const int column = event->mimeData()->data(GridHeaderView::columnMimeType()).toInt(&ok);
    if (!ok)
        return;
    event->acceptProposedAction();
    emit groupRequested(column);
}
