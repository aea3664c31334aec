/*
 * Holds the worker thread inside the dialog's progress hook at the first matching progress text,
 * while a 10 ms timer on the test's thread waits for the dialog to become visible, presses Cancel
 * or Esc and then releases the worker. The mutex, condition variable and m_releasedFlag hand the
 * release across threads. m_held and m_pressed are atomics because both threads read them.
 */
#include "support/gui/WaitDialogStopper.h"

#include "console/gui/ConsoleWaitDialog.h"

#include <QPushButton>
#include <QTest>

WaitDialogStopper::WaitDialogStopper(ConsoleWaitDialog &dialog, const QString &stopAt, Press press)
    : m_dialog(dialog), m_stopAt(stopAt), m_press(press)
{
    m_dialog.setProgressHook([this](const QString &text) { onProgress(text); });
    m_ticker.setInterval(10);
    connect(&m_ticker, &QTimer::timeout, this, &WaitDialogStopper::tick);
    m_ticker.start();
}

WaitDialogStopper::~WaitDialogStopper()
{
    // Releasing before the hook is cleared lets a worker still waiting in onProgress return.
    release();
    m_dialog.setProgressHook({});
}

// On the worker's thread: waits there, once, until the test let it go.
void WaitDialogStopper::onProgress(const QString &text)
{
    // Read without the lock: once the stop was pressed, later progress texts pass straight
    // through.
    if (m_pressed || !text.startsWith(m_stopAt))
        return;
    std::unique_lock lock(m_mutex);
    // After a release a later match does not hold again, so the worker is held at most once.
    if (m_releasedFlag)
        return;
    m_held = true;
    // The predicate guards against spurious wakeups and against a notify that came before the
    // wait.
    m_released.wait(lock, [this] { return m_releasedFlag; });
}

void WaitDialogStopper::tick()
{
    if (!m_held || m_pressed)
        return;
    ++m_ticksWhileHeld;
    // The window shows itself after a moment; the user presses what he sees.
    if (!m_dialog.isVisible())
        return;
    m_labelAtPress = m_dialog.labelText();
    if (m_whileHeld)
        m_whileHeld();
    if (m_press == Press::CancelButton)
        QTest::mouseClick(m_dialog.cancelButton(), Qt::LeftButton);
    else
        QTest::keyClick(&m_dialog, Qt::Key_Escape);
    // m_pressed is set before the release, so the resumed worker's next progress call returns at
    // once.
    m_pressed = true;
    release();
}

void WaitDialogStopper::release()
{
    {
        std::lock_guard lock(m_mutex);
        // Set under the lock so a waiter cannot miss the notify between its predicate check and
        // its wait.
        m_releasedFlag = true;
    }
    m_released.notify_all();
}
