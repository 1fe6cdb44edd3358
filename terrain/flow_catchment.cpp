#include "terrain/flow_catchment.h"

#include <algorithm>
#include <cmath>

#include "terrain/flow_passes.h"

namespace tv {

namespace {

// Downstream in one pass: acc holds the starting values (the interior cells'
// own water) and receives every cell's water that passed it, as the forward
// passes add it up. What flows into an area and what an area gathers from
// its cells are summed in extended precision: an area may have hundreds of
// thousands of cells, and so the sums stay within rounding of the passes'.
void ForwardInOrder(const FlowRouting& fr, const FlowOrder& order, const std::vector<char>& inside,
                    std::vector<double>& acc, const std::string& phase, const Feedback& progress) {
    std::vector<long double> areaIn(static_cast<std::size_t>(fr.areas) + 1, 0.0);
    auto send = [&](const FlowMove& m, double water) {
        if (m.to >= 0) {
            if (inside[static_cast<std::size_t>(m.to)]) acc[static_cast<std::size_t>(m.to)] += water;
        } else {
            areaIn[static_cast<std::size_t>(-m.to)] += water;
        }
    };
    NodeProgress ticker(progress, phase, order.order().size());
    std::size_t i = 0;
    for (int v : order.order()) {
        if (!ticker.at(i++)) return;
        if (v >= 0) {
            if (!inside[static_cast<std::size_t>(v)]) continue;
            const double water = acc[static_cast<std::size_t>(v)];
            if (water != 0) order.forEachOut(v, [&](const FlowMove& m) { send(m, water * m.f); });
            continue;
        }
        // Every cell of the area receives what flows into the area; the
        // area passes on the same share of each cell's water to every outlet.
        const std::size_t a = static_cast<std::size_t>(-v);
        const double in = static_cast<double>(areaIn[a]);
        const std::size_t b = fr.areaStart[a];
        const bool outlets = b != fr.areaStart[a + 1];
        const double f = outlets ? fr.areaMoves[b].f : 0;
        long double gathered = 0;
        for (int z : fr.areaCells[a]) {
            double& cell = acc[static_cast<std::size_t>(z)];
            if (in != 0) cell += in;
            gathered += static_cast<long double>(cell) * f;
        }
        if (outlets && gathered != 0)
            order.forEachOut(v, [&](const FlowMove& m) { send(m, static_cast<double>(gathered)); });
    }
    ticker.finish();
}

}  // namespace

FlowStatus AccumulateWater(const Dem& dem, const FlowRouting& fr, const CatchmentSettings& s, Catchment& out,
                           const Feedback& progress) {
    return AccumulateWater(dem, FlowOrder(fr), s, out, progress);
}

FlowStatus AccumulateWater(const Dem& dem, const FlowOrder& order, const CatchmentSettings& s, Catchment& out,
                           const Feedback& progress) {
    const FlowRouting& fr = order.routing();
    const int nx = dem.nx, ny = dem.ny;
    const std::size_t n = dem.size();
    const std::vector<char> inside = InteriorFlags(nx, ny);
    FlowPasses passes(fr, inside);
    std::vector<double> bearing;
    if (s.specific) bearing = FlowBearing(dem);

    // Cells that water from beyond the grid may reach.
    out.mark.assign(n, 0);
    if (s.outsideInflow) {
        std::vector<double> current(n, 0.0), mark(n, 0.0);
        for (int c = 2; c <= nx - 1; ++c)
            for (int r = 2; r <= ny - 1; ++r)
                if (r == 2 || r == ny - 1 || c == 2 || c == nx - 1) current[dem.idx(r, c)] = mark[dem.idx(r, c)] = 1;
        if (order.usable()) ForwardInOrder(fr, order, inside, mark, "域外流入チェック", progress);
        else if (!passes.forward(current, mark, "域外流入チェック", progress)) return PassesFailed(progress);
        if (progress.stopRequested()) return {false, {}};
        for (std::size_t i = 0; i < n; ++i) out.mark[i] = inside[i] && mark[i] > 0;
    }

    // Precipitation and its accumulation.
    const double cell = dem.dx * dem.dy;
    out.total.assign(n, 0.0);
    std::vector<double> current(n, 0.0);
    for (std::size_t i = 0; i < n; ++i) {
        if (!inside[i]) continue;
        current[i] = s.precipitation ? (*s.precipitation)[i] * cell : cell;
        out.total[i] = current[i];
    }
    if (order.usable() && NonNegativeInside(current, inside))
        ForwardInOrder(fr, order, inside, out.total, "水流計算", progress);
    else if (!passes.forward(current, out.total, "水流計算", progress)) return PassesFailed(progress);
    if (progress.stopRequested()) return {false, {}};

    if (s.specific) {
        const double da = std::atan(dem.dy / dem.dx);
        const double diag = std::sqrt(dem.dy * dem.dy + dem.dx * dem.dx);
        for (std::size_t i = 0; i < n; ++i) {
            if (!inside[i]) continue;
            const double b = bearing[i];
            const double w = diag * std::max(std::fabs(std::cos(da + b)), std::fabs(std::cos(b - da)));
            out.total[i] = out.total[i] / w;
        }
    }
    return {};
}

}  // namespace tv
