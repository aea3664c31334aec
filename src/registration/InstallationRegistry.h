#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <chrono>

// The update tool's registration file: plain "name=folder" lines without
// sections, one per installed program of the family. This class updates the
// line of one program and leaves every other line as it is, byte for byte
// and in its place.
//
// Several programs may end at the same moment. The read-modify-write runs
// under an exclusive flock on a lock file beside the registration file (a
// lock on the registration file itself would not survive the rename), the
// content is read again under the lock, and the new content is written to a
// temporary file in the same folder and renamed into place.
class InstallationRegistry
{
public:
    enum class Outcome {
        Unchanged,  // the line was already there with this folder; nothing was written
        Written,
    };

    explicit InstallationRegistry(QString registrationFile);

    const QString &registrationFile() const { return m_registrationFile; }
    QString lockFile() const;

    // How often the lock is tried, and the pause after a failed try.
    void setLockAttempts(int attempts, std::chrono::milliseconds pause);

    // Sets the line `executableName`=`executableFolder`. The name matches an
    // existing line without regard to letter case, the folder exactly.
    // Throws QuendraError with the German message when the lock cannot be
    // had within the attempts, or when writing fails.
    Outcome record(const QString &executableName, const QString &executableFolder);

    // The text a user sees when the file stayed locked.
    static QString lockFailedMessage();

private:
    struct Content {
        QList<QByteArray> lines;
        bool utf8 = true;
    };

    static Content parse(const QByteArray &bytes);
    static qsizetype findLine(const Content &content, const QString &executableName);
    static QString valueOf(const Content &content, qsizetype index);
    bool readContent(Content &content) const;
    bool writeNeeded(const QString &executableName, const QString &executableFolder) const;
    int lockExclusively() const;
    void rewrite(const QString &executableName, const QString &executableFolder);

    QString m_registrationFile;
    int m_attempts = 100;
    std::chrono::milliseconds m_pause {20};
};
