/*
 * Decides whether the program may start by asking for a startup password, and does so only when
 * the program ini enables the gate. RunPasswordGate loads the check value from the defaults file
 * and shows TfmPassword repeatedly. Cancelling returns false, a granted verdict returns true, and
 * any other verdict shows the invalid-password box. After that box, a refused verdict ends the
 * gate, and any other verdict lets the user try again.
 */
#include "app/gui/TfmPassword.h"

#include "app/StartupGate.h"
#include "app/StartupPassword.h"
#include "common/Error.h"
#include "common/ProgramIni.h"
#include "ui/ShowMsg.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include <optional>

TfmPassword::TfmPassword(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("fmPassword"));
    setWindowTitle(QStringLiteral("Quendra"));
    setFixedSize(188, 85);

    auto *label = new QLabel(tr("Password eingeben"), this);
    label->setObjectName(QStringLiteral("laPass"));
    label->setGeometry(8, 8, 172, 13);

    m_edPass = new QLineEdit(this);
    m_edPass->setObjectName(QStringLiteral("edPass"));
    m_edPass->setGeometry(8, 24, 172, 21);
    m_edPass->setEchoMode(QLineEdit::Password);
    // Every typed character shows as "*".
    m_edPass->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    label->setBuddy(m_edPass);

    m_ok = new QPushButton(tr("OK"), this);
    m_ok->setObjectName(QStringLiteral("btOK"));
    m_ok->setGeometry(16, 54, 75, 25);
    // Enter in the edit accepts the dialog through the OK button.
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);

    m_cancel = new QPushButton(tr("Abbrechen"), this);
    m_cancel->setObjectName(QStringLiteral("btAbbrechen"));
    m_cancel->setGeometry(97, 54, 75, 25);
    // Keeps Enter from activating Cancel when Cancel has focus.
    m_cancel->setAutoDefault(false);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    m_edPass->setFocus();
}

QString TfmPassword::password() const
{
    return m_edPass->text();
}

namespace {

void showInvalidPassword(QWidget *parent)
{
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Quendra"),
                    QCoreApplication::translate("TfmPassword", "Das eingegebene Password ist ungültig!"), QMessageBox::Ok,
                    parent);
    box.exec();
}

} // namespace

bool RunPasswordGate(QWidget *parent)
{
    // Uses the program ini next to the executable and the standard defaults file.
    return RunPasswordGate(parent, ProgramIniPath(QCoreApplication::applicationFilePath()), StartupDefaultsFile());
}

bool RunPasswordGate(QWidget *parent, const QString &programIniFile, const QString &defaultsFile)
{
    // With the gate off, no dialog is shown and startup continues.
    if (!StartupGateEnabled(programIniFile))
        return true;

    std::optional<StartupGate> gate;
    try {
        // A failing load ends the gate with false before any dialog is shown.
        gate.emplace(StartupPassword::load(defaultsFile));
    } catch (const QuendraError &error) {
        // Without a check value nobody gets in.
        ShowMsg(error.message(), MsgKind::Error);
        return false;
    }

    // One dialog for all attempts: the edit keeps the text typed last.
    TfmPassword dialog(parent);
    for (;;) {
        if (dialog.exec() != QDialog::Accepted)
            return false;
        const StartupGate::Verdict verdict = gate->submit(dialog.password());
        if (verdict == StartupGate::Verdict::Granted)
            return true;
        showInvalidPassword(parent);
        // The invalid-password box comes first. Only a refused verdict then ends the gate; any
        // other verdict reopens the dialog.
        if (verdict == StartupGate::Verdict::Refused)
            return false;
    }
}
