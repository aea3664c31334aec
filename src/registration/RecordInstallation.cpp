/*
 * Records once per run, in the registration file under ConfigHomePath, the running executable's
 * file name and its folder with a trailing slash. InstallationRegistry does the locking and
 * rewriting, and its QuendraError passes to the caller.
 */
#include "registration/RecordInstallation.h"

#include "common/ProgramIni.h"
#include "registration/InstallationRegistry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

// Set by the first call of a run, whatever came of it.
bool installationRecorded = false;

QString runningExecutable()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    // Without an application object the path is taken from the /proc link, resolved to the real
    // file.
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

} // namespace

QString RegistrationFilePath()
{
    return QDir(ConfigHomePath()).filePath(RegistrationFileName);
}

void RecordInstallation()
{
    if (installationRecorded)
        return;
    installationRecorded = true;

    const QFileInfo executable(runningExecutable());
    QString folder = executable.absolutePath();
    if (!folder.endsWith(u'/'))
        folder += u'/';
    InstallationRegistry(RegistrationFilePath()).record(executable.fileName(), folder);
}
