#include "common/ProgramIni.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <pwd.h>
#include <unistd.h>

namespace {

// The executable's file name with its extension replaced by ".ini", or with
// ".ini" appended when it has none (the usual case here). A leading dot of a
// hidden file name is no extension.
QString iniNameFor(const QString &executableName)
{
    const qsizetype dot = executableName.lastIndexOf(u'.');
    const QString base = dot > 0 ? executableName.left(dot) : executableName;
    return base + QStringLiteral(".ini");
}

QString homeFolder()
{
    const QString home = qEnvironmentVariable("HOME");
    if (!home.isEmpty())
        return home;
    if (const passwd *pw = ::getpwuid(::getuid()); pw && pw->pw_dir)
        return QFile::decodeName(pw->pw_dir);
    return QDir::homePath();
}

} // namespace

// access() and not the permission bits: it also knows about root, ACLs and
// read-only mounts. It says yes for a writable plain file too, hence isDir.
bool FolderIsWritable(const QString &folder)
{
    const QByteArray native = QFile::encodeName(folder);
    return !native.isEmpty() && QFileInfo(folder).isDir() && ::access(native.constData(), W_OK) == 0;
}

QString ConfigHomePath()
{
    // A relative value is invalid for this variable and is ignored.
    const QString configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!configHome.isEmpty() && QDir::isAbsolutePath(configHome))
        return QDir::cleanPath(configHome);
    return QDir::cleanPath(homeFolder() + QStringLiteral("/.config"));
}

QString ProgramIniPath(const QString &executablePath, const FolderWritableCheck &writable,
                       const InstallLayout &layout)
{
    if (!executablePath.isEmpty()) {
        const QFileInfo executable(executablePath);
        const QString folder = executable.absolutePath();
        if (!layout.isInstalled(folder) && QFileInfo(folder).isDir() && writable(folder))
            return QDir(folder).filePath(iniNameFor(executable.fileName()));
    }
    // The ini is written with a temporary file beside it, which needs the
    // folder. When it cannot be made, writing the ini reports the error.
    const QString folder = ConfigHomePath() + QStringLiteral("/quendra");
    QDir().mkpath(folder);
    return folder + QStringLiteral("/quendra.ini");
}
