#pragma once

#include "ui/GridPrintData.h"

class QPagedPaintDevice;
class QWidget;

// Prints a grid as text (not as a picture) on any paged device (printer,
// PDF writer, print preview): Letter paper, 12.7 mm margins, a 6.35 mm page
// header with the title and a 6.35 mm page footer "Seite # von # Seiten",
// the column captions repeated on every page, the columns shrunk to the
// page width when they are wider.
class GridPrinter
{
public:
    static constexpr double kMarginMm = 12.7;
    static constexpr double kHeaderMm = 6.35;
    static constexpr double kFooterMm = 6.35;

    // Letter paper, portrait, the margins above.
    static void setUpPage(QPagedPaintDevice &device);
    // "Seite 1 von 3 Seiten".
    static QString pageFooterText(int page, int pageCount);
    // Renders every page; returns the number of pages.
    static int render(const GridPrintData &data, QPagedPaintDevice &device);
    // About how many pages `rows` rows take on the printer's page.
    static int estimatedPageCount(qsizetype rows);
    // The modal print preview, from which the user prints.
    static void showPreview(const GridPrintData &data, QWidget *parent);
};
