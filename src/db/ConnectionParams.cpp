/*
 * Keeps the parameters as an ordered vector of name/value pairs. Every lookup is a linear,
 * case-insensitive scan, so a name appears at most once whatever its spelling. Apart from clear,
 * setValue is the only writer.
 */
#include "db/ConnectionParams.h"

#include <algorithm>

namespace {

auto findEntry(std::vector<std::pair<QString, QString>> &entries, const QString &name)
{
    return std::find_if(entries.begin(), entries.end(), [&](const auto &entry) {
        return entry.first.compare(name, Qt::CaseInsensitive) == 0;
    });
}

} // namespace

void ConnectionParams::setValue(const QString &name, const QString &value)
{
    auto it = findEntry(m_entries, name);
    // Removing an absent name does nothing.
    if (value.isEmpty()) {
        if (it != m_entries.end())
            m_entries.erase(it);
        return;
    }
    if (it == m_entries.end()) {
        m_entries.emplace_back(name, value);
        return;
    }
    // The entry keeps its place; the name takes the spelling of the last assignment.
    it->first = name;
    it->second = value;
}

QString ConnectionParams::value(const QString &name) const
{
    for (const auto &entry : m_entries) {
        if (entry.first.compare(name, Qt::CaseInsensitive) == 0)
            return entry.second;
    }
    return QString();
}

bool ConnectionParams::contains(const QString &name) const
{
    return std::any_of(m_entries.begin(), m_entries.end(), [&](const auto &entry) {
        return entry.first.compare(name, Qt::CaseInsensitive) == 0;
    });
}

QStringList ConnectionParams::toStringList() const
{
    QStringList lines;
    lines.reserve(qsizetype(m_entries.size()));
    for (const auto &entry : m_entries)
        lines.append(entry.first + u'=' + entry.second);
    return lines;
}
