// Column loops of the terrain tools. Each column's cells are computed on
// their own, so large grids are split among the processor's cores; the
// progress text (label, percentage of columns, "%") is shown from the calling
// thread before each block of columns, and the results do not depend on the
// split.
#pragma once

#include <algorithm>
#include <string>

#include "core/numform.h"
#include "platform/parallel.h"
#include "core/feedback.h"

namespace tv {

// Calls fn(c) for every column c = from..to of a grid of nx columns and
// cellsPerColumn cells each (a measure of the work of one column).
template <class Fn>
void ForColumns(int from, int to, int nx, double workPerColumn, const Feedback& progress, const std::string& label,
                Fn fn) {
    if (to < from) return;
    const int columns = to - from + 1;
    const unsigned threads = WorkerThreads(workPerColumn * columns);
    const int block = threads == 1 ? 1 : std::max(static_cast<int>(threads) * 4, columns / 20);
    for (int b = from; b <= to; b += block) {
        const int e = std::min(to, b + block - 1);
        if (progress) progress(label + NumberText(Percent(b, nx)) + "%");
        ParallelFor(b, e, threads, fn);
    }
}

}  // namespace tv
