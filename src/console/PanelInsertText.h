#pragma once

#include "db/FieldType.h"

#include <QString>
#include <QStringList>
#include <QVariant>

// The statement text the console's side lists and result grid put into the
// editor (the editor adds one blank after it). `editorText` is the editor's
// whole text before the insertion.
class PanelInsertText
{
public:
    // A table name: "select * from Kunden" when the editor holds nothing but
    // characters of code 0 to 32; `prefix` is "select * from " for a double
    // click and "Select * from " for a drop.
    static QString table(const QString &tableValue, const QString &editorText, const QString &prefix);
    // Field names, each as "Kunden.Name" when `tableValue` is not empty,
    // joined by ", "; "Select " in front when the editor is empty (a single
    // blank counts as text here).
    static QString fields(const QStringList &fieldValues, const QString &tableValue, const QString &editorText);
    // A condition from a result cell: KZ='A' for text, memo, date, time and
    // timestamp fields, MENGE=5 for every other type. Numbers are written as
    // the server reads them (1234.5), dates and times in ISO form, and a quote
    // inside a text is doubled, so the condition finds the row it came from.
    static QString condition(const QString &fieldName, TFieldType type, const QVariant &value);
    // Whether a condition's value of this type stands in quotes.
    static bool quotesValue(TFieldType type);
};
