#pragma once

#include <QString>

// The type names the profile editor lists its profiles under, and the kind
// suffixes of the profile keys they stand for: "Interbase" ".ib",
// "Oracle" ".ora", "Microsoft SQL" ".ms", "MySQL" ".my". Both directions compare exactly
// (letter case counts); anything else gives the empty text.
namespace ProfileTypeName {
inline const QString Interbase = QStringLiteral("Interbase");
inline const QString Oracle = QStringLiteral("Oracle");
inline const QString MicrosoftSql = QStringLiteral("Microsoft SQL");
inline const QString MySql = QStringLiteral("MySQL");
} // namespace ProfileTypeName

QString TypeNameToSuffix(const QString &typeName);
QString SuffixToTypeName(const QString &suffix);

// The suffix a profile of that type gets in the file: Interbase none,
// Oracle ".ora", Microsoft SQL ".ms", MySQL ".my".
QString StoredSuffixOfType(const QString &typeName);
