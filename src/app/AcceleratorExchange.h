#pragma once

#include <QString>

// The buttons of the main window's tabs carry their accelerator only while
// their tab is the active one: there the first "#" of the caption becomes
// "&", elsewhere the first "&" becomes "#", so equal letters on different
// tabs never clash.
QString CaptionForTab(const QString &caption, bool tabIsActive);
