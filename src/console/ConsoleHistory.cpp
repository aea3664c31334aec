/*
 * Keeps the history newest first without two entries of the same full text.
 */
#include "console/ConsoleHistory.h"

#include <algorithm>

QString ConsoleHistory::displayText(const QString &fullText)
{
    if (fullText.size() <= DisplayLength)
        return fullText;
    // A 300-character text is listed as its first 250 characters followed by "...".
    return fullText.left(DisplayLength) + QStringLiteral("...");
}

void ConsoleHistory::add(const QString &fullText)
{
    m_entries.removeIf([&fullText](const Entry &entry) { return entry.full == fullText; });
    m_entries.prepend(Entry{displayText(fullText), fullText});
}
