#include "profiles/ProfileChoiceList.h"

#include "common/Error.h"
#include "common/IniFile.h"
#include "common/TextUtils.h"
#include "exchange/CsvField.h"
#include "profiles/ConnectionTextFields.h"
#include "profiles/ProfileKey.h"

namespace {

// The profile format keeps everything after the fields in front of the
// password as the password part: Interbase and Oracle have two fields
// before it, MS SQL three.
int fieldsBeforePassword(const QString &suffix)
{
    return suffix == QLatin1String(".ms") ? 3 : 2;
}

} // namespace

void ProfileChoiceList::load(const QString &iniFilePath)
{
    m_entries.clear();
    m_rows.clear();

    IniFile ini(iniFilePath);
    if (!ini.load())
        throw QuendraError(ini.errorText());
    if (!ini.sectionExists(sectionName())) {
        // Leaves an empty "[Datenbanken]" in the file for the user to fill.
        // A file that cannot be written keeps its content; the caller reports
        // the missing section all the same.
        ini.setValue(sectionName(), QStringLiteral("#"), QStringLiteral("#"));
        ini.removeKey(sectionName(), QStringLiteral("#"));
        ini.save();
    }

    for (const auto &[key, value] : ini.entries(sectionName()))
        addEntry(key, value);
}

void ProfileChoiceList::addEntry(const QString &key, const QString &value)
{
    const ProfileKeyParts parts = SplitProfileKey(key);
    QString entryKey = key;
    QString entryValue = value;

    QString rest = value;
    QStringList front;
    for (int i = 0; i < fieldsBeforePassword(parts.suffix); ++i)
        front.append(UnquoteCsvField(ExtractCsvField(rest, QLatin1Char(';'))));
    const QString passwordPart = TrimControlChars(UnquoteCsvField(rest));
    if (passwordPart.startsWith(QLatin1Char('#'))) {
        // Fields are quoted again where they need it, so that a decoded
        // password holding ";" or a quote stays one field.
        QStringList fields;
        for (const QString &field : front)
            fields.append(ConnectionTextFields::quoteField(field));
        fields.append(ConnectionTextFields::quoteField(DecodeProfilePassword(passwordPart)));
        entryKey = parts.name + parts.suffix;
        entryValue = fields.join(QLatin1Char(';'));
    }

    QString suffix = parts.suffix;
    if (suffix.isEmpty()) {
        suffix = QStringLiteral(".ib");
        entryKey += suffix;
    }
    m_entries.emplace_back(entryKey, entryValue);
    m_rows.push_back(Row{parts.name, suffix});
}

QString ProfileChoiceList::value(const QString &key) const
{
    for (const auto &[entryKey, entryValue] : m_entries) {
        if (entryKey.compare(key, Qt::CaseInsensitive) == 0)
            return entryValue;
    }
    return QString();
}
