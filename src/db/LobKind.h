#pragma once

#include <QString>

// Large-object kinds of the table import, with their type names for the
// dialect rewrite.
enum LobKind { lkCharacter = 0, lkBinary = 1, lkNone = 2 };

// 0 -> "ORACLOB", 1 -> "ORABLOB", anything else -> empty.
QString LobTypeName(int lobKind);
// "ORACLOB" -> lkCharacter, "ORABLOB" -> lkBinary (any letter case), else lkNone.
LobKind LobKindFromName(const QString &name);
