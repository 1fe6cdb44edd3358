#include "display/render.h"
#include "display/render_canvas.h"

#include <sys/mman.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <span>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "core/missing_value.h"
#include "core/geometry.h"
#include "core/numform.h"
#include "core/progress_ticker.h"
#include "core/raster_data.h"
#include "core/variables.h"
#include "core/vector_data.h"

namespace tv::render_detail {

namespace {

// How one figure paints a pixel it covers.
struct FigurePaint {
    std::array<bool, 3> missing{};
    std::array<double, 3> t{};
    bool orderMissing = true;
    double order = 0;
};

struct Span {
    int y, x0, x1;
};

class VectorPainter {
public:
    VectorPainter(Canvas& cv, const RenderSettings& s, const Feedback& progress)
        : cv_(cv), s_(s), d_(*s.vector), progress_(progress) {}

    RunStatus run() {
        if (RunStatus prepared = prepare(); !prepared) return prepared;
        const int objn = d_.objn();
        // The label moves in steps of 0.1 %.
        ProgressTicker ticker(progress_, "", "%", objn, true);
        for (int j = 1; j <= objn; ++j) {
            ticker.at(j);
            startFigure();
            if (RunStatus painted = figure(j); !painted) return painted;
        }
        return RunStatus::Done();
    }

private:
    RunStatus prepare() {
        const int valn = d_.valn();
        for (int c = 0; c < 3; ++c)
            vars_[static_cast<std::size_t>(c)] =
                NamedVariable(d_.valnames(), valn, s_.colour.names[static_cast<std::size_t>(c)]);
        if (std::string m = Scales(
                vars_, s_.colour,
                [&](int v, double& mn, double& mx) { return VectorRange(d_, v, mn, mx, "色の変数", s_.missvalue); },
                scales_);
            !m.empty())
            return RunStatus::Stop(std::move(m));
        useOrder_ = !s_.transparent && !s_.order.empty();
        if (useOrder_) {
            // RenderLayers has refused an order name the layer lacks.
            orderVar_ = NamedVariable(d_.valnames(), valn, s_.order);
            for (int j = 1; j <= d_.objn(); ++j) {
                std::string_view t = d_.val(j, orderVar_);
                double v;
                if (t != s_.missvalue && !IsMissingValue(t) && !StrictNumber(t, v))
                    return RunStatus::Stop(NotNumberMessage("重順の変数", s_.order, t));
            }
            cv_.order.assign(cv_.size(), -1e300);
        }
        if (!cv_.dense()) {
            // The canvas starts with its background colour at index 0.
            TripleKey key;
            std::memcpy(key.bits.data(), cv_.palette[0].data(), sizeof key.bits);
            paletteOf_.emplace(key, 0);
            memoStamp_.assign(cv_.palette.size(), 0);
            memoTo_.assign(cv_.palette.size(), 0);
        }
        bandEntries_ = std::max<std::size_t>(1, s_.limits.bandEntries);
        // Squares of widths in this range are normal numbers, far from
        // underflow and overflow.
        const double hw = s_.halfwidth;
        quickWithin_ = hw > 1e-100 && hw < 1e100;
        hwSquareLow_ = hw * hw * (1 - 1e-9);
        hwSquareHigh_ = hw * hw * (1 + 1e-9);
        pixelW_ = (s_.outxto - s_.outxfrom) / s_.outpixelx;
        scale_ = 0;
        for (double v : {s_.outxfrom, s_.outxto, s_.outyfrom, s_.outyto}) scale_ = std::max(scale_, std::fabs(v));
        return RunStatus::Done();
    }

    FigurePaint paintOf(int j) const {
        FigurePaint f;
        for (int c = 0; c < 3; ++c) {
            const int v = vars_[static_cast<std::size_t>(c)];
            double num = 0;  // a channel without a variable reads "0"
            if (v != 0) {
                std::string_view t = d_.val(j, v);
                if (t == s_.missvalue || IsMissingValue(t)) {
                    f.missing[static_cast<std::size_t>(c)] = true;
                    continue;
                }
                StrictNumber(t, num);
            }
            f.t[static_cast<std::size_t>(c)] = ChannelColour(num, scales_[static_cast<std::size_t>(c)], s_.colour);
        }
        if (useOrder_) {
            std::string_view t = d_.val(j, orderVar_);
            f.orderMissing = t == s_.missvalue || IsMissingValue(t) || !StrictNumber(t, f.order);
        }
        return f;
    }

