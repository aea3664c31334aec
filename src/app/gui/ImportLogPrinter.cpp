/*
 * Lays the import log out on A4 pages and paints it, either directly onto a paged device or
 * through a print preview that calls render whenever it needs pages. Rendering runs in two passes.
 * The first measures every entry and gives it a page and position, so the page count is known
 * before the second pass paints headers, footers and text.
 */
#include "app/gui/ImportLogPrinter.h"

#include "ui/GridPrinter.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace {

double mmToDevice(double mm, const QPaintDevice &device)
{
    // Converts millimetres with the vertical logical resolution; 6.35 mm at 1200 dpi gives 300
    // device units.
    return mm * device.logicalDpiY() / 25.4;
}

QFont printFont(const QString &family)
{
    QFont font(family, 8);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

} // namespace

QString ImportLogPrinter::title()
{
    return QCoreApplication::translate("ImportLogPrinter", "Importprotokoll");
}

void ImportLogPrinter::setUpPage(QPagedPaintDevice &device)
{
    device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm), QPageLayout::Millimeter));
}

int ImportLogPrinter::render(const QStringList &lines, QPagedPaintDevice &device)
{
    QPainter painter;
    if (!painter.begin(&device))
        return 0;
    const QFont body = printFont(QStringLiteral("Arial"));
    const QFont band = printFont(QStringLiteral("Tahoma"));
    const double width = device.width();
    const double height = device.height();
    const double headerBand = mmToDevice(kBandMm, device);
    const double footerBand = mmToDevice(kBandMm, device);
    const double top = headerBand;
    const double bottom = height - footerBand;
    const QFontMetricsF metrics(body, &device);
    const double gap = metrics.height() * 0.3;
    const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;

    // Each entry grows to the lines it needs; an entry starts a new page
    // when it does not fit on the rest of the current one.
    struct Placed {
        int page;
        double y;
        double height;
    };
    QList<Placed> placed;
    int page = 0;
    double y = top;
    for (const QString &line : lines) {
        // Measuring in a practically unbounded rectangle gives the full wrapped height; the gap
        // adds 30 percent of a line as spacing.
        const double rowHeight = metrics.boundingRect(QRectF(0, 0, width, 1e6), flags, line).height() + gap;
        // The y > top test keeps an entry taller than a whole page on its empty page instead of
        // opening new pages without end.
        if (y + rowHeight > bottom && y > top) {
            ++page;
            y = top;
        }
        placed.append({page, y, rowHeight});
        y += rowHeight;
    }
    // With no lines the loop never runs, so the result is one page with only a header and footer.
    const int pages = page + 1;

    int current = 0;
    const auto paintBands = [&](int number) {
        painter.setFont(band);
        painter.drawText(QRectF(0, 0, width, headerBand), Qt::AlignLeft | Qt::AlignVCenter, title());
        painter.drawText(QRectF(0, bottom, width, footerBand), Qt::AlignHCenter | Qt::AlignVCenter,
                         GridPrinter::pageFooterText(number + 1, pages));
        // Switching back to the body font here keeps the entries in Arial after each band.
        painter.setFont(body);
    };
    paintBands(0);
    for (int i = 0; i < lines.size(); ++i) {
        if (placed[i].page != current) {
            device.newPage();
            current = placed[i].page;
            paintBands(current);
        }
        painter.drawText(QRectF(0, placed[i].y, width, placed[i].height), flags, lines[i]);
    }
    painter.end();
    return pages;
}

void ImportLogPrinter::showPreview(const QStringList &lines, QWidget *parent)
{
    QPrinter printer(QPrinter::HighResolution);
    setUpPage(printer);
    printer.setDocName(title());
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("ImportLogPreview"));
    dialog.setWindowTitle(title());
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&lines](QPrinter *target) { render(lines, *target); });
    dialog.exec();
}
