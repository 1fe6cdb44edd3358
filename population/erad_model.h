// The eradication strategy search: a stochastic patch-occupancy model over
// the patches of a habitat, the grouping of the occupied patches into
// populations by single linkage, and the search over every combination of
// populations removed, ranked by the occupied patches prevented per patch
// eradicated.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/feedback.h"
#include "core/run_status.h"
#include "core/uniform.h"
#include "population/habitat.h"

namespace tv {

// The patch-occupancy model over n patches (1..n in file order).
class OccupancyModel {
public:
    // d: the patch distances, d(k, l) from patch k to patch l; extinction: the
    // probability per generation of each patch (0-based, n values).
    OccupancyModel(const SquareTable& d, std::vector<double> extinction, double a, double b);

    int patches() const { return n_; }
    // Bytes the model holds beside the distance table for n patches.
    static double Bytes(int n) { return (4.0 * kNearest + 16) * n + 16.0 * n; }

    // Runs `iteration` repetitions of `generation` generations from the
    // occupancy in hbt0 (1 = occupied, 0 = empty, 0-based) and gives the mean
    // count of occupied patches after the last generation. In each generation
    // every patch is drawn in order from the previous one: an occupied patch
    // with extinction e > 0 draws r and stays when r > e (no draw for e <= 0);
    // an empty patch draws r once and is colonised when r <= p(d) and p(d) > 0,
    // d the distance to its nearest occupied patch (p = 0 with none, p = 1
    // where exp(a d + b) overflows). hbt0 ends as the last repetition left
    // it; hbt1 is scratch, all 0 in and out. Yields once per generation and
    // returns false, hbt0 and occpatch left unfinished, once the feedback
    // asks to stop.
    bool simulate(std::vector<int>& hbt0, std::vector<int>& hbt1, long long iteration, long long generation,
                  double& occpatch, UniformSource& uniform, const Feedback& feedback) const;

private:
    double colonisation(double d) const;

    int n_;
    const SquareTable& d_;
    std::vector<double> e_;
    double a_, b_;
    // Per patch k, its nearest kNearest other patches in order of distance
    // (0-based); a patch none of whose nearest is occupied looks over its row.
    static constexpr std::size_t kNearest = 48;
    std::size_t width_ = 0;
    std::vector<std::int32_t> near_;
};

// One grouping of the patches: a distance and the group number of every
// patch (0-based, 0 = unoccupied).
struct Grouping {
    double distance = 0;
    std::vector<int> groups;
};

struct PopulationGrouping {
    // The population number of every patch (0-based, 0 = in no population).
    std::vector<int> population;
    // The groupings to record, in order.
    std::vector<Grouping> recorded;
};

// Single-linkage grouping of the occupied patches, the distance of patches
// j < k being d(j, k). The occupied patches start as groups 1, 2, ... in file
// order; the closest two groups merge at each step (of equal distances the
// pair met last scanning j ascending, then k > j ascending; the group of j
// keeps its number). The populations are the groups just before the first
// merge at or above `cut` (recorded with that merge's distance unless
// `everyStep`); when no merge reaches it, the groups after the last merge,
// recorded with `cut`. With `everyStep` the start (distance 0) and the
// grouping after every merge are recorded instead. Built from a minimum
// spanning tree in O(n²). Progress "クラスター分析" + percent + "%"; a stop
// asked meanwhile gives an empty grouping.
PopulationGrouping GroupPopulations(const SquareTable& d, const std::vector<char>& occupied, double cut, bool everyStep,
                                    const Feedback& feedback);

// One ranked strategy.
struct StrategySlot {
    double score = 0, future = 0, baseline = 0;
    long long eradicated = 0;
    std::int64_t pattern = 0;  // bit k - 1 set: population k removed; 0 in a slot no pattern filled
};

// The most populations the search takes.
inline constexpr int kMaxPopulations = 30;

struct PatternSearchResult : RunStatus {
    double baseline = 0;
    std::vector<StrategySlot> slots;  // the best, at most `keep`, best first
};

// The search: `members[g - 1]` are the patches (0-based, file order) of
// population g = 1..G. The baseline is simulated with every population
// present, then each pattern P = 1..2^G with the populations of its set bits
// removed; each gives one line of the pattern file `patternPath` (F, B, E,
// the G bits, the n patch flags, each in print form) and enters the ranking
// as it comes: score (B - F) / E for E > 0, kept among the `keep` best when
// it beats a kept score strictly. Stops before the file is opened when G
// exceeds kMaxPopulations, and when the file cannot be written. Progress
// "探索" + percent + "%" per pattern; a stop asked meanwhile ends the search
// without a message, the pattern file as it was.
PatternSearchResult SearchPatterns(const OccupancyModel& model, const std::vector<std::vector<int>>& members,
                                   long long keep, long long iteration, long long generation,
                                   const std::string& patternPath, UniformSource& uniform, const Feedback& feedback);

// The message refusing a search over g populations.
std::string TooManyPopulationsMessage(int g);

}  // namespace tv
