#include "spatial/aggregate_pixels.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>

#include "core/numform.h"
#include "core/text_cells.h"
#include "spatial/aggregate_figures.h"
#include "spatial/box_index.h"
#include "spatial/point_distance.h"
#include "spatial/source_items.h"
#include "spatial/statistics.h"

namespace tv {

namespace {

constexpr double kCellBytes = 16;

// A cell index or window size as a whole number, held far inside the range of
// the type (a point far off the grid or a huge distance only clamps).
long long Whole(double v) {
    if (!(v > -1e15)) return -1000000000000000LL;
    if (v > 1e15) return 1000000000000000LL;
    return static_cast<long long>(v);
}

// The largest non-negative double that `ok` takes, `ok` holding at 0 and
// failing at infinity and rising with its argument: a bisection over the bit
// patterns, which order the non-negative doubles.
template <class Ok>
double LargestNonNegative(Ok ok) {
    std::uint64_t lo = std::bit_cast<std::uint64_t>(0.0);
    std::uint64_t hi = std::bit_cast<std::uint64_t>(std::numeric_limits<double>::infinity());
    while (hi - lo > 1) {
        const std::uint64_t mid = lo + (hi - lo) / 2;
        if (ok(std::bit_cast<double>(mid))) lo = mid;
        else hi = mid;
    }
    return std::bit_cast<double>(lo);
}

// The largest squared distance q whose rounded root is at most d: the rounded
// root rises with q, so "sqrt(q) <= d" and "q <= this" agree on every q.
double LargestSquareWithin(double d) {
    if (!(d >= 0)) return -std::numeric_limits<double>::infinity();
    return LargestNonNegative([d](double q) { return std::sqrt(q) <= d; });
}

// The largest b with (a + b) <= q after rounding; -infinity when not even
// b = 0 does (a above q, or a not a number).
double LargestAddend(double a, double q) {
    if (!(a <= q)) return -std::numeric_limits<double>::infinity();
    return LargestNonNegative([a, q](double b) { return a + b <= q; });
}

// A column span of one source row.
struct RowSpan {
    int row, first, last;
};

// The items within D of a point, in the order the statistics take them:
// figures in file order, raster cells column by column.
//
// A raster cell is taken when sqrt(dx*dx + dy*dy) <= D. The rounded sum
// rises with dy*dy, so for every column of the window the test is
// dy*dy <= reach, with reach found once per pixel column of the region; the
// cells taken in a source row form one span (dx*dx falls towards the centre
// column and rises beyond it), which the separable sums use.
class PixelCollector {
public:
    // `ys` the centres of the region's rows, which collect() and spans()
    // name by their number.
    PixelCollector(const SpatialSet& source, const SourceItems& items, double d, std::vector<double> ys)
        : source_(source), items_(items), d_(d), ys_(std::move(ys)) {
        if (source.vector) {
            const VectorData& s = *source.vector;
            boxes_.resize(static_cast<std::size_t>(s.objn()));
            std::vector<Box> wide(boxes_.size());
            for (int i = 1; i <= s.objn(); ++i) {
                const Box b = FigureBox(s, i);
                Box& w = boxes_[static_cast<std::size_t>(i - 1)];
                // The widened box: a figure without nodes keeps ±1e300 widened,
                // so it is never considered.
                w = Box{b.xmin - d, b.ymin - d, b.xmax + d, b.ymax + d};
                wide[static_cast<std::size_t>(i - 1)] = w.widened(BoxSlack(w, d));
            }
            grid_ = BoxGrid(wide);
            distances_ = std::make_unique<PointDistances>(s);
        } else {
            const RasterData& r = *source.raster;
            hx_ = Whole(std::floor(d / (r.xto - r.xfrom) * r.pixelx()) + 2);
            hy_ = Whole(std::floor(d / (r.yto - r.yfrom) * r.pixely()) + 2);
            for (int c = 1; c <= r.pixelx(); ++c) cx_.push_back(r.centreX(c));
            for (int row = 1; row <= r.pixely(); ++row) cy_.push_back(r.centreY(row));
            square_ = LargestSquareWithin(d);
            rowWindows();
        }
    }

