/*
 * Tells an installed program from one in a build tree by comparing folders with their links
 * resolved, and picks the folder of its data files from that.
 */
#include "common/InstallLayout.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

QString canonicalFolder(const QString &folder)
{
    // An empty folder name or a path that does not exist both give an empty string.
    return folder.isEmpty() ? QString() : QFileInfo(folder).canonicalFilePath();
}

} // namespace

bool InstallLayout::isInstalled(const QString &executableFolder) const
{
    const QString installed = canonicalFolder(binFolder);
    // An empty or missing bin folder never counts as installed, even when the executable folder
    // also resolves to empty.
    return !installed.isEmpty() && canonicalFolder(executableFolder) == installed;
}

QString InstallLayout::dataFolderFor(const QString &executableFolder) const
{
    return isInstalled(executableFolder) ? QDir::cleanPath(dataFolder) : QDir::cleanPath(executableFolder);
}

QString RunningExecutableFolder()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    // Without an application object (tools and tests that make none).
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).absolutePath();
}
