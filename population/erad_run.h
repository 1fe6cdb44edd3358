// The run of the eradication strategy window: the checks of its settings,
// then the grouping, the search and the ranking of the strategies, with the
// lines of the result list and the habitat extended by the grouping and
// strategy columns.
#pragma once

#include <string>
#include <vector>

#include "core/feedback.h"
#include "core/run_status.h"
#include "core/uniform.h"
#include "core/vector_data.h"
#include "population/habitat.h"

namespace tv {

// What a run reads from the window, once, at its start: the texts of the
// boxes as typed and the choices.
struct EradSettings {
    std::string a, b;         // logistic parameters
    std::string cut;          // grouping distance
    std::string generations;  // generations simulated
    std::string repetitions;  // repetitions averaged
    std::string keep;         // K, the strategies kept
    std::string initial;      // initial-state variable
    ExtinctionMode extinction = ExtinctionMode::None;
    std::string fixedExtinction;     // the value of ExtinctionMode::Fixed
    std::string extinctionVariable;  // the variable of ExtinctionMode::Variable
    bool everyStep = false;          // record every merge of the grouping
    std::string patternFile = "erpattern.temp.csv";
};

// The settings as numbers, and the values of the habitat a run needs.
struct EradPlan {
    double a = 0, b = 0, cut = 0;
    long long generations = 0, repetitions = 0, keep = 0;
    double fixedExtinction = 0;      // ExtinctionMode::Fixed
    std::vector<char> occupied;      // per patch, 0-based
    std::vector<double> extinction;  // per patch, 0-based
};

// What an empty box is told (a fixed extinction out of range:
// kFixedExtinctionRangeMessage, population/habitat.h).
inline constexpr const char* kEmptyParameterMessageA = "ロジスティック関数のパラメータ「ａ」を入れてください";
inline constexpr const char* kEmptyParameterMessageB = "ロジスティック関数のパラメータ「ｂ」を入れてください";
inline constexpr const char* kEmptyInitialMessage =
    "在・不在の初期状態を与える変数を指定してください（変数リストで選んで「↓初期状態変数」を押します）";

// The checks of a run in order, before anything is shown or written: an
// empty parameter or initial-state box ends the run with a message naming
// the box; empty K and repetition boxes become "3" and an empty grouping
// distance "0" (the window shows these texts again). Each box must hold a
// number, the repetitions and K must be at least 1, the initial-state and
// extinction variables must be attributes of the first data set with
// numbers in every figure; a fixed extinction outside [0, 1] is refused.
RunStatus EradPrepare(EradSettings& s, const Habitat& habitat, EradPlan& plan);

struct EradOutcome : RunStatus {
    // The result list: the lines written before the run stopped, or all.
    std::vector<std::string> lines;
    // The second data set with the grouping and strategy columns (when done).
    VectorData extended;
};

// The run: distances, grouping, classes, baseline, search and ranking.
// Progress "距離計算", "クラスター分析", the texts of category and "探索",
// each with a percent and "%". A stop the feedback asks for (the window
// closed) ends the run at the next generation or row without a message and
// without the extended data set.
EradOutcome EradRun(const EradSettings& s, const EradPlan& plan, const Habitat& habitat, UniformSource& uniform,
                    const Feedback& feedback);

}  // namespace tv
