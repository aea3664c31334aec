#include "ui/GridHeaderView.h"

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>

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
    return QRect(sectionRect.right() - kButtonWidth, sectionRect.top() + 2, kButtonWidth - 2, sectionRect.height() - 4);
}

QRect GridHeaderView::filterButtonRect(int logicalIndex) const
{
    if (!m_filterButtons || isSectionHidden(logicalIndex) || (m_filterable && !m_filterable(logicalIndex)))
        return {};
    const QRect section(sectionViewportPosition(logicalIndex), 0, sectionSize(logicalIndex), height());
    return buttonRectIn(section);
}

void GridHeaderView::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    QHeaderView::paintSection(painter, rect, logicalIndex);
    if (!m_filterButtons || (m_filterable && !m_filterable(logicalIndex)))
        return;
    painter->save();
    const QRect button = buttonRectIn(rect);
    const bool active = m_filtered && m_filtered(logicalIndex);
    QStyleOption arrow;
    arrow.initFrom(this);
    arrow.rect = button;
    if (active) {
        // An active filter shows a highlighted button.
        painter->fillRect(button, palette().color(QPalette::Highlight));
        arrow.palette.setColor(QPalette::ButtonText, palette().color(QPalette::HighlightedText));
    }
    style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, painter, this);
    painter->restore();
}

void GridHeaderView::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    const int section = logicalIndexAt(pos);
    if (event->button() == Qt::LeftButton && section >= 0 && filterButtonRect(section).contains(pos)) {
        emit filterButtonClicked(section);
        event->accept();
        return;
    }
    m_pressedSection = event->button() == Qt::LeftButton ? section : -1;
    m_pressPos = pos;
    QHeaderView::mousePressEvent(event);
}

void GridHeaderView::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    const bool leftHeader = pos.y() > height() || pos.y() < 0;
    if (m_groupDrag && m_pressedSection >= 0 && (event->buttons() & Qt::LeftButton) && leftHeader
        && (pos - m_pressPos).manhattanLength() >= QApplication::startDragDistance()) {
        const int section = m_pressedSection;
        m_pressedSection = -1;
        // End the header's own press (section move or click) where it began.
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(m_pressPos), event->globalPosition(), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QHeaderView::mouseReleaseEvent(&release);
        auto *mime = new QMimeData;
        mime->setData(columnMimeType(), QByteArray::number(section));
        auto *drag = new QDrag(this);
        drag->setMimeData(mime);
        drag->exec(Qt::MoveAction);
        return;
    }
    QHeaderView::mouseMoveEvent(event);
}

void GridHeaderView::mouseReleaseEvent(QMouseEvent *event)
{
    m_pressedSection = -1;
    QHeaderView::mouseReleaseEvent(event);
}
