#include "spatial/aggregate_figures.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "core/geometry.h"
#include "core/memory_fit.h"
#include "core/numform.h"
#include "core/variables.h"
#include "spatial/box_index.h"
#include "spatial/source_items.h"
#include "spatial/statistics.h"

namespace tv {

bool OutputFits(double bytes, double limit) { return limit > 0 ? bytes <= limit : FitsInMemory(bytes); }

std::string TooLargeMessage(double rows, double columns) {
    return "結果が大きすぎて作成できません（" + NumberText(rows) + " 行 ×" + NumberText(columns) + " 列）";
}

namespace {

// Bytes of one stored value in a data set (a cell and a short text).
constexpr double kCellBytes = 16;

// The items within D of each region figure, in the order the statistics take
// them: vector figures in file order, raster cells column by column.
class Collector {
public:
    Collector(const SpatialSet& source, const SourceItems& items, const VectorData& region, double d)
        : source_(source), items_(items), region_(region), d_(d) {
        if (source.vector) {
            const VectorData& s = *source.vector;
            std::vector<Box> boxes(static_cast<std::size_t>(s.objn()));
            for (int i = 1; i <= s.objn(); ++i) boxes[static_cast<std::size_t>(i - 1)] = FigureBox(s, i);
            grid_ = BoxGrid(boxes);
            prepared_.resize(static_cast<std::size_t>(s.objn()));
        }
    }

    // Items (0-based, in collection order) within D of region figure j.
    GeoFault collect(int j, std::vector<int>& out) {
        out.clear();
        if (source_.vector) return collectFigures(j, out);
        return collectCells(j, out);
    }

private:
    GeoFault collectFigures(int j, std::vector<int>& out) {
        // A negative distance holds nothing: every measure is at least 0.
        if (!(d_ >= 0)) return GeoFault::None;
        const Box rb = FigureBox(region_, j);
        if (rb.empty()) return GeoFault::None;
        grid_.query(rb.widened(d_ + BoxSlack(rb, d_)), candidates_);
        if (candidates_.empty()) return GeoFault::None;
        PreparedFigure target(FigureOf(region_, j));
        for (int i : candidates_) {
            std::unique_ptr<PreparedFigure>& p = prepared_[static_cast<std::size_t>(i)];
            if (!p) p = std::make_unique<PreparedFigure>(FigureOf(*source_.vector, i + 1));
            double dist = kNoDistance;
            if (GeoFault f = dist_f1f2(dist, *p, target); Failed(f)) return f;
            if (dist <= d_) out.push_back(i);
        }
        return GeoFault::None;
    }

    GeoFault collectCells(int j, std::vector<int>& out) {
        const RasterData& r = *source_.raster;
        Box b;
        b.xmin = b.ymin = 1e300;
        b.xmax = b.ymax = -1e300;
        for (int i = 1; i <= region_.noden(j); ++i) {
            std::span<const double> x = region_.partX(j, i), y = region_.partY(j, i);
            for (std::size_t k = 0; k < x.size(); ++k) {
                if (x[k] > b.xmax) b.xmax = x[k];
                if (x[k] < b.xmin) b.xmin = x[k];
                if (y[k] > b.ymax) b.ymax = y[k];
                if (y[k] < b.ymin) b.ymin = y[k];
            }
        }
        const double xmax = b.xmax + d_, xmin = b.xmin - d_, ymax = b.ymax + d_, ymin = b.ymin - d_;
        auto index = [](double v, double from, double to, int pixels, int shift) {
            const double c = std::floor((v - from) / (to - from) * pixels) + 1 + shift;
            if (!(c >= 1)) return 1;
            if (c > pixels) return pixels;
            return static_cast<int>(c);
        };
        const int c0 = index(xmin, r.xfrom, r.xto, r.pixelx(), -2), c1 = index(xmax, r.xfrom, r.xto, r.pixelx(), 2);
        const int r0 = index(ymin, r.yfrom, r.yto, r.pixely(), -2), r1 = index(ymax, r.yfrom, r.yto, r.pixely(), 2);
        const std::string_view type = region_.objtype(j);
        std::unique_ptr<AreaFigure> area;
        if (type == "polygon" || type == "area") area = std::make_unique<AreaFigure>(FigureOf(region_, j));
        for (int c = c0; c <= c1; ++c) {
            const double x = r.centreX(c);
            for (int row = r0; row <= r1; ++row) {
                const double y = r.centreY(row);
                bool within = false;
                if (type == "point") {
                    if (region_.noden(j) >= 1 && region_.Polygonnode(j, 1) >= 1) {
                        double dd = kNoDistance;
                        dist_point_line(dd, x, y, 1, region_.partX(j, 1), region_.partY(j, 1));
                        within = dd <= d_;
                    }
                } else if (type == "line" || type == "tree") {
                    for (int i = 1; i <= region_.noden(j) && !within; ++i) {
                        double dd = kNoDistance;
                        std::span<const double> px = region_.partX(j, i), py = region_.partY(j, i);
                        dist_point_line(dd, x, y, static_cast<int>(px.size()), px, py);
                        within = dd <= d_;
                    }
                } else if (area) {
                    int hit = 0;
                    if (GeoFault f = area->hit(x, y, hit); Failed(f)) return f;
                    within = hit == 1;
                    for (int i = 1; i <= region_.noden(j) && !within; ++i) {
                        std::span<const double> px = region_.partX(j, i), py = region_.partY(j, i);
                        std::vector<double> rx(px.begin(), px.end()), ry(py.begin(), py.end());
                        if (!rx.empty()) {
                            rx.push_back(rx.front());
                            ry.push_back(ry.front());
                        }
                        double dd = kNoDistance;
                        dist_point_line(dd, x, y, static_cast<int>(rx.size()), rx, ry);
                        within = dd <= d_;
                    }
                } else {
                    return GeoFault::UnknownType;
                }
                if (within) out.push_back(items_.cellItem(row, c));
            }
        }
        return GeoFault::None;
    }