    // Palette form: the colour index that a pixel of index `from` takes from
    // this figure, worked out once per figure and index.
    std::uint32_t paletteStep(std::uint32_t from, const FigurePaint& f) {
        if (memoStamp_[from] == stamp_) return memoTo_[from];
        Canvas::Triple c = cv_.palette[from];
        for (std::size_t k = 0; k < 3; ++k) {
            if (f.missing[k]) continue;
            c[k] = s_.transparent ? f.t[k] * c[k] / 255 : f.t[k];
        }
        const std::uint32_t to = paletteIndex(c);
        memoStamp_[from] = stamp_;
        memoTo_[from] = to;
        return to;
    }

    // The index of a colour triple in the palette, added when new.
    std::uint32_t paletteIndex(const Canvas::Triple& c) {
        TripleKey key;
        std::memcpy(key.bits.data(), c.data(), sizeof key.bits);
        auto [it, added] = paletteOf_.try_emplace(key, static_cast<std::uint32_t>(cv_.palette.size()));
        if (added) {
            cv_.palette.push_back(c);
            memoStamp_.push_back(0);
            memoTo_.push_back(0);
        }
        return it->second;
    }

    // Before each figure: a new round of palette steps, or the dense form
    // once the palette has grown past its limit.
    void startFigure() {
        if (cv_.dense()) return;
        if (cv_.palette.size() > cv_.paletteLimit) {
            cv_.makeDense();
            paletteOf_.clear();
            memoStamp_.clear();
            memoTo_.clear();
            return;
        }
        ++stamp_;
    }

    void paintPixel(std::size_t p, const FigurePaint& f) {
        if (!cv_.dense()) {
            const bool all = !f.missing[0] && !f.missing[1] && !f.missing[2];
            if (all || !f.missing[0] || !f.missing[1] || !f.missing[2]) {
                if (!useOrder_) {
                    cv_.index[p] = paletteStep(cv_.index[p], f);
                } else if (!f.orderMissing && f.order >= cv_.order[p]) {
                    cv_.index[p] = paletteStep(cv_.index[p], f);
                    cv_.order[p] = f.order;
                }
            }
            if (all) cv_.setHit(p, true);
            return;
        }
        std::uint8_t flag = 1;
        double* px = cv_.colour(p);
        for (int c = 0; c < 3; ++c) {
            if (f.missing[static_cast<std::size_t>(c)]) {
                flag = 0;
                continue;
            }
            const double t = f.t[static_cast<std::size_t>(c)];
            if (s_.transparent) {
                px[c] = t * px[c] / 255;
            } else if (useOrder_) {
                if (!f.orderMissing && f.order >= cv_.order[p]) {
                    px[c] = t;
                    cv_.order[p] = f.order;
                }
            } else {
                px[c] = t;
            }
        }
        if (flag) cv_.setHit(p, true);
    }

    // Paints the pixels p0 to p1 - 1 (a run of one row). In the palette form
    // without an order, neighbouring pixels mostly share their old index, so
    // the step of the last index is kept at hand.
    void paintRun(std::size_t p0, std::size_t p1, const FigurePaint& f) {
        if (cv_.dense() || useOrder_) {
            for (std::size_t p = p0; p < p1; ++p) paintPixel(p, f);
            return;
        }
        const bool all = !f.missing[0] && !f.missing[1] && !f.missing[2];
        if (!all && f.missing[0] && f.missing[1] && f.missing[2]) return;
        std::uint32_t* index = cv_.index;
        std::uint32_t from = index[p0], to = paletteStep(from, f);
        for (std::size_t p = p0; p < p1; ++p) {
            if (index[p] != from) {
                from = index[p];
                to = paletteStep(from, f);
            }
            index[p] = to;
        }
        if (all)
            for (std::size_t p = p0; p < p1; ++p) cv_.setHit(p, true);
    }

    // Candidate column or row bound as the window computes it, limited to
    // 1..n; the limits come first so that no huge value is converted.
    static int Bound(double edge, double from, double to, int n, int shift) {
        const double v = Int((edge - from) / (to - from) * n) + 1 + shift;
        if (!(v >= 1)) return std::isnan(v) ? 0 : 1;
        if (v > n) return n;
        return static_cast<int>(v);
    }

