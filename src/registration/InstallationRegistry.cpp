#include "registration/InstallationRegistry.h"

#include "common/Error.h"
#include "common/Windows1252.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace {

// Closes the lock file and with it releases the lock.
class LockHandle
{
public:
    explicit LockHandle(int fd) : m_fd(fd) {}
    ~LockHandle()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    LockHandle(const LockHandle &) = delete;
    LockHandle &operator=(const LockHandle &) = delete;

private:
    int m_fd;
};

QByteArray nameOf(const QByteArray &line)
{
    const qsizetype equals = line.indexOf('=');
    return equals < 0 ? QByteArray() : line.left(equals);
}

QString decode(const QByteArray &bytes, bool utf8)
{
    return utf8 ? QString::fromUtf8(bytes) : Windows1252::decode(bytes);
}

} // namespace

InstallationRegistry::InstallationRegistry(QString registrationFile) : m_registrationFile(std::move(registrationFile))
{
}

QString InstallationRegistry::lockFile() const
{
    return m_registrationFile + QStringLiteral(".lock");
}

void InstallationRegistry::setLockAttempts(int attempts, std::chrono::milliseconds pause)
{
    m_attempts = qMax(1, attempts);
    m_pause = pause;
}

QString InstallationRegistry::lockFailedMessage()
{
    return QCoreApplication::translate("InstallationRegistry",
                                       "Auf die ZQV-Konfigurationsdatei konnte nicht zugegriffen werden.");
}

// Lines end in CR, LF or CR LF; a break at the very end opens no further line.
InstallationRegistry::Content InstallationRegistry::parse(const QByteArray &bytes)
{
    Content content;
    Windows1252::decodeUtf8OrWindows1252(bytes, &content.utf8);
    qsizetype start = 0;
    const qsizetype size = bytes.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char c = bytes.at(i);
        if (c != '\r' && c != '\n')
            continue;
        content.lines.append(bytes.mid(start, i - start));
        if (c == '\r' && i + 1 < size && bytes.at(i + 1) == '\n')
            ++i;
        start = i + 1;
    }
    if (start < size)
        content.lines.append(bytes.mid(start));
    return content;
}

// The first line whose name (the text before its first "=") is the
// executable's name in any letter case; -1 when there is none.
qsizetype InstallationRegistry::findLine(const Content &content, const QString &executableName)
{
    for (qsizetype i = 0; i < content.lines.size(); ++i) {
        const QByteArray &line = content.lines.at(i);
        if (line.indexOf('=') < 0)
            continue;
        if (decode(nameOf(line), content.utf8).compare(executableName, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString InstallationRegistry::valueOf(const Content &content, qsizetype index)
{
    const QByteArray &line = content.lines.at(index);
    return decode(line.mid(line.indexOf('=') + 1), content.utf8);
}

bool InstallationRegistry::readContent(Content &content) const
{
    QFile file(m_registrationFile);
    if (!file.exists()) {
        content = Content();
        return true;
    }
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return false;
    content = parse(bytes);
    return true;
}

bool InstallationRegistry::writeNeeded(const QString &executableName, const QString &executableFolder) const
{
    // Any trouble reading (a missing file included) just means: write.
    if (!QFileInfo(m_registrationFile).isFile())
        return true;
    Content content;
    if (!readContent(content))
        return true;
    const qsizetype index = findLine(content, executableName);
    return index < 0 || valueOf(content, index) != executableFolder;
}

// The lock file's descriptor with the exclusive lock held, or -1 when every
// attempt failed. A try never blocks; between tries a short pause lets the
// holder finish, so that programs ending at the same moment all get their turn.
int InstallationRegistry::lockExclusively() const
{
    const QByteArray lockPath = QFile::encodeName(lockFile());
    const QByteArray registrationPath = QFile::encodeName(m_registrationFile);
    QDir().mkpath(QFileInfo(m_registrationFile).absolutePath());
    for (int attempt = 0; attempt < m_attempts; ++attempt) {
        if (attempt > 0 && m_pause.count() > 0)
            std::this_thread::sleep_for(m_pause);
        const int fd = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0)
            continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            continue;
        }
        // The registration file must be open for reading and writing too;
        // a file this user may not change counts as a failed attempt.
        if (::access(registrationPath.constData(), F_OK) == 0 && ::access(registrationPath.constData(), R_OK | W_OK) != 0) {
            ::close(fd);
            continue;
        }
        return fd;
    }
    return -1;
}

void InstallationRegistry::rewrite(const QString &executableName, const QString &executableFolder)
{
    // The content as it is now, under the lock: a line another program wrote
    // since the first look survives.
    Content content;
    if (!readContent(content))
        throw QuendraError(lockFailedMessage());

    QByteArray line;
    const QString text = executableName + u'=' + executableFolder;
    if (content.utf8) {
        line = text.toUtf8();
    } else {
        try {
            line = Windows1252::encodeOrThrow(text);
        } catch (const QuendraError &error) {
            throw QuendraError(
                QCoreApplication::translate("InstallationRegistry",
                                            "Die ZQV-Konfigurationsdatei konnte nicht geschrieben werden: ")
                + error.message());
        }
    }

    const qsizetype index = findLine(content, executableName);
    if (index >= 0)
        content.lines[index] = line;
    else
        content.lines.append(line);

    QByteArray bytes;
    for (const QByteArray &each : std::as_const(content.lines)) {
        bytes += each;
        bytes += "\r\n";
    }

    QSaveFile file(m_registrationFile);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw QuendraError(QCoreApplication::translate("InstallationRegistry",
                                                       "Die ZQV-Konfigurationsdatei konnte nicht geschrieben werden: ")
                           + file.errorString());
}

InstallationRegistry::Outcome InstallationRegistry::record(const QString &executableName, const QString &executableFolder)
{
    if (!writeNeeded(executableName, executableFolder))
        return Outcome::Unchanged;

    const int fd = lockExclusively();
    if (fd < 0)
        throw QuendraError(lockFailedMessage());
    const LockHandle lock(fd);
    rewrite(executableName, executableFolder);
    return Outcome::Written;
}
