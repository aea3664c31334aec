#include "console/gui/ConsoleWaitDialog.h"

#include "common/TickCount.h"
#include "console/ExecutionCancelled.h"
#include "db/ConnectionGuard.h"
#include "db/DbError.h"
#include "db/SqlConnection.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <climits>
#include <exception>
#include <thread>

ConsoleWaitDialog::ConsoleWaitDialog(QWidget *parent, StatusFunction status)
    : QDialog(parent), m_status(std::move(status)), m_label(new QLabel(this)), m_timeLabel(new QLabel(this)),
      m_bar(new QProgressBar(this)), m_cancelButton(new QPushButton(tr("Abbrechen"), this)),
      m_ticker(new QTimer(this))
{
    setObjectName(QStringLiteral("ConsoleWaitDialog"));
    setWindowTitle(defaultTitle());
    setModal(true);
    m_cancelButton->setObjectName(QStringLiteral("cancelButton"));
    m_timeLabel->setObjectName(QStringLiteral("laTime"));
    m_bar->setObjectName(QStringLiteral("pbProgress"));
    m_bar->setTextVisible(false);
    m_bar->setMinimumWidth(237);
    m_timeLabel->hide();
    m_bar->hide();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_label);
    layout->addWidget(m_timeLabel);
    layout->addWidget(m_bar);
    layout->addWidget(m_cancelButton, 0, Qt::AlignCenter);
    connect(m_cancelButton, &QPushButton::clicked, this, &ConsoleWaitDialog::requestCancel);
    m_ticker->setInterval(100);
    connect(m_ticker, &QTimer::timeout, this, &ConsoleWaitDialog::showElapsed);
}

ConsoleWaitDialog::~ConsoleWaitDialog() = default;

QString ConsoleWaitDialog::elapsedText(qint64 milliseconds)
{
    const qint64 seconds = milliseconds / 1000;
    if (seconds < 60)
        return tr("Die Anweisung läuft seit %1 Sekunden").arg(seconds);
    return tr("Die Anweisung läuft seit %1 Minuten und %2 Sekunden").arg(seconds / 60).arg(seconds % 60);
}

void ConsoleWaitDialog::run(SqlConnection &connection, const std::function<void()> &work)
{
    runOn(&connection, work);
}

void ConsoleWaitDialog::runWithoutConnection(const std::function<void()> &work)
{
    runOn(nullptr, work);
}

void ConsoleWaitDialog::showProgress(const QString &text)
{
    {
        std::lock_guard lock(m_progressMutex);
        m_progress = text;
    }
    // Shown at once, not only at the next tick.
    QMetaObject::invokeMethod(this, &ConsoleWaitDialog::showElapsed, Qt::QueuedConnection);
    if (m_progressHook)
        m_progressHook(text);
}

QString ConsoleWaitDialog::progressText() const
{
    std::lock_guard lock(m_progressMutex);
    return m_progress;
}

QString ConsoleWaitDialog::labelText() const
{
    return m_label->text();
}

QString ConsoleWaitDialog::timeText() const
{
    return m_timeLabel->isVisibleTo(this) ? m_timeLabel->text() : QString();
}

QString ConsoleWaitDialog::defaultTitle()
{
    return tr("Bitte warten...");
}

void ConsoleWaitDialog::setProgressRange(qint64 total)
{
    m_progressTotal = total > 0 ? total : 0;
    m_progressDone = 0;
}

void ConsoleWaitDialog::showAmountDone()
{
    const qint64 total = m_progressTotal;
    if (total <= 0)
        return;
    const qint64 done = std::min(m_progressDone.load(std::memory_order_relaxed), total);
    if (!m_tracker) {
        m_unitsPerStep = total / INT_MAX + 1;
        const int max = int(total / m_unitsPerStep);
        m_tracker.emplace(max, 0, m_runStartTicks);
        m_bar->setRange(0, max);
        m_bar->setValue(0);
        m_barShown = 0;
        m_timeLabel->setText(QCoreApplication::translate("ProgressWindow", "Verbleibende Zeit: unbekannt"));
        m_timeLabel->show();
        m_bar->show();
    }
    const int position = int(done / m_unitsPerStep);
    if (position == m_barShown)
        return;
    // The time text changes only at the refresh points (every fiftieth of
    // the way), so that it can be read.
    const std::optional<QString> text = m_tracker->step(position - m_barShown, TickCount());
    m_barShown = position;
    m_bar->setValue(m_tracker->position());
    if (text)
        m_timeLabel->setText(*text);
}