    // Paints figure j; stopped only by a ring the point test cannot judge.
    RunStatus figure(int j) {
        const FigureShape kind = FigureShapeOf(d_.objtype(j));
        if (kind == FigureShape::Unknown) return RunStatus::Done();
        std::span<const double> fx = d_.figureX(j), fy = d_.figureY(j);
        if (fx.empty()) return RunStatus::Done();
        const double hw = s_.halfwidth;
        double minx = 1e300, maxx = -1e300, miny = 1e300, maxy = -1e300;
        bool finite = true;
        for (std::size_t i = 0; i < fx.size(); ++i) {
            minx = std::min(minx, fx[i]);
            maxx = std::max(maxx, fx[i]);
            miny = std::min(miny, fy[i]);
            maxy = std::max(maxy, fy[i]);
            finite = finite && std::isfinite(fx[i]) && std::isfinite(fy[i]);
        }
        const double west = minx - hw, east = maxx + hw, south = miny - hw, north = maxy + hw;
        c0_ = Bound(west - hw, s_.outxfrom, s_.outxto, s_.outpixelx, -2);
        c1_ = Bound(east + hw, s_.outxfrom, s_.outxto, s_.outpixelx, 2);
        r0_ = Bound(south - hw, s_.outyfrom, s_.outyto, s_.outpixely, -2);
        r1_ = Bound(north + hw, s_.outyfrom, s_.outyto, s_.outpixely, 2);
        if (c0_ < 1 || r0_ < 1 || c0_ > c1_ || r0_ > r1_) return RunStatus::Done();

        const bool areal = kind == FigureShape::Areal && !s_.outline;
        FigureView view = FigureOf(d_, j);
        const FigurePaint paint = paintOf(j);

        double scale = scale_;
        for (double v : {minx, maxx, miny, maxy}) scale = std::max(scale, std::fabs(v));
        const bool fastOk = finite && std::isfinite(hw) && hw > 1e-9 * scale && hw > 1e-9 * std::fabs(pixelW_);

        if (!areal) {
            if (!fastOk) {
                if (!(hw >= 0)) return RunStatus::Done();  // nothing lies within a negative distance
                slowLinear(kind, view, paint);
                return RunStatus::Done();
            }
            if (kind == FigureShape::Point) {
                // The point is node 1 of part 1.
                if (view.parts.empty() || view.parts[0].x.empty() || view.parts[0].y.empty()) return RunStatus::Done();
                bandLo_ = r0_;
                bandHi_ = r1_;
                spans_.clear();
                const double x = view.parts[0].x[0], y = view.parts[0].y[0];
                int y0, y1;
                capsuleRows(y, y, y0, y1);
                band(x, y, x, y, y0, y1);
                flush(paint);
            } else {
                paintInBands(view, -1, kind == FigureShape::Areal, paint);
            }
            return RunStatus::Done();
        }

        AreaFigure area(view);
        int base = 0;
        bool clean = fastOk;
        if (clean) {
            for (const PartView& p : view.parts) {
                if (p.x.empty()) continue;
                if (p.role != "out" && p.role != "in") clean = false;
                else if (PreparedRing(p.x, p.y).fragile()) clean = false;
                if (!clean) break;
            }
        }
        if (clean) {
            const double farX = maxx + std::max(1.0, std::fabs(maxx));
            clean = !Failed(area.hit(farX, maxy, base)) && (base == 0 || base == 1);
        }
        if (!clean) {
            return slowAreal(area, paint);
        }
        paintInBands(view, base, true, paint);
        return RunStatus::Done();
    }

    // Paints the figure band of rows by band of rows: its fill (fillBase >= 0:
    // the base count of the fill) and the bands of its edges (closed: each
    // ring's last node joined to its first). A band holds at most about
    // bandEntries_ spans and crossings, so the working arrays stay bounded
    // whatever the figure's size; each row lies in one band, so every pixel
    // is still painted once. A band visits only the edges that reach its rows.
    void paintInBands(const FigureView& view, int fillBase, bool closed, const FigurePaint& paint) {
        currentView_ = &view;
        collectEdges(view, fillBase >= 0, closed);
        planBands(fillBase >= 0);
        // The edges by their first row; a band's edges are kept in the
        // figure's order, in which a ring's crossings of a row come nearly
        // sorted.
        byStart_.resize(edges_.size());
        for (std::size_t e = 0; e < edges_.size(); ++e) byStart_[e] = e;
        if (bands_.size() > 1)
            std::sort(byStart_.begin(), byStart_.end(),
                      [&](std::size_t a, std::size_t b) { return edges_[a].y0 < edges_[b].y0; });
        active_.clear();
        std::size_t next = 0;
        for (const auto& [lo, hi] : bands_) {
            bandLo_ = lo;
            bandHi_ = hi;
            std::erase_if(active_, [&](std::size_t e) { return edges_[e].y1 < lo; });
            const std::size_t had = active_.size();
            while (next < byStart_.size() && edges_[byStart_[next]].y0 <= hi) active_.push_back(byStart_[next++]);
            if (had > 0 && active_.size() > had) std::sort(active_.begin(), active_.end());
            spans_.clear();
            if (fillBase >= 0) {
                if (oneFillRing_) fillOneRing(fillBase);
                else fill(view, fillBase);
            }
            for (std::size_t e : active_) {
                const Edge& g = edges_[e];
                const PartView& p = view.parts[g.part];
                band(p.x[g.a], p.y[g.a], p.x[g.b], p.y[g.b], g.y0, g.y1);
            }
            flush(paint);
        }
    }

