/*
 * Measures the distances between the figures of a store file and those of a target file and writes
 * them as new variables of the store's figures. FigureDistances first checks the rank count and
 * the output size. For stepping-stone distances it builds a minimum spanning tree over both files'
 * figures (SteppingStones); the largest edge on the tree path between two figures is their
 * distance. For ordinary distances it measures figure to figure, searching a box grid when only a
 * few nearest ranks are kept. Each store figure's row is written whole, or reduced by Ranks to the
 * k nearest or farthest targets with their names.
 */
#include "spatial/figure_distances.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "core/numform.h"
#include "core/vector_file.h"
#include "spatial/aggregate_figures.h"
#include "spatial/box_index.h"

namespace tv {

namespace {

// Bytes counted per output cell when the output's memory need is estimated against the limit.
constexpr double kCellBytes = 16;

// One store figure's row of target distances (or levels), kept as the k
// best ranks: ascending (nearest) or descending (farthest) distance, the
// earlier target first among equal distances.
void Ranks(const std::vector<double>& row, long long k, bool nearest, std::vector<int>& order) {
    order.resize(row.size());
    for (std::size_t t = 0; t < row.size(); ++t) order[t] = static_cast<int>(t);
    // Only the first keep positions are sorted; row {3, 1, 1} with k = 2 gives {1, 2} for nearest
    // and {0, 1} for farthest.
    const std::size_t keep = static_cast<std::size_t>(std::min<long long>(k, static_cast<long long>(row.size())));
    auto less = [&](int a, int b) {
        const double da = row[static_cast<std::size_t>(a)], db = row[static_cast<std::size_t>(b)];
        if (da != db) return nearest ? da < db : da > db;
        return a < b;
    };
    std::partial_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(keep), order.end(), less);
    order.resize(keep);
}

}  // namespace

std::string ParseRankCount(const std::string& text, long long& k, double* typed) {
    double v = 0;
    // The negated test refuses NaN as well as negative numbers.
    if (!StrictNumber(text, v) || !(v >= 0)) return "順位の数（" + text + "）は０以上の半角の数で指定してください";
    const double whole = std::floor(v);
    // The fraction is dropped, so 2.7 gives 2; k is capped at 1e15, while typed keeps the whole
    // value for the size check.
    k = whole > 1e15 ? static_cast<long long>(1e15) : static_cast<long long>(whole);
    if (typed) *typed = whole;
    return "";
}

VectorData CombinedFigures(const VectorData& target, const VectorData& store) {
    VectorData c;
    const int m = std::max(target.maxline(), store.maxline());
    std::vector<std::string> header = {"val1", "type$", "name$", "NodeNum"};
    // Coordinate columns run from xy5 to xy(m+1), m being the larger maxline of the two files.
    for (int i = 5; i <= m + 1; ++i) header.push_back("xy" + std::to_string(i));
    c.setHeader(header, 1);
    c.filetype = "vector";
    c.comment = "comment";
    // Targets come first, so target t is figure t of the combined set and store figure sj is
    // figure tn + sj; levelsFrom is called with this numbering.
    for (const VectorData* d : {&target, &store}) {
        for (int j = 1; j <= d->objn(); ++j) {
            const int n = c.addFigureFrom(*d, j, false);
            c.setVal(n, 1, "1");
        }
    }
    return c;
}

