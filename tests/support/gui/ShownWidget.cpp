/*
 * Optionally resizes a widget, shows it and blocks until the window system reports it exposed.
 */
#include "support/gui/ShownWidget.h"

#include <QTest>
#include <QWidget>

namespace ShownWidget {

bool show(QWidget &widget, QSize size)
{
    if (size.isValid())
        widget.resize(size);
    widget.show();
    return QTest::qWaitForWindowExposed(&widget);
}

} // namespace ShownWidget
