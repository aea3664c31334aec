#pragma once

#include <QHeaderView>

#include <functional>

// The grid's column header: draws a filter button at the right of each
// filterable section when column filtering is on, and lets a section be
// dragged down out of the header onto the grouping box.
class GridHeaderView : public QHeaderView
{
    Q_OBJECT

public:
    // The mime type of a dragged column; the data is the column number as text.
    static QString columnMimeType();

    explicit GridHeaderView(QWidget *parent = nullptr);

    void setFilterButtonsVisible(bool visible);
    bool filterButtonsVisible() const { return m_filterButtons; }
    void setGroupDragEnabled(bool enabled) { m_groupDrag = enabled; }
    // Which sections get a filter button and which show an active filter.
    void setFilterQueries(std::function<bool(int)> filterable, std::function<bool(int)> filtered);

    // The width the section's caption needs.
    int captionWidth(int logicalIndex) const { return sectionSizeFromContents(logicalIndex).width(); }
    // The filter button of a section in the header's coordinates.
    QRect filterButtonRect(int logicalIndex) const;

signals:
    void filterButtonClicked(int logicalIndex);
    // A section dragged out of the header row was let go at `globalPos`
    // (the grid groups by it when that is over its grouping box).
    void sectionDraggedOut(int logicalIndex, const QPoint &globalPos);

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QRect buttonRectIn(const QRect &sectionRect) const;

    bool m_filterButtons = false;
    bool m_groupDrag = false;
    std::function<bool(int)> m_filterable;
    std::function<bool(int)> m_filtered;
    int m_pressedSection = -1;
    int m_draggedSection = -1; // a section being dragged out of the header row
    QPoint m_pressPos;
};
