#pragma once

#include <QDialog>

#include <functional>

class QPlainTextEdit;
class QPushButton;
class TEnhEdit;

// "Firma Ändern": replaces one company code by another in every CSV file of
// a folder, over CompanyCodeRewriter (which keeps a backup of each file and
// never loses one). The window asks, runs and reports one line per file.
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

private:
    void chooseFolder();
    QString askForFolder();

    std::function<QString()> m_chooseFolder;
};
