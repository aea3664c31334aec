#pragma once

#include <QString>

struct ProfileKeyParts {
    QString name;
    QString suffix;   // "", ".ib", ".ora", ".ms" or ".my", in lower case
};

// Splits a profile key into the profile name and its kind suffix
// (".ib", ".ora", ".ms", ".my"): a MySQL profile is chosen and edited like
// the others, so that a MySQL database can be opened from a profile file.
ProfileKeyParts SplitProfileKey(const QString &key);

// A scrambled password field ("#" followed by three digits per byte) back to
// the plain password. Throws QuendraError when a group is not a number.
// A field that does not start with "#" is no scrambled form and comes back
// unchanged.
QString DecodeProfilePassword(const QString &field);

// The stored form of a password: "#" and three digits per scrambled
// Windows-1252 byte. An empty password stays empty, so that an empty field
// keeps meaning "the kind's default password". Throws QuendraError when the
// password holds a character that Windows-1252 cannot hold.
QString EncodeProfilePassword(const QString &password);
