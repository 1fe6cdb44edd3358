#include "terrain/flow_importance.h"

#include <algorithm>

#include "core/category.h"
#include "terrain/columns.h"
#include "terrain/flow_passes.h"

namespace tv {

namespace {

// Upstream range in one pass, downstream nodes first: a cell is in range
// when it is a target or a move of it leads to a cell in range (for a move
// into an area: to any cell of the area), as the range passes find it over
// every move. range holds 1 on the targets and receives 1 on the cells found.
void UpstreamRangeInOrder(const FlowRouting& fr, const FlowOrder& order, std::vector<double>& range,
                          const Feedback& progress) {
    std::vector<char> areaIn(static_cast<std::size_t>(fr.areas) + 1, 0);
    auto reaches = [&](const FlowMove& m) {
        return m.to >= 0 ? range[static_cast<std::size_t>(m.to)] > 0 : areaIn[static_cast<std::size_t>(-m.to)] != 0;
    };
    const std::vector<int>& nodes = order.order();
    NodeProgress ticker(progress, "範囲決定用逆流計算", nodes.size());
    for (std::size_t i = nodes.size(); i-- > 0;) {
        if (!ticker.at(nodes.size() - 1 - i)) return;
        const int v = nodes[i];
        bool down = false;
        order.forEachOut(v, [&](const FlowMove& m) { down = down || reaches(m); });
        if (v >= 0) {
            if (down) range[static_cast<std::size_t>(v)] = 1;
            continue;
        }
        char any = 0;
        for (int z : fr.areaCells[static_cast<std::size_t>(-v)]) {
            double& cell = range[static_cast<std::size_t>(z)];
            if (down) cell = 1;
            any = any || cell > 0;
        }
        areaIn[static_cast<std::size_t>(-v)] = any;
    }
    ticker.finish();
}

// Importance in one pass, downstream nodes first. value holds the targets'
// shares of the inflow and receives, on every other cell in range, the sum
// over its kept moves of the destination's value times the part of the
// destination's water that came by the move; imp receives the values of the
// cells other than the targets. A move into an area reaches each of its cells
// alike, so the area keeps the sum of value / water over its cells in range.
void ImportanceInOrder(const FlowRouting& fr, const FlowOrder& order, const std::vector<char>& isTarget,
                       const std::vector<double>& range, const std::vector<double>& total, std::vector<double>& value,
                       std::vector<double>& imp, const Feedback& progress) {
    // The sums run in extended precision: an area sums over all its cells.
    // The passes add an area's cells one by one in double and split the sums
    // by path length, so on wide areas their values stray from the exact
    // sums by up to a few 1e-12 relative; these stay within about 1e-13.
    std::vector<long double> areaPerWater(static_cast<std::size_t>(fr.areas) + 1, 0.0L);
    // A kept move's part of value(to) per unit of the source's water:
    // value(to) * f / total(to), for an area the sum over its cells.
    auto perWater = [&](const FlowMove& m) -> long double {
        if (m.to < 0) return m.f * areaPerWater[static_cast<std::size_t>(-m.to)];
        const std::size_t z = static_cast<std::size_t>(m.to);
        const double tz = total[z];
        if (!(range[z] > 0) || !(tz > 0)) return 0.0L;
        return static_cast<long double>(value[z]) * m.f / tz;
    };
    auto set = [&](std::size_t x, long double perUnit) {
        value[x] = static_cast<double>(total[x] * perUnit);
        imp[x] += value[x];
    };
    const std::vector<int>& nodes = order.order();
    NodeProgress ticker(progress, "逆流計算", nodes.size());
    for (std::size_t i = nodes.size(); i-- > 0;) {
        if (!ticker.at(nodes.size() - 1 - i)) return;
        const int v = nodes[i];
        long double q = 0;
        if (v >= 0) {
            const std::size_t x = static_cast<std::size_t>(v);
            if (isTarget[x] || !(range[x] > 0)) continue;
            order.forEachOut(v, [&](const FlowMove& m) { q += perWater(m); });
            set(x, q);
            continue;
        }
        const std::size_t a = static_cast<std::size_t>(-v);
        order.forEachOut(v, [&](const FlowMove& m) { q += perWater(m); });
        long double s = 0;
        for (int zi : fr.areaCells[a]) {
            const std::size_t z = static_cast<std::size_t>(zi);
            if (!(range[z] > 0)) continue;
            if (!isTarget[z]) set(z, q);
            if (total[z] > 0) s += static_cast<long double>(value[z]) / total[z];
        }
        areaPerWater[a] = s;
    }
    ticker.finish();
}

}  // namespace

FlowStatus ImportanceOfCells(const Dem& dem, const FlowRouting& fr, const Catchment& water,
                             const std::vector<double>& targets, Importance& out, const Feedback& progress) {
    return ImportanceOfCells(dem, FlowOrder(fr), water, targets, out, progress);
}

FlowStatus ImportanceOfCells(const Dem& dem, const FlowOrder& order, const Catchment& water,
                             const std::vector<double>& targets, Importance& out, const Feedback& progress) {
    const FlowRouting& fr = order.routing();
    const int nx = dem.nx, ny = dem.ny;
    const std::size_t n = dem.size();
    const std::vector<char> inside = InteriorFlags(nx, ny);
    out.value.assign(n, kMissingCell);
    out.warning.clear();

    // Targets: interior cells with a value other than 0, in scan order.
    std::vector<int> list;
    std::vector<char> isTarget(n, 0);
    for (int c = 1; c <= nx; ++c) {
        ColumnProgress(progress, "重要度評価対象セル数", c, nx);
        if (progress.stopRequested()) return {false, {}};
        for (int r = 1; r <= ny; ++r) {
            const std::size_t i = dem.idx(r, c);
            if (targets[i] == 0) continue;
            if (water.mark[i]) return {};  // water from beyond the grid: nothing computed
            if (!inside[i]) continue;
            isTarget[i] = 1;
            list.push_back(static_cast<int>(i));
        }
    }
    if (list.empty()) {
        out.warning = "重要度評価対象セルがありません";
        return {};
    }

    FlowPasses passes(fr, inside);
    const bool single = order.usable() && NonNegativeInside(water.total, inside);
    // Upstream range: the targets and every cell from which moves lead to one.
    std::vector<double> current(n, 0.0), range(n, 0.0);
    for (int t : list) current[static_cast<std::size_t>(t)] = range[static_cast<std::size_t>(t)] = 1;
    if (progress) progress("流動リストチェック１");
    if (single) {
        UpstreamRangeInOrder(fr, order, range, progress);
    } else {
        auto all = [](const FlowMove&, int, double& w) {
            w = 1;
            return true;
        };
        if (!passes.backward(current, range, "範囲決定用逆流計算", progress, static_cast<long long>(list.size()), all))
            return PassesFailed(progress);
    }
    if (progress.stopRequested()) return {false, {}};
    if (progress) progress("流動リストチェック２");
    const std::vector<double>& total = water.total;
    auto kept = [&](const FlowMove& m, int z) {
        return !isTarget[static_cast<std::size_t>(m.from)] && range[static_cast<std::size_t>(m.from)] > 0 &&
               range[static_cast<std::size_t>(z)] > 0;
    };
    // A record is kept when its source may be and its destination may be;
    // the two are looked at apart, so a move between two areas costs the
    // sum of their cells, not the product.
    // An area's answer is found once.
    auto anyCell = [&](int at, std::vector<signed char>& memo, auto&& test) {
        if (at >= 0) return test(static_cast<std::size_t>(at));
        signed char& known = memo[static_cast<std::size_t>(-at)];
        if (known < 0) {
            known = 0;
            for (int z : fr.areaCells[static_cast<std::size_t>(-at)])
                if (test(static_cast<std::size_t>(z))) {
                    known = 1;
                    break;
                }
        }
        return known == 1;
    };
    auto source = [&](std::size_t x) { return !isTarget[x] && range[x] > 0; };
    auto destination = [&](std::size_t z) { return range[z] > 0; };
    std::vector<signed char> areaSource(static_cast<std::size_t>(fr.areas) + 1, -1), areaDestination = areaSource;
    bool anyKept = false;
    for (const std::vector<FlowMove>* list : {&fr.moves, &fr.areaMoves})
        for (const FlowMove& m : *list) {
            if (anyKept) break;
            anyKept = anyCell(m.from, areaSource, source) && anyCell(m.to, areaDestination, destination);
        }
    if (progress) progress("流動リストチェック３");

    std::vector<double> imp(n, 0.0);
    if (!anyKept) {
        for (int t : list) imp[static_cast<std::size_t>(t)] = 1;
    } else {
        std::vector<double> inflow(list.size(), 0.0);
        double sum = 0;
        for (std::size_t k = 0; k < list.size(); ++k) {
            const int t = list[k];
            double v = 0;
            passes.forEachIncoming(t, [&](const FlowMove& m) {
                if (kept(m, t)) v += total[static_cast<std::size_t>(m.from)] * m.f;
            });
            inflow[k] = v;
            sum += v;
        }
        if (sum != 0) {
            long long count = 0;
            std::fill(current.begin(), current.end(), 0.0);
            for (std::size_t k = 0; k < list.size(); ++k) {
                const std::size_t t = static_cast<std::size_t>(list[k]);
                inflow[k] = inflow[k] / sum;
                current[t] = inflow[k];
                imp[t] = 1;
                count += inflow[k] > 0;
            }
            if (single) {
                ImportanceInOrder(fr, order, isTarget, range, total, current, imp, progress);
            } else {
                auto ratio = [&](const FlowMove& m, int z, double& w) {
                    const double tz = total[static_cast<std::size_t>(z)];
                    if (!kept(m, z) || !(tz > 0)) return false;
                    w = total[static_cast<std::size_t>(m.from)] * m.f / tz;
                    return true;
                };
                if (!passes.backward(current, imp, "逆流計算", progress, count, ratio)) return PassesFailed(progress);
            }
        }
    }
    if (progress.stopRequested()) return {false, {}};
    for (std::size_t i = 0; i < n; ++i)
        if (inside[i] && !water.mark[i]) out.value[i] = imp[i];
    return {};
}

}  // namespace tv
