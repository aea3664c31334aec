#pragma once

#include <QByteArray>
#include <QString>

// The largest text file the tool's commands read whole (a script, a file to
// clean up): more would not fit beside its decoded text in memory.
inline constexpr qint64 MaxInputTextFileBytes = qint64(256) * 1024 * 1024;

// Reads the whole of a text file the user names. Only a regular file is
// read: a device such as /dev/zero never ends and a pipe with no writer
// waits for ever. Throws QuendraError with a German message when the file
// is missing, a folder or no regular file, may not be read, is larger than
// MaxInputTextFileBytes (`limit` in tests) or cannot be read.
QByteArray ReadInputTextFile(const QString &fileName, qint64 limit = MaxInputTextFileBytes);
