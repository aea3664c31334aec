#pragma once

#include "models/ColumnSummary.h"

#include <QString>
#include <QVariant>

#include <optional>

// The options of one grid column, bound to the model column of the same
// number. Widths are in pixels.
struct GridColumn
{
    // Shown in place of the model's header text; an empty text shows no
    // caption, nullopt the model's own header.
    std::optional<QString> caption;
    int width = -1;            // -1: fitted to the content when the model is set
    int minWidth = 20;
    int maxWidth = 0;          // 0: no upper bound (best fit included)
    bool fixedWidth = false;   // the user cannot resize it; auto width leaves it alone
    bool visible = true;
    bool readOnly = false;     // no editor, no check-box toggling
    bool focusable = true;     // false: the cursor skips the column
    bool checkBox = false;     // drawn and toggled as a check box
    QVariant checkedValue = 1; // the model's value for a checked box
    QVariant uncheckedValue = 0;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool sortable = true;
    bool groupable = true;
    bool filterable = true;
    SummaryKind footerSummary = SummaryKind::None;
    QString footerFormat;      // e.g. "Anzahl: 0" or "Sum Records: 0.,"
};
