#pragma once

#include <QString>
#include <utility>
#include <functional>
#include <vector>

// The one reader of profile ini files, for the database chooser and
// quendra-batch alike: one row per entry of the section "Datenbanken" (name
// and kind suffix, in file order) and a working copy of the entries, in
// which scrambled passwords are decoded and keys without a suffix get ".ib".
// The file's entries are never changed; the chooser lets a file without the
// section gain an empty one.
class ProfileChoiceList
{
public:
    struct Row {
        QString name;
        QString suffix;   // ".ib", ".ora", ".ms" or ".my"
    };

    enum class MissingSection { Create, Leave };

    // Reads the file, in time in proportion to its size. Throws QuendraError
    // when an existing file cannot be read, when a scrambled password is not
    // made of decimal digits, or when `stopRequested` said true meanwhile.
    void load(const QString &iniFilePath, MissingSection missing = MissingSection::Create,
              const std::function<bool()> &stopRequested = {});

    const std::vector<Row> &rows() const { return m_rows; }
    // The connection text of a key from the working copy: keys are compared
    // without regard to letter case, the first match wins; empty when none.
    QString value(const QString &key) const;
    // The key a row is looked up by: its name followed by its suffix.
    static QString keyOf(const Row &row) { return row.name + row.suffix; }

    static QString sectionName() { return QStringLiteral("Datenbanken"); }
    // The message for a file without profiles.
    static QString noProfilesText();

private:
    void addEntry(const QString &key, const QString &value);

    std::vector<std::pair<QString, QString>> m_entries;
    std::vector<Row> m_rows;
};
