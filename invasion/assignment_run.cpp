/*
 * Checks a run's request against the read data and then runs the assignment into log lines.
 * PrepareAssignment resolves the individuals' columns, the bound columns, the number boxes and the
 * rank count into an AssignmentPlan, refusing before anything is logged. The plan-taking
 * AssignmentRun writes the header, builds the PresenceTable and passes it either to
 * CombinationSearch and CombinationLog or to SequentialPlacement. The pointer-taking AssignmentRun
 * chains the two, so a refused check never reaches the run. Only a refusal from BuildPresenceTable
 * can carry clearLog; all other refusals leave it false.
 */
#include "invasion/assignment_run.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "core/read_file.h"
#include "core/numform.h"
#include "core/variables.h"
#include "invasion/assignment_placement.h"
#include "invasion/assignment_search.h"

namespace tv {

namespace {

AssignmentOutcome Refused(std::string message, bool clearLog = false) {
    AssignmentOutcome o;
    o.ok = false;
    o.message = std::move(message);
    o.clearLog = clearLog;
    return o;
}

// A number box read as a finite number, or the refusal naming the box.
bool BoxNumber(const std::string& text, const char* box, double& v, std::string& refusal) {
    if (StrictNumber(text, v)) return true;
    refusal = std::string(box) + "が半角の数値ではありません：" + text;
    return false;
}

// The bounds of every place from columns `upper` and `lower`: each value as a
// whole number (a half to the even neighbour). Refuses a value that is no
// number, a negative bound and a lower bound above its upper bound.
std::string ReadBounds(const VectorData& d, int upper, int lower, PlaceBounds& b) {
    const int P = d.objn();
    b.upper.assign(static_cast<std::size_t>(P), 0);
    b.lower.assign(static_cast<std::size_t>(P), 0);
    // One loop serves both columns: `out` points at the vector being filled, so the upper column
    // is read in full before the lower one.
    for (auto [k, out] : {std::pair{upper, &b.upper}, std::pair{lower, &b.lower}}) {
        for (int p = 1; p <= P; ++p) {
            double v = 0;
            if (!FiniteValue(d, p, k, v)) return ValueNotNumberMessage(d, p, k);
            // A value beyond the int range is held at its limit before the cast, so 3e10 becomes
            // 2147483647 instead of overflowing.
            const std::int64_t n = std::clamp<std::int64_t>(RoundHalfEvenInt(v), std::numeric_limits<int>::min(),
                                                            std::numeric_limits<int>::max());
            (*out)[static_cast<std::size_t>(p - 1)] = static_cast<int>(n);
        }
    }
    // Runs only after both columns were read, so a non-number anywhere is reported ahead of any
    // sign or order problem.
    for (int p = 1; p <= P; ++p) {
        const auto u = static_cast<std::size_t>(p - 1);
        if (b.lower[u] < 0 || b.upper[u] < 0)
            return "図形 " + std::string(d.objname(p)) + " の配属数の上限か下限が負の値です";
        if (b.lower[u] > b.upper[u])
            return "図形 " + std::string(d.objname(p)) + " の下限配属数が上限配属数を超えています";
    }
    return {};
}

// The label of the number box that the option reads. AsInput reads no box, and the null it returns
// makes PrepareAssignment skip the number check.
const char* SpreadBox(SpreadOption o) {
    switch (o) {
        case SpreadOption::AxisSpread: return "PCA軸上での標準偏差の倍数";
        case SpreadOption::NormalSd: return "正規分布の標準偏差";
        case SpreadOption::UniformRadius: return "一様分布の半径";
        case SpreadOption::Background: return "全域加算の倍数";
        case SpreadOption::AsInput: break;
    }
    return nullptr;
}

// The column of a bound variable named in `box`, or the refusal that says
// what is missing.
int BoundColumn(const VectorData& d, const std::string& name, const char* box, std::string& refusal) {
    // Both refusals return 0, the value AttributeIndex gives for an absent name, so the caller
    // needs just one test.
    if (BlankOnly(name)) {
        refusal = std::string(box) + "を選んでください";
        return 0;
    }
    const int k = AttributeIndex(d, name);
    if (k == 0) refusal = std::string(box) + " " + name + " がファイルにありません";
    return k;
}

}  // namespace

AssignmentOutcome PrepareAssignment(const VectorData* data, const AssignmentRequest& r, AssignmentPlan& plan) {
    if (r.individuals.empty()) return Refused("計算に使う属性変数（個体）を選んでください");
    if (!data) return Refused(kReadFirstMessage);
    PresenceSettings& ps = plan.presence;
    // Resetting first keeps a reused plan from carrying over columns, since the loop below appends
    // to them.
    ps = PresenceSettings{};
    ps.names = r.individuals;
    // Columns stay in the order of r.individuals, so column j belongs to names[j].
    for (const std::string& name : r.individuals) {
        const int k = AttributeIndex(*data, name);
        if (k == 0) return Refused("計算に使う属性変数 " + name + " がファイルにありません");
        ps.columns.push_back(k);
    }
    std::string refusal;
    const int upper = BoundColumn(*data, r.upperName, "上限配属数の変数", refusal);
    if (upper == 0) return Refused(refusal);
    const int lower = BoundColumn(*data, r.lowerName, "下限配属数の変数", refusal);
    if (lower == 0) return Refused(refusal);
    PlaceBounds& bounds = plan.bounds;
    if (std::string m = ReadBounds(*data, upper, lower, bounds); !m.empty()) return Refused(m);

    ps.useWeights = r.useWeights;
    // The weight box is read only when weights are used, so an unused box never refuses a run.
    if (r.useWeights && !BoxNumber(r.weightTop, "ウェイト幅の上限", ps.weightTop, refusal)) return Refused(refusal);
    ps.detail = r.detail;
    ps.spread = r.spread;
    ps.spreadText = r.spreadText;
    if (const char* box = SpreadBox(r.spread); box && !BoxNumber(r.spreadText, box, ps.spreadValue, refusal))
        return Refused(refusal);
    plan.candidates = 0;
    // Without a combination search, plan.candidates stays 0. With one, "2.5" rounds to 2, and
    // "0.4" rounds to 0 and is refused.
    if (r.combination) {
        double k = 0;
        if (!BoxNumber(r.candidates, "表示候補数", k, refusal)) return Refused(refusal);
        const std::int64_t whole = RoundHalfEvenInt(k);
        if (whole < 1 || whole > kMostCandidates)
            return Refused("表示候補数は 1 から " + std::to_string(kMostCandidates) + " までにしてください");
        plan.candidates = static_cast<int>(whole);
    }
    const int N = static_cast<int>(r.individuals.size());
    // ReadBounds already ran, so a file with one place can still be refused on its bounds first.
    if (data->objn() < 2) return Refused("図形（場所）が２個以上必要です");
    // The count is capped at 1e300, so even a huge space compares above kMostAssignments and is
    // refused before any log line.
    if (r.combination)
        if (const double count = AssignmentsWithinBounds(bounds, N); count > kMostAssignments)
            return Refused(TooManyAssignmentsMessage(count));
    return {};
}

AssignmentOutcome AssignmentRun(const VectorData* data, const VectorData* weights, const AssignmentRequest& r,
                                std::vector<std::string>& log, const Feedback& feedback) {
    AssignmentPlan plan;
    // Past this check `data` is not null, so the plan-taking overload may dereference it.
    if (AssignmentOutcome o = PrepareAssignment(data, r, plan); !o) return o;
    return AssignmentRun(*data, weights, r, plan, log, feedback);
}

AssignmentOutcome AssignmentRun(const VectorData& data, const VectorData* weights, const AssignmentRequest& r,
                                const AssignmentPlan& plan, std::vector<std::string>& log, const Feedback& feedback) {
    const int P = data.objn();
    log.push_back("変数（個体）を図形（場所）に自動配属");
    log.push_back(" ");
    log.push_back("ファイル名：" + r.dataFile);
    if (r.useWeights) {
        log.push_back("変数ウェイトのファイル名：" + r.weightFile);
        log.push_back("変数ウェイトの範囲：　1 － " + r.weightTop);
    } else {
        log.push_back("変数ウェイトなし");
    }

    PresenceTable table;
    // The weights are passed only when the request uses them; otherwise the model gets null even
    // if a weight file was read.
    if (PresenceResult m =
            BuildPresenceTable(data, r.useWeights ? weights : nullptr, plan.presence, table, log, feedback);
        !m)
        return Refused(m.message, m.clearLog);

    std::vector<std::string> places;
    for (int p = 1; p <= P; ++p) places.emplace_back(data.objname(p));
    // This branch returns after its log, so SequentialPlacement runs only when the combination
    // option is off.
    if (r.combination) {
        Rankings ranks;
        if (RunStatus s = CombinationSearch(table, plan.bounds, plan.candidates, ranks, feedback); !s)
            return Refused(s.message);
        CombinationLog(ranks, places, r.individuals, log);
        return {};
    }
    PlacementSettings settings;
    settings.largestFirst = r.largestFirst;
    settings.stepReport = r.stepReport;
    if (RunStatus s = SequentialPlacement(table, plan.bounds, settings, places, r.individuals, log, feedback); !s)
        return Refused(s.message);
    return {};
}

}  // namespace tv
