#pragma once

// Files as bytes, for tests that write a file and read back what landed.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace TestFiles {

// The file's bytes; for a file that cannot be read, a marker naming it, so
// that a comparison fails with a readable message.
QByteArray readBytes(const QString &path);

// Writes `bytes` as the whole file; false when it could not be written.
bool writeBytes(const QString &path, const QByteArray &bytes);

// Every entry of a folder, hidden ones included (temporary files show up here), sorted.
QStringList entriesOf(const QString &folder);

} // namespace TestFiles