    // The rows of the capsule of segment a-b that band() visits.
    void capsuleRows(double ay, double by, int& y0, int& y1) const {
        rowRange(std::min(ay, by) - s_.halfwidth, std::max(ay, by) + s_.halfwidth, y0, y1);
        y0 = std::max(y0 - 1, r0_);
        y1 = std::min(y1 + 1, r1_);
    }
    // The rows whose centre line the edge y1-y2 crosses (half-open in y).
    void crossingRows(double y1, double y2, int& ya, int& yb) const {
        ya = std::max(cv_.cy.below(std::min(y1, y2)) + 1, r0_);
        yb = std::min(cv_.cy.below(std::max(y1, y2)), r1_);
    }

    // The figure's edges that reach a candidate row: each part's segments
    // (closed: also its last node to its first), a lone node as a disc; with
    // the fill, a ring edge that is not level also has its crossing rows,
    // which lie within its capsule's.
    void collectEdges(const FigureView& view, bool withFill, bool closed) {
        edges_.clear();
        partWeight_.clear();
        oneFillRing_ = true;
        int fillPart = -1;  // the ring of the crossings found so far
        for (std::size_t k = 0; k < view.parts.size(); ++k) {
            const PartView& p = view.parts[k];
            partWeight_.push_back(p.role == "out" ? 1 : -1);
            const std::size_t n = std::min(p.x.size(), p.y.size());
            for (std::size_t i = 0; i < n; ++i) {
                const std::size_t m = i + 1 == n ? 0 : i + 1;
                if (m == 0 && n > 1 && !closed) break;
                Edge e{static_cast<std::uint32_t>(k),
                       static_cast<std::uint32_t>(i),
                       static_cast<std::uint32_t>(m),
                       0,
                       -1,
                       0,
                       -1};
                capsuleRows(p.y[i], p.y[m], e.y0, e.y1);
                if (e.y0 > e.y1) continue;
                if (withFill && p.y[i] != p.y[m]) crossingRows(p.y[i], p.y[m], e.ya, e.yb);
                if (e.ya <= e.yb) {
                    if (fillPart < 0) fillPart = static_cast<int>(k);
                    else if (fillPart != static_cast<int>(k)) oneFillRing_ = false;
                }
                edges_.push_back(e);
            }
        }
    }

    // Splits the candidate rows into bands of about bandEntries_ entries.
    void planBands(bool withFill) {
        bands_.clear();
        std::size_t total = 0;
        for (const Edge& e : edges_) {
            total += static_cast<std::size_t>(e.y1 - e.y0 + 1);
            if (e.ya <= e.yb) total += static_cast<std::size_t>(e.yb - e.ya + 1);
        }
        // The fill of one ring marks its crossings in a table of a byte per
        // candidate pixel of the band's rows: at most 4 bytes an entry.
        const std::size_t width = static_cast<std::size_t>(c1_ - c0_ + 1);
        const bool marks = withFill && oneFillRing_;
        const std::size_t maxRows =
            marks ? std::max<std::size_t>(1, 4 * bandEntries_ / width) : std::numeric_limits<std::size_t>::max();
        const std::size_t rows = static_cast<std::size_t>(r1_ - r0_ + 1);
        if (total <= bandEntries_ && rows <= maxRows) {
            bands_.push_back({r0_, r1_});
            return;
        }
        load_.assign(rows + 1, 0);
        auto add = [&](int y0, int y1) {
            ++load_[static_cast<std::size_t>(y0 - r0_)];
            --load_[static_cast<std::size_t>(y1 - r0_) + 1];
        };
        for (const Edge& e : edges_) {
            add(e.y0, e.y1);
            if (e.ya <= e.yb) add(e.ya, e.yb);
        }
        long long running = 0;
        std::size_t inBand = 0;
        int start = r0_;
        for (int y = r0_; y <= r1_; ++y) {
            running += load_[static_cast<std::size_t>(y - r0_)];
            const std::size_t here = static_cast<std::size_t>(running);
            if (inBand > 0 && (inBand + here > bandEntries_ || static_cast<std::size_t>(y - start) >= maxRows)) {
                bands_.push_back({start, y - 1});
                start = y;
                inBand = 0;
            }
            inBand += here;
        }
        bands_.push_back({start, r1_});
    }

    // The exact test of every candidate pixel, as the distance routines give
    // it: for figures whose ring tests may fail, and for widths too small to
    // trust a scanline's rounding.
    RunStatus slowAreal(const AreaFigure& area, const FigurePaint& paint) {
        for (int x = c0_; x <= c1_; ++x) {
            progress_.yield();
            for (int y = r0_; y <= r1_; ++y) {
                double d;
                GeoFault f =
                    area.distance(cv_.cx[static_cast<std::size_t>(x - 1)], cv_.cy[static_cast<std::size_t>(y - 1)], d);
                if (Failed(f)) return GeoFaultStop(f);
                if (d < kNoDistance && d <= s_.halfwidth) paintPixel(cv_.at(x, y), paint);
            }
        }
        return RunStatus::Done();
    }

