#pragma once

// Helpers of the black-box tests of the data commands: running
// quendra-batch, reading and writing files.

#include "support/TestFiles.h"

#include "support/BatchEnvironment.h"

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

} // namespace BatchDataSupport
