#pragma once

#include <QByteArrayView>
#include <QString>

// Writes the new content of an existing file into a temporary file beside it
// and swaps it in only when it is complete: the original is first kept under
// a backup name (a hard link, or a copy where the file system has none),
// then the temporary file is renamed over it, which replaces it atomically.
// Until commit() succeeds the original is never touched; a replacement that
// is not committed removes its temporary file.
//
// Errors throw QuendraError with a German reason that does not name the
// original file; the caller says which file it was.
class FileReplacement
{
public:
    explicit FileReplacement(const QString &targetPath);
    ~FileReplacement();

    FileReplacement(const FileReplacement &) = delete;
    FileReplacement &operator=(const FileReplacement &) = delete;

    // Creates the temporary file, with the original's permissions.
    void open();
    // Appends bytes to the temporary file. Callers hand over large blocks.
    void write(QByteArrayView bytes);
    // Flushes the new content to disk, keeps the original under `backupPath`
    // (which must not exist) and renames the new content over the original.
    void commit(const QString &backupPath);
    // Drops the new content; the original stays as it is.
    void discard();

    const QString &temporaryPath() const { return m_temporaryPath; }

private:
    void closeTemporary();
    void makeBackup(const QString &backupPath);

    QString m_targetPath;
    QString m_temporaryPath;
    int m_fd = -1;
    bool m_committed = false;
};
