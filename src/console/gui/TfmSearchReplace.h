#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

// "Suchen-Eretzen": asks for the text to find (`edOld`) and its replacement
// (`ednew`). Both start empty each time. Neither button is the default or
// the cancel button, so Enter and Esc do not close it.
class TfmSearchReplace : public QDialog
{
    Q_OBJECT

public:
    explicit TfmSearchReplace(QWidget *parent = nullptr);

    QString searchText() const;
    QString replacementText() const;

    QLineEdit *edOld = nullptr;
    QLineEdit *ednew = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

protected:
    void keyPressEvent(QKeyEvent *event) override;
};
