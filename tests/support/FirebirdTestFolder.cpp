/*
 * Creates a "lock" subfolder under the given folder and points FIREBIRD_LOCK at its path; returns
 * false, with the variable left untouched, when the folder cannot be made.
 */
#include "support/FirebirdTestFolder.h"

#include <QDir>
#include <QFile>

namespace FirebirdTestFolder {

bool useLockFolderIn(const QString &folder)
{
    const QString lock = QDir(folder).filePath(QStringLiteral("lock"));
    if (!QDir().mkpath(lock))
        return false;
    qputenv("FIREBIRD_LOCK", QFile::encodeName(lock));
    return true;
}

} // namespace FirebirdTestFolder
