#pragma once

#include <QString>

// Reads a script file the user hands in: UTF-8 when it is valid UTF-8,
// otherwise Windows-1252; a leading byte order mark is dropped. Throws
// QuendraError with a German message when the file cannot be read.
QString ReadScriptFile(const QString &fileName);
