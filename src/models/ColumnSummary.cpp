/*
 * Computes a footer value for one column of a model and turns it into the text the footer shows.
 * ComputeSummary walks the given rows, or all rows, reading edit values. It returns a SummaryValue
 * carrying the number, its decimal scale, whether it is numeric and, for minimum and maximum, the
 * value's text. FormatSummary then fits that into a user pattern such as "Summe: #,##0.00", with
 * FormatNumberPattern doing the rounding and separators, or falls back to a plain number in the
 * display locale.
 */
#include "models/ColumnSummary.h"

#include "models/CellValue.h"
#include "models/DisplayLocale.h"

#include <QAbstractItemModel>
#include <QCoreApplication>

#include <cmath>

namespace {

QString tr(const char *text) { return QCoreApplication::translate("ColumnSummary", text); }

bool isPatternChar(QChar c) { return c == u'0' || c == u'#' || c == u'.' || c == u','; }

QString plainNumber(double value, int scale)
{
    // Sums and averages show the locale's thousands separators ("749.999.250.000,00").
    QLocale locale = DisplayLocale();
    // Default options switch the group separator on, whatever DisplayLocale() set. A negative
    // scale prints the shortest text that reads back as the same double.
    locale.setNumberOptions(QLocale::DefaultNumberOptions);
    if (scale >= 0)
        return locale.toString(value, 'f', scale);
    return locale.toString(value, 'g', QLocale::FloatingPointShortest);
}

} // namespace

QString SummaryKindText(SummaryKind kind)
{
    switch (kind) {
    case SummaryKind::None: return tr("Keine");
    case SummaryKind::Sum: return tr("Summe");
    case SummaryKind::Minimum: return tr("Minimum");
    case SummaryKind::Maximum: return tr("Maximum");
    case SummaryKind::Count: return tr("Anzahl");
    case SummaryKind::Average: return tr("Mittelwert");
    }
    return {};
}

QList<SummaryKind> AllSummaryKinds()
{
    // None is offered last, after the real kinds.
    return {SummaryKind::Sum, SummaryKind::Minimum, SummaryKind::Maximum,
            SummaryKind::Count, SummaryKind::Average, SummaryKind::None};
}

SummaryValue ComputeSummary(const QAbstractItemModel &model, int column, SummaryKind kind, const QList<int> *rows,
                            const std::function<bool()> &stopped)
{
    SummaryValue result;
    // An unknown kind or an out-of-range column gives the default result.
    if (kind == SummaryKind::None || column < 0 || column >= model.columnCount())
        return result;
    // `rows` lists the model rows to summarize; without it, every model row counts.
    const int rowCount = rows ? int(rows->size()) : model.rowCount();
    // Count counts rows, empty cells included, without reading any value.
    if (kind == SummaryKind::Count) {
        result.isNull = false;
        result.numeric = true;
        result.number = rowCount;
        return result;
    }

    double sum = 0;
    int numbers = 0;
    int scale = 0;
    bool allNumeric = true;
    QVariant best;
    double bestNumber = 0;
    for (int i = 0; i < rowCount; ++i) {
        // Polled every 4096 rows. A stop returns a default SummaryValue and discards what was
        // summed so far.
        if ((i & 0xFFF) == 0 && stopped && stopped())
            return {};
        const int row = rows ? rows->at(i) : i;
        const QVariant value = model.index(row, column).data(Qt::EditRole);
        if (IsEmptyCell(value))
            continue;
        double number = 0;
        int valueScale = 0;
        const bool isNumber = CellToNumber(value, &number, &valueScale);
        if (isNumber) {
            sum += number;
            ++numbers;
            // The scale is the most decimals any number had: 1.5 and 2.25 give 2, so their sum
            // 3.75 shows two decimals. Once any number reports a negative scale, the result stays
            // -1 and is shown at shortest precision.
            scale = (scale < 0 || valueScale < 0) ? -1 : std::max(scale, valueScale);
        } else {
            allNumeric = false;
        }
        // Minimum and maximum range over every non-empty value, text included, by
        // CompareCellValues, and the earliest value wins ties.
        if (kind == SummaryKind::Minimum || kind == SummaryKind::Maximum) {
            const bool first = !best.isValid();
            const int c = first ? 0 : CompareCellValues(value, best);
            if (first || (kind == SummaryKind::Minimum ? c < 0 : c > 0)) {
                best = value;
                bestNumber = number;
            }
        }
    }

    switch (kind) {
    case SummaryKind::Sum:
        // A sum over no values is 0, as a footer of an empty list shows it.
        result.isNull = false;
        result.numeric = true;
        result.number = sum;
        result.scale = scale;
        break;
    case SummaryKind::Average:
        // The average divides by the count of numeric cells only, so text cells add neither to the
        // sum nor to the divisor. With no numbers, the result stays null.
        if (numbers > 0) {
            result.isNull = false;
            result.numeric = true;
            result.number = sum / numbers;
            result.scale = -1;
        }
        break;
    case SummaryKind::Minimum:
    case SummaryKind::Maximum:
        if (best.isValid()) {
            result.isNull = false;
            // The result is numeric only when every non-empty value was a number. A single text
            // cell makes the footer show the best value's text instead.
            result.numeric = allNumeric;
            result.number = bestNumber;
            result.scale = scale;
            result.text = best.toString();
        }
        break;
    default:
        break;
    }
    return result;
}

