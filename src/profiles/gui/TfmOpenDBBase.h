#pragma once

#include "profiles/ConnectionHistory.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// What tells the four per-kind open dialogs apart.
struct OpenDialogKind {
    QString caption;        // window caption
    QString labelText;      // label above the edit
    QString sectionPrefix;  // history section, followed by the user name
    QString suffix;         // the kind suffix the main window passes on
};

// The dialog in which a connection text is typed or taken from the history
// of the last 25 texts confirmed for this server kind. On OK the caller takes
// connectionText(), which is then not empty.
class TfmOpenDBBase : public QDialog
{
    Q_OBJECT
public:
    // The history lives in `programIniPath`, per user.
    TfmOpenDBBase(const OpenDialogKind &kind, const QString &programIniPath, const QString &userName,
                  QWidget *parent = nullptr);

    QString connectionText() const;
    const OpenDialogKind &kind() const { return m_kind; }

    QLabel *Label1 = nullptr;
    QLineEdit *edDBPath = nullptr;
    QPushButton *sbOK = nullptr;
    QPushButton *sbCancel = nullptr;
    QListWidget *liOld = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void loadHistory();
    void sbOKClick();
    void liOldDblClick();

    OpenDialogKind m_kind;
    QString m_programIniPath;
    QString m_userName;
    ConnectionHistory m_history;
};
