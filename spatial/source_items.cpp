/*
 * Numbers the items of a source set, either raster cells or vector figures, as 0-based indexes. It
 * also prepares one variable per run over those items. For categories, PrepareVariable builds a
 * category list and records each item's position in it. Otherwise it fills a number array and a
 * presence array, with missing items left at zero.
 */
#include "spatial/source_items.h"

#include "core/variables.h"
#include "core/numform.h"
#include "core/category.h"

namespace tv {

SourceItems::SourceItems(const SpatialSet& s) : set_(s) {
    if (s.raster) {
        pixelx_ = s.raster->pixelx();
        pixely_ = s.raster->pixely();
        // A raster's items are all its cells: pixelx × pixely.
        count_ = pixelx_ * pixely_;
    } else if (s.vector) {
        count_ = s.vector->objn();
    }
}

std::string_view SourceItems::value(int k, int i) const {
    if (set_.raster) {
        // Item 0 is row pixely, column 1. For example, with 4 columns and 3 rows, item 5 is row 2,
        // column 2, and cellItem(2, 2) gives 5 back.
        const int r = pixely_ - i / pixelx_;
        const int c = i % pixelx_ + 1;
        return set_.raster->val(k, r, c);
    }
    return set_.vector->val(i + 1, k);
}

std::string PrepareVariable(const SourceItems& items, const std::string& name, bool categories, bool withMissing,
                            const std::string& missvalue, PreparedVariable& out) {
    out = PreparedVariable{};
    out.name = name;
    const std::vector<std::string> names = items.names();
    out.index = LastIndexOf(names, static_cast<int>(names.size()), name);
    // A name the source does not hold stops the run with this message.
    if (out.index == 0) return "変数 " + name + " がありません";
    out.text = IsTextVariable(name);
    out.categories = categories;
    const int n = items.count();
    if (categories) {
        std::vector<int> used;
        used.reserve(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i)
            if (withMissing || items.value(out.index, i) != missvalue) used.push_back(i);
        Categories c;
        const int datan = static_cast<int>(used.size());
        const CategoryResult counted = category(
            name, datan, [&](int i) { return items.value(out.index, used[static_cast<std::size_t>(i - 1)]); }, c,
            std::max(datan, 1), Feedback(), missvalue);
        if (!counted) return counted.message;
        out.list = CategoryList(c, !out.text, missvalue);
        out.category.assign(static_cast<std::size_t>(n), -1);
        for (int i = 0; i < n; ++i)
            out.category[static_cast<std::size_t>(i)] = out.list.find(items.value(out.index, i));
        return "";
    }
    // Zeroes as they come: absent items keep 0 and "no number".
    out.number.resize(static_cast<std::size_t>(n));
    out.present.resize(static_cast<std::size_t>(n));
    const std::string_view miss = missvalue;
    for (int i = 0; i < n; ++i) {
        std::string_view v = items.value(out.index, i);
        // The first bytes tell most values from the missing value without a
        // call to compare them whole.
        if (v.size() == miss.size() && (v.empty() || v[0] == miss[0]) && v == miss) continue;
        double x = 0;
        // The first value that is neither missing nor a strict number stops the preparation with
        // this message.
        if (!StrictNumber(v, x)) return "変数 " + name + " に数値でない値があります：「" + std::string(v) + "」";
        out.number[static_cast<std::size_t>(i)] = x;
        out.present[static_cast<std::size_t>(i)] = 1;
    }
    return "";
}

}  // namespace tv
