#pragma once

#include "common/InstallLayout.h"

#include <QString>
#include <functional>

// Whether the process may create files in a folder.
using FolderWritableCheck = std::function<bool(const QString &folder)>;

// The real check: the folder exists and access() grants writing (which also
// knows about root, ACLs and read-only mounts).
bool FolderIsWritable(const QString &folder);

// Where the program ini lives: $XDG_CONFIG_HOME/quendra/quendra.ini
// (default ~/.config) for an installed program (its executable lies in the
// installed executables' folder of `layout`, which even root must not write
// into) and for an executable in a folder `writable` refuses; otherwise the
// executable's path with ".ini" (a build tree, a portable copy). The folder
// in $XDG_CONFIG_HOME is created here so that the settings are kept.
QString ProgramIniPath(const QString &executablePath, const FolderWritableCheck &writable = FolderIsWritable,
                       const InstallLayout &layout = InstallLayout::built());

// $XDG_CONFIG_HOME, or ~/.config when it is unset or empty.
QString ConfigHomePath();
