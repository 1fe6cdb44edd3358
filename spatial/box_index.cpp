/*
 * Builds a uniform grid over the finite boxes of a set of items and answers box queries from it.
 * The constructor sizes the cells from the extent and the average box, then files each item under
 * every cell its box covers, in one flat array indexed by per-cell start offsets. Items whose box
 * is not finite are kept aside and returned by every query. A query walks the cells its box covers
 * and marks each item with a tick, so an item spanning several cells is tested once. It keeps the
 * items whose box meets the query and sorts them.
 */
#include "spatial/box_index.h"

#include <algorithm>
#include <cmath>

namespace tv {

Box FigureBox(const VectorData& d, int j) {
    Box b;
    // Nodes are paired up to the shorter of the two coordinate spans.
    std::span<const double> x = d.figureX(j), y = d.figureY(j);
    for (std::size_t k = 0; k < x.size() && k < y.size(); ++k) b.add(x[k], y[k]);
    return b;
}

double BoxSlack(const Box& b, double d) {
    const double m =
        std::max({std::fabs(b.xmin), std::fabs(b.xmax), std::fabs(b.ymin), std::fabs(b.ymax), std::fabs(d)});
    // The margin grows with the largest coordinate or distance in play, about one part in a
    // billion of it; the 1e-300 keeps it above zero when all of them are zero.
    return m * 1e-9 + 1e-300;
}

namespace {

bool Finite(const Box& b) {
    return std::isfinite(b.xmin) && std::isfinite(b.xmax) && std::isfinite(b.ymin) && std::isfinite(b.ymax);
}

}  // namespace

BoxGrid::BoxGrid(const std::vector<Box>& boxes) : n_(static_cast<int>(boxes.size())), boxes_(boxes) {
    Box all;
    double sumW = 0, sumH = 0;
    int counted = 0;
    for (int i = 0; i < n_; ++i) {
        const Box& b = boxes_[static_cast<std::size_t>(i)];
        // An empty finite box, such as the default box of a figure without nodes, goes neither
        // into the grid nor into always_, so no finite query returns it.
        if (b.empty() && Finite(b)) continue;
        if (!Finite(b)) {
            always_.push_back(i);
            continue;
        }
        all.add(b.xmin, b.ymin);
        all.add(b.xmax, b.ymax);
        sumW += b.xmax - b.xmin;
        sumH += b.ymax - b.ymin;
        ++counted;
    }
    stamp_.assign(static_cast<std::size_t>(n_), 0);
    extent_ = all;
    if (counted == 0) {
        nx_ = ny_ = 0;
        start_.assign(1, 0);
        return;
    }
    // About one cell per item, but no cell smaller than the average box, so
    // that a box lies in a few cells only.
    const double w = all.xmax - all.xmin, h = all.ymax - all.ymin;
    // With 100 boxes over an extent 1000 wide, side is 10 and cw is 100 unless the average box
    // width is larger; nx is then floor(1000/100)+1 = 11.
    const double side = std::sqrt(static_cast<double>(counted));
    double cw = std::max(w / side, sumW / counted), ch = std::max(h / side, sumH / counted);
    // A zero width (every box of zero width on one vertical line) or an overflowing quotient falls
    // back to a cell side of max(1, w).
    if (!(cw > 0) || !std::isfinite(cw)) cw = std::max(1.0, w);
    if (!(ch > 0) || !std::isfinite(ch)) ch = std::max(1.0, h);
    x0_ = all.xmin;
    y0_ = all.ymin;
    cw_ = cw;
    ch_ = ch;
    // Each axis is capped at 4096 cells; cellX and cellY clamp coordinates past the last cell into
    // it.
    nx_ = static_cast<int>(std::min(4096.0, std::floor(w / cw) + 1));
    ny_ = static_cast<int>(std::min(4096.0, std::floor(h / ch) + 1));
    std::vector<int> count(static_cast<std::size_t>(nx_) * static_cast<std::size_t>(ny_) + 1, 0);
    auto each = [&](auto&& fn) {
        for (int i = 0; i < n_; ++i) {
            const Box& b = boxes_[static_cast<std::size_t>(i)];
            if (b.empty() || !Finite(b)) continue;
            const int c0 = cellX(b.xmin), c1 = cellX(b.xmax), r0 = cellY(b.ymin), r1 = cellY(b.ymax);
            for (int r = r0; r <= r1; ++r)
                for (int c = c0; c <= c1; ++c)
                    fn(static_cast<std::size_t>(r) * static_cast<std::size_t>(nx_) + static_cast<std::size_t>(c), i);
        }
    };
    // Two passes of the same walk: the first counts items per cell at count[cell+1], the prefix
    // sum turns counts into start offsets, and the second uses count[cell] as a write cursor;
    // items are walked in ascending order, so each cell's list is ascending.
    each([&](std::size_t cell, int) { ++count[cell + 1]; });
    for (std::size_t k = 1; k < count.size(); ++k) count[k] += count[k - 1];
    start_ = count;
    items_.resize(static_cast<std::size_t>(count.back()));
    each([&](std::size_t cell, int i) { items_[static_cast<std::size_t>(count[cell]++)] = i; });
}

int BoxGrid::cellX(double x) const {
    const double c = std::floor((x - x0_) / cw_);
    // The negated test also sends NaN to cell 0.
    if (!(c > 0)) return 0;
    if (c >= nx_ - 1) return nx_ - 1;
    return static_cast<int>(c);
}

int BoxGrid::cellY(double y) const {
    const double c = std::floor((y - y0_) / ch_);
    if (!(c > 0)) return 0;
    if (c >= ny_ - 1) return ny_ - 1;
    return static_cast<int>(c);
}

void BoxGrid::query(const Box& q, std::vector<int>& out) const {
    out.clear();
    // A query box that is not finite skips the grid and returns every item except the empty finite
    // ones.
    if (!Finite(q)) {
        for (int i = 0; i < n_; ++i)
            if (!boxes_[static_cast<std::size_t>(i)].empty() || !Finite(boxes_[static_cast<std::size_t>(i)]))
                out.push_back(i);
        return;
    }
    out = always_;
    if (nx_ == 0 || q.empty()) {
        std::sort(out.begin(), out.end());
        return;
    }
    // tick_ marks the items this query has already seen; when it wraps to zero every stamp is
    // cleared, so an old mark cannot equal the new tick.
    if (++tick_ == 0) {
        std::fill(stamp_.begin(), stamp_.end(), 0u);
        tick_ = 1;
    }
    const int c0 = cellX(q.xmin), c1 = cellX(q.xmax), r0 = cellY(q.ymin), r1 = cellY(q.ymax);
    for (int r = r0; r <= r1; ++r) {
        for (int c = c0; c <= c1; ++c) {
            const std::size_t cell =
                static_cast<std::size_t>(r) * static_cast<std::size_t>(nx_) + static_cast<std::size_t>(c);
            for (int k = start_[cell]; k < start_[cell + 1]; ++k) {
                const int i = items_[static_cast<std::size_t>(k)];
                if (stamp_[static_cast<std::size_t>(i)] == tick_) continue;
                stamp_[static_cast<std::size_t>(i)] = tick_;
                if (boxes_[static_cast<std::size_t>(i)].meets(q)) out.push_back(i);
            }
        }
    }
    // always_ and the grid's items never overlap, so the sort only merges them into ascending
    // order.
    std::sort(out.begin(), out.end());
}

}  // namespace tv
