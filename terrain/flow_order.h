// The flow graph of a routing in one order, and the pieces of the single pass
// over it that the catchment and the importance share.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "core/feedback.h"
#include "core/progress_ticker.h"
#include "terrain/flow_routing.h"

namespace tv {

// The flow graph of a routing in one order. Its nodes are the flowing cells
// (still == 0) and the still-water areas; a node comes after every node that
// passes water to it (Kahn's algorithm over the in-degrees), so a cell's sum
// is final once it is reached. The passes add the same terms path length by
// path length; taken in this order each value is summed once, equal up to the
// order of the additions. The order is refused (the passes are used) when the
// moves hold a cycle, when a move goes into a single cell of an area or when
// a share is not a finite number >= 0: the passes stop on the first count of
// cells above 0, and only with water that never turns negative do they add up
// every path. It refers to the routing, which must outlive it; one order
// serves the catchment and the importance of the same routing.
class FlowOrder {
public:
    explicit FlowOrder(const FlowRouting& fr);
    explicit FlowOrder(FlowRouting&&) = delete;  // it would outlive the routing

    // False when the single pass cannot stand for the passes.
    bool usable() const { return !order_.empty(); }
    // Cells (>= 0) and areas (-k), upstream before downstream.
    const std::vector<int>& order() const { return order_; }
    const FlowRouting& routing() const { return fr_; }

    // The moves out of node v: a flowing cell's or an area's.
    template <class Fn>
    void forEachOut(int v, Fn&& fn) const {
        std::size_t b, e;
        const std::vector<FlowMove>* list;
        if (v >= 0) {
            b = fr_.fromStart[static_cast<std::size_t>(v)];
            e = fr_.fromStart[static_cast<std::size_t>(v) + 1];
            list = &fr_.moves;
        } else {
            b = fr_.areaStart[static_cast<std::size_t>(-v)];
            e = fr_.areaStart[static_cast<std::size_t>(-v) + 1];
            list = &fr_.areaMoves;
        }
        for (std::size_t k = b; k < e; ++k) fn((*list)[k]);
    }

private:
    std::size_t node(int to) const {
        return to >= 0 ? static_cast<std::size_t>(to) : n_ + static_cast<std::size_t>(-to);
    }

    const FlowRouting& fr_;
    std::size_t n_;
    std::vector<int> order_;
};
// Values that the single pass may carry: finite and >= 0 on the interior.
bool NonNegativeInside(const std::vector<double>& v, const std::vector<char>& inside);

// Progress of a single pass over the nodes, as a percentage of them.
class NodeProgress {
public:
    NodeProgress(const Feedback& progress, const std::string& phase, std::size_t nodes)
        : progress_(progress), ticker_(progress, phase, "%", static_cast<double>(nodes)) {}
    // False once the feedback asks to stop (the window closed): the walk ends
    // and its caller asks the feedback again.
    bool at(std::size_t i) {
        if ((i & 4095) != 0) return true;
        ticker_.at(static_cast<double>(i));
        return !progress_.stopRequested();
    }
    void finish() { ticker_.finish(); }

private:
    const Feedback& progress_;
    ProgressTicker ticker_;
};

}  // namespace tv
