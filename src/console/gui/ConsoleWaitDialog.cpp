#include "console/gui/ConsoleWaitDialog.h"

#include "console/ExecutionCancelled.h"
#include "db/DriverCancel.h"
#include "db/SqlConnection.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <exception>
#include <thread>

ConsoleWaitDialog::ConsoleWaitDialog(QWidget *parent, StatusFunction status)
    : QDialog(parent), m_status(std::move(status)), m_label(new QLabel(this)),
      m_cancelButton(new QPushButton(tr("Abbrechen"), this)), m_ticker(new QTimer(this))
{
    setObjectName(QStringLiteral("ConsoleWaitDialog"));
    setWindowTitle(tr("Bitte warten..."));
    setModal(true);
    m_cancelButton->setObjectName(QStringLiteral("cancelButton"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_label);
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

void ConsoleWaitDialog::runOn(SqlConnection *connection, const std::function<void()> &work)
{
    if (m_running) {
        // A wait inside a wait (a nested call of the same action) runs directly.
        work();
        return;
    }
    m_running = true;
    m_connection = connection;
    m_cancelled = false;
    m_finished = false;
    {
        std::lock_guard lock(m_progressMutex);
        m_progress.clear();
    }
    const quint64 generation = ++m_generation;
    m_elapsed.start();
    m_cancelButton->setEnabled(true);
    showElapsed();

    std::exception_ptr error;
    QEventLoop waitLoop;
    std::thread worker([&, generation] {
        try {
            work();
        } catch (...) {
            error = std::current_exception();
        }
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
    // The queued end of this run must not close a later one.
    ++m_generation;
    m_ticker->stop();
    hide();
    m_running = false;
    m_connection = nullptr;
    if (m_status)
        m_status(QString());
    if (error) {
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
    // Asking the server may take a moment (a second login on MariaDB); the
    // window keeps answering meanwhile because the worker is what waits.
    if (m_connection)
        CancelRunningStatement(*m_connection);
}

void ConsoleWaitDialog::showElapsed()
{
    if (!m_running)
        return;
    const QString text = elapsedText(m_elapsed.elapsed());
    const QString progress = progressText();
    if (!m_cancelled)
        m_label->setText(progress.isEmpty() ? text : progress);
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
