// Column loops of the terrain tools. Each column's cells are computed on
// their own, so large grids are split among the processor's cores; the
// progress text (label, percentage of columns, "%") is shown from the calling
// thread before each block of columns, and the results do not depend on the
// split.
#pragma once

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "core/numform.h"
#include "platform/progress.h"

namespace tv {

// Calls fn(c) for every column c = from..to of a grid of nx columns and
// cellsPerColumn cells each (a measure of the work of one column).
template <class Fn>
void ForColumns(int from, int to, int nx, double workPerColumn, const Progress& progress, const std::string& label,
                Fn fn) {
    if (to < from) return;
    const int columns = to - from + 1;
    unsigned threads = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
    if (workPerColumn * columns < 2e6) threads = 1;
    const int block = threads == 1 ? 1 : std::max(static_cast<int>(threads) * 4, columns / 20);
    for (int b = from; b <= to; b += block) {
        const int e = std::min(to, b + block - 1);
        if (progress) progress(label + NumberText(Percent(b, nx)) + "%");
        if (threads == 1 || e == b) {
            for (int c = b; c <= e; ++c) fn(c);
            continue;
        }
        // Each thread takes the next column not yet taken, so a thread held up
        // by the system delays the block by one column at most.
        std::atomic<int> nextColumn{b};
        std::vector<std::thread> pool;
        const unsigned n = std::min<unsigned>(threads, static_cast<unsigned>(e - b + 1));
        for (unsigned k = 0; k < n; ++k)
            pool.emplace_back([&] {
                for (int c = nextColumn++; c <= e; c = nextColumn++) fn(c);
            });
        for (std::thread& t : pool) t.join();
    }
}

}  // namespace tv
