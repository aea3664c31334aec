#pragma once

// Helpers of the black-box tests of the data commands: running
// quendra-batch, reading and writing files.

#include "support/TestFiles.h"

#include "support/BatchEnvironment.h"

#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace BatchDataSupport {

struct BatchRun {
    int exitCode = -1;
    QString out;
    QString err;
};

inline BatchRun runBatch(const QStringList &args)
{
    QProcess process;
    BatchEnvironment::prepare(process);
    process.start(QStringLiteral(QUENDRA_BATCH_EXE), args);
    BatchRun run;
    if (!process.waitForStarted() || !process.waitForFinished(-1))
        return run;
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

using TestFiles::readBytes;
using TestFiles::writeBytes;

// The run's exit code and standard error, for failure messages.
inline QByteArray describe(const BatchRun &run)
{
    return QStringLiteral("Exit %1, stdout: %2, stderr: %3").arg(run.exitCode).arg(run.out, run.err).toUtf8();
}

// The processor time (user and system) a process has used, in clock ticks;
// -1 when it cannot be read. An embedded database works inside the tool, so
// this is what shows from outside that its work is under way.
inline qint64 cpuTicksOf(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    // The fields after the command name, which is in parentheses.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    // utime and stime are fields 14 and 15 of the line, 12 and 13 here.
    return fields.size() > 13 ? fields[11].toLongLong() + fields[12].toLongLong() : -1;
}

} // namespace BatchDataSupport
