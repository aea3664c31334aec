/*
 * Shows the structure report in a maximised dialog built around a QPrintPreviewWidget, which draws
 * on a high-resolution printer the dialog owns. The constructor lays the report out once for that
 * printer, so the outline can list each page and the tables that begin on it. The preview then
 * asks for its pages through paintPages, which lays out and paints again. Search works on the
 * laid-out pages through findPage, and printing uses a separate default printer chosen in the
 * print dialog.
 */
#include "tables/gui/StructureReportPreview.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

StructureReportPreview::StructureReportPreview(QList<StructureRow> rows, QWidget *parent, QDate printDate)
    : QDialog(parent), m_report(std::move(rows), printDate), m_printer(new QPrinter(QPrinter::HighResolution))
{
    setObjectName(QStringLiteral("StructureReportPreview"));
    setWindowTitle(tr("Struktur"));
    // The preview shows A4 portrait with the report's margins because the printer is set up before
    // the preview widget is created from it.
    StructureReport::setUpPage(*m_printer);

    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("edSearch"));
    m_search->setPlaceholderText(tr("Text suchen"));
    auto *searchButton = new QPushButton(tr("&Suchen"), this);
    searchButton->setObjectName(QStringLiteral("sbSearch"));
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("lbSearchStatus"));
    m_outlineButton = new QPushButton(tr("&Gliederung"), this);
    m_outlineButton->setObjectName(QStringLiteral("sbOutline"));
    m_outlineButton->setCheckable(true);
    auto *printButton = new QPushButton(tr("&Drucken..."), this);
    printButton->setObjectName(QStringLiteral("sbPrint"));
    auto *closeButton = new QPushButton(tr("S&chließen"), this);
    closeButton->setObjectName(QStringLiteral("sbClose"));

    // Enter belongs to the search field: no button is the dialog's default.
    for (QPushButton *button : {searchButton, m_outlineButton, printButton, closeButton})
        button->setAutoDefault(false);

    auto *bar = new QHBoxLayout;
    bar->addWidget(m_outlineButton);
    bar->addWidget(m_search, 1);
    bar->addWidget(searchButton);
    bar->addWidget(m_status, 1);
    bar->addWidget(printButton);
    bar->addWidget(closeButton);

    m_outline = new QTreeWidget(this);
    m_outline->setObjectName(QStringLiteral("tvOutline"));
    m_outline->setHeaderHidden(true);
    m_outline->hide();
    m_preview = new QPrintPreviewWidget(m_printer, this);
    m_preview->setObjectName(QStringLiteral("ppStructure"));
    auto *splitter = new QSplitter(this);
    splitter->addWidget(m_outline);
    splitter->addWidget(m_preview);
    splitter->setStretchFactor(1, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(splitter, 1);

    connect(m_preview, &QPrintPreviewWidget::paintRequested, this, &StructureReportPreview::paintPages);
    connect(searchButton, &QPushButton::clicked, this, &StructureReportPreview::findNext);
    connect(m_search, &QLineEdit::returnPressed, this, &StructureReportPreview::findNext);
    // The outline's visibility follows the button's checked state.
    connect(m_outlineButton, &QPushButton::toggled, m_outline, &QWidget::setVisible);
    connect(m_outline, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) { showOutlineEntry(item); });
    connect(printButton, &QPushButton::clicked, this, &StructureReportPreview::print);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);

    // The report is laid out here, before any painting, so that fillOutline finds the pages.
    m_report.layOut(*m_printer);
    fillOutline();
    setWindowState(windowState() | Qt::WindowMaximized);
}

StructureReportPreview::~StructureReportPreview()
{
    // The preview widget is deleted before the printer it draws on; QPrinter is not a QObject, so
    // nothing else deletes it.
    delete m_preview;
    delete m_printer;
}

void StructureReportPreview::paintPages(QPrinter *printer)
{
    // Repaints every page, laying the pages out afresh for the printer given.
    m_report.paint(*printer);
}

int StructureReportPreview::currentPage() const
{
    return m_preview->currentPage();
}

void StructureReportPreview::fillOutline()
{
    m_outline->clear();
    const QList<StructureReport::Page> &pages = m_report.pages();
    for (int i = 0; i < pages.size(); ++i) {
        auto *pageItem = new QTreeWidgetItem(m_outline, {StructureReport::pageText(i + 1)});
        // Page entries and table entries both store the 1-based page number, which setCurrentPage
        // expects.
        pageItem->setData(0, Qt::UserRole, i + 1);
        for (const QString &table : pages.at(i).tables) {
            auto *tableItem = new QTreeWidgetItem(pageItem, {table});
            tableItem->setData(0, Qt::UserRole, i + 1);
        }
    }
    m_outline->expandAll();
}

void StructureReportPreview::showOutlineEntry(QTreeWidgetItem *item)
{
    if (item)
        m_preview->setCurrentPage(item->data(0, Qt::UserRole).toInt());
}

QString StructureReportPreview::notFoundText(const QString &text)
{
    return tr("„%1“ wurde nicht gefunden.").arg(text);
}

void StructureReportPreview::findNext()
{
    const QString text = m_search->text();
    if (text.isEmpty()) {
        m_status->clear();
        return;
    }
    // A new text is looked for from the page shown on; the same text again
    // from the page after it, so that Enter walks on through the report.
    const int shown = std::max(currentPage() - 1, 0);
    const int start = text == m_lastSearch ? (shown + 1) % int(m_report.pages().size()) : shown;
    m_lastSearch = text;
    int page = m_report.findPage(text, start);
    if (page < 0) {
        m_status->setText(notFoundText(text));
        return;
    }
    // The status text and the preview go back to 1-based numbers.
    m_status->setText(tr("Gefunden auf Seite %1.").arg(page + 1));
    m_preview->setCurrentPage(page + 1);
}

void StructureReportPreview::print()
{
    // A fresh default printer is set up like the preview's, so the dialog opens on A4 portrait;
    // nothing prints when the dialog is cancelled.
    QPrinter printer;
    StructureReport::setUpPage(printer);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() == QDialog::Accepted)
        m_report.paint(printer);
}