    void slowLinear(FigureShape kind, const FigureView& view, const FigurePaint& paint) {
        std::vector<double> rx, ry;
        for (int x = c0_; x <= c1_; ++x) {
            progress_.yield();
            for (int y = r0_; y <= r1_; ++y) {
                const double px = cv_.cx[static_cast<std::size_t>(x - 1)], py = cv_.cy[static_cast<std::size_t>(y - 1)];
                double best = kNoDistance;
                for (const PartView& p : view.parts) {
                    double d;
                    if (kind == FigureShape::Point) {
                        dist_point_line(d, px, py, p.x.empty() ? 0 : 1, p.x, p.y);
                    } else if (kind == FigureShape::Areal) {  // outline: the ring closed by its first node
                        rx.assign(p.x.begin(), p.x.end());
                        ry.assign(p.y.begin(), p.y.end());
                        if (!rx.empty()) {
                            rx.push_back(rx[0]);
                            ry.push_back(ry[0]);
                        }
                        dist_point_line(d, px, py, static_cast<int>(rx.size()), rx, ry);
                    } else {
                        dist_point_line(d, px, py, static_cast<int>(p.x.size()), p.x, p.y);
                    }
                    if (d < best) best = d;
                    if (kind == FigureShape::Point) break;
                }
                if (best < kNoDistance && best <= s_.halfwidth) paintPixel(cv_.at(x, y), paint);
            }
        }
    }

    // ------------------------------------------------------------ bands

    // Whether (px, py) lies within halfwidth of the segment a-b: the same
    // three distances as dist_point_line over the segment (both ends, and the
    // foot of the perpendicular when it falls on the segment), each compared
    // as soon as it is known. A square well clear of halfwidth² settles the
    // comparison of its root without taking it.
    struct Segment {
        double ax, ay, bx, by, dx, dy, len2;
    };
    bool near(double q) const {
        if (q < hwSquareLow_) return true;
        if (q > hwSquareHigh_) return false;
        return std::sqrt(q) <= s_.halfwidth;
    }
    bool within(double px, double py, const Segment& g) const {
        if (!quickWithin_) {
            const double xs[2] = {g.ax, g.bx}, ys[2] = {g.ay, g.by};
            double d;
            dist_point_line(d, px, py, 2, xs, ys);
            return d <= s_.halfwidth;
        }
        const double ex = px - g.ax, ey = py - g.ay;
        if (near(ex * ex + ey * ey)) return true;
        const double fx = px - g.bx, fy = py - g.by;
        if (near(fx * fx + fy * fy)) return true;
        if (g.len2 == 0) return false;
        const double c = (g.dx * ex + g.dy * ey) / g.len2;
        if (!(0 <= c && c <= 1)) return false;
        const double hx = ex - g.dx * c, hy = ey - g.dy * c;
        return near(hx * hx + hy * hy);
    }

    // Rows of pixel centres within [lo, hi], limited to the candidate rows.
    void rowRange(double lo, double hi, int& y0, int& y1) const {
        y0 = cv_.cy.below(lo) + 1;
        y1 = cv_.cy.atOrBelow(hi);
        y0 = std::max(y0, r0_);
        y1 = std::min(y1, r1_);
    }

