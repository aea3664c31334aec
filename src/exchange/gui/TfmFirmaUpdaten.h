#pragma once

#include <QDialog>

#include <QStringList>

#include <functional>
#include <mutex>

class ConsoleWaitDialog;
class QPlainTextEdit;
class QPushButton;
class TEnhEdit;

// "Firma Ändern": replaces one company code by another in every CSV file of
// a folder, over CompanyCodeRewriter (which keeps a backup of each file and
// never loses one). The window asks, runs and reports one line per file.
// The files are rewritten on a worker thread behind a wait window whose
// "Abbrechen" ends the run after the current file.
class TfmFirmaUpdaten : public QDialog
{
    Q_OBJECT
public:
    explicit TfmFirmaUpdaten(QWidget *parent = nullptr);
    ~TfmFirmaUpdaten() override;

    // The folder chosen with "...", or empty when cancelled. A folder dialog
    // unless replaced (tests).
    void setFolderChooser(std::function<QString()> chooser) { m_chooseFolder = std::move(chooser); }

    // "Starten".
    void Start();

    TEnhEdit *edVerzeichnisCSV = nullptr;
    TEnhEdit *edFirmaAlt = nullptr;
    TEnhEdit *edFirmaNeu = nullptr;
    QPushButton *btOK = nullptr;
    QPlainTextEdit *meInfo = nullptr;

    // The wait window of the run.
    ConsoleWaitDialog *waitDialog() const { return m_wait; }

private:
    void chooseFolder();
    QString askForFolder();
    // Report lines come from the worker; the window shows them in order.
    void queueReportLine(const QString &line);
    void showQueuedLines();

    std::function<QString()> m_chooseFolder;
    ConsoleWaitDialog *m_wait = nullptr;
    std::mutex m_linesMutex;
    QStringList m_queuedLines;
};
