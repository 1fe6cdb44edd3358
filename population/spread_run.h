// The run of the spread simulation window: the checks of its settings, the
// header of its log, the trials of the spread model, and what they leave (new
// presence variables for the habitat file and the count table of the log, or,
// in the estimation-data mode, a table for fitting the parameters).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/feedback.h"
#include "core/run_status.h"
#include "core/uniform.h"
#include "core/vector_data.h"
#include "population/habitat.h"
#include "population/spread_model.h"

namespace tv {

// What a run reads from the window, once, at its start: the texts of the
// boxes as typed and the choices.
struct SpreadSettings {
    std::string a, b, c, d;               // parameters
    std::string steps, interval, trials;  // S, T, N
    std::string initial;                  // initial-state variable (required)
    std::string external, suitability;    // optional variables
    ExtinctionMode extinction = ExtinctionMode::None;
    std::string fixedExtinction;     // the value of ExtinctionMode::Fixed
    std::string extinctionVariable;  // the variable of ExtinctionMode::Variable
    bool additive = false;           // additive logistic form; else several routes
    bool q1Logistic = true, q2Logistic = true;
    bool backward = false;
    bool keepTrials = false;     // every trial's presence as columns
    bool parameterSets = false;  // a, b, c, d drawn per trial from a file
    std::string parameterFile;
    bool estimation = false;  // estimation-data mode
    std::string estimationFile;
    bool distanceFile = false;                          // distances from the distance matrix (else straight lines)
    std::string distanceName, mediumName, habitatName;  // as typed, for the log
};

// The data sets and tables of the window's last read.
struct SpreadInputs {
    Habitat habitat;
    std::string habitatPath;                      // the habitat file read: the run writes back into it
    std::shared_ptr<const SquareTable> distance;  // null: no distance matrix read
    std::shared_ptr<const SquareTable> medium;    // null: no medium matrix read
};

// What the checks make of the settings.
struct SpreadPlan {
    int n = 0;                                                   // patches
    SpreadParams params;                                         // a, b, c, d (the last set of a file)
    std::vector<SpreadParams> sets;                              // the sets of the parameter file
    long long steps = 0, interval = 0, trials = 0, records = 0;  // S, T, N, R
    int initialVariable = 0;                                     // attribute index in the first data set
    std::vector<double> initial;                                 // v(j)
    SpreadPatches patches;
    SpreadSwitches switches;
};

// The parameter sets of a parameter file: "parameter" (in any letter case)
// as the first field, four fields of names, then records of four numbers up to
// the end of the file, read after the commas at the end of its lines are
// dropped (blank lines hold nothing). Stops with a message for another first
// field, a file without a record, an incomplete last record and a field that
// is not a number.
RunStatus ReadParameterSets(const std::string& path, std::vector<SpreadParams>& sets);

// What an empty parameter box ("ａ", "ｂ", "c", "d") or initial-state box is
// told.
std::string EmptyKernelParameterMessage(const std::string& box);
inline constexpr const char* kEmptySpreadInitialMessage =
    "在・不在の初期状態を与える変数を指定してください（変数リストで選んで「→」を押します）";

// The checks of a run in order, before anything is shown: the estimation-data
// mode sets the parameter, step, interval and trial texts to "1"; an empty
// step text becomes "10", an empty trial text "10" and an empty interval "1"
// (as far as the checks got; the window shows these texts again). An empty
// parameter or initial-state box and a fixed extinction value outside [0, 1]
// are refused with a message (kFixedExtinctionRangeMessage,
// population/habitat.h).
RunStatus SpreadPrepare(SpreadSettings& s, const SpreadInputs& in, SpreadPlan& plan);

// The header lines of the log.
std::vector<std::string> SpreadLogHeader(const SpreadSettings& s, const SpreadPlan& plan);

struct SpreadOutcome : RunStatus {
    // The second data set with the added columns (not in the estimation-data mode).
    VectorData extended;
    // The log lines after the trials: the counts of present patches.
    std::vector<std::string> summary;
    // The estimation-data file was written (and nothing else is to be done).
    bool estimationWritten = false;
};

// The trials. Progress: "距離計算" + percent + "%" per row of a straight-line
// table, "繰返" + m + "　ステップ" + l before each step.
SpreadOutcome SpreadRun(const SpreadSettings& s, const SpreadPlan& plan, const SpreadInputs& in, UniformSource& uniform,
                        const Feedback& feedback);

}  // namespace tv