    // Pixels within halfwidth of the segment a-b (a disc when a = b) in its
    // capsule's rows y0 to y1 (capsuleRows): for each row, the chord of the
    // capsule gives the columns, and the end columns are settled by the exact
    // distance.
    void band(double ax, double ay, double bx, double by, int y0, int y1) {
        const double hw = s_.halfwidth;
        y0 = std::max(y0, bandLo_);
        y1 = std::min(y1, bandHi_);
        if (y0 > y1) return;
        const double dx = bx - ax, dy = by - ay;
        const double len2 = dx * dx + dy * dy;
        const double len = std::sqrt(len2);
        const double hw2 = hw * hw;
        const Segment seg{ax, ay, bx, by, dx, dy, len2};
        for (int y = y0; y <= y1; ++y) {
            const double py = cv_.cy[static_cast<std::size_t>(y - 1)];
            // Discs at both ends; a row that only grazes one (within rounding)
            // still gets its centre column checked.
            const double ea = py - ay, eb = py - by;
            const double reach = hw * (1 + 1e-12);
            double lo = std::numeric_limits<double>::infinity(), hi = -lo;
            if (std::fabs(ea) <= reach) {
                const double ha = std::sqrt(std::max(0.0, hw2 - ea * ea));
                lo = std::min(lo, ax - ha);
                hi = std::max(hi, ax + ha);
            }
            if (std::fabs(eb) <= reach) {
                const double hb = std::sqrt(std::max(0.0, hw2 - eb * eb));
                lo = std::min(lo, bx - hb);
                hi = std::max(hi, bx + hb);
            }
            // The strip beside the segment.
            if (len2 > 0) {
                double slo = -std::numeric_limits<double>::infinity(), shi = std::numeric_limits<double>::infinity();
                // Foot within the segment: 0 <= ((x - ax) dx + ea dy) / len2 <= 1.
                if (dx != 0) {
                    const double u = ax + (0 - ea * dy) / dx, v = ax + (len2 - ea * dy) / dx;
                    slo = std::max(slo, std::min(u, v));
                    shi = std::min(shi, std::max(u, v));
                } else if (!(0 <= ea * dy && ea * dy <= len2)) {
                    slo = 1, shi = 0;
                }
                // Perpendicular distance: |dx ea - dy (x - ax)| <= hw len.
                if (dy != 0) {
                    const double u = ax + (dx * ea - hw * len) / dy, v = ax + (dx * ea + hw * len) / dy;
                    slo = std::max(slo, std::min(u, v));
                    shi = std::min(shi, std::max(u, v));
                } else if (!(std::fabs(dx * ea) <= hw * len)) {
                    slo = 1, shi = 0;
                }
                if (slo <= shi) {
                    lo = std::min(lo, slo);
                    hi = std::max(hi, shi);
                }
            }
            if (!(lo <= hi)) continue;
            int x0 = cv_.cx.below(lo);          // one before
            int x1 = cv_.cx.atOrBelow(hi) + 1;  // one after
            x0 = std::max(x0, c0_);
            x1 = std::min(x1, c1_);
            while (x0 <= x1 && !within(cv_.cx[static_cast<std::size_t>(x0 - 1)], py, seg)) ++x0;
            while (x1 >= x0 && !within(cv_.cx[static_cast<std::size_t>(x1 - 1)], py, seg)) --x1;
            if (x0 <= x1) spans_.push_back(Span{y, x0, x1});
        }
    }

    // ------------------------------------------------------------ fill

    // Pixels whose centres the figure contains (areahit exactly 1): each
    // ring's crossings with the row's centre line give its inside by parity;
    // "out" rings count +1, "in" rings -1, over the base of the outermost
    // ring's role. Centres on a ring are left to the band, which holds them.
    void fill(const FigureView& view, int base) {
        const int rows = bandHi_ - bandLo_ + 1;
        // The crossings of the band's rows, gathered and then grouped by row.
        rowCross_.clear();
        for (std::size_t e : active_) {
            const Edge& g = edges_[e];
            // Half-open in y: rows with lo <= centre < hi.
            const int ya = std::max(g.ya, bandLo_), yb = std::min(g.yb, bandHi_);
            if (ya > yb) continue;
            const PartView& p = view.parts[g.part];
            const double x1 = p.x[g.a], y1 = p.y[g.a], x2 = p.x[g.b], y2 = p.y[g.b];
            const int k = static_cast<int>(g.part), w = partWeight_[g.part];
            for (int y = ya; y <= yb; ++y) {
                const double py = cv_.cy[static_cast<std::size_t>(y - 1)];
                const double x = x1 + (py - y1) * (x2 - x1) / (y2 - y1);
                rowCross_.push_back(RowCrossing{y, Crossing{k, w, x}});
            }
        }
        crossStart_.assign(static_cast<std::size_t>(rows) + 1, 0);
        for (const RowCrossing& rc : rowCross_) ++crossStart_[static_cast<std::size_t>(rc.y - bandLo_) + 1];
        for (int r = 0; r < rows; ++r)
            crossStart_[static_cast<std::size_t>(r) + 1] += crossStart_[static_cast<std::size_t>(r)];
        crossings_.resize(rowCross_.size());
        fillAt_.assign(crossStart_.begin(), crossStart_.end() - 1);
        for (const RowCrossing& rc : rowCross_) crossings_[fillAt_[static_cast<std::size_t>(rc.y - bandLo_)]++] = rc.c;
        for (int y = bandLo_; y <= bandHi_; ++y) {
            Crossing* cb = crossings_.data() + crossStart_[static_cast<std::size_t>(y - bandLo_)];
            Crossing* ce = crossings_.data() + crossStart_[static_cast<std::size_t>(y - bandLo_) + 1];
            if (cb == ce && base != 1) continue;
            std::sort(cb, ce, [](const Crossing& a, const Crossing& b) {
                return a.ring != b.ring ? a.ring < b.ring : a.x < b.x;
            });
            const std::size_t count_ = static_cast<std::size_t>(ce - cb);
            events_.clear();
            for (std::size_t i = 0; i + 1 < count_; i += 2) {
                // Centres strictly between the pair lie inside the ring.
                const int a = cv_.cx.atOrBelow(cb[i].x) + 1;
                const int b = cv_.cx.below(cb[i + 1].x);
                if (a <= b) {
                    events_.push_back({a, cb[i].w});
                    events_.push_back({b + 1, -cb[i].w});
                }
            }
            std::sort(events_.begin(), events_.end(), [](const Event& a, const Event& b) { return a.col < b.col; });
            int count = base;
            int at = c0_;
            std::size_t e = 0;
            while (at <= c1_) {
                while (e < events_.size() && events_[e].col <= at) count += events_[e++].delta;
                const int next = e < events_.size() ? std::min(events_[e].col, c1_ + 1) : c1_ + 1;
                if (count == 1 && next > at) spans_.push_back(Span{y, at, next - 1});
                at = next;
            }
        }
    }

