#pragma once

#include <QString>

// Reads a script file the user hands in: UTF-8 when it is valid UTF-8,
// Windows-1252 when it holds no UTF-8 character at all; a leading byte order
// mark is dropped. Throws QuendraError with a German message when the file
// cannot be read, and when it mixes UTF-8 characters with bytes that are not
// UTF-8 (the message names the line of the first such byte).
QString ReadScriptFile(const QString &fileName);
