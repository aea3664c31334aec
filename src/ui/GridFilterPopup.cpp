/*
 * Builds the drop-down list of a header's filter button and turns a pick into the chosen signal.
 * Each item stores its Choice under kChoiceRole, so itemChosen learns the kind of entry without
 * comparing texts, and the item text travels along as the value. WA_DeleteOnClose makes the popup
 * get deleted once it is closed.
 */
#include "ui/GridFilterPopup.h"

#include "models/ColumnFilter.h"

#include <QListWidget>
#include <QVBoxLayout>

namespace {
constexpr int kChoiceRole = Qt::UserRole + 1;
}

QString GridFilterPopup::allText() { return tr("(Alle)"); }

QString GridFilterPopup::customText() { return tr("(Benutzerdefiniert...)"); }

GridFilterPopup::GridFilterPopup(const QStringList &values, bool hasBlanks, QWidget *parent)
    : QFrame(parent, Qt::Popup)
    , m_list(new QListWidget(this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(m_list);

    const auto add = [this](const QString &text, Choice choice) {
        auto *item = new QListWidgetItem(text, m_list);
        item->setData(kChoiceRole, int(choice));
    };
    add(allText(), Choice::All);
    add(customText(), Choice::Custom);
    if (hasBlanks)
        add(BlanksFilterText(), Choice::Blanks);
    // Values beyond kMaxValues are dropped: 1500 values list only the first 1000, after the fixed
    // entries.
    const qsizetype shown = std::min<qsizetype>(values.size(), kMaxValues);
    for (qsizetype i = 0; i < shown; ++i)
        add(values.at(i), Choice::Value);

    m_list->setUniformItemSizes(true);
    // Uniform sizes let one row's height stand for all; if the list cannot measure row 0 yet, the
    // font height plus 2 is used. At 18 px, 20 entries show 12 rows: 216 px plus both frames.
    const int hinted = m_list->sizeHintForRow(0);
    const int rowHeight = hinted > 0 ? hinted : fontMetrics().height() + 2;
    const int rows = std::min(m_list->count(), kVisibleRows);
    m_list->setFixedHeight(rows * rowHeight + 2 * m_list->frameWidth());
    // At least 120 px, else the widest entry plus 24 px of room.
    m_list->setMinimumWidth(std::max(120, m_list->sizeHintForColumn(0) + 24));
    connect(m_list, &QListWidget::itemClicked, this, &GridFilterPopup::itemChosen);
    connect(m_list, &QListWidget::itemActivated, this, &GridFilterPopup::itemChosen);
}

bool GridFilterPopup::choose(const QString &text)
{
    const QList<QListWidgetItem *> items = m_list->findItems(text, Qt::MatchExactly);
    if (items.isEmpty())
        return false;
    // Goes through itemChosen so a programmatic pick closes and signals exactly as a click does;
    // with duplicate texts the first match wins.
    itemChosen(items.first());
    return true;
}

void GridFilterPopup::itemChosen(QListWidgetItem *item)
{
    const auto choice = Choice(item->data(kChoiceRole).toInt());
    const QString value = item->text();
    // Choice and text are read before close(), and the popup is closed before receivers run.
    close();
    emit chosen(choice, value);
}
