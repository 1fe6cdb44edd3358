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

// The progress text of column c of nx: the label, the percentage of columns
// and "%".
inline void ColumnProgress(const Feedback& progress, const std::string& label, int c, int nx) {
    if (progress) progress(label + NumberText(Percent(c, nx)) + "%");
}

// Calls fn(c) for every column c = from..to of a grid of nx columns and
// cellsPerColumn cells each (a measure of the work of one column). The
// threads are started once for all the columns; the text of each block of
// columns is shown once the columns before the block are done. A stop the
// feedback asks for (the window closed) starts no further column: the caller
// asks the feedback again and drops the grid.
template <class Fn>
void ForColumns(int from, int to, int nx, double workPerColumn, const Feedback& progress, const std::string& label,
                Fn fn) {
    if (to < from) return;
    const int columns = to - from + 1;
    const unsigned threads = WorkerThreads(workPerColumn * columns);
    const int block = threads == 1 ? 1 : std::max(static_cast<int>(threads) * 4, columns / 20);
    const auto text = [&](int b) { ColumnProgress(progress, label, b, nx); };
    text(from);
    if (progress.stopRequested()) return;
    ParallelOrdered(from, to, threads, fn, [&](int c) {
        if (c < to && (c + 1 - from) % block == 0) text(c + 1);
        return !progress.stopRequested();
    });
}

}  // namespace tv
