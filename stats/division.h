// Division of one group of figures along its first principal axis: the
// standardised values, the axis, the scores and their 101 positions, the
// exhaustive search over cut sets scored by a normal model (optionally beside
// a uniform model), and the subgroup number of every figure. The report goes
// into log lines; nothing here touches a control.
#pragma once

#include <string>
#include <vector>

#include "core/feedback.h"

namespace tv {

// "選択の基準": Option1 .. Option4.
enum class DivisionCriterion { Likelihood, LikelihoodRatio, MDL, AIC };
// "個別分布ごとの重み付け": Option5 "加重", Option6 "加重せず", Option7 "逆加重".
enum class DivisionWeighting { Weighted, Unweighted, Inverse };

struct DivisionSettings {
    int cuts = 1;                // K: (Text2) - 1
    bool equalDeviation = true;  // Check3 "等標準偏差を仮定"
    DivisionWeighting weighting = DivisionWeighting::Unweighted;
    DivisionCriterion criterion = DivisionCriterion::Likelihood;
    bool details = true;  // Check2 "座標づけの詳細を表示"
};

// One group: p usable variables over n complete figures, in file order.
struct DivisionGroup {
    std::vector<std::string> variables;       // p names
    std::vector<std::string> figures;         // n figure names
    std::vector<std::vector<double>> values;  // values[j][i], p x n
};

// The first principal axis of a symmetric p x p matrix (row-major): the
// eigenvector of the largest eigenvalue from a Jacobi eigensolver. When that
// eigenvalue is repeated, the normalised projection of the first unit vector
// onto its eigenspace (of the next unit vector when that projection vanishes).
// The largest component (the first of equal ones) is made positive.
struct PrincipalAxis {
    std::vector<double> axis;
    double eigenvalue = 0;
};
PrincipalAxis FirstPrincipalAxis(const std::vector<double>& matrix, int p);

// Number of cut sets one pass examines for the given number of cuts: the
// ways of choosing them among the 100 inner positions (0 beyond 100). A
// double, since it overflows every integer type long before it is refused.
double CutSetCount(int cuts);
// The most cut sets a search is allowed to start.
inline constexpr double kCutSetLimit = 1e9;

// Divides the group into at most cuts + 1 subgroups. Returns the subgroup
// number (0 .. cuts, in order of increasing score) of every figure; all 0 when
// no cut set could be scored or all scores are equal. Appends the report to
// log. Feedback: the pass name and the share of examined cut sets; a stop it
// asks for ends the passes (the caller asks the feedback again and drops
// what is made).
std::vector<int> DivideGroup(const DivisionGroup& group, const DivisionSettings& settings,
                             std::vector<std::string>& log, const Feedback& progress = {});

}  // namespace tv
