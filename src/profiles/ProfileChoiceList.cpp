#include "profiles/ProfileChoiceList.h"

#include "common/ConnectionTextFields.h"
#include "common/Error.h"
#include "common/IniFile.h"
#include "common/TextUtils.h"
#include "db/KindSuffix.h"
#include "exchange/CsvField.h"
#include "profiles/ProfileKey.h"

#include <QCoreApplication>

QString ProfileChoiceList::noProfilesText()
{
    return QCoreApplication::translate("ProfileChoiceList", "Die Sektion [Datenbanken] fehlt in der Inidatei!");
}

void ProfileChoiceList::load(const QString &iniFilePath, MissingSection missing,
                             const std::function<bool()> &stopRequested)
{
    m_entries.clear();
    m_rows.clear();

    IniFile ini(iniFilePath);
    ini.setStopCheck(stopRequested);
    if (!ini.load())
        throw QuendraError(ini.errorText());
    if (missing == MissingSection::Create && !ini.sectionExists(sectionName())) {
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

    // Everything after the fields in front of the password is the password
    // part, so a scrambled password followed by a further field is no
    // number and is refused.
    QString rest;
    const QStringList front = ConnectionTextFields::cutValues(
        value, KindSuffix::fromSuffixOrInterbase(parts.suffix).passwordField(), &rest);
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
