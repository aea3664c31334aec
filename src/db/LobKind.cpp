/*
 * Maps the large-object kinds to the type names ORACLOB and ORABLOB and back; an unknown kind
 * gives an empty name and an unknown name gives lkNone.
 */
#include "db/LobKind.h"

QString LobTypeName(int lobKind)
{
    switch (lobKind) {
    case lkCharacter:
        return QStringLiteral("ORACLOB");
    case lkBinary:
        return QStringLiteral("ORABLOB");
    default:
        return {};
    }
}

LobKind LobKindFromName(const QString &name)
{
    if (name.compare(QLatin1String("ORACLOB"), Qt::CaseInsensitive) == 0)
        return lkCharacter;
    if (name.compare(QLatin1String("ORABLOB"), Qt::CaseInsensitive) == 0)
        return lkBinary;
    return lkNone;
}
