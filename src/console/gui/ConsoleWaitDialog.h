#pragma once

#include "common/ProgressTracker.h"
#include "console/BlockingWork.h"

#include <QDialog>
#include <QElapsedTimer>
#include <atomic>
#include <functional>
#include <mutex>
#include <optional>

class ConnectionGuard;
class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

// Runs long work on a worker thread while the window keeps answering: the
// console's waits for the server, the generator tab's loops over generators,
// the company-code run over files. After a short moment a small modal window
// shows where the work stands (the elapsed time, or the work's own progress
// text) and "Abbrechen"; the button or Esc asks the server to stop the
// statement (the connection's CancelRunningStatement) and tells loops to end
// before their next item. While work on a connection runs, the connection
// is watched (ConnectionGuard): a server that stops answering, or a stop
// that does not get through within a moment, has the connection cut, and
// the action ends with "Die Verbindung zur Datenbank ist abgebrochen…"
// instead of waiting for ever. Being modal, it lets nothing else start meanwhile.
// The elapsed time also goes to `status`. Work that tells how much it has to
// do gets a progress bar and the remaining time ("Verbleibende Zeit: …") in
// the window, refreshed at the progress window's refresh points. The title
// a caller sets names its action for one run; afterwards it is "Bitte
// warten..." again.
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
    void runWithoutConnection(const std::function<void()> &work) override;
    bool cancelled() const override { return m_cancelled; }
    void showProgress(const QString &text) override;
    void setProgressRange(qint64 total) override;
    void advanceProgress(qint64 done) override { m_progressDone.fetch_add(done, std::memory_order_relaxed); }

    // Called on the worker's thread with each progress text before the work
    // goes on (tests hold the worker there until they have pressed a button).
    using ProgressHook = std::function<void(const QString &text)>;
    void setProgressHook(ProgressHook hook) { m_progressHook = std::move(hook); }
    QString labelText() const;
    QString timeText() const;
    QProgressBar *progressBar() const { return m_bar; }
    static QString defaultTitle();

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
    void runOn(SqlConnection *connection, const std::function<void()> &work);
    void showElapsed();
    QString progressText() const;
    void showAmountDone();

    StatusFunction m_status;
    QLabel *m_label;
    QLabel *m_timeLabel;
    QProgressBar *m_bar;
    QPushButton *m_cancelButton;
    QTimer *m_ticker;
    QElapsedTimer m_elapsed;
    ConnectionGuard *m_guard = nullptr; // while work on a connection runs
    std::atomic_bool m_finished = false;
    std::atomic_bool m_cancelled = false;
    mutable std::mutex m_progressMutex;
    QString m_progress;
    ProgressHook m_progressHook;
    // The amount of work told by the work; 0: none told, no bar.
    std::atomic<qint64> m_progressTotal = 0;
    std::atomic<qint64> m_progressDone = 0;
    // The bar's units: the total scaled into an int where it is larger.
    qint64 m_unitsPerStep = 1;
    quint32 m_runStartTicks = 0;   // the remaining time counts from the run's start
    int m_barShown = 0;
    std::optional<ProgressTracker> m_tracker;
    bool m_running = false;
    quint64 m_generation = 0;
};
