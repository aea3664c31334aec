#pragma once

#include "console/BlockingWork.h"

#include <QDialog>
#include <QElapsedTimer>
#include <atomic>
#include <functional>

class QLabel;
class QPushButton;
class QTimer;

// Runs the console's waits for the server on a worker thread while the
// window keeps answering: after a short moment a small modal window shows
// the elapsed time and "Abbrechen"; the button or Esc asks the server to stop
// the statement (the connection's CancelRunningStatement). Being modal, it lets nothing
// else start meanwhile. The elapsed time also goes to `status`.
class ConsoleWaitDialog : public QDialog, public BlockingWork
{
    Q_OBJECT

public:
    // The window appears only when the work takes longer than this.
    static constexpr int ShowAfterMs = 200;

    using StatusFunction = std::function<void(const QString &text)>;

    explicit ConsoleWaitDialog(QWidget *parent = nullptr, StatusFunction status = {});
    ~ConsoleWaitDialog() override;

    void run(SqlConnection &connection, const std::function<void()> &work) override;
    bool cancelled() const override { return m_cancelled; }

    // "Abbrechen": asks the server to stop the running work.
    void requestCancel();
    QPushButton *cancelButton() const { return m_cancelButton; }

    // "Die Anweisung läuft seit 3 Sekunden".
    static QString elapsedText(qint64 milliseconds);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void showElapsed();

    StatusFunction m_status;
    QLabel *m_label;
    QPushButton *m_cancelButton;
    QTimer *m_ticker;
    QElapsedTimer m_elapsed;
    SqlConnection *m_connection = nullptr;
    std::atomic_bool m_finished = false;
    bool m_cancelled = false;
    bool m_running = false;
    quint64 m_generation = 0;
};
