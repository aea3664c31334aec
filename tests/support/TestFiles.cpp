/*
 * Small QFile and QDir helpers that let a test compare a file's bytes or a folder's entries as
 * plain values.
 */
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>

namespace TestFiles {

QByteArray readBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<missing: ") + path.toUtf8() + '>';
    return file.readAll();
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // The && chain stops at the first failure: a failed open skips the write, and a short write
    // counts as failure even when flush would succeed.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size() && file.flush();
}

QStringList entriesOf(const QString &folder)
{
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    // QStringList::sort orders case-sensitively, so expected lists in tests follow that order.
    names.sort();
    return names;
}

} // namespace TestFiles
