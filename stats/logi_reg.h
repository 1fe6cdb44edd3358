// The logistic regression of LogiReg: for every model size up to a maximum,
// every subset of the explanatory variables is fitted by maximum likelihood
// (MinimizeDFP) on each repetition's resampled data, and the best subset of
// each size goes into the log.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "core/feedback.h"
#include "core/run_status.h"
#include "core/sample_counts.h"
#include "core/uniform.h"
#include "core/vector_data.h"

namespace tv {

// The data of one model: the rows of its chosen explanatory columns and the
// response (any value but 0 is a presence). The columns are stored one after
// another, each padded to a multiple of eight rows with rows that add nothing.
struct LogitData {
    int rows = 0, n = 0;
    int padded = 0;                // rows rounded up to a multiple of 8
    std::vector<double> X;         // column i at X[i * padded], 0 on padding
    std::vector<double> y;         // the responses (rows)
    std::vector<double> presence;  // 1 where y is not 0 (padded)
    std::vector<double> live;      // 1 for a row, 0 for padding (padded)
    double x(int row, int column) const {
        return X[static_cast<std::size_t>(column) * static_cast<std::size_t>(padded) + static_cast<std::size_t>(row)];
    }
};

// A model's data from its rows (row-major, rows x n) and responses.
LogitData MakeLogitData(int rows, int n, const std::vector<double>& rowMajorX, const std::vector<double>& y);

// The columns (0-based, increasing) of the model data.
void SelectColumns(const ModelData& m, const std::vector<int>& columns, LogitData& out);

// The objective: f = -log likelihood, z = b0 + sum x b clamped to +-700, and
// its gradient. Parameters: the n coefficients, then the constant. Each row
// adds ln(e / (e + 1)) for a presence and -ln(e + 1) for an absence, both
// taken as the logarithm of one share with e = exp(z) (stats/logit_kernel.h).
void LogiRegObjective(const LogitData& d, double& f, std::span<const double> beta, std::span<double> g);

// The start of a fit: coefficient i is +-SD_y / SD_i by the sign of the
// covariance (divisor N' - 1), 0 when either spread is 0 or undefined; the
// constant is -sum mean_i coefficient_i.
std::vector<double> LogiRegStart(const LogitData& d);

struct LogitFit {
    double loglik = -1e300;
    int status = 0;
    std::vector<double> params;
    int iterations = 0, evaluations = 0;  // of the minimiser
};

// One fit from the start rule, with the cap of 1000 iterations.
LogitFit FitLogistic(const LogitData& d, const Feedback& feedback = {});

// The combinations of n of K positions (0-based) in colexicographic order:
// ordered by the highest position, then the next highest, and so on.
// Advances c to the next one; false after the last.
bool NextColex(std::vector<int>& c, int K);

struct LogiRegSettings {
    ResampleChoice resampling;
    std::string file;              // the data file, as the log names it
    int response = 0;              // attribute of List4
    std::vector<int> explanatory;  // attributes of List2, in list order
    std::string responseName;      // as List4 holds it
    std::vector<std::string> explanatoryNames;
    int maxVars = 0;  // Text4; 0 and below fit nothing, above K counts as K
};

using LogiRegResult = FitLogResult;

// The run: sample counts, then every repetition and model size. Stops, with
// nothing done, on a value that is not a number or a key that is no
// attribute, and with no log line when no fit of a model size gives a finite
// estimate (parameters and likelihood finite numbers; the message names the
// size and the repetition and asks for the variables to be rescaled). A fit
// without a finite estimate never stands as the best of its size. Feedback:
// "繰返： r  変数： n" per size (channel 0) and the group count "カテゴリ数： G"
// on channel 1. A stop the feedback asks for ends the run after the fit in
// work, without a message and without lines.
LogiRegResult LogiRegRun(const VectorData& d, const LogiRegSettings& s, UniformSource& uniform,
                         const Feedback& progress = {});

}  // namespace tv
