/*
 * Loads a profile file through ProfileChoiceList and picks from its rows for the batch commands:
 * one row by name or key, or every row a wildcard pattern matches. Both choosers first call
 * loadProfiles, which turns a missing path, a directory or a file without profiles into a
 * QuendraError. ChooseBatchProfile returns the loaded list together with the chosen row in a
 * BatchProfile, while ChooseBatchProfiles returns only the rows. Usage errors end with the list
 * that profileList builds.
 */
#include "batch/BatchProfile.h"

#include "batch/BatchConnection.h"
#include "common/Error.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>

namespace {

// Each key on its own line, indented by two blanks, in the file's order, so the usage messages
// show what the user could have written.
QString profileList(const ProfileChoiceList &profiles)
{
    QStringList keys;
    for (const ProfileChoiceList::Row &row : profiles.rows())
        keys.append(QStringLiteral("  ") + ProfileChoiceList::keyOf(row));
    return keys.join(QLatin1Char('\n'));
}

// The rows `name` picks: the ones whose key is the name, or else the ones
// whose profile name is. Rows of equal keys open the same profile (the
// first of them), so they count once.
std::vector<ProfileChoiceList::Row> rowsNamed(const ProfileChoiceList &profiles, const QString &name)
{
    std::vector<ProfileChoiceList::Row> byKey;
    std::vector<ProfileChoiceList::Row> byName;
    // Keys are compared without letter case, so only the first of several rows with the same key
    // is kept and the later ones are dropped.
    const auto addOnce = [](std::vector<ProfileChoiceList::Row> &rows, const ProfileChoiceList::Row &row) {
        for (const ProfileChoiceList::Row &known : rows) {
            if (ProfileChoiceList::keyOf(known).compare(ProfileChoiceList::keyOf(row), Qt::CaseInsensitive) == 0)
                return;
        }
        rows.push_back(row);
    };
    for (const ProfileChoiceList::Row &row : profiles.rows()) {
        // The else keeps a row that matches by key out of the name matches, so a single row is
        // never counted twice.
        if (ProfileChoiceList::keyOf(row).compare(name, Qt::CaseInsensitive) == 0)
            addOnce(byKey, row);
        else if (row.name.compare(name, Qt::CaseInsensitive) == 0)
            addOnce(byName, row);
    }
    // A key match wins over any name match: with one row keyed by the name and two other rows
    // merely named so, the key row alone is returned and there is no ambiguity.
    return byKey.empty() ? byName : byKey;
}

} // namespace

namespace {

void loadProfiles(ProfileChoiceList &profiles, const QString &fileName, const std::function<bool()> &stopRequested)
{
    const QFileInfo info(fileName);
    // The existence test comes before the directory test, so a path that is not there gets the
    // message about the missing file.
    if (!info.exists())
        throw QuendraError(QCoreApplication::translate("BatchProfile", "Die Profildatei %1 gibt es nicht.").arg(fileName));
    if (info.isDir())
        throw QuendraError(QCoreApplication::translate("BatchProfile", "%1 ist ein Verzeichnis, keine Profildatei.").arg(fileName));
    profiles.load(fileName, ProfileChoiceList::MissingSection::Leave, stopRequested);
    // A file that loads but yields no rows is a QuendraError, not a usage error, and every caller
    // can rely on at least one row afterwards.
    if (profiles.rows().empty())
        throw QuendraError(ProfileChoiceList::noProfilesText());
}

} // namespace

BatchProfile ChooseBatchProfile(const QString &fileName, const QString &name,
                                const std::function<bool()> &stopRequested)
{
    BatchProfile chosen;
    loadProfiles(chosen.profiles, fileName, stopRequested);
    const std::vector<ProfileChoiceList::Row> &rows = chosen.profiles.rows();

    if (name.isEmpty()) {
        // With no name and exactly one row, that row is taken; rows.front() below is valid because
        // loadProfiles never returns an empty list.
        if (rows.size() > 1)
            throw BatchUsageError(QCoreApplication::translate("BatchProfile", "Die Profildatei %1 enthält mehrere Profile; bitte eines mit --name wählen:\n%2")
                                      .arg(fileName, profileList(chosen.profiles)));
        chosen.row = rows.front();
        return chosen;
    }
    const std::vector<ProfileChoiceList::Row> named = rowsNamed(chosen.profiles, name);
    if (named.empty())
        throw BatchUsageError(QCoreApplication::translate("BatchProfile", "Das Profil %1 gibt es in %2 nicht. Vorhandene Profile:\n%3")
                                  .arg(name, fileName, profileList(chosen.profiles)));
    // Two or more distinct keys share the profile name here; rows with equal keys were already
    // merged in rowsNamed, so they never cause this error.
    if (named.size() > 1)
        throw BatchUsageError(QCoreApplication::translate("BatchProfile", "Der Name %1 passt auf mehrere Profile in %2; bitte den Schlüssel mit Endung "
                                 "angeben. Vorhandene Profile:\n%3")
                                  .arg(name, fileName, profileList(chosen.profiles)));
    chosen.row = named.front();
    return chosen;
}

std::vector<ProfileChoiceList::Row> ChooseBatchProfiles(const QString &fileName, const QString &pattern,
                                                        const std::function<bool()> &stopRequested)
{
    ProfileChoiceList profiles;
    loadProfiles(profiles, fileName, stopRequested);
    // An empty pattern becomes "*" and so selects every profile.
    const QRegularExpression matcher = QRegularExpression::fromWildcard(
        pattern.isEmpty() ? QStringLiteral("*") : pattern, Qt::CaseInsensitive);
    std::vector<ProfileChoiceList::Row> chosen;
    for (const ProfileChoiceList::Row &row : profiles.rows()) {
        const QString key = ProfileChoiceList::keyOf(row);
        // A row is kept when either its profile name or its key matches the pattern.
        if (!matcher.match(row.name).hasMatch() && !matcher.match(key).hasMatch())
            continue;
        // Keys are compared without letter case, so the first row of each key stays in file order
        // and later duplicates are skipped.
        const bool known = std::any_of(chosen.begin(), chosen.end(), [&key](const ProfileChoiceList::Row &other) {
            return ProfileChoiceList::keyOf(other).compare(key, Qt::CaseInsensitive) == 0;
        });
        if (!known)
            chosen.push_back(row);
    }
    if (chosen.empty())
        throw BatchUsageError(QCoreApplication::translate("BatchProfile", "Kein Profil in %1 passt auf %2. Vorhandene Profile:\n%3")
                                  .arg(fileName, pattern, profileList(profiles)));
    return chosen;
}
