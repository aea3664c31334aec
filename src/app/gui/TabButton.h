#pragma once

#include <QPushButton>
#include <QString>

// A flat button of one of the main window's tabs. Its caption carries the
// accelerator that the window exchanges when the active tab changes; an
// empty hint gives no tooltip.
inline QPushButton *MakeTabButton(QWidget *parent, const char *objectName, const QString &caption,
                                  const QString &hint = QString())
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(objectName));
    button->setFlat(true);
    button->setAutoDefault(false);
    button->setFocusPolicy(Qt::TabFocus);
    if (!hint.isEmpty())
        button->setToolTip(hint);
    return button;
}
