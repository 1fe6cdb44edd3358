/*
 * Runs the cluster search from start to finish. It ranks the variables, counts the division
 * patterns and refuses too many, searches, and then appends the report to the search's log. The
 * count must reach context.C before ClusterReportOf reads it.
 */
#include "stats/cluster_run.h"

namespace tv {

ClusterRunResult ClusterRun(const ClusterData& data, const ClusterSettings& s, ClusterReportContext context,
                            const Feedback& feedback) {
    ClusterRunResult out;
    auto stop = [&out](std::string message) {
        out.ok = false;
        out.message = std::move(message);
        return out;
    };
    if (data.n() == 0) return stop("図形がありません");
    const std::vector<ClusterAxis> axes = RankAxes(data, s.L);
    const long long C = PatternCount(axes, kClusterPatternLimit);
    // C is -1 past kClusterPatternLimit. For example, 1,000,000 patterns over 200 figures make 2e8
    // region values, which is over kClusterValueLimit.
    if (C < 0 || static_cast<double>(C) * data.n() > static_cast<double>(kClusterValueLimit))
        return stop("分割数の組み合わせが多すぎます．各変数の最大分割数か独立変数の数を減らしてください");
    out.C = C;
    context.C = C;
    ClusterSearchResult found = ClusterSearch(data, axes, s, feedback);
    out.log = std::move(found.log);
    out.candidates = found.candidates;
    if (!found) {
        out.ok = false;
        out.message = std::move(found.message);
        return out;
    }
    ClusterReport report = ClusterReportOf(data, axes, found.records, context);
    out.log.insert(out.log.end(), report.lines.begin(), report.lines.end());
    out.polygon = std::move(report.polygon);
    out.records = std::move(found.records);
    return out;
}

}  // namespace tv
