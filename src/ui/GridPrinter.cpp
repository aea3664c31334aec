/*
 * Lays a GridPrintData out as text on a paged device. layOutColumns turns the on-screen column
 * widths into page positions, and PageRenderer::run splits the rows into pages before it paints
 * any of them. It then paints each page from top to bottom: title band, bold captions with a rule,
 * rows, an optional footer row and the page number band. render wraps run in a QPainter.
 * estimatedPageCount repeats run's height arithmetic on a PDF writer that writes into a buffer and
 * is never painted. showPreview renders on demand for the preview dialog.
 */
#include "ui/GridPrinter.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QPdfWriter>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include <algorithm>

namespace {

// Uses the vertical logical DPI; for example, 6.35 mm at 1200 dpi gives 6.35 * 1200 / 25.4 = 300
// device units.
double mmToDevice(double mm, const QPaintDevice &device) { return mm * device.logicalDpiY() / 25.4; }

// Where each column starts and how wide it is on the page.
struct PageColumns
{
    // Left edges in device units, indexed like data.columns and like width.
    QList<double> left;
    QList<double> width;
    double indent = 0; // per group level
};

// Computes a single scale factor for the whole page, so columns keep their on-screen proportions
// and the indentation shrinks with them.
PageColumns layOutColumns(const GridPrintData &data, const QPaintDevice &device, double pageWidth)
{
    PageColumns layout;
    // Screen pixels are taken at 96 per inch, then shrunk to the page width when wider.
    double factor = device.logicalDpiX() / 96.0;
    int maxLevel = 0;
    for (const GridPrintRow &row : data.rows)
        maxLevel = std::max(maxLevel, row.kind == GridPrintRow::Kind::Data ? row.level : row.level + 1);
    const double indentPixels = 16;
    double total = maxLevel * indentPixels;
    for (const GridPrintColumn &column : data.columns)
        total += std::max(column.width, 1);
    // On a 600 dpi device the factor starts at 6.25; 16 + 100 + 200 = 316 pixels become 1975
    // units, and a 1500-unit page gives factor 1500 / 316 ≈ 4.75. The total > 0 test guards the
    // division.
    if (total * factor > pageWidth && total > 0)
        factor = pageWidth / total;
    layout.indent = indentPixels * factor;
    // Every column starts to the right of the deepest indentation, so data cells of all levels
    // line up.
    double x = maxLevel * layout.indent;
    for (const GridPrintColumn &column : data.columns) {
        const double width = std::max(column.width, 1) * factor;
        layout.left << x;
        layout.width << width;
        x += width;
    }
    return layout;
}

class PageRenderer
{
public:
    PageRenderer(const GridPrintData &data, QPagedPaintDevice &device)
        : m_data(data)
        , m_device(device)
        , m_font(QStringLiteral("DejaVu Sans"), 8)
    {
        m_font.setStyleHint(QFont::SansSerif);
    }

