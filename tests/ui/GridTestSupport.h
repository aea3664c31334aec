#pragma once

// Helpers for the grid's widget tests: answering modal boxes and dialogs
// from a timer while the code under test waits in their event loop.

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QTimer>

#include <functional>

// Calls `act` with the next modal widget of type T as soon as it shows.
template <class T>
void whenModalShows(std::function<void(T *)> act)
{
    auto *timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        auto *widget = qobject_cast<T *>(QApplication::activeModalWidget());
        if (!widget)
            return;
        timer->stop();
        timer->deleteLater();
        act(widget);
    });
    timer->start();
}

// Clicks `button` of the next message box and hands back its text and icon.
inline void answerMessageBox(QMessageBox::StandardButton button, QString *text = nullptr,
                             QMessageBox::Icon *icon = nullptr)
{
    whenModalShows<QMessageBox>([button, text, icon](QMessageBox *box) {
        if (text)
            *text = box->text();
        if (icon)
            *icon = box->icon();
        if (QAbstractButton *b = box->button(button))
            b->click();
        else
            box->reject();
    });
}
