#pragma once

#include <QVariant>

// Helpers that treat a model's cell value the way a user reads it: empty
// cells, numbers (also when the model hands them over as text), dates and text.

// Null, or a text that is empty.
bool IsEmptyCell(const QVariant &value);

// The value as a number: numeric types directly, texts in the C form ("1234.5") or with the display
// locale's decimal comma ("1234,5"), no thousands separators. `scale` receives the number of decimals
// the text carried (0 for integer types).
bool CellToNumber(const QVariant &value, double *number, int *scale = nullptr);

// A number the user typed: the display locale's form ("1,5", "1.234,5"), else the C form ("0.125").
bool TypedTextToNumber(const QString &text, double *number);

// A cell value prepared for ordering, so a sort of many rows reads and
// classifies each value once. The order: empty cells, then numbers by value,
// then dates and times, then texts without regard to case; equal values in
// different spellings are ordered by their exact text, so only identical
// values compare equal.
struct CellSortKey
{
    enum Category : quint8 { Empty, Number, Time, Text };
    Category category = Empty;
    double number = 0;
    QString text;
    QString folded; // the text case-folded (Text only)

    static CellSortKey of(const QVariant &value);
    int compare(const CellSortKey &other) const; // <0, 0 or >0
};

// The order of two cell values as CellSortKey gives it: <0, 0 or >0.
int CompareCellValues(const QVariant &left, const QVariant &right);
