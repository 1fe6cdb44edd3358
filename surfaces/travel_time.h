// Travel time between figures over a raster of movement speed: arrival times
// spread from a figure's cells over the 8-neighbour grid, each step costing
// its length divided by the mean speed of the two cells it joins; cells with
// no positive speed are never entered.
#pragma once

#include <string>
#include <vector>

#include "core/geometry.h"
#include "core/raster_data.h"
#include "core/vector_data.h"
#include "core/feedback.h"

namespace tv {

// Cells are numbered (r - 1) * pixelx + (c - 1): row 1 is the southern row.
struct SpeedGrid {
    int pixelx = 0, pixely = 0;
    double xfrom = 0, yfrom = 0, dx = 1, dy = 1;
    std::vector<double> speed;  // 0 for "null" (in any case)
    std::size_t cells() const { return speed.size(); }
};

// A time no route has reached.
inline constexpr double kNotReached = 1e301;

// The speed grid of variable v; the message naming a cell whose text is
// neither "null" (in any case) nor a number.
std::string MakeSpeedGrid(const RasterData& r, int v, SpeedGrid& g);

// The cells of figure f: those of its bounding box, clamped to the grid, whose
// square touches, crosses, holds or lies in the figure (dist_f1f2 exactly 0).
// A point on a cell line belongs to the cell east and north of it.
GeoFault FigureCells(const FigureView& f, const SpeedGrid& g, std::vector<int>& cells, const Feedback& feedback = {});

// Arrival times from the start cells (time 0 there) by a shortest-path
// search with a binary heap; t gets kNotReached where no route leads. The
// same doubles as repeated passes over the grid until nothing changes.
// reached: the cells with a time. Yields through `feedback` as it goes.
void ArrivalTimes(const SpeedGrid& g, const std::vector<int>& starts, std::vector<double>& t, long long& reached,
                  const Feedback& feedback = {});

// The repeated passes themselves (each pass reads the times of the one
// before); for comparison in tests. Returns the number of passes.
int ArrivalTimesByPasses(const SpeedGrid& g, const std::vector<int>& starts, std::vector<double>& t);

struct TravelSettings {
    std::string speedName;
    bool maps = false;  // one "_dmap" variable per receiver in the raster
};

struct TravelProgress {
    Feedback run;      // Label11
    Feedback count;    // Label14
    Feedback status;   // Label15
    Feedback changed;  // Label21
};

// The whole computation over the data sets of a read: the speed variable,
// the counterpart cells, the arrival times per receiver. Fills the result
// table dist[(j - 1) * counterparts + (i - 1)] (receiver j, counterpart i; -1
// when not reached) and, with maps, adds the "_dmap" variables to raster.
// Returns the message that ends the run, or empty; empty as well once p.run
// asks to stop (the window closed), which the caller asks again.
std::string TravelTimes(const VectorData& counterparts, const VectorData& receivers, RasterData& raster,
                        const TravelSettings& s, const TravelProgress& p, std::vector<double>& dist);

}  // namespace tv
