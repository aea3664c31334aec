/*
 * Reads and writes a window's four geometry values as integer keys of one ini section, each key
 * built from the class name and a field name.
 */
#include "app/WindowGeometry.h"

#include "common/IniFile.h"

namespace {

QString keyOf(const QString &className, const char *item)
{
    // Class "Main" with item "top" gives "Main.top"; the item keeps its case as written, so "Left"
    // and "top" differ in case.
    return className + QLatin1Char('.') + QLatin1String(item);
}

} // namespace

WindowGeometry WindowGeometry::read(const IniFile &ini, const QString &className, const WindowGeometry &current)
{
    WindowGeometry geometry;
    const QString section = sectionName();
    geometry.left = ini.intValue(section, keyOf(className, "Left"), current.left);
    geometry.top = ini.intValue(section, keyOf(className, "top"), current.top);
    geometry.width = ini.intValue(section, keyOf(className, "width"), current.width);
    geometry.height = ini.intValue(section, keyOf(className, "height"), current.height);
    return geometry;
}

void WindowGeometry::write(IniFile &ini, const QString &className) const
{
    const QString section = sectionName();
    ini.setIntValue(section, keyOf(className, "Left"), left);
    ini.setIntValue(section, keyOf(className, "top"), top);
    ini.setIntValue(section, keyOf(className, "width"), width);
    ini.setIntValue(section, keyOf(className, "height"), height);
}
