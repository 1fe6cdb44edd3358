// The likelihood distribution of an occurrence probability per figure: from
// the trials and occurrences of each figure, the binomial likelihood of p on
// a grid of midpoints over 0..1, normalised to total 1, gives the mass at or
// above an expected probability and the masses of n equal intervals of p.
// The window is LikeliDist (likelihood/likeli_dist.h).
#pragma once

#include <string>

#include "core/feedback.h"
#include "core/run_status.h"
#include "core/vector_data.h"

namespace tv {

// A run without its occurrence variable, or without a new variable to add.
inline constexpr const char* kNoOccurrencesMessage = "出現回数（在不在）の変数を選んでください";
inline constexpr const char* kNoNewVariableMessage =
    "新しい変数を選んでください：「尤度分布における期待出現確率の偏り（期待以上の確率）」か「尤度の確率分布（区間ごとの値）」にチェックを入れます";

// The name of the above-expected variable when its box is left empty. The
// window adds it again on a file that holds it already (a second run on its
// own result), while a typed name the file holds is refused.
inline constexpr const char* kAboveExpectedName = "AboveExpected";

// The window's boxes as the run reads them.
struct LikeliDistBoxes {
    bool oneTrial = true;        // Check3 "常に1回"
    std::string trials;          // Text1
    std::string occurrences;     // Text2
    bool aboveExpected = false;  // Check1
    std::string expected;        // Text3
    std::string aboveName;       // Text5
    bool intervals = true;       // Check2
    std::string intervalCount;   // Text6
};

struct LikeliDistSettings {
    int trials = 0;           // attribute of the trials; 0: one trial per figure
    int occurrences = 0;      // attribute of the occurrences
    int expected = 0;         // attribute of the expected probability; 0: no above-expected variable
    std::string aboveName;    // its name
    long long intervals = 0;  // n; 0: no interval masses
    std::string missvalue = "null";
    int threads = 0;  // 0: as many as the work is worth
};

// The grid of n intervals: 10 n points, at least 1000.
long long LikeliDistGrid(long long intervals);

// The boxes to settings, with the refusals in the window's order, each with
// its message (no occurrence variable, nothing to add, a typed new name that
// the file or the run's interval names hold included). `aboveNamed` is set once the run got as far as naming the
// above-expected variable (an empty name becomes "AboveExpected"): the
// window then shows s.aboveName in its box.
RunStatus ReadLikeliDistBoxes(const VectorData& d, const LikeliDistBoxes& boxes, LikeliDistSettings& s,
                              bool& aboveNamed);

// The extended data set: a copy of `in` with the new variables after its
// attributes (the above-expected one first, then one per interval named by
// its midpoint), their values as short number texts, "null" for a figure
// whose counts allow no distribution (negative occurrences, no trials, more
// occurrences than trials) or whose expected value is missing. `in` is not
// changed. Refused before anything is computed: a trial or occurrence value
// that is missing or not a number, an expected value that is neither missing
// nor a number, a result too large for memory.
RunStatus LikeliDistRun(const VectorData& in, const LikeliDistSettings& s, VectorData& out, const Feedback& progress);

}  // namespace tv
