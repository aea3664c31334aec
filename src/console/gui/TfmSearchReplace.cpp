/*
 * Builds the search-and-replace dialog: two labelled line edits in a grid, with OK and "Abbrechen"
 * below at a fixed size. OK accepts and Abbrechen rejects. The caller reads the two texts
 * afterwards through searchText and replacementText.
 */
#include "console/gui/TfmSearchReplace.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TfmSearchReplace::TfmSearchReplace(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmSearchReplace"));
    // The window's caption has always been spelt this way.
    setWindowTitle(tr("Suchen-Eretzen"));

    edOld = new QLineEdit(this);
    edOld->setObjectName(QStringLiteral("edOld"));
    ednew = new QLineEdit(this);
    ednew->setObjectName(QStringLiteral("ednew"));
    auto *searchLabel = new QLabel(tr("Suche nach"), this);
    searchLabel->setBuddy(edOld);
    auto *replaceLabel = new QLabel(tr("Ersetze durch"), this);
    replaceLabel->setBuddy(ednew);

    btnOK = new QPushButton(tr("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(tr("Abbrechen"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // With autoDefault and default off, pressing Enter in a line edit or on a focused button has
    // no default button to click.
    for (QPushButton *button : {btnOK, btnCancel}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *fields = new QGridLayout;
    fields->addWidget(searchLabel, 0, 0);
    fields->addWidget(edOld, 0, 1);
    fields->addWidget(replaceLabel, 1, 0);
    fields->addWidget(ednew, 1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    setFixedSize(354, 99);
}

QString TfmSearchReplace::searchText() const
{
    return edOld->text();
}

QString TfmSearchReplace::replacementText() const
{
    return ednew->text();
}

void TfmSearchReplace::keyPressEvent(QKeyEvent *event)
{
    // Neither Enter nor Esc closes the dialog; only its buttons do.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        // Accepting the key here keeps it from QDialog::keyPressEvent, which would reject on Esc.
        event->accept();
        return;
    default:
        // All other keys get the usual dialog handling.
        QDialog::keyPressEvent(event);
    }
}
