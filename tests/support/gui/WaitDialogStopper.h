#pragma once

// Stopping the long work behind a wait window as a user does, at a known
// point: the worker is held at the first progress text that begins with a
// given text until the test has pressed "Abbrechen" (or Esc) in the shown
// window. A 10 ms timer ticks meanwhile, which shows that the window kept
// answering while the work ran.

#include <QObject>
#include <QString>
#include <QTimer>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>

class ConsoleWaitDialog;

class WaitDialogStopper : public QObject
{
public:
    enum class Press { CancelButton, Escape };

    // Installs itself as `dialog`'s progress hook.
    WaitDialogStopper(ConsoleWaitDialog &dialog, const QString &stopAt, Press press = Press::CancelButton);
    ~WaitDialogStopper() override;

    // Whether the stop was pressed, and the ticks of the timer counted while
    // the worker was held (the window answered meanwhile).
    bool pressed() const { return m_pressed; }
    int ticksWhileHeld() const { return m_ticksWhileHeld; }
    // The label the window showed when the stop was pressed.
    const QString &labelAtPress() const { return m_labelAtPress; }
    // Runs once on the test's thread while the worker is held and the
    // window shows, just before the stop is pressed.
    void setWhileHeld(std::function<void()> action) { m_whileHeld = std::move(action); }

private:
    void onProgress(const QString &text);
    void tick();
    void release();

    ConsoleWaitDialog &m_dialog;
    QString m_stopAt;
    Press m_press;
    QTimer m_ticker;
    std::mutex m_mutex;
    std::condition_variable m_released;
    bool m_releasedFlag = false;
    std::atomic_bool m_held = false;
    std::atomic_bool m_pressed = false;
    int m_ticksWhileHeld = 0;
    QString m_labelAtPress;
    std::function<void()> m_whileHeld;
};
