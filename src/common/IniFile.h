#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

// An ini file with the Windows rules the program relies on: section and key
// names match without regard to letter case, the first match wins, entries
// keep file order, values are trimmed, new keys go to the end of their
// section, lines end in CR LF. Read as UTF-8 when the file is valid UTF-8,
// otherwise as Windows-1252; written back in the encoding read (a new file
// is UTF-8). Comment lines and lines outside sections are kept as they are.
class IniFile
{
public:
    explicit IniFile(QString fileName);

    const QString &fileName() const { return m_fileName; }

    // Loads the file; a missing file is an empty ini. Returns false (with
    // errorText()) only when an existing file cannot be read, or when the
    // stop check said so while a large file was read.
    bool load();
    // Asked now and then while a file is read: true stops reading it
    // (Ctrl+C while quendra-batch reads a profile file of millions of lines).
    void setStopCheck(std::function<bool()> check) { m_stopRequested = std::move(check); }
    // Writes the whole file to a temporary file beside it and renames it into
    // place. Returns false with errorText() on failure; the old file is then untouched.
    bool save();
    QString errorText() const { return m_errorText; }

    QStringList sections() const;
    bool sectionExists(const QString &section) const;
    // Keys of a section in file order (with the spelling of the file).
    QStringList keys(const QString &section) const;
    // (key, value) pairs of a section in file order.
    std::vector<std::pair<QString, QString>> entries(const QString &section) const;
    // Every entry line of a section, in file order, also a key that repeats
    // an earlier one (in any letter case) and the lines under a later repeat
    // of the section header: what an editor must show to keep the file whole.
    std::vector<std::pair<QString, QString>> allEntries(const QString &section) const;

    bool contains(const QString &section, const QString &key) const;
    QString value(const QString &section, const QString &key, const QString &defaultValue = QString()) const;
    int intValue(const QString &section, const QString &key, int defaultValue) const;
    bool boolValue(const QString &section, const QString &key, bool defaultValue) const;

    // Changes the first matching entry, or appends the key to its section
    // (creating the section at the end of the file). Throws QuendraError when
    // a name or the value cannot stand in an ini line (a line break, a key
    // holding "=" or starting with "[" or ";", a section name holding "]").
    void setValue(const QString &section, const QString &key, const QString &value);
    void setIntValue(const QString &section, const QString &key, int value);
    void setBoolValue(const QString &section, const QString &key, bool value);
    void removeKey(const QString &section, const QString &key);
    void removeSection(const QString &section);
    // Replaces every entry of a section by `entries`, in their order, where
    // the section stands (a missing section is added at the end). Comment
    // lines in front of its first entry and blank lines at its end stay; a
    // later repeat of the section header goes. An entry equal to the one
    // at its place before keeps its line as written. Throws QuendraError,
    // leaving the file unchanged, when a key or value cannot be stored.
    void replaceSectionEntries(const QString &section, const std::vector<std::pair<QString, QString>> &entries);

    bool isUtf8() const { return m_utf8; }

private:
    struct Line {
        QString text;      // the line as written to the file
        QString key;       // empty for non-entry lines
        QString value;
    };
    struct Section {
        QString name;
        QString headerText;
        bool isPreamble = false;   // the lines before the first section header
        std::vector<Line> lines;
    };

    Section *findSection(const QString &name);
    const Section *findSection(const QString &name) const;
    Section *findOrAppendSection(const QString &name);
    const Line *findEntry(const QString &section, const QString &key) const;
    // False when the stop check stopped it.
    bool parse(const QString &text);
    QString compose() const;

    QString m_fileName;
    QString m_errorText;
    std::vector<Section> m_sections;
    bool m_utf8 = true;
    bool m_bom = false;
    std::function<bool()> m_stopRequested;
};
