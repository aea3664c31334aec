#pragma once

#include "models/ColumnFilter.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QRadioButton;

// The custom filter of one column: one or two conditions (operator and
// value) joined by UND or ODER.
class GridFilterDialog : public QDialog
{
    Q_OBJECT

public:
    explicit GridFilterDialog(const QString &columnCaption, QWidget *parent = nullptr);

    void setFilter(const ColumnFilter &filter);
    // The filter as entered; inactive when the first condition is empty.
    ColumnFilter filter() const;

    // The controls, for keyboard use and tests: condition 0 or 1.
    QComboBox *operatorBox(int condition) const;
    QLineEdit *valueEdit(int condition) const;
    QRadioButton *orButton() const { return m_or; }

private:
    void updateEnabling();

    QComboBox *m_ops[2];
    QLineEdit *m_values[2];
    QRadioButton *m_and;
    QRadioButton *m_or;
};
