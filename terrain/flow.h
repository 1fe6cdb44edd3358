// Water over an elevation grid: flow routing with still water, accumulation
// of precipitation (catchment), the cells that water from beyond the grid may
// reach, and the importance of cells for chosen target cells.
//
// Routing. Every interior cell passes its water to lower neighbours in shares
// that follow the direction of steepest descent. Cells that cannot pass water
// on (pits, level flats) open still-water areas that take in the cells
// draining into them up to the level at which they overflow; an area passes
// its water on through its outlets, and areas that overflow into each other
// are merged. The result is the list of moves in record order and the
// still-water number of every cell.
//
// Moves into a still-water area go to every cell of the area alike; such a
// move is held once, with the area in place of the destination cell, and the
// passes add it to the area's cells in the order of the records, so every sum
// comes out as if it were held once per cell. Likewise every cell of an area
// passes the same share of its water to each of the area's outlets: those
// moves are held once per area and outlet, not once per cell and outlet, so
// the routing of a wide level area (a flat, the sea) stays linear in the
// cells; the water of the area's cells is gathered before it moves on.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "core/feedback.h"
#include "terrain/dem.h"

namespace tv {

struct FlowMove {
    int from = 0;  // cell index (>= 0), or -k for every cell of still-water area k
    int to = 0;    // cell index (>= 0), or -k for every cell of still-water area k
    double f = 0;  // share of the from-cell's water
};

struct FlowRouting {
    int nx = 0, ny = 0;
    // Per cell: 0 flowing cell or outer ring, k >= 1 member of still-water area k.
    std::vector<int> still;
    int areas = 0;
    // Cells of area k (1..areas) in column-major order; areaCells[0] is empty.
    std::vector<std::vector<int>> areaCells;
    // Outlets of area k in the order found (for tests and the record count).
    std::vector<std::vector<int>> outlets;
    std::vector<double> spill;
    // Moves of the flowing cells, in cell order.
    std::vector<FlowMove> moves;
    // Moves of cell i are moves[fromStart[i] .. fromStart[i + 1]) (none for
    // the cells of an area).
    std::vector<std::size_t> fromStart;
    // Moves of the cells of area k, one per outlet (from = -k), are
    // areaMoves[areaStart[k] .. areaStart[k + 1]).
    std::vector<FlowMove> areaMoves;
    std::vector<std::size_t> areaStart;
    // Shares per cell and direction (E, W, N, S, NE, SW, SE, NW), kept for tests.
    std::vector<double> shares;
};

enum FlowDir { kE = 0, kW, kN, kS, kNE, kSW, kSE, kNW };

struct FlowStatus {
    bool ok = true;
    std::string message;
};

// The still-water limit: the larger of 1000 and pixelx * pixely * percent /
// 100 rounded half to even.
long long StillAreaLimit(int nx, int ny, double percent);

// Routes water over dem (which must have an interior). More than amax
// still-water areas stop the routing with "止水域が広すぎます".
FlowStatus RouteFlow(const Dem& dem, long long amax, FlowRouting& out, const Feedback& progress = {});

// Direction of steepest descent of every interior cell in radians, clockwise
// from north (+y), in [0, 2 pi); pi / 2 on level ground; 0 in the outer ring.
std::vector<double> FlowBearing(const Dem& dem);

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

struct CatchmentSettings {
    // Precipitation depth per cell (null as 0); empty: one unit on every cell.
    const std::vector<double>* precipitation = nullptr;
    bool specific = false;       // divide by the width across the flow
    bool outsideInflow = false;  // mark cells that water from beyond the grid may reach
};

struct Catchment {
    std::vector<double> total;  // water that passed each cell (own precipitation included)
    std::vector<char> mark;     // 1: may receive water from beyond the grid
};

// Lets the precipitation fall on every interior cell and moves it along the
// moves until none is left. A propagation that runs more passes than there
// are interior cells (the moves hold a cycle) stops with a message.
FlowStatus AccumulateWater(const Dem& dem, const FlowRouting& fr, const CatchmentSettings& s, Catchment& out,
                           const Feedback& progress = {});
// The same over an order already built from fr.
FlowStatus AccumulateWater(const Dem& dem, const FlowOrder& order, const CatchmentSettings& s, Catchment& out,
                           const Feedback& progress = {});

struct Importance {
    std::vector<double> value;  // per cell; NaN where no value is written
    std::string warning;        // "重要度評価対象セルがありません" when there is no target
};

// How much of the water flowing into the targets (interior cells whose value
// is not 0) passed through each cell. `targets` holds one value per cell
// (null as 0).
FlowStatus ImportanceOfCells(const Dem& dem, const FlowRouting& fr, const Catchment& water,
                             const std::vector<double>& targets, Importance& out, const Feedback& progress = {});
// The same over an order already built from fr.
FlowStatus ImportanceOfCells(const Dem& dem, const FlowOrder& order, const Catchment& water,
                             const std::vector<double>& targets, Importance& out, const Feedback& progress = {});

}  // namespace tv
