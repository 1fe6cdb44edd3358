#include "terrain/flow.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>

#include "core/category.h"
#include "core/numform.h"
#include "core/progress_ticker.h"
#include "terrain/columns.h"

namespace tv {

namespace {

const char* const kCycle = "水の移動が循環しているため計算できません";

// Index offsets of the eight neighbours (E, W, N, S, NE, SW, SE, NW) in a
// column-major grid of ny rows.
void DirectionOffsets(int ny, int off[8]) {
    off[kE] = ny;
    off[kW] = -ny;
    off[kN] = 1;
    off[kS] = -1;
    off[kNE] = ny + 1;
    off[kSW] = -ny - 1;
    off[kSE] = ny - 1;
    off[kNW] = -ny + 1;
}

// Interior flags of the grid.
std::vector<char> InteriorFlags(int nx, int ny) {
    std::vector<char> in(static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny), 0);
    for (int c = 2; c <= nx - 1; ++c)
        for (int r = 2; r <= ny - 1; ++r) in[static_cast<std::size_t>(c - 1) * ny + (r - 1)] = 1;
    return in;
}

// Areas while they are built: numbered by the order in which they opened
// (their "slot"); a merge retires the higher slot, and the numbers of the
// areas are their ranks among the slots still alive.
class AreaBuilder {
public:
    AreaBuilder(const Dem& dem, std::vector<double>& h, const std::vector<double>& shares, std::vector<int>& still)
        : dem_(dem),
          h_(h),
          still_(still),
          up_(h.size(), 0),
          mark_(h.size(), 0),
          pourMark_(h.size(), 0),
          outMark_(h.size(), 0) {
        const int ny = dem.ny;
        DirectionOffsets(ny, dirOff_);
        // Column offset -1..1 outer, row offset -1..1 inner.
        int k = 0;
        for (int dc = -1; dc <= 1; ++dc)
            for (int dr = -1; dr <= 1; ++dr)
                if (dc != 0 || dr != 0) ringOff_[k++] = dc * ny + dr;
        // Bit d of up_[x]: the neighbour in direction d passes water to x.
        for (int c = 2; c <= dem.nx - 1; ++c)
            for (int r = 2; r <= dem.ny - 1; ++r) {
                const std::size_t x = dem.idx(r, c);
                unsigned char m = 0;
                for (int d = 0; d < 8; ++d) {
                    const std::size_t y = static_cast<std::size_t>(static_cast<long long>(x) + dirOff_[d]);
                    if (shares[y * 8 + static_cast<std::size_t>(d ^ 1)] > 0) m |= static_cast<unsigned char>(1u << d);
                }
                up_[x] = m;
            }
        spill_.push_back(0);
        outlets_.emplace_back();
        cells_.emplace_back();
        alive_.push_back(0);
    }

    // Opens area n (its slot) from a still cell; false when it is one too many.
    bool open(int start, long long amax) {
        const int n = static_cast<int>(spill_.size());
        newStamp();
        list_.clear();
        traverse(start);
        if (n > amax) return false;
        spill_.push_back(0);
        outlets_.emplace_back();
        cells_.emplace_back();
        alive_.push_back(1);
        double m = spillLevel();
        findOutlets(n, m);
        if (h_[static_cast<std::size_t>(start)] > m) m = h_[static_cast<std::size_t>(start)];
        spill_[static_cast<std::size_t>(n)] = m;
        flood(n, m);
        return true;
    }

    // Merges areas that overflow into each other until no such pair is left.
    // The areas that have a partner are kept in an ordered set, so each
    // merge takes the pair that a search from area 1 would find first; after
    // a merge only the areas whose outlets or partners it touched are looked
    // at again.
    void mergeAll(const Feedback& progress) {
        const int slots = static_cast<int>(spill_.size()) - 1;
        owners_.assign(still_.size(), {});
        version_.assign(static_cast<std::size_t>(slots) + 1, 0);
        seen_.assign(static_cast<std::size_t>(slots) + 1, 0);
        alive_tree_.assign(static_cast<std::size_t>(slots) + 1, 0);
        for (std::size_t s = 1; s <= static_cast<std::size_t>(slots); ++s) {
            alive_tree_[s] += alive_[s];
            const std::size_t up = s + (s & (~s + 1));
            if (up <= static_cast<std::size_t>(slots)) alive_tree_[up] += alive_tree_[s];
        }
        for (int k = 1; k <= slots; ++k)
            for (int o : outlets_[static_cast<std::size_t>(k)]) owners_[static_cast<std::size_t>(o)].push_back({k, 0});
        for (int k = 1; k <= slots; ++k)
            if (partnerOf(k) != 0) paired_.insert(k);
        while (!paired_.empty()) {
            const int k = *paired_.begin();
            const int j = partnerOf(k);
            if (j == 0) {  // cannot happen while the set is exact
                paired_.erase(paired_.begin());
                continue;
            }
            merge(k, j, progress);
        }
    }

    // Final numbers: still-water numbers by rank, cells per area in
    // column-major order.
    void finish(FlowRouting& out) {
        std::vector<int> number(spill_.size(), 0);
        int n = 0;
        for (std::size_t s = 1; s < spill_.size(); ++s)
            if (alive_[s]) number[s] = ++n;
        out.areas = n;
        out.areaCells.assign(static_cast<std::size_t>(n) + 1, {});
        out.outlets.assign(static_cast<std::size_t>(n) + 1, {});
        out.spill.assign(static_cast<std::size_t>(n) + 1, 0.0);
        for (std::size_t s = 1; s < spill_.size(); ++s)
            if (alive_[s]) {
                out.outlets[static_cast<std::size_t>(number[s])] = outlets_[s];
                out.spill[static_cast<std::size_t>(number[s])] = spill_[s];
            }
        for (std::size_t i = 0; i < still_.size(); ++i) {
            int& s = still_[i];
            if (s > 0) {
                s = number[static_cast<std::size_t>(s)];
                out.areaCells[static_cast<std::size_t>(s)].push_back(static_cast<int>(i));
            }
        }
    }

private:
    void newStamp() { ++stamp_; }

    // Depth-first search upstream from `start` with the current stamp; the
    // start cell is appended when taken even when an earlier search of the
    // same stamp took it. `keyed`: each cell's first reach is noted.
    void traverse(int start, bool keyed = false) {
        stack_.clear();
        stack_.push_back(start);
        bool first = true;
        while (!stack_.empty()) {
            const int x = stack_.back();
            stack_.pop_back();
            if (first) {
                if (keyed && mark_[static_cast<std::size_t>(x)] != stamp_) key(x, start);
                mark_[static_cast<std::size_t>(x)] = stamp_;
                first = false;
            } else if (keyed) {
                key(x, start);
            }
            list_.push_back(x);
            for (unsigned m = up_[static_cast<std::size_t>(x)]; m != 0; m &= m - 1) {
                const int y = x + dirOff_[__builtin_ctz(m)];
                if (mark_[static_cast<std::size_t>(y)] == stamp_) continue;
                mark_[static_cast<std::size_t>(y)] = stamp_;
                stack_.push_back(y);
            }
        }
    }

