/*
 * Fills raster variables from point values with a minimum-curvature surface built from coarse to
 * fine. InterPol gathers each named attribute's point samples and scales very large values down.
 * It then writes either a flat grid or the result of an Interpolator into variable firstNew plus
 * the entry's position. Interpolator starts on a 2 x 2 grid and doubles per level up to the
 * raster's size, seeding each level from the coarser one. On each level it repeats smoothing
 * passes, in which cells holding points keep their values, until the free cells' movement relative
 * to the values' spread falls below the cutoff.
 */
#include "surfaces/min_curvature.h"

#include <algorithm>
#include <cmath>

#include "core/variables.h"
#include "core/numform.h"
#include "core/raster_grid.h"

namespace tv {

// Keeps a damper in (0, 1]: 0 or less becomes 0.000001 and 1 or more becomes 1, so 1.5 reads as 1
// and 0.3 stays 0.3.
double UsedDamper(double typed) {
    if (typed <= 0) return 0.000001;
    if (typed >= 1) return 1;
    return typed;
}

std::string CheckCurvatureSettings(const CurvatureSettings& s) {
    // The test is written negated, so a NaN cutoff is refused too.
    if (!(s.cutoff > 0)) return "打切の値は正の数にしてください";
    return {};
}

// Returns floor(log2) of the longer side, or -1 for sides of 0; 100 x 60 gives max(6, 5) = 6.
// InterPol needs at least 2, that is, a side of 4 or more.
int CurvatureLevels(int pixelx, int pixely) {
    auto log2floor = [](int n) {
        int l = -1;
        while (n > 0) {
            n >>= 1;
            ++l;
        }
        return l;
    };
    return std::max(log2floor(pixelx), log2floor(pixely));
}

namespace {

// A grid of one level with its ring two cells wide: columns -1..nx+2, rows
// -1..ny+2, stored column by column.
template <typename T>
class RingGrid {
public:
    RingGrid() = default;
    // h_ is the column height ny + 4, and the store holds (nx + 4) x (ny + 4) values, all starting
    // at T{}.
    RingGrid(int nx, int ny) : nx_(nx), ny_(ny), h_(ny + 4), v_(static_cast<std::size_t>(nx + 4) * (ny + 4), T{}) {}
    T& operator()(int i, int j) { return v_[index(i, j)]; }
    T operator()(int i, int j) const { return v_[index(i, j)]; }
    // The shift by one puts column -1, row -1 at element 0. For a 2 x 2 grid (h_ 6), cell (1, 1)
    // is 2 * 6 + 2 = 14 and cell (4, 4) is 35, the last of 36.
    std::size_t index(int i, int j) const {
        return static_cast<std::size_t>(i + 1) * static_cast<std::size_t>(h_) + static_cast<std::size_t>(j + 1);
    }
    void clear() { std::fill(v_.begin(), v_.end(), T{}); }
    int nx() const { return nx_; }
    int ny() const { return ny_; }
    // The raw store lets a pass relax every cell at once, ring included.
    std::vector<T>& raw() { return v_; }

private:
    int nx_ = 0, ny_ = 0, h_ = 0;
    std::vector<T> v_;
};

using Grid = RingGrid<double>;

// The points of one attribute that take part: "point" figures with a value.
struct Sample {
    double x, y, v;
};

// Continues the inner cells into the ring: the nearest inner cell plus a
// linear continuation in each direction in which the ring cell lies outside.
// A grid one cell wide (or high) is continued without slope that way.
void ExtrapolateRing(Grid& t) {
    const int nx = t.nx(), ny = t.ny();
    // A ring cell takes its nearest inner cell plus that cell's step away from the second-nearest,
    // times the distance. With t(1, j) = 5 and t(2, j) = 7, t(-1, j) = 5 + 2 * (5 - 7) = 1. Corner
    // cells add both terms.
    for (int i = -1; i <= nx + 2; ++i)
        for (int j = -1; j <= ny + 2; ++j) {
            bool inner = i >= 1 && i <= nx && j >= 1 && j <= ny;
            if (inner) {
                // Setting j to ny skips the inner rows, and the loop's increment then lands on ny
                // + 1.
                j = ny;  // jump to the northern ring of this column
                continue;
            }
            int a = i, a2 = i, p = 0;
            if (i < 1) {
                a = 1, a2 = 2, p = 1 - i;
            } else if (i > nx) {
                a = nx, a2 = nx - 1, p = i - nx;
            }
            int b = j, b2 = j, q = 0;
            if (j < 1) {
                b = 1, b2 = 2, q = 1 - j;
            } else if (j > ny) {
                b = ny, b2 = ny - 1, q = j - ny;
            }
            // With a single inner column a2 equals a, so the slope term is zero.
            if (nx == 1) a2 = a;
            if (ny == 1) b2 = b;
            double base = t(a, b);
            t(i, j) = base + p * (base - t(a2, b)) + q * (base - t(a, b2));
        }
}

class Interpolator {
public:
    Interpolator(const RasterData& r, const CurvatureSettings& cs, const FillProgress& p, std::string name,
                 double spread, const std::vector<Sample>& samples)
        : r_(r), cs_(cs), p_(p), name_(std::move(name)), s_(spread), samples_(samples) {}

