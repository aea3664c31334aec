#pragma once

// Runs quendra-batch in a working folder of the test's choice, for the tests
// of the help and of the demo command.

#include "support/BatchEnvironment.h"

#include <QProcess>
#include <QString>
#include <QStringList>

namespace BatchProcess {

struct Result {
    int exitCode = -1;   // -1: did not start or crashed
    QString out;
    QString err;

    QByteArray describe() const
    {
        return QStringLiteral("Exit %1\nstdout:\n%2\nstderr:\n%3").arg(exitCode).arg(out, err).toUtf8();
    }
};

inline Result run(const QStringList &args, const QString &workingFolder = QString())
{
    QProcess process;
    if (!workingFolder.isEmpty())
        process.setWorkingDirectory(workingFolder);
    BatchEnvironment::prepare(process);
    process.start(QStringLiteral(QUENDRA_BATCH_EXE), args);
    Result result;
    if (!process.waitForStarted() || !process.waitForFinished(-1))
        return result;
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

} // namespace BatchProcess