    // First reach of x in the walk: the start it came from and its rank.
    void key(int x, int start) {
        walkStart_[static_cast<std::size_t>(x)] = start;
        walkRank_[static_cast<std::size_t>(x)] = rank_++;
    }

    // Lowest overflow level of the listed cells; fills the pour list.
    double spillLevel() {
        double m = 1E300;
        pours_.clear();
        ++pourStamp_;
        for (int x : list_) {
            const double hx = h_[static_cast<std::size_t>(x)];
            for (int off : ringOff_) {
                const int y = x + off;
                if (mark_[static_cast<std::size_t>(y)] == stamp_) continue;
                const double level = std::max(hx, h_[static_cast<std::size_t>(y)]);
                if (level < m) {
                    m = level;
                    pours_.clear();
                    ++pourStamp_;
                }
                if (level == m && pourMark_[static_cast<std::size_t>(x)] != pourStamp_) {
                    pourMark_[static_cast<std::size_t>(x)] = pourStamp_;
                    pours_.push_back(x);
                }
            }
        }
        return m;
    }

    void findOutlets(int n, double level) {
        std::vector<int>& out = outlets_[static_cast<std::size_t>(n)];
        out.clear();
        ++outStamp_;
        for (int x : pours_)
            for (int off : ringOff_) {
                const int y = x + off;
                const std::size_t yi = static_cast<std::size_t>(y);
                if (mark_[yi] == stamp_ || outMark_[yi] == outStamp_) continue;
                if (h_[yi] <= level) {
                    outMark_[yi] = outStamp_;
                    out.push_back(y);
                }
            }
    }

    void flood(int n, double level) {
        std::vector<int>& cells = cells_[static_cast<std::size_t>(n)];
        for (int x : list_)
            if (h_[static_cast<std::size_t>(x)] <= level && still_[static_cast<std::size_t>(x)] != n) {
                if (still_[static_cast<std::size_t>(x)] == hot_ && n != hot_) hot_ = 0;  // the kept area loses a cell
                still_[static_cast<std::size_t>(x)] = n;
                cells.push_back(x);
            }
    }

    // The cells of area n now, in column-major order (the list is tidied).
    std::vector<int>& currentCells(int n) {
        std::vector<int>& cells = cells_[static_cast<std::size_t>(n)];
        std::size_t k = 0, sortedPrefix = 0;
        bool sorted = true;
        for (int x : cells)
            if (still_[static_cast<std::size_t>(x)] == n) {
                if (sorted && k > 0 && x <= cells[k - 1]) {
                    sorted = false;
                    sortedPrefix = k;
                }
                cells[k++] = x;
            }
        cells.resize(k);
        if (!sorted) {
            // Cells appended since the last tidying follow a sorted prefix.
            std::sort(cells.begin() + static_cast<std::ptrdiff_t>(sortedPrefix), cells.end());
            std::inplace_merge(cells.begin(), cells.begin() + static_cast<std::ptrdiff_t>(sortedPrefix), cells.end());
            cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
        }
        return cells;
    }

    // The first area j (in the order of k's outlets) into which k overflows
    // and which overflows back into k; 0 when there is none.
    int partnerOf(int k) {
        ++seenStamp_;
        for (int o : outlets_[static_cast<std::size_t>(k)]) {
            const int j = still_[static_cast<std::size_t>(o)];
            if (j <= 0 || j == k || seen_[static_cast<std::size_t>(j)] == seenStamp_) continue;
            seen_[static_cast<std::size_t>(j)] = seenStamp_;
            if (overflowsInto(j, k)) return j;
        }
        return 0;
    }

    // Whether area j has an outlet in area k: from j's outlets or from k's
    // cells and the areas listing them as outlets, whichever list is shorter.
    bool overflowsInto(int j, int k) const {
        const std::vector<int>& outs = outlets_[static_cast<std::size_t>(j)];
        const std::vector<int>& cells = cells_[static_cast<std::size_t>(k)];
        if (outs.size() <= cells.size()) {
            for (int o : outs)
                if (still_[static_cast<std::size_t>(o)] == k) return true;
            return false;
        }
        const std::uint32_t v = version_[static_cast<std::size_t>(j)];
        for (int x : cells) {
            if (still_[static_cast<std::size_t>(x)] != k) continue;
            for (const Owner& w : owners_[static_cast<std::size_t>(x)])
                if (w.area == j && w.version == v) return true;
        }
        return false;
    }

    void setOutlets(int n, double level) {
        findOutlets(n, level);
        const std::uint32_t v = ++version_[static_cast<std::size_t>(n)];
        for (int o : outlets_[static_cast<std::size_t>(n)]) owners_[static_cast<std::size_t>(o)].push_back({n, v});
    }

    // The number an area would have now: the areas alive up to its slot,
    // counted in a Fenwick tree over the slots.
    int numberOf(int slot) const {
        int n = 0;
        for (int s = slot; s > 0; s -= s & -s) n += alive_tree_[static_cast<std::size_t>(s)];
        return n;
    }

    void retire(int slot) {
        alive_[static_cast<std::size_t>(slot)] = 0;
        for (std::size_t s = static_cast<std::size_t>(slot); s < alive_tree_.size(); s += s & (~s + 1))
            --alive_tree_[s];
    }