    // Runs every level (and the release); the result is t_ at the raster's grid.
    void run(int levels, int position, int entries, CurvatureTrace& trace) {
        // The 2 x 2 start.
        {
            // The start bins the points onto 2 x 2 and fills empty cells with the mean of the
            // filled ones.
            Grid z(2, 2);
            RingGrid<int> n(2, 2);
            bin(z, n);
            double sum = 0;
            int cells = 0;
            for (int i = 1; i <= 2; ++i)
                for (int j = 1; j <= 2; ++j)
                    if (n(i, j) > 0) {
                        sum += z(i, j);
                        ++cells;
                    }
            // No point in any cell (all on the eastern or northern edge): the
            // points' own mean.
            double fill = cells > 0 ? sum / cells : mean_;
            for (int i = 1; i <= 2; ++i)
                for (int j = 1; j <= 2; ++j)
                    if (n(i, j) == 0) z(i, j) = fill;
            ExtrapolateRing(z);
            t_ = std::move(z);
        }
        // Level k uses min(2^k, side) on each axis. Because 2^(levels + 1) exceeds the longer
        // side, the last level is the raster's own size: for 100 x 60, levels is 6, k runs from 2
        // to 7, and the last grid is 100 x 60.
        const int last = levels + 1;
        for (int k = 2; k <= last; ++k) {
            int nx = std::min(1 << std::min(k, 30), r_.pixelx());
            int ny = std::min(1 << std::min(k, 30), r_.pixely());
            // Progress spreads each entry over its levels: entry 2 of 2 with 6 levels, at k = 4,
            // shows (3 + 6) / 12 * 100 = 75 percent.
            p_.run(PercentText(
                static_cast<int>(Int((static_cast<double>(k - 1) + static_cast<double>(position - 1) * levels) /
                                     (static_cast<double>(entries) * levels) * 100))));
            startLevel(nx, ny);
            trace.levels.push_back(passes(false, cs_.cutoff));
            // lastMovement_ keeps the finest level's movement as the base of the release bound.
            lastMovement_ = movement_;
            if (p_.run.stopRequested()) return;
        }
        // The release pass reruns the finest grid with the new holds and half the cutoff.
        if (cs_.release) {
            releaseHolds();
            trace.levels.push_back(passes(true, cs_.cutoff / 2));
        }
    }

    void setMean(double m) { mean_ = m; }
    const Grid& result() const { return t_; }

private:
    // Cell means of the points at the grid of z; n gets the counts.
    void bin(Grid& z, RingGrid<int>& n) const {
        const int nx = z.nx(), ny = z.ny();
        const double w = r_.xto - r_.xfrom, h = r_.yto - r_.yfrom;
        for (const Sample& s : samples_) {
            // A point goes to cell Int(offset / cell size) + 1. A point on the eastern or northern
            // edge lands in nx + 1 or ny + 1 and is skipped, like points outside the extent.
            double fi = Int((s.x - r_.xfrom) / w * nx) + 1;
            double fj = Int((s.y - r_.yfrom) / h * ny) + 1;
            if (!(fi >= 1 && fi <= nx && fj >= 1 && fj <= ny)) continue;
            int i = static_cast<int>(fi), j = static_cast<int>(fj);
            z(i, j) += s.v;
            ++n(i, j);
        }
        for (int i = 1; i <= nx; ++i)
            for (int j = 1; j <= ny; ++j)
                if (n(i, j) > 0) z(i, j) /= n(i, j);
    }

