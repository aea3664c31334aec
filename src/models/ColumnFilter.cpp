/*
 * Decides whether a grid cell passes a column's filter, and names filters in the German texts of
 * the filter dialog. A FilterCondition tests one model value against an operator and the typed
 * text: numerically when both sides convert to numbers, otherwise as text without regard to case.
 * A ColumnFilter holds either a picked list of display texts plus a blanks flag, or one or two
 * conditions joined by AND or OR, and its matches() sends a cell to whichever of these applies.
 * Only the static factories give a filter a kind other than none.
 */
#include "models/ColumnFilter.h"

#include "models/CellValue.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace {

QString tr(const char *text) { return QCoreApplication::translate("ColumnFilter", text); }

// Turns an SQL-style LIKE pattern into an anchored, case-insensitive regular expression in which a
// dot also matches line breaks. % becomes .*, _ becomes . and every other character is escaped, so
// "a%b_" matches "AxxBz" but not "axb".
QRegularExpression likePattern(const QString &pattern)
{
    QString regex;
    regex.reserve(pattern.size() * 2 + 4);
    for (QChar c : pattern) {
        if (c == u'%')
            regex += QStringLiteral(".*");
        else if (c == u'_')
            regex += u'.';
        else
            regex += QRegularExpression::escape(QString(c));
    }
    return QRegularExpression(QRegularExpression::anchoredPattern(regex),
                              QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
}

// The typed value compared with the cell: numerically when both are numbers.
int compareWithTyped(const QVariant &cell, const QString &typed)
{
    double typedNumber = 0;
    double cellNumber = 0;
    // The order is numeric only when both sides convert. Otherwise the texts are compared without
    // case, where a cell "9" counts as greater than a typed "10".
    if (TypedTextToNumber(typed, &typedNumber) && CellToNumber(cell, &cellNumber))
        return cellNumber < typedNumber ? -1 : (cellNumber > typedNumber ? 1 : 0);
    return cell.toString().compare(typed, Qt::CaseInsensitive);
}

} // namespace

QString FilterOperatorText(FilterOperator op)
{
    switch (op) {
    case FilterOperator::Equal: return tr("ist gleich");
    case FilterOperator::NotEqual: return tr("ist ungleich");
    case FilterOperator::Less: return tr("ist kleiner als");
    case FilterOperator::LessOrEqual: return tr("ist kleiner oder gleich");
    case FilterOperator::Greater: return tr("ist größer als");
    case FilterOperator::GreaterOrEqual: return tr("ist größer oder gleich");
    case FilterOperator::Like: return tr("ist wie");
    case FilterOperator::NotLike: return tr("ist nicht wie");
    case FilterOperator::Blanks: return tr("ist leer");
    case FilterOperator::NonBlanks: return tr("ist nicht leer");
    case FilterOperator::BeginsWith: return tr("beginnt mit");
    case FilterOperator::EndsWith: return tr("endet mit");
    case FilterOperator::Contains: return tr("enthält");
    case FilterOperator::NotContains: return tr("enthält nicht");
    }
    // Reached only for a value outside the enum, which gets an empty text.
    return {};
}

QList<FilterOperator> AllFilterOperators()
{
    // The same order in which the enum declares them.
    return {FilterOperator::Equal,      FilterOperator::NotEqual,       FilterOperator::Less,
            FilterOperator::LessOrEqual, FilterOperator::Greater,       FilterOperator::GreaterOrEqual,
            FilterOperator::Like,       FilterOperator::NotLike,        FilterOperator::Blanks,
            FilterOperator::NonBlanks,  FilterOperator::BeginsWith,     FilterOperator::EndsWith,
            FilterOperator::Contains,   FilterOperator::NotContains};
}

bool FilterOperatorNeedsValue(FilterOperator op)
{
    return op != FilterOperator::Blanks && op != FilterOperator::NonBlanks;
}

QString BlanksFilterText() { return tr("(Leer)"); }

