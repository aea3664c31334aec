#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

// The start-up password dialog: "Password eingeben", a masked edit and the
// buttons "OK" (also Enter) and "Abbrechen" (also Esc and the close button).
class TfmPassword : public QDialog
{
    Q_OBJECT
public:
    explicit TfmPassword(QWidget *parent = nullptr);

    QString password() const;

private:
    QLineEdit *m_edPass;
    QPushButton *m_ok;
    QPushButton *m_cancel;
};

// The start-up gate: asks for the password unless the program ini switches
// it off, three attempts. True when the program may go on; false when it has
// to end (Cancel, three wrong entries, or no check value to compare with).
// Uses the program ini and the defaults file of the running program.
bool RunPasswordGate(QWidget *parent = nullptr);
bool RunPasswordGate(QWidget *parent, const QString &programIniFile, const QString &defaultsFile);
