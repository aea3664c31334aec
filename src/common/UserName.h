#pragma once

#include <QString>

#include <sys/types.h>

// The login name of the user running the program, at most 255 characters.
// It keys the per-user sections of the program ini file.
QString GetWindowsUserName();

// The login name of `uid` from the user database, cut to 255 characters.
// A user without an entry there (a container started with a bare uid) is
// named by the uid's digits, so the per-user sections stay apart.
QString UserNameForUid(uid_t uid);
