#pragma once

#include <QDialog>
#include <functional>

class QLabel;
class QPushButton;
class QTimer;

// The wait window of the connection test: "Bitte warten...", a message and
// "Abbrechen". It runs its own event loop, so the program keeps painting,
// and closes by itself once `finished` says the work is done (accepted) or
// when the user presses "Abbrechen" or Esc (rejected).
class ConnectionTestDialog : public QDialog
{
    Q_OBJECT
public:
    ConnectionTestDialog(std::function<bool()> finished, QWidget *parent = nullptr);

    QLabel *laMSG = nullptr;
    QPushButton *btAbort = nullptr;

private:
    void poll();

    std::function<bool()> m_finished;
    QTimer *m_timer = nullptr;
};
