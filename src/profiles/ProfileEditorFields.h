#pragma once

#include <QString>
#include <QStringList>

// What the input fields of the profile editor hold: the name, the fields of
// the four kinds' tabs, which tabs are shown and which one is active.
struct ProfileEditorFields {
    QString name;

    QString ibServer;
    QString ibFilename;
    QString ibUser;
    QString ibPass;

    // -1: no access type chosen; 0: server, port and SID; 1: listener name.
    int oraAccessType = -1;
    QString oraListener;
    QString oraServer;
    QString oraPort;
    QString oraSid;
    QString oraUser;
    QString oraPass;

    QString msServer;
    QString msDatabase;
    QString msUser;
    QString msPass;

    QString myServer;   // host, or host:port
    QString myDatabase;
    QString myUser;
    QString myPass;

    QStringList visibleTypes;   // type names of the tabs shown
    QString activeType;         // type name of the active tab

    // The password field of the active tab.
    const QString &activePassword() const;

    bool operator==(const ProfileEditorFields &) const = default;
};