void ConsoleWaitDialog::runOn(SqlConnection *connection, const std::function<void()> &work)
{
    if (m_running) {
        // A wait inside a wait (a nested call of the same action) runs directly.
        work();
        return;
    }
    m_running = true;
    m_cancelled = false;
    m_finished = false;
    {
        std::lock_guard lock(m_progressMutex);
        m_progress.clear();
    }
    const quint64 generation = ++m_generation;
    m_progressDone = 0;
    m_tracker.reset();
    m_runStartTicks = TickCount();
    m_timeLabel->hide();
    m_bar->hide();
    m_elapsed.start();
    m_cancelButton->setEnabled(true);
    showElapsed();

    std::exception_ptr error;
    QEventLoop waitLoop;
    // Work on a connection is watched while it runs: a server that stops
    // answering, or a stop that cannot get through to it, has the connection
    // cut, so that the wait ends.
    std::optional<ConnectionGuard> guard;
    if (connection)
        guard.emplace(*connection);
    m_guard = guard ? &*guard : nullptr;
    std::thread worker([&, generation] {
        try {
            work();
        } catch (...) {
            error = std::current_exception();
        }
        // Waits for the guard's threads here, where the window goes on answering.
        if (guard)
            guard->workEnded();
        m_finished = true;
        QMetaObject::invokeMethod(
            this,
            [this, generation, &waitLoop] {
                if (generation != m_generation)
                    return;
                waitLoop.quit();
                if (isVisible())
                    done(QDialog::Accepted);
            },
            Qt::QueuedConnection);
    });

    // Short work ends before the window would flash up.
    QTimer showLater;
    showLater.setSingleShot(true);
    connect(&showLater, &QTimer::timeout, this, [this, &waitLoop] {
        if (m_finished)
            return;
        m_ticker->start();
        waitLoop.quit();
    });
    showLater.start(ShowAfterMs);
    waitLoop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!m_finished) {
        // The work goes on: the window answers, shows the time and can stop it.
        exec();
    }
    worker.join();
    m_guard = nullptr;
    const bool cut = guard && guard->cut();
    guard.reset();
    // The queued end of this run must not close a later one.
    ++m_generation;
    m_ticker->stop();
    hide();
    m_running = false;
    // The next run tells its own title and amount, or has none.
    setWindowTitle(defaultTitle());
    m_progressTotal = 0;
    m_tracker.reset();
    if (m_status)
        m_status(QString());
    if (error) {
        // A cut connection fails the waiting call with the driver's words for
        // it; the user learns in German that the connection is gone. An
        // action that says so in its own words keeps them.
        if (cut) {
            try {
                std::rethrow_exception(error);
            } catch (const DbError &) {
                throw QuendraError(ConnectionGuard::cutText());
            }
        }
        // Work on a connection that was stopped fails with the server's
        // error; work without one ends at its own checks and keeps its error.
        if (m_cancelled && connection)
            throw ExecutionCancelled();
        std::rethrow_exception(error);
    }
}

void ConsoleWaitDialog::requestCancel()
{
    if (!m_running || m_finished || m_cancelled)
        return;
    m_cancelled = true;
    m_cancelButton->setEnabled(false);
    m_label->setText(tr("Die Ausführung wird abgebrochen..."));
    // Asking the server may take a moment (a second login on MariaDB): the
    // guard asks from a thread of its own, so the window keeps answering.
    if (m_guard)
        m_guard->requestStop();
}

void ConsoleWaitDialog::showElapsed()
{
    if (!m_running)
        return;
    const QString text = elapsedText(m_elapsed.elapsed());
    const QString progress = progressText();
    if (!m_cancelled)
        m_label->setText(progress.isEmpty() ? text : progress);
    showAmountDone();
    if (m_status)
        m_status(text);
}

void ConsoleWaitDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        requestCancel();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void ConsoleWaitDialog::closeEvent(QCloseEvent *event)
{
    // Closing the window is a request to stop, not a way around the wait.
    if (!m_finished) {
        requestCancel();
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void ConsoleWaitDialog::reject()
{
    if (!m_finished) {
        requestCancel();
        return;
    }
    QDialog::reject();
}
