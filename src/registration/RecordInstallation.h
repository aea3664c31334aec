#pragma once

#include <QString>

// The name of the update tool's registration file.
inline const QString RegistrationFileName = QStringLiteral("OskerunUpdates.ini");

// Where the registration file lives: in $XDG_CONFIG_HOME (default ~/.config).
QString RegistrationFilePath();

// Records at the end of a run where the program is installed: the line
// "<executable file name>=<executable folder>/" in the registration file.
// Only the first call of a run does anything, whatever its outcome. Throws
// QuendraError with the German text the caller shows in an error box when the
// file cannot be locked or written; the program then ends normally.
void RecordInstallation();
