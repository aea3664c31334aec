#pragma once

#include "tables/gui/StructureReport.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPrintPreviewWidget;
class QPrinter;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// The structure report's preview: opens maximised, shows the pages as they
// print, finds a text ("Suchen", Enter goes on to the next page holding it),
// has an outline ("Gliederung", hidden at first) with one entry per page
// and, below it, one per table beginning there, and prints on the system's
// default printer after the print dialog.
class StructureReportPreview : public QDialog
{
    Q_OBJECT

public:
    explicit StructureReportPreview(QList<StructureRow> rows, QWidget *parent = nullptr,
                                    QDate printDate = QDate::currentDate());
    ~StructureReportPreview() override;

    QTreeWidget *outline() const { return m_outline; }
    QPushButton *outlineButton() const { return m_outlineButton; }
    QLineEdit *searchEdit() const { return m_search; }
    QLabel *searchStatus() const { return m_status; }
    QPrintPreviewWidget *previewWidget() const { return m_preview; }
    // The page shown, from 1.
    int currentPage() const;
    const StructureReport &report() const { return m_report; }

    // Goes to the next page holding the search text, or says it found none.
    void findNext();
    // Shows the print dialog and prints.
    void print();

    // "Die Struktur", "Gliederung", …: the window's texts.
    static QString notFoundText(const QString &text);

private:
    void paintPages(QPrinter *printer);
    void fillOutline();
    void showOutlineEntry(QTreeWidgetItem *item);

    StructureReport m_report;
    QPrinter *m_printer;
    QPrintPreviewWidget *m_preview;
    QTreeWidget *m_outline;
    QPushButton *m_outlineButton;
    QLineEdit *m_search;
    QLabel *m_status;
    QString m_lastSearch;
};
