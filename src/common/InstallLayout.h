#pragma once

#include <QString>

// Where an installed program keeps its files, fixed when it is built
// (CMAKE_INSTALL_PREFIX with the GNU install folders): the executables'
// folder (/usr/bin) and the program's data folder (/usr/share/quendra, with
// the defaults file and the translations). A program is installed when its
// executable lies in that executables' folder; anywhere else (a build tree)
// it keeps its files beside the executable.
struct InstallLayout {
    QString binFolder;
    QString dataFolder;

    // The layout this build installs into.
    static InstallLayout built();

    // Whether `executableFolder` is the installed executables' folder (both
    // compared with links resolved; /bin and /usr/bin are one folder on a
    // merged /usr).
    bool isInstalled(const QString &executableFolder) const;

    // The folder of the program's data files for an executable in
    // `executableFolder`: the data folder when installed, else that folder.
    QString dataFolderFor(const QString &executableFolder) const;
};

// The folder of the running executable (also without an application object).
QString RunningExecutableFolder();
