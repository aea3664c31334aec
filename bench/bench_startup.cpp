// Start-up of the main window: from process start to the window shown.
//   bench_startup            runs itself as a child process ten times and
//                            prints the times, plus the in-process figures
//   bench_startup --child    one start: QApplication, data module, main
//                            window, shown and exposed; prints "shown" then
// The child uses a program ini in a temporary folder and the offscreen
// platform unless QT_QPA_PLATFORM says otherwise. The start-up gate is not
// part of what is measured (it waits for the user).

#include "app/TdmDaten.h"
#include "app/gui/TfmMain.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

void waitUntilExposed(QWidget &window)
{
    while (!window.windowHandle() || !window.windowHandle()->isExposed())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCoreApplication::processEvents();
}

int runChild(int argc, char **argv)
{
    QElapsedTimer clock;
    clock.start();
    QApplication app(argc, argv);
    const qint64 application = clock.nsecsElapsed();
    QTemporaryDir dir;
    TdmDaten data;
    const qint64 dataModule = clock.nsecsElapsed();
    TfmMain window(data, TfmMainSettings{dir.filePath(QStringLiteral("quendra.ini")), QStringLiteral("bench")});
    const qint64 created = clock.nsecsElapsed();
    window.show();
    waitUntilExposed(window);
    const qint64 shown = clock.nsecsElapsed();
    std::printf("shown %.2f %.2f %.2f %.2f\n", application / 1e6, dataModule / 1e6, created / 1e6, shown / 1e6);
    std::fflush(stdout);
    return 0;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--child") == 0)
        return runChild(argc, argv);

    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const int runs = 10;
    std::vector<double> total;
    std::vector<double> inProcess;
    std::printf("run  process start to shown (ms)  in the process: QApplication / data module / window created / shown (ms)\n");
    for (int i = 0; i < runs; ++i) {
        QProcess child;
        QElapsedTimer clock;
        clock.start();
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child")});
        if (!child.waitForStarted() || !child.waitForReadyRead(30000)) {
            std::fprintf(stderr, "Der Kindprozess hat nicht geantwortet.\n");
            return 1;
        }
        const double elapsed = clock.nsecsElapsed() / 1e6;
        const QByteArray line = child.readLine().trimmed();
        child.waitForFinished();
        const QList<QByteArray> parts = line.split(' ');
        total.push_back(elapsed);
        if (parts.size() == 5)
            inProcess.push_back(parts[4].toDouble());
        std::printf("%3d  %8.1f                       %s\n", i + 1, elapsed, line.mid(6).constData());
    }
    std::printf("median: process start to shown %.1f ms, in the process %.1f ms (target: below 500 ms)\n",
                median(total), inProcess.empty() ? 0.0 : median(inProcess));
    return 0;
}
