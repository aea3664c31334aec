#pragma once

#include <QString>

// One profile of a profile file, ready for PrepareConnection: its kind
// suffix and its connection text with a scrambled password already decoded.
struct BatchProfile {
    QString key;
    QString suffix;
    QString connectionText;
};

// Reads the entries of [Datenbanken] of `fileName` and picks the one named
// `name` (the profile name or the whole key, letter case ignored), or the
// only one when `name` is empty. The key is split as the database chooser
// splits it (".ib", ".ora", ".ms"; no suffix means Interbase). Throws
// BatchUsageError when the choice is ambiguous or the name unknown (the
// message lists the profiles), QuendraError when the file cannot be read,
// holds no profile or a scrambled password is malformed.
BatchProfile ChooseBatchProfile(const QString &fileName, const QString &name);

// The connection text with its password field decoded when it holds the
// scrambled form ("#" and three digits per byte); otherwise unchanged.
QString DecodedConnectionText(const QString &suffix, const QString &connectionText);
