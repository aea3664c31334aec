#include "console/CaseInsensitiveReplace.h"

QString ReplaceIgnoringCase(const QString &text, const QString &before, const QString &after)
{
    // Qt would put `after` between every two characters for an empty text.
    if (before.isEmpty())
        return text;
    QString result = text;
    result.replace(before, after, Qt::CaseInsensitive);
    return result;
}
