#pragma once
// A core header that reaches into Qt Widgets by module path.
#include <QtWidgets/QWidget>
