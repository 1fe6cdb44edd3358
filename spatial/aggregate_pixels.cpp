#include "spatial/aggregate_pixels.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "core/numform.h"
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

// The items within D of a point, in the order the statistics take them:
// figures in file order, raster cells column by column.
class PixelCollector {
public:
    PixelCollector(const SpatialSet& source, const SourceItems& items, double d) : source_(source), items_(items), d_(d) {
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
        }
    }

    GeoFault collect(double x, double y, std::vector<int>& out) {
        out.clear();
        if (source_.vector) {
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
        const RasterData& r = *source_.raster;
        const long long ix = Whole(std::floor((x - r.xfrom) / (r.xto - r.xfrom) * r.pixelx()) + 1);
        const long long iy = Whole(std::floor((y - r.yfrom) / (r.yto - r.yfrom) * r.pixely()) + 1);
        const int c0 = static_cast<int>(std::clamp<long long>(ix - hx_, 1, r.pixelx()));
        const int c1 = static_cast<int>(std::clamp<long long>(ix + hx_, 1, r.pixelx()));
        const int r0 = static_cast<int>(std::clamp<long long>(iy - hy_, 1, r.pixely()));
        const int r1 = static_cast<int>(std::clamp<long long>(iy + hy_, 1, r.pixely()));
        for (int c = c0; c <= c1; ++c) {
            const double cx = cx_[static_cast<std::size_t>(c - 1)];
            for (int row = r0; row <= r1; ++row) {
                const double cy = cy_[static_cast<std::size_t>(row - 1)];
                if (std::sqrt((cx - x) * (cx - x) + (cy - y) * (cy - y)) <= d_) out.push_back(items_.cellItem(row, c));
            }
        }
        return GeoFault::None;
    }

private:
    const SpatialSet& source_;
    const SourceItems& items_;
    double d_;
    std::vector<Box> boxes_;
    BoxGrid grid_;
    std::vector<int> candidates_;
    std::unique_ptr<PointDistances> distances_;
    long long hx_ = 0, hy_ = 0;
    std::vector<double> cx_, cy_;  // cell centres of the source raster
};

struct Planned {
    PreparedVariable var;
    enum Kind { Mean, Max, Min, Sd, Count, Frequencies, Mode, Median, Quartiles, TextMode } kind = Mean;
    int first = 0;
    int columns = 0;
    std::vector<int> freqColumn;  // per category: its column, -1 when never counted
    std::vector<char> seen;
};

}  // namespace

PixelAggregationResult AggregateAroundPixels(const SpatialSet& source, const RasterData& region,
                                             const PixelAggregationSettings& s, const Feedback& progress) {
    PixelAggregationResult r;
    double d = 0;
    if (!StrictNumber(s.distance, d)) {
        r.message = "集計する距離が数値ではありません";
        return r;
    }
    if (!source.present()) return r;
    const SourceItems items(source);
    const std::string& miss = s.missvalue;

    std::vector<Planned> plan;
    for (const std::string& name : s.variables) {
        Planned p;
        if (IsTextVariable(name)) {
            p.kind = s.textFrequencies ? Planned::Frequencies : Planned::TextMode;
        } else {
            static const Planned::Kind kinds[] = {Planned::Mean,        Planned::Max,  Planned::Min,
                                                  Planned::Sd,          Planned::Count, Planned::Frequencies,
                                                  Planned::Mode,        Planned::Median, Planned::Quartiles};
            p.kind = kinds[static_cast<int>(s.numeric)];
        }
        const bool categories = p.kind >= Planned::Frequencies;
        std::string m = PrepareVariable(items, name, categories, true, miss, p.var);
        if (!m.empty()) {
            r.message = m;
            return r;
        }
        plan.push_back(std::move(p));
    }

    const int px = region.pixelx(), py = region.pixely();
    PixelCollector collector(source, items, d);
    std::vector<int> within;

    // Frequency columns that no pixel counts go; a first pass finds the
    // categories that any pixel collects.
    bool anyFrequencies = false;
    for (Planned& p : plan) {
        if (p.kind != Planned::Frequencies) continue;
        anyFrequencies = true;
        p.seen.assign(static_cast<std::size_t>(p.var.list.size()), 0);
    }
    if (anyFrequencies) {
        for (int m = 1; m <= px; ++m) {
            for (int row = 1; row <= py; ++row) {
                if (GeoFault f = collector.collect(region.centreX(m), region.centreY(row), within); Failed(f)) {
                    r.message = GeoFaultStop(f).message;
                    return r;
                }
                for (Planned& p : plan) {
                    if (p.seen.empty()) continue;
                    for (int i : within) {
                        const int c = p.var.category[static_cast<std::size_t>(i)];
                        if (c >= 0) p.seen[static_cast<std::size_t>(c)] = 1;
                    }
                }
            }
        }
    }

    // Column plan.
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
                for (StatColumn c : {StatColumn::Q1, StatColumn::Q2, StatColumn::Q3}) newNames.push_back(StatColumnName(v, c, t));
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

    const double pixels = static_cast<double>(px) * py;
    const double columns = static_cast<double>(region.valn()) + static_cast<double>(newNames.size());
    if (!OutputFits(pixels * columns * kCellBytes, s.memoryLimit)) {
        r.message = TooLargeMessage(pixels, columns);
        return r;
    }

    RasterData& out = r.output;
    out = region;
    const int base = region.valn();
    for (const std::string& name : newNames) out.addVariable(name, miss);

    const double total = pixels;
    double counter = 0;
    std::vector<double> values;
    std::vector<Tally> tallies;
    for (const Planned& p : plan) tallies.emplace_back(p.var.categories ? p.var.list.size() : 0);
    int lastPct = -1;
    for (int m = 1; m <= px; ++m) {
        for (int row = 1; row <= py; ++row) {
            if (GeoFault f = collector.collect(region.centreX(m), region.centreY(row), within); Failed(f)) {
                r.message = GeoFaultStop(f).message;
                r.output.clear();
                return r;
            }
            for (std::size_t v = 0; v < plan.size(); ++v) {
                Planned& p = plan[v];
                const int col = base + p.first + 1;
                if (!p.var.categories) {
                    values.clear();
                    for (int i : within)
                        if (p.var.present[static_cast<std::size_t>(i)]) values.push_back(p.var.number[static_cast<std::size_t>(i)]);
                    out.setVal(col, row, m, SummaryText(values, static_cast<int>(p.kind), miss));
                    continue;
                }
                Tally& tally = tallies[v];
                tally.clear();
                for (int i : within) {
                    const int c = p.var.category[static_cast<std::size_t>(i)];
                    if (c >= 0) tally.add(c);
                }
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
            counter += static_cast<double>(plan.size());
        }
        const int pct = static_cast<int>(Int(counter / (total * static_cast<double>(plan.size())) * 100));
        if (pct != lastPct) progress(NumberText(pct) + "%");
        lastPct = pct;
    }
    r.ok = true;
    return r;
}

}  // namespace tv
