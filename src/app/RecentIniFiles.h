#pragma once

#include <QString>
#include <QStringList>
#include <array>

class IniFile;

// The nine most recently used profile ini files, slot 0 the newest. An empty
// slot is a free one. Kept per user in the program ini, section "LastINI_"
// and the user name, keys "0" to "8".
class RecentIniFiles
{
public:
    static constexpr int SlotCount = 9;

    const QString &slot(int index) const { return m_slots.at(static_cast<size_t>(index)); }
    void setSlot(int index, const QString &path) { m_slots.at(static_cast<size_t>(index)) = path; }
    QStringList paths() const;

    // Puts a path at the front: a path already listed (exact, case-sensitive
    // comparison) moves there and the others keep their order; a new one
    // enters at the front and the oldest drops out. An empty path changes nothing.
    void update(const QString &path);

    // Missing keys give empty slots.
    void load(const IniFile &ini, const QString &userName);
    // Writes all nine keys, empty ones too.
    void save(IniFile &ini, const QString &userName) const;

    static QString sectionName(const QString &userName);
    // The menu caption of a slot: "&1 " to "&9 " followed by the path.
    static QString menuCaption(int index, const QString &path);

private:
    std::array<QString, SlotCount> m_slots;
};
