#pragma once

#include <QByteArray>
#include <QSaveFile>
#include <QString>

// The path of a transfer file named after a table in the chosen folder:
// folder + table + suffix (".csv", "_Error.csv", ".Log"). A table name that
// holds "/" or "\" or ".." could name a file outside the folder and is
// refused with a QuendraError.
QString TransferFilePath(const QString &folder, const QString &table, const QString &suffix);

// Whether a file of the transfer may take the place of `path`: nothing is
// there yet, or a regular file. A symbolic link counts as its target: the
// target is replaced (atomically, the link stays). A device node, a pipe, a
// socket or a folder is never replaced or removed.
bool MayReplaceWithFile(const QString &path);

// A file of the transfer written to a temporary file in the target folder and
// renamed into place by commit(), so that a failed or abandoned export leaves
// neither half a file nor a damaged older file of the same name. Text goes in
// as Windows-1252; a character outside it throws QuendraError before anything
// reaches the file's place.
class TransferFile
{
public:
    explicit TransferFile(const QString &path);
    ~TransferFile();
    TransferFile(const TransferFile &) = delete;
    TransferFile &operator=(const TransferFile &) = delete;

    // Creates the temporary file; false when that is not possible, or when
    // the place holds something other than a regular file
    // (MayReplaceWithFile).
    bool open();
    bool isOpen() const { return m_file.isOpen(); }

    // Appends text in Windows-1252. Throws QuendraError (naming the character)
    // when the text holds a character that Windows-1252 has no byte for.
    void appendText(QStringView text);
    // Appends one byte (a separator); the buffer is flushed at the next
    // appendText, appendBytes or endLine.
    void appendByte(char byte);
    // Appends CR LF.
    void endLine();
    void appendBytes(QByteArrayView bytes);

    // The file itself, for writers of their own (the XML packet); flush()
    // first when text was appended.
    QIODevice &device() { return m_file; }
    void flush();

    // Renames the complete file into place; false when any write or the
    // rename failed (the temporary file is removed then).
    bool commit();
    // Drops what was written; an older file stays as it was.
    void discard();

private:
    QSaveFile m_file;
    QByteArray m_buffer;
    QByteArray m_encoded;
    bool m_failed = false;
};
