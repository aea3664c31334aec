/*
 * Answers Qt's text lookups for standard dialogs and controls from a fixed table of context,
 * English source and German text. translate scans the table in order, compares context and source
 * byte for byte, and returns the first match decoded as UTF-8. On a miss, or when either pointer
 * is null, it returns a null string, which Qt treats as "no translation" and then asks the next
 * installed translator. Disambiguation and plural count are ignored, so every variant of a source
 * text within one context gets the same German text.
 */
#include "ui/ComponentTextTranslator.h"

#include <cstring>
#include <iterator>

namespace {

// One table row. The same source text may appear under several contexts (for example "Cancel"
// under QPlatformTheme and QFileDialog), and each context needs its own row.
struct ComponentText {
    // Qt's translation context, compared exactly with strcmp, so the case must match.
    const char *context;
    // The untranslated text with its "&" mnemonic markers and "%1" placeholders exactly as Qt
    // passes it; any difference in one character makes the row miss.
    const char *source;
    // UTF-8 bytes, turned into a QString only when matched; the umlauts rely on the source file
    // being UTF-8.
    const char *german;
};

// Contexts and source texts as Qt 6 writes them. Some entries keep the
// English wording ("OK"): they show that wording whatever Qt's translation says.
constexpr ComponentText Texts[] = {
    // Buttons of message boxes and button boxes.
    {"QPlatformTheme", "OK", "OK"},
    {"QPlatformTheme", "Cancel", "Abbrechen"},
    {"QPlatformTheme", "&Yes", "&Ja"},
    {"QPlatformTheme", "&No", "&Nein"},
    {"QPlatformTheme", "Yes to &All", "Ja, &alle"},
    {"QPlatformTheme", "N&o to All", "N&ein, keine"},
    {"QPlatformTheme", "Close", "Schließen"},
    {"QPlatformTheme", "Save", "Speichern"},
    {"QPlatformTheme", "Save All", "Alles speichern"},
    {"QPlatformTheme", "Don't Save", "Nicht speichern"},
    {"QPlatformTheme", "Discard", "Verwerfen"},
    {"QPlatformTheme", "Open", "Öffnen"},
    {"QPlatformTheme", "Apply", "Anwenden"},
    {"QPlatformTheme", "Reset", "Zurücksetzen"},
    {"QPlatformTheme", "Restore Defaults", "Voreinstellungen"},
    {"QPlatformTheme", "Help", "Hilfe"},
    {"QPlatformTheme", "Abort", "Abbrechen"},
    {"QPlatformTheme", "Retry", "Wiederholen"},
    {"QPlatformTheme", "Ignore", "Ignorieren"},
    {"QMessageBox", "Show Details...", "Details einblenden..."},
    {"QMessageBox", "Hide Details...", "Details ausblenden..."},

    // The edit menus of one-line edits and of the editors.
    {"QLineEdit", "&Undo", "&Rückgängig"},
    {"QLineEdit", "&Redo", "Wieder&herstellen"},
    {"QLineEdit", "Cu&t", "&Ausschneiden"},
    {"QLineEdit", "&Copy", "&Kopieren"},
    {"QLineEdit", "&Paste", "Einf&ügen"},
    {"QLineEdit", "Delete", "Löschen"},
    {"QLineEdit", "Select All", "Alles auswählen"},
    {"QWidgetTextControl", "&Undo", "&Rückgängig"},
    {"QWidgetTextControl", "&Redo", "Wieder&herstellen"},
    {"QWidgetTextControl", "Cu&t", "&Ausschneiden"},
    {"QWidgetTextControl", "&Copy", "&Kopieren"},
    {"QWidgetTextControl", "&Paste", "Einf&ügen"},
    {"QWidgetTextControl", "Delete", "Löschen"},
    {"QWidgetTextControl", "Select All", "Alles auswählen"},

    // The print preview, worded like the program's own preview.
    {"QPrintPreviewDialog", "Print Preview", "Druckvorschau"},
    {"QPrintPreviewDialog", "Fit page", "Ganze Seite"},
    {"QPrintPreviewDialog", "Fit width", "Seitenbreite"},
    {"QPrintPreviewDialog", "Zoom in", "Vergrößern"},
    {"QPrintPreviewDialog", "Zoom out", "Verkleinern"},
    {"QPrintPreviewDialog", "Portrait", "Hochformat"},
    {"QPrintPreviewDialog", "Landscape", "Querformat"},
    {"QPrintPreviewDialog", "First page", "Erste Seite"},
    {"QPrintPreviewDialog", "Previous page", "Vorige Seite"},
    {"QPrintPreviewDialog", "Next page", "Nächste Seite"},
    {"QPrintPreviewDialog", "Last page", "Letzte Seite"},
    {"QPrintPreviewDialog", "Show single page", "Einzelne Seite anzeigen"},
    {"QPrintPreviewDialog", "Show facing pages", "Gegenüberliegende Seiten anzeigen"},
    {"QPrintPreviewDialog", "Show overview of all pages", "Übersicht aller Seiten"},
    {"QPrintPreviewDialog", "Print", "Drucken"},
    {"QPrintPreviewDialog", "Page setup", "Seite einrichten"},
    {"QPrintPreviewDialog", "Close", "Schließen"},
    {"QPrintPreviewDialog", "Export to PDF", "PDF exportieren"},
    {"QAbstractPrintDialog", "Print", "Drucken"},
    {"QPrintDialog", "Print", "Drucken"},

    // The file dialog, where the program lets the user pick files and folders.
    {"QFileDialog", "Look in:", "Suchen in:"},
    {"QFileDialog", "File &name:", "Datei&name:"},
    {"QFileDialog", "Files of type:", "Dateien des Typs:"},
    {"QFileDialog", "&Open", "&Öffnen"},
    {"QFileDialog", "&Save", "S&peichern"},
    {"QFileDialog", "Open", "Öffnen"},
    {"QFileDialog", "Save As", "Speichern unter"},
    {"QFileDialog", "Cancel", "Abbrechen"},
    {"QFileDialog", "All Files (*)", "Alle Dateien (*)"},
    {"QFileDialog", "Directories", "Verzeichnisse"},
    {"QFileDialog", "Directory:", "Verzeichnis:"},
    {"QFileDialog", "%1 already exists.\nDo you want to replace it?", "Die Datei %1 existiert bereits.\nSoll sie überschrieben werden?"},
};

} // namespace

