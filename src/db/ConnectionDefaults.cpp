/*
 * Finds the defaults file through the install layout and reads the three default passwords from
 * its [Defaults] section. InstalledConnectionDefaults chains both steps for the running
 * executable.
 */
#include "db/ConnectionDefaults.h"

#include "common/IniFile.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString DefaultsSection = QStringLiteral("Defaults");

} // namespace

QString ConnectionDefaultsPath(const QString &executableFolder, const InstallLayout &layout)
{
    return QDir(layout.dataFolderFor(executableFolder)).filePath(ConnectionDefaultsFileName);
}

QString FindConnectionDefaultsFile(const QString &executableFolder, const InstallLayout &layout)
{
    // An empty folder gives no file, so no path is ever built from it.
    if (executableFolder.isEmpty())
        return QString();
    const QString path = ConnectionDefaultsPath(executableFolder, layout);
    return QFileInfo(path).isFile() ? path : QString();
}

ConnectionDefaults LoadConnectionDefaults(const QString &fileName)
{
    ConnectionDefaults defaults;
    if (fileName.isEmpty())
        return defaults;
    IniFile ini(fileName);
    // An unreadable file gives the same all-empty result as no file, with fileName left empty.
    if (!ini.load())
        return defaults;
    defaults.interbasePassword = ini.value(DefaultsSection, QStringLiteral("InterbasePassword"));
    defaults.oraclePassword = ini.value(DefaultsSection, QStringLiteral("OraclePassword"));
    defaults.mySqlPassword = ini.value(DefaultsSection, QStringLiteral("MySqlPassword"));
    // Set only after a successful load, so a non-empty fileName shows that the values came from a
    // file.
    defaults.fileName = fileName;
    return defaults;
}

ConnectionDefaults InstalledConnectionDefaults()
{
    return LoadConnectionDefaults(FindConnectionDefaultsFile(RunningExecutableFolder(), InstallLayout::built()));
}
