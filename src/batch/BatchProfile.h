#pragma once

#include "profiles/ProfileChoiceList.h"

#include <QString>
#include <functional>
#include <vector>

// The profile that --profile and --name pick, read by the database
// chooser's own reader, so that a profile file means the same here as in
// the window.
struct BatchProfile {
    ProfileChoiceList profiles;
    ProfileChoiceList::Row row;
};

// Reads the entries of [Datenbanken] of `fileName` and picks the row whose
// key (name and suffix) or profile name is `name` (letter case ignored), or
// the only row when `name` is empty. The file is never written. Throws
// BatchUsageError when the choice is ambiguous or the name unknown (the
// message lists the profiles), QuendraError when the file is missing or
// cannot be read, holds no profile or a scrambled password is malformed,
// and when `stopRequested` said true while the file was read.
BatchProfile ChooseBatchProfile(const QString &fileName, const QString &name,
                                const std::function<bool()> &stopRequested = {});

// The profiles of `fileName` that --all works on: every one, or those whose
// profile name or key matches `pattern` (* and ?, letter case ignored), in
// the file's order, rows of equal keys once. Throws as ChooseBatchProfile
// does; BatchUsageError when no profile matches.
std::vector<ProfileChoiceList::Row> ChooseBatchProfiles(const QString &fileName, const QString &pattern,
                                                        const std::function<bool()> &stopRequested = {});
