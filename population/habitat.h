// The habitat of the patch-occupancy tools: one vector file whose figures are
// the patches, read twice into a first and a second data set (the first gives
// names and values to a run, the second is extended and written back), and
// the square tables over the patches (distances between figures, amounts
// carried between them).
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "core/feedback.h"
#include "core/read_file.h"
#include "core/run_status.h"
#include "core/vector_data.h"

namespace tv {

// How the population of a patch dies out in a simulated generation: the four
// choices of the spread and eradication windows.
enum class ExtinctionMode {
    None,      // "絶滅なし"
    OwnPatch,  // "自パッチ定着失敗確率"
    Fixed,     // "指定": the value in its box
    Variable,  // "絶滅確率は属性変数"
};

// The refusal of a fixed extinction probability ("指定") outside [0, 1].
inline constexpr const char* kFixedExtinctionRangeMessage = "「指定」の絶滅確率は0から1までの数値にしてください";

// The choice of the windows' option buttons for the last three modes; none
// of them ticked is no extinction.
inline ExtinctionMode ExtinctionModeOf(bool ownPatch, bool fixed, bool variable) {
    return ownPatch   ? ExtinctionMode::OwnPatch
           : fixed    ? ExtinctionMode::Fixed
           : variable ? ExtinctionMode::Variable
                      : ExtinctionMode::None;
}

// An n x n table of doubles over the patches in file order, held once, row
// after row. Entry (r, c) is row r, column c, both 1..n.
class SquareTable {
public:
    SquareTable() = default;
    SquareTable(int n, double fill);

    int size() const { return n_; }
    double operator()(int r, int c) const { return v_[index(r, c)]; }
    double& operator()(int r, int c) { return v_[index(r, c)]; }
    // The n entries of row r, column 1 first.
    const double* row(int r) const { return v_.data() + index(r, 1); }
    double* row(int r) { return v_.data() + index(r, 1); }

    // Bytes a table of n patches takes.
    static double Bytes(int n) { return 8.0 * n * n; }

private:
    std::size_t index(int r, int c) const {
        return static_cast<std::size_t>(r - 1) * static_cast<std::size_t>(n_) + static_cast<std::size_t>(c - 1);
    }
    int n_ = 0;
    std::vector<double> v_;
};

// The habitat file as the two data sets of one read.
struct Habitat {
    std::shared_ptr<const VectorData> first, second;
    int patches() const { return first ? first->objn() : 0; }
};

// Reads the habitat file `o.path` under `lock`: copied to "temp1.tmp" and read
// into the first data set, then copied to "temp2.tmp" and read into the
// second (o.workFile is not used). A first field other than "vector" is
// refused with "ファイルのタイプがvectorではありません". Stopped with the
// message of the read that stopped; `out` is then empty.
FileReadStatus ReadHabitat(const WorkFileReadLock& lock, const FileReadOptions& o, Habitat& out);

// Which figure an entry's row names when a distance table is filled.
enum class TableRows {
    First,   // t(r, c) = dist_f1f2 of figure r of the first set and figure c of the second
    Second,  // t(r, c) = dist_f1f2 of figure c of the first set and figure r of the second
};

// The message for a table of n patches that does not fit in memory, "" when
// it fits (with `extra` bytes held beside it).
std::string TableSizeMessage(int n, double extra = 0);

// Fills t (n x n, n the figures of both sets, which hold the same figures)
// with the least distances between figures (dist_f1f2). Before each row r it
// shows `prefix` + Int(r / n * 100) in number text + "%". Stops with
// GeoFaultStop when a figure cannot be measured (the dump file of a vertical
// run written), or with the size message when the table does not fit in
// memory; without a message once the feedback asks to stop.
RunStatus HabitatDistances(const VectorData& first, const VectorData& second, TableRows rows, SquareTable& t,
                           const Feedback& feedback, const std::string& prefix);

}  // namespace tv