    int run(QPainter *painter)
    {
        const double pageWidth = m_device.width();
        const double pageHeight = m_device.height();
        const double headerBand = mmToDevice(GridPrinter::kHeaderMm, m_device);
        const double footerBand = mmToDevice(GridPrinter::kFooterMm, m_device);
        const QFontMetricsF metrics(m_font, &m_device);
        m_rowHeight = metrics.height() * 1.35;
        m_columns = layOutColumns(m_data, m_device, pageWidth);
        m_pageWidth = pageWidth;
        const double top = headerBand;
        const double bottom = pageHeight - footerBand;

        // The rows of each page; the footer counts as a last row.
        const int rowCount = int(m_data.rows.size()) + (m_data.footer.isEmpty() ? 0 : 1);
        QList<int> pageStarts{0};
        // The caption row takes the first row height of every page, so row slots start one row
        // below top.
        double y = top + m_rowHeight; // below the captions
        for (int i = 0; i < rowCount; ++i) {
            // A row that would cross the footer band opens a new page. The i > pageStarts.last()
            // test keeps at least one row on each page, even when a single row is taller than the
            // space left.
            if (y + m_rowHeight > bottom && i > pageStarts.last()) {
                pageStarts << i;
                y = top + m_rowHeight;
            }
            y += m_rowHeight;
        }
        // An empty grid with no footer still yields one page, which holds only the captions and
        // the page number.
        const int pages = int(pageStarts.size());
        // With no painter, run only counts the pages.
        if (!painter)
            return pages;

        for (int page = 0; page < pages; ++page) {
            if (page > 0)
                m_device.newPage();
            painter->setFont(m_font);
            painter->setPen(Qt::black);
            if (!m_data.title.isEmpty()) {
                QFont titleFont = m_font;
                titleFont.setBold(true);
                painter->setFont(titleFont);
                painter->drawText(QRectF(0, 0, pageWidth, headerBand), Qt::AlignLeft | Qt::AlignVCenter, m_data.title);
                painter->setFont(m_font);
            }
            double rowTop = top;
            paintCaptions(painter, rowTop);
            rowTop += m_rowHeight;
            // The last page runs to rowCount, and rowCount includes the footer row when there is a
            // footer.
            const int end = page + 1 < pages ? pageStarts[page + 1] : rowCount;
            for (int i = pageStarts[page]; i < end; ++i) {
                // Indices past the last data row can only be the footer row that was counted in
                // rowCount.
                if (i < m_data.rows.size())
                    paintRow(painter, m_data.rows[i], rowTop);
                else
                    paintFooter(painter, rowTop);
                rowTop += m_rowHeight;
            }
            // The page number sits in the band below bottom, centred across the full page width.
            painter->drawText(QRectF(0, bottom, pageWidth, footerBand), Qt::AlignHCenter | Qt::AlignVCenter,
                              GridPrinter::pageFooterText(page + 1, pages));
        }
        return pages;
    }

private:
    void paintCell(QPainter *painter, int column, double top, const QString &text, Qt::Alignment alignment)
    {
        // The text is inset by 2 device units on each side, so neighbouring cells never touch.
        // Text that is too long is cut with an ellipsis rather than wrapped, which keeps each row
        // at exactly one row height.
        const QRectF cell(m_columns.left[column] + 2, top, m_columns.width[column] - 4, m_rowHeight);
        const QFontMetricsF metrics(painter->font(), &m_device);
        painter->drawText(cell, int((alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter),
                          metrics.elidedText(text, Qt::ElideRight, cell.width()));
    }

    void paintCaptions(QPainter *painter, double top)
    {
        QFont bold = m_font;
        bold.setBold(true);
        painter->setFont(bold);
        for (int c = 0; c < m_data.columns.size(); ++c)
            paintCell(painter, c, top, m_data.columns[c].caption, m_data.columns[c].alignment);
        painter->setFont(m_font);
        const double lineY = top + m_rowHeight;
        painter->drawLine(QPointF(0, lineY), QPointF(lineEnd(), lineY));
    }

    double lineEnd() const
    {
        // The right edge of the last column, which is not the page width when the columns are
        // narrower. It falls back to the page width when there are no columns.
        return m_columns.left.isEmpty() ? m_pageWidth : m_columns.left.last() + m_columns.width.last();
    }

    void paintRow(QPainter *painter, const GridPrintRow &row, double top)
    {
        if (row.kind == GridPrintRow::Kind::Group) {
            QFont bold = m_font;
            bold.setBold(true);
            painter->setFont(bold);
            // A group row ignores the columns: it is indented by its own level and runs up to the
            // right end of the columns.
            const double x = row.level * m_columns.indent;
            painter->drawText(QRectF(x + 2, top, lineEnd() - x - 2, m_rowHeight), Qt::AlignLeft | Qt::AlignVCenter,
                              row.cells.value(0));
            painter->setFont(m_font);
            return;
        }
        QFont font = m_font;
        // Group footers are italic. Both branches restore the plain font, so the next row starts
        // from m_font.
        font.setItalic(row.kind == GridPrintRow::Kind::GroupFooter);
        painter->setFont(font);
        // The columns start right of the group levels' indentation.
        for (int c = 0; c < m_data.columns.size(); ++c)
            paintCell(painter, c, top, row.cells.value(c), m_data.columns[c].alignment);
        painter->setFont(m_font);
    }

    void paintFooter(QPainter *painter, double top)
    {
        // The rule is drawn at the top of the footer row, separating it from the last data row
        // above.
        painter->drawLine(QPointF(0, top), QPointF(lineEnd(), top));
        for (int c = 0; c < m_data.columns.size(); ++c)
            paintCell(painter, c, top, m_data.footer.value(c), m_data.columns[c].alignment);
    }

    const GridPrintData &m_data;
    QPagedPaintDevice &m_device;
    QFont m_font;
    PageColumns m_columns;
    double m_rowHeight = 0;
    double m_pageWidth = 0;
};

} // namespace

void GridPrinter::setUpPage(QPagedPaintDevice &device)
{
    device.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait,
                                     QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm), QPageLayout::Millimeter));
}

QString GridPrinter::pageFooterText(int page, int pageCount)
{
    return QCoreApplication::translate("GridPrinter", "Seite %1 von %2 Seiten").arg(page).arg(pageCount);
}

int GridPrinter::render(const GridPrintData &data, QPagedPaintDevice &device)
{
    QPainter painter;
    // If the device cannot be painted on, no page is produced and the result is 0.
    if (!painter.begin(&device))
        return 0;
    const int pages = PageRenderer(data, device).run(&painter);
    painter.end();
    return pages;
}

int GridPrinter::estimatedPageCount(qsizetype rows)
{
    // The same page and font as the printout, on a PDF writer that is never painted on.
    QBuffer nowhere;
    nowhere.open(QIODevice::WriteOnly);
    QPdfWriter writer(&nowhere);
    setUpPage(writer);
    const QFont font(QStringLiteral("DejaVu Sans"), 8);
    const double rowHeight = QFontMetricsF(font, &writer).height() * 1.35;
    const double top = mmToDevice(kHeaderMm, writer);
    const double bottom = writer.height() - mmToDevice(kFooterMm, writer);
    // Below the captions every page holds this many rows.
    const qsizetype perPage = std::max<qsizetype>(1, qsizetype((bottom - top - rowHeight) / rowHeight));
    // Rounds up, so 100 rows at 49 per page give 3 pages, and 0 rows still give 1 page, as run
    // does.
    return int(std::max<qsizetype>(1, (rows + perPage - 1) / perPage));
}

void GridPrinter::showPreview(const GridPrintData &data, QWidget *parent)
{
    QPrinter printer(QPrinter::HighResolution);
    setUpPage(printer);
    printer.setDocName(data.title);
    QPrintPreviewDialog dialog(&printer, parent);
    if (!data.title.isEmpty())
        dialog.setWindowTitle(data.title);
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&data](QPrinter *target) { render(data, *target); });
    dialog.exec();
}
