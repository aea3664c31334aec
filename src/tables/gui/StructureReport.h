#pragma once

#include "tables/TableStructure.h"

#include <QDate>
#include <QFont>
#include <QList>
#include <QRectF>
#include <QString>

class QPagedPaintDevice;
class QPaintDevice;
class QPainter;

// The banded structure report: A4 portrait, margins 10/10/10/15 mm, a page
// header ("Struktur", the print date, the page number), per table a silver
// group header kept together with its rows on one page where it fits, a
// detail row per field (growing with its text) and an empty group footer.
// All positions are millimetres from the printable area's top left corner.
// One renderer serves the preview, the printer and PDF files.
class StructureReport
{
public:
    // Page and band measures in millimetres.
    static constexpr double PageWidth = 210.0;
    static constexpr double PageHeight = 297.0;
    static constexpr double MarginLeft = 10.0;
    static constexpr double MarginTop = 10.0;
    static constexpr double MarginRight = 10.0;
    static constexpr double MarginBottom = 15.0;
    static constexpr double PrintableWidth = PageWidth - MarginLeft - MarginRight;     // 190
    static constexpr double PrintableHeight = PageHeight - MarginTop - MarginBottom;  // 272
    static constexpr double PageHeaderHeight = 7.673;
    static constexpr double GroupHeaderHeight = 7.0;
    static constexpr double DetailHeight = 5.821;
    static constexpr double GroupFooterHeight = 7.144;

    // One text or filled area on a page.
    struct Item {
        QRectF box;          // millimetres
        QString text;        // empty for a filled area
        QFont font;
        int alignment = 0;   // Qt::Alignment flags
        bool filled = false; // the silver area of a group header
        bool wraps = false;  // a detail text that grows its band
    };
    struct Page {
        QList<Item> items;
        QStringList tables;  // tables whose group begins on this page, in order
    };

    explicit StructureReport(QList<StructureRow> rows, QDate printDate = QDate::currentDate());

    // Sets A4 portrait with the report's margins on the device (and the
    // job name "Report" where the device has one).
    static void setUpPage(QPagedPaintDevice &device);
    // Lays the report out for the device's font metrics.
    void layOut(const QPaintDevice &device);
    // Lays out (when needed) and paints every page on `device`, which
    // setUpPage has prepared; false when the device cannot be painted on.
    bool paint(QPagedPaintDevice &device);
    // Paints one laid-out page with a painter already on the device.
    void paintPage(QPainter &painter, int pageIndex) const;

    const QList<Page> &pages() const { return m_pages; }
    // The first page (0-based) at or after `fromPage` whose texts contain
    // `text` (letter case ignored), wrapping around; -1 when none does.
    int findPage(const QString &text, int fromPage) const;

    // "Datum: 14.12.2026", "Seite: 3".
    static QString dateText(const QDate &date);
    static QString pageText(int number);

private:
    class Builder;

    QList<StructureRow> m_rows;
    QDate m_printDate;
    QList<Page> m_pages;
};