GeoFault SteppingStones::build(const VectorData& combined, const Feedback& progress) {
    const int n = combined.objn();
    // parent_, edge_ and children_ are indexed from 0, one below the figure number, and the root
    // keeps parent -1.
    parent_.assign(static_cast<std::size_t>(n), -1);
    edge_.assign(static_cast<std::size_t>(n), 0);
    children_.assign(static_cast<std::size_t>(n), {});
    if (n == 0) return GeoFault::None;
    std::vector<std::unique_ptr<PreparedFigure>> prepared(static_cast<std::size_t>(n));
    // A figure is prepared the first time it is measured and kept for the whole build, so it is
    // prepared at most once.
    auto figure = [&](int a) -> const PreparedFigure& {
        std::unique_ptr<PreparedFigure>& p = prepared[static_cast<std::size_t>(a)];
        if (!p) p = std::make_unique<PreparedFigure>(FigureOf(combined, a + 1));
        return *p;
    };
    // Prim's algorithm on the complete graph: key holds each outside figure's smallest distance to
    // the tree so far, starting at ten times kNoDistance, and figure 0 is the root with key 0.
    std::vector<double> key(static_cast<std::size_t>(n), kNoDistance * 10);
    std::vector<char> inTree(static_cast<std::size_t>(n), 0);
    int next = 0;
    key[0] = 0;
    int lastPct = -1;
    for (int step = 0; step < n; ++step) {
        const int u = next;
        inTree[static_cast<std::size_t>(u)] = 1;
        if (parent_[static_cast<std::size_t>(u)] >= 0)
            children_[static_cast<std::size_t>(parent_[static_cast<std::size_t>(u)])].push_back(u);
        next = -1;
        double best = 0;
        // Each step measures the newly added figure against every figure outside the tree, so a
        // build over n figures measures n(n-1)/2 pairs.
        for (int v = 0; v < n; ++v) {
            if (inTree[static_cast<std::size_t>(v)]) continue;
            double d = kNoDistance;
            // Two points are measured directly from their first nodes; every other pair goes
            // through prepared figures.
            if (!PointPairDistance(combined, u + 1, combined, v + 1, d))
                if (GeoFault f = dist_f1f2(d, figure(u), figure(v)); Failed(f)) return f;
            if (d < key[static_cast<std::size_t>(v)]) {
                key[static_cast<std::size_t>(v)] = d;
                parent_[static_cast<std::size_t>(v)] = u;
                edge_[static_cast<std::size_t>(v)] = d;
            }
            // The strict comparison keeps the earliest figure among equal keys as the next one to
            // add.
            if (next < 0 || key[static_cast<std::size_t>(v)] < best) {
                best = key[static_cast<std::size_t>(v)];
                next = v;
            }
        }
        const int pct = Percent(step + 1, n);
        if (pct != lastPct) progress(NumberText(pct) + "%");
        lastPct = pct;
        // The window closed: the caller asks the feedback again.
        if (progress.stopRequested()) return GeoFault::None;
        // next stays -1 only when every figure is in the tree.
        if (next < 0) break;
    }
    return GeoFault::None;
}

void SteppingStones::levelsFrom(int from, std::vector<double>& level) const {
    const int n = size();
    level.assign(static_cast<std::size_t>(n), 0);
    // Walk the tree from `from`: through a child's edge downwards, through
    // a node's own edge upwards; the level is the largest edge passed.
    std::vector<int> stack = {from};
    // via -2 marks an unvisited figure and -1 the start; a tree has no cycles, so each figure is
    // reached once.
    std::vector<int> via(static_cast<std::size_t>(n), -2);
    via[static_cast<std::size_t>(from)] = -1;
    while (!stack.empty()) {
        const int u = stack.back();
        stack.pop_back();
        const double here = level[static_cast<std::size_t>(u)];
        auto visit = [&](int v, double e) {
            if (via[static_cast<std::size_t>(v)] != -2) return;
            via[static_cast<std::size_t>(v)] = u;
            // The level is the bottleneck of the path: reaching C from A through B over edges 5
            // and 3 gives max(5, 3) = 5.
            level[static_cast<std::size_t>(v)] = std::max(here, e);
            stack.push_back(v);
        };
        for (int c : children_[static_cast<std::size_t>(u)]) visit(c, edge_[static_cast<std::size_t>(c)]);
        const int p = parent_[static_cast<std::size_t>(u)];
        if (p >= 0) visit(p, edge_[static_cast<std::size_t>(u)]);
    }
}

