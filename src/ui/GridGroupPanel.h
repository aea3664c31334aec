#pragma once

#include <QList>
#include <QWidget>

class QHBoxLayout;
class QLabel;

// The grouping box above the grid: the hint to drag a column header here
// while nothing is grouped, else one button per grouping column (clicking it
// ends the grouping by that column). Accepts column headers dropped on it.
class GridGroupPanel : public QWidget
{
    Q_OBJECT

public:
    explicit GridGroupPanel(QWidget *parent = nullptr);

    static QString hintText();
    // The grouping columns with their captions, outermost first.
    void setGroups(const QList<int> &columns, const QStringList &captions);
    QString shownText() const;

signals:
    void groupRequested(int column);
    void ungroupRequested(int column);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    QHBoxLayout *m_layout;
    QLabel *m_hint;
    QList<QWidget *> m_buttons;
};
