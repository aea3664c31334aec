#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>

class QAbstractItemModel;

// The summaries a footer cell or a group footer can show for a column.
enum class SummaryKind { None, Sum, Minimum, Maximum, Count, Average };

// The German name of a summary as the footer's menu lists it ("Summe").
QString SummaryKindText(SummaryKind kind);
QList<SummaryKind> AllSummaryKinds();

// The result of a summary: a number (with the decimals its values carried;
// -1 when a value was a floating-point number), a text (minimum and maximum
// of a text column), or nothing (minimum of no values).
struct SummaryValue
{
    bool isNull = true;
    bool numeric = false;
    double number = 0;
    int scale = 0;
    QString text;
};

// Computes a summary over the given top-level rows of a model column (all
// rows when `rows` is null), reading the edit role. Sum, minimum, maximum
// and average skip empty cells; Count counts the rows.
// `stopped` is asked now and then; when it says so the result is null.
SummaryValue ComputeSummary(const QAbstractItemModel &model, int column, SummaryKind kind,
                            const QList<int> *rows = nullptr, const std::function<bool()> &stopped = {});

// The footer text of a summary. `format` is the footer's display format:
// literal text around a number pattern of 0 # . , as in "Anzahl: 0" or
// "Sum Records: 0.," ("," asks for thousands separators, the digits after
// "." for decimals). Without a format the value is shown plain.
QString FormatSummary(SummaryKind kind, const SummaryValue &value, const QString &format = {});

// A number laid out by such a pattern in the display locale.
QString FormatNumberPattern(double value, const QString &pattern);