    // The most cells a window around a pixel centre holds.
    double windowCells() const {
        if (!source_.raster) return 0;
        const RasterData& r = *source_.raster;
        return std::min(static_cast<double>(2 * hx_ + 1), static_cast<double>(r.pixelx())) *
               std::min(static_cast<double>(2 * hy_ + 1), static_cast<double>(r.pixely()));
    }

    GeoFault collect(double x, int row, std::vector<int>& out) {
        out.clear();
        if (source_.vector) {
            const double y = ys_[static_cast<std::size_t>(row - 1)];
            grid_.query(Box{x, y, x, y}, candidates_);
            for (int i : candidates_) {
                const Box& w = boxes_[static_cast<std::size_t>(i)];
                if (!(w.xmin <= x && x <= w.xmax && w.ymin <= y && y <= w.ymax)) continue;
                double dist = kNoDistance;
                if (GeoFault f = distances_->measure(dist, i + 1, x, y); Failed(f)) return f;
                if (dist <= d_) out.push_back(i);
            }
            return GeoFault::None;
        }
        locate(x, row);
        for (int c = c0_; c <= c1_; ++c) {
            const double reach = reach_[static_cast<std::size_t>(c - c0_)];
            for (int k = 0; k < rows_; ++k)
                if (dy2At_[k] <= reach) out.push_back(items_.cellItem(r0_ + k, c));
        }
        return GeoFault::None;
    }

    // The cells of a raster source within D of (x, the centre of region row
    // `row`) as spans of rows.
    void spans(double x, int row, std::vector<RowSpan>& out) {
        out.clear();
        locate(x, row);
        for (int k = 0; k < rows_; ++k) {
            const double dy2 = dy2At_[k];
            if (!(dy2 <= widest_)) continue;
            int a = c0_, b = c1_;
            while (a <= b && !(dy2 <= reach_[static_cast<std::size_t>(a - c0_)])) ++a;
            if (a > b) continue;
            while (!(dy2 <= reach_[static_cast<std::size_t>(b - c0_)])) --b;
            out.push_back(RowSpan{r0_ + k, a, b});
        }
    }

private:
    // The window rows around a region row's centre y: appends their dy*dy
    // to `out` and returns the first of them. The rows at either end whose
    // dy*dy is beyond D*D on its own are left out (no cell of theirs is
    // taken).
    int windowRows(double y, std::vector<double>& out) const {
        const RasterData& r = *source_.raster;
        const long long iy = Whole(std::floor((y - r.yfrom) / (r.yto - r.yfrom) * r.pixely()) + 1);
        int r0 = static_cast<int>(std::clamp<long long>(iy - hy_, 1, r.pixely()));
        int r1 = static_cast<int>(std::clamp<long long>(iy + hy_, 1, r.pixely()));
        auto dy2 = [&](int row) {
            const double cy = cy_[static_cast<std::size_t>(row - 1)];
            return (cy - y) * (cy - y);
        };
        while (r0 <= r1 && !(dy2(r0) <= square_)) ++r0;
        while (r1 >= r0 && !(dy2(r1) <= square_)) --r1;
        for (int row = r0; row <= r1; ++row) out.push_back(dy2(row));
        return r0;
    }

    // The window rows of every region row at once, as every column of the
    // region meets the same rows; a table that would outgrow
    // kRowTableEntries is left out and each pixel finds its rows.
    static constexpr double kRowTableEntries = 1 << 22;
    void rowWindows() {
        const double window = std::min(static_cast<double>(2 * hy_ + 1), static_cast<double>(source_.raster->pixely()));
        if (static_cast<double>(ys_.size()) * window > kRowTableEntries) return;
        rowStart_.reserve(ys_.size() + 1);
        rowFirst_.reserve(ys_.size());
        rowStart_.push_back(0);
        for (const double y : ys_) {
            rowFirst_.push_back(windowRows(y, rowDy2_));
            rowStart_.push_back(rowDy2_.size());
        }
    }