    void merge(int a, int b, const Feedback& progress) {
        const int low = std::min(a, b), high = std::max(a, b);
        if (progress) progress("止水域の連結　" + NumberText(numberOf(low)) + "と" + NumberText(numberOf(high)));
        // Areas whose pairs may change: the partners before and after, the
        // owners of outlets whose cells change their area.
        affected_.clear();
        for (int n : {low, high})
            for (int o : outlets_[static_cast<std::size_t>(n)])
                affected_.push_back(still_[static_cast<std::size_t>(o)]);
        const double level = std::max(spill_[static_cast<std::size_t>(low)], spill_[static_cast<std::size_t>(high)]);
        spill_[static_cast<std::size_t>(low)] = spill_[static_cast<std::size_t>(high)] = level;
        std::vector<int>& moved = currentCells(high);
        if (high == hot_) hot_ = 0;
        const bool quick = extend(low, moved);
        for (int x : moved) {
            still_[static_cast<std::size_t>(x)] = low;
            changed(x);
        }
        // The cells join low's list unsorted; it is put in order when a walk
        // from all of them needs it.
        std::vector<int>& lowList = cells_[static_cast<std::size_t>(low)];
        lowList.insert(lowList.end(), moved.begin(), moved.end());
        moved.clear();
        moved.shrink_to_fit();
        outlets_[static_cast<std::size_t>(high)].clear();
        retire(high);
        paired_.erase(high);

        double& sl = spill_[static_cast<std::size_t>(low)];
        if (quick) {
            // The catchment grew by the side walk alone; the cells to flood
            // are among the new ones and those above the last level.
            for (int x : sideList_) mark_[static_cast<std::size_t>(x)] = stamp_;
            list_.swap(sideList_);
            if (hotLevel_ > sl) sl = hotLevel_;
            setOutlets(low, sl);
            auto higher = [&](int a, int b) {
                return h_[static_cast<std::size_t>(a)] > h_[static_cast<std::size_t>(b)];
            };
            const std::size_t fresh = list_.size();
            for (std::size_t k = 0; k < fresh; ++k)
                if (h_[static_cast<std::size_t>(list_[k])] > sl) {
                    hotAbove_.push_back(list_[k]);
                    std::push_heap(hotAbove_.begin(), hotAbove_.end(), higher);
                }
            while (!hotAbove_.empty() && h_[static_cast<std::size_t>(hotAbove_.front())] <= sl) {
                list_.push_back(hotAbove_.front());
                std::pop_heap(hotAbove_.begin(), hotAbove_.end(), higher);
                hotAbove_.pop_back();
            }
        } else {
            // New catchment of low from every one of its cells.
            newStamp();
            list_.clear();
            rank_ = 0;
            if (walkStart_.empty()) {
                const std::size_t n = still_.size();
                walkStart_.assign(n, 0);
                walkRank_.assign(n, 0);
                side_.assign(n, 0);
                sideStart_.assign(n, 0);
                sideRank_.assign(n, 0);
            }
            for (int s : currentCells(low)) traverse(s, true);
            hotLevel_ = spillLevel();
            if (hotLevel_ > sl) sl = hotLevel_;
            setOutlets(low, sl);
            hot_ = low;
            hotStamp_ = stamp_;
            hotPours_ = pours_;
            hotAbove_.clear();
            for (int x : list_)
                if (h_[static_cast<std::size_t>(x)] > sl) hotAbove_.push_back(x);
            std::make_heap(hotAbove_.begin(), hotAbove_.end(), [&](int a, int b) {
                return h_[static_cast<std::size_t>(a)] > h_[static_cast<std::size_t>(b)];
            });
            edges_.clear();
            for (int x : list_) {
                const double hx = h_[static_cast<std::size_t>(x)];
                for (int off : ringOff_) {
                    const int y = x + off;
                    if (mark_[static_cast<std::size_t>(y)] != stamp_)
                        edges_.push_back({std::max(hx, h_[static_cast<std::size_t>(y)]), x, y});
                }
            }
            std::make_heap(edges_.begin(), edges_.end(), Edge::Later);
        }
        taken_.clear();
        for (int x : list_)
            if (h_[static_cast<std::size_t>(x)] <= sl && still_[static_cast<std::size_t>(x)] != low) {
                affected_.push_back(still_[static_cast<std::size_t>(x)]);  // the area losing the cell
                changed(x);
                taken_.push_back(x);
            }
        flood(low, sl);
        if (hot_ == low) rekey();

        affected_.push_back(low);
        for (int o : outlets_[static_cast<std::size_t>(low)]) affected_.push_back(still_[static_cast<std::size_t>(o)]);
        std::sort(affected_.begin(), affected_.end());
        affected_.erase(std::unique(affected_.begin(), affected_.end()), affected_.end());
        for (int k : affected_) {
            if (k <= 0 || !alive_[static_cast<std::size_t>(k)]) continue;
            if (partnerOf(k) != 0) paired_.insert(k);
            else paired_.erase(k);
        }
    }

    // Merging `cells` (sorted) into the area whose walk is kept: walks upstream
    // from them alone and, when the kept walk and this one settle the merged
    // area's overflow level, its pours and their order, leaves the pours in
    // pours_, the level in hotLevel_ and the new cells of the catchment in
    // sideList_ and returns true. A cell's place in the merged walk is decided
    // by the first start (in cell order) whose walk reaches it, then by its
    // rank in that start's walk; the kept walk and the side walk share no start.
    bool extend(int low, const std::vector<int>& cells) {
        if (low != hot_ || hot_ == 0 || stamp_ != hotStamp_) return false;
        ++sideStamp_;
        sideList_.clear();
        sideAll_.clear();
        for (int s : cells) {
            if (side_[static_cast<std::size_t>(s)] == sideStamp_) continue;  // reached from an earlier start
            side_[static_cast<std::size_t>(s)] = sideStamp_;
            walkUp(
                s,
                [&](int y) {
                    if (side_[static_cast<std::size_t>(y)] == sideStamp_) return false;
                    side_[static_cast<std::size_t>(y)] = sideStamp_;
                    return true;
                },
                [&](int x) {
                    sideStart_[static_cast<std::size_t>(x)] = s;
                    sideRank_[static_cast<std::size_t>(x)] = static_cast<std::uint32_t>(sideAll_.size());
                    sideAll_.push_back(x);
                    if (mark_[static_cast<std::size_t>(x)] != stamp_) sideList_.push_back(x);
                });
        }
        auto inside = [&](int y) {
            return mark_[static_cast<std::size_t>(y)] == stamp_ || side_[static_cast<std::size_t>(y)] == sideStamp_;
        };
        // Pours of the kept walk that still overflow at its level.
        const double old = hotLevel_;
        std::vector<int>& cand = candidates_;
        cand.clear();
        for (int x : hotPours_) {
            const double hx = h_[static_cast<std::size_t>(x)];
            for (int off : ringOff_) {
                const int y = x + off;
                if (!inside(y) && std::max(hx, h_[static_cast<std::size_t>(y)]) == old) {
                    cand.push_back(x);
                    break;
                }
            }
        }
        // The new cells' lowest overflow; their overflows join the heap.
        double m = 1E300;
        std::vector<int>& fresh = freshPours_;
        fresh.clear();
        for (int x : sideList_) {
            const double hx = h_[static_cast<std::size_t>(x)];
            bool pour = false;
            for (int off : ringOff_) {
                const int y = x + off;
                if (inside(y)) continue;
                const double lv = std::max(hx, h_[static_cast<std::size_t>(y)]);
                edges_.push_back({lv, x, y});
                std::push_heap(edges_.begin(), edges_.end(), Edge::Later);
                if (lv < m) {
                    m = lv;
                    fresh.clear();
                    pour = false;
                }
                if (lv == m) pour = true;
            }
            if (pour) fresh.push_back(x);
        }
        double level2 = m;
        if (!cand.empty()) {
            if (m > old) fresh.clear();
            if (m < old) cand.clear();
            if (m >= old) level2 = old;
            for (int x : fresh) cand.push_back(x);
        } else if (m <= old) {
            // Every old overflow lies above the kept level: the new cells pour.
            cand.swap(fresh);
        } else {
            // No pour of the kept walk is left and the new cells overflow
            // higher: the lowest overflow of the whole catchment comes from
            // the heap, which holds every overflow of its cells.
            auto pop = [&] {
                std::pop_heap(edges_.begin(), edges_.end(), Edge::Later);
                edges_.pop_back();
            };
            while (!edges_.empty() && inside(edges_.front().y)) pop();
            level2 = edges_.empty() ? 1E300 : edges_.front().level;
            held_.clear();
            ++pourStamp_;
            while (!edges_.empty() && edges_.front().level == level2) {
                const Edge e = edges_.front();
                pop();
                if (inside(e.y)) continue;
                held_.push_back(e);
                if (pourMark_[static_cast<std::size_t>(e.x)] != pourStamp_) {
                    pourMark_[static_cast<std::size_t>(e.x)] = pourStamp_;
                    cand.push_back(e.x);
                }
            }
            for (const Edge& e : held_) {
                edges_.push_back(e);
                std::push_heap(edges_.begin(), edges_.end(), Edge::Later);
            }
        }
        // Keys of the merged walk.
        auto keyOf = [&](int x) {
            const std::size_t i = static_cast<std::size_t>(x);
            const bool kept = mark_[i] == stamp_, side = side_[i] == sideStamp_;
            if (kept && (!side || walkStart_[i] < sideStart_[i]))
                return std::pair<int, std::uint32_t>(walkStart_[i], walkRank_[i]);
            return std::pair<int, std::uint32_t>(sideStart_[i], sideRank_[i]);
        };
        std::sort(cand.begin(), cand.end(), [&](int a, int b) { return keyOf(a) < keyOf(b); });
        // The merged walk's keys are kept for the next merge.
        for (int x : sideAll_) {
            const std::size_t i = static_cast<std::size_t>(x);
            if (mark_[i] != stamp_ || sideStart_[i] < walkStart_[i]) {
                walkStart_[i] = sideStart_[i];
                walkRank_[i] = sideRank_[i];
            }
        }
        pours_ = cand;
        hotPours_ = cand;
        hotLevel_ = level2;
        return true;
    }

