#pragma once

#include <QString>

struct ProfileKeyParts {
    QString name;
    QString suffix;   // "", ".ib", ".ora" or ".ms", in lower case
};

// Splits a profile key into the profile name and its kind suffix
// (".ib", ".ora", ".ms"; ".my" is not known here and stays in the name).
ProfileKeyParts SplitProfileKey(const QString &key);

// A scrambled password field ("#" followed by three digits per byte) back to
// the plain password. Throws QuendraError when a group is not a number.
QString DecodeProfilePassword(const QString &field);
