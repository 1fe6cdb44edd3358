#include "terrain/topog_run.h"

#include <cmath>

#include "core/variables.h"
#include "core/numform.h"
#include "terrain/dem.h"
#include "terrain/flow.h"

namespace tv {

std::string TopogCheck(const RasterData& d, const TopogSettings& s) {
    if (d.valn() == 0) return "ファイルを読み込んでおいてください";
    if (FirstRasterVariableIndex(d, s.elevation) == 0) return "標高変数(DEM)が違います";
    if (s.importance) {
        if (s.target.empty()) return "重要度評価の対象セルを示す変数が必要です";
        if (FirstRasterVariableIndex(d, s.target) == 0) return "重要度評価の対象セルを示す変数名が違います";
    }
    if (!s.uniformRain && FirstRasterVariableIndex(d, s.rain) == 0) return "降水量変数が違います";
    return {};
}

TopogResult TopogRun(const RasterData& in, const TopogSettings& s, RasterData& out, const Feedback& progress) {
    TopogResult result;
    auto fail = [&](std::string m) {
        result.ok = false;
        result.message = std::move(m);
        return result;
    };
    if (std::string m = TopogCheck(in, s); !m.empty()) return fail(m);

    // Everything the run reads, checked before anything is computed.
    Dem dem;
    std::string bad;
    if (!DemFromVariable(in, FirstRasterVariableIndex(in, s.elevation), dem, &bad)) return fail(bad);
    const bool any = s.inclination || s.laplacian || s.catchment || s.importance;
    if (any && dem.hasInterior() && (!(dem.dx != 0) || !(dem.dy != 0) || !std::isfinite(dem.dx) || !std::isfinite(dem.dy)))
        return fail("ラスタの範囲が0なので計算できません");
    const bool flow = (s.catchment || s.importance) && dem.hasInterior();
    double percent = 0;
    std::vector<double> rain, targets;
    if (flow) {
        if (!StrictNumber(s.stillLimit, percent)) return fail("止水域の面積は数値で指定してください");
        if (!s.uniformRain && !GridFromVariable(in, FirstRasterVariableIndex(in, s.rain), 0.0, rain, &bad))
            return fail(bad);
        if (s.importance && !GridFromVariable(in, FirstRasterVariableIndex(in, s.target), 0.0, targets, &bad))
            return fail(bad);
    }

    out = in;
    const int vIncl = s.inclination ? out.addVariable("Inclination") : 0;
    const int vLap = s.laplacian ? out.addVariable("Laplacian") : 0;
    const int vCatch = s.catchment ? out.addVariable(s.specific ? "SpecificCatchment" : "Catchment") : 0;
    const int vStill = s.catchment && s.stillWater ? out.addVariable("StillWater") : 0;
    const int vImp = s.importance ? out.addVariable("Importance") : 0;
    if (!dem.hasInterior()) return result;  // every new cell stays "null"

    if (vIncl) StoreGrid(out, vIncl, Inclination(dem, progress), dem.nx, dem.ny);
    if (vLap) StoreGrid(out, vLap, Laplacian(dem, progress), dem.nx, dem.ny);
    if (!flow) return result;

    FlowRouting fr;
    FlowStatus st = RouteFlow(dem, StillAreaLimit(dem.nx, dem.ny, percent), fr, progress);
    if (!st.ok) return fail(st.message);
    CatchmentSettings cs;
    cs.precipitation = s.uniformRain ? nullptr : &rain;
    cs.specific = s.specific;
    cs.outsideInflow = s.outsideInflow;
    Catchment water;
    st = AccumulateWater(dem, fr, cs, water, progress);
    if (!st.ok) return fail(st.message);

    if (vCatch) {
        std::vector<double> g(dem.size(), kMissingCell);
        for (int c = 2; c <= dem.nx - 1; ++c)
            for (int r = 2; r <= dem.ny - 1; ++r) {
                const std::size_t i = dem.idx(r, c);
                if (!water.mark[i]) g[i] = water.total[i];
            }
        StoreGrid(out, vCatch, g, dem.nx, dem.ny);
    }
    if (vStill) {
        std::vector<double> g(dem.size(), kMissingCell);
        for (int c = 2; c <= dem.nx - 1; ++c)
            for (int r = 2; r <= dem.ny - 1; ++r) g[dem.idx(r, c)] = fr.still[dem.idx(r, c)];
        StoreGrid(out, vStill, g, dem.nx, dem.ny);
    }
    if (vImp) {
        Importance imp;
        st = ImportanceOfCells(dem, fr, water, targets, imp, progress);
        if (!st.ok) return fail(st.message);
        if (!imp.warning.empty()) result.warnings.push_back(imp.warning);
        StoreGrid(out, vImp, imp.value, dem.nx, dem.ny);
    }
    return result;
}

}  // namespace tv
