/*
 * Buffers the bytes a QTextStream writes until a line break arrives, then decodes the complete
 * lines, keeps the first one, copies them to the log and writes each with the prefix under the
 * shared lock.
 */
#include "batch/PrefixedLines.h"

PrefixedLines::PrefixedLines(const QString &prefix, QTextStream &target, std::mutex &lock, QTextStream *log)
    : m_prefix(prefix + QStringLiteral(": ")), m_target(target), m_lock(lock), m_log(log)
{
    open(QIODevice::WriteOnly);
}

PrefixedLines::~PrefixedLines()
{
    finish();
}

void PrefixedLines::finish()
{
    if (m_pending.isEmpty())
        return;
    // The added break makes writeData pass on the rest and empty m_pending, so the destructor's
    // later call does nothing.
    m_pending.append('\n');
    writeData(nullptr, 0);
}

qint64 PrefixedLines::readData(char *, qint64)
{
    return -1;
}

qint64 PrefixedLines::writeData(const char *data, qint64 size)
{
    m_pending.append(data, size);
    // Only text up to the last break goes out: "a\nb\nc" passes on "a" and "b" and keeps "c".
    const qsizetype lastBreak = m_pending.lastIndexOf('\n');
    if (lastBreak < 0)
        return size;
    // Whole lines only: a line break never splits a UTF-8 sequence.
    const QString text = QString::fromUtf8(m_pending.constData(), lastBreak);
    m_pending.remove(0, lastBreak + 1);
    if (m_firstLine.isEmpty())
        m_firstLine = text.section(u'\n', 0, 0);
    if (m_log) {
        *m_log << text << '\n';
        m_log->flush();
    }
    std::lock_guard lock(m_lock);
    for (const QStringView line : QStringView(text).split(u'\n'))
        m_target << m_prefix << line << '\n';
    m_target.flush();
    return size;
}
