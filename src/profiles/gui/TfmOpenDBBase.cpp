/*
 * Builds the shared open dialog for one server kind: an edit for the connection text, OK and
 * Cancel buttons, and a list of earlier texts kept in the program ini per user. Each time the
 * dialog is shown the list is reloaded. OK, or Enter in the edit, adds a non-empty text to the
 * history, writes the ini back and accepts the dialog, even when saving failed and only a warning
 * was shown. A double click copies the stored entry into the edit without confirming it. List rows
 * and history entries share their index because loadHistory adds them in entry order.
 */
#include "profiles/gui/TfmOpenDBBase.h"

#include "common/Error.h"
#include "common/IniFile.h"
#include "ui/ShowMsg.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>

TfmOpenDBBase::TfmOpenDBBase(const OpenDialogKind &kind, const QString &programIniPath, const QString &userName,
                             QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_kind(kind), m_programIniPath(programIniPath), m_userName(userName),
      m_history(kind.sectionPrefix, kind.suffix)
{
    setWindowTitle(kind.caption);
    resize(527, 358);

    Label1 = new QLabel(kind.labelText, this);
    Label1->setObjectName(QStringLiteral("Label1"));
    edDBPath = new QLineEdit(this);
    edDBPath->setObjectName(QStringLiteral("edDBPath"));
    // With the edit as buddy, a mnemonic in the label text moves the focus to the edit.
    Label1->setBuddy(edDBPath);

    sbOK = new QPushButton(style()->standardIcon(QStyle::SP_DialogOpenButton), tr("&Öffnen"), this);
    sbOK->setObjectName(QStringLiteral("sbOK"));
    sbCancel = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), tr("&Abbrechen"), this);
    sbCancel->setObjectName(QStringLiteral("sbCancel"));
    for (QPushButton *button : {sbOK, sbCancel}) {
        button->setFlat(true);
        // Enter belongs to the edit, which handles it itself.
        button->setAutoDefault(false);
        button->setDefault(false);
    }

    liOld = new QListWidget(this);
    liOld->setObjectName(QStringLiteral("liOld"));
    liOld->setToolTip(tr("Zum Auswählen eines Eintrags Doppelklicken."));

    auto *layout = new QGridLayout(this);
    layout->addWidget(Label1, 0, 0);
    layout->addWidget(edDBPath, 1, 0);
    layout->addWidget(sbOK, 1, 1);
    layout->addWidget(sbCancel, 1, 2);
    // The list spans all three columns of row 2; the stretches below give extra width to the
    // edit's column and extra height to the list.
    layout->addWidget(liOld, 2, 0, 1, 3);
    layout->setColumnStretch(0, 1);
    layout->setRowStretch(2, 1);

    connect(sbOK, &QPushButton::clicked, this, &TfmOpenDBBase::sbOKClick);
    connect(sbCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(edDBPath, &QLineEdit::returnPressed, this, &TfmOpenDBBase::sbOKClick);
    connect(liOld, &QListWidget::itemDoubleClicked, this, &TfmOpenDBBase::liOldDblClick);
}

QString TfmOpenDBBase::connectionText() const
{
    return edDBPath->text();
}

void TfmOpenDBBase::showEvent(QShowEvent *event)
{
    // The history is read each time the dialog is shown.
    loadHistory();
    QDialog::showEvent(event);
}

void TfmOpenDBBase::loadHistory()
{
    // Cleared first, so a second show does not append the entries again.
    liOld->clear();
    IniFile ini(m_programIniPath);
    // An unreadable program ini shows an empty history; the dialog still works.
    if (!ini.load())
        return;
    m_history.load(ini, m_userName);
    // Rows are added in entry order, so row i shows entry i; liOldDblClick relies on this.
    for (int i = 0; i < m_history.entries().size(); ++i)
        liOld->addItem(m_history.displayText(i));
}

void TfmOpenDBBase::sbOKClick()
{
    const QString text = edDBPath->text();
    // An empty text saves nothing and leaves the dialog open, so after OK connectionText() is
    // never empty.
    if (text.isEmpty())
        return;
    m_history.add(text);
    IniFile ini(m_programIniPath);
    try {
        // The ini is read right before saving, so the history is saved together with the file's
        // content as it is now.
        if (!ini.load())
            throw QuendraError(ini.errorText());
        m_history.save(ini, m_userName);
        if (!ini.save())
            throw QuendraError(ini.errorText());
    } catch (const QuendraError &error) {
        // Losing the history must not keep the user from his database.
        ShowMsg(tr("Die Liste der zuletzt geöffneten Datenbanken konnte nicht gespeichert werden:\r\n")
                    + error.message(),
                MsgKind::Warning);
    }
    // Reached after a failed save too, once the warning has been shown.
    accept();
}

void TfmOpenDBBase::liOldDblClick()
{
    const int row = liOld->currentRow();
    // currentRow is -1 when no row is current; the upper bound guards against a list out of step
    // with the history.
    if (row < 0 || row >= m_history.entries().size())
        return;
    // The one place the password comes back in clear: into the edit.
    edDBPath->setText(m_history.entries().at(row));
}
