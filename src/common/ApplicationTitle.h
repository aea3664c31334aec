#pragma once

#include <QString>

// The program's title, set once at start-up; the profile chooser shows it as
// its caption. It is deliberately not Qt's application display name: the
// desktop platforms append that to the title of every window.
void SetApplicationTitle(const QString &title);
// Empty until set.
QString ApplicationTitle();
