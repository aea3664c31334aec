/*
 * Keeps one dialog's connection history as a list of texts with passwords in clear. load reads the
 * user's ini section and turns each stored password back to clear; add moves a text to the top
 * without case-only duplicates and trims the list; save rewrites the whole section with the
 * passwords scrambled again. The password field's position comes from the kind suffix given at
 * construction.
 */
#include "profiles/ConnectionHistory.h"

#include "common/ConnectionTextFields.h"
#include "common/Error.h"
#include "common/IniFile.h"
#include "db/KindSuffix.h"
#include "profiles/ProfileKey.h"

namespace {

// Only A to Z are shifted by the fixed code-unit offset, so u'Q' becomes u'q' while letters such
// as u'Ä' stay as they are.
char16_t asciiLower(char16_t c)
{
    return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + (u'a' - u'A')) : c;
}

// Letter case is ignored for A to Z only, as the history always did.
bool equalIgnoringAsciiCase(const QString &a, const QString &b)
{
    // Code units are compared one by one, so texts of different lengths can never match.
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (asciiLower(a[i].unicode()) != asciiLower(b[i].unicode()))
            return false;
    }
    return true;
}

} // namespace

ConnectionHistory::ConnectionHistory(QString sectionPrefix, QString suffix)
    : m_prefix(std::move(sectionPrefix)), m_suffix(std::move(suffix))
{
}

void ConnectionHistory::load(const IniFile &ini, const QString &userName)
{
    // Cleared first, so a second load replaces the list instead of adding to it.
    m_entries.clear();
    const QString section = sectionName(userName);
    for (const QString &key : ini.keys(section)) {
        const QString stored = ini.value(section, key);
        if (!stored.isEmpty())
            m_entries.append(clearForm(stored));
    }
}

void ConnectionHistory::add(const QString &connectionText)
{
    if (connectionText.isEmpty())
        return;
    // Only the first equal entry is removed; a loaded list that already held two of them keeps the
    // second.
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        if (equalIgnoringAsciiCase(m_entries[i], connectionText)) {
            m_entries.removeAt(i);
            break;
        }
    }
    m_entries.prepend(connectionText);
    // With 25 entries, adding a 26th text pushes the oldest to index 25, and that entry is
    // dropped.
    while (m_entries.size() > MaxEntries)
        m_entries.removeAt(MaxEntries);
}

void ConnectionHistory::save(IniFile &ini, const QString &userName) const
{
    const QString section = sectionName(userName);
    // The section is erased first, so keys left from a longer earlier list do not stay behind.
    ini.removeSection(section);
    // The key grows only for written entries, so the keys have no gaps: if the second of three
    // entries is skipped, the others are stored under "1" and "2".
    int key = 0;
    for (const QString &entry : m_entries) {
        QString stored;
        try {
            stored = storedForm(entry);
        } catch (const QuendraError &) {
            continue;
        }
        ini.setValue(section, QString::number(++key), stored);
    }
}

QString ConnectionHistory::displayText(int index) const
{
    // index must be a valid position in the list.
    return ConnectionTextFields::masked(m_entries.at(index), KindSuffix::fromSuffixOrInterbase(m_suffix).passwordField());
}

QString ConnectionHistory::storedForm(const QString &connectionText) const
{
    ConnectionTextFields fields(connectionText);
    const int index = KindSuffix::fromSuffixOrInterbase(m_suffix).passwordField();
    const QString password = fields.value(index);
    // An empty password has nothing to scramble, so the text is kept unchanged.
    if (password.isEmpty())
        return connectionText;
    fields.setRawText(index, EncodeProfilePassword(password));
    return fields.text();
}

QString ConnectionHistory::clearForm(const QString &storedText) const
{
    ConnectionTextFields fields(storedText);
    const int index = KindSuffix::fromSuffixOrInterbase(m_suffix).passwordField();
    const QString field = fields.value(index);
    // Only a field starting with "#" is taken as scrambled; a field that fails to decode also
    // leaves the text as stored.
    if (!field.startsWith(QLatin1Char('#')))
        return storedText;
    try {
        fields.setValue(index, DecodeProfilePassword(field));
    } catch (const QuendraError &) {
        return storedText;
    }
    return fields.text();
}
