#pragma once

#include <QString>
#include <QStringList>

class QPagedPaintDevice;
class QWidget;

// Prints the table import's log: A4 portrait, 12.7 mm margins, a 6.35 mm
// page header with the title and a 6.35 mm page footer "Seite # von #
// Seiten" (Tahoma 8 pt), one row per entry in Arial 8 pt that wraps onto
// further lines when it is wider than the page.
class ImportLogPrinter
{
public:
    static constexpr double kMarginMm = 12.7;
    static constexpr double kBandMm = 6.35;

    // "Importprotokoll".
    static QString title();
    static void setUpPage(QPagedPaintDevice &device);
    // Renders every page; returns the number of pages (0 when nothing could
    // be painted on the device).
    static int render(const QStringList &lines, QPagedPaintDevice &device);
    // The modal print preview, from which the user prints.
    static void showPreview(const QStringList &lines, QWidget *parent);
};