namespace {

// Finds the number part of a display format; false when it has none.
bool findNumberPattern(const QString &pattern, qsizetype *start, qsizetype *end)
{
    *start = -1;
    // In "Summe: #,##0.00 €" the scan stops at the first #. Nothing before it is a pattern
    // character, and the end runs past the last 0, leaving "Summe: " and " €" around the number
    // part.
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == u'0' || pattern[i] == u'#') {
            *start = i;
            break;
        }
    }
    if (*start < 0)
        return false;
    // The number pattern may begin with separators before its first digit (",0").
    while (*start > 0 && isPatternChar(pattern[*start - 1]))
        --*start;
    *end = *start;
    while (*end < pattern.size() && isPatternChar(pattern[*end]))
        ++*end;
    return true;
}

} // namespace

QString FormatNumberPattern(double value, const QString &pattern)
{
    qsizetype start = 0;
    qsizetype end = 0;
    // A pattern without 0 or # is shown as it is, without the value.
    if (!findNumberPattern(pattern, &start, &end))
        return pattern;
    const QString number = pattern.mid(start, end - start);
    // A comma anywhere in the number part turns the group separator on. The decimals are the 0 and
    // # characters after the point, so "#,##0.0#" gives two.
    const bool thousands = number.contains(u',');
    int decimals = 0;
    const qsizetype point = number.indexOf(u'.');
    if (point >= 0) {
        for (qsizetype i = point + 1; i < number.size(); ++i)
            if (number[i] == u'0' || number[i] == u'#')
                ++decimals;
    }
    QLocale locale = DisplayLocale();
    if (!thousands)
        locale.setNumberOptions(QLocale::OmitGroupSeparator);
    else
        locale.setNumberOptions(QLocale::DefaultNumberOptions);
    // Round half away from zero as a report does, not to even.
    const double factor = std::pow(10.0, decimals);
    // A value of 0.125 with two decimals becomes 12.5, rounds to 13 and gives 0.13, where rounding
    // half to even would give 0.12.
    const double rounded = std::round(value * factor) / factor;
    QString digits = locale.toString(rounded, 'f', decimals);
    // A small negative value that rounds to zero, such as -0.001 with two decimals, loses its
    // minus sign here.
    if (digits.startsWith(u'-') && rounded == 0)
        digits.remove(0, 1);
    // Text outside the number part is kept exactly as written.
    return pattern.left(start) + digits + pattern.mid(end);
}

QString FormatSummary(SummaryKind kind, const SummaryValue &value, const QString &format)
{
    // None, or a null value such as an average over no numbers, shows nothing.
    if (kind == SummaryKind::None || value.isNull)
        return {};
    if (!value.numeric) {
        // A text minimum or maximum takes the place of the number pattern.
        qsizetype start = 0;
        qsizetype end = 0;
        // Without a usable pattern the text stands alone. With one, only the number part is
        // replaced, so "Min: #" with the text "Apfel" gives "Min: Apfel".
        if (format.isEmpty() || !findNumberPattern(format, &start, &end))
            return value.text;
        return format.left(start) + value.text + format.mid(end);
    }
    if (!format.isEmpty())
        return FormatNumberPattern(value.number, format);
    // Without a pattern, a count shows no decimals, an average at most four without trailing
    // zeros, and sums, minima and maxima the scale found in the data.
    if (kind == SummaryKind::Count)
        return plainNumber(value.number, 0);
    if (kind == SummaryKind::Average) {
        // Four decimals at most, without trailing zeros.
        return plainNumber(std::round(value.number * 10000.0) / 10000.0, -1);
    }
    return plainNumber(value.number, value.scale);
}
