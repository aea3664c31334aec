#pragma once
// A core header that names a Gui class header.
#include <QColor>
