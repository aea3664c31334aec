#include "exchange/FileReplacement.h"

#include "common/Error.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QByteArray nativePath(const QString &path)
{
    return QFile::encodeName(path);
}

QString randomSuffix()
{
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString suffix;
    for (int i = 0; i < 6; ++i)
        suffix += QLatin1Char(kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters) - 1)]);
    return suffix;
}

} // namespace

FileReplacement::FileReplacement(const QString &targetPath)
    : m_targetPath(targetPath)
{
}

FileReplacement::~FileReplacement()
{
    if (!m_committed)
        discard();
}

void FileReplacement::open()
{
    struct stat original {};
    if (::stat(nativePath(m_targetPath).constData(), &original) != 0) {
        throw QuendraError(QCoreApplication::translate("FileReplacement", "sie lässt sich nicht öffnen (%1)")
                               .arg(systemReason(errno)));
    }

    // "name.csv.Ab3xYz.tmp": beside the original, so the final rename stays
    // on one file system, and never matching "*.csv" itself.
    constexpr int kAttempts = 100;
    int lastError = 0;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const QString candidate = m_targetPath + u'.' + randomSuffix() + QStringLiteral(".tmp");
        const int fd = ::open(nativePath(candidate).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            m_fd = fd;
            m_temporaryPath = candidate;
            break;
        }
        lastError = errno;
        if (lastError != EEXIST)
            break;
    }
    if (m_fd < 0) {
        throw QuendraError(
            QCoreApplication::translate("FileReplacement", "die temporäre Datei lässt sich nicht anlegen (%1)")
                .arg(systemReason(lastError)));
    }

    // The new file takes the original's permissions and, where allowed, its owner.
    if (::fchmod(m_fd, original.st_mode & 07777) != 0) {
        const int error = errno;
        discard();
        throw QuendraError(
            QCoreApplication::translate("FileReplacement",
                                        "die Zugriffsrechte der temporären Datei lassen sich nicht setzen (%1)")
                .arg(systemReason(error)));
    }
    if (::fchown(m_fd, original.st_uid, original.st_gid) != 0) {
        // Only the superuser may hand a file to someone else; otherwise the
        // new file belongs to whoever rewrites it, as any new file does.
    }
}

void FileReplacement::write(QByteArrayView bytes)
{
    const char *data = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(m_fd, data, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw QuendraError(
                QCoreApplication::translate("FileReplacement", "die temporäre Datei lässt sich nicht schreiben (%1)")
                    .arg(systemReason(errno)));
        }
        data += n;
        left -= n;
    }
}

void FileReplacement::commit(const QString &backupPath)
{
    // On disk before the rename, so that a crash cannot leave an empty file
    // under the original's name.
    if (::fsync(m_fd) != 0) {
        throw QuendraError(
            QCoreApplication::translate("FileReplacement", "die temporäre Datei lässt sich nicht schreiben (%1)")
                .arg(systemReason(errno)));
    }
    closeTemporary();

    makeBackup(backupPath);

    if (::rename(nativePath(m_temporaryPath).constData(), nativePath(m_targetPath).constData()) != 0) {
        const int error = errno;
        // The original is still in place; the backup made for it would only
        // block the next attempt.
        ::unlink(nativePath(backupPath).constData());
        throw QuendraError(
            QCoreApplication::translate("FileReplacement",
                                        "die neue Fassung lässt sich nicht an die Stelle der Datei setzen (%1)")
                .arg(systemReason(error)));
    }
    m_committed = true;
}

void FileReplacement::makeBackup(const QString &backupPath)
{
    const QString backupName = QFileInfo(backupPath).fileName();
    if (::link(nativePath(m_targetPath).constData(), nativePath(backupPath).constData()) == 0)
        return;
    const int error = errno;
    if (error == EEXIST) {
        throw QuendraError(
            QCoreApplication::translate("FileReplacement", "die Sicherungsdatei %1 ist inzwischen entstanden")
                .arg(backupName));
    }
    // Some file systems have no hard links; a copy keeps the same content.
    QFile original(m_targetPath);
    if (!original.copy(backupPath)) {
        throw QuendraError(
            QCoreApplication::translate("FileReplacement", "die Sicherungsdatei %1 lässt sich nicht anlegen (%2)")
                .arg(backupName, original.errorString()));
    }
}

void FileReplacement::closeTemporary()
{
    if (m_fd < 0)
        return;
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0) {
        throw QuendraError(
            QCoreApplication::translate("FileReplacement", "die temporäre Datei lässt sich nicht schreiben (%1)")
                .arg(systemReason(errno)));
    }
}

void FileReplacement::discard()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_temporaryPath.isEmpty() && !m_committed) {
        ::unlink(nativePath(m_temporaryPath).constData());
        m_temporaryPath.clear();
    }
}