    // The window around (x, the centre of region row `row`): its columns
    // with their reach (once per x) and its rows with their dy*dy.
    void locate(double x, int row) {
        const RasterData& r = *source_.raster;
        if (!located_ || std::bit_cast<std::uint64_t>(x) != std::bit_cast<std::uint64_t>(lastX_)) {
            located_ = true;
            lastX_ = x;
            const long long ix = Whole(std::floor((x - r.xfrom) / (r.xto - r.xfrom) * r.pixelx()) + 1);
            c0_ = static_cast<int>(std::clamp<long long>(ix - hx_, 1, r.pixelx()));
            c1_ = static_cast<int>(std::clamp<long long>(ix + hx_, 1, r.pixelx()));
            reach_.clear();
            for (int c = c0_; c <= c1_; ++c) {
                const double cx = cx_[static_cast<std::size_t>(c - 1)];
                reach_.push_back(LargestAddend((cx - x) * (cx - x), square_));
            }
            // The columns at either end that no row reaches (no reach at
            // all: dx*dx beyond D*D) are left out.
            std::size_t lo = 0, hi = reach_.size();
            while (lo < hi && !(reach_[lo] >= 0)) ++lo;
            while (hi > lo && !(reach_[hi - 1] >= 0)) --hi;
            reach_.erase(reach_.begin() + static_cast<std::ptrdiff_t>(hi), reach_.end());
            reach_.erase(reach_.begin(), reach_.begin() + static_cast<std::ptrdiff_t>(lo));
            c0_ += static_cast<int>(lo);
            c1_ = c0_ + static_cast<int>(reach_.size()) - 1;
            widest_ = reach_.empty() ? -std::numeric_limits<double>::infinity()
                                     : *std::max_element(reach_.begin(), reach_.end());
        }
        const std::size_t at = static_cast<std::size_t>(row - 1);
        if (!rowFirst_.empty()) {
            r0_ = rowFirst_[at];
            dy2At_ = rowDy2_.data() + rowStart_[at];
            rows_ = static_cast<int>(rowStart_[at + 1] - rowStart_[at]);
            return;
        }
        dy2_.clear();
        r0_ = windowRows(ys_[at], dy2_);
        dy2At_ = dy2_.data();
        rows_ = static_cast<int>(dy2_.size());
    }

    const SpatialSet& source_;
    const SourceItems& items_;
    double d_;
    std::vector<Box> boxes_;
    BoxGrid grid_;
    std::vector<int> candidates_;
    std::unique_ptr<PointDistances> distances_;
    long long hx_ = 0, hy_ = 0;
    std::vector<double> cx_, cy_;  // cell centres of the source raster
    double square_ = 0;
    bool located_ = false;
    double lastX_ = 0;
    int c0_ = 1, c1_ = 0, r0_ = 1;
    std::vector<double> reach_;          // per window column
    double widest_ = 0;                  // the largest reach
    std::vector<double> ys_;             // centres of the region's rows
    std::vector<int> rowFirst_;          // per region row: the window's first source row
    std::vector<std::size_t> rowStart_;  // per region row: where its dy*dy start in rowDy2_
    std::vector<double> rowDy2_;         // dy*dy of every region row's window rows
    std::vector<double> dy2_;            // per window row, without the table
    const double* dy2At_ = nullptr;      // the window rows' dy*dy
    int rows_ = 0;                       // and their count
};

// Counts and sums of one variable of a raster source along every row, so
// that a span costs two look-ups. The sums are kept only where adding the
// values in any order gives the same double: every value a whole multiple of
// 2^-k and a window's sum of magnitudes below 2^53 * 2^-k, so that every
// partial sum is exact; they are then kept exactly as whole numbers of 2^-k,
// in 32 bits where a window's sum of magnitudes stays below 2^31 and in 64
// bits otherwise. Where every value is present the counts are the spans'
// widths and no table of them is kept.
class RowSums {
public:
    // Counts alone, or counts and sums; null when the sums would not be exact.
    static std::unique_ptr<RowSums> For(const RasterData& r, const SourceItems& items, const PreparedVariable& v,
                                        bool withSums, double windowCells) {
        int k = 0;
        bool narrow = true;
        if (withSums && !ExactScale(v, windowCells, k, narrow)) return nullptr;
        return std::make_unique<RowSums>(r, items, v, withSums, k, narrow);
    }