    // The fill of a figure whose crossings all lie on one ring: a pixel centre
    // lies inside when an odd number of the row's crossings lie at or west of
    // it (a centre on a crossing lies on the ring, which its band paints
    // anyway). Each crossing flips a mark at the first centre at or east of
    // it; a sweep of the marks between the row's outermost ones gives the
    // spans, with no sorting.
    void fillOneRing(int base) {
        const int rows = bandHi_ - bandLo_ + 1;
        const std::size_t width = static_cast<std::size_t>(c1_ - c0_ + 1);
        if (marks_.size() < static_cast<std::size_t>(rows) * width)
            marks_.resize(static_cast<std::size_t>(rows) * width, 0);
        markLo_.assign(static_cast<std::size_t>(rows), c1_ + 1);
        markHi_.assign(static_cast<std::size_t>(rows), c0_ - 1);
        int w = 1;
        for (std::size_t e : active_) {
            const Edge& g = edges_[e];
            const int ya = std::max(g.ya, bandLo_), yb = std::min(g.yb, bandHi_);
            if (ya > yb) continue;
            w = partWeight_[g.part];
            const PartView& p = currentView_->parts[g.part];
            const double x1 = p.x[g.a], y1 = p.y[g.a], x2 = p.x[g.b], y2 = p.y[g.b];
            for (int y = ya; y <= yb; ++y) {
                const double py = cv_.cy[static_cast<std::size_t>(y - 1)];
                const double x = x1 + (py - y1) * (x2 - x1) / (y2 - y1);
                const int col = std::max(cv_.cx.below(x) + 1, c0_);
                if (col > c1_) continue;
                const std::size_t r = static_cast<std::size_t>(y - bandLo_);
                marks_[r * width + static_cast<std::size_t>(col - c0_)] ^= 1;
                markLo_[r] = std::min(markLo_[r], col);
                markHi_[r] = std::max(markHi_[r], col);
            }
        }
        const bool evenPaints = base == 1, oddPaints = base + w == 1;
        for (int r = 0; r < rows; ++r) {
            const int y = bandLo_ + r;
            std::uint8_t* m = marks_.data() + static_cast<std::size_t>(r) * width;
            const int lo = markLo_[static_cast<std::size_t>(r)], hi = markHi_[static_cast<std::size_t>(r)];
            // Painted from runStart while `in`; each mark flips the parity.
            bool odd = false, in = evenPaints;
            int runStart = c0_;
            for (int x = lo; x <= hi; ++x) {
                std::uint8_t& f = m[x - c0_];
                if (!f) continue;
                f = 0;
                odd = !odd;
                const bool now = odd ? oddPaints : evenPaints;
                if (now == in) continue;
                if (now) runStart = x;
                else spans_.push_back(Span{y, runStart, x - 1});
                in = now;
            }
            if (in) spans_.push_back(Span{y, runStart, c1_});
        }
    }

