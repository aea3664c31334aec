#pragma once

#include <QString>

// The default passwords of the database kinds. They are settings, not part
// of the program: the defaults file "quendra-defaults.ini", section
// [Defaults], keys InterbasePassword, OraclePassword and MySqlPassword,
// installed beside the program. A missing file or key gives an empty default.
struct ConnectionDefaults {
    QString interbasePassword;
    QString oraclePassword;
    QString mySqlPassword;
    QString fileName;   // the file the values came from; empty when none was found
};

inline const QString ConnectionDefaultsFileName = QStringLiteral("quendra-defaults.ini");

// Where the defaults file is: the executable's folder, then up to three of
// its parent folders (a build tree keeps the programs in subfolders), then
// `fallbackFolder` (the source tree's share/ in a build tree). Empty when
// none of them holds the file.
QString FindConnectionDefaultsFile(const QString &executableFolder, const QString &fallbackFolder);

// The values of one defaults file; all empty when it is missing or unreadable.
ConnectionDefaults LoadConnectionDefaults(const QString &fileName);

// The defaults file of the running program, read afresh on every call.
ConnectionDefaults InstalledConnectionDefaults();
