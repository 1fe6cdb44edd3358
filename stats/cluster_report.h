// What the regional cluster search leaves behind: the report of the window
// `Cluster` (its log list), the mesh polygons of the least-AIC partition
// ("ClusterPolygon.csv") and the region variables "領域数1", "領域数2", ...
// added to the input file.
#pragma once

#include <string>
#include <vector>

#include "core/vector_data.h"
#include "stats/cluster_search.h"

namespace tv {

inline constexpr const char* kClusterPolygonFile = "ClusterPolygon.csv";

struct ClusterReportContext {
    std::string fileName;     // the data file, as the report and the polygon file name it
    std::string dependent;    // the dependent variable's name
    bool coordinates = true;  // the independent variables are the plane coordinates
    MergeRule rule = MergeRule::Edge;
    ClusterModel model = ClusterModel::Binary;
    long long C = 0;  // the number of division patterns
};

struct ClusterReport {
    std::vector<std::string> lines;    // the report, one log line each
    std::vector<std::string> polygon;  // the lines of "ClusterPolygon.csv" (coordinates only)
};

// The bounds of mesh digit e (0-based) of d divisions along an axis with
// the distinct values `values`: positions e / d and (e + 1) / d of the way
// over the nd - 1 intervals between the values; a bound is the midpoint of
// the two values around its position, the least value for the first mesh and
// the greatest for the last. Each mesh starts where the one before it ends.
struct ClusterMeshBounds {
    double lower = 0, upper = 0;
};
ClusterMeshBounds MeshBoundsOf(const std::vector<double>& values, int e, int d);

// The report of a search (the skipped patterns are logged by the search).
ClusterReport ClusterReportOf(const ClusterData& data, const std::vector<ClusterAxis>& axes,
                              const ClusterRecords& records, const ClusterReportContext& context);

// d with the variables "領域数1" .. "領域数C" added after its attributes: the
// region of each figure in the best partition with that many regions, 0 where
// there is none. The figures and the rest of the header are d's; d itself
// stays as it is.
VectorData WithRegionVariables(const VectorData& d, const ClusterRecords& records, long long C);

}  // namespace tv
