#pragma once

// Helpers for the tests that drive the real windows: answering the modal
// dialogs and message boxes a user action opens, without sleeping, and an
// embedded Firebird database in a temporary folder.

#include "db/SqlConnection.h"
#include "db/firebird/FirebirdBackend.h"
#include "profiles/ConnectionProfile.h"
#include "support/MariaDbTestServer.h"
#include "support/gui/ModalAnswers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QPointer>
#include <QScrollBar>
#include <QStringList>
#include <QTimer>
#include <functional>

namespace GuiTestSupport {

// Polls (from the event loop the modal dialog runs) for the active modal
// widget and hands it to `handler` until the handler accepts it (returns true).
// A test that expects no dialog deletes the returned poller when done.
using ModalAnswers::whenModal;

// Answers the next message box with OK and records its text.
struct MessageBoxAnswer {
    QStringList texts;
    QList<QMessageBox::Icon> icons;

    void expectOne()
    {
        whenModal([this](QWidget *modal) {
            auto *box = qobject_cast<QMessageBox *>(modal);
            if (!box)
                return false;
            texts.append(box->text());
            icons.append(box->icon());
            QAbstractButton *ok = box->button(QMessageBox::Ok);
            if (ok)
                ok->click();
            else
                box->accept();
            return true;
        });
    }
};

// A Firebird database with tables (and generators) made by `statements`.
inline void createFirebirdDatabase(const QString &path, const QStringList &statements)
{
    CreateFirebirdDatabase(path, QStringLiteral("WIN1252"));
    SqlConnection connection;
    PrepareConnection(connection, QStringLiteral(".ib"), path);
    connection.open();
    for (const QString &statement : statements)
        connection.executeDirect(statement);
    connection.close();
}

// Whether the MariaDB test server's variables are set.
inline bool mariaDbConfigured()
{
    return MariaDbTestServer::configured();
}

// The connection text of the MariaDB test server for the MySQL kind.
inline QString mariaDbConnectionText()
{
    return MariaDbTestServer::connectionText();
}

} // namespace GuiTestSupport
