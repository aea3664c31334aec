#pragma once

#include <QList>
#include <QString>

// The console's statement history: newest entry first, each with the text
// the list shows and the full text it recalls. No limit on the number of
// entries; it lives in memory only.
class ConsoleHistory
{
public:
    // Texts longer than this are listed with their start and "...".
    static constexpr int DisplayLength = 250;

    struct Entry {
        QString display;
        QString full;
    };

    // Removes every entry with exactly this full text and puts it on top.
    void add(const QString &fullText);
    int count() const { return int(m_entries.size()); }
    const Entry &entry(int index) const { return m_entries.at(index); }
    const QList<Entry> &entries() const { return m_entries; }

    static QString displayText(const QString &fullText);

private:
    QList<Entry> m_entries;
};
