#include "common/UserName.h"

#include <QFile>

#include <cerrno>
#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace {

// The longest name the per-user ini sections take.
constexpr qsizetype MaxUserNameLength = 255;

// Enough for any passwd entry on the systems we know; sysconf may say "no limit".
long passwdBufferSize()
{
    const long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    return suggested > 0 ? suggested : 16384;
}

} // namespace

QString UserNameForUid(uid_t uid)
{
    // getpwuid_r: getpwuid's static buffer may be overwritten by other callers.
    std::vector<char> buffer(static_cast<size_t>(passwdBufferSize()));
    passwd entry {};
    passwd *found = nullptr;
    int rc = 0;
    while ((rc = ::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found)) == ERANGE && buffer.size() < (1u << 20))
        buffer.resize(buffer.size() * 2);

    QString name;
    if (rc == 0 && found && found->pw_name && found->pw_name[0] != '\0')
        name = QFile::decodeName(found->pw_name);
    else
        name = QString::number(uid);
    return name.left(MaxUserNameLength);
}

QString GetWindowsUserName()
{
    return UserNameForUid(::getuid());
}
