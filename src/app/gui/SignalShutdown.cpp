#include "app/gui/SignalShutdown.h"

#include "console/gui/ConsoleWaitDialog.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QWidget>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

// A signal handler may only write to a file descriptor: the handler writes
// the signal's number into this pipe, and the event loop reads it. The one
// static the handler needs; the pipe lives as long as the SignalShutdown.
int signalPipe[2] = {-1, -1};
struct sigaction previousInt;
struct sigaction previousTerm;

void onSignalArrived(int number)
{
    const unsigned char byte = static_cast<unsigned char>(number);
    const int savedErrno = errno;
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
    errno = savedErrno;
}

} // namespace

SignalShutdown::SignalShutdown(QObject *parent) : QObject(parent)
{
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    struct sigaction action {};
    action.sa_handler = onSignalArrived;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, &previousInt);
    sigaction(SIGTERM, &action, &previousTerm);
    m_notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &SignalShutdown::onSignal);
}

SignalShutdown::~SignalShutdown()
{
    if (signalPipe[0] < 0)
        return;
    sigaction(SIGINT, &previousInt, nullptr);
    sigaction(SIGTERM, &previousTerm, nullptr);
    delete m_notifier;
    ::close(signalPipe[0]);
    ::close(signalPipe[1]);
    signalPipe[0] = signalPipe[1] = -1;
}

void SignalShutdown::onSignal()
{
    unsigned char byte = 0;
    while (::read(signalPipe[0], &byte, 1) == 1) {
        if (m_signal == 0)
            m_signal = byte;
    }
    // Work behind a wait window is stopped first, so that it ends soon and
    // leaves nothing half done (a delete is rolled back).
    for (QWidget *widget : QApplication::allWidgets()) {
        if (auto *wait = qobject_cast<ConsoleWaitDialog *>(widget); wait && wait->isVisible())
            wait->requestCancel();
    }
    // Ends every event loop, the ones of open dialogs and message boxes too;
    // loops started while the program unwinds return at once.
    QCoreApplication::exit(0);
}
