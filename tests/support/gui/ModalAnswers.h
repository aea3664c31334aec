#pragma once

// Answering the modal dialogs and message boxes a user action opens, from
// the event loop the dialog runs, without sleeping.

#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>

namespace ModalAnswers {

// Polls for the active modal widget and hands it to `handler` until the
// handler accepts it (returns true). A test that expects no dialog deletes
// the returned poller when done.
QPointer<QTimer> whenModal(const std::function<bool(QWidget *)> &handler);

// Calls `act` with the next modal widget of type T as soon as it shows.
template <class T>
QPointer<QTimer> whenModalShows(std::function<void(T *)> act)
{
    return whenModal([act](QWidget *modal) {
        auto *widget = qobject_cast<T *>(modal);
        if (!widget)
            return false;
        act(widget);
        return true;
    });
}

// Clicks `button` of the next message box (or rejects the box when it has
// no such button) and hands back its text and icon.
QPointer<QTimer> answerMessageBox(QMessageBox::StandardButton button, QString *text = nullptr,
                                  QMessageBox::Icon *icon = nullptr);

} // namespace ModalAnswers
