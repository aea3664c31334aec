/*
 * Maps between the editor's type names and key suffixes through one four-entry table. Both
 * directions scan it linearly with exact comparison and return the empty text when nothing
 * matches.
 */
#include "profiles/ProfileTypeName.h"

#include <array>
#include <utility>

namespace {

const std::array<std::pair<QString, QString>, 4> &typesAndSuffixes()
{
    // Built once, on the first call, and shared by both lookups.
    static const std::array<std::pair<QString, QString>, 4> table = {{
        {ProfileTypeName::Interbase, QStringLiteral(".ib")},
        {ProfileTypeName::Oracle, QStringLiteral(".ora")},
        {ProfileTypeName::MicrosoftSql, QStringLiteral(".ms")},
        {ProfileTypeName::MySql, QStringLiteral(".my")},
    }};
    return table;
}

} // namespace

QString TypeNameToSuffix(const QString &typeName)
{
    for (const auto &[type, suffix] : typesAndSuffixes()) {
        if (type == typeName)
            return suffix;
    }
    return QString();
}

QString SuffixToTypeName(const QString &suffix)
{
    for (const auto &[type, knownSuffix] : typesAndSuffixes()) {
        if (knownSuffix == suffix)
            return type;
    }
    return QString();
}

QString StoredSuffixOfType(const QString &typeName)
{
    // Interbase is the kind of a key without suffix, so the editor writes none.
    if (typeName == ProfileTypeName::Interbase)
        return QString();
    // A type name the table lacks also gives the empty text here, so the result looks the same as
    // for Interbase.
    return TypeNameToSuffix(typeName);
}