    // The cells just flooded start walks of their own in the next merge: a
    // cell that one of them reaches before the start that reaches it now
    // takes its key from that walk. Starts are taken in cell order, and a
    // walk stops at cells reached from a lower start.
    void rekey() {
        std::sort(taken_.begin(), taken_.end());
        for (int c : taken_) {
            if (walkStart_[static_cast<std::size_t>(c)] < c) continue;
            std::uint32_t r = 0;
            walkStart_[static_cast<std::size_t>(c)] = c;
            walkUp(
                c,
                [&](int y) {
                    if (walkStart_[static_cast<std::size_t>(y)] <= c) return false;
                    walkStart_[static_cast<std::size_t>(y)] = c;
                    return true;
                },
                [&](int x) { walkRank_[static_cast<std::size_t>(x)] = r++; });
        }
    }

    // Depth-first walk upstream from `start` in the order of traverse():
    // `visit` sees each cell taken, `take` marks a neighbour and says whether
    // it is taken.
    template <class Take, class Visit>
    void walkUp(int start, Take take, Visit visit) {
        stack_.clear();
        stack_.push_back(start);
        while (!stack_.empty()) {
            const int x = stack_.back();
            stack_.pop_back();
            visit(x);
            for (unsigned m = up_[static_cast<std::size_t>(x)]; m != 0; m &= m - 1) {
                const int y = x + dirOff_[__builtin_ctz(m)];
                if (take(y)) stack_.push_back(y);
            }
        }
    }

    // A cell changes its area: every area with an outlet there is looked at again.
    void changed(int x) {
        for (const Owner& w : owners_[static_cast<std::size_t>(x)]) affected_.push_back(w.area);
    }

    const Dem& dem_;
    std::vector<double>& h_;
    std::vector<int>& still_;
    std::vector<unsigned char> up_;
    std::vector<std::uint32_t> mark_, pourMark_, outMark_;
    std::uint32_t stamp_ = 0, pourStamp_ = 0, outStamp_ = 0;
    int dirOff_[8];
    int ringOff_[8];
    std::vector<int> stack_, list_, pours_;
    std::vector<double> spill_;
    std::vector<std::vector<int>> outlets_;
    std::vector<std::vector<int>> cells_;
    std::vector<char> alive_;
    std::vector<int> alive_tree_;
    // Areas listing the cell as an outlet, with the version of their outlets
    // then (an older version is stale).
    struct Owner {
        int area;
        std::uint32_t version;
    };
    std::vector<std::vector<Owner>> owners_;
    std::vector<std::uint32_t> version_;  // per area, bumped when its outlets are found again
    std::vector<std::uint32_t> seen_;     // areas looked at by the current partner search
    std::uint32_t seenStamp_ = 0;
    std::set<int> paired_;  // areas with a partner to merge with
    std::vector<int> affected_;
    // The last full walk of a merged area (hot_, 0 for none): its stamp, its
    // pours and lowest overflow level, and the level up to which its
    // catchment is flooded; per cell the start that first reached it and its
    // rank. Kept while the area's starts are its cells.
    std::vector<int> walkStart_;
    std::vector<std::uint32_t> walkRank_;
    std::uint32_t rank_ = 0;
    int hot_ = 0;
    std::uint32_t hotStamp_ = 0;
    double hotLevel_ = 0;
    std::vector<int> hotPours_;
    std::vector<int> hotAbove_;  // cells of its catchment above its level, a heap on the height
    std::vector<int> taken_;     // cells flooded by the last merge
    // An overflow from cell x of the catchment over y outside it at `level`;
    // the heap holds every one (those whose y has since joined are dropped
    // when met).
    struct Edge {
        double level;
        int x, y;
        static bool Later(const Edge& a, const Edge& b) { return a.level > b.level; }
    };
    std::vector<Edge> edges_, held_;
    // The side walk from the cells merged in.
    std::vector<std::uint32_t> side_;
    std::uint32_t sideStamp_ = 0;
    std::vector<int> sideStart_;
    std::vector<std::uint32_t> sideRank_;
    std::vector<int> sideList_, sideAll_, candidates_, freshPours_;
};

}  // namespace

long long StillAreaLimit(int nx, int ny, double percent) {
    const long long n = RoundHalfEvenInt(static_cast<double>(nx) * static_cast<double>(ny) * percent / 100);
    return std::max<long long>(1000, n);
}

