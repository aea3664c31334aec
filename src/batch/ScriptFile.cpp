#include "batch/ScriptFile.h"

#include "common/Error.h"
#include "common/Windows1252.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

QString ReadScriptFile(const QString &fileName)
{
    const QFileInfo info(fileName);
    if (!info.exists())
        throw QuendraError(QCoreApplication::translate("ScriptFile", "Die Datei %1 gibt es nicht.").arg(fileName));
    if (info.isDir())
        throw QuendraError(
            QCoreApplication::translate("ScriptFile", "%1 ist ein Verzeichnis, keine Datei.").arg(fileName));
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        throw QuendraError(file.error() == QFileDevice::PermissionsError
                               ? QCoreApplication::translate(
                                     "ScriptFile", "Die Datei %1 darf nicht gelesen werden (keine Berechtigung).")
                                     .arg(fileName)
                               : QCoreApplication::translate("ScriptFile", "Die Datei %1 konnte nicht geöffnet werden.")
                                     .arg(fileName));
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw QuendraError(
            QCoreApplication::translate("ScriptFile", "Die Datei %1 konnte nicht gelesen werden.").arg(fileName));
    QString script = Windows1252::decodeUtf8OrWindows1252(bytes);
    // A byte order mark written by an editor is not part of the first statement.
    if (script.startsWith(QChar(0xFEFF)))
        script.remove(0, 1);
    return script;
}
