#include "batch/BatchProfile.h"

#include "batch/BatchConnection.h"
#include "common/IniFile.h"
#include "common/TextUtils.h"
#include "exchange/CsvField.h"
#include "profiles/ProfileKey.h"

#include <QFileInfo>
#include <vector>

namespace {

const QString ProfileSection = QStringLiteral("Datenbanken");

QString profileList(const std::vector<std::pair<QString, QString>> &entries)
{
    QStringList keys;
    for (const auto &entry : entries)
        keys.append(QStringLiteral("  ") + entry.first);
    return keys.join(QLatin1Char('\n'));
}

} // namespace

QString DecodedConnectionText(const QString &suffix, const QString &connectionText)
{
    // The password is the third field, on SQL Server the fourth.
    const int passwordIndex = suffix.compare(QStringLiteral(".ms"), Qt::CaseInsensitive) == 0 ? 3 : 2;
    QString rest = connectionText;
    QStringList fields;
    for (int i = 0; i <= passwordIndex; ++i)
        fields.append(UnquoteCsvField(ExtractCsvField(rest, u';')));
    const QString password = TrimControlChars(fields.at(passwordIndex));
    if (!password.startsWith(QLatin1Char('#')))
        return connectionText;
    fields[passwordIndex] = DecodeProfilePassword(password);
    // Each field quoted where it needs it, so that a ";" or a quote in the
    // decoded password (or in a field before it) stays inside its field.
    QStringList quoted;
    for (const QString &field : fields)
        quoted.append(QuoteCsvField(field));
    return quoted.join(QLatin1Char(';'));
}

BatchProfile ChooseBatchProfile(const QString &fileName, const QString &name)
{
    const QFileInfo info(fileName);
    if (!info.exists())
        throw QuendraError(QStringLiteral("Die Profildatei %1 gibt es nicht.").arg(fileName));
    if (info.isDir())
        throw QuendraError(QStringLiteral("%1 ist ein Verzeichnis, keine Profildatei.").arg(fileName));
    IniFile ini(fileName);
    if (!ini.load())
        throw QuendraError(ini.errorText());

    const std::vector<std::pair<QString, QString>> entries = ini.entries(ProfileSection);
    if (entries.empty())
        throw QuendraError(
            QStringLiteral("Die Profildatei %1 enthält keine Profile im Abschnitt [%2].").arg(fileName, ProfileSection));

    const std::pair<QString, QString> *chosen = nullptr;
    if (name.isEmpty()) {
        if (entries.size() > 1)
            throw BatchUsageError(QStringLiteral("Die Profildatei %1 enthält mehrere Profile; bitte eines mit --name "
                                                 "wählen:\n%2")
                                      .arg(fileName, profileList(entries)));
        chosen = &entries.front();
    } else {
        // The whole key decides first, so "LAGER.ora" picks that one even
        // when "LAGER" names an Interbase profile too.
        std::vector<const std::pair<QString, QString> *> byName;
        for (const auto &entry : entries) {
            if (entry.first.compare(name, Qt::CaseInsensitive) == 0) {
                chosen = &entry;
                break;
            }
            if (SplitProfileKey(entry.first).name.compare(name, Qt::CaseInsensitive) == 0)
                byName.push_back(&entry);
        }
        if (!chosen) {
            if (byName.empty())
                throw BatchUsageError(QStringLiteral("Das Profil %1 gibt es in %2 nicht. Vorhandene Profile:\n%3")
                                          .arg(name, fileName, profileList(entries)));
            if (byName.size() > 1)
                throw BatchUsageError(QStringLiteral("Der Name %1 passt auf mehrere Profile in %2; bitte den "
                                                     "Schlüssel mit Endung angeben. Vorhandene Profile:\n%3")
                                          .arg(name, fileName, profileList(entries)));
            chosen = byName.front();
        }
    }

    BatchProfile profile;
    profile.key = chosen->first;
    profile.suffix = SplitProfileKey(chosen->first).suffix;
    if (profile.suffix.isEmpty())
        profile.suffix = QStringLiteral(".ib");
    if (chosen->second.isEmpty())
        throw QuendraError(QStringLiteral("Das Profil %1 hat keinen Verbindungstext.").arg(profile.key));
    profile.connectionText = DecodedConnectionText(profile.suffix, chosen->second);
    return profile;
}
