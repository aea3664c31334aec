#pragma once

#include <QString>

class IniFile;

// A window's position and size as the program ini keeps it: section
// "FernsterPosition", keys the window's class name followed by ".Left",
// ".top", ".width" and ".height".
struct WindowGeometry {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;

    // Missing or non-numeric values keep those of `current`.
    static WindowGeometry read(const IniFile &ini, const QString &className, const WindowGeometry &current);
    void write(IniFile &ini, const QString &className) const;

    static QString sectionName() { return QStringLiteral("FernsterPosition"); }
};