std::vector<double> FlowBearing(const Dem& dem) {
    std::vector<double> b(dem.size(), 0.0);
    const std::size_t ny = static_cast<std::size_t>(dem.ny);
    const double twoPi = kPi + kPi;
    for (int c = 2; c <= dem.nx - 1; ++c)
        for (int r = 2; r <= dem.ny - 1; ++r) {
            const std::size_t i = dem.idx(r, c);
            const double p = (dem.h[i + ny] - dem.h[i - ny]) / (2 * dem.dx);
            const double q = (dem.h[i + 1] - dem.h[i - 1]) / (2 * dem.dy);
            double v = kPi / 2 - atn2(-p, -q);
            if (v < 0) v += twoPi;
            if (v > twoPi) v -= twoPi;
            b[i] = v;
        }
    return b;
}

FlowStatus RouteFlow(const Dem& dem, long long amax, FlowRouting& out, const Feedback& progress) {
    const int nx = dem.nx, ny = dem.ny;
    const std::size_t n = dem.size();
    const std::size_t sny = static_cast<std::size_t>(ny);
    out = FlowRouting{};
    out.nx = nx;
    out.ny = ny;
    if (progress) progress("集水面積");

    // Normal components.
    std::vector<double> nxv(n, 0.0), nyv(n, 0.0), nav(n, 0.0), nbv(n, 0.0);
    const double diag = std::sqrt(dem.dx * dem.dx + dem.dy * dem.dy);
    for (int c = 2; c <= nx - 1; ++c) {
        ColumnProgress(progress, "傾斜計算", c, nx);
        for (int r = 2; r <= ny - 1; ++r) {
            const std::size_t i = dem.idx(r, c);
            const double p = (dem.h[i + sny] - dem.h[i - sny]) / (2 * dem.dx);
            const double q = (dem.h[i + 1] - dem.h[i - 1]) / (2 * dem.dy);
            const double k = std::sqrt(1 + p * p + q * q);
            nxv[i] = -p / k;
            nyv[i] = -q / k;
            const double a = -(dem.h[i + sny + 1] - dem.h[i - sny - 1]) / (2 * diag);
            const double b = -(dem.h[i - sny + 1] - dem.h[i + sny - 1]) / (2 * diag);
            const double kd = std::sqrt(1 + a * a + b * b);
            nav[i] = a / kd;
            nbv[i] = b / kd;
        }
    }
    std::vector<double> h = dem.h;
    const std::vector<char> inside = InteriorFlags(nx, ny);
    for (std::size_t i = 0; i < n; ++i)
        if (!inside[i]) h[i] = -1E300;

    // Shares, 8 per cell.
    std::vector<double>& sh = out.shares;
    sh.assign(n * 8, 0.0);
    int off[8];
    DirectionOffsets(ny, off);
    auto lower = [&](std::size_t i, int d) {
        return h[i] > h[static_cast<std::size_t>(static_cast<long long>(i) + off[d])];
    };
    for (int c = 2; c <= nx - 1; ++c) {
        ColumnProgress(progress, "セル移動計算", c, nx);
        for (int r = 2; r <= ny - 1; ++r) {
            const std::size_t i = dem.idx(r, c);
            double* s = &sh[i * 8];
            const double vx = nxv[i], vy = nyv[i];
            if (vx == 0 && vy == 0) continue;
            if (vx == 0) {
                s[vy > 0 ? kN : kS] = 1;
            } else if (vy == 0) {
                s[vx > 0 ? kE : kW] = 1;
            } else {
                const int X = vx > 0 ? kE : kW;
                const int Y = vy > 0 ? kN : kS;
                const double t = std::fabs(vy / vx);
                if (t <= dem.dy / dem.dx) {
                    s[Y] = dem.dx * t / (2 * dem.dy);
                    s[X] = 1 - s[Y];
                } else {
                    s[X] = dem.dy / (2 * dem.dx * t);
                    s[Y] = 1 - s[X];
                }
            }
            for (int d = kE; d <= kS; ++d)
                if (!lower(i, d)) s[d] = 0;
            const double sum = s[kE] + s[kW] + s[kN] + s[kS];
            if (sum > 0)
                for (int d = kE; d <= kS; ++d) s[d] /= sum;
        }
    }
    for (int c = 2; c <= nx - 1; ++c) {
        ColumnProgress(progress, "斜移動計算", c, nx);
        for (int r = 2; r <= ny - 1; ++r) {
            const std::size_t i = dem.idx(r, c);
            double* s = &sh[i * 8];
            if (s[kE] != 0 || s[kW] != 0 || s[kN] != 0 || s[kS] != 0) continue;
            const double a = nav[i], b = nbv[i];
            if (a > 0) s[kNE] = 1;
            if (a < 0) s[kSW] = 1;
            if (b > 0) s[kNW] = 1;
            if (b < 0) s[kSE] = 1;
            for (int d = kNE; d <= kNW; ++d)
                if (!lower(i, d)) s[d] = 0;
            const bool onA = s[kNE] > 0 || s[kSW] > 0;
            const bool onB = s[kNW] > 0 || s[kSE] > 0;
            if (onA && onB) {
                if (std::fabs(a) > std::fabs(b)) {
                    s[kNW] = s[kSE] = 0;
                } else if (std::fabs(b) > std::fabs(a)) {
                    s[kNE] = s[kSW] = 0;
                } else {
                    for (int d = kNE; d <= kNW; ++d)
                        if (s[d] > 0) s[d] = 0.5;
                }
            }
        }
    }

    // Still cells.
    std::vector<int>& still = out.still;
    still.assign(n, 0);
    for (std::size_t i = 0; i < n; ++i) {
        if (!inside[i]) continue;
        const double* s = &sh[i * 8];
        bool any = false;
        for (int d = 0; d < 8; ++d) any = any || s[d] != 0;
        if (!any) still[i] = -1;
    }

    // Flat links between level still cells.
    auto levelStill = [&](std::size_t i) { return still[i] == -1 && nxv[i] == 0 && nyv[i] == 0; };
    for (int c = 2; c <= nx - 1; ++c) {
        ColumnProgress(progress, "平坦止水", c, nx);
        for (int r = 2; r <= ny - 1; ++r) {
            const std::size_t i = dem.idx(r, c);
            if (!levelStill(i)) continue;
            int m = 0;
            bool link[8] = {};
            for (int d = 0; d < 8; ++d) {
                const std::size_t j = static_cast<std::size_t>(static_cast<long long>(i) + off[d]);
                if (levelStill(j) && h[j] == h[i]) {
                    link[d] = true;
                    ++m;
                }
            }
            for (int d = 0; d < 8; ++d)
                if (link[d]) sh[i * 8 + static_cast<std::size_t>(d)] = 1.0 / m;
        }
    }

    // Still-water areas.
    AreaBuilder areas(dem, h, sh, still);
    for (int c = 2; c <= nx - 1; ++c) {
        ColumnProgress(progress, "止水域の集水範囲", c, nx);
        for (int r = 2; r <= ny - 1; ++r) {
            const std::size_t i = dem.idx(r, c);
            if (still[i] != -1) continue;
            if (!areas.open(static_cast<int>(i), amax)) return {false, "止水域が広すぎます"};
        }
    }
    areas.mergeAll(progress);
    areas.finish(out);

    // Moves in record order.
    out.moves.clear();
    out.fromStart.assign(n + 1, 0);
    static const int kOrder[8] = {kW, kE, kS, kN, kSW, kNE, kNW, kSE};
    auto destination = [&](int y) {
        const int t = still[static_cast<std::size_t>(y)];
        return t > 0 ? -t : y;
    };
    for (int c = 1; c <= nx; ++c) {
        if (c >= 2 && c <= nx - 1) ColumnProgress(progress, "移動情報格納", c, nx);
        for (int r = 1; r <= ny; ++r) {
            const std::size_t i = dem.idx(r, c);
            out.fromStart[i] = out.moves.size();
            if (!inside[i]) continue;
            const int k = still[i];
            if (k == 0) {
                for (int d : kOrder) {
                    const double f = sh[i * 8 + static_cast<std::size_t>(d)];
                    if (f > 0) out.moves.push_back({static_cast<int>(i), destination(static_cast<int>(i) + off[d]), f});
                }
            }
        }
    }
    out.fromStart[n] = out.moves.size();
    out.areaMoves.clear();
    out.areaStart.assign(static_cast<std::size_t>(out.areas) + 2, 0);
    for (int k = 1; k <= out.areas; ++k) {
        out.areaStart[static_cast<std::size_t>(k)] = out.areaMoves.size();
        const std::vector<int>& outs = out.outlets[static_cast<std::size_t>(k)];
        const double q = static_cast<double>(outs.size());
        const double a = static_cast<double>(out.areaCells[static_cast<std::size_t>(k)].size());
        const double f = 1 / (q * a);
        for (int o : outs) out.areaMoves.push_back({-k, destination(o), f});
    }
    out.areaStart[static_cast<std::size_t>(out.areas) + 1] = out.areaMoves.size();
    return {};
}

