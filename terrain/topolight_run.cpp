/*
 * Checks the TopoLight settings and adds the requested terrain and radiation grids to a copy of
 * the input raster. TopoLightRun parses every box it needs and estimates memory and horizon search
 * cost, all before computing anything. It then copies in to out, reserves the new variables, and
 * stores in this order: per-azimuth elevation angles and the sky-open share, aspect, slope, then
 * radiation. For radiation, Radiation builds eight sector horizons with SectorHorizons, and
 * RadiationUnder combines them with cell normals and either the sun's positions over a period or
 * one fixed beam. A stop request through Feedback ends the run with ok false and an empty message.
 */
#include "terrain/topolight_run.h"

#include <algorithm>
#include <cmath>

#include "core/memory_fit.h"
#include "core/variables.h"
#include "core/numform.h"
#include "terrain/columns.h"
#include "terrain/horizon.h"

namespace tv {

namespace {

// Drops at most one leading space, so a number text can be joined into a variable name or a
// message.
std::string WithoutLeadingBlank(std::string s) {
    if (!s.empty() && s.front() == ' ') s.erase(0, 1);
    return s;
}

// A number from a parameter box; false after setting the message.
bool ReadNumber(const std::string& text, const std::string& label, double& v, std::string& message) {
    if (StrictNumber(text, v)) return true;
    message = label + "は半角の数値で指定してください";
    return false;
}

// The number is rounded with RoundHalfEven. Magnitudes above 1e9 are refused before the cast, so
// the conversion to int stays in range.
bool ReadWhole(const std::string& text, const std::string& label, int& v, std::string& message) {
    double x;
    if (!ReadNumber(text, label, x, message)) return false;
    const double r = RoundHalfEven(x);
    if (std::fabs(r) > 1e9) {
        message = label + "が大きすぎます";
        return false;
    }
    v = static_cast<int>(r);
    return true;
}

// Search steps between two progress texts of the horizon searches.
constexpr double kShownSteps = 1e6;

const double kSlotEnergy = 30.0 * 100 * 100 / 1000000;  // J/cm^2/min over 30 minutes, as MJ/m^2

// Bytes a stored result cell takes in a raster data set: its slot and a
// number text of up to 7 digits in the text arena.
constexpr double kStoredCellBytes = 16;

// A limit of at least 1e8 is shown in units of 億 (10^8), so 3e8 reads as 3億. Smaller limits are
// shown as a plain number followed by a space.
std::string TooManyStepsMessage(double steps, double limit) {
    const std::string most = limit >= 1e8 ? WithoutLeadingBlank(NumberText(limit / 1e8)) + "億"
                                          : WithoutLeadingBlank(NumberText(limit)) + " ";
    return "仰角の探索が" + NumberText(steps) + " ステップあり，多すぎて計算できません（" + most +
           "ステップまで）．方位数か仰角計算の距離範囲を減らしてください";
}

}  // namespace

// Each cell's ray is cut at the smaller of the search distance and the grid diagonal, counted in
// steps of the smaller cell side, plus 2. Example: 100 x 100 cells of 10 m and distance 5000 give
// a diagonal of 1414.2 m, so floor(141.42) + 2 = 143 steps. That makes 10000 * 143 + kAzimuthSteps
// per azimuth, which is multiplied by the azimuth count.
double HorizonSearchSteps(const Dem& dem, double azimuths, double distance) {
    const double across = std::hypot(dem.nx * dem.dx, dem.ny * dem.dy);
    const double each = std::floor(std::min(distance, across) / std::min(std::fabs(dem.dx), std::fabs(dem.dy))) + 2;
    return azimuths * (static_cast<double>(dem.size()) * each + kAzimuthSteps);
}

// Eight rays at 0, 45, …, 315 degrees, each turned by t9. Results are packed eight per cell, at
// dem.idx(r, c) * 8 + sector, which is the layout RadiationUnder reads. rule.start is 0, the same
// floor the positive-only option sets in TopoLightRun.
std::vector<double> SectorHorizons(const Dem& dem, double distance, double t9, const Feedback& progress) {
    std::vector<double> out(dem.size() * 8, 0.0);
    HorizonRay rays[8];
    for (int s = 0; s < 8; ++s) rays[s] = RayAlong(dem, 45.0 * s, t9);
    HorizonRule rule;
    rule.distance = distance;
    rule.start = 0;
    rule.countBeyond = false;
    const double steps = 8 * (distance / std::min(std::fabs(dem.dx), std::fabs(dem.dy)) + 1);
    ForColumns(1, dem.nx, dem.nx, dem.ny * steps * 5, progress, "日射　地表仰角", [&](int c) {
        for (int r = 1; r <= dem.ny; ++r) {
            double* h = &out[dem.idx(r, c) * 8];
            for (int s = 0; s < 8; ++s) h[s] = HorizonAngle(dem, r, c, rays[s], rule);
        }
    });
    return out;
}

void Radiation(const Dem& dem, const std::vector<char>& missing, const RadiationRequest& q, RadiationGrids& out,
               const Feedback& progress) {
    // The horizons are computed for every cell, missing ones included. RadiationUnder decides
    // which cells use them.
    const std::vector<double> horizon = SectorHorizons(dem, q.distance, q.sun.t9, progress);
    // The window closed: the caller asks the feedback again and drops the grids.
    if (progress.stopRequested()) return;
    RadiationUnder(dem, missing, horizon, q, out, progress);
}

// horizon must hold 8 values per cell as SectorHorizons lays them out, and missing must hold
// dem.size() flags.
void RadiationUnder(const Dem& dem, const std::vector<char>& missing, const std::vector<double>& horizon,
                    const RadiationRequest& q, RadiationGrids& out, const Feedback& progress) {
    const std::size_t n = dem.size();
    const SkyPatches sky = SkyPatchSetup();
    const double pi = kModelPi;
    const bool slopes = q.onSlope || q.perMapArea;
    const int patches = sky.size();

    // Unit normals of interior cells whose elevation and four neighbours are present.
    std::vector<double> nx(n, 0.0), ny(n, 0.0), nz(n, 0.0);
    std::vector<char> normal(n, 0);
    // Normals are needed only for slope outputs or fixed mode. Fixed mode also uses the normal
    // flag to select cells for the horizontal result.
    if (slopes || q.fixed) {
        const std::size_t sny = static_cast<std::size_t>(dem.ny);
        for (int c = 2; c <= dem.nx - 1; ++c) {
            ColumnProgress(progress, "斜面日射　傾斜計算", c, dem.nx);
            if (progress.stopRequested()) return;
            for (int r = 2; r <= dem.ny - 1; ++r) {
                const std::size_t i = dem.idx(r, c);
                // Cells are column-major, so i ± 1 are the row neighbours and i ± sny are the
                // column neighbours. Border rows and columns are skipped so that all four
                // neighbours exist.
                if (missing[i] || missing[i + 1] || missing[i - 1] || missing[i + sny] || missing[i - sny]) continue;
                const double gx = -(dem.h[i + sny] - dem.h[i - sny]) / (2 * dem.dx);
                // Example: elevation rising 1 m per column with dx 10 gives gx = -2/20 = -0.1 and
                // gy = 0. Then b = sqrt(1.01) ≈ 1.005, so nx ≈ -0.0995 and nz ≈ 0.995: the normal
                // leans away from the uphill side.
                const double gy = -(dem.h[i + 1] - dem.h[i - 1]) / (2 * dem.dy);
                const double b = std::sqrt(gx * gx + gy * gy + 1);
                nx[i] = gx / b;
                ny[i] = gy / b;
                nz[i] = 1 / b;
                // The length is about 1 for any finite gradient. A NaN elevation or spacing makes
                // the test false and leaves the cell without a normal.
                normal[i] = std::sqrt(nx[i] * nx[i] + ny[i] * ny[i] + nz[i] * nz[i]) > 0.99;
            }
        }
    }

    // Grids that were not requested get size 0. Horizontal starts at 0, while the slope grids
    // start at kMissingCell and are filled only where a normal exists.
    out.horizontal.assign(q.horizontal ? n : 0, 0.0);
    std::vector<double> slopeTotal(slopes ? n : 0, 0.0);
    out.slope.assign(slopes ? n : 0, kMissingCell);
    out.mapArea.assign(slopes ? n : 0, kMissingCell);
    const double t9r = q.sun.t9 * pi / 180;

    if (!q.fixed) {
        // Patch directions in grid axes, turned like the sun by the grid's azimuth.
        std::vector<double> ex(static_cast<std::size_t>(patches)), ey(ex.size()), ez(ex.size());
        for (std::size_t k = 0; k < ex.size(); ++k) {
            const double el = sky.elevation[k] * pi / 180, az = sky.azimuth[k] * pi / 180 - t9r;
            ex[k] = std::cos(el) * std::sin(az);
            ey[k] = std::cos(el) * std::cos(az);
            ez[k] = std::sin(el);
        }
        // Every patch carries the same radiance in a slot: the visible parts
        // of the sky are summed once per cell and scaled per slot.
        std::vector<double> skyH(q.horizontal ? n : 0, 0.0), skyS(slopes ? n : 0, 0.0);
        for (std::size_t i = 0; i < n; ++i) {
            const double* hz = &horizon[i * 8];
            double vh = 0, vs = 0;
            for (std::size_t k = 0; k < ex.size(); ++k) {
                // Sector numbers start at 1, hence the - 1. Written with !(>=), a NaN horizon
                // hides the patch, and a patch exactly on the horizon counts as visible.
                if (!(sky.elevation[k] >= hz[sky.sector[k] - 1])) continue;
                vh += ez[k] * sky.weight[k];
                if (slopes && normal[i]) {
                    const double ck = nx[i] * ex[k] + ny[i] * ey[k] + nz[i] * ez[k];
                    if (ck > 0) vs += ck * sky.weight[k];
                }
            }
            if (q.horizontal) skyH[i] = vh;
            if (slopes) skyS[i] = vs;
        }

        const std::string prefix = q.horizontal && slopes ? "水平面・斜面日射　"
                                   : q.horizontal         ? "水平面日射　"
                                                          : "斜面日射　";
        // The slots with the sun up, then every cell through them in order.
        struct Slot {
            double rad, beam, hdeg, sinh, ux, uy, uz;
            std::size_t sector;
        };
        std::vector<Slot> slots;
        // Half-hour slots. m runs from 2 * firstHour to 2 * lastHour - 1, and each slot is taken
        // at its midpoint t = m / 2 + 0.25. Hours 0 to 24 thus give 48 slots per day, at 0:15,
        // 0:45, …, 23:45.
        for (int day = q.sun.firstDay; day <= q.sun.lastDay; ++day)
            for (int m = 2 * q.sun.firstHour; m <= 2 * q.sun.lastHour - 1; ++m) {
                const double t = m / 2.0 + 0.25;
                if (progress)
                    progress(prefix + NumberText(day) + "日" + NumberText(Int(t)) + "時" +
                             NumberText((t - Int(t)) * 60) + "分");
                if (progress.stopRequested()) return;
                const SunPlace sun = SunPosition(day, m, q.sun.phi);
                // Slots with the sun at or below the horizontal plane are dropped, so night adds
                // nothing and costs nothing in the cell loop.
                if (sun.h <= 0) continue;
                Slot k;
                k.rad = SkyDiffuse(sun.h, q.sun.p, q.sun.pc, q.sun.d, sky.norm);
                k.beam = DirectBeam(sun.h, q.sun.p, q.sun.d);
                k.hdeg = sun.h * 180 / pi;
                k.sinh = std::sin(sun.h);
                k.sector = static_cast<std::size_t>(sun.sector - 1);
                // Using pi/2 minus the turned azimuth makes ux = cos h · sin(azimuth) and uy = cos
                // h · cos(azimuth), the same axes as the patch vectors ex and ey above.
                const double alpha = pi / 2 - (sun.azimuth - t9r);
                k.ux = std::cos(sun.h) * std::cos(alpha);
                k.uy = std::cos(sun.h) * std::sin(alpha);
                k.uz = k.sinh;
                slots.push_back(k);
            }
        // The diffuse term (skyH or skyS times rad) applies in every slot. The beam applies only
        // when the sun stands above the horizon of its sector and, on slopes, faces the surface
        // (mu > 0).
        ForColumns(1, dem.nx, dem.nx, dem.ny * 10.0 * static_cast<double>(slots.size()), progress, prefix, [&](int c) {
            for (int r = 1; r <= dem.ny; ++r) {
                const std::size_t i = dem.idx(r, c);
                const double* hz = &horizon[i * 8];
                if (q.horizontal) {
                    double acc = 0;
                    for (const Slot& k : slots) {
                        const double b = k.hdeg > hz[k.sector] ? k.beam : 0.0;
                        acc += (k.sinh * b + skyH[i] * k.rad) * kSlotEnergy;
                    }
                    out.horizontal[i] = acc;
                }
                if (slopes && normal[i]) {
                    double acc = 0;
                    for (const Slot& k : slots) {
                        const double mu = k.ux * nx[i] + k.uy * ny[i] + k.uz * nz[i];
                        const double b = k.hdeg > hz[k.sector] && mu > 0 ? k.beam : 0.0;
                        acc += (b * mu + skyS[i] * k.rad) * kSlotEnergy;
                    }
                    slopeTotal[i] = acc;
                }
            }
        });
    } else {
        // Fixed mode has a single beam and no diffuse sky. Horizontal cells without a normal, or
        // shaded from the beam, keep 0.
        const double e = q.beamElevation * pi / 180, a = q.beamAzimuth * pi / 180;
        const std::size_t sector = static_cast<std::size_t>(AzimuthSectorRad(a) - 1);
        const double sine = std::sin(e);
        if (q.horizontal)
            for (std::size_t i = 0; i < n; ++i)
                if (normal[i] && q.beamElevation > horizon[i * 8 + sector] && sine > 0)
                    out.horizontal[i] = sine * q.beamIntensity;
        if (slopes) {
            const double alpha = pi / 2 - (a - t9r);
            const double ux = std::cos(e) * std::cos(alpha), uy = std::cos(e) * std::sin(alpha), uz = sine;
            for (std::size_t i = 0; i < n; ++i) {
                if (!normal[i]) continue;
                const double mu = ux * nx[i] + uy * ny[i] + uz * nz[i];
                slopeTotal[i] = q.beamElevation > horizon[i * 8 + sector] && mu > 0 ? mu * q.beamIntensity : 0.0;
            }
        }
    }
    if (slopes)
        for (std::size_t i = 0; i < n; ++i)
            if (normal[i]) {
                out.slope[i] = slopeTotal[i];
                // Dividing by nz, the cosine of the slope, turns energy per slope area into energy
                // per map cell. Example: nz = 0.5 doubles the value. nz is floored at 0.001 so
                // that a near-vertical face cannot divide by zero.
                out.mapArea[i] = slopeTotal[i] / std::max(nz[i], 0.001);
            }
}

TopoLightResult TopoLightRun(const RasterData& in, const TopoLightSettings& s, RasterData& out,
                             const Feedback& progress) {
    TopoLightResult result;
    auto fail = [&](std::string m) {
        result.ok = false;
        result.message = std::move(m);
        return result;
    };
    // An index of 0 means the name matches no variable.
    const int v = FirstRasterVariableIndex(in, s.elevation);
    if (v == 0) return fail("標高変数(DEM)が違います");

    // Every parameter the run uses, checked before anything is computed.
    const bool radiation = s.horizontal || s.onSlope || s.perMapArea;
    const bool any = s.horizon || s.aspect || s.slope || radiation;
    // A run that adds no variable would only write the file back as it was.
    if (!any)
        return fail(
            "計算する項目を選んでください（解放角，斜面方位，傾斜，水平面日射，斜面日射，投影面日射量のどれかにチェックを入れます）");
    std::string m;
    int azimuths = 0;
    double t9 = 0, distance = 0;
    if (s.horizon) {
        if (!ReadWhole(s.azimuths, "方位数", azimuths, m)) return fail(m);
        if (azimuths < 0) return fail("方位数は0以上で指定してください");
    }
    // The grid azimuth is needed by horizons, aspect and radiation, but not by slope alone.
    if ((s.horizon || s.aspect || radiation) && !ReadNumber(s.t9, "縦軸(y)の方位", t9, m)) return fail(m);
    if (s.horizon || radiation) {
        if (!ReadNumber(s.distance, "仰角計算の距離範囲", distance, m)) return fail(m);
        if (!(distance > 0)) return fail("仰角計算の距離範囲は0より大きい値で指定してください");
    }
    RadiationRequest q;
    if (radiation) {
        q.horizontal = s.horizontal;
        q.onSlope = s.onSlope;
        q.perMapArea = s.perMapArea;
        q.fixed = s.fixed;
        q.distance = distance;
        q.sun.t9 = t9;
        if (q.fixed) {
            // Fixed beam: elevation must lie in 0 to 90 and azimuth in 0 to 360 degrees. The
            // intensity is not range-checked.
            if (!ReadNumber(s.beamElevation, "入射の傾斜", q.beamElevation, m)) return fail(m);
            if (q.beamElevation < 0 || q.beamElevation > 90) return fail("仰角は0~90度です");
            if (!ReadNumber(s.beamAzimuth, "入射方位", q.beamAzimuth, m)) return fail(m);
            if (q.beamAzimuth < 0 || q.beamAzimuth > 360) return fail("方位角は0~360度です");
            if (!ReadNumber(s.beamIntensity, "断面での強度", q.beamIntensity, m)) return fail(m);
        } else {
            double lat = 0, p = 0, pc = 0, d = 0;
            // The || chain stops at the first box that fails, and m holds that box's message.
            // Percentages are divided by 100, so 70 becomes 0.7. Transmittances must lie in (0, 1]
            // and the cloud chance in [0, 1]. The day and hour numbers get no range check here.
            if (!ReadWhole(s.firstDay, "期間（最初の日）", q.sun.firstDay, m) ||
                !ReadWhole(s.lastDay, "期間（最後の日）", q.sun.lastDay, m) ||
                !ReadWhole(s.firstHour, "時間帯（始め）", q.sun.firstHour, m) ||
                !ReadWhole(s.lastHour, "時間帯（終わり）", q.sun.lastHour, m) ||
                !ReadNumber(s.latitude, "調査地の北緯", lat, m) || !ReadNumber(s.clear, "大気透過率", p, m) ||
                !ReadNumber(s.cloudy, "曇雨天大気透過率", pc, m) || !ReadNumber(s.cloudChance, "曇雨天確率", d, m))
                return fail(m);
            q.sun.phi = lat * kModelPi / 180;
            q.sun.p = p / 100;
            q.sun.pc = pc / 100;
            q.sun.d = d / 100;
            if (!(q.sun.p > 0 && q.sun.p <= 1)) return fail("大気透過率は0より大きく100以下の％で指定してください");
            if (!(q.sun.pc > 0 && q.sun.pc <= 1))
                return fail("曇雨天大気透過率は0より大きく100以下の％で指定してください");
            if (!(q.sun.d >= 0 && q.sun.d <= 1)) return fail("曇雨天確率は0以上100以下の％で指定してください");
        }
    }
    Dem dem;
    std::vector<char> missing;
    std::string bad;
    if (!DemFromVariable(in, v, dem, &bad, &missing)) return fail(bad);
    if (!(dem.dx != 0) || !(dem.dy != 0) || !std::isfinite(dem.dx) || !std::isfinite(dem.dy))
        return fail("ラスタの範囲が0なので計算できません");

    // Every new variable is reserved at once: adding them one by one would
    // move the whole table each time, quadratic in the azimuth count.
    const double cells = static_cast<double>(dem.size());
    // Example: horizons with per-azimuth saving at 32 azimuths, plus slope, add 1 + 32 + 1 = 34
    // variables. On 1000 x 1000 cells that is 34e6 × 16 bytes, estimated on top of the input's own
    // memory.
    const double added = (s.horizon ? 1.0 + (s.eachAzimuth ? azimuths : 0) : 0.0) + (s.aspect ? 1 : 0) +
                         (s.slope ? 1 : 0) + (s.horizontal ? 1 : 0) + (s.onSlope ? 1 : 0) + (s.perMapArea ? 1 : 0);
    if (!FitsInMemory(static_cast<double>(in.memoryBytes()) + added * cells * kStoredCellBytes))
        return fail(
            s.horizon && s.eachAzimuth
                ? "方位数（" + WithoutLeadingBlank(NumberText(azimuths)) +
                      "）が多すぎて方位ごとの仰角をメモリに置けません．方位数を減らすか「方位ごとに仰角を保存」を外してください"
                : std::string("結果のラスタが大きすぎてメモリに置けません"));
    // The searches of all azimuths are counted before the first starts.
    if (s.horizon && azimuths > 0) {
        const double steps = HorizonSearchSteps(dem, azimuths, distance);
        if (steps > s.stepLimit) return fail(TooManyStepsMessage(steps, s.stepLimit));
    }
    // From here on, a stop returns with out partly filled. Callers drop out whenever ok is false.
    out = in;
    out.reserveVariables(static_cast<int>(added));
    if (s.horizon) {
        std::vector<double> open(dem.size(), 0.0), angle(dem.size());
        HorizonRule rule;
        rule.distance = distance;
        // -1E300 lets negative ground elevation angles stand. 0 floors them, which also counts
        // those azimuths as open below.
        rule.start = s.positiveOnly ? 0.0 : -1E300;
        const double steps = distance / std::min(std::fabs(dem.dx), std::fabs(dem.dy)) + 1;
        // An azimuth over a small grid is over in microseconds: its texts
        // would cost more than its searches. Such azimuths show their texts
        // (and yield) only every so many, about every kShownSteps steps.
        const double azimuthSteps = HorizonSearchSteps(dem, 1, distance);
        // Example: an azimuth costing 2e5 steps gives every = ceil(1e6 / 2e5) = 5, so azimuths 0,
        // 5, 10, … report progress, and the rest run with an empty Feedback.
        const long long every = azimuthSteps >= kShownSteps
                                    ? 1
                                    : static_cast<long long>(std::ceil(kShownSteps / std::max(azimuthSteps, 1.0)));
        const Feedback none;
        for (int l = 0; l < azimuths; ++l) {
            // Azimuths are evenly spaced from 0; 32 azimuths lie 11.25 degrees apart.
            const double a = l * 360.0 / azimuths;
            const HorizonRay ray = RayAlong(dem, a, t9);
            const bool shown = l % every == 0;
            ForColumns(1, dem.nx, dem.nx, dem.ny * steps * 5, shown ? progress : none,
                       shown ? "仰角 方位" + NumberText(a) + "°" : std::string(), [&](int c) {
                           for (int r = 1; r <= dem.ny; ++r) {
                               const std::size_t i = dem.idx(r, c);
                               angle[i] = HorizonAngle(dem, r, c, ray, rule);
                               // SkyLine is the share of azimuths whose horizon angle is at most
                               // 0, from 0 to 1. angle is reused and fully overwritten for each
                               // azimuth.
                               if (angle[i] <= 0) open[i] += 1.0 / azimuths;
                           }
                       });
            // The window closed: nothing is kept.
            if (progress.stopRequested()) return fail({});
            if (s.eachAzimuth)
                StoreGrid(out, out.addVariable("ElevAngle_" + WithoutLeadingBlank(NumberText(a))), angle, dem.nx,
                          dem.ny);
        }
        // Added after all ElevAngle_ variables, so those come first in the output.
        StoreGrid(out, out.addVariable("SkyLine"), open, dem.nx, dem.ny);
    }
    if (s.aspect) StoreGrid(out, out.addVariable("Azimuth"), Aspect(dem, t9, progress), dem.nx, dem.ny);
    if (s.slope) StoreGrid(out, out.addVariable("Inclination"), Inclination(dem, progress, "傾斜"), dem.nx, dem.ny);
    if (progress.stopRequested()) return fail({});
    if (radiation) {
        RadiationGrids g;
        Radiation(dem, missing, q, g, progress);
        if (progress.stopRequested()) return fail({});
        // The names carry the day and hour texts as typed, not the parsed numbers.
        const std::string tail = s.firstDay + "～" + s.lastDay + "_時" + s.firstHour + "～" + s.lastHour;
        if (s.horizontal) StoreGrid(out, out.addVariable("Radi_Horiz_日" + tail), g.horizontal, dem.nx, dem.ny);
        if (s.onSlope) StoreGrid(out, out.addVariable("Radi_Slp_日" + tail), g.slope, dem.nx, dem.ny);
        if (s.perMapArea) StoreGrid(out, out.addVariable("Radi_Mesh_日" + tail), g.mapArea, dem.nx, dem.ny);
    }
    return result;
}

}  // namespace tv
