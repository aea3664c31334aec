/*
 * Shows a small fixed-size, parentless dialog with a caption and a wrapped message, centred on the
 * available screen area. showAndPaint paints it at once and processes pending events, so it
 * appears before work that follows on the same thread. Close requests are ignored.
 */
#include "ui/WaitMessageWindow.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

WaitMessageWindow::WaitMessageWindow(const QString &caption, const QString &message)
    : QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("fmWaitMessage"));
    setWindowTitle(caption);
    setFixedSize(247, 34);
    // Closing this window is not counted when deciding whether the application quits.
    setAttribute(Qt::WA_QuitOnClose, false);

    m_message = new QLabel(message, this);
    m_message->setObjectName(QStringLiteral("laMSG"));
    m_message->setGeometry(4, 4, 239, 26);
    m_message->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_message->setWordWrap(true);

    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (screen)
        move(screen->availableGeometry().center() - rect().center());
}

void WaitMessageWindow::showAndPaint()
{
    show();
    repaint();
    // Lets the window system map and draw the window before the caller blocks.
    QCoreApplication::processEvents();
}

void WaitMessageWindow::closeEvent(QCloseEvent *event)
{
    // Ignored so neither the user nor close() can dismiss it; deleting the window is the only way
    // to remove it.
    event->ignore();
}
