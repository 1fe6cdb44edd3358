#include "terrain/flow_still_water.h"

#include <algorithm>
#include <cstdint>
#include <set>

#include "core/numform.h"
#include "terrain/columns.h"

namespace tv {

namespace {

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
            if (progress.stopRequested()) return;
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

bool FindStillWater(const Dem& dem, std::vector<double>& h, long long amax, FlowRouting& out,
                    const Feedback& progress) {
    const int nx = dem.nx, ny = dem.ny;
    std::vector<int>& still = out.still;
    AreaBuilder areas(dem, h, out.shares, still);
    for (int c = 2; c <= nx - 1; ++c) {
        ColumnProgress(progress, "止水域の集水範囲", c, nx);
        // The window closed: RouteFlow asks the feedback again.
        if (progress.stopRequested()) return true;
        for (int r = 2; r <= ny - 1; ++r) {
            const std::size_t i = dem.idx(r, c);
            if (still[i] != -1) continue;
            if (!areas.open(static_cast<int>(i), amax)) return false;
        }
    }
    areas.mergeAll(progress);
    if (progress.stopRequested()) return true;
    areas.finish(out);
    return true;
}

}  // namespace tv
