/*
 * Reads a file the user names whole into memory, or throws a QuendraError with a translated German
 * message saying why it could not. The checks on the path run before the file is opened, so a
 * folder, device, pipe or socket is never opened and an oversized file is refused before anything
 * is read.
 */
#include "common/InputTextFile.h"

#include "common/Error.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

namespace {

// Looks the text up under the context "InputTextFile", so every message of this file shares one
// translation context.
QString tr(const char *text)
{
    return QCoreApplication::translate("InputTextFile", text);
}

} // namespace

QByteArray ReadInputTextFile(const QString &fileName, qint64 limit)
{
    const QFileInfo info(fileName);
    if (!info.exists())
        throw QuendraError(tr("Die Datei %1 gibt es nicht.").arg(fileName));
    if (info.isDir())
        throw QuendraError(tr("%1 ist ein Verzeichnis, keine Datei.").arg(fileName));
    if (!info.isFile())
        throw QuendraError(tr("%1 ist keine gewöhnliche Datei (ein Gerät, eine Pipe oder ein Socket) und wird nicht "
                              "gelesen.")
                               .arg(fileName));
    // The size in the message is rounded up and the limit rounded down, so a file of 256 MB and
    // one byte shows as 257 MB against a limit of 256 MB.
    if (info.size() > limit)
        throw QuendraError(tr("Die Datei %1 ist zu groß (%2 MB, höchstens %3 MB).")
                               .arg(fileName)
                               .arg((info.size() + (1 << 20) - 1) >> 20)
                               .arg(limit >> 20));
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        throw QuendraError(file.error() == QFileDevice::PermissionsError
                               ? tr("Die Datei %1 darf nicht gelesen werden (keine Berechtigung).").arg(fileName)
                               : tr("Die Datei %1 konnte nicht geöffnet werden.").arg(fileName));
    }
    // The file may have grown since: never more than the limit and a byte.
    const QByteArray bytes = file.read(limit + 1);
    if (file.error() != QFileDevice::NoError)
        throw QuendraError(tr("Die Datei %1 konnte nicht gelesen werden.").arg(fileName));
    // Reading limit + 1 bytes catches a file that grew past the limit after the size check.
    if (bytes.size() > limit)
        throw QuendraError(tr("Die Datei %1 ist zu groß (höchstens %2 MB).").arg(fileName).arg(limit >> 20));
    return bytes;
}
