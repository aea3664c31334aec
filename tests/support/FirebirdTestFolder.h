#pragma once

// The embedded Firebird engine keeps lock files in a shared folder by
// default; a test gives it a folder of its own, so that parallel test
// programs and earlier runs cannot get in its way.

#include <QString>

namespace FirebirdTestFolder {

// Creates `folder`/lock and points FIREBIRD_LOCK at it; false when the
// folder could not be made. Call before the first database is opened.
bool useLockFolderIn(const QString &folder);

} // namespace FirebirdTestFolder