// Holds no state of its own: everything comes from the static table, so there is nothing to load.
ComponentTextTranslator::ComponentTextTranslator(QObject *parent) : QTranslator(parent)
{
}

// Linear search, one pass over the table per lookup. For example, ("QFileDialog", "Open") skips
// the QPlatformTheme "Open" row because its context differs, and returns "Öffnen" from the
// QFileDialog row.
QString ComponentTextTranslator::translate(const char *context, const char *sourceText, const char *disambiguation,
                                           int n) const
{
    Q_UNUSED(disambiguation);
    Q_UNUSED(n);
    // Null inputs would crash strcmp, so they return the same null result as a miss.
    if (!context || !sourceText)
        return QString();
    for (const ComponentText &text : Texts) {
        // Both strings must match. With duplicate pairs the earlier row wins, because the loop
        // returns at the first hit.
        if (std::strcmp(text.context, context) == 0 && std::strcmp(text.source, sourceText) == 0)
            return QString::fromUtf8(text.german);
    }
    // Not ours: the next translator (Qt's German) is asked.
    return QString();
}

// Reports false even though no .qm file was loaded, because the table is what supplies the texts.
bool ComponentTextTranslator::isEmpty() const
{
    return false;
}

int ComponentTextTranslator::entryCount()
{
    // Counts whole rows of the table, one per context and source pair.
    return static_cast<int>(std::size(Texts));
}
