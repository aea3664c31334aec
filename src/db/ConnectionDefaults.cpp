#include "db/ConnectionDefaults.h"

#include "common/IniFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

const QString DefaultsSection = QStringLiteral("Defaults");

// Parent folders looked at above the executable's own folder.
constexpr int ParentLevels = 3;

QString runningExecutableFolder()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    // Without an application object (tools and tests that make none).
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).absolutePath();
}

QString sourceShareFolder()
{
#ifdef QUENDRA_SOURCE_SHARE
    return QStringLiteral(QUENDRA_SOURCE_SHARE);
#else
    return QString();
#endif
}

bool isDefaultsFile(const QString &folder)
{
    return QFileInfo(QDir(folder).filePath(ConnectionDefaultsFileName)).isFile();
}

} // namespace

QString FindConnectionDefaultsFile(const QString &executableFolder, const QString &fallbackFolder)
{
    if (!executableFolder.isEmpty()) {
        QDir folder(executableFolder);
        for (int level = 0; level <= ParentLevels; ++level) {
            if (isDefaultsFile(folder.absolutePath()))
                return QDir::cleanPath(folder.absoluteFilePath(ConnectionDefaultsFileName));
            if (!folder.cdUp())
                break;
        }
    }
    if (!fallbackFolder.isEmpty() && isDefaultsFile(fallbackFolder))
        return QDir::cleanPath(QDir(fallbackFolder).absoluteFilePath(ConnectionDefaultsFileName));
    return QString();
}

ConnectionDefaults LoadConnectionDefaults(const QString &fileName)
{
    ConnectionDefaults defaults;
    if (fileName.isEmpty())
        return defaults;
    IniFile ini(fileName);
    if (!ini.load())
        return defaults;
    defaults.interbasePassword = ini.value(DefaultsSection, QStringLiteral("InterbasePassword"));
    defaults.oraclePassword = ini.value(DefaultsSection, QStringLiteral("OraclePassword"));
    defaults.mySqlPassword = ini.value(DefaultsSection, QStringLiteral("MySqlPassword"));
    defaults.fileName = fileName;
    return defaults;
}

ConnectionDefaults InstalledConnectionDefaults()
{
    return LoadConnectionDefaults(FindConnectionDefaultsFile(runningExecutableFolder(), sourceShareFolder()));
}
