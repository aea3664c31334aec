#pragma once

#include <QFrame>

class QListWidget;
class QListWidgetItem;

// The drop-down of a header's filter button: "(Alle)", "(Benutzerdefiniert...)",
// "(Leer)" when the column has empty cells, then the column's distinct values
// (at most 1000), 12 rows visible at once. Picking an entry closes it.
class GridFilterPopup : public QFrame
{
    Q_OBJECT

public:
    enum class Choice { All, Custom, Blanks, Value };

    static constexpr int kMaxValues = 1000;
    static constexpr int kVisibleRows = 12;
    static QString allText();
    static QString customText();

    GridFilterPopup(const QStringList &values, bool hasBlanks, QWidget *parent = nullptr);

    QListWidget *list() const { return m_list; }
    // Picks the entry with this text as a click would; false when there is none.
    bool choose(const QString &text);

signals:
    void chosen(GridFilterPopup::Choice choice, const QString &value);

private:
    void itemChosen(QListWidgetItem *item);

    QListWidget *m_list;
};
