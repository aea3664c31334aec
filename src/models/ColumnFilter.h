#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// The comparison of one condition of a custom column filter.
enum class FilterOperator {
    Equal,
    NotEqual,
    Less,
    LessOrEqual,
    Greater,
    GreaterOrEqual,
    Like,
    NotLike,
    Blanks,
    NonBlanks,
    BeginsWith,
    EndsWith,
    Contains,
    NotContains,
};

// The German name of an operator as the filter dialog lists it ("ist gleich").
QString FilterOperatorText(FilterOperator op);
// Every operator in the order the filter dialog lists them.
QList<FilterOperator> AllFilterOperators();
// Whether the operator compares with a value (Blanks and NonBlanks do not).
bool FilterOperatorNeedsValue(FilterOperator op);

// The entry of the filter drop-down that stands for empty cells.
QString BlanksFilterText();

// One condition: the operator and the value the user typed. Like and NotLike
// take SQL wildcards: % for any text, _ for one character.
struct FilterCondition
{
    FilterOperator op = FilterOperator::Equal;
    QString value;

    bool matches(const QVariant &cell) const;
    bool operator==(const FilterCondition &other) const = default;
};

// The filter of one column: either a list of values picked in the header's
// drop-down (the display texts; empty cells through the blanks entry) or one
// or two custom conditions joined by AND or OR.
class ColumnFilter
{
public:
    ColumnFilter() = default;

    static ColumnFilter valueList(const QStringList &values, bool blanks);
    static ColumnFilter condition(const FilterCondition &first);
    static ColumnFilter conditions(const FilterCondition &first, const FilterCondition &second, bool joinWithOr);

    bool isActive() const { return m_kind != Kind::None; }
    // `displayText` is what the grid shows, `value` the model's value (compared by the conditions).
    bool matches(const QString &displayText, const QVariant &value) const;
    // The filter as a readable German text, e.g. "ist gleich 5 UND ist kleiner als 9".
    QString description() const;

    bool isValueList() const { return m_kind == Kind::Values; }
    const QStringList &values() const { return m_values; }
    bool includesBlanks() const { return m_blanks; }
    const QList<FilterCondition> &conditionList() const { return m_conditions; }
    bool joinsWithOr() const { return m_or; }

    bool operator==(const ColumnFilter &other) const = default;

private:
    enum class Kind { None, Values, Conditions };
    Kind m_kind = Kind::None;
    QStringList m_values;
    bool m_blanks = false;
    QList<FilterCondition> m_conditions;
    bool m_or = false;
};
