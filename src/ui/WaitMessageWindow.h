#pragma once

#include <QWidget>

class QLabel;

// The wait-message window: a caption and a short centred message, nothing
// else. It takes no input and cannot be closed by the user; the module of
// ProgressWindow.h creates and releases it.
class WaitMessageWindow : public QWidget
{
public:
    WaitMessageWindow(const QString &caption, const QString &message);

    void showAndPaint();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QLabel *m_message;
};