    // Paints the union of the figure's spans, each pixel once: the spans are
    // bucketed by row, and a row with several is merged through a count of
    // the spans over each column.
    void flush(const FigurePaint& paint) {
        if (spans_.empty()) return;
        const int rows = bandHi_ - bandLo_ + 1;
        rowStart_.assign(static_cast<std::size_t>(rows) + 1, 0);
        for (const Span& sp : spans_) ++rowStart_[static_cast<std::size_t>(sp.y - bandLo_) + 1];
        for (int r = 0; r < rows; ++r)
            rowStart_[static_cast<std::size_t>(r) + 1] += rowStart_[static_cast<std::size_t>(r)];
        byRow_.resize(spans_.size());
        fillAt_.assign(rowStart_.begin(), rowStart_.end() - 1);
        for (const Span& sp : spans_) byRow_[fillAt_[static_cast<std::size_t>(sp.y - bandLo_)]++] = sp;
        cover_.assign(static_cast<std::size_t>(c1_ - c0_) + 2, 0);
        for (int r = 0; r < rows; ++r) {
            const std::size_t a = rowStart_[static_cast<std::size_t>(r)],
                              b = rowStart_[static_cast<std::size_t>(r) + 1];
            if (a == b) continue;
            const int y = bandLo_ + r;
            const std::size_t rowBase = cv_.at(1, y);
            auto paintCols = [&](int x0, int x1) {
                paintRun(rowBase + static_cast<std::size_t>(x0 - 1), rowBase + static_cast<std::size_t>(x1), paint);
            };
            if (b - a == 1) {
                paintCols(byRow_[a].x0, byRow_[a].x1);
                continue;
            }
            int lo = c1_, hi = c0_;
            for (std::size_t i = a; i < b; ++i) {
                ++cover_[static_cast<std::size_t>(byRow_[i].x0 - c0_)];
                --cover_[static_cast<std::size_t>(byRow_[i].x1 - c0_) + 1];
                lo = std::min(lo, byRow_[i].x0);
                hi = std::max(hi, byRow_[i].x1);
            }
            int count = 0, runStart = 0;
            for (int x = lo; x <= hi + 1; ++x) {
                int& c = cover_[static_cast<std::size_t>(x - c0_)];
                const int before = count;
                count += c;
                c = 0;
                if (before == 0 && count > 0) runStart = x;
                else if (before > 0 && count == 0) paintCols(runStart, x - 1);
            }
        }
    }

    // An edge of the figure, from node a of a part to node b, with the rows
    // of its capsule (y0 to y1) and of its crossings (ya to yb, none when
    // ya > yb).
    struct Edge {
        std::uint32_t part, a, b;
        int y0, y1, ya, yb;
    };
    struct Crossing {
        int ring;
        int w;
        double x;
    };
    struct RowCrossing {
        int y;
        Crossing c;
    };
    struct Event {
        int col;
        int delta;
    };
    // A colour triple by its bits, as the palette's key.
    struct TripleKey {
        std::array<std::uint64_t, 3> bits;
        bool operator==(const TripleKey&) const = default;
    };
    struct TripleHash {
        std::size_t operator()(const TripleKey& k) const {
            std::uint64_t h = k.bits[0] * 0x9E3779B97F4A7C15ull;
            h ^= (h >> 29) ^ k.bits[1] * 0xC2B2AE3D27D4EB4Full;
            h ^= (h >> 31) ^ k.bits[2] * 0x165667B19E3779F9ull;
            return static_cast<std::size_t>(h ^ (h >> 32));
        }
    };

    Canvas& cv_;
    const RenderSettings& s_;
    const VectorData& d_;
    const Feedback& progress_;
    std::array<int, 3> vars_{};
    std::array<ChannelScale, 3> scales_{};
    bool useOrder_ = false;
    int orderVar_ = 0;
    double pixelW_ = 0, scale_ = 0;
    int c0_ = 0, c1_ = 0, r0_ = 0, r1_ = 0;
    int bandLo_ = 0, bandHi_ = 0;  // the rows painted now
    std::size_t bandEntries_ = 1;
    bool quickWithin_ = false;
    double hwSquareLow_ = 0, hwSquareHigh_ = 0;
    std::vector<std::pair<int, int>> bands_;
    std::vector<Edge> edges_;
    std::vector<std::size_t> byStart_;  // the edges by their first row
    std::vector<std::size_t> active_;   // the edges that reach the band's rows
    std::vector<int> partWeight_;       // +1 for an "out" ring, -1 otherwise
    bool oneFillRing_ = true;           // every crossing lies on one ring
    const FigureView* currentView_ = nullptr;
    std::vector<std::uint8_t> marks_;  // fillOneRing: crossing marks, kept zero between uses
    std::vector<int> markLo_, markHi_;
    std::vector<long long> load_;
    std::vector<Span> spans_, byRow_;
    std::vector<std::size_t> rowStart_, fillAt_, crossStart_;
    std::vector<int> cover_;
    std::vector<RowCrossing> rowCross_;
    std::vector<Crossing> crossings_;
    std::vector<Event> events_;
    // Palette form: the palette's index of each colour triple, and the
    // step of each index worked out for the figure of stamp_.
    std::unordered_map<TripleKey, std::uint32_t, TripleHash> paletteOf_;
    std::vector<std::uint64_t> memoStamp_;
    std::vector<std::uint32_t> memoTo_;
    std::uint64_t stamp_ = 0;
};

}  // namespace

RunStatus PaintVectorLayer(Canvas& cv, const RenderSettings& s, const Feedback& progress) {
    return VectorPainter(cv, s, progress).run();
}

}  // namespace tv::render_detail
