/*
 * Turns a Topog settings record into new raster variables. TopogCheck refuses bad input in a fixed
 * order. TopogCompute then builds the Dem and, when catchment or importance is ticked, routes
 * flow, accumulates water and fills grids. TopogRun copies the input data set and writes each new
 * variable into it row by row, while TopogWrite streams the same rows as text straight into a
 * file. Slope and Laplacian are never stored: rowValues derives them per cell from the Dem each
 * time a row is asked for. TopogCompute must fill a TopogOutput before rowValues, appendRow or
 * TopogWrite read it.
 */
#include "terrain/topog_run.h"

#include <cmath>

#include "core/variables.h"
#include "core/numform.h"
#include "core/raster_file.h"
#include "core/raster_grid.h"
#include "terrain/dem.h"
#include "terrain/flow.h"

namespace tv {

// Returns the message of the first check that fails, or an empty string when all pass. An index of
// 0 from FirstRasterVariableIndex means no variable of that name, so variable indices here start
// at 1.
std::string TopogCheck(const RasterData& d, const TopogSettings& s) {
    if (d.valn() == 0) return "ファイルを読み込んでおいてください";
    if (FirstRasterVariableIndex(d, s.elevation) == 0) return "標高変数(DEM)が違います";
    if (s.importance) {
        // A blank target name gets its own message before the name lookup, which would otherwise
        // report it as a wrong name.
        if (BlankOnly(s.target)) return "重要度評価の対象セルを示す変数が必要です";
        if (FirstRasterVariableIndex(d, s.target) == 0) return "重要度評価の対象セルを示す変数名が違います";
    }
    // The precipitation name matters only when rain is not uniform.
    if (!s.uniformRain && FirstRasterVariableIndex(d, s.rain) == 0) return "降水量変数が違います";
    // A run that adds no variable would only write the file back as it was.
    if (!(s.inclination || s.laplacian || s.catchment || s.importance))
        return "計算する項目を選んでください（傾斜，ラプラシアン凹凸，集水量，集水域の重要度のどれかにチェックを入れます）";
    return {};
}

std::vector<std::string> TopogOutput::names() const {
    std::vector<std::string> n;
    for (const Variable& v : variables) n.push_back(v.name);
    return n;
}

// Both k and row start at 1, and out must hold at least dem.nx values. A Grid variable whose grid
// is empty, because flow was skipped on a Dem without interior, gives kMissingCell in every
// column. Slope and Laplacian are computed only on interior cells; edge cells get kMissingCell.
void TopogOutput::rowValues(int k, int row, std::span<double> out) const {
    const Variable& v = variables[static_cast<std::size_t>(k - 1)];
    for (int c = 1; c <= dem.nx; ++c) {
        double& x = out[static_cast<std::size_t>(c - 1)];
        if (v.kind == Kind::Grid) x = v.grid.empty() ? kMissingCell : v.grid[dem.idx(row, c)];
        else if (!dem.hasInterior() || !dem.interior(row, c)) x = kMissingCell;
        else x = v.kind == Kind::Inclination ? InclinationAt(dem, dem.idx(row, c)) : LaplacianAt(dem, dem.idx(row, c));
    }
}

void TopogOutput::appendRow(int k, int row, std::string& out) const {
    // A per-thread buffer reused from row to row, so writing a whole file does not allocate once
    // per row.
    thread_local std::vector<double> values;
    values.resize(static_cast<std::size_t>(dem.nx));
    rowValues(k, row, values);
    for (double x : values) {
        // Non-finite values, including the NaN used for missing cells, are written as null. Every
        // value, the last included, is followed by a comma.
        if (std::isfinite(x)) AppendNumberText(out, x);
        else out += "null";
        out.push_back(',');
    }
}

TopogResult TopogCompute(const RasterData& in, const TopogSettings& s, TopogOutput& out, const Feedback& progress) {
    TopogResult result;
    auto fail = [&](std::string m) {
        result.ok = false;
        result.message = std::move(m);
        return result;
    };
    // Cleared first, so a refused run leaves no variables of an earlier run in out.
    out.variables.clear();
    if (std::string m = TopogCheck(in, s); !m.empty()) return fail(m);

    // Everything the run reads, checked before anything is computed.
    Dem& dem = out.dem;
    std::string bad;
    if (!DemFromVariable(in, FirstRasterVariableIndex(in, s.elevation), dem, &bad)) return fail(bad);
    // Checked only when the Dem has an interior, since only interior cells are computed. The
    // isfinite tests also catch a NaN spacing, which passes the != 0 test.
    if (dem.hasInterior() && (!(dem.dx != 0) || !(dem.dy != 0) || !std::isfinite(dem.dx) || !std::isfinite(dem.dy)))
        return fail("ラスタの範囲が0なので計算できません");
    // Flow is skipped on a grid without interior, even when ticked. Its variables are still added
    // below with empty grids, so rowValues writes them as null.
    const bool flow = (s.catchment || s.importance) && dem.hasInterior();
    double percent = 0;
    std::vector<double> rain, targets;
    if (flow) {
        // The still-water percentage is parsed only when flow will run; otherwise a bad text in
        // that box is ignored.
        if (!StrictNumber(s.stillLimit, percent)) return fail("止水域の面積は半角の数値で指定してください");
        if (!s.uniformRain && !GridFromVariable(in, FirstRasterVariableIndex(in, s.rain), 0.0, rain, &bad))
            return fail(bad);
        if (s.importance && !GridFromVariable(in, FirstRasterVariableIndex(in, s.target), 0.0, targets, &bad))
            return fail(bad);
    }

    using Kind = TopogOutput::Kind;
    // Every new cell stays "null" on a grid without interior: an empty grid.
    const auto add = [&](std::string name, Kind kind) { out.variables.push_back({std::move(name), kind, {}}); };
    if (s.inclination) add("Inclination", Kind::Inclination);
    if (s.laplacian) add("Laplacian", Kind::Laplacian);
    if (s.catchment) add(s.specific ? "SpecificCatchment" : "Catchment", Kind::Grid);
    // Each index is the count of variables after its optional add, so index - 1 is the entry just
    // added. For example, with slope and catchment ticked, iCatch is 2 and entry 1 is the
    // catchment. Each index is used only when its variable was added.
    const std::size_t iCatch = out.variables.size();
    if (s.catchment && s.stillWater) add("StillWater", Kind::Grid);
    const std::size_t iStill = out.variables.size();
    if (s.importance) add("Importance", Kind::Grid);
    const std::size_t iImp = out.variables.size();
    // Without flow, the result is returned with ok still true.
    if (!flow) return result;

    FlowRouting fr;
    // The still-water limit is derived from the grid size and the percentage parsed above.
    FlowStatus st = RouteFlow(dem, StillAreaLimit(dem.nx, dem.ny, percent), fr, progress);
    if (!st.ok) return fail(st.message);
    CatchmentSettings cs;
    cs.precipitation = s.uniformRain ? nullptr : &rain;
    cs.specific = s.specific;
    cs.outsideInflow = s.outsideInflow;
    // The catchment and the importance walk the same order.
    const FlowOrder order(fr);
    Catchment water;
    st = AccumulateWater(dem, order, cs, water, progress);
    if (!st.ok) return fail(st.message);

    if (s.catchment) {
        std::vector<double>& g = out.variables[iCatch - 1].grid;
        g.assign(dem.size(), kMissingCell);
        // Only interior cells are filled, and cells flagged in water.mark stay kMissingCell. The
        // border keeps kMissingCell.
        for (int c = 2; c <= dem.nx - 1; ++c)
            for (int r = 2; r <= dem.ny - 1; ++r) {
                const std::size_t i = dem.idx(r, c);
                if (!water.mark[i]) g[i] = water.total[i];
            }
    }
    if (s.catchment && s.stillWater) {
        std::vector<double>& g = out.variables[iStill - 1].grid;
        g.assign(dem.size(), kMissingCell);
        for (int c = 2; c <= dem.nx - 1; ++c)
            for (int r = 2; r <= dem.ny - 1; ++r) g[dem.idx(r, c)] = fr.still[dem.idx(r, c)];
    }
    if (s.importance) {
        Importance imp;
        st = ImportanceOfCells(dem, order, water, targets, imp, progress);
        if (!st.ok) return fail(st.message);
        if (!imp.warning.empty()) result.warnings.push_back(imp.warning);
        // The importance grid is moved in as ImportanceOfCells built it, not trimmed to the
        // interior like the grids above.
        out.variables[iImp - 1].grid = std::move(imp.value);
    }
    return result;
}

// out is overwritten only after TopogCompute succeeds, so a refused run leaves it as it was.
// Variable k of o is passed as k + 1 because rowValues counts from 1.
TopogResult TopogRun(const RasterData& in, const TopogSettings& s, RasterData& out, const Feedback& progress) {
    TopogOutput o;
    TopogResult result = TopogCompute(in, s, o, progress);
    if (!result.ok) return result;
    out = in;
    out.reserveVariables(static_cast<int>(o.variables.size()));
    std::vector<double> values(static_cast<std::size_t>(out.pixelx()));
    for (std::size_t k = 0; k < o.variables.size(); ++k) {
        const int v = out.addVariable(o.variables[k].name);
        for (int r = 1; r <= out.pixely(); ++r) {
            o.rowValues(static_cast<int>(k + 1), r, values);
            WriteRasterRow(out, v, r, values);
        }
    }
    return result;
}

// Writes the names and then, through appendRow, the row texts of each new variable. o must come
// from a TopogCompute that returned ok.
RunStatus TopogWrite(const RasterData& in, const TopogOutput& o, const std::string& target, const FileContext& ctx) {
    return TrimmedCopyWith(
        in, o.names(), [&o](int k, int row, std::string& t) { o.appendRow(k, row, t); }, target, ctx);
}

}  // namespace tv
