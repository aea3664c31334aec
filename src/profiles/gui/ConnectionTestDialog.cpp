/*
 * Builds a modal wait window whose timer asks the caller's `finished` callback every 20 ms and
 * accepts the dialog once the callback returns true. The abort button and Esc reject it.
 */
#include "profiles/gui/ConnectionTestDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

// The window flags give a title bar without a close button.
ConnectionTestDialog::ConnectionTestDialog(std::function<bool()> finished, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_finished(std::move(finished))
{
    setObjectName(QStringLiteral("fmConnectionTest"));
    setWindowTitle(tr("Bitte warten..."));
    setModal(true);

    laMSG = new QLabel(tr("Die Verbindung wird getestet ..."), this);
    laMSG->setObjectName(QStringLiteral("laMSG"));
    laMSG->setAlignment(Qt::AlignCenter);
    laMSG->setWordWrap(true);
    btAbort = new QPushButton(tr("Abbrechen"), this);
    btAbort->setObjectName(QStringLiteral("btAbort"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btAbort);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(laMSG);
    layout->addLayout(buttons);
    setMinimumWidth(300);

    connect(btAbort, &QPushButton::clicked, this, &QDialog::reject);

    // The worker is asked, not waited for: the event loop stays free.
    m_timer = new QTimer(this);
    m_timer->setInterval(20);
    connect(m_timer, &QTimer::timeout, this, &ConnectionTestDialog::poll);
    m_timer->start();
}

void ConnectionTestDialog::poll()
{
    // An empty callback never counts as finished, so the window then stays open until it is
    // rejected. The timer is stopped before accept so that no further poll runs.
    if (m_finished && m_finished()) {
        m_timer->stop();
        accept();
    }
}