// ------------------------------------------------------------------ passes

namespace {

// The repeated passes of water along the moves. Active cells are those whose
// current value is not 0, kept in a bit set; each pass takes them in cell
// order, so every destination receives its additions in record order.
class Passes {
public:
    Passes(const FlowRouting& fr, const std::vector<char>& inside) : fr_(fr), inside_(inside) {}

    // Downstream passes: next(to) += current(from) * f. `current` holds the
    // starting values; every pass adds next to acc. False when the passes do
    // not end.
    bool forward(std::vector<double>& current, std::vector<double>& acc, const std::string& phase,
                 const Feedback& progress) {
        long long count = start(current);
        long long pass = 0;
        while (count > 0) {
            if (++pass > interiorCells_) return finish(current, false);
            auto send = [&](const FlowMove& m, double water) {
                if (m.to >= 0) {
                    const std::size_t t = static_cast<std::size_t>(m.to);
                    if (!inside_[t]) return;
                    touch(t);
                    next_[t] += water;
                } else {
                    const std::size_t a = static_cast<std::size_t>(-m.to);
                    if (!areaTouched_[a]) {
                        areaTouched_[a] = 1;
                        areasHit_.push_back(static_cast<int>(a));
                    }
                    areaNext_[a] += water;
                }
            };
            forEachActive([&](std::size_t x) {
                const double cx = current[x];
                if (const int k = fr_.still[x]; k > 0) {
                    // The cell's share for each outlet, gathered over the area.
                    const std::size_t b = fr_.areaStart[static_cast<std::size_t>(k)];
                    if (b == fr_.areaStart[static_cast<std::size_t>(k) + 1]) return;
                    if (!areaOutHit_[static_cast<std::size_t>(k)]) {
                        areaOutHit_[static_cast<std::size_t>(k)] = 1;
                        areasOut_.push_back(k);
                    }
                    areaOut_[static_cast<std::size_t>(k)] += cx * fr_.areaMoves[b].f;
                    return;
                }
                const std::size_t e = fr_.fromStart[x + 1];
                for (std::size_t k = fr_.fromStart[x]; k < e; ++k) send(fr_.moves[k], cx * fr_.moves[k].f);
            });
            for (int k : areasOut_) {
                const double water = areaOut_[static_cast<std::size_t>(k)];
                for (std::size_t r = fr_.areaStart[static_cast<std::size_t>(k)];
                     r < fr_.areaStart[static_cast<std::size_t>(k) + 1]; ++r)
                    send(fr_.areaMoves[r], water);
                areaOut_[static_cast<std::size_t>(k)] = 0;
                areaOutHit_[static_cast<std::size_t>(k)] = 0;
            }
            areasOut_.clear();
            for (int a : areasHit_) {
                const double v = areaNext_[static_cast<std::size_t>(a)];
                for (int z : fr_.areaCells[static_cast<std::size_t>(a)]) {
                    touch(static_cast<std::size_t>(z));
                    next_[static_cast<std::size_t>(z)] = v;
                }
                areaNext_[static_cast<std::size_t>(a)] = 0;
                areaTouched_[static_cast<std::size_t>(a)] = 0;
            }
            areasHit_.clear();
            count = settle(current, acc);
            if (progress)
                progress(phase + NumberText(static_cast<double>(pass)) + "回　有水セル" +
                         NumberText(static_cast<double>(count)));
        }
        return finish(current, true);
    }

    // Upstream passes over incoming records: next(from) += current(to) *
    // weight(record, to), the destinations taken in cell order and the records
    // into each in record order. weight returns false for a record left out.
    template <class Weight>
    bool backward(std::vector<double>& current, std::vector<double>& acc, const std::string& phase,
                  const Feedback& progress, long long count, Weight weight) {
        buildIncoming();
        start(current);
        long long pass = 0;
        while (count > 0) {
            if (++pass > interiorCells_) return finish(current, false);
            forEachActive([&](std::size_t z) {
                const double cz = current[z];
                const std::size_t key = keyOfCell(z);
                for (std::size_t k = inStart_[key]; k < inStart_[key + 1]; ++k)
                    forEachSource(record(inRec_[k]), [&](const FlowMove& m) {
                        double w;
                        if (!weight(m, static_cast<int>(z), w)) return;
                        touch(static_cast<std::size_t>(m.from));
                        next_[static_cast<std::size_t>(m.from)] += cz * w;
                    });
            });
            count = settle(current, acc);
            if (progress)
                progress(phase + NumberText(static_cast<double>(pass)) + "回　有水セル" +
                         NumberText(static_cast<double>(count)));
        }
        return finish(current, true);
    }

    // Incoming records of cell z (or of its area), in record order, a move
    // of an area's cells given once per cell of the area.
    template <class Fn>
    void forEachIncoming(int z, Fn fn) {
        buildIncoming();
        const std::size_t key = keyOfCell(static_cast<std::size_t>(z));
        for (std::size_t k = inStart_[key]; k < inStart_[key + 1]; ++k) forEachSource(record(inRec_[k]), fn);
    }

