/*
 * A dialog that takes a CSV folder and an old and a new company code of up to three characters,
 * and rewrites the folder's files through CompanyCodeRewriter. Start() normalises the folder,
 * builds the rewriter (whose constructor may refuse the input), asks for confirmation when files
 * were found, then runs it behind the wait window. The rewriter's report lines reach the text box
 * through a list guarded by a mutex, which the GUI thread drains. The last line reported as an
 * error is shown in a message box once run returns.
 */
#include "exchange/gui/TfmFirmaUpdaten.h"

#include "common/Error.h"
#include "console/gui/ConsoleWaitDialog.h"
#include "exchange/CompanyCodeRewriter.h"
#include "ui/ShowMsg.h"
#include "ui/TEnhEdit.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <optional>

namespace {

TEnhEdit *companyCodeBox(QWidget *parent, const char *name)
{
    auto *box = new TEnhEdit(parent);
    box->setObjectName(QLatin1String(name));
    box->setMaxLength(3);
    // Both code boxes share this setup: at most three characters, in upper case.
    box->setUpperCase(true);
    return box;
}

} // namespace

TfmFirmaUpdaten::TfmFirmaUpdaten(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TfmFirmaUpdaten"));
    setWindowTitle(tr("Firma Ändern"));
    setSizeGripEnabled(true);
    resize(574, 526);

    edVerzeichnisCSV = new TEnhEdit(this);
    edVerzeichnisCSV->setObjectName(QStringLiteral("edVerzeichnisCSV"));
    edVerzeichnisCSV->setButtonVisible(true);
    edVerzeichnisCSV->setFixedWidth(417);
    connect(edVerzeichnisCSV, &TEnhEdit::buttonClicked, this, &TfmFirmaUpdaten::chooseFolder);
    edFirmaAlt = companyCodeBox(this, "edFirmaAlt");
    edFirmaNeu = companyCodeBox(this, "edFirmaNeu");
    btOK = new QPushButton(tr("Starten"), this);
    btOK->setObjectName(QStringLiteral("btOK"));
    // Keeps Starten from becoming the dialog's default button, so pressing Return does not start a
    // rewrite.
    btOK->setAutoDefault(false);
    connect(btOK, &QPushButton::clicked, this, &TfmFirmaUpdaten::Start);
    meInfo = new QPlainTextEdit(this);
    meInfo->setObjectName(QStringLiteral("meInfo"));
    meInfo->setReadOnly(true);

    auto *form = new QGridLayout;
    form->addWidget(new QLabel(tr("Verzweichnis CSV Dateien"), this), 0, 0);
    form->addWidget(edVerzeichnisCSV, 0, 1, Qt::AlignLeft);
    form->addWidget(new QLabel(tr("Alter Firmawert"), this), 1, 0);
    form->addWidget(edFirmaAlt, 1, 1, Qt::AlignLeft);
    form->addWidget(new QLabel(tr("Neuer Firmawert"), this), 2, 0);
    form->addWidget(edFirmaNeu, 2, 1, Qt::AlignLeft);
    form->addWidget(btOK, 3, 1, Qt::AlignLeft);
    form->setColumnStretch(1, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(meInfo, 1);

    m_wait = new ConsoleWaitDialog(this);
    m_wait->setObjectName(QStringLiteral("FirmaWaitDialog"));

    // The default chooser opens a folder dialog; setFolderChooser can replace it.
    m_chooseFolder = [this] { return askForFolder(); };
}

TfmFirmaUpdaten::~TfmFirmaUpdaten() = default;

QString TfmFirmaUpdaten::askForFolder()
{
    return QFileDialog::getExistingDirectory(this, tr("Verzeichnis auswählen"), edVerzeichnisCSV->text());
}

void TfmFirmaUpdaten::chooseFolder()
{
    QString folder = m_chooseFolder();
    if (folder.isEmpty())
        return;
    // The folder dialog returns a path without a trailing separator; one is added so that the box
    // matches what Start() expects.
    if (!folder.endsWith(u'/'))
        folder += u'/';
    edVerzeichnisCSV->setText(folder);
}

void TfmFirmaUpdaten::Start()
{
    QString folder = edVerzeichnisCSV->text();
    // A typed folder gets '/' unless it already ends in '/' or '\\', so "C:\daten" becomes
    // "C:\daten/". An empty folder is left for the rewriter to judge.
    if (!folder.isEmpty() && !folder.endsWith(u'/') && !folder.endsWith(u'\\')) {
        folder += u'/';
        edVerzeichnisCSV->setText(folder);
    }

    std::optional<CompanyCodeRewriter> rewriter;
    try {
        // Only the constructor is inside the try block, so only its refusal of the folder or codes
        // is caught and shown here.
        rewriter.emplace(folder, edFirmaAlt->text(), edFirmaNeu->text());
    } catch (const QuendraError &error) {
        ShowMsg(error.message(), MsgKind::Error);
        return;
    }

    meInfo->clear();
    const QStringList &files = rewriter->files();
    // With no files found there is nothing to confirm, and the run starts at once.
    if (!files.isEmpty()) {
        // Rewrites every file of the folder: No is the default.
        const auto answer = QMessageBox::question(this, QString(), CompanyCodeRewriter::confirmationText(int(files.size())),
                                                  QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        if (answer != QMessageBox::Yes)
            return;
    }

    // Captured by reference and written from the sink; it is read only after run returns, and a
    // later error line overwrites an earlier one.
    QString failure;
    // The sink runs on the worker's thread.
    rewriter->run(
        [&](const QString &line, CompanyCodeRewriter::ReportKind kind) {
            if (kind == CompanyCodeRewriter::ReportKind::Error)
                failure = line;
            queueReportLine(line);
        },
        *m_wait);
    // Drains lines whose queued call has not run yet, so the report is complete before the error
    // box opens.
    showQueuedLines();
    if (!failure.isEmpty())
        ShowMsg(failure, MsgKind::Error);
}

void TfmFirmaUpdaten::queueReportLine(const QString &line)
{
    std::lock_guard lock(m_linesMutex);
    m_queuedLines.append(line);
    // The report grows line by line while the files are rewritten.
    if (m_queuedLines.size() == 1)
        QMetaObject::invokeMethod(this, &TfmFirmaUpdaten::showQueuedLines, Qt::QueuedConnection);
}

void TfmFirmaUpdaten::showQueuedLines()
{
    QStringList lines;
    {
        std::lock_guard lock(m_linesMutex);
        // The list is swapped out under the lock and the lines are appended outside it, so the
        // worker never waits on the text widget. A queued call that finds the list empty does
        // nothing.
        lines.swap(m_queuedLines);
    }
    for (const QString &line : lines)
        meInfo->appendPlainText(line);
}
