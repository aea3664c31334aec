#pragma once

#include <QString>
#include <functional>

// Whether the process may create files in a folder.
using FolderWritableCheck = std::function<bool(const QString &folder)>;

// The real check: the folder exists and access() grants writing (which also
// knows about root, ACLs and read-only mounts).
bool FolderIsWritable(const QString &folder);

// Where the program ini lives: the executable's path with ".ini" when the
// executable's folder is writable (a build tree, a portable install),
// otherwise $XDG_CONFIG_HOME/quendra/quendra.ini (default ~/.config), whose
// folder is created here so that the settings of an install in a read-only
// folder are kept. `writable` decides about the executable's folder.
QString ProgramIniPath(const QString &executablePath, const FolderWritableCheck &writable = FolderIsWritable);

// $XDG_CONFIG_HOME, or ~/.config when it is unset or empty.
QString ConfigHomePath();
