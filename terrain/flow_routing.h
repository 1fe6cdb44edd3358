// Flow routing over an elevation grid. Every interior cell passes its water
// to lower neighbours in shares that follow the direction of steepest
// descent. Cells that cannot pass water on (pits, level flats) open
// still-water areas (terrain/flow_still_water.h) that take in the cells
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
// still-water areas stop the routing with "止水域が広すぎます"; a stop the
// feedback asks for (the window closed) stops it without a message.
FlowStatus RouteFlow(const Dem& dem, long long amax, FlowRouting& out, const Feedback& progress = {});

// Direction of steepest descent of every interior cell in radians, clockwise
// from north (+y), in [0, 2 pi); pi / 2 on level ground; 0 in the outer ring.
std::vector<double> FlowBearing(const Dem& dem);

// Index offsets of the eight neighbours (E, W, N, S, NE, SW, SE, NW) in a
// column-major grid of ny rows.
void DirectionOffsets(int ny, int off[8]);

// Interior flags of the grid.
std::vector<char> InteriorFlags(int nx, int ny);

}  // namespace tv
