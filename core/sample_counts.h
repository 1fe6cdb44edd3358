// Resampling of the figures of a vector data set, and the model data that the
// likelihood fits take from each repetition.
//
// A run first draws SampleCounts: how many copies of every figure each
// repetition uses (bootstrap picks, all figures once, or a split into a
// fitting part and a test part), taken by figure or by the groups of figures
// that share a value of a key variable. Each repetition then assembles its
// model data: the response and the explanatory values of every copy, in file
// order, and in split mode the test data of the figures left out.
#pragma once

#include <string>
#include <vector>

#include "core/feedback.h"
#include "core/run_status.h"
#include "core/uniform.h"
#include "core/vector_data.h"

namespace tv {

// How units are drawn in each repetition.
enum class SampleScheme {
    Bootstrap,    // as many picks with replacement as there are units
    Probability,  // each unit kept when its draw is at most the rate
    Split,        // the round-half-even(units x rate) units of largest draw
    All,          // every unit once
};

// Counts of units (rows 1..rows) in repetitions (1..repetitions).
struct SampleTable {
    int rows = 0, repetitions = 0;
    std::vector<int> counts;  // row-major: counts[(k - 1) * repetitions + (r - 1)]

    SampleTable() = default;
    SampleTable(int rows, int repetitions);
    int operator()(int k, int r) const { return counts[index(k, r)]; }
    int& operator()(int k, int r) { return counts[index(k, r)]; }

private:
    std::size_t index(int k, int r) const {
        return static_cast<std::size_t>(k - 1) * static_cast<std::size_t>(repetitions) +
               static_cast<std::size_t>(r - 1);
    }
};

// The draws of one scheme over `units` units, repetition after repetition.
// A pick among M units is 1 + Int(M u), at most M; the split takes the unit
// of largest draw m times (the first among equal draws), so with 0 <= rate
// <= 1. Rate: the probability, or the split's share.
SampleTable DrawUnitCounts(SampleScheme scheme, int units, int repetitions, double rate, UniformSource& uniform);

// The repetitions and rate boxes of a resampling: R, rounded half to even,
// from 1 on and with R x figures at most 1e9; the rate in per cent, read only
// for the schemes that use it, a number, and within 0-100 % for the split.
// "" with R and rate (a share, not per cent) set, or the message.
std::string ResampleTexts(const std::string& repetitionsText, const std::string& rateText, SampleScheme scheme,
                          int figures, int& repetitions, double& rate);

// The counts of the figures, each taking the row of its group
// (groupOf[figure - 1], 0-based).
SampleTable SpreadGroupCounts(const SampleTable& groups, const std::vector<int>& groupOf);

// The resampling of a likelihood fit as its window's controls give it.
struct ResampleChoice {
    SampleScheme scheme = SampleScheme::All;  // Option1 bootstrap, Option2 all, Option3 split
    bool byGroup = false;                     // Option5: units are the groups of a key
    std::string key;                          // Text2: the key variable
    int repetitions = 1;                      // Text3
    double ratio = .5;                        // Text1 / 100
};

struct SampleCountsResult : RunStatus {
    SampleTable counts;  // one row per figure
    int groups = 0;      // number of key groups (group mode)
};

// SampleCounts of a run. Group mode: the key is the last attribute of that
// name ("変数名が正しくありません" when there is none); its distinct values
// come from `category` (ascending numbers for a numeric key, the missing value
// last), its progress going to the feedback.
SampleCountsResult SampleCounts(const VectorData& d, const ResampleChoice& choice, UniformSource& uniform,
                                const Feedback& progress = {}, const std::string& missvalue = "null");

// The response and explanatory values of every figure as numbers, read once
// for a run. A figure with a missing value in any of them is not usable.
struct FigureValues {
    int figures = 0, columns = 0;  // columns: the explanatory variables
    std::vector<double> values;    // per figure: the response, then the columns
    std::vector<char> usable;
    const double* row(int figure) const {
        return values.data() + static_cast<std::size_t>(figure - 1) * static_cast<std::size_t>(columns + 1);
    }
};

// Reads the values of attribute `response` and of `explanatory` (in list
// order) of every figure. A value that is neither missing nor a number stops
// the run with a message naming the figure, the variable and the text.
RunStatus ReadFigureValues(const VectorData& d, int response, const std::vector<int>& explanatory, FigureValues& out);

// What a likelihood run holds once its checks have passed: the values of
// its variables and the sample counts of every repetition.
struct ResampledRun : RunStatus {
    FigureValues values;
    SampleCountsResult counts;
};

// Reads the values (ReadFigureValues) and draws the counts (SampleCounts);
// in group mode the group count "カテゴリ数： G" goes to channel 1 of the
// feedback. Stops with the message of either.
ResampledRun StartResampledRun(const VectorData& d, int response, const std::vector<int>& explanatory,
                               const ResampleChoice& choice, UniformSource& uniform, const Feedback& progress);

// What a likelihood run gives its window: the lines of its log, or the
// message that stopped it before anything was fitted.
struct FitLogResult : RunStatus {
    std::vector<std::string> lines;
};

// The model data of one repetition: rows of a response y and `columns`
// explanatory values.
struct ModelData {
    int rows = 0, columns = 0;
    std::vector<double> y;
    std::vector<double> X;                 // row-major, rows x columns
    double x(int row, int column) const {  // 0-based
        return X[static_cast<std::size_t>(row) * static_cast<std::size_t>(columns) + static_cast<std::size_t>(column)];
    }
};

struct RepetitionData {
    ModelData model;  // N' rows: every usable figure as often as its count
    ModelData test;   // split mode: the usable figures of count 0, once each
};

// The data of repetition r, figures in file order; the test data only when
// `split` is set.
void AssembleModelData(const FigureValues& values, const SampleTable& counts, int r, bool split, RepetitionData& out);

}  // namespace tv