    const SpatialSet& source_;
    const SourceItems& items_;
    const VectorData& region_;
    double d_;
    BoxGrid grid_;
    std::vector<int> candidates_;
    std::vector<std::unique_ptr<PreparedFigure>> prepared_;
};

// One chosen variable with its columns.
struct Planned {
    PreparedVariable var;
    enum Kind { Summary, Frequencies, Order, TextMode } kind = Summary;
    int first = 0;                // its first new column (0-based among the new columns)
    std::vector<int> freqColumn;  // per category: its column, -1 when dropped
    int columns = 0;
};

std::string GeoMessage(GeoFault f) { return GeoFaultStop(f).message; }

// The groups of a run: the category list of the group variable over every
// item, missing values included; one group without a group variable.
struct Groups {
    int count = 1;
    std::vector<int> itemGroup;  // per item: its group (0-based)
    CategoryList list;
    std::string name;  // empty: not grouped
};

// Prepares the groups; the message that stops the run, or empty. A group
// variable the source lacks (a name kept from a file read before) stops the
// run naming the box, rather than a run without groups.
std::string PrepareGroups(const SourceItems& items, const FigureAggregationSettings& s, Groups& groups) {
    if (BlankOnly(s.group)) return {};
    PreparedVariable g;
    std::string m = PrepareVariable(items, s.group, true, true, s.missvalue, g);
    if (g.index == 0) return VariableNotReadMessage("分けて集計する属性変数", s.group);
    if (!m.empty()) return m;
    // No source item means no group: a grouped output would hold no figure
    // at all and the region file would lose every figure.
    if (g.list.size() == 0) return "集計元ファイルに図形やセルがないため、" + s.group + " で分けて集計できません";
    groups.count = g.list.size();
    groups.list = std::move(g.list);
    groups.itemGroup = std::move(g.category);
    groups.name = s.group;
    return {};
}

// The variables and their category lists, once for the whole run; the
// message that stops the run, or empty.
std::string PlanVariables(const SourceItems& items, const FigureAggregationSettings& s, std::vector<Planned>& plan) {
    for (const std::string& name : s.variables) {
        Planned p;
        const bool text = IsTextVariable(name);
        if (text) p.kind = s.text == TextStat::Mode ? Planned::TextMode : Planned::Frequencies;
        else
            p.kind = s.numeric == NumericStat::Summary       ? Planned::Summary
                     : s.numeric == NumericStat::Frequencies ? Planned::Frequencies
                                                             : Planned::Order;
        std::string m = PrepareVariable(items, name, p.kind != Planned::Summary, false, s.missvalue, p.var);
        if (!m.empty()) return m;
        plan.push_back(std::move(p));
    }
    return {};
}

// The categories of the frequency variables that lie within D of some
// region figure (seen[v][c]; empty for the other variables): a category
// counts somewhere exactly when one of its items does, so one pass over the
// collections finds them.
GeoFault FindSeenCategories(Collector& collector, int objn, const std::vector<Planned>& plan,
                            std::vector<std::vector<char>>& seen) {
    std::vector<int> within;
    for (std::size_t v = 0; v < plan.size(); ++v)
        if (plan[v].kind == Planned::Frequencies) seen[v].assign(static_cast<std::size_t>(plan[v].var.list.size()), 0);
    for (int j = 1; j <= objn; ++j) {
        if (GeoFault f = collector.collect(j, within); Failed(f)) return f;
        for (std::size_t v = 0; v < plan.size(); ++v) {
            if (seen[v].empty()) continue;
            for (int i : within) {
                const int c = plan[v].var.category[static_cast<std::size_t>(i)];
                if (c >= 0) seen[v][static_cast<std::size_t>(c)] = 1;
            }
        }
    }
    return GeoFault::None;
}

// The names of the new columns, variable by variable (each Planned learns
// its first column and its count); in a grouped run the frequency columns of
// categories never seen are left out.
std::vector<std::string> PlanColumns(std::vector<Planned>& plan, const std::vector<std::vector<char>>& seen,
                                     bool grouped, double d) {
    std::vector<std::string> newNames;
    const std::string t = DistanceText(d);
    for (std::size_t v = 0; v < plan.size(); ++v) {
        Planned& p = plan[v];
        p.first = static_cast<int>(newNames.size());
        const std::string& name = p.var.name;
        switch (p.kind) {
            case Planned::Summary:
                for (StatColumn c :
                     {StatColumn::Mean, StatColumn::Max, StatColumn::Min, StatColumn::Sd, StatColumn::Count})
                    newNames.push_back(StatColumnName(name, c, t));
                break;
            case Planned::Order:
                for (StatColumn c : {StatColumn::Q1, StatColumn::Median, StatColumn::Q3, StatColumn::Mode})
                    newNames.push_back(StatColumnName(name, c, t));
                break;
            case Planned::TextMode: newNames.push_back(StatColumnName(name, StatColumn::TextMode, t)); break;
            case Planned::Frequencies:
                p.freqColumn.assign(static_cast<std::size_t>(p.var.list.size()), -1);
                for (int c = 0; c < p.var.list.size(); ++c) {
                    if (grouped && !seen[v][static_cast<std::size_t>(c)]) continue;
                    p.freqColumn[static_cast<std::size_t>(c)] = static_cast<int>(newNames.size());
                    newNames.push_back(FrequencyColumnName(name, p.var.list.text(c), !p.var.text, t));
                }
                break;
        }
        p.columns = static_cast<int>(newNames.size()) - p.first;
    }
    return newNames;
}

// The output before the statistics: the region's attributes, the new
// columns (missing), then its figure-description names; grouped, one figure
// per region figure and group, named and marked with its group.
void StartOutput(const VectorData& region, const std::vector<std::string>& newNames, const Groups& groups,
                 const std::string& miss, VectorData& out) {
    const int valn = region.valn();
    const int objn = region.objn();
    const bool grouped = !groups.name.empty();
    VectorSize size;
    size.valn = valn + static_cast<int>(newNames.size());
    size.objn = static_cast<int>(static_cast<double>(objn) * groups.count);
    size.maxline = region.maxline();
    out.dimension(size);
    std::vector<std::string> header;
    header.reserve(region.valnames().size() + newNames.size());
    for (int i = 1; i <= valn; ++i) header.push_back(region.valname(i));
    header.insert(header.end(), newNames.begin(), newNames.end());
    for (std::size_t i = static_cast<std::size_t>(valn); i < region.valnames().size(); ++i)
        header.push_back(region.valnames()[i]);
    out.setHeader(std::move(header), size.valn);
    out.filetype = region.filetype;
    out.comment = region.comment;
    for (int j = 1; j <= objn; ++j) {
        for (int g = 1; g <= groups.count; ++g) {
            const int row = out.addFigureFrom(region, j, true);
            for (int k = valn + 1; k <= size.valn; ++k) out.setVal(row, k, miss);
            if (grouped) {
                out.setObjname(row, std::string(region.objname(j)) + "_" + NumberText(g).substr(1));
                out.setVal(row, size.valn, groups.list.text(g - 1));
            }
        }
    }
}

// The statistics of one variable over the tallied categories into the
// output row: frequencies, order statistics or the text mode.
void WriteCategoryStatistics(const Planned& p, Tally& tally, int valn, const std::string& miss, int row,
                             VectorData& out) {
    const int col = valn + p.first + 1;
    if (p.kind == Planned::Frequencies) {
        for (int c = 0; c < p.columns; ++c) out.setVal(row, col + c, " 0");
        for (int c : tally.met()) {
            const int fc = p.freqColumn[static_cast<std::size_t>(c)];
            if (fc >= 0) out.setVal(row, valn + fc + 1, NumberText(tally.count(c)));
        }
    } else if (p.kind == Planned::Order) {
        const OrderStats o = OrderStatistics(p.var.list, tally, -1, miss);
        out.setVal(row, col, o.q1);
        out.setVal(row, col + 1, o.median);
        out.setVal(row, col + 2, o.q3);
        out.setVal(row, col + 3, o.mode);
    } else {
        out.setVal(row, col, TextMode(p.var.list, tally, miss));
    }
}

}  // namespace

FigureAggregationResult AggregateAroundFigures(const SpatialSet& source, const VectorData& region,
                                               const FigureAggregationSettings& s, const Feedback& progress) {
    FigureAggregationResult r;
    double d = 0;
    if (!StrictNumber(s.distance, d)) {
        r.message = "集計する距離が半角の数値ではありません";
        return r;
    }
    if (!source.present()) return r;
    const SourceItems items(source);
    const std::string& miss = s.missvalue;

    Groups groups;
    r.message = PrepareGroups(items, s, groups);
    if (!r.message.empty()) return r;
    const bool grouped = !groups.name.empty();
    std::vector<Planned> plan;
    r.message = PlanVariables(items, s, plan);
    if (!r.message.empty()) return r;

    Collector collector(source, items, region, d);
    const int objn = region.objn();

    // In a grouped run a frequency column that stays 0 everywhere goes.
    bool anyFrequencies = false;
    for (const Planned& p : plan) anyFrequencies = anyFrequencies || p.kind == Planned::Frequencies;
    std::vector<std::vector<char>> seen(plan.size());
    if (grouped && anyFrequencies) {
        if (GeoFault f = FindSeenCategories(collector, objn, plan, seen); Failed(f)) {
            r.message = GeoMessage(f);
            return r;
        }
    }
    std::vector<std::string> newNames = PlanColumns(plan, seen, grouped, d);
    if (grouped) newNames.push_back(groups.name);

    const int valn = region.valn();
    const double rows = static_cast<double>(objn) * groups.count;
    const double columns = static_cast<double>(valn) + static_cast<double>(newNames.size());
    if (!OutputFits(rows * columns * kCellBytes, s.memoryLimit)) {
        r.message = TooLargeMessage(rows, columns);
        return r;
    }
    VectorData& out = r.output;
    StartOutput(region, newNames, groups, miss, out);

    // The statistics, region figure by region figure: one collection serves
    // every variable and group.
    const double total = static_cast<double>(plan.size()) * objn * groups.count;
    double counter = 0;
    std::vector<int> within;
    std::vector<double> values;
    std::vector<Tally> tallies;
    for (const Planned& p : plan) tallies.emplace_back(p.var.categories ? p.var.list.size() : 0);
    for (int j = 1; j <= objn; ++j) {
        if (GeoFault f = collector.collect(j, within); Failed(f)) {
            r.message = GeoMessage(f);
            r.output.clear();
            return r;
        }
        for (int g = 1; g <= groups.count; ++g) {
            const int row = (j - 1) * groups.count + g;
            auto member = [&](int i) { return !grouped || groups.itemGroup[static_cast<std::size_t>(i)] == g - 1; };
            for (std::size_t v = 0; v < plan.size(); ++v) {
                const Planned& p = plan[v];
                if (p.kind == Planned::Summary) {
                    values.clear();
                    for (int i : within)
                        if (member(i) && p.var.present[static_cast<std::size_t>(i)])
                            values.push_back(p.var.number[static_cast<std::size_t>(i)]);
                    const auto texts = SummaryTexts(values, miss);
                    const int col = valn + p.first + 1;
                    for (int c = 0; c < 5; ++c) out.setVal(row, col + c, texts[static_cast<std::size_t>(c)]);
                } else {
                    Tally& tally = tallies[v];
                    tally.clear();
                    for (int i : within) {
                        const int c = p.var.category[static_cast<std::size_t>(i)];
                        if (c >= 0 && member(i)) tally.add(c);
                    }
                    WriteCategoryStatistics(p, tally, valn, miss, row, out);
                }
                counter += 1;
                progress(NumberText(Int(counter / total * 10000) / 100) + "%");
                // The window closed: nothing to write, nothing to tell.
                if (progress.stopRequested()) return FigureAggregationResult{};
            }
        }
    }
    r.ok = true;
    r.groups = grouped ? groups.count : 0;
    return r;
}

}  // namespace tv
