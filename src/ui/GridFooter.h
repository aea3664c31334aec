#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class QAbstractItemView;
class QHeaderView;

// The footer row under the grid: each column's summary text, lined up with
// the column as the header places it (also when columns are moved, resized
// or scrolled). A right click asks for the column's summary menu.
class GridFooter : public QWidget
{
    Q_OBJECT

public:
    using TextProvider = std::function<QString(int column)>;
    using AlignmentProvider = std::function<Qt::Alignment(int column)>;

    explicit GridFooter(QWidget *parent = nullptr);

    void setView(QAbstractItemView *view, QHeaderView *header);
    void setProviders(TextProvider text, AlignmentProvider alignment);
    // The column under a point of the footer, -1 when none.
    int columnAt(const QPoint &pos) const;
    QRect cellRect(int column) const;

    QSize sizeHint() const override;

signals:
    void menuRequested(int column, const QPoint &globalPos);

protected:
    void paintEvent(QPaintEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    int viewportOffset() const;

    QPointer<QAbstractItemView> m_view;
    QPointer<QHeaderView> m_header;
    TextProvider m_text;
    AlignmentProvider m_alignment;
    QList<QMetaObject::Connection> m_connections;
};
