#pragma once

#include "console/ResultRowStore.h"

#include <Qt>
#include <vector>

// The order of a result's rows by one column, as the grid orders cells (see
// CellSortKey): empty cells (NULL, empty text) first, then numbers by value
// (also texts in the C form such as decimals), then dates and times, then
// texts without regard to case, equal values in different spellings by their
// exact text. Rows with equal values keep their order in either direction.
//
// Each value is classified and case-folded once into a key; texts are folded
// into one contiguous buffer and compared first by eight of their characters
// packed into two integers, so most comparisons touch neither the heap nor the
// store.
class ResultRowOrder
{
public:
    // Row i of the sorted result is the store's row order[i].
    static std::vector<qsizetype> sorted(const ResultRowStore &rows, int column, Qt::SortOrder order);
};
