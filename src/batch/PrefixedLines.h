#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QTextStream>
#include <mutex>

// The output of one database of a run over many: a device that a command's
// own stream writes to, and that passes each complete line on to the
// shared stream with the profile's name in front ("Kunde_Meier: ..."),
// under the lock all databases share, so that lines of different databases
// never run into each other and each line shows as soon as it is complete.
// Used on one worker thread; only the shared stream is shared.
class PrefixedLines : public QIODevice
{
public:
    // `log`, when given, gets every line as well, without the prefix.
    PrefixedLines(const QString &prefix, QTextStream &target, std::mutex &lock, QTextStream *log = nullptr);
    ~PrefixedLines() override;

    // Passes on a last line without a line break.
    void finish();
    // The first line passed on, without the prefix; empty while none was.
    const QString &firstLine() const { return m_firstLine; }

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 size) override;

private:
    QString m_prefix;
    QTextStream &m_target;
    std::mutex &m_lock;
    QTextStream *m_log;
    QByteArray m_pending;
    QString m_firstLine;
};
