/*
 * Moves water along a routing in repeated passes, one step per pass, over only the cells that hold
 * water. Bit words mark the cells active in this pass and the next; forward() sends each active
 * cell's water into next_, gathers still-water areas per area, and settle() makes next_ the new
 * current while adding it to acc. Buffers are allocated once and left zeroed, so one object serves
 * several runs.
 */
#include "terrain/flow_passes.h"

#include <algorithm>

namespace tv {

bool FlowPasses::forward(std::vector<double>& current, std::vector<double>& acc, const std::string& phase,
                         const Feedback& progress) {
    long long count = start(current);
    long long pass = 0;
    while (count > 0) {
        // More passes than interior cells means water is going round a cycle: with 100 interior
        // cells, the 101st pass returns false.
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
                // A still cell's water leaves only through its area's outlets, and an area without
                // outlets keeps it out of the next pass. Each cell adds its water times the first
                // outlet's f, and the gathered sum goes out unchanged on every outlet.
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
        // Outlet sums go out only after every active cell has added to them; they and their flags
        // are reset for the next pass.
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
                // Every cell of an area hit in this pass is set to the area's whole inflow, as
                // each cell of the area receives what flows into it.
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
        if (progress.stopRequested()) return finish(current, false);
    }
    return finish(current, true);
}

void FlowPasses::allocate() {
    if (words_ != 0 || fr_.still.empty()) return;
    const std::size_t n = fr_.still.size();
    next_.assign(n, 0.0);
    // Cell i sits in word i >> 6 at bit i & 63: 130 cells take 3 words, and cell 70 is bit 6 of
    // word 1.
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

long long FlowPasses::start(const std::vector<double>& current) {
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

// Clears the water just sent, then moves each marked next_ value into current and acc, dropping
// cells whose sum is exactly 0; only positive values are counted, so the passes end when no cell
// holds water above 0.
long long FlowPasses::settle(std::vector<double>& current, std::vector<double>& acc) {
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

// Zeroes current on the active cells and every pending next_ value, so a stopped or failed run
// leaves the buffers ready for another start().
bool FlowPasses::finish(std::vector<double>& current, bool ok) {
    forEachActive([&](std::size_t x) { current[x] = 0; });
    std::fill(curBits_.begin(), curBits_.end(), 0);
    for (std::size_t w = 0; w < words_; ++w)
        for (std::uint64_t b = nextBits_[w]; b != 0; b &= b - 1)
            next_[w * 64 + static_cast<std::size_t>(__builtin_ctzll(b))] = 0;
    std::fill(nextBits_.begin(), nextBits_.end(), 0);
    return ok;
}

void FlowPasses::buildIncoming() {
    if (!inStart_.empty()) return;
    const std::size_t keys = cellCount() + static_cast<std::size_t>(fr_.areas) + 1;
    inStart_.assign(keys + 1, 0);
    auto keyOf = [&](const FlowMove& m) {
        return m.to >= 0 ? static_cast<std::size_t>(m.to) : cellCount() + static_cast<std::size_t>(-m.to);
    };
    const std::size_t records = fr_.moves.size() + fr_.areaMoves.size();
    // A counting sort by destination, where area a has key cellCount() + a: counts go to key + 1,
    // the prefix sum turns them into starts, and each key receives its record numbers in rising
    // order.
    for (std::size_t r = 0; r < records; ++r) ++inStart_[keyOf(record(r)) + 1];
    for (std::size_t k = 0; k < keys; ++k) inStart_[k + 1] += inStart_[k];
    inRec_.assign(records, 0);
    std::vector<std::size_t> fill(inStart_.begin(), inStart_.end() - 1);
    for (std::size_t r = 0; r < records; ++r) inRec_[fill[keyOf(record(r))]++] = r;
}

}  // namespace tv
