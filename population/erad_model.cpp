/*
 * Simulates patch occupancy over generations, groups occupied patches into populations by
 * distance, and searches which populations to eradicate. OccupancyModel precomputes each patch's
 * nearest neighbours. In its simulate, an occupied patch survives unless its extinction draw
 * fails, and an empty patch is colonised with a logistic chance of the distance to the nearest
 * occupied patch. GroupPopulations merges patches along a minimum spanning tree, tied distances
 * together, and takes the grouping reached below the cut. SearchPatterns simulates each bit
 * pattern of eradicated groups against the baseline, writes one line per pattern and keeps the
 * best-scored patterns.
 */
#include "population/erad_model.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <numeric>
#include <set>
#include <utility>

#include "core/file_common.h"
#include "core/geometry.h"
#include "core/numform.h"
#include "core/progress_ticker.h"
#include "platform/textfile.h"

namespace tv {

namespace {

// Casts an int or long long index to size_t for vector subscripts.
std::size_t Z(long long i) { return static_cast<std::size_t>(i); }

// A distance as it is ordered: one that cannot be compared counts as none.
double Key(double d) { return std::isnan(d) ? kNoDistance : d; }

}  // namespace

// ------------------------------------------------------------ the model

OccupancyModel::OccupancyModel(const SquareTable& d, std::vector<double> extinction, double a, double b)
    : n_(d.size()), d_(d), e_(std::move(extinction)), a_(a), b_(b) {
    // Each patch keeps its kNearest closest other patches, or all n − 1 when there are fewer; one
    // patch gives width 0.
    const std::size_t n = Z(n_);
    width_ = std::min<std::size_t>(n > 0 ? n - 1 : 0, kNearest);
    near_.resize(n * width_);
    // One entry per other patch: n − 1, since k itself is skipped.
    std::vector<std::pair<double, std::int32_t>> row(n > 0 ? n - 1 : 0);
    for (std::size_t k = 0; k < n; ++k) {
        const double* dk = d.row(static_cast<int>(k) + 1);
        std::size_t i = 0;
        for (std::size_t l = 0; l < n; ++l)
            if (l != k) row[i++] = {Key(dk[l]), static_cast<std::int32_t>(l)};
        const auto end = row.begin() + static_cast<std::ptrdiff_t>(width_);
        // nth_element puts the width_ smallest first, and only they are sorted. Pairs compare by
        // distance, then by index, so ties go to the lower patch number.
        std::nth_element(row.begin(), end, row.end());
        std::sort(row.begin(), end);
        for (std::size_t i2 = 0; i2 < width_; ++i2) near_[k * width_ + i2] = row[i2].second;
    }
}

// Gives exp(ad + b) / (1 + exp(ad + b)); with a = −1, b = 0 and d = 0 that is 0.5. NaN and
// kNoDistance give 0.
double OccupancyModel::colonisation(double d) const {
    if (!(d < kNoDistance)) return 0;
    const double x = std::exp(a_ * d + b_);
    // Overflow to infinity returns 1 instead of inf / inf, which would be NaN.
    if (std::isinf(x)) return 1;
    return x / (1 + x);
}

// Each iteration restarts from the given state, and occpatch is the mean count of occupied patches
// after the last generation. On return hbt0 holds the last iteration's final state. A stop zeroes
// hbt1 and returns false.
bool OccupancyModel::simulate(std::vector<int>& hbt0, std::vector<int>& hbt1, long long iteration, long long generation,
                              double& occpatch, UniformSource& uniform, const Feedback& feedback) const {
    const std::size_t n = Z(n_);
    // Copied because hbt0 is swapped with hbt1 every generation.
    const std::vector<int> start = hbt0;
    double sum = 0;
    for (long long it = 1; it <= iteration; ++it) {
        hbt0 = start;
        for (long long g = 1; g <= generation; ++g) {
            feedback.yield();
            if (feedback.stopRequested()) {
                std::fill(hbt1.begin(), hbt1.end(), 0);
                return false;
            }
            for (std::size_t k = 0; k < n; ++k) {
                if (hbt0[k] == 1) {
                    const double e = e_[k];
                    // Survival needs a draw above e. A patch with e ≤ 0 always survives and takes
                    // no draw.
                    if (e > 0) hbt1[k] = uniform() > e ? 1 : 0;
                    else hbt1[k] = 1;
                    continue;
                }
                // Only the nearest occupied patch counts: among the nearest
                // patches when one of them is occupied, else over the row.
                double p = 0;
                const double* dk = d_.row(static_cast<int>(k) + 1);
                const std::int32_t* near = near_.data() + k * width_;
                std::size_t i = 0;
                while (i < width_ && hbt0[static_cast<std::size_t>(near[i])] != 1) ++i;
                if (i < width_) {
                    p = colonisation(dk[near[i]]);
                } else if (width_ + 1 < n) {
                    double dmin = kNoDistance;
                    for (std::size_t l = 0; l < n; ++l)
                        if (hbt0[l] == 1 && Key(dk[l]) < dmin) dmin = Key(dk[l]);
                    p = colonisation(dmin);
                }
                // Each empty patch takes a draw even when p is 0.
                const double r = uniform();
                // The p > 0 test keeps a draw of 0 from colonising a patch whose p is 0.
                hbt1[k] = p > 0 && r <= p ? 1 : 0;
            }
            // After the swap hbt0 holds the new generation, and hbt1 is cleared for the next one.
            hbt0.swap(hbt1);
            std::fill(hbt1.begin(), hbt1.end(), 0);
        }
        sum += static_cast<double>(std::count(hbt0.begin(), hbt0.end(), 1));
    }
    occpatch = iteration > 0 ? sum / static_cast<double>(iteration) : 0;
    return true;
}

// ------------------------------------------------------------ grouping

namespace {

// The groups of the occupied patches (0..m-1 in file order) while they merge:
// each group knows its largest member, its number and its members.
class Groups {
public:
    // Each patch starts as its own group: root i, top i and number i + 1.
    explicit Groups(int m) : parent_(Z(m)), top_(Z(m)), number_(Z(m)), members_(Z(m)) {
        for (int i = 0; i < m; ++i) {
            parent_[Z(i)] = i;
            top_[Z(i)] = i;
            number_[Z(i)] = i + 1;
            members_[Z(i)] = {i};
        }
    }
    int find(int i) {
        // Path halving: each visited node is pointed at its grandparent.
        while (parent_[Z(i)] != i) {
            parent_[Z(i)] = parent_[Z(parent_[Z(i)])];
            i = parent_[Z(i)];
        }
        return i;
    }
    int top(int root) const { return top_[Z(root)]; }
    int number(int root) const { return number_[Z(root)]; }
    const std::vector<int>& members(int root) const { return members_[Z(root)]; }
    // Group y joins group x, the merged group keeping x's number; returns the new root.
    int merge(int x, int y) {
        // The number and top are read before the swap, so the result keeps x's number even when
        // y's longer list makes y's root the new root. For example, x with 1 member and y with 3
        // swap, and y's root then carries x's number.
        const int number = number_[Z(x)], top = std::max(top_[Z(x)], top_[Z(y)]);
        if (members_[Z(x)].size() < members_[Z(y)].size()) std::swap(x, y);
        parent_[Z(y)] = x;
        auto& into = members_[Z(x)];
        auto& from = members_[Z(y)];
        into.insert(into.end(), from.begin(), from.end());
        // Swapping with an empty vector frees the absorbed list's memory.
        std::vector<int>().swap(from);
        number_[Z(x)] = number;
        top_[Z(x)] = top;
        return x;
    }

private:
    std::vector<int> parent_, top_, number_;
    std::vector<std::vector<int>> members_;
};

struct Merge {
    double distance;
    int kept, joined;  // group numbers: `joined` takes `kept`
};

// The merges of one distance among groups of one component, each two groups
// being linked when some pair of their patches lies at exactly that
// distance. Of the linked pairs the one whose smaller top (largest member) is
// largest merges first, then the one whose larger top is largest: that is the
// pair of patches met last in the scan order. The group of the smaller top
// keeps its number.
void MergeTied(double w, const std::vector<int>& roots, const std::vector<std::pair<int, int>>& links, Groups& groups,
               std::vector<Merge>& merges) {
    // Groups are known here by their top, which stays unique as they merge
    // (the merged group takes the larger top).
    std::map<int, std::set<int>> next;
    // Maps each group's top to its current root, updated as groups merge.
    std::map<int, int> rootOf;
    for (int r : roots) {
        next[groups.top(r)];
        rootOf[groups.top(r)] = r;
    }
    for (const auto& [x, y] : links) {
        next[x].insert(y);
        next[y].insert(x);
    }
    std::set<int> ready;  // tops with a linked group of a larger top
    auto update = [&](int x) {
        const auto& s = next[x];
        if (!s.empty() && *s.rbegin() > x) ready.insert(x);
        else ready.erase(x);
    };
    for (const auto& entry : next) update(entry.first);
    // Example: tops 2, 5 and 7 with links (2,5) and (5,7). x = 5 and y = 7 merge first, keeping
    // 5's number. 2 is then linked to 7 and merges next.
    while (!ready.empty()) {
        const int x = *ready.rbegin();
        const int y = *next[x].rbegin();
        const int rx = rootOf[x], ry = rootOf[y];
        merges.push_back({w, groups.number(rx), groups.number(ry)});
        rootOf[y] = groups.merge(rx, ry);
        rootOf.erase(x);
        // x's links pass to y, and y's link to x is dropped, so the merged group keeps every link
        // of both.
        std::set<int> around = std::move(next[x]);
        next.erase(x);
        ready.erase(x);
        auto& ys = next[y];
        ys.erase(x);
        for (int z : around) {
            if (z == y) continue;
            auto& zs = next[z];
            zs.erase(x);
            zs.insert(y);
            ys.insert(z);
        }
        update(y);
        for (int z : around)
            if (z != y) update(z);
    }
}

}  // namespace

// Occupied patches are the nonzero entries of occupied; idx maps group-local indices 0..m−1 back
// to patch indices.
PopulationGrouping GroupPopulations(const SquareTable& d, const std::vector<char>& occupied, double cut, bool everyStep,
                                    const Feedback& feedback) {
    const std::size_t n = occupied.size();
    std::vector<int> idx;  // occupied patches, 0-based, ascending
    for (std::size_t j = 0; j < n; ++j)
        if (occupied[j]) idx.push_back(static_cast<int>(j));
    const int m = static_cast<int>(idx.size());
    auto dist = [&](int i, int j) {  // i < j, indices into idx
        return Key(d(idx[Z(i)] + 1, idx[Z(j)] + 1));
    };

    // The minimum spanning tree of the occupied patches (Prim).
    struct Edge {
        double w;
        int a, b;
    };
    std::vector<Edge> tree;
    if (m > 1) {
        // Prim's method over all pairs. key is each outside patch's least distance to the tree and
        // from is the tree patch giving it, both starting from patch 0.
        std::vector<double> key(Z(m), 0);
        std::vector<int> from(Z(m), 0);
        std::vector<char> in(Z(m), 0);
        in[0] = 1;
        for (int v = 1; v < m; ++v) key[Z(v)] = dist(0, v);
        tree.reserve(Z(m - 1));
        for (int step = 1; step < m; ++step) {
            int u = -1;
            for (int v = 0; v < m; ++v)
                if (!in[Z(v)] && (u < 0 || key[Z(v)] < key[Z(u)])) u = v;
            in[Z(u)] = 1;
            tree.push_back({key[Z(u)], std::min(u, from[Z(u)]), std::max(u, from[Z(u)])});
            const double* row = d.row(idx[Z(u)] + 1);
            for (int v = 0; v < m; ++v) {
                if (in[Z(v)]) continue;
                // Both branches read the entry whose row is the lower of the two indices, as dist
                // requires, so an asymmetric table is read by its upper triangle.
                const double w = v > u ? Key(row[idx[Z(v)]]) : dist(v, u);
                if (w < key[Z(v)]) {
                    key[Z(v)] = w;
                    from[Z(v)] = u;
                }
            }
            // The feedback is consulted every 256 steps.
            if (step % 256 == 0) {
                feedback.yield();
                // The caller asks the feedback again and drops what is made.
                if (feedback.stopRequested()) return {};
            }
        }
        // The sort is not stable, but edges of equal length are handled as one batch below, so
        // their order here does not matter.
        std::sort(tree.begin(), tree.end(), [](const Edge& x, const Edge& y) { return x.w < y.w; });
    }

    // The merges, distance by distance.
    Groups groups(m);
    std::vector<Merge> merges;
    merges.reserve(tree.size());
    for (std::size_t s = 0; s < tree.size();) {
        std::size_t e = s;
        while (e < tree.size() && tree[e].w == tree[s].w) ++e;
        const double w = tree[s].w;
        if (e - s == 1) {
            int ra = groups.find(tree[s].a), rb = groups.find(tree[s].b);
            // With one edge at this distance, the group with the smaller top keeps its number.
            if (groups.top(ra) > groups.top(rb)) std::swap(ra, rb);
            merges.push_back({w, groups.number(ra), groups.number(rb)});
            groups.merge(ra, rb);
        } else {
            // Components of the groups the tree joins at this distance.
            std::map<int, int> up;
            // A small union-find over group roots, built only for this distance.
            std::function<int(int)> comp = [&](int r) {
                auto it = up.find(r);
                if (it == up.end()) {
                    up[r] = r;
                    return r;
                }
                if (it->second == r) return r;
                const int c = comp(it->second);
                up[r] = c;
                return c;
            };
            for (std::size_t t = s; t < e; ++t) {
                const int ca = comp(groups.find(tree[t].a)), cb = comp(groups.find(tree[t].b));
                if (ca != cb) up[ca] = cb;
            }
            // Every two groups of one component with a pair of patches at
            // exactly w; all of them merge in one order, component by
            // component as the scan meets them.
            std::map<int, std::vector<int>> byComponent;
            for (const auto& entry : up) byComponent[comp(entry.first)].push_back(entry.first);
            std::vector<int> roots;
            std::set<std::pair<int, int>> linked;
            for (const auto& [c, members] : byComponent) {
                std::vector<std::pair<int, int>> patches;  // (index, root)
                for (int r : members) {
                    roots.push_back(r);
                    for (int i : groups.members(r)) patches.push_back({i, r});
                }
                std::sort(patches.begin(), patches.end());
                for (std::size_t p = 0; p < patches.size(); ++p) {
                    for (std::size_t q = p + 1; q < patches.size(); ++q) {
                        if (patches[p].second == patches[q].second) continue;
                        if (dist(patches[p].first, patches[q].first) != w) continue;
                        const int x = groups.top(patches[p].second), y = groups.top(patches[q].second);
                        // linked holds tops as (smaller, larger), and the set drops repeated
                        // pairs.
                        linked.insert({std::min(x, y), std::max(x, y)});
                    }
                }
            }
            MergeTied(w, roots, {linked.begin(), linked.end()}, groups, merges);
        }
        s = e;
    }

    // The groupings as the merges leave them.
    PopulationGrouping out;
    // current gives each patch its group number, 0 for unoccupied ones; byNumber lists the patches
    // of each number.
    std::vector<int> current(n, 0);
    std::vector<std::vector<int>> byNumber(Z(m) + 1);
    for (int i = 0; i < m; ++i) {
        current[Z(idx[Z(i)])] = i + 1;
        byNumber[Z(i) + 1] = {idx[Z(i)]};
    }
    if (everyStep) out.recorded.push_back({0, current});
    bool fixed = false;
    ProgressTicker ticker(feedback, "クラスター分析", "%", static_cast<double>(merges.size()));
    for (std::size_t s = 0; s < merges.size(); ++s) {
        ticker.at(static_cast<double>(s + 1));
        const Merge& g = merges[s];
        // The population is the grouping before the first merge at or beyond the cut. With merges
        // at 1, 2 and 5 and a cut of 2, it is taken after the merge at 1.
        if (!fixed && g.distance >= cut) {
            fixed = true;
            out.population = current;
            if (!everyStep) out.recorded.push_back({g.distance, current});
        }
        auto& into = byNumber[Z(g.kept)];
        // Patches of the joined number take the kept number, and its list empties.
        for (int p : byNumber[Z(g.joined)]) current[Z(p)] = g.kept;
        into.insert(into.end(), byNumber[Z(g.joined)].begin(), byNumber[Z(g.joined)].end());
        std::vector<int>().swap(byNumber[Z(g.joined)]);
        if (everyStep) out.recorded.push_back({g.distance, current});
    }
    // When no merge reaches the cut, the final grouping stands and is recorded at the cut.
    if (!fixed) {
        out.population = current;
        if (!everyStep) out.recorded.push_back({cut, current});
    }
    return out;
}

// ------------------------------------------------------------ search

std::string TooManyPopulationsMessage(int g) {
    std::string m = "個体群の数（";
    AppendNumberText(m, g);
    m += "）が多すぎます．駆除の組合せを調べられるのは";
    AppendNumberText(m, kMaxPopulations);
    m += "個体群までです．グループ分け距離を大きくしてください";
    return m;
}

PatternSearchResult SearchPatterns(const OccupancyModel& model, const std::vector<std::vector<int>>& members,
                                   long long keep, long long iteration, long long generation,
                                   const std::string& patternPath, UniformSource& uniform, const Feedback& feedback) {
    PatternSearchResult out;
    const int G = static_cast<int>(members.size());
    // Capping G keeps the 1 << G count of patterns within range.
    if (G > kMaxPopulations) {
        out.ok = false;
        out.message = TooManyPopulationsMessage(G);
        return out;
    }
    const std::size_t n = Z(model.patches());
    std::vector<int> population(n, 0);
    std::vector<long long> size(Z(G) + 1, 0);
    for (int g = 1; g <= G; ++g) {
        for (int p : members[Z(g - 1)]) population[Z(p)] = g;
        size[Z(g)] = static_cast<long long>(members[Z(g - 1)].size());
    }
    auto stopped = [&out] {
        out.ok = false;
        out.message.clear();
        // Returns ok false with an empty message, which marks a stop rather than a failure.
        return std::move(out);
    };
    std::vector<int> hbt0(n, 0), hbt1(n, 0);
    for (std::size_t p = 0; p < n; ++p) hbt0[p] = population[p] > 0 ? 1 : 0;
    // The baseline B runs with every grouped patch occupied.
    if (!model.simulate(hbt0, hbt1, iteration, generation, out.baseline, uniform, feedback)) return stopped();
    const double B = out.baseline;

    TextWriter file;
    if (!file.open(patternPath)) {
        out.ok = false;
        out.message = CannotWriteMessage(patternPath);
        return out;
    }
    const std::int64_t total = std::int64_t{1} << G;
    // At most keep slots, and never more than the count of patterns.
    const std::size_t room = static_cast<std::size_t>(std::min<long long>(keep, total));
    std::vector<StrategySlot> slots;
    ProgressTicker ticker(feedback, "探索", "%", static_cast<double>(total));
    std::string line;
    for (std::int64_t P = 1; P <= total; ++P) {
        ticker.at(static_cast<double>(P));
        long long E = 0;
        for (int g = 1; g <= G; ++g)
            if ((P >> (g - 1)) & 1) E += size[Z(g)];
        // Bit g − 1 of P marks group g as eradicated; its patches start empty.
        for (std::size_t p = 0; p < n; ++p) hbt0[p] = population[p] > 0 && !((P >> (population[p] - 1)) & 1) ? 1 : 0;
        double F = 0;
        // The pattern file stays as it was: the writer is dropped uncommitted.
        if (feedback.stopRequested() || !model.simulate(hbt0, hbt1, iteration, generation, F, uniform, feedback))
            return stopped();

        // Each line holds F, B and E, then a 0/1 per group, then a 0/1 per patch marking
        // eradicated patches.
        line.clear();
        AppendNumberPrint(line, F);
        line += ',';
        AppendNumberPrint(line, B);
        line += ',';
        AppendNumberPrint(line, static_cast<double>(E));
        for (int g = 1; g <= G; ++g) line += (P >> (g - 1)) & 1 ? ", 1 " : ", 0 ";
        for (std::size_t p = 0; p < n; ++p)
            line += population[p] > 0 && ((P >> (population[p] - 1)) & 1) ? ", 1 " : ", 0 ";
        line += TextWriter::kLineEnd;
        file.write(line);

        if (E <= 0) continue;
        // The score is the drop in mean occupied patches per patch eradicated: B = 40, F = 10 and
        // E = 6 give 5.
        const double score = (B - F) / static_cast<double>(E);
        // The first kept slot with a smaller score; the free slots hold 0.
        auto at = std::find_if(slots.begin(), slots.end(), [&](const StrategySlot& s) { return s.score < score; });
        // With no smaller slot, a pattern is appended only when its score is positive and room
        // remains.
        if (at == slots.end() && !(score > 0 && slots.size() < room)) continue;
        slots.insert(at, StrategySlot{score, F, B, E, P});
        if (slots.size() > room) slots.pop_back();
    }
    if (!file.commit()) {
        out.ok = false;
        out.message = CannotWriteMessage(patternPath);
        return out;
    }
    // Pads to room entries with default slots.
    slots.resize(room);
    out.slots = std::move(slots);
    return out;
}

}  // namespace tv
