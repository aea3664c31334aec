/*
 * Rewrites a statement for large-object parameters. For each entry whose type names a known
 * large-object kind, the first standalone ":NAME" marker is replaced by EMPTY_CLOB() or
 * EMPTY_BLOB(), and one returning clause is appended at the end.
 */
#include "db/SqlLobRewriter.h"

#include "db/LobKind.h"
#include "db/SqlTokenizer.h"

QString SqlLobRewriter::RewriteLobStatement(const QString &text, const QStringList &lobParams)
{
    QString result = text;
    QString columns;
    QString markers;
    for (const QString &entry : lobParams) {
        const qsizetype equals = entry.indexOf(u'=');
        // -1 means the entry has no '=', and 0 means the name is empty.
        if (equals <= 0)
            continue; // no name, or no type
        const QString name = entry.left(equals);
        const LobKind kind = LobKindFromName(entry.mid(equals + 1));
        if (kind == lkNone)
            continue;
        const QString marker = u':' + name;
        // A comma also delimits a marker here: "values (:A,:B)".
        const qsizetype position = SqlTokenizer::FindWord(result, marker, 1, u",");
        if (position == 0)
            continue;
        columns += name + QLatin1String(", ");
        markers += marker + QLatin1String(", ");
        result.replace(position - 1, marker.size(),
                       kind == lkCharacter ? QLatin1String("EMPTY_CLOB()") : QLatin1String("EMPTY_BLOB()"));
    }
    // chopped(2) drops the trailing ", ". When no entry matched, the text comes back unchanged.
    if (!columns.isEmpty())
        result += QLatin1String(" returning ") + columns.chopped(2) + QLatin1String(" into ") + markers.chopped(2);
    return result;
}
