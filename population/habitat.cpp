/*
 * Reads the habitat file into two separate data sets and fills n x n distance tables between the
 * figures of those two sets. ReadHabitat reads the file twice through different work files, giving
 * two independent copies. HabitatDistances checks the table size first, then builds every figure
 * of both sets once, then measures each pair row by row from those prepared figures.
 */
#include "population/habitat.h"

#include "core/geometry.h"
#include "core/memory_fit.h"
#include "core/progress_ticker.h"

namespace tv {

SquareTable::SquareTable(int n, double fill)
    : n_(n), v_(static_cast<std::size_t>(n) * static_cast<std::size_t>(n), fill) {}

FileReadStatus ReadHabitat(const WorkFileReadLock& lock, const FileReadOptions& o, Habitat& out) {
    // Cleared before either read, so a read that stops leaves no half-filled habitat; the two sets
    // reach `out` only after both reads succeed.
    out = Habitat{};
    FileReadOptions each = o;
    each.typeRefusal = OnlyType("vector");
    // The data sets are filled while mutable and stored in Habitat as pointers to const.
    auto first = std::make_shared<VectorData>();
    auto second = std::make_shared<VectorData>();
    each.workFile = "temp1.tmp";
    if (FileReadStatus s = ReadVectorFile(lock, *first, each); !s) return s;
    each.workFile = "temp2.tmp";
    if (FileReadStatus s = ReadVectorFile(lock, *second, each); !s) return s;
    out.first = std::move(first);
    out.second = std::move(second);
    return FileReadStatus::Read();
}

std::string TableSizeMessage(int n, double extra) {
    if (FitsInMemory(SquareTable::Bytes(n) + extra)) return "";
    return "図形の数（" + std::to_string(n) + "）が多すぎて図形間の表をメモリに置けません";
}

RunStatus HabitatDistances(const VectorData& first, const VectorData& second, TableRows rows, SquareTable& t,
                           const Feedback& feedback, const std::string& prefix) {
    const int n = first.objn();
    // The size is checked before any figure is prepared, so a refused table costs no preparation.
    if (std::string m = TableSizeMessage(n); !m.empty()) return RunStatus::Stop(m);
    std::vector<PreparedFigure> a, b;
    a.reserve(static_cast<std::size_t>(n));
    b.reserve(static_cast<std::size_t>(n));
    // Figure j of either set is held at index j − 1; the count of both sets comes from the first
    // set.
    for (int j = 1; j <= n; ++j) {
        a.emplace_back(FigureOf(first, j));
        b.emplace_back(FigureOf(second, j));
    }
    // Every entry starts at kNoDistance, so entries not reached before a stop or a fault keep it.
    t = SquareTable(n, kNoDistance);
    ProgressTicker ticker(feedback, prefix, "%", n);
    for (int r = 1; r <= n; ++r) {
        ticker.at(r);
        // The stop request is checked once per row, so a stop takes effect only between rows.
        if (feedback.stopRequested()) return RunStatus::Stop({});
        double* row = t.row(r);
        for (int c = 1; c <= n; ++c) {
            // Example: with TableRows::First, t(2, 3) measures figure 2 of the first set against
            // figure 3 of the second; with Second, it measures figure 3 of the first against
            // figure 2 of the second.
            const PreparedFigure& f1 =
                rows == TableRows::First ? a[static_cast<std::size_t>(r - 1)] : a[static_cast<std::size_t>(c - 1)];
            const PreparedFigure& f2 =
                rows == TableRows::First ? b[static_cast<std::size_t>(c - 1)] : b[static_cast<std::size_t>(r - 1)];
            if (GeoFault f = dist_f1f2(row[c - 1], f1, f2); Failed(f)) return GeoFaultStop(f);
        }
    }
    return RunStatus::Done();
}

}  // namespace tv