    // The move m itself, or for a move of an area's cells the same move from
    // each of them in cell order.
    template <class Fn>
    void forEachSource(const FlowMove& m, Fn&& fn) const {
        if (m.from >= 0) {
            fn(m);
            return;
        }
        for (int x : fr_.areaCells[static_cast<std::size_t>(-m.from)]) fn(FlowMove{x, m.to, m.f});
    }

private:
    const FlowMove& record(std::size_t r) const {
        return r < fr_.moves.size() ? fr_.moves[r] : fr_.areaMoves[r - fr_.moves.size()];
    }

    std::size_t cellCount() const { return fr_.still.size(); }
    std::size_t keyOfCell(std::size_t z) const {
        const int a = fr_.still[z];
        return a > 0 ? cellCount() + static_cast<std::size_t>(a) : z;
    }

    void touch(std::size_t x) { nextBits_[x >> 6] |= std::uint64_t{1} << (x & 63); }

    template <class Fn>
    void forEachActive(Fn fn) {
        for (std::size_t w = 0; w < words_; ++w)
            for (std::uint64_t b = curBits_[w]; b != 0; b &= b - 1)
                fn(w * 64 + static_cast<std::size_t>(__builtin_ctzll(b)));
    }

    // The grids of the passes, made when the first passes start.
    void allocate() {
        if (words_ != 0 || fr_.still.empty()) return;
        const std::size_t n = fr_.still.size();
        next_.assign(n, 0.0);
        words_ = (n + 63) / 64;
        curBits_.assign(words_, 0);
        nextBits_.assign(words_, 0);
        areaNext_.assign(static_cast<std::size_t>(fr_.areas) + 1, 0.0);
        areaTouched_.assign(static_cast<std::size_t>(fr_.areas) + 1, 0);
        areaOut_.assign(static_cast<std::size_t>(fr_.areas) + 1, 0.0);
        areaOutHit_.assign(static_cast<std::size_t>(fr_.areas) + 1, 0);
        interiorCells_ = 0;
        for (char c : inside_) interiorCells_ += c;
    }

    // The active set from the starting values; the number of cells above 0.
    long long start(const std::vector<double>& current) {
        allocate();
        std::fill(curBits_.begin(), curBits_.end(), 0);
        long long count = 0;
        for (std::size_t i = 0; i < current.size(); ++i)
            if (inside_[i] && current[i] != 0) {
                curBits_[i >> 6] |= std::uint64_t{1} << (i & 63);
                count += current[i] > 0;
            }
        return count;
    }

    // End of a pass: acc += next, current = next, next = 0 over the cells
    // that received something; returns the number of cells with next > 0.
    long long settle(std::vector<double>& current, std::vector<double>& acc) {
        forEachActive([&](std::size_t x) { current[x] = 0; });
        long long count = 0;
        for (std::size_t w = 0; w < words_; ++w) {
            std::uint64_t bits = nextBits_[w];
            for (std::uint64_t b = bits; b != 0; b &= b - 1) {
                const std::size_t i = w * 64 + static_cast<std::size_t>(__builtin_ctzll(b));
                const double v = next_[i];
                next_[i] = 0;
                if (v == 0) {
                    bits &= ~(std::uint64_t{1} << (i & 63));
                    continue;
                }
                count += v > 0;
                acc[i] += v;
                current[i] = v;
            }
            curBits_[w] = bits;
            nextBits_[w] = 0;
        }
        return count;
    }

    bool finish(std::vector<double>& current, bool ok) {
        forEachActive([&](std::size_t x) { current[x] = 0; });
        std::fill(curBits_.begin(), curBits_.end(), 0);
        for (std::size_t w = 0; w < words_; ++w)
            for (std::uint64_t b = nextBits_[w]; b != 0; b &= b - 1)
                next_[w * 64 + static_cast<std::size_t>(__builtin_ctzll(b))] = 0;
        std::fill(nextBits_.begin(), nextBits_.end(), 0);
        return ok;
    }

    void buildIncoming() {
        if (!inStart_.empty()) return;
        const std::size_t keys = cellCount() + static_cast<std::size_t>(fr_.areas) + 1;
        inStart_.assign(keys + 1, 0);
        auto keyOf = [&](const FlowMove& m) {
            return m.to >= 0 ? static_cast<std::size_t>(m.to) : cellCount() + static_cast<std::size_t>(-m.to);
        };
        const std::size_t records = fr_.moves.size() + fr_.areaMoves.size();
        for (std::size_t r = 0; r < records; ++r) ++inStart_[keyOf(record(r)) + 1];
        for (std::size_t k = 0; k < keys; ++k) inStart_[k + 1] += inStart_[k];
        inRec_.assign(records, 0);
        std::vector<std::size_t> fill(inStart_.begin(), inStart_.end() - 1);
        for (std::size_t r = 0; r < records; ++r) inRec_[fill[keyOf(record(r))]++] = r;
    }

