#include "db/SqlTransformer.h"

#include "db/SqlJoinRewriter.h"
#include "db/SqlLobRewriter.h"
#include "db/SqlTokenizer.h"

QString TransformSQL(const QString &statement, DatabaseKind kind, const QStringList &lobParams)
{
    if (kind != dkOracle)
        return statement;

    // Only the first word decides; a statement that starts with a
    // parenthesis or any other word is sent as it is.
    const QString firstToken = SqlTokenizer::GetToken(statement, 1).token;
    if (firstToken.compare(QLatin1String("select"), Qt::CaseInsensitive) == 0) {
        QString text = statement;
        // Each round handles the joins behind one "from" and returns the
        // position behind that "from"; 0 ends the rewrite.
        qsizetype start = 1;
        do {
            start = SqlJoinRewriter::RewriteJoins(text, start);
        } while (start != 0);
        return text;
    }
    if (firstToken.compare(QLatin1String("update"), Qt::CaseInsensitive) == 0
        || firstToken.compare(QLatin1String("insert"), Qt::CaseInsensitive) == 0)
        return SqlLobRewriter::RewriteLobStatement(statement, lobParams);
    return statement;
}
