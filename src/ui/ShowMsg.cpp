#include "ui/ShowMsg.h"

#include <QApplication>
#include <QMessageBox>

namespace {

void systemBeep(MsgKind)
{
    // The platform offers one alert sound for every kind.
    QApplication::beep();
}

AlertSound alertSound = systemBeep;

QMessageBox::Icon iconOf(MsgKind kind)
{
    switch (kind) {
    case MsgKind::Warning:
        return QMessageBox::Warning;
    case MsgKind::Error:
        return QMessageBox::Critical;
    case MsgKind::Information:
        return QMessageBox::Information;
    case MsgKind::Confirmation:
        return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

QString captionOf(MsgKind kind)
{
    switch (kind) {
    case MsgKind::Warning:
        return QCoreApplication::translate("ShowMsg", "Warnung");
    case MsgKind::Error:
        return QCoreApplication::translate("ShowMsg", "Fehler");
    case MsgKind::Information:
        return QCoreApplication::translate("ShowMsg", "Information");
    case MsgKind::Confirmation:
        return QCoreApplication::translate("ShowMsg", "Bestätigung");
    }
    return QString();
}

} // namespace

AlertSound SetAlertSound(AlertSound sound)
{
    const AlertSound previous = alertSound;
    alertSound = sound ? sound : systemBeep;
    return previous;
}

void ShowMsg(const QString &text, MsgKind kind)
{
    QWidget *active = QApplication::activeWindow();
    // The program is in the background: the sound draws the user to the box.
    if (!active)
        alertSound(kind);

    QMessageBox box(iconOf(kind), captionOf(kind), text, QMessageBox::Ok, active);
    // Error texts carry server messages and statements; "<" there is no markup.
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    box.exec();
}