    const FlowRouting& fr_;
    const std::vector<char>& inside_;
    long long interiorCells_ = 0;
    std::vector<double> next_;
    std::size_t words_ = 0;
    std::vector<std::uint64_t> curBits_, nextBits_;
    std::vector<double> areaNext_;
    std::vector<char> areaTouched_;
    std::vector<int> areasHit_;
    std::vector<double> areaOut_;
    std::vector<char> areaOutHit_;
    std::vector<int> areasOut_;
    // Records into each key: index r < moves.size() for moves[r], else
    // areaMoves[r - moves.size()].
    std::vector<std::size_t> inStart_, inRec_;
};

// Values that the single pass may carry: finite and >= 0 on the interior.
bool NonNegativeInside(const std::vector<double>& v, const std::vector<char>& inside) {
    for (std::size_t i = 0; i < v.size(); ++i)
        if (inside[i] && !(v[i] >= 0 && std::isfinite(v[i]))) return false;
    return true;
}

// Progress of a single pass over the nodes, as a percentage of them.
class NodeProgress {
public:
    NodeProgress(const Feedback& progress, const std::string& phase, std::size_t nodes)
        : ticker_(progress, phase, "%", static_cast<double>(nodes)) {}
    void at(std::size_t i) {
        if ((i & 4095) == 0) ticker_.at(static_cast<double>(i));
    }
    void finish() { ticker_.finish(); }

private:
    ProgressTicker ticker_;
};

// Downstream in one pass: acc holds the starting values (the interior cells'
// own water) and receives every cell's water that passed it, as the forward
// passes add it up. What flows into an area and what an area gathers from
// its cells are summed in extended precision: an area may have hundreds of
// thousands of cells, and so the sums stay within rounding of the passes'.
void ForwardInOrder(const FlowRouting& fr, const FlowOrder& order, const std::vector<char>& inside,
                    std::vector<double>& acc, const std::string& phase, const Feedback& progress) {
    std::vector<long double> areaIn(static_cast<std::size_t>(fr.areas) + 1, 0.0);
    auto send = [&](const FlowMove& m, double water) {
        if (m.to >= 0) {
            if (inside[static_cast<std::size_t>(m.to)]) acc[static_cast<std::size_t>(m.to)] += water;
        } else {
            areaIn[static_cast<std::size_t>(-m.to)] += water;
        }
    };
    NodeProgress ticker(progress, phase, order.order().size());
    std::size_t i = 0;
    for (int v : order.order()) {
        ticker.at(i++);
        if (v >= 0) {
            if (!inside[static_cast<std::size_t>(v)]) continue;
            const double water = acc[static_cast<std::size_t>(v)];
            if (water != 0) order.forEachOut(v, [&](const FlowMove& m) { send(m, water * m.f); });
            continue;
        }
        // Every cell of the area receives what flows into the area; the
        // area passes on the same share of each cell's water to every outlet.
        const std::size_t a = static_cast<std::size_t>(-v);
        const double in = static_cast<double>(areaIn[a]);
        const std::size_t b = fr.areaStart[a];
        const bool outlets = b != fr.areaStart[a + 1];
        const double f = outlets ? fr.areaMoves[b].f : 0;
        long double gathered = 0;
        for (int z : fr.areaCells[a]) {
            double& cell = acc[static_cast<std::size_t>(z)];
            if (in != 0) cell += in;
            gathered += static_cast<long double>(cell) * f;
        }
        if (outlets && gathered != 0)
            order.forEachOut(v, [&](const FlowMove& m) { send(m, static_cast<double>(gathered)); });
    }
    ticker.finish();
}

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
        ticker.at(nodes.size() - 1 - i);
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
        ticker.at(nodes.size() - 1 - i);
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

FlowOrder::FlowOrder(const FlowRouting& fr) : fr_(fr), n_(fr.still.size()) {
    const std::size_t nodes = n_ + static_cast<std::size_t>(fr.areas) + 1;
    std::vector<int> indeg(nodes, 0);
    std::size_t real = 0;
    bool usable = true;
    auto count = [&](const FlowMove& m) {
        if (!(m.f >= 0) || !std::isfinite(m.f) ||
            (m.to >= 0 && (static_cast<std::size_t>(m.to) >= n_ || fr.still[static_cast<std::size_t>(m.to)] > 0)) ||
            (m.to < 0 && -static_cast<long long>(m.to) > fr.areas)) {
            usable = false;
            return;
        }
        ++indeg[node(m.to)];
    };
    for (std::size_t x = 0; x < n_ && usable; ++x) {
        if (fr.still[x] > 0) continue;
        ++real;
        for (std::size_t k = fr.fromStart[x]; k < fr.fromStart[x + 1]; ++k) count(fr.moves[k]);
    }
    for (int a = 1; a <= fr.areas && usable; ++a) {
        ++real;
        for (std::size_t k = fr.areaStart[static_cast<std::size_t>(a)];
             k < fr.areaStart[static_cast<std::size_t>(a) + 1]; ++k)
            count(fr.areaMoves[k]);
    }
    if (!usable) return;
    order_.reserve(real);
    for (std::size_t x = 0; x < n_; ++x)
        if (fr.still[x] <= 0 && indeg[x] == 0) order_.push_back(static_cast<int>(x));
    for (int a = 1; a <= fr.areas; ++a)
        if (indeg[n_ + static_cast<std::size_t>(a)] == 0) order_.push_back(-a);
    for (std::size_t i = 0; i < order_.size(); ++i)
        forEachOut(order_[i], [&](const FlowMove& m) {
            if (--indeg[node(m.to)] == 0) order_.push_back(m.to);
        });
    if (order_.size() != real) order_.clear();
}

FlowStatus AccumulateWater(const Dem& dem, const FlowRouting& fr, const CatchmentSettings& s, Catchment& out,
                           const Feedback& progress) {
    return AccumulateWater(dem, FlowOrder(fr), s, out, progress);
}

FlowStatus AccumulateWater(const Dem& dem, const FlowOrder& order, const CatchmentSettings& s, Catchment& out,
                           const Feedback& progress) {
    const FlowRouting& fr = order.routing();
    const int nx = dem.nx, ny = dem.ny;
    const std::size_t n = dem.size();
    const std::vector<char> inside = InteriorFlags(nx, ny);
    Passes passes(fr, inside);
    std::vector<double> bearing;
    if (s.specific) bearing = FlowBearing(dem);

    // Cells that water from beyond the grid may reach.
    out.mark.assign(n, 0);
    if (s.outsideInflow) {
        std::vector<double> current(n, 0.0), mark(n, 0.0);
        for (int c = 2; c <= nx - 1; ++c)
            for (int r = 2; r <= ny - 1; ++r)
                if (r == 2 || r == ny - 1 || c == 2 || c == nx - 1) current[dem.idx(r, c)] = mark[dem.idx(r, c)] = 1;
        if (order.usable()) ForwardInOrder(fr, order, inside, mark, "域外流入チェック", progress);
        else if (!passes.forward(current, mark, "域外流入チェック", progress)) return {false, kCycle};
        for (std::size_t i = 0; i < n; ++i) out.mark[i] = inside[i] && mark[i] > 0;
    }

    // Precipitation and its accumulation.
    const double cell = dem.dx * dem.dy;
    out.total.assign(n, 0.0);
    std::vector<double> current(n, 0.0);
    for (std::size_t i = 0; i < n; ++i) {
        if (!inside[i]) continue;
        current[i] = s.precipitation ? (*s.precipitation)[i] * cell : cell;
        out.total[i] = current[i];
    }
    if (order.usable() && NonNegativeInside(current, inside))
        ForwardInOrder(fr, order, inside, out.total, "水流計算", progress);
    else if (!passes.forward(current, out.total, "水流計算", progress)) return {false, kCycle};

    if (s.specific) {
        const double da = std::atan(dem.dy / dem.dx);
        const double diag = std::sqrt(dem.dy * dem.dy + dem.dx * dem.dx);
        for (std::size_t i = 0; i < n; ++i) {
            if (!inside[i]) continue;
            const double b = bearing[i];
            const double w = diag * std::max(std::fabs(std::cos(da + b)), std::fabs(std::cos(b - da)));
            out.total[i] = out.total[i] / w;
        }
    }
    return {};
}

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

    Passes passes(fr, inside);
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
            return {false, kCycle};
    }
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
                if (!passes.backward(current, imp, "逆流計算", progress, count, ratio)) return {false, kCycle};
            }
        }
    }
    for (std::size_t i = 0; i < n; ++i)
        if (inside[i] && !water.mark[i]) out.value[i] = imp[i];
    return {};
}

}  // namespace tv
