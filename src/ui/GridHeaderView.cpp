/*
 * Extends the column header with a filter button painted at each section's right edge and a drag
 * that pulls a section out of the header for grouping. Which sections get a button and which look
 * active comes from the two callbacks of setFilterQueries; without the filterable callback every
 * section gets one. Mouse handling works across press, move and release: press remembers section
 * and point, move turns a left-button drag that leaves the header's height into a grouping drag,
 * and release reports where it ended through sectionDraggedOut.
 */
#include "ui/GridHeaderView.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>

#include <utility>

namespace {
constexpr int kButtonWidth = 14;
}

QString GridHeaderView::columnMimeType() { return QStringLiteral("application/x-quendra-grid-column"); }

GridHeaderView::GridHeaderView(QWidget *parent)
    : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsClickable(true);
    setHighlightSections(false);
}

void GridHeaderView::setFilterButtonsVisible(bool visible)
{
    m_filterButtons = visible;
    viewport()->update();
}

void GridHeaderView::setFilterQueries(std::function<bool(int)> filterable, std::function<bool(int)> filtered)
{
    m_filterable = std::move(filterable);
    m_filtered = std::move(filtered);
}

QRect GridHeaderView::buttonRectIn(const QRect &sectionRect) const
{
    // 12 px wide, ending 2 px inside the right edge, inset 2 px top and bottom: a section spanning
    // x 0 to 99 has its button at x 85 to 96.
    return QRect(sectionRect.right() - kButtonWidth, sectionRect.top() + 2, kButtonWidth - 2, sectionRect.height() - 4);
}

QRect GridHeaderView::filterButtonRect(int logicalIndex) const
{
    // The same tests as painting, plus hidden sections; an empty rectangle contains no point, so
    // clicks there fall through to the header.
    if (!m_filterButtons || isSectionHidden(logicalIndex) || (m_filterable && !m_filterable(logicalIndex)))
        return {};
    // Viewport coordinates, the same as the point mousePressEvent tests with logicalIndexAt.
    const QRect section(sectionViewportPosition(logicalIndex), 0, sectionSize(logicalIndex), height());
    return buttonRectIn(section);
}

void GridHeaderView::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    // The style may leave the painter clipped to the caption; the button goes beside it.
    painter->save();
    // Saving and restoring around the base paint drops whatever clip the style left.
    QHeaderView::paintSection(painter, rect, logicalIndex);
    painter->restore();
    if (!m_filterButtons || (m_filterable && !m_filterable(logicalIndex)))
        return;
    // Drawn here, not by the style: a style sheet's style draws no arrow of its own.
    painter->save();
    painter->setClipRect(rect);
    const QRect button = buttonRectIn(rect);
    // Without the filtered callback no button ever shows active.
    const bool active = m_filtered && m_filtered(logicalIndex);
    // An active filter shows a highlighted button.
    painter->fillRect(button, palette().color(active ? QPalette::Highlight : QPalette::Button));
    painter->setPen(palette().color(QPalette::Mid));
    painter->drawRect(button.adjusted(0, 0, -1, -1));
    const QPointF centre = QRectF(button).center();
    // A downward triangle 7 px wide and 4 px high around the button's centre.
    const QPolygonF arrow{centre + QPointF(-3.5, -1.5), centre + QPointF(3.5, -1.5), centre + QPointF(0, 2.5)};
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(palette().color(active ? QPalette::HighlightedText : QPalette::ButtonText));
    painter->drawPolygon(arrow);
    painter->restore();
}

void GridHeaderView::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    const int section = logicalIndexAt(pos);
    // A click on the button is consumed and not passed on, so it neither sorts nor starts a
    // section move.
    if (event->button() == Qt::LeftButton && section >= 0 && filterButtonRect(section).contains(pos)) {
        emit filterButtonClicked(section);
        event->accept();
        return;
    }
    // Only a left press can later become a grouping drag.
    m_pressedSection = event->button() == Qt::LeftButton ? section : -1;
    m_pressPos = pos;
    QHeaderView::mousePressEvent(event);
}

void GridHeaderView::mouseMoveEvent(QMouseEvent *event)
{
    // While a section is dragged out, moves never reach the base class.
    if (m_draggedSection >= 0)
        return; // the header follows the mouse until it is let go (the button stays grabbed here)
    const QPoint pos = event->position().toPoint();
    // Only leaving the header vertically counts, so sideways drags stay ordinary section moves.
    const bool leftHeader = pos.y() > height() || pos.y() < 0;
    if (m_groupDrag && m_pressedSection >= 0 && (event->buttons() & Qt::LeftButton) && leftHeader
        && (pos - m_pressPos).manhattanLength() >= QApplication::startDragDistance()) {
        m_draggedSection = m_pressedSection;
        m_pressedSection = -1;
        // End the header's own press (section move or click) where it began.
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(m_pressPos), event->globalPosition(), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        // The base class gets a release for its press, so it stops tracking it; later events of
        // this press are handled here.
        QHeaderView::mouseReleaseEvent(&release);
        setCursor(Qt::DragMoveCursor);
        return;
    }
    QHeaderView::mouseMoveEvent(event);
}

void GridHeaderView::mouseReleaseEvent(QMouseEvent *event)
{
    // Cleared on every release, so a press that never became a drag cannot start one later.
    m_pressedSection = -1;
    if (m_draggedSection >= 0 && event->button() == Qt::LeftButton) {
        // The drag state is reset before emitting, so code run by the signal sees no drag in
        // progress.
        const int section = std::exchange(m_draggedSection, -1);
        unsetCursor();
        emit sectionDraggedOut(section, event->globalPosition().toPoint());
        return;
    }
    QHeaderView::mouseReleaseEvent(event);
}
