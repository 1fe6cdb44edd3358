// The regional cluster search of the window `Cluster`: the space of one or
// more independent variables is cut into meshes by every combination of
// division numbers; within each such pattern the occupied meshes are merged
// greedily, one adjacent pair at a time, always the merge that keeps the
// likelihood of the dependent variable highest, down to one region. The best
// partitions are kept per number of regions, per subset of divided variables
// and overall (by AIC).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/feedback.h"
#include "core/run_status.h"
#include "stats/cluster_likelihood.h"

namespace tv {

enum class MergeRule {
    Edge,    // regions merge only across a shared mesh edge
    Corner,  // also across a shared corner point
};

// The figures as the search sees them (0-based figures and variables).
struct ClusterData {
    std::vector<std::string> names;      // the independent variables
    std::vector<std::vector<double>> x;  // x[j][i]: variable j of figure i
    std::vector<double> y;               // dependent values (hits)
    std::vector<double> t;               // trials (hits and trials only)
    int n() const { return static_cast<int>(y.size()); }
    int V() const { return static_cast<int>(x.size()); }
};

struct ClusterSettings {
    int L = 4;     // largest number of divisions per variable
    double S = 2;  // lower limit of the mean number of figures per mesh
    ClusterModel model = ClusterModel::Binary;
    MergeRule rule = MergeRule::Edge;
};

// One independent variable's distinct values and the figures' ranks.
struct ClusterAxis {
    std::vector<double> values;  // ascending; values[0] is the smallest
    std::vector<int> rank;       // 1..nd() per figure
    int maxdiv = 0;              // the smaller of nd() and L
    int nd() const { return static_cast<int>(values.size()); }
};

// The ranks of every variable (equal doubles share a rank) and maxdiv.
std::vector<ClusterAxis> RankAxes(const ClusterData& data, int L);

// The number of division patterns, the product of maxdiv; -1 when it
// exceeds `limit`.
long long PatternCount(const std::vector<ClusterAxis>& axes, long long limit);

// The cell (1..d) of rank `rank` among nd distinct values cut into d groups.
int MeshCell(int rank, int nd, int d);

// What one handled pattern gives every record made in it: its divisions,
// the cells of every figure and the initial region of every figure.
struct ClusterPattern {
    std::vector<int> d;        // divisions per variable
    std::vector<int> cells;    // cells[i * V + j], 1..d[j]
    std::vector<int> region0;  // initial region (0-based, by ascending mesh code) of figure i
    int regions0 = 0;          // number of initial regions
    int V() const { return static_cast<int>(d.size()); }
    int cell(int i, int j) const { return cells[static_cast<std::size_t>(i) * d.size() + static_cast<std::size_t>(j)]; }
};

// A partition of the figures recorded from a pattern.
struct ClusterPartition {
    std::shared_ptr<const ClusterPattern> pattern;
    std::vector<int> labels;  // the region (1..r) of each initial region
    int label(int i) const { return labels[static_cast<std::size_t>(pattern->region0[static_cast<std::size_t>(i)])]; }
};

struct RegionCountRecord {
    bool filled = false;
    double G = -1e30;
    ClusterPartition partition;
};

struct AicRecord {
    bool filled = false;
    double aic = 1e20;
    double G = 0;
    int r = 0;
    ClusterPartition partition;
    // r x r adjacency codes of the regions: 0 on the diagonal, 1 for regions
    // the rule allows to merge, 2 for regions it does not.
    std::vector<std::uint8_t> codes;
    int code(int a, int b) const {  // regions 1..r
        return codes[static_cast<std::size_t>(a - 1) * static_cast<std::size_t>(r) + static_cast<std::size_t>(b - 1)];
    }
};

struct ClusterRecords {
    // byCount[r] for r = 1..; a region count beyond the vector has no record.
    std::vector<RegionCountRecord> byCount;
    // By subset number: the sum of 2^(j-1) over the divided variables j
    // (only subsets whose number fits 63 bits are kept).
    std::unordered_map<std::uint64_t, AicRecord> bySubset;
    AicRecord overall;

    const RegionCountRecord* count(long long r) const {
        return r >= 1 && r < static_cast<long long>(byCount.size()) && byCount[static_cast<std::size_t>(r)].filled
                   ? &byCount[static_cast<std::size_t>(r)]
                   : nullptr;
    }
    const AicRecord* subset(std::uint64_t B) const {
        auto it = bySubset.find(B);
        return it == bySubset.end() ? nullptr : &it->second;
    }
};

struct ClusterSearchResult : RunStatus {
    ClusterRecords records;
    std::vector<std::string> log;  // skipped patterns and candidates without likelihood
    long long candidates = 0;      // merges evaluated
};

// Runs the search over every division pattern: progress "n%" once per
// pattern, a yield once per region while the regions' adjacency is built and
// once per candidate merge. It stops with "メッシュが細かすぎます" when the
// normal model meets a partition without degrees of freedom.
ClusterSearchResult ClusterSearch(const ClusterData& data, const std::vector<ClusterAxis>& axes,
                                  const ClusterSettings& s, const Feedback& feedback);

}  // namespace tv