    // Held column by column (entry c * pixely + row - 1 sums the row's first
    // c cells): the pixels of a region column look up neighbouring rows.
    RowSums(const RasterData& r, const SourceItems& items, const PreparedVariable& v, bool withSums, int scale,
            bool narrow)
        : py_(r.pixely()),
          sums_(withSums),
          narrow_(narrow),
          allPresent_(std::all_of(v.present.begin(), v.present.end(), [](char p) { return p != 0; })),
          up_(std::ldexp(1.0, scale)),
          down_(std::ldexp(1.0, -scale)) {
        const int px = r.pixelx();
        const std::size_t size = (static_cast<std::size_t>(px) + 1) * static_cast<std::size_t>(py_);
        // Fresh zeroed pages: the entries of column 0 stay 0, every other
        // entry is set below.
        if (!allPresent_) counts_.resize(size);
        if (sums_ && narrow_) narrowTotals_.resize(size);
        if (sums_ && !narrow_) totals_.resize(size);
        for (int row = 1; row <= py_; ++row) {
            std::int32_t n = 0;
            std::uint64_t total = 0;
            for (int c = 1; c <= px; ++c) {
                const std::size_t i = static_cast<std::size_t>(items.cellItem(row, c));
                const std::size_t at = at_(c, row);
                if (v.present[i]) {
                    ++n;
                    // Wrapping sums: a difference within one window is exact.
                    if (sums_) total += static_cast<std::uint64_t>(static_cast<std::int64_t>(v.number[i] * up_));
                }
                if (!allPresent_) counts_[at] = n;
                if (!sums_) continue;
                if (narrow_) narrowTotals_[at] = static_cast<std::uint32_t>(total);
                else totals_[at] = total;
            }
        }
    }

    void add(const RowSpan& s, std::int64_t& n, std::int64_t& total) const {
        const std::size_t last = at_(s.last, s.row), before = at_(s.first - 1, s.row);
        if (allPresent_) n += s.last - s.first + 1;
        else n += counts_[last] - counts_[before];
        if (!sums_) return;
        if (narrow_) total += static_cast<std::int32_t>(narrowTotals_[last] - narrowTotals_[before]);
        else total += static_cast<std::int64_t>(totals_[last] - totals_[before]);
    }

    // The sum held as a whole number, as the double the values add up to.
    double value(std::int64_t total) const { return static_cast<double>(total) * down_; }

private:
    // Whether the values of `v` qualify; `k` the power of two that makes them
    // whole, `narrow` whether a window's sum then fits in 32 bits.
    static bool ExactScale(const PreparedVariable& v, double windowCells, int& k, bool& narrow) {
        k = 0;
        double largest = 0;
        for (std::size_t i = 0; i < v.number.size(); ++i) {
            if (!v.present[i]) continue;
            const double x = v.number[i];
            if (!std::isfinite(x)) return false;
            if (x == 0) continue;
            // x is a whole multiple of 2^lowest, the weight of the lowest set
            // bit of its significand: the stored fraction with its leading
            // bit, scaled by the stored exponent (subnormals: the fraction
            // alone at 2^-1074).
            const std::uint64_t bits = std::bit_cast<std::uint64_t>(x);
            const int stored = static_cast<int>((bits >> 52) & 0x7ff);
            const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
            const int lowest = stored == 0 ? -1074 + std::countr_zero(fraction)
                                           : stored - 1075 + std::countr_zero(fraction | (std::uint64_t{1} << 52));
            if (-lowest > 62) return false;
            k = std::max(k, -lowest);
            largest = std::max(largest, std::fabs(x));
        }
        const double window = std::ldexp(largest, k) * windowCells;
        narrow = window < 2147483648.0;
        return window < 9007199254740992.0;
    }

