#pragma once

#include <QString>

// Where the program ini lives: the executable's path with ".ini" when the
// executable's folder is writable (a build tree, a portable install),
// otherwise $XDG_CONFIG_HOME/quendra/quendra.ini (default ~/.config).
QString ProgramIniPath(const QString &executablePath);

// $XDG_CONFIG_HOME, or ~/.config when it is unset or empty.
QString ConfigHomePath();