    void startLevel(int nx, int ny) {
        // The previous level's result seeds this one.
        Grid coarse = std::move(t_);
        z_ = Grid(nx, ny);
        n_ = RingGrid<int>(nx, ny);
        bin(z_, n_);
        std::vector<int> ci(static_cast<std::size_t>(nx + 4)), cj(static_cast<std::size_t>(ny + 4));
        const double w = r_.xto - r_.xfrom, h = r_.yto - r_.yfrom;
        for (int i = -1; i <= nx + 2; ++i) {
            // The centre as the grid places it, taken back to the coarse grid.
            double cx = r_.xfrom + (i - 0.5) * w / nx;
            ci[static_cast<std::size_t>(i + 1)] =
                std::clamp(static_cast<int>(Int((cx - r_.xfrom) / w * coarse.nx())) + 1, -1, coarse.nx() + 2);
        }
        for (int j = -1; j <= ny + 2; ++j) {
            double cy = r_.yfrom + (j - 0.5) * h / ny;
            cj[static_cast<std::size_t>(j + 1)] =
                std::clamp(static_cast<int>(Int((cy - r_.yfrom) / h * coarse.ny())) + 1, -1, coarse.ny() + 2);
        }
        for (int i = -1; i <= nx + 2; ++i)
            for (int j = -1; j <= ny + 2; ++j) {
                // Cells with points keep their bin means, and every other cell, ring included,
                // starts from the coarse value.
                bool data = i >= 1 && i <= nx && j >= 1 && j <= ny && n_(i, j) > 0;
                if (!data) z_(i, j) = coarse(ci[static_cast<std::size_t>(i + 1)], cj[static_cast<std::size_t>(j + 1)]);
            }
        t_ = Grid(nx, ny);
        pp_ = Grid(nx, ny);
        qq_ = Grid(nx, ny);
        // The cell sizes scale the second differences of the curvature measure.
        dx_ = w / nx;
        dy_ = h / ny;
    }

    // The target of the stencil at (i, j) from z.
    double Stencil(int i, int j) const {
        // A linear surface is its own target: with z = i, (4 * 4i - 4i) / 12 = i. The two-wide
        // ring gives every inner cell its four points at distance 2.
        const Grid& z = z_;
        return (4 * (z(i - 1, j) + z(i + 1, j) + z(i, j + 1) + z(i, j - 1)) -
                (z(i - 2, j) + z(i + 2, j) + z(i, j + 2) + z(i, j - 2))) /
               12;
    }

