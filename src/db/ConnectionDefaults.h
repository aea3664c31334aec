#pragma once

#include "common/InstallLayout.h"

#include <QString>

// The default passwords of the database kinds. They are settings, not part
// of the program: the defaults file "quendra-defaults.ini", section
// [Defaults], keys InterbasePassword, OraclePassword and MySqlPassword. A
// missing file or key gives an empty default.
struct ConnectionDefaults {
    QString interbasePassword;
    QString oraclePassword;
    QString mySqlPassword;
    QString fileName;   // the file the values came from; empty when none was found
};

inline const QString ConnectionDefaultsFileName = QStringLiteral("quendra-defaults.ini");

// Where the defaults file of a program whose executable lies in
// `executableFolder` is: the installed data folder of `layout` for an
// installed program, beside the executable otherwise (a build tree), and
// nowhere else: no parent folder, no source tree. The path also when the
// file is missing.
QString ConnectionDefaultsPath(const QString &executableFolder, const InstallLayout &layout);

// That path when the file is there, else empty.
QString FindConnectionDefaultsFile(const QString &executableFolder, const InstallLayout &layout);

// The values of one defaults file; all empty when it is missing or unreadable.
ConnectionDefaults LoadConnectionDefaults(const QString &fileName);

// The defaults file of the running program, read afresh on every call.
ConnectionDefaults InstalledConnectionDefaults();
