#pragma once

#include <QtGlobal>

#include <vector>

// A model that reorders its own rows (its sort) and says, while it announces
// the new layout, where each row came from: views and proxies above it can
// carry what they know per row along instead of working it out again.
class RowReordering
{
public:
    // While the model announces a new order of its rows (inside its
    // layoutChanged): row i came from the old row order[i]; null otherwise.
    virtual const std::vector<qsizetype> *announcedOrder() const = 0;

protected:
    ~RowReordering() = default;
};
