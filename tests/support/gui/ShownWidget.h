#pragma once

// Showing a widget on the offscreen platform before a test clicks or paints.

#include <QSize>

class QWidget;

namespace ShownWidget {

// Resizes `widget` (when `size` is valid), shows it and waits until it is
// exposed; false when it never was.
[[nodiscard]] bool show(QWidget &widget, QSize size = QSize());

} // namespace ShownWidget
