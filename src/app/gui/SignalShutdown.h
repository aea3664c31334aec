#pragma once

#include <QObject>

#include <atomic>

class QSocketNotifier;

// Ends the window program on SIGTERM and SIGINT (a desktop logout sends
// them) the way "&Ende" does: running work behind a wait window is stopped
// on the server, every open dialog and message box returns as if cancelled,
// and the main event loop ends, so the main window writes its settings and
// the data module closes the database on the way out. Only one may exist;
// the signals' previous handling comes back when it is destroyed.
class SignalShutdown : public QObject
{
public:
    explicit SignalShutdown(QObject *parent = nullptr);
    ~SignalShutdown() override;
    SignalShutdown(const SignalShutdown &) = delete;
    SignalShutdown &operator=(const SignalShutdown &) = delete;

    // The signal that ended the program, 0 while none came.
    int signalNumber() const { return m_signal; }

private:
    void onSignal();

    QSocketNotifier *m_notifier = nullptr;
    std::atomic<int> m_signal = 0;
};
