#include "common/IniFile.h"

#include "common/Error.h"
#include "common/Windows1252.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>

#include <algorithm>

// Values are taken as they stand between the "=" and the line end, blanks
// around them trimmed. Unlike the Windows functions we do NOT strip one pair
// of enclosing double quotes: connection texts are ";"-separated fields with
// their own quoting ("db";user;"pw"), and stripping the outer pair would turn
// that into db";user;"pw. The raw text is what those readers need.

namespace {

const QByteArray kUtf8Bom("\xEF\xBB\xBF");

bool isBlank(QChar c) { return c == u' ' || c == u'\t'; }

// Trims blanks and tabs only: other white space (a no-break space, say) is
// part of the value.
QStringView trimBlanks(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}

bool sameName(QStringView a, QStringView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool hasLineBreak(QStringView text)
{
    return text.contains(u'\r') || text.contains(u'\n');
}

void checkStorable(const QString &section, const QString &key, const QString &value)
{
    const QStringView trimmedKey = trimBlanks(key);
    if (hasLineBreak(section) || section.contains(u']'))
        throw QuendraError(
            QCoreApplication::translate(
                "IniFile", "Der Abschnittsname \u201E%1\u201C kann nicht in einer Inidatei gespeichert werden.")
                .arg(section));
    if (trimmedKey.isEmpty() || hasLineBreak(key) || key.contains(u'=')
        || trimmedKey.startsWith(u'[') || trimmedKey.startsWith(u';'))
        throw QuendraError(
            QCoreApplication::translate(
                "IniFile", "Der Schl\u00FCssel \u201E%1\u201C kann nicht in einer Inidatei gespeichert werden.")
                .arg(key));
    if (hasLineBreak(value))
        throw QuendraError(
            QCoreApplication::translate("IniFile",
                                        "Der Wert f\u00FCr \u201E%1\u201C enth\u00E4lt einen Zeilenumbruch und kann "
                                        "nicht in einer Inidatei gespeichert werden.")
                .arg(key));
}

// Reads the whole text as a whole number; leading and trailing blanks allowed.
bool parseInt(QStringView text, int &result)
{
    bool ok = false;
    const int v = trimBlanks(text).toInt(&ok, 10);
    if (ok)
        result = v;
    return ok;
}

} // namespace

IniFile::IniFile(QString fileName)
    : m_fileName(std::move(fileName))
{
}

bool IniFile::load()
{
    m_errorText.clear();
    const QFileInfo info(m_fileName);
    if (!info.exists()) {
        m_sections.clear();
        m_utf8 = true;
        m_bom = false;
        return true;
    }
    if (info.isDir()) {
        m_errorText = QCoreApplication::translate(
                          "IniFile", "Die Inidatei \u201E%1\u201C konnte nicht gelesen werden: Es ist ein Ordner.")
                          .arg(m_fileName);
        return false;
    }
    QFile file(m_fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        m_errorText
            = QCoreApplication::translate("IniFile", "Die Inidatei \u201E%1\u201C konnte nicht gelesen werden: %2")
                  .arg(m_fileName, file.errorString());
        return false;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        m_errorText
            = QCoreApplication::translate("IniFile", "Die Inidatei \u201E%1\u201C konnte nicht gelesen werden: %2")
                  .arg(m_fileName, file.errorString());
        return false;
    }

    bool utf8 = true;
    QString text = Windows1252::decodeUtf8OrWindows1252(bytes, &utf8);
    m_utf8 = utf8;
    m_bom = bytes.startsWith(kUtf8Bom);
    // A BOM in front of text that is not valid UTF-8 (an editor's BOM, then
    // Windows-1252 lines appended) is still a BOM, not part of the first
    // line; it is written back as it was.
    if (m_bom && !utf8)
        text.remove(0, kUtf8Bom.size());
    if (!parse(text)) {
        m_sections.clear();
        m_errorText = QCoreApplication::translate("IniFile", "Das Lesen der Inidatei \u201E%1\u201C wurde abgebrochen.")
                          .arg(m_fileName);
        return false;
    }
    return true;
}

bool IniFile::parse(const QString &text)
{
    m_sections.clear();

    // Lines end in CR LF, LF or a lone CR.
    QList<QStringView> rawLines;
    const QStringView all(text);
    qsizetype start = 0;
    for (qsizetype i = 0; i < all.size(); ++i) {
        if (all[i] == u'\n' || all[i] == u'\r') {
            rawLines << all.sliced(start, i - start);
            if (all[i] == u'\r' && i + 1 < all.size() && all[i + 1] == u'\n')
                ++i;
            start = i + 1;
        }
    }
    if (start < all.size())
        rawLines << all.sliced(start);

    // How many lines are read between two questions to the stop check.
    constexpr qsizetype LinesPerStopCheck = 4096;
    qsizetype lineNumber = 0;
    for (const QStringView raw : rawLines) {
        if (++lineNumber % LinesPerStopCheck == 0 && m_stopRequested && m_stopRequested())
            return false;
        const QStringView trimmed = trimBlanks(raw);
        if (trimmed.startsWith(u'[')) {
            Section section;
            const qsizetype close = trimmed.indexOf(u']');
            section.name = trimBlanks(close < 0 ? trimmed.sliced(1) : trimmed.sliced(1, close - 1)).toString();
            section.headerText = raw.toString();
            m_sections.push_back(std::move(section));
            continue;
        }
        if (m_sections.empty()) {
            Section preamble;
            preamble.isPreamble = true;
            m_sections.push_back(std::move(preamble));
        }
        Line line;
        line.text = raw.toString();
        const qsizetype equals = raw.indexOf(u'=');
        if (!trimmed.startsWith(u';') && equals >= 0) {
            const QStringView key = trimBlanks(raw.first(equals));
            if (!key.isEmpty()) {
                line.key = key.toString();
                line.value = trimBlanks(raw.sliced(equals + 1)).toString();
            }
        }
        m_sections.back().lines.push_back(std::move(line));
    }
    return true;
}

QString IniFile::compose() const
{
    QString text;
    const QLatin1StringView lineEnd("\r\n");
    for (const Section &section : m_sections) {
        if (!section.isPreamble)
            text += section.headerText + lineEnd;
        for (const Line &line : section.lines)
            text += line.text + lineEnd;
    }
    return text;
}

bool IniFile::save()
{
    m_errorText.clear();
    const QString text = compose();

    // A Windows-1252 file stays one unless a value needs a character it has
    // no byte for; then the file becomes UTF-8 rather than lose the character.
    QByteArray bytes;
    bool writeUtf8 = m_utf8;
    if (!writeUtf8 && !Windows1252::encode(text, bytes))
        writeUtf8 = true;
    if (writeUtf8)
        bytes = text.toUtf8();
    if (m_bom)
        bytes.prepend(kUtf8Bom);

    QSaveFile file(m_fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        m_errorText
            = QCoreApplication::translate("IniFile", "Die Inidatei \u201E%1\u201C konnte nicht geschrieben werden: %2")
                  .arg(m_fileName, file.errorString());
        file.cancelWriting();
        return false;
    }
    m_utf8 = writeUtf8;
    return true;
}

IniFile::Section *IniFile::findSection(const QString &name)
{
    const QStringView wanted = trimBlanks(name);
    for (Section &section : m_sections) {
        if (!section.isPreamble && sameName(section.name, wanted))
            return &section;
    }
    return nullptr;
}

const IniFile::Section *IniFile::findSection(const QString &name) const
{
    return const_cast<IniFile *>(this)->findSection(name);
}

// A section written for the first time goes to the end of the file.
IniFile::Section *IniFile::findOrAppendSection(const QString &name)
{
    if (Section *found = findSection(name))
        return found;
    Section created;
    created.name = trimBlanks(name).toString();
    created.headerText = QLatin1Char('[') + created.name + QLatin1Char(']');
    m_sections.push_back(std::move(created));
    return &m_sections.back();
}

const IniFile::Line *IniFile::findEntry(const QString &section, const QString &key) const
{
    const Section *s = findSection(section);
    if (!s)
        return nullptr;
    const QStringView wanted = trimBlanks(key);
    for (const Line &line : s->lines) {
        if (!line.key.isEmpty() && sameName(line.key, wanted))
            return &line;
    }
    return nullptr;
}

QStringList IniFile::sections() const
{
    QStringList names;
    for (const Section &section : m_sections) {
        if (section.isPreamble)
            continue;
        // A section that appears twice is one section, found at its first place.
        if (findSection(section.name) == &section)
            names << section.name;
    }
    return names;
}

bool IniFile::sectionExists(const QString &section) const
{
    return findSection(section) != nullptr;
}

QStringList IniFile::keys(const QString &section) const
{
    QStringList result;
    for (const auto &entry : entries(section))
        result << entry.first;
    return result;
}

std::vector<std::pair<QString, QString>> IniFile::entries(const QString &section) const
{
    // A key that appears twice is listed once, with the value of its first
    // occurrence, as value() reads it.
    // The keys met so far are kept case-folded, which is how names are
    // compared, so that a section of many entries is listed in linear time.
    std::vector<std::pair<QString, QString>> result;
    const Section *s = findSection(section);
    if (!s)
        return result;
    QSet<QString> seen;
    seen.reserve(qsizetype(s->lines.size()));
    for (const Line &line : s->lines) {
        if (line.key.isEmpty())
            continue;
        const QString folded = line.key.toCaseFolded();
        if (seen.contains(folded))
            continue;
        seen.insert(folded);
        result.emplace_back(line.key, line.value);
    }
    return result;
}

std::vector<std::pair<QString, QString>> IniFile::allEntries(const QString &section) const
{
    std::vector<std::pair<QString, QString>> result;
    const QStringView wanted = trimBlanks(section);
    for (const Section &s : m_sections) {
        if (s.isPreamble || !sameName(s.name, wanted))
            continue;
        for (const Line &line : s.lines) {
            if (!line.key.isEmpty())
                result.emplace_back(line.key, line.value);
        }
    }
    return result;
}

bool IniFile::contains(const QString &section, const QString &key) const
{
    return findEntry(section, key) != nullptr;
}

QString IniFile::value(const QString &section, const QString &key, const QString &defaultValue) const
{
    const Line *line = findEntry(section, key);
    return line ? line->value : defaultValue;
}

int IniFile::intValue(const QString &section, const QString &key, int defaultValue) const
{
    const Line *line = findEntry(section, key);
    int result = defaultValue;
    if (line && parseInt(line->value, result))
        return result;
    return defaultValue;
}

bool IniFile::boolValue(const QString &section, const QString &key, bool defaultValue) const
{
    const Line *line = findEntry(section, key);
    if (!line)
        return defaultValue;
    const QString &v = line->value;
    if (sameName(v, u"true") || sameName(v, u"ja"))
        return true;
    if (sameName(v, u"false") || sameName(v, u"nein"))
        return false;
    // Any whole number counts: 0 is false, every other number true.
    int number = 0;
    if (parseInt(v, number))
        return number != 0;
    return defaultValue;
}

void IniFile::setValue(const QString &section, const QString &key, const QString &value)
{
    checkStorable(section, key, value);
    const QString trimmedKey = trimBlanks(key).toString();

    Section *s = findOrAppendSection(section);

    for (Line &line : s->lines) {
        if (!line.key.isEmpty() && sameName(line.key, trimmedKey)) {
            // An unchanged value keeps its line exactly as it stands.
            if (line.value != value) {
                line.value = value;
                line.text = line.key + QLatin1Char('=') + value;
            }
            return;
        }
    }

    // A new key goes behind the last non-blank line of its section, so that
    // the blank lines that set sections apart stay at the section's end.
    Line added;
    added.key = trimmedKey;
    added.value = value;
    added.text = trimmedKey + QLatin1Char('=') + value;
    auto insertAt = s->lines.begin();
    for (auto it = s->lines.begin(); it != s->lines.end(); ++it) {
        if (!trimBlanks(it->text).isEmpty())
            insertAt = it + 1;
    }
    s->lines.insert(insertAt, std::move(added));
}

void IniFile::setIntValue(const QString &section, const QString &key, int value)
{
    setValue(section, key, QString::number(value));
}

void IniFile::setBoolValue(const QString &section, const QString &key, bool value)
{
    setValue(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniFile::removeKey(const QString &section, const QString &key)
{
    // Every occurrence goes, so that the key is really gone afterwards.
    Section *s = findSection(section);
    if (!s)
        return;
    const QStringView wanted = trimBlanks(key);
    std::erase_if(s->lines, [&](const Line &line) { return !line.key.isEmpty() && sameName(line.key, wanted); });
}

void IniFile::removeSection(const QString &section)
{
    const QStringView wanted = trimBlanks(section);
    std::erase_if(m_sections, [&](const Section &s) { return !s.isPreamble && sameName(s.name, wanted); });
}

void IniFile::replaceSectionEntries(const QString &section, const std::vector<std::pair<QString, QString>> &entries)
{
    for (const auto &[key, value] : entries)
        checkStorable(section, key, value);
    Section *s = findOrAppendSection(section);

    // Only the first header of the section is kept; a repeat later in the
    // file would otherwise still hold old profiles.
    const QString name = s->name;
    const auto first = std::find_if(m_sections.begin(), m_sections.end(), [&](const Section &candidate) {
        return !candidate.isPreamble && sameName(candidate.name, name);
    });
    m_sections.erase(std::remove_if(first + 1, m_sections.end(),
                                    [&](const Section &candidate) {
                                        return !candidate.isPreamble && sameName(candidate.name, name);
                                    }),
                     m_sections.end());
    s = &*first;

    std::vector<Line> leading;
    std::vector<Line> trailing;
    std::vector<Line> oldEntries;
    bool seenEntry = false;
    for (const Line &line : s->lines) {
        if (!line.key.isEmpty()) {
            seenEntry = true;
            oldEntries.push_back(line);
            trailing.clear();
        } else if (!seenEntry) {
            leading.push_back(line);
        } else if (trimBlanks(line.text).isEmpty()) {
            trailing.push_back(line);
        } else {
            trailing.clear();
        }
    }
    // Blank lines in front of the first entry belong to the end, where they
    // set the next section apart.
    while (!seenEntry && !leading.empty() && trimBlanks(leading.back().text).isEmpty()) {
        trailing.insert(trailing.begin(), leading.back());
        leading.pop_back();
    }

    std::vector<Line> lines = leading;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const QString key = trimBlanks(entries[i].first).toString();
        const QString &value = entries[i].second;
        if (i < oldEntries.size() && oldEntries[i].key == key && oldEntries[i].value == value) {
            lines.push_back(oldEntries[i]);
            continue;
        }
        Line line;
        line.key = key;
        line.value = value;
        line.text = key + QLatin1Char('=') + value;
        lines.push_back(std::move(line));
    }
    lines.insert(lines.end(), trailing.begin(), trailing.end());
    s->lines = std::move(lines);
}
