// The variables of a regional cluster run taken from the window's data set:
// the names the user chose looked up, and their values read as numbers, each
// refusal told in the system's words before anything runs.
#pragma once

#include <string>
#include <vector>

#include "core/run_status.h"
#include "core/vector_data.h"
#include "stats/cluster_search.h"

namespace tv {

struct ClusterChoice {
    bool coordinates = true;                // the plane coordinates are the independent variables
    std::vector<std::string> independents;  // the chosen names otherwise
    std::string dependent;                  // the dependent variable (the hits)
    std::string trials;                     // the trials (hits and trials only)
    ClusterModel model = ClusterModel::Binary;
};

// The names of the first coordinate pair of d's header (after the
// attributes, "type$", the name column and the count column); empty texts
// where the header is shorter.
std::vector<std::string> CoordinateNames(const VectorData& d);

// The attribute indices of the chosen variables.
struct ClusterColumns {
    std::vector<int> independents;  // empty with coordinates
    int dependent = 0;
    int trials = 0;
};

// Looks the chosen names up (the last of equal names counts). An empty choice
// stops with what to choose and where; an independent, dependent or trials
// name that is no attribute stops with its message.
RunStatus ClusterFindColumns(const VectorData& d, const ClusterChoice& choice, ClusterColumns& columns);

// The largest total of hits and trials the counting takes.
inline constexpr double kClusterCountLimit = 2147483647;

// Reads the values into `data`: every chosen value must be a number (the
// message names the variable and the figure), an independent value below
// 1E+30, a figure under the coordinates must have a node, and under hits and
// trials no count may be negative, hits may not exceed trials, trials may not
// be 0, and their total stays within kClusterCountLimit.
RunStatus ClusterGather(const VectorData& d, const ClusterChoice& choice, const ClusterColumns& columns,
                        ClusterData& data);

}  // namespace tv
