// The invasion-order run behind the run button: the species and the target
// from the chosen list, the coding and hold-out of the values, the scoring of
// the regions for one pair of weight exponents or for every pair of the
// weight search, the reliability trials, the forecasts, the calculation log,
// the weight-search table and the extended copy of the data file.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/feedback.h"
#include "core/run_status.h"
#include "core/uniform.h"
#include "core/vector_data.h"
#include "invasion/pattern_texts.h"
#include "invasion/reliability.h"

namespace tv {

enum class SpeciesMatrix { None, Distance, Similarity };

// What the user asked for, after the run's own changes to the boxes (the
// search unticks the reliability box and the vector output, the
// reliability box unticks the exclusion).
struct InvasionOrderSettings {
    std::vector<std::string> species;  // List2, in order
    std::string targetBox;             // Text1
    bool reproducibility = false;      // Check2: weights from the data's reproducibility
    bool search = false;               // Check4: the weight search
    bool reliability = false;          // Check5: the reliability trials
    bool exclusion = false;            // Check1: regions with few comparisons left out
    bool vectorOutput = false;         // Check3: the data file extended
    double x = 6.65, y = 0;            // Text2, Text4: the weight exponents
    double ratio = 1;                  // Text6: training regions / all regions
    double threshold = 5;              // Text5: regions with this many comparisons or fewer are left out
    int trials = 100;                  // Text8
    SpeciesMatrix speciesMatrix = SpeciesMatrix::None;  // Option2 distance, Option3 similarity
    bool rowMeans = false;                              // Option4: gaps filled by row means
    bool detailedMatrix = false;                        // Option6
    std::string fileName;                               // Text7, as the log and the search table name it
    std::string date;                                   // the day, mm-dd-yyyy
    std::string missvalue = "null";                     // the window's missing value (regions without a score)
    int threads = 0;                                    // threads of the search; 0 picks by the work
};

// The texts of the number boxes the run reads.
struct PatternBoxes {
    std::string hitRatio;   // Text2
    std::string samples;    // Text4
    std::string training;   // Text6 (an empty box reads "1")
    std::string threshold;  // Text5
    std::string trials;     // Text8
};

// The chosen species whose name equals the target box (the last of them),
// 0 when none does.
int TargetOf(const std::vector<std::string>& species, const std::string& box);

// The species and the target a run takes from the chosen list and the target
// box: stops, before anything is shown, when no species is chosen, when a
// chosen species or the name in the target box is no variable of the data
// set read (a name kept from an earlier file is never taken as no target),
// and when the target is not among the chosen species (it is analysed as one
// of them; a run never goes on without the target typed).
RunStatus PatternChoices(const VectorData& d, const InvasionOrderSettings& s, const PatternTexts& texts);

// Reads the boxes that the run with these settings uses into them: the
// exponents outside the search, the training ratio with a target, the
// threshold with the exclusion, the trial count (a whole number, at least 1)
// with the reliability trials. A box that holds no number stops the run
// before it starts, with a message naming the box.
RunStatus ReadPatternBoxes(const PatternBoxes& boxes, const PatternTexts& texts, InvasionOrderSettings& s);

// The name of the weight-search table: the target box and texts.searchSuffix.
std::string SearchTableName(const InvasionOrderSettings& s, const PatternTexts& texts);

struct InvasionOrderResult : RunStatus {
    std::string title = "Tovelari";  // of the message box when the run stopped
    std::vector<std::string> log;    // the lines of the calculation log, also after a stop
    // With the vector output: the data set extended by the count, score and
    // forecast variables.
    bool hasOutput = false;
    VectorData output;
    // The values of the reliability trials, when this run made them.
    bool hasReliability = false;
    ReliabilityValues reliability;
};

// The run on the data set d. `previous`: the reliability values that the
// log shows when this run makes none (null: the columns stay empty); they
// must belong to d. The weight search hands its table, line by line, to
// searchLine. Progress goes to the feedback's channel 0 (the run's progress
// label) and channel 1 (its status label); a missing value is a notice.
InvasionOrderResult InvasionOrderRun(const VectorData& d, const InvasionOrderSettings& s, const PatternTexts& texts,
                                     const ReliabilityValues* previous, UniformSource& uniform,
                                     const std::function<void(const std::string&)>& searchLine,
                                     const Feedback& feedback);

// The values of the weight search's exponents: 0, 0.1, 0.2, ... by repeated
// addition while at most 20.
std::vector<double> SearchExponents();

}  // namespace tv