FigureDistanceResult FigureDistances(const VectorData& target, const VectorData& store, const FigureDistanceSettings& s,
                                     const Feedback& progress) {
    FigureDistanceResult r;
    const int tn = target.objn(), sn = store.objn();
    long long k = 0;
    double typed = 0;  // uncapped: a refusal states the columns really asked for
    if (s.save != DistanceSave::EveryPair) {
        r.message = ParseRankCount(s.k, k, &typed);
        if (!r.message.empty()) return r;
    }
    // Rank modes add two columns per rank, a distance and a name; 1000 store figures with 3
    // variables and k = 5 need 1000 * (3 + 10) * 16 = 208000 bytes.
    const double added = s.save == DistanceSave::EveryPair ? tn : 2.0 * typed;
    const double columns = static_cast<double>(store.valn()) + added;
    if (!OutputFits(static_cast<double>(sn) * columns * kCellBytes, s.memoryLimit) || added > 2e9) {
        r.message = TooLargeMessage(sn, columns);
        return r;
    }
    const std::string ref = s.kind == DistanceKind::SteppingStone ? "飛び石距離" : "距離";

    // Stepping-stone: the tree of both files' figures together, built in
    // memory; the figure checks (repeated names, crossing edges) run on the
    // combined figures unless skipped.
    SteppingStones stones;
    if (s.kind == DistanceKind::SteppingStone) {
        VectorData combined = CombinedFigures(target, store);
        FileContext ctx;
        ctx.skipChecks = s.skipFigureChecks;
        ctx.progress = progress.quiet();  // the checks' notices and yields, without their texts
        VectorFigureChecks(combined, ctx);
        if (GeoFault f = stones.build(combined, progress); Failed(f)) {
            r.message = GeoFaultStop(f).message;
            return r;
        }
        // A stop during the build returns with ok false and an empty message.
        if (progress.stopRequested()) return r;
    }

    // The output: the store's attributes, the new variables, its structure names.
    const int valn = store.valn();
    std::vector<std::string> names;
    if (s.save == DistanceSave::EveryPair) {
        for (int t = 1; t <= tn; ++t) names.push_back(ref + "_" + std::string(target.objname(t)));
    } else {
        const char* word = s.save == DistanceSave::Nearest ? "near" : "far";
        for (long long i = 1; i <= k; ++i) {
            names.push_back(ref + word + std::to_string(i));
            names.push_back(ref + word + std::to_string(i) + "_obj$");
        }
    }
    VectorData& out = r.output;
    VectorSize size;
    size.valn = valn + static_cast<int>(names.size());
    size.objn = sn;
    size.maxline = store.maxline();
    out.dimension(size);
    std::vector<std::string> header;
    for (int i = 1; i <= valn; ++i) header.push_back(store.valname(i));
    header.insert(header.end(), names.begin(), names.end());
    // The store's names past its value variables follow the new ones.
    for (std::size_t i = static_cast<std::size_t>(valn); i < store.valnames().size(); ++i)
        header.push_back(store.valnames()[i]);
    out.setHeader(std::move(header), size.valn);
    out.filetype = store.filetype;
    out.comment = store.comment;

    // Ordinary distances: the target figures prepared once; in the nearest
    // mode with few ranks only the targets near each store figure are measured.
    std::vector<std::unique_ptr<PreparedFigure>> targets;
    BoxGrid grid;
    // For tn = 100 and k = 5, 40 < 100 and the grid is searched; with k = 13, 104 is not below 100
    // and every target is measured.
    const bool searched = s.kind == DistanceKind::Ordinary && s.save == DistanceSave::Nearest && k > 0 && k * 8 < tn;
    if (s.kind == DistanceKind::Ordinary) {
        targets.resize(static_cast<std::size_t>(tn));
        if (searched) {
            std::vector<Box> boxes(static_cast<std::size_t>(tn));
            for (int t = 1; t <= tn; ++t) boxes[static_cast<std::size_t>(t - 1)] = FigureBox(target, t);
            grid = BoxGrid(boxes);
        }
    }
    // row is reused for every store figure, so in the searched mode entries of targets not
    // measured for the current figure are left from earlier ones; the ranks there are taken over
    // the measured targets only.
    std::vector<double> row(static_cast<std::size_t>(tn), kNoDistance);
    std::vector<double> level;
    std::vector<int> order, candidates, measured;
    // stamp[t] == sj marks target t as measured for store figure sj; sj starts at 1, so the
    // initial zeros mark nothing.
    std::vector<int> stamp(static_cast<std::size_t>(tn), 0);
    const Box& all = grid.extent();
    int lastPct = -1;
    for (int sj = 1; sj <= sn; ++sj) {
        // Every new variable of the row is filled below.
        const int n = out.addFigureFrom(store, sj, true);
        if (s.kind == DistanceKind::SteppingStone) {
            // tn + sj - 1 is the 0-based place of the store figure in the combined set, and the
            // first tn levels are its stepping-stone distances to the targets.
            stones.levelsFrom(tn + sj - 1, level);
            for (int t = 0; t < tn; ++t) row[static_cast<std::size_t>(t)] = level[static_cast<std::size_t>(t)];
        } else {
            std::unique_ptr<PreparedFigure> here;
            auto measure = [&](int t) -> GeoFault {
                double d = kNoDistance;
                if (!PointPairDistance(target, t + 1, store, sj, d)) {
                    // The store figure is prepared only when a pair needs it, at most once per
                    // store figure; prepared targets are kept for every store figure.
                    if (!here) here = std::make_unique<PreparedFigure>(FigureOf(store, sj));
                    std::unique_ptr<PreparedFigure>& p = targets[static_cast<std::size_t>(t)];
                    if (!p) p = std::make_unique<PreparedFigure>(FigureOf(target, t + 1));
                    if (GeoFault f = dist_f1f2(d, *p, *here); Failed(f)) return f;
                }
                row[static_cast<std::size_t>(t)] = d;
                return GeoFault::None;
            };
            const Box sb = FigureBox(store, sj);
            if (searched && !grid.noneIndexed() && !sb.empty()) {
                // Growing searches until k targets lie within the searched
                // distance; every other target is farther than all of them.
                measured.clear();
                // reach is how far the store box must widen to cover the whole extent of the
                // targets; past it a query returns every indexed target.
                const double reach =
                    std::max({all.xmax - sb.xmin, sb.xmax - all.xmin, all.ymax - sb.ymin, sb.ymax - all.ymin, 0.0});
                // The search distance starts at one cell side and doubles, e.g. 10, 20, 40.
                double rr = grid.cellSide();
                if (!(rr > 0)) rr = 1;
                for (;;) {
                    grid.query(sb.widened(rr), candidates);
                    for (int t : candidates) {
                        if (stamp[static_cast<std::size_t>(t)] == sj) continue;
                        stamp[static_cast<std::size_t>(t)] = sj;
                        if (GeoFault f = measure(t); Failed(f)) {
                            r.message = GeoFaultStop(f).message;
                            r.output.clear();
                            return r;
                        }
                        measured.push_back(t);
                    }
                    long long within = 0;
                    for (int t : measured)
                        if (row[static_cast<std::size_t>(t)] + BoxSlack(sb, rr) <= rr) ++within;
                    if (within >= k || rr > reach) break;
                    rr *= 2;
                }
                // Every target not measured is beyond the searched distance.
                std::vector<double> part;
                std::vector<int> ids = measured;
                // Ascending ids keep the earlier target first among equal distances, as Ranks over
                // the full row would.
                std::sort(ids.begin(), ids.end());
                part.reserve(ids.size());
                for (int t : ids) part.push_back(row[static_cast<std::size_t>(t)]);
                // When too few targets were found even at full reach, the rest are measured and
                // the whole row is ranked.
                if (static_cast<long long>(ids.size()) < k && static_cast<int>(ids.size()) < tn) {
                    for (int t = 0; t < tn; ++t)
                        if (stamp[static_cast<std::size_t>(t)] != sj)
                            if (GeoFault f = measure(t); Failed(f)) {
                                r.message = GeoFaultStop(f).message;
                                r.output.clear();
                                return r;
                            }
                    Ranks(row, k, true, order);
                } else {
                    Ranks(part, k, true, order);
                    // Ranks over part gives positions in ids, which are turned back into target
                    // indices.
                    for (int& o : order) o = ids[static_cast<std::size_t>(o)];
                }
            } else {
                for (int t = 0; t < tn; ++t)
                    if (GeoFault f = measure(t); Failed(f)) {
                        r.message = GeoFaultStop(f).message;
                        r.output.clear();
                        return r;
                    }
            }
            // The callback receives the store figure's name and the last target's name.
            if (s.measuring && tn > 0) s.measuring(store.objname(sj), target.objname(tn));
        }
        if (s.save == DistanceSave::EveryPair) {
            // Each target t takes column valn + t + 1, in target order.
            for (int t = 0; t < tn; ++t) out.setVal(n, valn + t + 1, NumberText(row[static_cast<std::size_t>(t)]));
        } else {
            const bool nearest = s.save == DistanceSave::Nearest;
            if (!(searched && s.kind == DistanceKind::Ordinary)) Ranks(row, k, nearest, order);
            // Ranks beyond the number of targets get 1e300 (nearest) or -1e300 (farthest) and an
            // empty name; tn = 2 with k = 3 fills rank 3 this way.
            for (long long i = 0; i < k; ++i) {
                const int c = valn + static_cast<int>(2 * i) + 1;
                if (i < static_cast<long long>(order.size())) {
                    const int t = order[static_cast<std::size_t>(i)];
                    out.setVal(n, c, NumberText(row[static_cast<std::size_t>(t)]));
                    out.setVal(n, c + 1, target.objname(t + 1));
                } else {
                    out.setVal(n, c, NumberText(nearest ? 1e300 : -1e300));
                    out.setVal(n, c + 1, "");
                }
            }
        }
        // Stepping-stone runs report their progress during the tree build instead.
        if (s.kind == DistanceKind::Ordinary) {
            const int pct = Percent(sj, sn);
            if (pct != lastPct) progress(NumberText(pct) + "%");
            lastPct = pct;
            // The window closed: nothing to write, nothing to tell.
            if (progress.stopRequested()) return FigureDistanceResult{};
        }
    }
    r.ok = true;
    return r;
}

}  // namespace tv
