/*
 * Lays the structure rows out as items placed in millimetres on A4 pages, and paints them on any
 * paged device. layOut groups consecutive rows by table and hands each group to a Builder. The
 * Builder tracks the vertical position on the current page, starts a page with its header when a
 * band will not fit, and appends filled areas and text boxes to the report's page list. Text is
 * measured with the target device's font metrics, so a layout belongs to one device; paint lays
 * out again before painting, and paintPage converts millimetres to device pixels.
 */
#include "tables/gui/StructureReport.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

namespace {

constexpr double MmPerInch = 25.4;

// Where the page header's fields stand.
constexpr double TitleLeft = 86.884;
constexpr double TitleWidth = 16.468;
constexpr double HeaderTop = 0.529;
constexpr double DateWidth = 30.861;
constexpr double PageNumberLeft = 177.145;
constexpr double PageNumberWidth = 12.827;
// The group header's texts.
constexpr double LabelLeft = 2.381;
constexpr double LabelTop = 1.852;
constexpr double TableNameLeft = 19.05;
constexpr double TableNameTop = 1.323;
// The detail band's two fields.
constexpr double FieldTop = 0.529;
constexpr double FieldNameLeft = 25.929;
constexpr double TypeLeft = 88.106;
constexpr double FieldWidth = 60.59;

// Every report font is Arial, falling back to a sans-serif face where Arial is missing.
QFont arial(double points, bool bold = false)
{
    QFont font(QStringLiteral("Arial"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

// At 300 dpi, 600 pixels give 600 × 25.4 / 300 = 50.8 mm; toPixels is the inverse.
double toMm(double pixels, int dpi)
{
    return pixels * MmPerInch / dpi;
}

double toPixels(double mm, int dpi)
{
    return mm * dpi / MmPerInch;
}

} // namespace

// Places the bands page by page.
class StructureReport::Builder
{
public:
    // Clears the page list it holds by reference and opens the first page, so each layout starts
    // afresh; even with no rows there is one page holding only its header.
    Builder(const QPaintDevice &device, const QDate &date, QList<Page> &pages)
        : m_device(device), m_date(date), m_pages(pages)
    {
        m_pages.clear();
        newPage();
    }

    void addGroup(const QString &table, const QList<StructureRow> &rows)
    {
        QList<double> heights;
        // The whole group's height, header and footer included, is summed first for the
        // keep-together decision; the per-row heights are kept for placing the rows.
        double groupHeight = GroupHeaderHeight + GroupFooterHeight;
        for (const StructureRow &row : rows) {
            const double height = detailHeight(row);
            heights.append(height);
            groupHeight += height;
        }
        // A group is kept together on one page where it fits on one; a
        // longer one starts where it is and runs on, its header not repeated.
        const bool fitsHere = m_y + groupHeight <= PrintableHeight;
        const bool fitsOnAPage = PageHeaderHeight + groupHeight <= PrintableHeight;
        const bool pageIsEmpty = m_pages.last().tables.isEmpty() && m_y <= PageHeaderHeight;
        const double firstRow = heights.isEmpty() ? 0.0 : heights.front();
        // Example: 10 rows of 5.821 mm make a group of 72.354 mm, which fits a page; at m_y 220 it
        // does not fit here (292.354 > 272), so a page starts. A 50-row group (305.194 mm) fits no
        // page, so it stays where it is as long as its header and first row fit. A page with no
        // group yet and nothing below its header never gets a new page ahead of it.
        if (!pageIsEmpty && (fitsOnAPage ? !fitsHere : m_y + GroupHeaderHeight + firstRow > PrintableHeight))
            newPage();

        Page &page = m_pages.last();
        page.tables.append(table);
        // The silver group header spans the printable width; it is a filled area with no text.
        page.items.append({QRectF(0, m_y, PrintableWidth, GroupHeaderHeight), QString(), QFont(), 0, true, false});
        const QFont label = arial(10);
        // The label and the table name get boxes exactly as wide as their measured text.
        page.items.append({textBox(LabelLeft, m_y + LabelTop, QCoreApplication::translate("StructureReport", "Tabelle: "), label),
                           QCoreApplication::translate("StructureReport", "Tabelle: "), label,
                           Qt::AlignLeft | Qt::AlignTop, false, false});
        const QFont name = arial(12, true);
        page.items.append({textBox(TableNameLeft, m_y + TableNameTop, table, name), table, name,
                           Qt::AlignLeft | Qt::AlignTop, false, false});
        m_y += GroupHeaderHeight;

        const QFont detail = arial(10);
        for (qsizetype i = 0; i < rows.size(); ++i) {
            // Each row is checked on its own, so a long group breaks between rows, never inside
            // one.
            if (m_y + heights.at(i) > PrintableHeight)
                newPage();
            Page &current = m_pages.last();
            // The text boxes start FieldTop below the band's top and take the rest of its height,
            // which detailHeight made tall enough for the wrapped text.
            const double textHeight = heights.at(i) - FieldTop;
            current.items.append({QRectF(FieldNameLeft, m_y + FieldTop, FieldWidth, textHeight), rows.at(i).Feldname,
                                  detail, Qt::AlignLeft | Qt::AlignTop, false, true});
            current.items.append({QRectF(TypeLeft, m_y + FieldTop, FieldWidth, textHeight), rows.at(i).Typ, detail,
                                  Qt::AlignLeft | Qt::AlignTop, false, true});
            m_y += heights.at(i);
        }
        // The footer is empty: space after the table, ending the page at most.
        m_y = std::min(m_y + GroupFooterHeight, PrintableHeight);
    }

private:
    void newPage()
    {
        // The page number is the list's size after the append, so the first page is numbered 1;
        // m_y then moves below the header.
        m_pages.append(Page());
        Page &page = m_pages.last();
        const int number = int(m_pages.size());
        const QFont title = arial(12, true);
        const QFont small = arial(10);
        page.items.append({QRectF(TitleLeft, HeaderTop, TitleWidth, lineHeight(title)),
                           QCoreApplication::translate("StructureReport", "Struktur"), title, Qt::AlignHCenter | Qt::AlignTop,
                           false, false});
        page.items.append({QRectF(0, HeaderTop, DateWidth, lineHeight(small)), dateText(m_date), small,
                           Qt::AlignHCenter | Qt::AlignTop, false, false});
        page.items.append({QRectF(PageNumberLeft, HeaderTop, PageNumberWidth, lineHeight(small)), pageText(number), small,
                           Qt::AlignRight | Qt::AlignTop, false, false});
        m_y = PageHeaderHeight;
    }

    double lineHeight(const QFont &font) const
    {
        return toMm(QFontMetricsF(font, &m_device).height(), m_device.logicalDpiY());
    }

    QRectF textBox(double left, double top, const QString &text, const QFont &font) const
    {
        const QFontMetricsF metrics(font, &m_device);
        return QRectF(left, top, toMm(metrics.horizontalAdvance(text), m_device.logicalDpiX()), lineHeight(font));
    }

    // The band grows when a text needs more than one line of its field.
    double detailHeight(const StructureRow &row) const
    {
        // Both texts are measured word-wrapped at the field width, with a huge height standing for
        // no limit; the taller one decides, and the band is never lower than DetailHeight.
        const QFontMetricsF metrics(arial(10), &m_device);
        const double width = toPixels(FieldWidth, m_device.logicalDpiX());
        double textHeight = 0;
        for (const QString &text : {row.Feldname, row.Typ}) {
            const QRectF needed = metrics.boundingRect(QRectF(0, 0, width, 1e6), Qt::TextWordWrap | Qt::AlignLeft, text);
            textHeight = std::max(textHeight, toMm(needed.height(), m_device.logicalDpiY()));
        }
        return std::max(DetailHeight, FieldTop + textHeight);
    }

    // The device supplies the font metrics; it and the page list are referenced, not owned, and
    // must outlive the Builder. m_y is the next free height on the last page, in millimetres.
    const QPaintDevice &m_device;
    QDate m_date;
    QList<Page> &m_pages;
    double m_y = 0;
};

StructureReport::StructureReport(QList<StructureRow> rows, QDate printDate)
    : m_rows(std::move(rows)), m_printDate(printDate)
{
}

QString StructureReport::dateText(const QDate &date)
{
    return QCoreApplication::translate("StructureReport", "Datum: ") + date.toString(QStringLiteral("dd.MM.yyyy"));
}

QString StructureReport::pageText(int number)
{
    return QCoreApplication::translate("StructureReport", "Seite: ") + QString::number(number);
}

void StructureReport::setUpPage(QPagedPaintDevice &device)
{
    device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(MarginLeft, MarginTop, MarginRight, MarginBottom),
                                     QPageLayout::Millimeter));
    if (auto *printer = dynamic_cast<QPrinter *>(&device))
        printer->setDocName(QStringLiteral("Report"));
    else if (auto *writer = dynamic_cast<QPdfWriter *>(&device))
        writer->setTitle(QStringLiteral("Report"));
}

void StructureReport::layOut(const QPaintDevice &device)
{
    Builder builder(device, m_printDate, m_pages);
    qsizetype first = 0;
    // Only adjacent rows form a group: if a table appears again after another table, it forms a
    // second group with its own header.
    while (first < m_rows.size()) {
        // One group per value of Tabelle, in the order of the rows.
        qsizetype end = first + 1;
        while (end < m_rows.size() && m_rows.at(end).Tabelle == m_rows.at(first).Tabelle)
            ++end;
        builder.addGroup(m_rows.at(first).Tabelle, m_rows.mid(first, end - first));
        first = end;
    }
}

bool StructureReport::paint(QPagedPaintDevice &device)
{
    // The layout is redone for this device and replaces the pages, since measurements differ
    // between devices.
    layOut(device);
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    for (int i = 0; i < m_pages.size(); ++i) {
        // The painter starts on the first page; each further page first asks the device for a new
        // page, and a refusal ends painting with false.
        if (i > 0 && !device.newPage())
            return false;
        paintPage(painter, i);
    }
    return painter.end();
}

void StructureReport::paintPage(QPainter &painter, int pageIndex) const
{
    const int dpiX = painter.device()->logicalDpiX();
    const int dpiY = painter.device()->logicalDpiY();
    for (const Item &item : m_pages.at(pageIndex).items) {
        // Each box is turned from millimetres into pixels with the device's logical DPI on each
        // axis.
        const QRectF box(toPixels(item.box.left(), dpiX), toPixels(item.box.top(), dpiY),
                         toPixels(item.box.width(), dpiX), toPixels(item.box.height(), dpiY));
        if (item.filled) {
            painter.fillRect(box, QColor(0xC0, 0xC0, 0xC0));
            continue;
        }
        painter.setFont(item.font);
        painter.setPen(Qt::black);
        // TextDontClip lets text run past its box; only detail texts wrap.
        painter.drawText(box, item.alignment | Qt::TextDontClip | (item.wraps ? Qt::TextWordWrap : 0), item.text);
    }
}

int StructureReport::findPage(const QString &text, int fromPage) const
{
    if (text.isEmpty() || m_pages.isEmpty())
        return -1;
    const int count = int(m_pages.size());
    for (int step = 0; step < count; ++step) {
        // Counting steps modulo the page count makes the search wrap: with 5 pages and a start of
        // 3 it tries 3, 4, 0, 1, 2; a negative start counts as 0.
        const int page = ((fromPage < 0 ? 0 : fromPage) + step) % count;
        for (const Item &item : m_pages.at(page).items) {
            // Every item's text counts, page header texts included, so a search for "Seite"
            // matches every page.
            if (item.text.contains(text, Qt::CaseInsensitive))
                return page;
        }
    }
    return -1;
}
