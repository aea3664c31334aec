/*
 * Paints the summary row under a grid view, one cell per visible column, placed by the view's
 * header so it follows column moves, resizes and horizontal scrolling. setView swaps the watched
 * view and header, and setProviders supplies per-column text and alignment callbacks; painting
 * needs both a header and a text callback. Cell x positions are the header's viewport positions
 * shifted by viewportOffset, the viewport's left edge in footer coordinates.
 */
#include "ui/GridFooter.h"

#include <QAbstractItemView>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>

GridFooter::GridFooter(QWidget *parent)
    : QWidget(parent)
{
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
}

void GridFooter::setView(QAbstractItemView *view, QHeaderView *header)
{
    // Old connections go first, so a previous header or scroll bar no longer triggers repaints.
    for (const QMetaObject::Connection &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    m_view = view;
    m_header = header;
    // With a null header nothing is connected and paintEvent draws nothing.
    if (header) {
        const auto repaint = [this] { update(); };
        m_connections << connect(header, &QHeaderView::sectionResized, this, repaint)
                      << connect(header, &QHeaderView::sectionMoved, this, repaint)
                      << connect(header, &QHeaderView::geometriesChanged, this, repaint)
                      << connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, this, repaint);
    }
    update();
}

void GridFooter::setProviders(TextProvider text, AlignmentProvider alignment)
{
    m_text = std::move(text);
    m_alignment = std::move(alignment);
    update();
}

QSize GridFooter::sizeHint() const { return {100, fontMetrics().height() + 8}; }

int GridFooter::viewportOffset() const
{
    if (!m_view)
        return 0;
    // Mapping through global coordinates works whatever widgets lie between: a viewport at global
    // x 110 and a footer at global x 100 give an offset of 10.
    return mapFromGlobal(m_view->viewport()->mapToGlobal(QPoint(0, 0))).x();
}

QRect GridFooter::cellRect(int column) const
{
    // Hidden, negative or unknown columns give an empty rectangle.
    if (!m_header || column < 0 || column >= m_header->count() || m_header->isSectionHidden(column))
        return {};
    const int x = viewportOffset() + m_header->sectionViewportPosition(column);
    return QRect(x, 1, m_header->sectionSize(column), height() - 2);
}

int GridFooter::columnAt(const QPoint &pos) const
{
    if (!m_header)
        return -1;
    // Subtracting the offset turns a footer x into a header viewport x; past the last section
    // logicalIndexAt yields -1.
    return m_header->logicalIndexAt(pos.x() - viewportOffset());
}

void GridFooter::paintEvent(QPaintEvent *)
{
    if (!m_header || !m_text)
        return;
    QPainter painter(this);
    const int left = viewportOffset();
    const int right = m_view ? left + m_view->viewport()->width() : width();
    // Clipped to the viewport's width, so cells scrolled out of the viewport are not drawn beside
    // it.
    painter.setClipRect(QRect(left, 0, right - left, height()));
    // Visual order, mapped to logical columns, so moved columns paint where the header shows them.
    for (int visual = 0; visual < m_header->count(); ++visual) {
        const int column = m_header->logicalIndex(visual);
        if (m_header->isSectionHidden(column))
            continue;
        const QString text = m_text(column);
        // An empty text draws no sunken box at all.
        if (text.isEmpty())
            continue;
        const QRect cell = cellRect(column);
        // A sunken cell for each summary, as the footer of a report.
        painter.setPen(palette().color(QPalette::Mid));
        painter.drawRect(cell.adjusted(1, 1, -2, -1));
        painter.setPen(palette().color(QPalette::ButtonText));
        const Qt::Alignment alignment = m_alignment ? m_alignment(column) : Qt::AlignLeft;
        const QRect textRect = cell.adjusted(4, 0, -4, 0);
        // Only the provider's horizontal alignment is kept; vertical is always centred, and text
        // wider than the cell is elided at the right.
        painter.drawText(textRect, int((alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter),
                         fontMetrics().elidedText(text, Qt::ElideRight, textRect.width()));
    }
}

void GridFooter::contextMenuEvent(QContextMenuEvent *event)
{
    const int column = columnAt(event->pos());
    // A right click outside every cell (-1) emits nothing.
    if (column >= 0)
        emit menuRequested(column, event->globalPos());
}