    // Passes of one level until the ratio is below `until`.
    CurvatureTrace::Level passes(bool release, double until) {
        const int nx = z_.nx(), ny = z_.ny();
        CurvatureTrace::Level level;
        level.nx = nx;
        level.ny = ny;
        const std::string head = (release ? "＜追加＞ 変数：" : "変数：") + name_ + "　解像度：" + NumberText(nx) +
                                 "x" + NumberText(ny) + "  可動セル数：";
        for (;;) {
            p_.run.yield();
            // The window closed: InterPol asks the feedback again.
            if (p_.run.stopRequested()) return level;
            // t_ is rebuilt on every pass, and pp_ and qq_ gather the pulls of the data cells; in
            // the release they are neither cleared nor used.
            t_.clear();
            if (!release) {
                pp_.clear();
                qq_.clear();
            }
            // Targets, and the pull of the data cells' misfits.
            for (int i = 1; i <= nx; ++i)
                for (int j = 1; j <= ny; ++j) {
                    double target = Stencil(i, j);
                    t_(i, j) = target;
                    if (release || n_(i, j) == 0) continue;
                    // Each data cell's misfit, target minus value, is pushed against the targets
                    // of the five cells in its row and the five in its column. The cell itself is
                    // in both, so it gets two shares.
                    double d = target - z_(i, j);
                    for (int a = i - 2; a <= i + 2; ++a) {
                        pp_(a, j) -= d;
                        qq_(a, j) += 1;
                    }
                    for (int b = j - 2; b <= j + 2; ++b) {
                        pp_(i, b) -= d;
                        qq_(i, b) += 1;
                    }
                }
            for (int i = 1; i <= nx; ++i)
                for (int j = 1; j <= ny; ++j) {
                    // Data cells keep their z_ value, and a free cell reached by pulls moves by
                    // half their mean. Example: pulls of d = 2 and d = 4 leave pp_ at -6 and qq_
                    // at 2, which shifts the target by -1.5.
                    if (n_(i, j) > 0) t_(i, j) = z_(i, j);
                    else if (!release && qq_(i, j) > 0) t_(i, j) = t_(i, j) + (pp_(i, j) / qq_(i, j)) / 2;
                }
            ExtrapolateRing(t_);
            p_.run.yield();
            // Measures.
            double curvature = 0, moved = 0;
            long long movable = 0;
            for (int i = 1; i <= nx; ++i)
                for (int j = 1; j <= ny; ++j) {
                    double t = t_(i, j);
                    double a = (t_(i, j - 1) + t_(i, j + 1) - 2 * t) / dy_;
                    double b = (t_(i + 1, j) + t_(i - 1, j) - 2 * t) / dx_;
                    curvature += std::sqrt(a * a + b * b);
                    if (n_(i, j) == 0) {
                        ++movable;
                        double m = z_(i, j) - t;
                        moved += m * m;
                    }
                }
            curvature /= static_cast<double>(nx) * ny;
            // Movement is the root mean square of z_ - t_ over the free cells, or -1 when there
            // are none. The ratio is then negative and ends the level after one pass.
            movement_ = movable > 0 ? std::sqrt(moved / static_cast<double>(movable)) : -1;
            double ratio = movement_ / s_;
            ++level.passes;
            p_.status(head + NumberText(static_cast<double>(movable)));
            std::string measures = "移動量比：" + NumberTextSingle(static_cast<float>(ratio)) + "　２次微分：" +
                                   NumberTextSingle(static_cast<float>(curvature));
            bool more = ratio >= until;
            // The pass cap ends a level that has not reached the cutoff.
            if (more && level.passes >= cs_.passCap) {
                level.capped = true;
                more = false;
                measures += "　反復上限";
            }
            p_.detail(measures);
            p_.run.yield();
            const double damper = cs_.damper;
            std::vector<double>& z = z_.raw();
            const std::vector<double>& t = t_.raw();
            // z_ moves toward t_ by the damper, ring included, so damper 0.5 with z 2 and t 4
            // gives 3. Data cells, whose t_ equals z_, stay as they were. result() returns t_, the
            // targets of the last pass, not this relaxed z_.
            for (std::size_t k = 0; k < z.size(); ++k) z[k] = z[k] + damper * (t[k] - z[k]);
            if (!more) return level;
        }
    }

    // The release: data cells that deviate from the smooth surface by sigma
    // times the last movement or more are set free, smooth cells are held.
    void releaseHolds() {
        const int nx = z_.nx(), ny = z_.ny();
        // Each inner cell is held when its stencil target from the current z_ lies within sigma
        // times the last level's movement. With no movement (-1), no cell is held. The holds
        // replace the point counts in n_.
        const double bound = cs_.sigma * lastMovement_;
        RingGrid<int> held(nx, ny);
        for (int i = 1; i <= nx; ++i)
            for (int j = 1; j <= ny; ++j)
                if (lastMovement_ != -1 && std::fabs(Stencil(i, j) - z_(i, j)) < bound) held(i, j) = 1;
        n_ = std::move(held);
    }

