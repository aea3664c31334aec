/*
 * Polls the application's event loop every 5 ms for the active modal widget, so a test can answer
 * a dialog that a blocking exec() opened without sleeping. answerMessageBox builds on
 * whenModalShows and clicks a button of the next message box.
 */
#include "support/gui/ModalAnswers.h"

#include <QAbstractButton>
#include <QApplication>

namespace ModalAnswers {

QPointer<QTimer> whenModal(const std::function<bool(QWidget *)> &handler)
{
    // Parented to qApp so the poller lives on after the caller's scope; the returned QPointer
    // turns null once deleteLater has run.
    auto *timer = new QTimer(qApp);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, handler] {
        QWidget *modal = QApplication::activeModalWidget();
        if (modal && handler(modal)) {
            timer->stop();
            // deleteLater rather than delete, because the timer is still inside its own timeout
            // signal here.
            timer->deleteLater();
        }
    });
    timer->start();
    return timer;
}

QPointer<QTimer> answerMessageBox(QMessageBox::StandardButton button, QString *text, QMessageBox::Icon *icon)
{
    return whenModalShows<QMessageBox>([button, text, icon](QMessageBox *box) {
        if (text)
            *text = box->text();
        if (icon)
            *icon = box->icon();
        // Rejecting when the button is missing still closes the box, so its exec() returns instead
        // of waiting.
        if (QAbstractButton *b = box->button(button))
            b->click();
        else
            box->reject();
    });
}

} // namespace ModalAnswers
