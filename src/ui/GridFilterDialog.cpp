/*
 * Builds the custom filter dialog of one column and converts between its controls and a
 * ColumnFilter. Each of the two condition rows is an operator combo box, whose item data holds the
 * operator as an int, and a value edit; the second combo starts with an extra empty item whose
 * data is -1, meaning no second condition. setFilter loads a filter into the controls, filter()
 * reads them back, and updateEnabling, run on every operator change, enables a value edit only
 * when its operator takes a value.
 */
#include "ui/GridFilterDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

GridFilterDialog::GridFilterDialog(const QString &columnCaption, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(tr("Benutzerdefinierter Filter"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("Zeilen anzeigen, für die gilt:"), this));
    // The label renders rich text for the bold tag, so the caption is HTML-escaped; a caption
    // containing "<" would otherwise be read as markup.
    layout->addWidget(new QLabel(QStringLiteral("<b>%1</b>").arg(columnCaption.toHtmlEscaped()), this));

    auto *grid = new QGridLayout;
    for (int i = 0; i < 2; ++i) {
        m_ops[i] = new QComboBox(this);
        m_ops[i]->setObjectName(QStringLiteral("operator%1").arg(i));
        // Only the second combo gets the empty entry, so index 0 is the first operator in combo 0
        // but "no condition" in combo 1.
        if (i == 1)
            m_ops[i]->addItem(QString(), -1); // no second condition
        for (FilterOperator op : AllFilterOperators())
            m_ops[i]->addItem(FilterOperatorText(op), int(op));
        m_values[i] = new QLineEdit(this);
        m_values[i]->setObjectName(QStringLiteral("value%1").arg(i));
        connect(m_ops[i], &QComboBox::currentIndexChanged, this, &GridFilterDialog::updateEnabling);
    }
    m_and = new QRadioButton(tr("UND"), this);
    m_or = new QRadioButton(tr("ODER"), this);
    m_and->setChecked(true);
    auto *join = new QHBoxLayout;
    join->addWidget(m_and);
    join->addWidget(m_or);
    join->addStretch();
    grid->addWidget(m_ops[0], 0, 0);
    grid->addWidget(m_values[0], 0, 1);
    grid->addLayout(join, 1, 0, 1, 2);
    grid->addWidget(m_ops[1], 2, 0);
    grid->addWidget(m_values[1], 2, 1);
    layout->addLayout(grid);
    layout->addWidget(new QLabel(tr("Verwenden Sie _ für ein einzelnes Zeichen und % für beliebig viele Zeichen."), this));

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(tr("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(tr("Abbrechen"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // Run once here so the edits' enabled state matches the initial combo selection before any
    // change signal fires.
    updateEnabling();
}

// Any number other than 0 maps to the second row, so the arrays are never indexed out of range.
QComboBox *GridFilterDialog::operatorBox(int condition) const { return m_ops[condition == 0 ? 0 : 1]; }

QLineEdit *GridFilterDialog::valueEdit(int condition) const { return m_values[condition == 0 ? 0 : 1]; }

void GridFilterDialog::updateEnabling()
{
    for (int i = 0; i < 2; ++i) {
        const int op = m_ops[i]->currentData().toInt();
        // Data -1 (no second condition) disables the edit, as does an operator for which
        // FilterOperatorNeedsValue is false.
        m_values[i]->setEnabled(op >= 0 && FilterOperatorNeedsValue(FilterOperator(op)));
    }
}

void GridFilterDialog::setFilter(const ColumnFilter &filter)
{
    // A value-list filter has no conditions to show, so both rows are reset to their first entry
    // and cleared.
    const QList<FilterCondition> conditions = filter.isValueList() ? QList<FilterCondition>() : filter.conditionList();
    for (int i = 0; i < 2; ++i) {
        if (i < conditions.size()) {
            // findData returns -1 for an operator missing from the list, which leaves the combo
            // with no current item.
            m_ops[i]->setCurrentIndex(m_ops[i]->findData(int(conditions[i].op)));
            m_values[i]->setText(conditions[i].value);
        } else {
            m_ops[i]->setCurrentIndex(0);
            m_values[i]->clear();
        }
    }
    (filter.joinsWithOr() ? m_or : m_and)->setChecked(true);
}

ColumnFilter GridFilterDialog::filter() const
{
    FilterCondition conditions[2];
    bool used[2] = {false, false};
    for (int i = 0; i < 2; ++i) {
        const int op = m_ops[i]->currentData().toInt();
        // A row whose data is negative is skipped and stays unused.
        if (op < 0)
            continue;
        conditions[i].op = FilterOperator(op);
        conditions[i].value = m_values[i]->text();
        used[i] = true;
    }
    // With no first condition the result is a default ColumnFilter, whatever the second row holds.
    if (!used[0])
        return {};
    // A single condition ignores the UND/ODER choice.
    if (!used[1])
        return ColumnFilter::condition(conditions[0]);
    return ColumnFilter::conditions(conditions[0], conditions[1], m_or->isChecked());
}
