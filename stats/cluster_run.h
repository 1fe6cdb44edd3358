// The run of the window `Cluster` without its controls: the search over the
// gathered figures, then its report, the polygon lines and the records from
// which the region variables are made.
#pragma once

#include <string>
#include <vector>

#include "core/feedback.h"
#include "core/run_status.h"
#include "stats/cluster_report.h"
#include "stats/cluster_search.h"

namespace tv {

// The most division patterns a run takes, and the most region values
// (figures x patterns) it adds to the file.
inline constexpr long long kClusterPatternLimit = 1000000;
inline constexpr long long kClusterValueLimit = 100000000;

struct ClusterRunResult : RunStatus {
    long long C = 0;                   // the number of division patterns
    std::vector<std::string> log;      // the search's lines, then the report
    std::vector<std::string> polygon;  // "ClusterPolygon.csv" (coordinates only)
    ClusterRecords records;
    long long candidates = 0;
};

// Refuses a data set without figures and a search beyond the limits above,
// then searches and reports. context.C is set here.
ClusterRunResult ClusterRun(const ClusterData& data, const ClusterSettings& s, ClusterReportContext context,
                            const Feedback& feedback);

}  // namespace tv
