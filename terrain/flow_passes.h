// The repeated passes of water along the moves: the way the catchment and
// the importance add up their sums when the single pass of a FlowOrder cannot
// stand for them (the moves hold a cycle or a value is negative).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/feedback.h"
#include "core/numform.h"
#include "terrain/flow_routing.h"

namespace tv {

// The message of passes that do not end.
inline constexpr const char* kFlowCycle = "水の移動が循環しているため計算できません";

// The status of passes that did not end: stopped without a message when the
// feedback asked to stop (the window closed), else the cycle of moves.
inline FlowStatus PassesFailed(const Feedback& progress) {
    if (progress.stopRequested()) return {false, {}};
    return {false, kFlowCycle};
}

// The repeated passes of water along the moves. Active cells are those whose
// current value is not 0, kept in a bit set; each pass takes them in cell
// order, so every destination receives its additions in record order.
class FlowPasses {
public:
    FlowPasses(const FlowRouting& fr, const std::vector<char>& inside) : fr_(fr), inside_(inside) {}

    // Downstream passes: next(to) += current(from) * f. `current` holds the
    // starting values; every pass adds next to acc. False when the passes do
    // not end, or once the feedback asks to stop (the caller tells the two
    // apart by asking it again).
    bool forward(std::vector<double>& current, std::vector<double>& acc, const std::string& phase,
                 const Feedback& progress);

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
            if (progress.stopRequested()) return finish(current, false);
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
    void allocate();

    // The active set from the starting values; the number of cells above 0.
    long long start(const std::vector<double>& current);

    // End of a pass: acc += next, current = next, next = 0 over the cells
    // that received something; returns the number of cells with next > 0.
    long long settle(std::vector<double>& current, std::vector<double>& acc);

    bool finish(std::vector<double>& current, bool ok);

    void buildIncoming();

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

}  // namespace tv
