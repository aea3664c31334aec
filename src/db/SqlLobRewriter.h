#pragma once

#include <QString>
#include <QStringList>

// Prepares an insert or update with large-object parameters for Oracle: each
// marker of such a parameter becomes an empty large object, and a
// "returning ... into ..." clause hands the objects back to the same
// parameters, through which the caller then writes the values.
class SqlLobRewriter
{
public:
    // `lobParams` holds entries "NAME=ORACLOB" or "NAME=ORABLOB" (name without
    // its colon); entries with any other type are ignored. Only the first
    // marker ":NAME" standing on its own is replaced, and the returning
    // clause names the parameter as its column, so a caller names every
    // large-object parameter after its column.
    static QString RewriteLobStatement(const QString &text, const QStringList &lobParams);
};
