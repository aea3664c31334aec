#include "db/DatabaseKind.h"

#include <atomic>

// The two process-wide values of the program: the kind of the profile that
// was prepared last, and the version of the open Oracle session.
namespace {

// Atomic: quendra-batch opens several databases on worker threads at once.
std::atomic<DatabaseKind> &currentKind()
{
    static std::atomic<DatabaseKind> kind = dkInterbase;
    return kind;
}

QString &oracleVersion()
{
    static QString version;
    return version;
}

} // namespace

DatabaseKind CurrentDatabaseKind()
{
    return currentKind();
}

void SetCurrentDatabaseKind(DatabaseKind kind)
{
    // dkCurrent only stands for the stored kind; storing it would leave no
    // kind to stand for, so the stored kind stays as it is.
    if (kind != dkCurrent)
        currentKind() = kind;
}

DatabaseKind ResolveDatabaseKind(DatabaseKind kind)
{
    return kind == dkCurrent ? CurrentDatabaseKind() : kind;
}

QString OracleServerVersion()
{
    return oracleVersion();
}

void SetOracleServerVersion(const QString &version)
{
    oracleVersion() = version;
}
