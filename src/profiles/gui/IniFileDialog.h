#pragma once

#include <QString>

class QWidget;

// The file dialog that picks an existing profile file (*.ini), as the main
// window's "open ini" and the profile editor's "load" show it. Returns the
// chosen path, or an empty text when the user cancelled.
QString chooseExistingIniFile(QWidget *parent);
