#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

#include <csignal>

// The environment quendra-batch runs in when a test starts it as a process.
namespace BatchEnvironment {

// In the sanitizer build, LeakSanitizer's exit-time scan of the tool can
// crash its own tracer thread (signal 11 while it walks the thread-local
// storage of libraries the embedded Firebird engine loaded and unloaded),
// which ends the run with an abort although the tool did its work. The
// tool's runs therefore check memory errors only; the same code's leaks
// are checked by the in-process tests.
inline void prepare(QProcess &process)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString asan = environment.value(QStringLiteral("ASAN_OPTIONS"));
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       asan.isEmpty() ? QStringLiteral("detect_leaks=0") : asan + QStringLiteral(":detect_leaks=0"));
    process.setProcessEnvironment(environment);
}

// The rows of a test that stops the tool with a signal: Ctrl+C (SIGINT)
// ends it with status 130, SIGTERM with 143.
inline void addSignalRows()
{
    QTest::addColumn<int>("signalNumber");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("Ctrl+C") << int(SIGINT) << 130;
    QTest::newRow("SIGTERM") << int(SIGTERM) << 143;
}

} // namespace BatchEnvironment