    std::size_t at_(int c, int row) const {
        return static_cast<std::size_t>(c) * static_cast<std::size_t>(py_) + static_cast<std::size_t>(row - 1);
    }

    int py_;
    bool sums_, narrow_, allPresent_;
    double up_, down_;  // 2^k and 2^-k
    std::vector<std::int32_t, detail::ZeroedAllocator<std::int32_t>> counts_;
    std::vector<std::uint32_t, detail::ZeroedAllocator<std::uint32_t>> narrowTotals_;
    std::vector<std::uint64_t, detail::ZeroedAllocator<std::uint64_t>> totals_;
};

struct Planned {
    PreparedVariable var;
    enum Kind { Mean, Max, Min, Sd, Count, Frequencies, Mode, Median, Quartiles, TextMode } kind = Mean;
    int first = 0;
    int columns = 0;
    std::vector<int> freqColumn;  // per category: its column, -1 when never counted
    std::vector<char> seen;
};

// The chosen variables with their statistic and category lists; the message
// that stops the run, or empty.
std::string PlanVariables(const SourceItems& items, const PixelAggregationSettings& s, std::vector<Planned>& plan) {
    for (const std::string& name : s.variables) {
        Planned p;
        if (IsTextVariable(name)) {
            p.kind = s.textFrequencies ? Planned::Frequencies : Planned::TextMode;
        } else {
            static const Planned::Kind kinds[] = {Planned::Mean, Planned::Max,    Planned::Min,
                                                  Planned::Sd,   Planned::Count,  Planned::Frequencies,
                                                  Planned::Mode, Planned::Median, Planned::Quartiles};
            p.kind = kinds[static_cast<int>(s.numeric)];
        }
        const bool categories = p.kind >= Planned::Frequencies;
        std::string m = PrepareVariable(items, name, categories, true, s.missvalue, p.var);
        if (!m.empty()) return m;
        plan.push_back(std::move(p));
    }
    return {};
}

// The categories of the frequency variables that any pixel collects
// (p.seen), so that the frequency columns no pixel counts go.
GeoFault FindSeenCategories(PixelCollector& collector, const RasterData& region, std::vector<Planned>& plan) {
    bool anyFrequencies = false;
    for (Planned& p : plan) {
        if (p.kind != Planned::Frequencies) continue;
        anyFrequencies = true;
        p.seen.assign(static_cast<std::size_t>(p.var.list.size()), 0);
    }
    if (!anyFrequencies) return GeoFault::None;
    std::vector<int> within;
    for (int m = 1; m <= region.pixelx(); ++m) {
        for (int row = 1; row <= region.pixely(); ++row) {
            if (GeoFault f = collector.collect(region.centreX(m), row, within); Failed(f)) return f;
            for (Planned& p : plan) {
                if (p.seen.empty()) continue;
                for (int i : within) {
                    const int c = p.var.category[static_cast<std::size_t>(i)];
                    if (c >= 0) p.seen[static_cast<std::size_t>(c)] = 1;
                }
            }
        }
    }
    return GeoFault::None;
}

// The names of the new columns, variable by variable (each Planned learns
// its first column and its count).
std::vector<std::string> PlanColumns(std::vector<Planned>& plan, double d) {
    const std::string t = DistanceText(d);
    std::vector<std::string> newNames;
    for (Planned& p : plan) {
        p.first = static_cast<int>(newNames.size());
        const std::string& v = p.var.name;
        switch (p.kind) {
            case Planned::Mean: newNames.push_back(StatColumnName(v, StatColumn::Mean, t)); break;
            case Planned::Max: newNames.push_back(StatColumnName(v, StatColumn::Max, t)); break;
            case Planned::Min: newNames.push_back(StatColumnName(v, StatColumn::Min, t)); break;
            case Planned::Sd: newNames.push_back(StatColumnName(v, StatColumn::Sd, t)); break;
            case Planned::Count: newNames.push_back(StatColumnName(v, StatColumn::Count, t)); break;
            case Planned::Mode: newNames.push_back(StatColumnName(v, StatColumn::Mode, t)); break;
            case Planned::Median: newNames.push_back(StatColumnName(v, StatColumn::Median, t)); break;
            case Planned::TextMode: newNames.push_back(StatColumnName(v, StatColumn::TextMode, t)); break;
            case Planned::Quartiles:
                for (StatColumn c : {StatColumn::Q1, StatColumn::Q2, StatColumn::Q3})
                    newNames.push_back(StatColumnName(v, c, t));
                break;
            case Planned::Frequencies:
                p.freqColumn.assign(static_cast<std::size_t>(p.var.list.size()), -1);
                for (int c = 0; c < p.var.list.size(); ++c) {
                    if (!p.seen[static_cast<std::size_t>(c)]) continue;
                    p.freqColumn[static_cast<std::size_t>(c)] = static_cast<int>(newNames.size());
                    newNames.push_back(FrequencyColumnName(v, p.var.list.text(c), !p.var.text, t));
                }
                break;
        }
        p.columns = static_cast<int>(newNames.size()) - p.first;
    }
    return newNames;
}

// Means and counts over a raster source come from sums along the rows where
// they give the same doubles as adding the values one by one: the sums of
// every such variable (null for the others), whose values they replace.
// Whether every variable is summed so.
bool PrepareRowSums(const SpatialSet& source, const SourceItems& items, double windowCells, std::vector<Planned>& plan,
                    std::vector<std::unique_ptr<RowSums>>& rowSums) {
    rowSums.resize(plan.size());
    bool everyByRows = true;
    for (std::size_t v = 0; v < plan.size(); ++v) {
        const Planned& p = plan[v];
        if (source.raster && (p.kind == Planned::Mean || p.kind == Planned::Count))
            rowSums[v] = RowSums::For(*source.raster, items, p.var, p.kind == Planned::Mean, windowCells);
        if (!rowSums[v]) {
            everyByRows = false;
            continue;
        }
        // The sums replace the values.
        decltype(plan[v].var.number)().swap(plan[v].var.number);
        decltype(plan[v].var.present)().swap(plan[v].var.present);
    }
    return everyByRows;
}

// The statistics of one variable over the tallied categories into pixel
// (row, m) of the output: frequencies, mode, median, quartiles or the text
// mode.
void WriteCategoryStatistics(const Planned& p, Tally& tally, int base, const std::string& miss, int row, int m,
                             RasterData& out) {
    const int col = base + p.first + 1;
    const int skip = p.var.list.missing();
    switch (p.kind) {
        case Planned::Frequencies:
            for (int c = 0; c < p.columns; ++c) out.setVal(col + c, row, m, " 0");
            for (int c : tally.met()) {
                const int fc = p.freqColumn[static_cast<std::size_t>(c)];
                if (fc >= 0) out.setVal(base + fc + 1, row, m, NumberText(tally.count(c)));
            }
            break;
        case Planned::Mode: out.setVal(col, row, m, OrderStatistics(p.var.list, tally, skip, miss).mode); break;
        case Planned::Median: out.setVal(col, row, m, OrderStatistics(p.var.list, tally, skip, miss).median); break;
        case Planned::Quartiles: {
            const OrderStats o = OrderStatistics(p.var.list, tally, skip, miss);
            out.setVal(col, row, m, o.n >= 3 ? o.q1 : miss);
            out.setVal(col + 1, row, m, o.median);
            out.setVal(col + 2, row, m, o.n >= 3 ? o.q3 : miss);
            break;
        }
        case Planned::TextMode: out.setVal(col, row, m, TextMode(p.var.list, tally, miss)); break;
        default: break;
    }
}

}  // namespace

PixelAggregationResult AggregateAroundPixels(const SpatialSet& source, const RasterData& region,
                                             const PixelAggregationSettings& s, const Feedback& progress) {
    PixelAggregationResult r;
    double d = 0;
    if (!StrictNumber(s.distance, d)) {
        r.message = "集計する距離が半角の数値ではありません";
        return r;
    }
    if (!source.present()) return r;
    const SourceItems items(source);
    const std::string& miss = s.missvalue;

    std::vector<Planned> plan;
    r.message = PlanVariables(items, s, plan);
    if (!r.message.empty()) return r;

    const int px = region.pixelx(), py = region.pixely();
    std::vector<double> ys;
    for (int row = 1; row <= py; ++row) ys.push_back(region.centreY(row));
    PixelCollector collector(source, items, d, std::move(ys));
    if (GeoFault f = FindSeenCategories(collector, region, plan); Failed(f)) {
        r.message = GeoFaultStop(f).message;
        return r;
    }
    const std::vector<std::string> newNames = PlanColumns(plan, d);

    const double pixels = static_cast<double>(px) * py;
    const double columns = static_cast<double>(region.valn()) + static_cast<double>(newNames.size());
    if (!OutputFits(pixels * columns * kCellBytes, s.memoryLimit)) {
        r.message = TooLargeMessage(pixels, columns);
        return r;
    }

    RasterData& out = r.output;
    // Room for the new variables first: the copy of the region's cells then
    // lands in it, and adding the variables moves nothing.
    out.dimension(RasterSize{0, px, region.xfrom, region.xto, py, region.yfrom, region.yto});
    out.reserveVariables(region.valn() + static_cast<int>(newNames.size()));
    out = region;
    const int base = region.valn();
    for (const std::string& name : newNames) out.addVariable(name, miss);

    const double total = pixels;
    double counter = 0;
    std::vector<int> within;
    std::vector<double> values;
    std::vector<Tally> tallies;
    for (const Planned& p : plan) tallies.emplace_back(p.var.categories ? p.var.list.size() : 0);
    int lastPct = -1;
    std::vector<std::unique_ptr<RowSums>> rowSums;
    const bool everyByRows = PrepareRowSums(source, items, collector.windowCells(), plan, rowSums);
    const bool anyByRows = std::any_of(rowSums.begin(), rowSums.end(), [](const auto& p) { return p != nullptr; });
    std::vector<RowSpan> spans;
    std::string text;
    for (int m = 1; m <= px; ++m) {
        const double x = region.centreX(m);
        for (int row = 1; row <= py; ++row) {
            if (!everyByRows) {
                if (GeoFault f = collector.collect(x, row, within); Failed(f)) {
                    r.message = GeoFaultStop(f).message;
                    r.output.clear();
                    return r;
                }
            }
            if (anyByRows) collector.spans(x, row, spans);
            for (std::size_t v = 0; v < plan.size(); ++v) {
                const Planned& p = plan[v];
                const int col = base + p.first + 1;
                if (const RowSums* sums = rowSums[v].get()) {
                    std::int64_t n = 0, total = 0;
                    for (const RowSpan& span : spans) sums->add(span, n, total);
                    if (n == 0 && p.kind == Planned::Mean) {
                        out.setVal(col, row, m, miss);
                        continue;
                    }
                    text.clear();
                    AppendNumberText(text, p.kind == Planned::Count ? static_cast<double>(n)
                                                                    : sums->value(total) / static_cast<double>(n));
                    out.setVal(col, row, m, text);
                    continue;
                }
                if (!p.var.categories) {
                    values.clear();
                    for (int i : within)
                        if (p.var.present[static_cast<std::size_t>(i)])
                            values.push_back(p.var.number[static_cast<std::size_t>(i)]);
                    out.setVal(col, row, m, SummaryText(values, static_cast<int>(p.kind), miss));
                    continue;
                }
                Tally& tally = tallies[v];
                tally.clear();
                for (int i : within) {
                    const int c = p.var.category[static_cast<std::size_t>(i)];
                    if (c >= 0) tally.add(c);
                }
                WriteCategoryStatistics(p, tally, base, miss, row, m, out);
            }
            counter += static_cast<double>(plan.size());
        }
        const int pct = static_cast<int>(Int(counter / (total * static_cast<double>(plan.size())) * 100));
        if (pct != lastPct) progress(NumberText(pct) + "%");
        lastPct = pct;
        // The window closed: nothing to write, nothing to tell.
        if (progress.stopRequested()) return PixelAggregationResult{};
    }
    r.ok = true;
    return r;
}

}  // namespace tv