    const RasterData& r_;
    const CurvatureSettings& cs_;
    const FillProgress& p_;
    std::string name_;
    double s_;
    const std::vector<Sample>& samples_;
    double mean_ = 0;
    Grid z_, t_, pp_, qq_;
    RingGrid<int> n_;
    double dx_ = 1, dy_ = 1;
    double movement_ = -1, lastMovement_ = -1;
};

}  // namespace

std::string InterPol(const VectorData& points, RasterData& raster, const PointFillSettings& settings,
                     const CurvatureSettings& cs, const FillProgress& p, std::vector<CurvatureTrace>* traces) {
    if (std::string m = CheckCurvatureSettings(cs); !m.empty()) return m;
    const int entries = static_cast<int>(settings.names.size());
    const int levels = CurvatureLevels(raster.pixelx(), raster.pixely());
    for (int e = 0; e < entries; ++e) {
        const std::string& entry = settings.names[static_cast<std::size_t>(e)];
        CurvatureTrace trace;
        // A text variable gets an empty trace, so traces stay one per name, and its raster
        // variable is left unwritten.
        if (IsTextVariable(entry)) {
            if (traces) traces->push_back(trace);
            continue;
        }
        int k = AttributeIndex(points, entry);
        if (k == 0) return BadNameMessage(entry);
        if (levels < 2) return "解像度が低すぎます　" + entry;
        if (std::string m = CheckNumericValues(points, k); !m.empty()) return m;
        std::vector<Sample> samples;
        for (const ValuedPoint& q : ValuedPoints(points, k)) {
            double v = 0;
            StrictNumber(points.val(q.figure, k), v);
            samples.push_back({q.x, q.y, v});
        }
        // The surface is linear in the values: values near the top of the
        // double range, whose sums and squares would overflow, are fitted
        // divided by a power of two (exactly) and multiplied back.
        double top = 0;
        for (const Sample& s : samples) top = std::max(top, std::fabs(s.v));
        // Above 2^500 the values are divided by 2^ilogb(top), which brings the largest magnitude
        // into [1, 2); smaller sets keep shift 0.
        const int shift = top > 0x1p500 ? std::ilogb(top) : 0;
        if (shift != 0)
            for (Sample& s : samples) s.v = std::ldexp(s.v, -shift);
        // Spread of the values whose point lies in the closed extent.
        double sum = 0;
        long long n = 0;
        // The extent is closed here, while bin drops points on the eastern and northern edges.
        auto inside = [&](const Sample& s) {
            return raster.xfrom <= s.x && s.x <= raster.xto && raster.yfrom <= s.y && s.y <= raster.yto;
        };
        for (const Sample& s : samples)
            if (inside(s)) {
                sum += s.v;
                ++n;
            }
        if (n == 0) return "pointデータの地域と，ラスタファイルの地域が重なっていません";
        const double mean = sum / static_cast<double>(n);
        double sq = 0;
        for (const Sample& s : samples)
            if (inside(s)) sq += (s.v - mean) * (s.v - mean);
        // This is the population standard deviation of the inside values: values 1 and 3 give mean
        // 2 and spread 1. It is the scale of the movement ratio.
        const double spread = std::sqrt(sq / static_cast<double>(n));
        // Entry e writes raster variable firstNew + e, so names map to consecutive new variables.
        const int v = settings.firstNew + e;
        if (spread == 0) {
            // Every value the same: the surface is that value.
            p.run(PercentText(Percent(e + 1, entries)));
            // The mean is multiplied back by 2^shift before filling the grid.
            WriteRasterGrid(raster, v, RasterGrid(raster.pixelx(), raster.pixely(), std::ldexp(mean, shift)));
            trace.flat = true;
            if (traces) traces->push_back(trace);
            continue;
        }
        Interpolator ip(raster, cs, p, points.valname(k), spread, samples);
        ip.setMean(mean);
        ip.run(levels, e + 1, entries, trace);
        // The window closed: the caller asks the feedback again.
        if (p.run.stopRequested()) return {};
        const Grid& t = ip.result();
        RasterGrid out(raster.pixelx(), raster.pixely());
        for (int r = 1; r <= raster.pixely(); ++r) {
            p.run.yield();
            for (int c = 1; c <= raster.pixelx(); ++c) {
                // Grid cell (column c, row r) goes to out.at(r, c), multiplied back by 2^shift. A
                // value out of range stops the entry with a message before anything of it is
                // written.
                out.at(r, c) = std::ldexp(t(c, r), shift);
                if (!std::isfinite(out.at(r, c))) return "補間した値が数値の範囲を超えます　" + entry;
            }
        }
        WriteRasterGrid(raster, v, out);
        if (traces) traces->push_back(trace);
    }
    return {};
}

}  // namespace tv
