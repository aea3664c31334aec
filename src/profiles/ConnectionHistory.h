#pragma once

#include <QString>
#include <QStringList>

class IniFile;

// The history of one per-kind open dialog: the last 25 connection texts the
// user confirmed, newest first, per user in the program ini (section: the
// dialog's prefix and the user name; keys "1", "2", ... in list order).
// The password field is stored scrambled ("#" and three digits per byte,
// the form profile files use) and held here in clear, for the edit only;
// lists show it masked.
class ConnectionHistory
{
public:
    static constexpr int MaxEntries = 25;

    // `sectionPrefix` e.g. "LastIBDB_"; `suffix` the kind suffix that says
    // which field is the password.
    ConnectionHistory(QString sectionPrefix, QString suffix);

    QString sectionName(const QString &userName) const { return m_prefix + userName; }

    // Reads the section's keys in file order; empty values are skipped.
    // A stored password that is not in the scrambled form is taken as it
    // stands (histories written before the scrambling).
    void load(const IniFile &ini, const QString &userName);

    // Puts a text at the top: an entry equal to it without regard to the
    // case of ASCII letters goes first, then the list is cut to 25 entries.
    // An empty text changes nothing.
    void add(const QString &connectionText);

    // Erases the section and writes the entries in list order under "1" to
    // "n". An entry whose password cannot be scrambled (a character outside
    // Windows-1252) is not written, so no password is stored in clear.
    void save(IniFile &ini, const QString &userName) const;

    const QStringList &entries() const { return m_entries; }
    // The entry as the list shows it: the password field masked.
    QString displayText(int index) const;

    // The stored and the clear form of one connection text.
    QString storedForm(const QString &connectionText) const;
    QString clearForm(const QString &storedText) const;

private:
    QString m_prefix;
    QString m_suffix;
    QStringList m_entries;
};
