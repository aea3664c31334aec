#include "ui/ProgressWindow.h"

#include "ui/ProgressBarWindow.h"
#include "common/TickCount.h"
#include "ui/WaitMessageWindow.h"

#include <QPointer>

namespace {

// The module's windows, at most one of each. QPointer: should anything else
// ever delete a window, the module sees it as closed instead of dangling.
QPointer<ProgressBarWindow> progressWindow;
QPointer<WaitMessageWindow> waitWindow;
ProgressTickSource tickSource;

quint32 currentTicks()
{
    return tickSource ? tickSource() : TickCount();
}

} // namespace

void SetProgressTickSource(ProgressTickSource source)
{
    tickSource = std::move(source);
}

void ShowProgress(const QString &message, int max, int position)
{
    if (progressWindow || max < 1)
        return;
    progressWindow = new ProgressBarWindow(message, max, position);
    progressWindow->showAndPaint();
    // The events processed while drawing may already have closed it again.
    if (progressWindow)
        progressWindow->start(currentTicks());
}

void StepProgress(int delta)
{
    if (progressWindow)
        progressWindow->step(delta, currentTicks());
}

void CloseProgress()
{
    // Taken out of the module first: deleting may process events that call back here.
    ProgressBarWindow *window = progressWindow.data();
    progressWindow = nullptr;
    delete window;
}

void ShowWaitMessage(const QString &caption, const QString &message)
{
    if (waitWindow)
        return;
    waitWindow = new WaitMessageWindow(caption, message);
    waitWindow->showAndPaint();
}

void CloseWaitMessage()
{
    WaitMessageWindow *window = waitWindow.data();
    waitWindow = nullptr;
    delete window;
}
