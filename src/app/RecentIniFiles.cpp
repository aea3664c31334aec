/*
 * Keeps the recent-files slots in a fixed array, moves a used path to the front, and reads or
 * writes the slots as numbered keys of a per-user ini section.
 */
#include "app/RecentIniFiles.h"

#include "common/IniFile.h"

QStringList RecentIniFiles::paths() const
{
    QStringList result;
    for (const QString &path : m_slots)
        result.append(path);
    return result;
}

void RecentIniFiles::update(const QString &path)
{
    if (path.isEmpty())
        return;
    for (int i = 0; i < SlotCount; ++i) {
        if (m_slots[static_cast<size_t>(i)] != path)
            continue;
        // The old occurrence disappears: the slots below it move up one place.
        for (int k = i; k < SlotCount - 1; ++k)
            m_slots[static_cast<size_t>(k)] = m_slots[static_cast<size_t>(k + 1)];
        break;
    }
    // Shifts every slot down one place and drops the last; after a removal, the duplicated last
    // entry is what drops. Example: [A..I] updated with C first becomes [A,B,D..I,I], then
    // [C,A,B,D..I].
    for (int k = SlotCount - 2; k >= 0; --k)
        m_slots[static_cast<size_t>(k + 1)] = m_slots[static_cast<size_t>(k)];
    m_slots[0] = path;
}

void RecentIniFiles::load(const IniFile &ini, const QString &userName)
{
    const QString section = sectionName(userName);
    for (int k = 0; k < SlotCount; ++k)
        m_slots[static_cast<size_t>(k)] = ini.value(section, QString::number(k));
}

void RecentIniFiles::save(IniFile &ini, const QString &userName) const
{
    const QString section = sectionName(userName);
    for (int k = 0; k < SlotCount; ++k)
        ini.setValue(section, QString::number(k), m_slots[static_cast<size_t>(k)]);
}

QString RecentIniFiles::sectionName(const QString &userName)
{
    return QStringLiteral("LastINI_") + userName;
}

QString RecentIniFiles::menuCaption(int index, const QString &path)
{
    // Index 0 and path x give "&1 x".
    return QLatin1Char('&') + QString::number(index + 1) + QLatin1Char(' ') + path;
}