bool FilterCondition::matches(const QVariant &cell) const
{
    // Blanks and NonBlanks depend on emptiness alone and ignore the typed value.
    const bool empty = IsEmptyCell(cell);
    switch (op) {
    case FilterOperator::Blanks: return empty;
    case FilterOperator::NonBlanks: return !empty;
    default: break;
    }
    const QString text = cell.toString();
    switch (op) {
    // The ordering operators never match an empty cell, while NotEqual always does, so "ist
    // ungleich 5" keeps blank rows.
    case FilterOperator::Equal: return !empty && compareWithTyped(cell, value) == 0;
    case FilterOperator::NotEqual: return empty || compareWithTyped(cell, value) != 0;
    case FilterOperator::Less: return !empty && compareWithTyped(cell, value) < 0;
    case FilterOperator::LessOrEqual: return !empty && compareWithTyped(cell, value) <= 0;
    case FilterOperator::Greater: return !empty && compareWithTyped(cell, value) > 0;
    case FilterOperator::GreaterOrEqual: return !empty && compareWithTyped(cell, value) >= 0;
    // The text operators test the cell's text even when it is empty, and the regular expression is
    // built anew on each call.
    case FilterOperator::Like: return likePattern(value).match(text).hasMatch();
    case FilterOperator::NotLike: return !likePattern(value).match(text).hasMatch();
    case FilterOperator::BeginsWith: return text.startsWith(value, Qt::CaseInsensitive);
    case FilterOperator::EndsWith: return text.endsWith(value, Qt::CaseInsensitive);
    case FilterOperator::Contains: return text.contains(value, Qt::CaseInsensitive);
    case FilterOperator::NotContains: return !text.contains(value, Qt::CaseInsensitive);
    default: return false;
    }
}

ColumnFilter ColumnFilter::valueList(const QStringList &values, bool blanks)
{
    ColumnFilter filter;
    // Nothing picked with blanks excluded yields the default filter, which is inactive and matches
    // every row.
    if (values.isEmpty() && !blanks)
        return filter;
    filter.m_kind = Kind::Values;
    filter.m_values = values;
    filter.m_blanks = blanks;
    return filter;
}

ColumnFilter ColumnFilter::condition(const FilterCondition &first)
{
    ColumnFilter filter;
    filter.m_kind = Kind::Conditions;
    filter.m_conditions = {first};
    return filter;
}

ColumnFilter ColumnFilter::conditions(const FilterCondition &first, const FilterCondition &second, bool joinWithOr)
{
    ColumnFilter filter = condition(first);
    filter.m_conditions.append(second);
    filter.m_or = joinWithOr;
    return filter;
}

bool ColumnFilter::matches(const QString &displayText, const QVariant &value) const
{
    switch (m_kind) {
    case Kind::None:
        return true;
    case Kind::Values:
        // A cell counts as blank only when both its value and its shown text are empty. Any other
        // cell passes when its exact display text, case included, was picked.
        if (IsEmptyCell(value) && displayText.isEmpty())
            return m_blanks;
        return m_values.contains(displayText);
    case Kind::Conditions:
        // OR passes on the first matching condition; AND fails on the first condition that does
        // not match.
        if (m_or) {
            for (const FilterCondition &c : m_conditions)
                if (c.matches(value))
                    return true;
            return false;
        }
        for (const FilterCondition &c : m_conditions)
            if (!c.matches(value))
                return false;
        return true;
    }
    return true;
}

QString ColumnFilter::description() const
{
    if (m_kind == Kind::Values) {
        QStringList parts = m_values;
        if (m_blanks)
            parts.prepend(BlanksFilterText());
        // For example, values "A" and "B" with blanks give "ist gleich (Leer) ODER A ODER B"
        // before translation.
        return tr("ist gleich") + u' ' + parts.join(tr(" ODER "));
    }
    // An inactive filter also takes this path and, having no conditions, gives an empty text.
    QStringList parts;
    for (const FilterCondition &c : m_conditions)
        parts << (FilterOperatorNeedsValue(c.op) ? FilterOperatorText(c.op) + u' ' + c.value : FilterOperatorText(c.op));
    return parts.join(m_or ? tr(" ODER ") : tr(" UND "));
}
