/*
 * Decides whether the embedded engine needs a lock folder of the user's own and, when it does,
 * creates it and points FIREBIRD_LOCK at it. UseUsableFirebirdLockFolder gathers facts from the
 * environment and file system into a FirebirdLockChoice, and FirebirdLockFolderFor decides from
 * those facts alone.
 */
#include "db/firebird/FirebirdLockFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace {

const QString DefaultLockFolder = QStringLiteral("/tmp/firebird");

bool usable(const QString &folder)
{
    const QByteArray native = QFile::encodeName(folder);
    // access() checks the process's real user and group against the folder's mode, so a folder
    // made for another user alone fails here.
    return ::access(native.constData(), R_OK | W_OK | X_OK) == 0;
}

QString absoluteVariable(const char *name)
{
    const QString value = qEnvironmentVariable(name);
    // Unset or relative values count as absent.
    return QDir::isAbsolutePath(value) ? QDir::cleanPath(value) : QString();
}

} // namespace

QString FirebirdLockFolderFor(const FirebirdLockChoice &choice)
{
    if (choice.lockVariableSet || !choice.defaultFolderExists || choice.defaultFolderUsable)
        return QString();
    if (!choice.runtimeFolder.isEmpty())
        return choice.runtimeFolder + QStringLiteral("/quendra-firebird");
    return choice.cacheFolder + QStringLiteral("/quendra/firebird-lock");
}

void UseUsableFirebirdLockFolder()
{
    FirebirdLockChoice choice;
    choice.lockVariableSet = !qEnvironmentVariableIsEmpty("FIREBIRD_LOCK");
    choice.defaultFolderExists = QFileInfo(DefaultLockFolder).isDir();
    choice.defaultFolderUsable = choice.defaultFolderExists && usable(DefaultLockFolder);
    choice.runtimeFolder = absoluteVariable("XDG_RUNTIME_DIR");
    choice.cacheFolder = absoluteVariable("XDG_CACHE_HOME");
    if (choice.cacheFolder.isEmpty())
        choice.cacheFolder = QDir::homePath() + QStringLiteral("/.cache");
    const QString folder = FirebirdLockFolderFor(choice);
    if (folder.isEmpty())
        return;
    // Made for the user alone; when it cannot be made the engine reports
    // the folder in its error message.
    if (QDir().mkpath(folder))
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The path is set with a trailing "/", even when mkpath failed.
    qputenv("FIREBIRD_LOCK", QFile::encodeName(folder + u'/'));
}
