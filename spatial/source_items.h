// The items of a source data set as the aggregation windows see them: the
// figures of a vector set in file order, or the cells of a raster set from
// the northern row down and, within a row, from the western column. A chosen
// variable is prepared once per run: its numbers, or its category list and
// each item's category, so that every target only counts.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "spatial/statistics.h"
#include "core/spatial_set.h"
#include "core/text_cells.h"

namespace tv {

class SourceItems {
public:
    explicit SourceItems(const SpatialSet& s);
    int count() const { return count_; }
    // The text of variable k (1-based) of item i (0-based).
    std::string_view value(int k, int i) const;
    // The item of raster cell (row r, column c).
    int cellItem(int r, int c) const { return (pixely_ - r) * pixelx_ + c - 1; }
    const SpatialSet& set() const { return set_; }
    std::vector<std::string> names() const { return set_.names(); }

private:
    const SpatialSet& set_;
    int count_ = 0;
    int pixelx_ = 0, pixely_ = 0;
};

struct PreparedVariable {
    std::string name;
    int index = 0;      // among the source's variables (the last of that name)
    bool text = false;  // the name ends in "$"
    bool categories = false;
    CategoryList list;
    std::vector<int> category;  // per item: position in the list, -1 when not listed
    // Per item, without categories: the number, and whether a number is
    // there. On fresh zeroed pages: a large source fills them once, with no
    // clearing pass before.
    std::vector<double, detail::ZeroedAllocator<double>> number;
    std::vector<char, detail::ZeroedAllocator<char>> present;
};

// Prepares variable `name`. With categories, the list is made of every value
// (withMissing) or of the values that are not missing. Without categories
// every value that is not missing must be a number. Returns "" or the
// message that stops the run (category's own, too).
std::string PrepareVariable(const SourceItems& items, const std::string& name, bool categories, bool withMissing,
                            const std::string& missvalue, PreparedVariable& out);

}  // namespace tv
