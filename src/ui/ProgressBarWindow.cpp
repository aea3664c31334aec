/*
 * Builds a small fixed-size dialog that stays on top and shows a message, a remaining-time text
 * and a progress bar, centred on its screen. start creates the ProgressTracker from the stored
 * maximum and start position. After that, each step advances the tracker, moves the bar, and
 * processes events only when the tracker returns a new time text. Calls to step before start do
 * nothing, and closeEvent ignores every close request.
 */
#include "ui/ProgressBarWindow.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>

namespace {

void centreOnScreen(QWidget *window)
{
    // Uses the window's own screen when it has one, otherwise the primary screen. If there is no
    // screen at all, the window stays where it is.
    const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    // For example, with an available area of 1920 x 1040 at the origin (centre 959,519) and this
    // 247 x 74 window (centre 123,36), the window moves to 836,483.
    window->move(available.center() - window->rect().center());
}

} // namespace

ProgressBarWindow::ProgressBarWindow(const QString &message, int max, int position)
    : QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint)
    , m_max(max)
    , m_startPosition(position)
{
    setObjectName(QStringLiteral("fmProgress"));
    setWindowTitle(QCoreApplication::translate("ProgressWindow", "Fortschritt"));
    setFixedSize(247, 74);
    // Busy indicators neither keep the program running nor end it.
    setAttribute(Qt::WA_QuitOnClose, false);

    m_message = new QLabel(message, this);
    m_message->setObjectName(QStringLiteral("laMSG"));
    m_message->setGeometry(4, 4, 239, 13);

    m_time = new QLabel(QCoreApplication::translate("ProgressWindow", "Verbleibende Zeit: unbekannt"), this);
    m_time->setObjectName(QStringLiteral("laTime"));
    m_time->setGeometry(4, 24, 239, 13);

    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("pbProgress"));
    m_bar->setGeometry(4, 44, 237, 21);
    m_bar->setTextVisible(false);
    m_bar->setRange(0, max);
    // Only the bar's starting value is clamped; position 150 with max 100 shows a full bar. The
    // unclamped position is still what gets passed to the tracker.
    m_bar->setValue(qBound(0, position, max));

    centreOnScreen(this);
}

void ProgressBarWindow::showAndPaint()
{
    show();
    repaint();
    QCoreApplication::processEvents();
}

void ProgressBarWindow::start(quint32 startTicks)
{
    // emplace replaces any earlier tracker, so calling start again restarts the timing.
    m_tracker.emplace(m_max, m_startPosition, startTicks);
}

void ProgressBarWindow::step(int delta, quint32 nowTicks)
{
    if (!m_tracker)
        return;
    const std::optional<QString> timeText = m_tracker->step(delta, nowTicks);
    m_bar->setValue(m_tracker->position());
    // The bar follows every step, but the label and the event processing wait until the tracker
    // reports a new text.
    if (!timeText)
        return;
    m_time->setText(*timeText);
    m_time->repaint();
    // Lets the main window repaint while the caller's loop goes on.
    QCoreApplication::processEvents();
}

void ProgressBarWindow::closeEvent(QCloseEvent *event)
{
    // The window ignores user close attempts, such as the title bar or Alt+F4; only deleting the
    // window removes it.
    event->ignore();
}
