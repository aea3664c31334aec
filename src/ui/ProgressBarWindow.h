#pragma once

#include "common/ProgressTracker.h"

#include <QWidget>

#include <optional>

class QLabel;
class QProgressBar;

// The progress window: the caller's message, the remaining-time text and a
// bar. It takes no input and cannot be closed by the user; the module of
// ProgressWindow.h creates and releases it.
class ProgressBarWindow : public QWidget
{
public:
    ProgressBarWindow(const QString &message, int max, int position);

    // Shows the window and has it drawn at once. The clock starts afterwards
    // with start(), so drawing does not count as working time.
    void showAndPaint();
    void start(quint32 startTicks);
    void step(int delta, quint32 nowTicks);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QLabel *m_message;
    QLabel *m_time;
    QProgressBar *m_bar;
    int m_max;
    int m_startPosition;
    std::optional<ProgressTracker> m_tracker;
};
